// The data-format writer: rows of typed values written as one of the data
// formats other programs read (tab-separated text, CSV, SYLK, Lotus
// worksheets, DIF, dBASE tables, SQL statements, XML, Excel workbooks) or
// put on the clipboard. One
// writer object per format; its four operations are Open, a header per
// column, the values row by row (column 1 of row 1, column 2 of row 1, ...)
// and Close.
//
// Values by column kind: 1 text (terminated UTF-16), 2 number (double),
// 3 date-time, 4 date and 5 time (shDateTime; for the SQL format a text,
// the value as the database's literal without quotes), 6 decimal
// (shDecimal). A null pointer is no value (an empty cell, NULL in SQL).
//
// Files are written beside their name and put in place when Close finds
// everything written: a writer that fails or stops half-way leaves an older
// file of that name unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Formats (the writer's format codes).
enum : int {
    dataFormatTabText = 2,
    dataFormatCsv = 3,
    dataFormatSylk = 4,
    dataFormatWks = 5,
    dataFormatWk1 = 6,
    dataFormatDif = 7,
    dataFormatDbase2 = 8,
    dataFormatDbase3 = 9,
    dataFormatSql = 10,
    dataFormatExcel5 = 11,
    dataFormatXml = 12,
    dataFormatWorkbook = 13,  // Office Open XML workbook (.xlsx)
    dataFormatExcel8 = 14,    // Excel 97 workbook (BIFF8 .xls)
    dataFormatClipboard = 15,
};

// Column kinds.
enum : int {
    dataKindText = 1,
    dataKindNumber = 2,
    dataKindDateTime = 3,
    dataKindDate = 4,
    dataKindTime = 5,
    dataKindDecimal = 6,
};

// Option flags (the save-as option flags, passed unchanged).
enum : int32_t {
    dataWithHeaders = 1,
    dataSqlDialect = 2,
    dataSpreadsheet = 4,
    dataText = 8,
};

struct shDataWriter;
struct shDataOutput;

// A writer of a format; null for a code this library writes nothing for.
shDataWriter* shDataWriterCreate(int format);
void shDataWriterFree(shDataWriter* writer);

// The most rows a format holds, the header row counted (INT32_MAX when it
// sets no limit of its own), and the most columns.
int32_t shDataFormatRowLimit(int format);
int32_t shDataFormatColumnLimit(int format);

// The row count to open an output with when the rows are not counted yet:
// they are written as they come, and Close takes as many whole rows as
// were written. Only the formats that write in one pass without the count
// take it (shDataFormatStreams).
constexpr int32_t dataRowsUnknown = -1;
// True for a format written in one pass, also when its file states the row
// count before the rows: tab-separated text, CSV, SQL, XML and the workbook,
// and DIF and SYLK (the rows spooled to a temporary file until the count is
// known), Lotus and dBASE (the count patched into the header at the end).
bool shDataFormatStreams(int format);

// Opens an output for rows x columns values; null when the file cannot be
// made, the format takes no such number of rows (with the header row) or
// columns, or the format needs a file and none is named. encoding: the text
// encodings of the text formats (2 ANSI, 4 UTF-8, 8 UTF-16LE, 9 UTF-16BE;
// others UTF-8, but DIF the ANSI code page, which its readers take); the
// binary formats keep their own.
shDataOutput* shDataWriterOpen(shDataWriter* writer, const char16_t* fileName, int32_t rows, int32_t columns,
                               int32_t flags, int32_t encoding);
// The next column's header: non-zero on success; 0 for a kind other than
// 1-6 or more headers than columns.
int shDataWriterHeader(shDataOutput* output, const char16_t* name, int32_t width, int32_t kind);
// The next value: non-zero on success; 0 when it cannot be written (a write
// failed, a value the format cannot hold, more values than rows x columns).
int shDataWriterValue(shDataOutput* output, const void* value);
// Why the last value was refused: a value the format cannot hold (a
// number too wide for a dBASE field, a NUL character in SQL text), as a
// phrase ("the number is not finite"); empty when it was written or a write
// failed.
std::u16string shDataWriterRefusal(const shDataOutput* output);
// Whether a format writes its texts in the ANSI code page (its characters
// outside the code page become '?') for an encoding asked for.
bool shDataFormatWritesAnsi(int format, int32_t encoding);
// Ends the output and frees it without putting a file in place (an older
// file of that name stays as it was).
void shDataWriterAbandon(shDataOutput* output);
// The whole rows written so far.
int32_t shDataWriterRows(const shDataOutput* output);
// Ends the output and frees it: non-zero when every row was written and the
// file is in place (the clipboard filled); 0 otherwise, and the file is not
// put in place.
int shDataWriterClose(shDataOutput* output);

// The text a text format writes for a value of a kind (null: empty):
// numbers in their shortest form that reads back as the same double ("."
// as separator), date-times "yyyy-mm-dd hh:mm:ss", dates "yyyy-mm-dd",
// times "hh:mm:ss" (a fraction of the second follows as "." and its digits
// without trailing zeros), decimals with their stored digits, texts as they
// are; a number that is not finite as "NaN", "Infinity" or "-Infinity".
// False when the value has no such text.
bool shDataValueText(int kind, const void* value, std::u16string* out);
// Appends a text as a tab-separated field: quoted, its quotation marks
// doubled, when it starts with a quotation mark or holds a TAB, CR or LF
// (which would split the cell); as it is otherwise.
void shAppendTabField(std::u16string* line, std::u16string_view text);
