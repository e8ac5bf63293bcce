/*
 * Keeps the ordered category values of a chart, counted from 1, in step with the points of its
 * series. The list owns clones of the values it is given and frees them itself. Inserting before
 * an existing item, deleting, clearing and sorting are repeated on every series, while appending
 * and replacing touch only the list. The text methods wrap their text in a temporary label and go
 * through the value methods. Sort order 1 is ascending and 2 descending; with other orders the
 * caller's index decides the place.
 */
#include <vector>

#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_value.h"

GraphCategoryList::GraphCategoryList(GraphModel* g) : graph(g) {}

GraphCategoryList::GraphCategoryList(GraphModel* g, const GraphCategoryList& source)
    : HeapObject(source), graph(g), sortOrder(source.sortOrder) {
    for (int32_t i = 1; i <= source.Count(); ++i) {
        // Empty slots are copied as empty, so the positions of the other items stay the same.
        const GraphValue* v = source.At(i);
        items.SetAt(i, v != nullptr ? v->CloneTo(this) : nullptr);
    }
}

GraphCategoryList::~GraphCategoryList() {
    for (int32_t i = items.count(); i >= 1; --i) HeapDelete(items.At<GraphValue>(i));
}

// The caller owns the label and has to free it with HeapDelete.
GraphLabel* GraphCategoryList::TempLabel(const char16_t* text) const {
    return HeapNewLike<GraphLabel>(this, graph->set(), text != nullptr ? text : u"");
}

int32_t GraphCategoryList::Find(const GraphValue* value) const {
    if (value == nullptr) return -1;
    for (int32_t i = 1; i <= Count(); ++i) {
        const GraphValue* item = At(i);
        if (item != nullptr && item->Compare(*value) == 0) return i;
    }
    return -1;
}

int32_t GraphCategoryList::FindText(const char16_t* text) const {
    GraphLabel* label = TempLabel(text);
    const int32_t found = Find(label);
    HeapDelete(label);
    return found;
}

int32_t GraphCategoryList::SetAt(int32_t index, const GraphValue* value) {
    if (index < 1 || value == nullptr) return 0;
    // An index past the end is pulled back to the next free position, so no holes arise: 9 in a
    // list of 3 becomes 4.
    if (index > Count()) index = Count() + 1;
    GraphValue* copy = value->CloneTo(this);
    if (copy == nullptr) return -1;
    // The clone is made before the old item is freed, so value may be the very item being
    // replaced, and a failed clone leaves the list as it was.
    HeapDelete(items.At<GraphValue>(index));
    const int32_t at = items.SetAt(index, copy);
    if (at < 1) {
        // The old item is already gone, so the slot must not keep its address.
        items.SetAt(index, nullptr);
        HeapDelete(copy);
        return -1;
    }
    GraphMarkDirty(graph);
    return at;
}

// Index 0 or one past the end appends and leaves the series alone. Any other index moves later
// items up, so every series gets an empty point there to keep its data under the right category.
int32_t GraphCategoryList::PositionalInsert(const GraphValue* value, int32_t index) {
    if (index == 0 || index > Count()) return SetAt(Count() + 1, value);
    GraphValue* copy = value->CloneTo(this);
    if (copy == nullptr) return -1;
    const int32_t at = items.Insert(copy, index);
    if (at < 1) {
        HeapDelete(copy);
        return -1;
    }
    for (int32_t s = 1; s <= graph->SeriesCount(); ++s) {
        if (GraphSeries* series = graph->Series(s)) series->InsertEmptyPoint(index);
    }
    GraphMarkDirty(graph);
    return at;
}

int32_t GraphCategoryList::Insert(const GraphValue* value, int32_t index, bool unique) {
    if (index < 0 || value == nullptr) return -1;
    // Stops at the first larger item: 25 goes into 10, 20, 30 at position 3. An equal item is
    // returned instead of inserted, even when unique is false.
    if (sortOrder == 1) {
        int32_t i = 1;
        for (; i <= Count(); ++i) {
            const int c = At(i)->Compare(*value);
            if (c > 0) break;
            if (c == 0) return i;
        }
        return PositionalInsert(value, i);
    }
    if (sortOrder == 2) {
        // Searches from the end for the first larger item and inserts after it: 25 goes into 30,
        // 20, 10 at position 2. A value larger than all others goes to the front.
        for (int32_t j = Count(); j >= 1; --j) {
            const int c = At(j)->Compare(*value);
            if (c > 0) return PositionalInsert(value, j + 1);
            if (c == 0) return j;
        }
        return PositionalInsert(value, Count() == 0 ? 0 : 1);
    }
    if (unique) {
        const int32_t found = Find(value);
        if (found >= 1) return found;
    }
    if (index >= 1 && index <= Count()) return PositionalInsert(value, index);
    return SetAt(Count() + 1, value);
}

int32_t GraphCategoryList::InsertText(const char16_t* text, int32_t index, bool unique) {
    GraphLabel* label = TempLabel(text);
    const int32_t at = label != nullptr ? Insert(label, index, unique) : -1;
    HeapDelete(label);
    return at;
}

int32_t GraphCategoryList::SetText(int32_t index, const char16_t* text) {
    GraphLabel* label = TempLabel(text);
    const int32_t at = label != nullptr ? SetAt(index, label) : -1;
    HeapDelete(label);
    return at;
}

int GraphCategoryList::Delete(const GraphValue* value) {
    const int32_t index = Find(value);
    if (index < 1) return -1;
    GraphValue* item = items.At<GraphValue>(index);
    items.RemoveAt(index);
    HeapDelete(item);
    for (int32_t s = 1; s <= graph->SeriesCount(); ++s) {
        if (GraphSeries* series = graph->Series(s)) series->DeletePoint(index);
    }
    GraphMarkDirty(graph);
    return 0;
}

void GraphCategoryList::Clear() {
    for (int32_t i = items.count(); i >= 1; --i) HeapDelete(items.At<GraphValue>(i));
    items.Clear();
    for (int32_t s = 1; s <= graph->SeriesCount(); ++s) {
        if (GraphSeries* series = graph->Series(s)) series->ClearPoints();
    }
}

int GraphCategoryList::Sort() {
    if (sortOrder != 1 && sortOrder != 2) return -1;
    const int32_t n = Count();
    if (n < 2) return 0;
    std::vector<void*> sorted;
    for (int32_t i = 1; i <= n; ++i) sorted.push_back(items.GetAt(i));
    HeapPtrList copy(place(), 25);
    for (void* v : sorted) copy.Insert(v, 0);
    int order = sortOrder;
    copy.SortWithContext(&order, [](const void* a, const void* b, void* context) {
        if (a == nullptr || b == nullptr) return 0;
        const int c = static_cast<const GraphValue*>(a)->Compare(*static_cast<const GraphValue*>(b));
        return *static_cast<int*>(context) == 2 ? -c : c;
    });
    // Replays the sorted order as swaps, so that the points of each series can make the same
    // moves. C, A, B becomes A, C, B and then A, B, C. Items are matched by address, and the
    // search starts at i because earlier positions are settled.
    for (int32_t i = 1; i <= n; ++i) {
        void* wanted = copy.GetAt(i);
        int32_t j = i;
        for (int32_t k = i; k <= n; ++k) {
            if (items.GetAt(k) == wanted) {
                j = k;
                break;
            }
        }
        if (j == i) continue;
        items.Swap(i, j);
        for (int32_t s = 1; s <= graph->SeriesCount(); ++s) {
            if (GraphSeries* series = graph->Series(s)) series->points.Swap(i, j);
        }
    }
    return 0;
}

int GraphCategoryList::SetSortOrder(int order) {
    if (order == sortOrder) return 0;
    sortOrder = order;
    GraphMarkDirty(graph);
    // The existing items are sorted at once only when the refresh returns 1; otherwise they keep
    // their order.
    if (GraphRefreshSampleData(graph) == 1) Sort();
    return 0;
}
