// The references of expressions copied from one column group of a crosstab
// to another: the names and column numbers an expression refers to, offered
// one by one for a replacement, and the expressions of the attribute values
// of an object's written syntax ("default<tab>expression") turned the same
// way, so that a copy refers to its own group's columns and objects.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Answers the replacement of a reference (a lower-case name, or "#3" for a
// column number), or nothing to keep it.
using CrosstabRefReplace = std::function<std::optional<std::u16string>(const std::u16string& ref)>;

// The expression with its references replaced: names outside quoted texts
// that are not a function's name, and column numbers.
std::u16string RewriteCrosstabRefs(std::u16string_view expression, const CrosstabRefReplace& replace);

// An attribute of an object whose value is set by an expression.
struct CrosstabExprAttribute {
    std::u16string attribute;  // as written: "color", "font.weight"
    std::u16string value;      // "default<tab>expression", unescaped
};

// The attributes of an object's written syntax whose values hold an
// expression.
std::vector<CrosstabExprAttribute> CrosstabExprAttributes(std::u16string_view syntax);

// The written syntax (a create request) with the expressions of its
// attribute values re-targeted; every other character stays as it was.
std::u16string RetargetCrosstabSyntax(std::u16string_view syntax, const CrosstabRefReplace& replace);

// An attribute value's expression re-targeted ("default<tab>expression").
std::u16string RetargetCrosstabValue(std::u16string_view value, const CrosstabRefReplace& replace);

// A call of a crosstab function over one upper column group in an
// expression: the largest level among its calls (their second argument; 0
// without one) and where the first such call's key text (its third argument,
// a quoted text) stands, quotes included.
struct CrosstabGroupCall {
    int level = 0;
    size_t keyStart = std::u16string::npos;
    size_t keyEnd = std::u16string::npos;  // after the closing quote
};
// Also tells whether the expression calls crosstab functions at all.
bool CrosstabFunctionCall(std::u16string_view expression, CrosstabGroupCall* call);

// A key text as it stands quoted in an expression ("~" before "~" and '"').
std::u16string CrosstabExpressionText(std::u16string_view text);

// The expression with each "@" reference (from "@" up to the next double
// quote, a character after "~" skipped) replaced by the key text, quoted
// for the expression.
std::u16string ExpandCrosstabAtReferences(std::u16string_view expression, std::u16string_view key);
