// The current row and item of a report and the selection of its rows.
// The current row is the row with the focus; moving it asks the host first
// (row-focus-changing, 0x802, may refuse) and tells it afterwards
// (row-focus-changed, 0x800). Rows are selected independently of the focus,
// per view: each report that shows shared data keeps its own selection.
// Rows are 1-based at these entries.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;

// The current row, plus the current object's row within a record of a
// detail of several rows; 0 for a nested child or without rows.
int32_t GetCurrentRowNumber(LXInstance* instance);
// The current column number (0 without a current item), or with asName its
// object's name (the column's name when the object has none).
int GetCurrentColumnNumber(LXInstance* instance);
std::u16string GetCurrentColumnName(LXInstance* instance);
// 0 with the row and column (0 without a current item); -3 for a nested
// child, without rows or without tab objects.
int GetCurrentRowColumn(LXInstance* instance, int32_t* row, int32_t* column);

// Moves the focus to a row and, when column is not 0, to that column's tab
// object. 0; -1 bad row; -2 bad column; -3 nested child or crosstab; -4 the
// column has no tab stop on that row. A refused row change still answers 0.
int SetRowColumn(LXInstance* instance, int32_t row, int32_t column);
// Makes a row (0-based) current: selection follows when the creation style
// asks for it, the focus indicator and the current-row objects repaint,
// and with notify the host hears of it (0x800).
void ChangeCurrentRow(LXInstance* instance, int32_t row, int32_t old, bool notify);
// Asks the host whether the focus may move (0-based rows): 1 allowed, 0
// refused.
int NotifyRowFocusChanging(LXInstance* instance, int32_t current, int32_t next);
// Tells the host that the current item changed (0x700); its answer.
int NotifyItemFocusChanged(LXInstance* instance);

// Selects (select true) or deselects one row, or every row for row 0.
// 0; -1 row past the last; -5 nested child.
int SelectRow(LXInstance* instance, int32_t row, bool select, bool repaint);
// The next selected row after start, 0 when none.
int32_t GetSelectedRow(LXInstance* instance, int32_t start);
// 1 selected, 0 not, -1 out of range.
int IsRowSelected(LXInstance* instance, int32_t row);

// The row focus indicator: kind 0 none, 1 an outline round the row, 2 the
// hand bitmap, another value a bitmap handle, or a named picture when a
// name is given. 1; -5 for a nested child.
int SetRowFocusIndicator(LXInstance* instance, int kind, int32_t x, int32_t y, const char16_t* picture);
