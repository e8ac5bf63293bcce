// Headings made from names: "order_date" becomes "Order Date".
#pragma once

#include <string>
#include <string_view>

// Underscores become blanks; every word (after a blank or a line end)
// starts with a capital letter, the rest is lower case.
std::u16string NameToLabel(std::u16string_view name);
