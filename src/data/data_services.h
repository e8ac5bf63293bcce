// Services of the report instance and data layer that the host boundary and
// the definition model call on. Each returns its failure result until the
// data layer provides it.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;

// Opens the report's item store (disk: a delete-on-close temporary file
// tagged "LXTM"; memory otherwise). 1 on success, 0 on failure.
int OpenTempItemStore(LXInstance* instance);
// Closes a disk item store that the report does not share.
void CloseItemStore(LXInstance* instance);
// Stores one value of the inline data rows in the primary buffer; 1 stored,
// 0 failed.
int SetPrimaryItem(LXInstance* instance, int32_t row, int32_t column, const void* value);
// Sorts the primary buffer by the table's sort keys (a non-null text first
// becomes the sort keys). 1 sorted; 0 without table data, keys or rows, or
// when the text is not a sort list.
int SortPrimaryRows(LXInstance* instance, const char16_t* sortText);
// Runs the filter: after a new filter was set, the rows kept out so far come
// back at the end of the primary buffer; then every primary row for which
// the filter is not true (false or null) moves to the filter buffer with its
// items, status and originals, last row first. Rows that came back are
// sorted again when the table has sort keys. Answers the filter buffer's
// row count (0 without table data).
int ApplyFilter(LXInstance* instance, int32_t redraw, int32_t relayout);
// A new text of a value in the report's pool, formatted with a compiled
// display format (null: the type's default form). Type codes: 1 string,
// 2 number, 3 datetime, 5 time, 10 decimal. Null when it cannot be made.
char16_t* FormatItemText(LXInstance* instance, const void* value, int typeCode, const char16_t* format);
// A display format text compiled for a column type, as a pool copy; when the
// text does not compile, a copy of the report's default format of the type
// (null for strings). The caller frees the result.
char16_t* CompileDisplayFormat(LXInstance* instance, const char16_t* text, int typeCode);
// The same for data type codes 1-5 and 10-13; null for other codes.
char16_t* ParseTypedText(LXInstance* instance, const char16_t* text, int typeCode);
// A compiled match pattern in the report's pool, or null when the pattern is
// invalid. The caller frees it.
void* CompileMatchPattern(LXInstance* instance, const char16_t* pattern);
// True while the instance record is alive: its signature for a windowless
// instance, a live window otherwise. Never reads freed memory.
bool IsInstanceValid(const LXInstance* instance, HWND window);
