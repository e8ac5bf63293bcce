/*
 * Looks names up in sorted keyword arrays by halving the range; both public lookups share one
 * search and differ in how they report a miss, 0xFFFF or -1.
 */
#include "definition/keyword_table.h"

#include "platform/shr/text16.h"

namespace {

int Search(std::u16string_view name, const KeywordEntry* table, uint16_t count) {
    if (table == nullptr || count == 0) {
        return -1;
    }
    int low = 0;
    int high = int(count) - 1;
    while (high >= low) {
        // With five entries the first probe is index 2, then 0 or 3.
        int middle = (low + high) >> 1;
        int c = text16::CompareNoCase(name, table[middle].name);
        if (c < 0) {
            high = middle - 1;
        } else if (c > 0) {
            low = middle + 1;
        } else {
            return table[middle].id;
        }
    }
    return -1;
}

}  // namespace

int32_t FindKeyword(std::u16string_view name, const KeywordEntry* table, uint16_t count) {
    int id = Search(name, table, count);
    return id < 0 ? kKeywordAbsent : id;
}

int FindActionKeyword(std::u16string_view text, const KeywordEntry* table, uint16_t count) {
    return Search(text, table, count);
}

bool IsKeywordTableSorted(const KeywordEntry* table, uint16_t count) {
    for (uint16_t i = 1; i < count; ++i) {
        // Equal neighbours fail too: with duplicates the search could return either id.
        if (text16::CompareNoCase(table[i - 1].name, table[i].name) >= 0) {
            return false;
        }
    }
    return true;
}
