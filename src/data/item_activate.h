// Activating the OLE object kept in a table blob item of a running report.
#pragma once

#include <cstdint>

struct LXInstance;

// Activates the OLE object of a table blob column's item with a verb (an
// empty cell first gets a new object by the object's template or class). 0
// done; -1 bad row; -2 bad column or the column's object is not a table
// blob; -5 no object (no column object, or none in the cell); else the OLE
// site's code of the step that failed (no server exists here: -4110 for a
// stored object, -6077 or -4101 for a new one; see OpenTableBlobCell).
int OleActivate(LXInstance* instance, int32_t row, int32_t column, int32_t verb);
