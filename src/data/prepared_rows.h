// Rows made before any buffer holds them (an import reads every record
// before it adds a row): the block is made with its values as a retrieve
// makes it, then placed at the end of the primary buffer as a new row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/buffer.h"

struct LXInstance;

// A new row block that no buffer holds yet, with room for valueBytes bytes
// of item values after its slots (8-aligned, zeroed), which *values
// receives, as AppendRowWithValues makes them; values stored there are
// freed with the row. Null when memory ran out or the values need more than
// RowValueRoom. Placed with AppendPreparedRow, or freed with
// FreeRowCompletely.
ItemSlot* NewRowWithValues(LXInstance* instance, size_t valueBytes, char** values);
// Stores a row block at rows[i] of a row array of the instance's table data
// as AllocRowInBuffer stores the rows it makes (its y after row i-1, the
// sharing views told).
void PlaceRowInBuffer(LXInstance* instance, ItemSlot** rows, int32_t i, ItemSlot* row);
// Appends a row block made by NewRowWithValues (its values stored already)
// to the primary buffer as a new row, as AppendInitialRow appends the rows
// it makes. Its 0-based index, or -1 when memory ran out (the row is then
// not taken).
int32_t AppendPreparedRow(LXInstance* instance, ItemSlot* row);
