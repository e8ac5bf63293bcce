// The current item of a report (the current row and the column object the
// current column shows) as the in-place editor asks about it, and the tab
// order of the column objects.
#pragma once

#include <cstdint>

struct LXInstance;
struct ColumnDefinition;
struct FontRecord;

// The column object of the current item, or null when there are no rows,
// no current row or no current column, or no column object shows it.
const ColumnDefinition* GetCurrentColumnObject(LXInstance* instance);
// The current item's row: the current row plus the object's row within a
// multi-row detail; -1 without a current item or past the last row.
int32_t GetCurrentItemRow(LXInstance* instance);

// The current item's text (a new report-pool text), or null without a
// current item: the data value for a drop-down report column, otherwise the
// editor's display text. A null item whose column's code table has an entry
// with the data value "null!" gives that entry's display text.
char16_t* GetCurrentItemText(LXInstance* instance);
// The display text of the code-table entry whose data value is the text, in
// a code table written "display<TAB>data/..." ("//" stands for "/"); false
// when there is none.
bool FindCodeTableDisplay(const char16_t* codeTable, const char16_t* data, char16_t** display,
                          LXInstance* instance);

// Accessors of the current column object; null or 0 without one.
const FontRecord* GetCurrentItemFont(LXInstance* instance);
int16_t GetCurrentItemLimit(LXInstance* instance);
int16_t GetCurrentObjectIndex(LXInstance* instance);  // its run-time edit-state index
const char16_t* GetCurrentCodeTable(LXInstance* instance);  // the column's code table text

// Sorts the tab-order list by tab sequence (null entries first, equal
// sequences in their previous order).
void SortTabOrder(LXInstance* instance);
// Builds the tab-order list from the column objects of the table's columns
// and sorts it; 1, or 0 when memory ran out.
int RebuildTabObjectList(LXInstance* instance);
