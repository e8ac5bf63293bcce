// The rows a page asks for without walking the whole table: the rows that
// carry a change mark (new, modified, key changed, deleted) and the rows
// selected in a view.
//
// The table keeps the rows that got such a mark or selection since it last
// looked; every place that sets a mark or selects a row reports it here.
// Each entry remembers where its row was last found, so that it is found
// again at once while the rows before it stay where they were; after rows
// moved, one pass over the row pointers (no row is read) finds them again.
// Rows that lost their mark or left the table drop out when asked. Rows
// that come in with marks from elsewhere (a restored state, a read file)
// make the table look at every row once at the next question.
#pragma once

#include <cstdint>
#include <vector>

#include "data/buffer.h"

struct TableData;

// Status bits that make a row part of the changes.
constexpr uint16_t kRowChangeMarks = rowStatusNew | rowStatusModified | rowStatusDeleted | rowStatusKeyChanged;

// A row got a change mark; its buffer and 0-based index when known (-1).
void NoteRowChanged(TableData* table, ItemSlot* row, int buffer = -1, int32_t index = -1);
// A row was selected in a view (primary buffer, 0-based index when known).
void NoteRowSelected(TableData* table, ItemSlot* row, int32_t index = -1);
// Rows came in with their marks or selections from elsewhere: the next
// question looks at every row once.
void NoteRowsUntracked(TableData* table);
void FreeChangedRows(TableData* table);

// The 0-based indexes, ascending, of the rows of a buffer whose status has
// any of the marks.
std::vector<int32_t> RowsWithMarks(TableData* table, int buffer, uint16_t marks);
// The 0-based indexes, ascending, of the primary rows selected in the view
// slot.
std::vector<int32_t> SelectedRows(TableData* table, int slot);
