// Single properties of a report's columns and connection as the host reads
// and changes them: the column number of a name (computed fields answer
// numbers from 1001), a column's reported data type, its column object's
// border style, its data-typed expression (the display format of its
// column object), its validation rule, the connection texts (write-only
// where they hold a password) and the report's message text.
#pragma once

#include <cstdint>

struct LXInstance;
struct GobDefinition;

// The column number of a name (at most 49 characters, without case, cut at
// a TAB): a table column, a column object's column, or a compute object's
// field number (1001 on); 0 unknown; -5 null name or no table data.
int GetColumnNumberOfName(LXInstance* instance, const char16_t* name);
// The compute object of a field number, or null.
GobDefinition* GetComputedFieldObject(LXInstance* instance, int number);

// The data type code the host sees: char and timestamp 1; number 2,
// date-time 3, date 4, time 5, decimal 10, real 11, long 12, ulong 13; -5
// for blob and other types; -2 bad number. A computed field answers by the
// kind of its value (1 string, 2 number, 3 date-time, 4 date, 5 time, 10
// decimal) or -2.
int GetReportedColumnType(LXInstance* instance, int column);

// The border style (0-6) of the column's object: -4 no column object, -2
// bad column, -5 no table data.
int GetColumnBorderStyle(LXInstance* instance, int column);
// 0; -2 bad column; -4 no column object; -5 style outside 0-6; -7 the
// style does not compile.
int SetColumnBorderStyle(LXInstance* instance, int column, int style);

// The source text of the column object's display format, the expression
// typed by the column's data type ("" when none): copied as
// GetValidationRule copies. 0; -2 bad column; -4 no column object; -5 no
// table data, no buffer or capacity below 1.
int GetColumnTypedExprText(LXInstance* instance, int column, char16_t* buffer, int32_t capacity);
int GetColumnTypedExprLength(LXInstance* instance, int column);
// Compiles the text as the column object's display format for the column's
// data type; the old one is freed and the column repainted. 0; -7 the text
// does not compile; -2 bad column or no column object; -5 null text or no
// table data.
int SetColumnTypedExpr(LXInstance* instance, int column, const char16_t* text);

// The column's validation rule text ("" when none): copies at most capacity
// characters, the terminator only when it fits. 0; -2 bad column; -5 no
// table data, no buffer or capacity below 1.
int GetValidationRule(LXInstance* instance, int column, char16_t* buffer, int32_t capacity);
int GetValidationRuleLength(LXInstance* instance, int column);
// An empty text clears the rule; otherwise it must compile as a true/false
// expression (-7, the old rule kept). 0; -2 bad column or the crosstab
// style; -5 nested child or no text.
int SetValidationRule(LXInstance* instance, int column, const char16_t* text);

// The connection text (index 1-8) as a getter may show it: empty for the
// password texts (3 and 7) and for any text that names a password; -5
// (null) for a report whose data source is not a select or a procedure.
// The text is the report's: copy it.
const char16_t* ReadableTransParam(LXInstance* instance, int index, int* rc);

// The report's message text as a new pool text (an empty one when the
// report has none); null only when memory is short.
char16_t* GetMessageTextCopy(LXInstance* instance);
