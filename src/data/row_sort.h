// Ordering rows by a list of sort keys.
#pragma once

#include <cstdint>

#include <vector>

#include "data/buffer.h"

struct AttrExpr;
struct ExprSortList;

// Sorts an array of rows of the table by the keys: nulls first in every
// direction, descending keys reversed otherwise, rows equal on every key in
// their previous order. 1 when sorted; 0 with nothing to sort.
int SortRowsByKeys(LXInstance* instance, TableData* table, ItemSlot** rows, int32_t count, ExprSortList* list);

// The order words of one ascending key (an expression holder; a bare column
// reference reads the stored items) for each of count rows, appended to
// parts: one word per row, two for a date-time key (date, then time). Rows
// with equal words have equal keys; comparing the words as unsigned numbers,
// earlier part first, gives the sort order (nulls first; strings by code
// unit when byCode is set, else by collation). False for a key that cannot
// be compared (nothing appended).
bool ReadKeyOrderWords(LXInstance* instance, TableData* table, AttrExpr* holder, bool byCode, ItemSlot* const* rows,
                       int32_t count, std::vector<std::vector<uint64_t>>& parts);
// The stable order of count rows by the parts (first part decides first);
// the parts are used up. order[i] is the index of the row that goes to i.
std::vector<uint32_t> StableOrderByWords(std::vector<std::vector<uint64_t>>& parts, size_t count);
// The rows grouped by the values of one ascending key of few distinct values
// (a chart's categories): groups in the key's order (nulls first), each
// group's rows in their previous order, written to grouped (count entries);
// ends gets the place where each group ends; texts the order holds equal
// share a group. False, with nothing written, for a key that is a decimal,
// that cannot be compared, or that has more than count / 8 + 64 (at most
// 65,536) distinct values.
bool GroupRowsByKey(LXInstance* instance, TableData* table, AttrExpr* holder, ItemSlot* const* rows, int32_t count,
                    ItemSlot** grouped, std::vector<int32_t>* ends);
