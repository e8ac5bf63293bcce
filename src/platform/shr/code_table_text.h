// The text form of a column's code table: entries separated by "/", each a
// display value, a TAB and a data value (the data value may be missing); a
// "/" inside a value is written twice.
#pragma once

#include <string>
#include <vector>

struct CodeTablePair {
    std::u16string display;
    std::u16string data;
    bool hasData = false;
};

// The entries of a code-table text, in order; entries with neither text nor
// TAB are skipped.
std::vector<CodeTablePair> ParseCodeTableText(std::u16string_view text);
// The text of the entries: display, TAB, data (the display again without a
// data value), "/" after each entry, every "/" inside a value doubled.
// Empty for no entries.
std::u16string WriteCodeTableText(const std::vector<CodeTablePair>& pairs);
