// The table of row states of a report: entry 0 stands for the report
// itself, the others for the reports whose changes blobs it applied (at most
// two). Each entry counts the item changes of the rows that point at it and
// remembers the count when the changes were last handed out, so that a
// report with changes not yet taken can refuse foreign changes.
#pragma once

#include <cstdint>
#include <vector>

#include "data/buffer.h"

struct LXInstance;
struct TableData;

struct RowStateRecord {
    uint32_t key;         // the source report's key; 0: a free entry
    int32_t changeCount;  // item changes and row copies of the entry's rows
    int32_t savedCount;   // changeCount when last written into a blob
};

struct RowStateTable {
    int32_t count;
    int32_t capacity;
    RowStateRecord* entries;  // report pool
};

// Most entries a table takes from the blobs it reads.
constexpr int32_t kMaxRowStateEntries = 2;

// A new key for a report's entry 0: random, never 0, and not derived from
// any address (blobs travel between processes).
uint32_t NewRowStateKey();

// Counts an item change or a row copy into a row for the row's entry
// (nothing when the table has no row states or the entry is not in it).
void NoteRowStateChange(TableData* table, const ItemSlot* row);

// The table, made with entry 0 {key, 0, 0} and room for `room` entries when
// missing; null when memory ran out.
RowStateTable* EnsureRowStates(LXInstance* instance, uint32_t key, int32_t room);

// The stored entries of a blob and how they map onto the report's table.
struct RowStateMapping {
    std::vector<RowStateRecord> stored;
    std::vector<int32_t> map;  // stored.size() + 1 indexes into the table
};
// Works out the mapping of stored entries onto the table (made for the
// report when missing: entry 0 keyed 0 when the report held no rows, else
// with the report's own key) without changing the table: false when the
// blob holds more than two entries, when the table has changes not yet
// handed out, or when a third source would be needed.
bool PlanRowStates(LXInstance* instance, bool reportWasEmpty, RowStateMapping* plan,
                   std::vector<RowStateRecord>* result);
// Stores the entries PlanRowStates worked out into the report's table;
// false when memory ran out.
bool CommitRowStates(LXInstance* instance, const std::vector<RowStateRecord>& entries);
