// Sorted keyword tables of report syntax and their lookup.
//
// Every table is an array sorted by name without regard to case (letters
// compared in lower case) with its entry count beside it. The same table
// serves the source parser, Describe and Modify.
#pragma once

#include <cstdint>
#include <string_view>

struct KeywordEntry {
    const char16_t* name;  // upper case
    uint16_t id;           // the parser's case number
    uint16_t flag;         // 1: listed by Describe "attributes"
};

// Returned (in the low 16 bits) for a name that is not in the table.
constexpr int32_t kKeywordAbsent = 0xFFFF;

// Binary search without regard to case: the entry's id, or a value whose low
// 16 bits are 0xFFFF (test the 16-bit result for a negative value).
int32_t FindKeyword(std::u16string_view name, const KeywordEntry* table, uint16_t count);
// The same search for the action keywords of posted-back pages: the id, or -1.
int FindActionKeyword(std::u16string_view text, const KeywordEntry* table, uint16_t count);
// True when the table is sorted as FindKeyword needs it.
bool IsKeywordTableSorted(const KeywordEntry* table, uint16_t count);

template <size_t N>
constexpr uint16_t KeywordCount(const KeywordEntry (&)[N]) {
    return uint16_t(N);
}
