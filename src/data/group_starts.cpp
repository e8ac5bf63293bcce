// The per-level index of group starts: a sorted array of start rows in the
// report's pool, searched by bisection, found again from the break records
// when the rows it was made over have changed.
#include "data/group_starts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "core/instance.h"
#include "platform/shr/pool.h"

struct GroupStarts {
    uint32_t generation;  // the data generation of the rows they were found over
    int32_t rowCount;
    ItemSlot** rows;
    int32_t count;
    int32_t capacity;
    int32_t* at;  // ascending start rows
};

namespace {

LXDataBuffer* Primary(LXInstance* instance) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    return t != nullptr ? t->primaryBuffer : nullptr;
}

bool Current(LXInstance* instance, const GroupStarts* s, const LXDataBuffer* b) {
    return s->rows == b->rows && s->rowCount == b->rowCount &&
           s->generation == ItemOwnerTable(instance)->dataGeneration;
}

// True when a group of the level (or an outer one) begins at the row by its
// break record.
bool BeginsAt(LXInstance* instance, const GroupDefinition* group, int32_t row) {
    const GroupBreakRecord* record = RowGroupBreaks(instance, row);
    return record != nullptr && record->firstBegins != nullptr && record->firstBegins->level <= group->level;
}

GroupStarts* Store(LXInstance* instance, GroupDefinition* group, const int32_t* rows, size_t count) {
    LXDataBuffer* b = Primary(instance);
    GroupStarts* s = group->starts;
    if (s == nullptr) {
        s = static_cast<GroupStarts*>(shPoolAllocZero(instance->pool, sizeof(GroupStarts)));
        if (s == nullptr) return nullptr;
        group->starts = s;
    }
    if (count > size_t(s->capacity)) {
        void* grown = s->at == nullptr ? shPoolAlloc(instance->pool, count * sizeof(int32_t))
                                       : shPoolRealloc(instance->pool, s->at, count * sizeof(int32_t));
        if (grown == nullptr) {
            s->rows = nullptr;  // never current: found again when asked for
            s->count = 0;
            return nullptr;
        }
        s->at = static_cast<int32_t*>(grown);
        s->capacity = int32_t(count);
    }
    if (count > 0) std::memcpy(s->at, rows, count * sizeof(int32_t));
    s->count = int32_t(count);
    s->rows = b->rows;
    s->rowCount = b->rowCount;
    s->generation = ItemOwnerTable(instance)->dataGeneration;
    return s;
}

// Finds the starts of the level from the break records of the rows.
GroupStarts* Find(LXInstance* instance, GroupDefinition* group) {
    LXDataBuffer* b = Primary(instance);
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < b->rowCount; ++r)
        if (BeginsAt(instance, group, r)) rows.push_back(r);
    return Store(instance, group, rows.data(), rows.size());
}

int32_t Search(const GroupStarts* s, int32_t row) {
    const int32_t* begin = s->at;
    const int32_t* after = std::upper_bound(begin, begin + s->count, row);
    return after == begin ? -1 : after[-1];
}

}  // namespace

bool SetGroupStarts(LXInstance* instance, GroupDefinition* group, const int32_t* rows, size_t count) {
    if (instance == nullptr || group == nullptr || Primary(instance) == nullptr) return false;
    return Store(instance, group, rows, count) != nullptr;
}

int32_t GroupStartOf(LXInstance* instance, GroupDefinition* group, int32_t row) {
    LXDataBuffer* b = Primary(instance);
    if (group == nullptr || b == nullptr || row < 0 || row >= b->rowCount) return -1;
    GroupStarts* s = group->starts;
    if (s == nullptr || !Current(instance, s, b)) s = Find(instance, group);
    if (s == nullptr) return -1;
    int32_t start = Search(s, row);
    // Rows that changed places without a new data generation: found again.
    if (start >= 0 && !BeginsAt(instance, group, start)) {
        s = Find(instance, group);
        start = s != nullptr ? Search(s, row) : -1;
    }
    return start;
}
