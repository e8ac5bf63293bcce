// Whole-report services over the root's WriteSyntax and Describe, for the
// host entries and the tests.
#pragma once

#include <string>
#include <string_view>

struct LXInstance;
class LXObject;

// The report's source text as the root writes it; empty without a root.
std::u16string WriteReportSyntax(LXInstance* instance);
// The root's answer to one report attribute; *result 0 answered, 1 failed.
std::u16string DescribeReportAttribute(LXInstance* instance, const char16_t* attribute, int* result);
// The same for one object of the report (its Describe with the attribute
// after the object's prefix).
std::u16string DescribeObjectAttribute(LXInstance* instance, LXObject* object, const char16_t* attribute,
                                       int* result);

// The band or table that an element prefix ("detail", "header", "table"...)
// names, or null; *known is false for a prefix that names no element.
LXObject* PrefixObject(class LXLorvantine* root, std::u16string_view prefix, bool* known);
// Where the element prefix of a request text ends: its first ".", or for
// "export.xml." and the other export and import elements the second one;
// npos without a ".".
size_t ElementPrefixEnd(std::u16string_view text);
// The group that "header." n "." or "trailer." n "." names (1-based), with
// the attribute to ask it ("header." or "trailer." and the rest); null when
// the text names no group.
class LXGroup* GroupOfAttribute(class LXLorvantine* root, std::u16string_view text, std::u16string* attribute);
