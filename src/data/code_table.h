// The run-time code table of a column: the display/data value pairs behind
// drop-down lists, radio buttons and check boxes, with a hash of the
// display texts and one of the data values so that lookups either way take
// constant time. The table is made from the column's code-table text on
// first use and made again whenever that text changes (Modify, a new
// definition); changing an entry here rewrites the text as well, so that
// Describe and the written source show what the lookups use.
#pragma once

#include <cstdint>

struct LXInstance;

// The display text of the first entry whose data value is data (an entry
// without a data value matches by its display text); null when none or the
// column has no code table. The text belongs to the table: copy it before
// the table can change.
const char16_t* CodeTableDisplayOf(LXInstance* instance, int column, const char16_t* data);
// The data value of the first entry whose display text is display (the
// display text itself for an entry without a data value); null when none.
const char16_t* CodeTableDataOf(LXInstance* instance, int column, const char16_t* display);
// Entries of the column's code table; 0 without one.
int32_t CodeTableCount(LXInstance* instance, int column);

// The entry at index (1-based) as its display text, a TAB and its data
// value (the TAB and data only when the entry has one). 0; -15 index out of
// range; -4 no code table (the text is emptied); -2 bad column; -5 no
// table data. Copies at most capacity characters and the terminator only
// when it fits.
int GetCodeTableValue(LXInstance* instance, int column, char16_t* buffer, int32_t capacity, int32_t index);
// The length GetCodeTableValue gives for the entry, or its negative code.
int GetCodeTableValueLength(LXInstance* instance, int column, int32_t index);
// Replaces the entry at index (1-based; past the end appends one) by the
// text: the part before a TAB is the display text and the part after it the
// data value; a text without TAB is both. 0; -15 index < 1; -4 no code
// table; -2 bad column or the crosstab style; -5 no table data or no text.
int SetCodeTableValue(LXInstance* instance, int column, const char16_t* text, int32_t index);
// Removes every entry and the code table of the column. 0; -4 no code
// table; -2 bad column; -5 no table data or the crosstab style.
int ClearCodeTable(LXInstance* instance, int column);
// After the column's code-table text was replaced: its items are painted
// again and its drop-down lists filled again.
void CodeTableTextChanged(LXInstance* instance, int column);
