// Item access for every outside reader of a report's data: each entry runs
// under the nested context guard (a nested child is activated for parent
// row 0 and fails with -5 while it is busy for another parent row; setters
// follow a shared report to the one that owns the rows), leaves query mode
// for the length of the call so that the data rows and not the criteria
// rows are read, and dispatches to the table's item operation or, for
// column numbers above 1000, to the computed field of that number (1001 the
// first). Rows are 1-based; buffers 0 primary, 1 delete, 2 filter. Results
// are 16-bit codes: -1 bad row, -2 bad column, -5 bad buffer or no report,
// -6 null value.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;

constexpr int kComputedColumnBase = 1000;

// The item's size: a text's length, 8 number, 12 date-times, 16 decimal, 4
// real and longs.
int NestedGetItemValue(LXInstance* instance, int32_t row, int column, int buffer, int original);
// The item as text (a computed field formatted); -6 and an empty text for a
// null computed value.
int NestedGetItemString(LXInstance* instance, int32_t row, int column, int buffer, int original,
                        std::u16string* text);
// The item as the report shows it: formatted with the display format of
// the column object that shows the column (the report's default format of
// the type when none does); a computed field formatted with its own. A
// null item gives -6 and an empty text.
int NestedGetItemFormatted(LXInstance* instance, int32_t row, int column, int buffer, std::u16string* text);
// Column 0: the row's status (0, 1 modified, 2 new, 3 new and modified); else
// the item's (1 modified).
int NestedGetItemStatus(LXInstance* instance, int32_t row, int column, int buffer);
int NestedGetColumnType(LXInstance* instance, int column);
// *isNull 1 or 0; result 0.
int NestedIsItemNull(LXInstance* instance, int32_t row, int column, int buffer, int original, int* isNull);
// Type 2 number, 3-5 date-times, 10 decimal into out; -6 for null.
int NestedGetItemTyped(LXInstance* instance, int32_t row, int column, void* out, int type, int buffer,
                       int original);
// A set that succeeded recomputes the report's values and, unless the
// report was in query mode, repaints what shows the item (the rich-text
// window is told the item with message 3102).
int NestedSetItem(LXInstance* instance, int32_t row, int column, int type, int buffer, const void* value);
// A set that succeeded repaints what shows the item unless the report was
// in query mode.
int NestedSetItemNull(LXInstance* instance, int32_t row, int column, int type, int buffer);
// Column 0 sets the row's status.
int NestedSetItemStatus(LXInstance* instance, int32_t row, int column, int buffer, int status);
// The text converted by the column's type.
int NestedSetItemFromText(LXInstance* instance, int32_t row, int column, const char16_t* text, int buffer);
