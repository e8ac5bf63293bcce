// Applied changes over retrieved rows: a changes blob is meant for a report
// without rows, so its rows are appended. When the report already holds the
// rows of a retrieve, each applied row that stands for a database row takes
// the place of the retrieved row it was made from.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "data/buffer.h"

struct LXInstance;

// The rows of every buffer of the report (to tell the applied ones after).
std::unordered_set<const ItemSlot*> HeldRows(LXInstance* instance);

struct PlacedRows {
    int32_t placed = 0;     // applied rows that replaced a retrieved row
    int32_t unmatched = 0;  // applied rows of the database that found none
};

// For every row not in `before` that is not new: the unchanged primary row
// of `before` whose key columns (every stored column when there are no key
// columns) hold the applied row's original values is taken out, and an
// applied row of the primary buffer takes its position. Each retrieved row
// serves one applied row.
PlacedRows PlaceAppliedRows(LXInstance* instance, const std::unordered_set<const ItemSlot*>& before);
