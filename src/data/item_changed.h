// What a running report repaints after one of its items changed: the item
// and the objects that depend on its column, in every report that shows
// the same rows, and the in-place editor's text when it is the current item.
#pragma once

#include <cstdint>

struct LXInstance;

// After the item at a 0-based row and a column changed. A window-less
// report (creation style 0x400) whose rows are not shared does nothing.
// While redraw is on the item, its row and the next row and the objects of
// the column's dependency list repaint (rows of an auto-sizing detail are
// laid out again when the object grows with its text); the current item's
// editor takes the new text; every other report sharing the rows follows.
void OnItemChanged(LXInstance* instance, int32_t row, int32_t column);
// After items of a column were set: with a visible range and redraw on, the
// column's object repaints on every visible row; with update the window is
// updated at once.
void OnItemSetNotify(LXInstance* instance, int32_t column, bool update);
// Every view of the owner's rows except changed (the owner first, then its
// secondaries in list order) repaints the item at the 0-based row, its row
// and what depends on the column, and refreshes its editor when the item is
// its current item.
void PropagateItemChange(LXInstance* owner, LXInstance* changed, int32_t row, int32_t column);
