// Importing rows into the primary buffer: the records every reader hands in
// (delimited text, dBASE, XML), the delimited-text reader, and the dispatch
// of an import request to the reader of its kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct LXInstance;

// Import request kind flags. The source: 8 a file (also when only a format
// bit is given), 2 the request's text itself, 1 the clipboard's text.
enum : uint16_t {
    importSourceClipboard = 0x0001,
    importSourceText = 0x0002,
    importSourceFile = 0x0008,  // the same bit as importAddExtension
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
    importNoText = -2,        // the clipboard holds no text
    importUnknownKind = -3,
    importBadValue = -4,      // a field is no value of its column, or a row has too many fields
    importCannotOpen = -5,
    importBadFormat = -6,     // a quoted field does not close
    importBadRecord = -7,     // a dBASE file shorter than its header says, or a broken record
    importBadExtension = -8,
    importBadVersion = -10,   // no dBASE version this reader knows
    importXmlFailed = -11,    // the XML document cannot be read
    importTemplateFailed = -12,  // the XML import template is missing, broken or maps no column
    importNulCharacter = -13,    // a line (a dBASE record) holds a NUL character
    importBadEncoding = -14,     // UTF-16 text with a byte left over or a surrogate without its pair
};

// One record a reader hands in: its fields in order, each with the report
// column it goes to (0: the next importable column by position), and the
// 1-based line (or record number) it starts on, for messages.
struct ImportField {
    std::u16string text;
    int16_t column = 0;
};
struct ImportRecord {
    std::vector<ImportField> fields;
    int32_t line = 0;
};

// The bytes of an import source as a reader pulls them: the count put into
// buffer (at most size), 0 at the end, -1 on a failure.
using ImportByteSource = std::function<long(char* buffer, size_t size)>;

// Where a reader that streams hands its records, one at a time as they are
// read.
class ImportRecordSink {
public:
    virtual ~ImportRecordSink() = default;
    // Once, before the first record: the ranges the reader settled on (an
    // XML template chooses its own columns).
    virtual void Begin(const ImportRequest& ranges) = 0;
    // Whether records are still taken (false past the ranges' last record
    // or after a bad one): the reader then only reads on to check the rest
    // of its source.
    virtual bool Wanted() const = 0;
    // Takes the next record; false when it is refused (a bad value).
    virtual bool Take(const ImportRecord& record) = 0;
};

// A sink that keeps every record it is handed, in order.
class ImportRecordCollector final : public ImportRecordSink {
public:
    explicit ImportRecordCollector(std::vector<ImportRecord>* records) : records_(records) {}
    void Begin(const ImportRequest&) override {}
    bool Wanted() const override { return true; }
    bool Take(const ImportRecord& record) override {
        records_->push_back(record);
        return true;
    }

private:
    std::vector<ImportRecord>* records_;
};

struct ColumnDesc;
// Whether a column takes imported values: not computed, not blob, not
// removed.
bool TakesImport(const ColumnDesc& column);

// How ImportRecords treats the records.
enum : int {
    importHeaderRule = 1,     // a first record naming its columns is a header (whole-file imports)
    importDropExtra = 2,      // fields past the last column are dropped, not refused
};

// Imports the records that the request's ranges take (records startRow to
// endRow, positional fields startColumn to endColumn) into the primary
// buffer as new rows; positional fields go into the columns from
// firstColumn on in column order (computed and blob columns take none), the
// others into the column they name. An empty or missing field leaves the
// column's initial value. Every record is read and checked before any is
// added: a field that is no value of its column, or (without
// importDropExtra) a record with more fields than columns, imports nothing.
// The number of rows added, or importBadValue (*badRow the record's line).
int ImportRecords(LXInstance* instance, std::vector<ImportRecord>& records, const ImportRequest& ranges, int how,
                  int32_t* badRow);

// The text of an import source as UTF-8: UTF-16 with its byte order mark
// (either order), UTF-8 (a byte order mark dropped), else the ANSI code page.
// UTF-16 text with a byte left over or a surrogate without its pair is not
// in its encoding: false, with the text before the fault in *text and the
// 1-based line of the fault in *badLine.
bool DecodeImportText(std::string_view bytes, std::string* text, int32_t* badLine);
// The same, the text before a fault taken as all there is (to tell a
// file's kind from its first bytes).
std::string ImportTextAsUtf8(std::string_view bytes);

// Splits delimited text (UTF-8, a leading byte order mark skipped) into rows
// of fields. Fields may be quoted with '"' (a doubled quote stands for one)
// and then hold separators and line ends; CR LF, LF and CR end a row; a
// line end at the end of the text makes no empty row, and a blank line
// (nothing, or only blanks that are not the separator) makes no row at all.
// lines (may be null) receives the 1-based line each row starts on. False
// with the 1-based line of the fault in *badRow when a quoted field does not
// close or a quote stands inside an unquoted field (*fault, may be null,
// importBadFormat), or when a line holds a NUL character, which no text
// file of the import's encodings holds (importNulCharacter).
bool SplitDelimitedText(std::string_view bytes, char separator, std::vector<std::vector<std::u16string>>* rows,
                        int32_t* badRow, std::vector<int32_t>* lines = nullptr, int* fault = nullptr);

// Imports the records of the text that the request's ranges take (records
// startRow to endRow, fields startColumn to endColumn) into the primary
// buffer as new rows, the fields into the columns from firstColumn on in
// column order (computed and blob columns take none); an empty or missing
// field leaves the column's initial value. With the whole file asked for, a
// first line whose every field names the column it falls on (its name or
// database name, without case) is a header and is skipped. Every row is read
// and checked before any is added: a field that is no value of its column,
// or a row with more fields than columns, imports nothing. The number of
// rows added, or importBadValue / importBadFormat / importNulCharacter
// (*badRow the 1-based line of the row).
int ImportDelimitedText(LXInstance* instance, std::string_view bytes, char separator, int32_t* badRow,
                        const ImportRequest& ranges = ImportRequest());

// Import files larger than this are refused (importCannotOpen), as are
// directories, devices and FIFOs.
constexpr size_t kMaxImportBytes = size_t(256) << 20;

// The records of an import source read without a report: the request's
// file, its own text (importSourceText) or the clipboard's text
// (importSourceClipboard) read by the reader of format (importTabText,
// importCsv, importDbase or importXml, the XML without a template), every
// field of every record. 0, or a negative result above (*badRow the line
// or record of the fault).
int ReadImportSource(int format, const ImportRequest& request, std::vector<ImportRecord>* records, int32_t* badRow);

// Reads the request's file with the reader its kind names: the first of the
// tab-text, XML, dBASE and CSV bits; importChooseByExtension alone picks by
// the file's extension (.txt or .tsv tab-separated, .csv, .dbf, .xml,
// compared without case); importAddExtension appends the kind's extension to
// a name without ".". A request of the source kinds alone (1, 2, 8) reads
// delimited text. The rows added, or a negative result above; *report gets
// the XML reader's error report when there is one (may be null).
int ImportFileDispatch(LXInstance* instance, const ImportRequest& request, int32_t* badRow,
                       std::u16string* report = nullptr);
