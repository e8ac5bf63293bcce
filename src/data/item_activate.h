// Activating the OLE object kept in a table blob item of a running report.
#pragma once

#include <cstdint>

struct LXInstance;

// Activates the OLE object of a table blob column's item with a verb. 0
// done; -1 bad row; -2 bad column or the column's object is not a table
// blob; -5 no object (no column object, or no OLE object in the item: no
// OLE server runs here, so an item is never activated).
int OleActivate(LXInstance* instance, int32_t row, int32_t column, int32_t verb);
