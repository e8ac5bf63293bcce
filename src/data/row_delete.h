// Row deletion, reset and freeing rows: DeleteRow moves a row out of the
// primary buffer (into the delete buffer when it came from the database and
// the table has an update table), Reset and Retrieve throw every row away.
#pragma once

#include <cstdint>

using ItemSlot = uintptr_t;
struct LXInstance;

// Deletes a 1-based row (0: the current row) of buffer 0; other buffer
// codes remove the row from the delete or filter buffer directly. 1, or -1
// when there is nothing to delete (-5 for a bad buffer code).
int DeleteRowAt(LXInstance* instance, int32_t row, int buffer);
// The current row (0-based, -1 none) after row `deleted` of `count` rows
// went: one up when a row above it went or when it was the last row; -1
// when no rows are left; otherwise unchanged.
int32_t CurrentRowAfterDelete(int32_t current, int32_t deleted, int32_t count);
// Points the buffers of every report that shows this report's data at the
// owner's row arrays and counts again (after rows were removed or freed).
void MirrorIntoSharingViews(LXInstance* owner);
// Frees every row of the delete, filter and primary buffers.
void FreeAllRows(LXInstance* instance, int repaint);
// The Reset worker: every row freed, the data generation changed; 1.
int ResetRows(LXInstance* instance);
// Frees rows first .. last (0-based, inclusive) of a row array completely
// and clears their entries.
void FreeRows(LXInstance* instance, ItemSlot** rows, int32_t first, int32_t last);
