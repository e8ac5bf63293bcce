// Keeping the reports that share a report's data in step when the owner
// gains a row: their buffers mirror the owner's and the new row gets a
// geometry record for each of their views.
#pragma once

#include <cstdint>

struct LXInstance;

// After a row was appended at 0-based index row of the owner's buffer code
// (0 primary, 1 delete, 2 filter): mirrors that buffer into every sharing
// report (creating its delete or filter buffer when missing) and gives the
// row a zeroed geometry record in each sharer's view slot, with that view's
// detail height and a y that follows the previous row of the same view.
// Nothing for other codes, an owner without sharers, an owner switching
// query mode, or a row index the buffer does not hold.
void ShareNewRow(LXInstance* owner, int32_t row, int code);
