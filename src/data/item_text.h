// Item values as text: the form the editor and the display show (a display
// format, or the report's default formats), and a plain fixed form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shr/format_plain.h"

struct LXInstance;
struct AttrExpr;
struct ColumnDefinition;

// The value of a column type as the editor shows it: with a compiled
// display format (null: the report's default format of the type); with
// editMask, dates and times in their fixed forms. A null value gives "".
std::u16string FormatItemValue(LXInstance* instance, const void* value, int type, const char16_t* format,
                               bool editMask);
// FormatItemValue as the report shows an item through a compiled display
// format: *colour gets the colour of the format section used (0 when none),
// and a null item (value null) shows the format's null section ("" when it
// has none). Without a format, as FormatItemValue.
std::u16string FormatShownValue(LXInstance* instance, const void* value, int type, const char16_t* format,
                                uint32_t* colour);
// The same text into out (its room kept).
void FormatShownValueInto(LXInstance* instance, const void* value, int type, const char16_t* format,
                          uint32_t* colour, std::u16string* out);
// FormatItemValue of a number, decimal, real, long, unsigned long, date,
// time or datetime value without an edit mask, written into out (at least
// kItemTextRoom units; the formatters cut their text at kItemTextRoom - 1)
// and terminated; answers its length, 0 for null, or kItemTextTooLong for
// other types, query mode and a shorter buffer (FormatItemValue gives those).
constexpr size_t kItemTextRoom = 256;
constexpr size_t kItemTextTooLong = size_t(-1);
size_t FormatItemValueInto(LXInstance* instance, const void* value, int type, const char16_t* format,
                           char16_t* out, size_t capacity);
// A column's display prepared once for WritePlainItemText: numbers in the
// general form and date-times through plain sections (format_plain.h).
struct PlainItemForm {
    int type = 0;  // 0: nothing prepared
    shPlainDateTimeForm dateTime;
    shPlainDateTimeForm midnight;  // the default display of a midnight value
};
// Prepares form for values of a type shown with a compiled display format
// (null: the report's default); false when none of its values can be
// written plain, or in query mode.
bool PreparePlainItemText(LXInstance* instance, int type, const char16_t* format, PlainItemForm* form);
// FormatItemValueInto's text of a value (not null) as ASCII at out (room
// for shPlainRoom bytes) when a plain writer gives it; answers its length,
// 0 when the value needs FormatItemValueInto.
size_t WritePlainItemText(const PlainItemForm& form, const void* value, char* out);
// The value in plain form: numbers with the default number format, dates
// "yyyy-mm-dd", times "hh:mm:ss:ffffff", date-times both; "" for null and
// for blob, OLE and boolean columns. At most 255 characters.
std::u16string ItemValueAsText(LXInstance* instance, const void* value, int type);
// The display text of an item of a buffer (0-based row, 1-based column), as
// the report shows it: formatted with the display format of the column
// object that shows the column (an expression is evaluated for that row of
// the primary buffer; for the other buffers without a row), or with the
// report's default format of the type when no object shows it. "" for a row out of range or a null item. In query mode
// the criteria text.
std::u16string GetItemDisplayText(LXInstance* instance, int buffer, int32_t row, int column);

// The value as the in-place editor shows it, a new report-pool text (null
// when memory ran out): with the edit style's format when the object's
// style is edit (an expression is evaluated for the current row), else the
// report's default format; dates and times in their fixed forms while the
// object under in-place edit uses an edit mask. object may be null.
char16_t* FormatItemText(LXInstance* instance, const void* value, int type, const ColumnDefinition* object);
// The editor's text of the primary buffer's item that the object shows in
// the row (0-based): "" for a row out of range or a null item, the criteria
// text in query mode.
std::u16string GetItemDisplayText(LXInstance* instance, int32_t row, const ColumnDefinition* object);
// A display format holder (a constant format text, or an expression giving
// one) compiled for the type and the row: false when there is none or it
// does not compile (the report's default format of the type applies then).
bool CompileFormatHolder(LXInstance* instance, const AttrExpr* format, int type, int32_t row,
                         std::u16string* compiled);

// The text service that TransformText passes texts through: writes the
// result (terminated) into out of capacity characters and answers 0, 1 when
// out is too small, anything else on failure. The default copies the text.
using shTextService = int (*)(char16_t* out, size_t capacity, const char16_t* text);
void SetTextService(shTextService service);  // null: the default
// A new report-pool text: the text passed through the text service, the
// buffer grown by 30 characters while the service asks for more; null for a
// null text or when the service fails.
char16_t* TransformText(LXInstance* instance, const char16_t* text);
// ItemValueAsText of an item of the primary buffer.
std::u16string GetItemRawText(LXInstance* instance, int32_t row, int column);
// A display format text compiled for a column type (a new report-pool
// block); a text that does not compile, or none, gives a copy of the
// report's default format of the type (null for strings and other types).
char16_t* CompileDisplayFormatFor(LXInstance* instance, const char16_t* text, int type);
