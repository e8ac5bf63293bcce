// The text of the current item as the host reads and replaces it: the text
// under validation while an item-changed or item-error event runs, else the
// in-place editor's text; and what the current item keeps besides its value
// (the clicked row and column of the last pointer hit test, the current
// object's run-time value).
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;

// The text into the buffer (cut to capacity - 1, terminated): 0; -3 nested
// child, no rows, no current item or no tab objects; -6 no text (no event
// runs and no editor holds one); -5 no buffer or capacity below 1.
int GetEditTextEntry(LXInstance* instance, char16_t* buffer, int32_t capacity);
// Its length, or the same codes.
int GetEditTextLength(LXInstance* instance);
// Puts the text into the editor and marks the editor's text as changed:
// 0; -3 as above and for the crosstab style; -6 no editor; -5 null text.
int SetEditTextEntry(LXInstance* instance, const char16_t* text);

// The in-place editor's text; false when the report has no editor open.
bool GetEditorText(LXInstance* instance, std::u16string* text);
bool PutEditorText(LXInstance* instance, const char16_t* text);

// The row (1-based; 0 nothing hit, -1 reset since) and the column (0 when no column object was
// hit) of the last pointer hit test.
int32_t GetClickedRow(LXInstance* instance);
int GetClickedColumn(LXInstance* instance);

// In query mode the query-mode editor's window when one was made; otherwise
// the value kept in the current item's edit record for a column that takes
// typed text (none without an editor): 0 when there is none, and for a
// nested child.
intptr_t GetCurrentObjectRuntimeValue(LXInstance* instance);
