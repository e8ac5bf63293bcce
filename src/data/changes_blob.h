// The changes blob: the pending changes of a report (changed, new, deleted
// and filtered rows with their current and original values and the table
// of row states) written into a MIBLOB by one report and applied by
// another with the same columns, so that the receiver's update sends what
// the writer's would have. The blob comes from outside: it is read and
// checked in full before anything is applied, and applied only when every
// part of it is sound.
#pragma once

#include <cstdint>

struct LXInstance;

// Results of SetChanges.
enum : int32_t {
    changesOk = 0,
    changesBadLabel = -1,    // a label, section, count, index or length that does not fit, or length 0
    changesRowStates = -2,   // the row states are refused
    changesColumns = -3,     // the column count or a column type differs
    changesNullData = -5,
};

// Writes the report's changes: *data a new block of the report's pool
// (the caller frees it) holding the blob after the container's header,
// *rowCount the rows written. The length in bytes; -1 when no row of any
// buffer has a status (data null, count 0); -8 when the row states could
// not be written (data null).
int32_t GetChanges(LXInstance* instance, uint8_t** data, int32_t* rowCount);

// Applies a changes blob (the bytes GetChanges gave): 0, or a changes...
// code with nothing applied.
int32_t SetChanges(LXInstance* instance, const uint8_t* data, int32_t length);
