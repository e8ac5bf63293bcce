// Acting on an item of a running report in place: the rectangle the
// in-place editor takes over the current item, and activating the OLE
// object kept in a table blob item.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;

// The current item's editor rectangle in window pixels, one pixel larger on
// every side: 1, or 0 when the item cannot be edited in place here (no
// current item, printing, print preview, no tab objects, the control
// without the focus, an edit or ink edit in a grid-like style, a display-only
// edit or a read-only edit mask, or a style whose presenter draws its own
// editor: check box, radio buttons, drop-down list and drop-down report).
int GetEditControlRect(LXInstance* instance, RECT* rect);

// Activates the OLE object of a table blob column's item with a verb. 0
// done; -1 bad row; -2 bad column or the column's object is not a table
// blob; -5 no object (no column object, or no OLE object in the item: no
// OLE server runs here, so an item is never activated).
int OleActivate(LXInstance* instance, int32_t row, int32_t column, int32_t verb);
