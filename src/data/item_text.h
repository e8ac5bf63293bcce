// Item values as text: the form the editor and the display show (a display
// format, or the report's default formats), and a plain fixed form.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;

// The value of a column type as the editor shows it: with a compiled
// display format (null: the report's default format of the type); with
// editMask, dates and times in their fixed forms. A null value gives "".
std::u16string FormatItemValue(LXInstance* instance, const void* value, int type, const char16_t* format,
                               bool editMask);
// The value in plain form: numbers with the default number format, dates
// "yyyy-mm-dd", times "hh:mm:ss:ffffff", date-times both; "" for null and
// for blob, OLE and boolean columns. At most 255 characters.
std::u16string ItemValueAsText(LXInstance* instance, const void* value, int type);
// The display text of an item of a buffer (0-based row, 1-based column):
// "" for a row out of range or a null item. In query mode the criteria text.
std::u16string GetItemDisplayText(LXInstance* instance, int buffer, int32_t row, int column);
// ItemValueAsText of an item of the primary buffer.
std::u16string GetItemRawText(LXInstance* instance, int32_t row, int column);
// A display format text compiled for a column type (a new report-pool
// block); a text that does not compile, or none, gives a copy of the
// report's default format of the type (null for strings and other types).
char16_t* CompileDisplayFormatFor(LXInstance* instance, const char16_t* text, int type);
