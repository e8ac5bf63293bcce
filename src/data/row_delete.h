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
// Frees every row of the delete, filter and primary buffers.
void FreeAllRows(LXInstance* instance, int repaint);
// The Reset worker: every row freed, the data generation changed; 1.
int ResetRows(LXInstance* instance);
// Frees rows first .. last (0-based, inclusive) of a row array completely
// and clears their entries.
void FreeRows(LXInstance* instance, ItemSlot** rows, int32_t first, int32_t last);
