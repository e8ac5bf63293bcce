// The texts of the library listings: the report objects of a library, and
// its entries with their modification times and comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The names (up to their first ".") of the entries that end in ".lxo",
// separated by tabs; false when the library cannot be opened.
bool LibraryObjectList(std::u16string_view library, std::u16string* text);
// One line per entry ending in ".srl" (a library whose file name ends in
// ".qvl") or ".lxo" (any other): its name up to the first ".", a tab, its
// modification time "mm/dd/yyyy hh:mm:ss", a tab and its comment with tabs
// and line ends made blanks; lines separated by "\r\n". False when the
// library cannot be opened.
bool LibraryEntryList(std::u16string_view library, std::u16string* text);
// "mm/dd/yyyy hh:mm:ss" of a local time in seconds since 1970.
std::string FormatEntryTime(int64_t seconds);
