// Importing rows from a delimited text file (tab-separated or CSV) into the
// primary buffer, and the dispatch of an import request to its reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LXInstance;

// Import request kind flags.
enum : uint16_t {
    importChooseByExtension = 0x0004,
    importAddExtension = 0x0008,
    importTabText = 0x0100,
    importDbase = 0x0200,
    importXml = 0x0400,
    importCsv = 0x0800,
};

struct ImportRequest {
    std::u16string fileName;
    uint16_t flags = 0;
    int32_t startRow = 1;     // the first record imported (1-based); those before it are skipped
    int32_t endRow = 0;       // the last record imported; 0 or less: to the end
    int16_t startColumn = 1;  // the first field of a record imported (1-based)
    int16_t endColumn = 0;    // the last field imported; 0 or less: to the end of the record
    int16_t firstColumn = 1;  // the report column that takes the first imported field
};

// Results besides a row count.
enum : int {
    importUnknownKind = -3,
    importBadValue = -4,      // a field is no value of its column, or a row has too many fields
    importCannotOpen = -5,
    importBadFormat = -6,     // a quoted field does not close
    importBadExtension = -8,
};

// Splits delimited text (UTF-8, a leading byte order mark skipped) into rows
// of fields. Fields may be quoted with '"' (a doubled quote stands for one)
// and then hold separators and line ends; CR LF, LF and CR end a row; a
// line end at the end of the text makes no empty row, and a blank line
// (nothing, or only blanks that are not the separator) makes no row at all.
// lines (may be null) receives the 1-based line each row starts on. False
// with the 1-based line of the fault in *badRow when a quoted field does not
// close or a quote stands inside an unquoted field.
bool SplitDelimitedText(std::string_view bytes, char separator, std::vector<std::vector<std::u16string>>* rows,
                        int32_t* badRow, std::vector<int32_t>* lines = nullptr);

// Imports the records of the text that the request's ranges take (records
// startRow to endRow, fields startColumn to endColumn) into the primary
// buffer as new rows, the fields into the columns from firstColumn on in
// column order (computed and blob columns take none); an empty or missing
// field leaves the column's initial value. With the whole file asked for, a
// first line whose every field names the column it falls on (its name or
// database name, without case) is a header and is skipped. Every row is read
// and checked before any is added: a field that is no value of its column,
// or a row with more fields than columns, imports nothing. The number of
// rows added, or importBadValue / importBadFormat (*badRow the 1-based line
// of the row).
int ImportDelimitedText(LXInstance* instance, std::string_view bytes, char separator, int32_t* badRow,
                        const ImportRequest& ranges = ImportRequest());

// Import files larger than this are refused (importCannotOpen), as are
// directories, devices and FIFOs.
constexpr size_t kMaxImportBytes = size_t(256) << 20;

// Reads the request's file with the reader its kind names: the first of the
// tab-text, XML, dBASE and CSV bits; importChooseByExtension alone picks by
// the file's extension (.txt or .tsv tab-separated, .csv, .dbf, .xml,
// compared without case); importAddExtension appends the kind's extension to
// a name without ".". The rows added, or a negative result above. Only the
// delimited-text reader exists: dBASE and XML requests give
// importUnknownKind.
int ImportFileDispatch(LXInstance* instance, const ImportRequest& request, int32_t* badRow);
