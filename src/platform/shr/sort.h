// Sorting arrays of pointers (rows, objects, values) with a comparator.
//
// The comparator gets two elements of the array (the pointers themselves, not
// their addresses) and the caller's context, and answers <0, 0 or >0.
// Both variants are the same stable merge sort, O(n log n): equal elements
// keep their order, and the two give the same order for the same input.
// shSortRows is meant for up to 16,000 entries, shSortRowsLarge for more; both
// accept any count. A comparator that is not a consistent order (for example
// one that treats nearly equal doubles as equal) gives some permutation of
// the input, never a crash or a lost element.
#pragma once

#include <cstddef>

using shSortCompare = int (*)(const void* a, const void* b, void* ctx);

void shSortRows(void** items, size_t count, shSortCompare compare, void* ctx);
void shSortRowsLarge(void** items, size_t count, shSortCompare compare, void* ctx);

// The same sort with a comparator that takes no context.
using shPointerCompare = int (*)(const void* a, const void* b);
void shSortPointers(void** items, size_t count, shPointerCompare compare);

// Grouping without ordering (charts with unsorted categories): elements that
// compare equal become adjacent, the groups follow the order in which their
// first element appears, and each group keeps its elements' order. A
// comparator that never answers 0 leaves the array as it was. O(n log n);
// when memory is short the elements are sorted as by shSortRows instead.
void shSortRowsAlt(void** items, size_t count, shSortCompare compare, void* ctx);
void shSortRowsAltLarge(void** items, size_t count, shSortCompare compare, void* ctx);
