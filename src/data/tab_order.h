// The tab order of a running report's column objects: changing an object's
// place in it (or taking it out) and moving the current item off an object
// that stops being a tab stop.
#pragma once

#include <cstdint>

struct LXInstance;
struct ColumnDefinition;
struct GobDefinition;

// True when the run time keeps the column object out of the tab order
// whatever it declares: it lies outside the detail band, or the report is
// a label report, a child report of another (creation style 0x10), a
// nested child or a report that holds nested reports.
bool OutsideRunTimeTabOrder(const LXInstance* instance, const GobDefinition* object);
// Takes such a column out of the tab order for the run time (its tab
// sequence becomes colNoTabStop) and keeps what it declared for its
// syntax, Describe and the definition image.
void HoldOutOfTabOrder(LXInstance* instance, ColumnDefinition* column);
// A column no longer kept out gets its declared tab sequence back.
void ReturnToTabOrder(ColumnDefinition* column);
// The tab sequence the column declared: the one kept by HoldOutOfTabOrder,
// else its own (colNoTabStop when it declared none).
int16_t DeclaredTabSequence(const ColumnDefinition* column);
// A declared tab sequence given to such a column (a Modify): kept as
// declared, the run time's stays colNoTabStop. False for any other column.
bool DeclareHeldTabSequence(LXInstance* instance, ColumnDefinition* column, int16_t sequence);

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
