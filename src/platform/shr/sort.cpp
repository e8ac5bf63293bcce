// Stable merge sort of pointer arrays: insertion sort of short runs, then
// bottom-up merging through a buffer. When the buffer cannot be had, runs are
// merged in place by rotations (O(n log^2 n), still stable). Every loop is
// bounded by indices, so an inconsistent comparator cannot run off the array.
#include "platform/shr/sort.h"

#include "platform/shr/pool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kRun = 24;

struct Sorter {
    shSortCompare compare;
    void* ctx;

    bool Less(void* a, void* b) const { return compare(a, b, ctx) < 0; }

    // Binary insertion: few comparisons, which is what costs (comparators
    // evaluate expressions); placing after equal elements keeps it stable.
    void InsertionSort(void** a, size_t n) const {
        for (size_t i = 1; i < n; ++i) {
            void* x = a[i];
            if (!Less(x, a[i - 1])) continue;
            size_t pos = UpperBound(a, 0, i - 1, x);
            std::memmove(a + pos + 1, a + pos, (i - pos) * sizeof(void*));
            a[pos] = x;
        }
    }

    // Merges a[0, mid) and a[mid, n) using tmp (room for mid pointers).
    void MergeBuffered(void** a, size_t mid, size_t n, void** tmp) const {
        if (!Less(a[mid], a[mid - 1])) return;  // already in order
        std::memcpy(tmp, a, mid * sizeof(void*));
        size_t i = 0, j = mid, k = 0;
        while (i < mid && j < n) {
            // Take from the right only when strictly smaller: stability.
            if (Less(a[j], tmp[i])) {
                a[k++] = a[j++];
            } else {
                a[k++] = tmp[i++];
            }
        }
        while (i < mid) a[k++] = tmp[i++];
        // The rest of the right run is already in place.
    }

    // First position in a[lo, hi) whose element is not less than v.
    size_t LowerBound(void** a, size_t lo, size_t hi, void* v) const {
        while (lo < hi) {
            size_t m = lo + (hi - lo) / 2;
            if (Less(a[m], v)) {
                lo = m + 1;
            } else {
                hi = m;
            }
        }
        return lo;
    }

    // First position in a[lo, hi) whose element is greater than v.
    size_t UpperBound(void** a, size_t lo, size_t hi, void* v) const {
        while (lo < hi) {
            size_t m = lo + (hi - lo) / 2;
            if (Less(v, a[m])) {
                hi = m;
            } else {
                lo = m + 1;
            }
        }
        return lo;
    }

    void MergeInPlace(void** a, size_t first, size_t mid, size_t last) const {
        size_t len1 = mid - first, len2 = last - mid;
        if (len1 == 0 || len2 == 0) return;
        if (len1 + len2 == 2) {
            if (Less(a[mid], a[first])) std::swap(a[first], a[mid]);
            return;
        }
        size_t cut1, cut2;
        if (len1 > len2) {
            cut1 = first + len1 / 2;
            cut2 = LowerBound(a, mid, last, a[cut1]);
        } else {
            cut2 = mid + len2 / 2;
            cut1 = UpperBound(a, first, mid, a[cut2]);
        }
        std::rotate(a + cut1, a + mid, a + cut2);
        size_t newMid = cut1 + (cut2 - mid);
        MergeInPlace(a, first, cut1, newMid);
        MergeInPlace(a, newMid, cut2, last);
    }

    void Sort(void** a, size_t n) const {
        if (n < 2) return;
        for (size_t lo = 0; lo < n; lo += kRun) InsertionSort(a + lo, std::min(kRun, n - lo));
        if (n <= kRun) return;
        auto** tmp = static_cast<void**>(shNew(n * sizeof(void*)));
        for (size_t width = kRun; width < n; width *= 2) {
            for (size_t lo = 0; lo + width < n; lo += 2 * width) {
                size_t mid = lo + width;
                size_t hi = std::min(lo + 2 * width, n);
                if (tmp) {
                    MergeBuffered(a + lo, width, hi - lo, tmp);
                } else {
                    MergeInPlace(a, lo, mid, hi);
                }
            }
        }
        shDelete(tmp);
    }
};

void SortPointers(void** items, size_t count, shSortCompare compare, void* ctx) {
    if (!items || !compare || count < 2) return;
    if (count > SIZE_MAX / sizeof(void*)) return;
    Sorter{compare, ctx}.Sort(items, count);
}

}  // namespace

void shSortRows(void** items, size_t count, shSortCompare compare, void* ctx) {
    SortPointers(items, count, compare, ctx);
}

void shSortRowsLarge(void** items, size_t count, shSortCompare compare, void* ctx) {
    SortPointers(items, count, compare, ctx);
}

namespace {

int CallPointerCompare(const void* a, const void* b, void* ctx) {
    return (*static_cast<shPointerCompare*>(ctx))(a, b);
}

// Entries of the grouping: the element and its first position.
struct Slot {
    void* item;
    size_t index;  // original position
    size_t group;  // first original position of its group
};

struct SlotContext {
    shSortCompare compare;
    void* ctx;
};

int CompareSlotItems(const void* a, const void* b, void* ctx) {
    auto* c = static_cast<SlotContext*>(ctx);
    return c->compare(static_cast<const Slot*>(a)->item, static_cast<const Slot*>(b)->item, c->ctx);
}

int CompareSlotGroups(const void* a, const void* b, void*) {
    size_t ga = static_cast<const Slot*>(a)->group, gb = static_cast<const Slot*>(b)->group;
    return (ga > gb) - (ga < gb);
}

void GroupPointers(void** items, size_t count, shSortCompare compare, void* ctx) {
    if (!items || !compare || count < 2) return;
    if (count > SIZE_MAX / (sizeof(Slot) + sizeof(void*))) return;
    auto* slots = static_cast<Slot*>(shNew(count * sizeof(Slot)));
    auto** order = static_cast<void**>(shNew(count * sizeof(void*)));
    if (!slots || !order) {
        shDelete(slots);
        shDelete(order);
        SortPointers(items, count, compare, ctx);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        slots[i] = Slot{items[i], i, i};
        order[i] = &slots[i];
    }
    // A stable sort brings each group together with its first element first.
    SlotContext sc{compare, ctx};
    SortPointers(order, count, CompareSlotItems, &sc);
    size_t runStart = 0;
    for (size_t i = 1; i <= count; ++i) {
        auto* first = static_cast<Slot*>(order[runStart]);
        if (i < count && compare(first->item, static_cast<Slot*>(order[i])->item, ctx) == 0) {
            static_cast<Slot*>(order[i])->group = first->index;
            continue;
        }
        runStart = i;
    }
    // Groups by first appearance; within a group the stable order stands.
    SortPointers(order, count, CompareSlotGroups, nullptr);
    for (size_t i = 0; i < count; ++i) items[i] = static_cast<Slot*>(order[i])->item;
    shDelete(order);
    shDelete(slots);
}

}  // namespace

void shSortPointers(void** items, size_t count, shPointerCompare compare) {
    if (!compare) return;
    SortPointers(items, count, CallPointerCompare, &compare);
}

void shSortRowsAlt(void** items, size_t count, shSortCompare compare, void* ctx) {
    GroupPointers(items, count, compare, ctx);
}

void shSortRowsAltLarge(void** items, size_t count, shSortCompare compare, void* ctx) {
    GroupPointers(items, count, compare, ctx);
}
