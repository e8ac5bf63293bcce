// The mouse gestures of the report window that make the object selection
// (definition/selection_list.h); x, y are window pixels of the report window.
#pragma once

#include <cstdint>

struct GobDefinition;
struct LXInstance;

// The mouse gestures (x, y window pixels of the report window).
// A press: starts a selection, adds a range with Ctrl, extends the last
// range with Shift. Answers 1.
int StartSelection(LXInstance* instance, int32_t x, int32_t y);
// The mouse moved while selecting: the last range follows the point.
void ExtendSelection(LXInstance* instance, int32_t x, int32_t y);
// The release: a selection without objects (a click) selects nothing.
void EndSelection(LXInstance* instance);
// A click on a grid column's header selects the column over every row: on
// its own, added to the selection with Ctrl, or with Shift together with
// the columns from the first selected one (the first range then spans
// every row). A column without a name gets one first.
void SelectGridColumnByHeader(LXInstance* instance, GobDefinition* column);
