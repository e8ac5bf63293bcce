// The tab order of a running report's column objects: changing an object's
// place in it (or taking it out) and moving the current item off an object
// that stops being a tab stop.
#pragma once

#include <cstdint>

struct LXInstance;
struct GobDefinition;

// Sets the tab order of a column object of the detail band: object, or the
// column's object when null. An order of 0 takes it out of the tab order
// (so does colNoTabStop or more). Answers the previous order (0 when it was not a
// tab stop); -5 a negative order or a nested child report; -2 the crosstab
// style, a bad column, an object that is no column object or lies outside
// the detail band; -1 the column has no object, or the report was destroyed
// during the call. When the current item stops being a tab stop the focus
// moves to the first tab stop of the current row (no current item when
// none is left); a report with rows and tab stops but no current item gets
// the first tab stop of its current row (row 1 without one).
int SetObjectTabOrder(LXInstance* instance, int32_t column, int32_t order, GobDefinition* object);
// The same for the column's object.
int SetTabOrder(LXInstance* instance, int32_t column, int32_t order);
