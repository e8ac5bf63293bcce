// Where the items and objects of the rows are in the report window, from
// the objects' geometry (sliding, auto-size): an object's rectangle in a
// row, an item's rectangle and the in-place editor's, and the hit tests of
// the mouse. Rows are 0-based primary rows; the row rectangles themselves
// are the data layer's (data/row_geometry.h). Window rectangles are
// clamped to -32767 .. 32767.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct GobDefinition;
struct LXInstance;
struct OleGobDefinition;

// An object's window rectangle in a row (the row's rectangle without an
// object); 0 for objects that are not columns, table blobs or ink pictures,
// and for rows outside the visible range.
int GetObjectRectInRow(LXInstance* instance, RECT* rect, int32_t row, const GobDefinition* object,
                       bool rightPane);
// The window rectangle of an object of a band outside the detail band (the
// client area for an object sized to the display).
void GetBandObjectRect(LXInstance* instance, const GobDefinition* object, RECT* rect);
// The rectangle of the item of a tab object in a row, where the in-place
// editor goes (height at least 2); 0 when there is none or it is hidden.
int GetItemScreenRect(LXInstance* instance, RECT* rect, int32_t row, int tabIndex, bool visibleOnly);

// The focusable item under a point: 1 with the row and the tab index. A
// protected item counts only when it is the current item.
int HitTestItem(LXInstance* instance, int32_t x, int32_t y, int32_t* row, int* tabIndex);
// The object under a point in the visible rows (any object of the detail
// band), kept with its 1-based row as the clicked object and row; null
// when none.
GobDefinition* HitTestRowAndObject(LXInstance* instance, int32_t x, int32_t y);
// The OLE object of the foreground or background band under a point, the
// first in band order that is shown (its visible attribute) and has an
// object to activate (stored data or a site, and not being closed); null
// when none. The clicked row is cleared. The object is handed to the caller,
// not kept: its only use is the gesture that asked.
OleGobDefinition* HitTestBandOleObject(LXInstance* instance, int32_t x, int32_t y);

// The current item's editor rectangle in window pixels, one pixel larger on
// every side: 1, or 0 when the item cannot be edited in place here (no
// current item, printing, print preview, no tab objects, the control
// without the focus, an edit or ink edit in a grid-like style, a display-only
// edit or a read-only edit mask, or a style whose presenter draws its own
// editor: check box, radio buttons, drop-down list and drop-down report).
int GetEditControlRect(LXInstance* instance, RECT* rect);
