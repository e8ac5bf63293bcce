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
