// Bulk row operations: copying or moving a range of rows between the
// buffers of one report or of two reports with the same columns, discarding
// a range without a trace. Buffer codes 0 primary, 1 delete, 2 filter; rows 1-based.
#pragma once

#include <cstdint>

struct LXInstance;

// Flags of RowsCopyMove.
enum : int32_t {
    rowsMove = 0x1,  // within one report: relink the rows
    rowsCopy = 0x2,  // keep the source rows
};

// Copies or moves rows start .. end of the source buffer before row
// `before` of the target's buffer (past the last row: appended). flags 0
// counts as rowsMove. Rows moved into or out of the delete buffer gain or
// lose the deleted mark. 0, or -5 for a bad buffer code or range or reports
// whose columns differ (nothing changed).
int16_t RowsCopyMove(LXInstance* source, int32_t start, int32_t end, int sourceBuffer, LXInstance* target,
                     int32_t before, int targetBuffer, int32_t flags);

// Frees rows start .. end of a buffer without a trace. 0, or -5.
int16_t DiscardRowRange(LXInstance* instance, int32_t start, int32_t end, int buffer);

// Moves one row (0-based index) from one buffer to the end of another of the
// same report, setting or clearing its deleted mark. 0, or -5.
int MoveRowToBuffer(LXInstance* instance, int fromBuffer, int32_t index, int toBuffer);
