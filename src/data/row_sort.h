// Ordering rows by a list of sort keys.
#pragma once

#include <cstdint>

#include "data/buffer.h"

struct ExprSortList;

// Sorts an array of rows of the table by the keys: nulls first in every
// direction, descending keys reversed otherwise, rows equal on every key in
// their previous order. 1 when sorted; 0 with nothing to sort.
int SortRowsByKeys(LXInstance* instance, TableData* table, ItemSlot** rows, int32_t count, ExprSortList* list);
