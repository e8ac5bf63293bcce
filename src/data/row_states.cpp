/*
 * Counts changes to a report's rows by source and merges the entries stored in a blob in two
 * steps. PlanRowStates works on a copy of the entries, so a refusal leaves the report's table as
 * it was. CommitRowStates then writes that copy back, making or growing the table through
 * EnsureRowStates. Both need instance->tableData to be set.
 */
#include "data/row_states.h"

#include <random>

#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/pool.h"

uint32_t NewRowStateKey() {
    std::random_device device;
    uint32_t key = 0;
    while (key == 0) key = uint32_t(device());
    return key;
}

void NoteRowStateChange(TableData* table, const ItemSlot* row) {
    RowStateTable* states = table != nullptr ? table->rowStates : nullptr;
    if (states == nullptr || row == nullptr) return;
    int32_t entry = RowStateEntry(row);
    if (entry >= 0 && entry < states->count) ++states->entries[entry].changeCount;
}

RowStateTable* EnsureRowStates(LXInstance* instance, uint32_t key, int32_t room) {
    TableData* table = instance->tableData;
    if (table->rowStates != nullptr) return table->rowStates;
    if (room < 1) room = 1;
    // key and room count only here: a table that already exists is returned unchanged, even with
    // less capacity than room.
    auto* states = static_cast<RowStateTable*>(shPoolAllocZero(instance->pool, sizeof(RowStateTable)));
    auto* entries =
        static_cast<RowStateRecord*>(shPoolAllocZero(instance->pool, size_t(room) * sizeof(RowStateRecord)));
    if (states == nullptr || entries == nullptr) {
        if (states != nullptr) shPoolFree(instance->pool, states);
        if (entries != nullptr) shPoolFree(instance->pool, entries);
        return nullptr;
    }
    // Just entry 0 is in use, whatever the room; NoteRowStateChange skips higher entries until
    // CommitRowStates raises count.
    states->count = 1;
    states->capacity = room;
    states->entries = entries;
    entries[0] = RowStateRecord{key, 0, 0};
    table->rowStates = states;
    return states;
}

bool PlanRowStates(LXInstance* instance, bool reportWasEmpty, RowStateMapping* plan,
                   std::vector<RowStateRecord>* result) {
    const int32_t n = int32_t(plan->stored.size());
    // The extra last element stays 0, so it maps to entry 0.
    plan->map.assign(size_t(n) + 1, 0);
    if (n > kMaxRowStateEntries) return false;
    std::vector<RowStateRecord>& entries = *result;
    const RowStateTable* states = instance->tableData->rowStates;
    if (states == nullptr) {
        entries.assign(size_t(n > 1 ? n : 1), RowStateRecord{0, 0, 0});
        entries[0].key = reportWasEmpty ? 0 : NewRowStateKey();
    } else {
        entries.assign(states->entries, states->entries + states->count);
        if (int32_t(entries.size()) < n) entries.resize(size_t(n), RowStateRecord{0, 0, 0});
    }
    for (int32_t i = 0; i < n; ++i) {
        if (entries[size_t(i)].changeCount != entries[size_t(i)].savedCount) return false;
    }
    // Each stored entry takes the entry with its key, else the first free one, else a new one.
    // With no table and stored keys 5 and 9, an empty report gives map {0, 1, 0}; a report with
    // rows keeps entry 0 for its own new key, 5 takes entry 1 and 9 is refused.
    for (int32_t i = 0; i < n; ++i) {
        const RowStateRecord& s = plan->stored[size_t(i)];
        int32_t match = -1;
        int32_t free = -1;
        for (int32_t e = 0; e < int32_t(entries.size()); ++e) {
            if (entries[size_t(e)].key == s.key) {
                match = e;
                break;
            }
            if (free < 0 && entries[size_t(e)].key == 0) free = e;
        }
        if (match < 0 && free >= 0) {
            entries[size_t(free)] = s;
            match = free;
        } else if (match < 0) {
            if (int32_t(entries.size()) >= kMaxRowStateEntries) return false;
            entries.push_back(s);
            match = int32_t(entries.size()) - 1;
        }
        plan->map[size_t(i)] = match;
    }
    return true;
}

bool CommitRowStates(LXInstance* instance, const std::vector<RowStateRecord>& entries) {
    TableData* table = instance->tableData;
    int32_t n = int32_t(entries.size());
    RowStateTable* states = EnsureRowStates(instance, entries.empty() ? 0 : entries[0].key, n);
    if (states == nullptr) return false;
    if (states->capacity < n) {
        // The old entries are freed only once the new block exists, so a failure here keeps them;
        // nothing is copied over because the loop below fills all n.
        auto* grown = static_cast<RowStateRecord*>(shPoolAllocZero(instance->pool, size_t(n) * sizeof(RowStateRecord)));
        if (grown == nullptr) return false;
        shPoolFree(instance->pool, states->entries);
        states->entries = grown;
        states->capacity = n;
    }
    for (int32_t i = 0; i < n; ++i) states->entries[i] = entries[size_t(i)];
    states->count = n;
    table->rowStates = states;
    return true;
}
