// The save-as dispatcher: a report's rows written in the format a save-as
// type code names, by the engine's own tab-separated text and Excel
// writers, the data-format writer of the platform, or the saved-report
// file. Every save-as request of the host, the report window and the
// guarded entry ends here.
//
// Type codes: 1 Excel (BIFF2), 2 tab-separated text, 3 CSV, 4 SYLK, 5 WKS,
// 6 WK1, 7 DIF, 8 dBASE II, 9 dBASE III, 10 SQL statements, 11 the
// clipboard (no file), 12 saved-report file (portable form), 13 placeable
// metafile, 14 HTML table, 15 Excel 5, 16 HTML page, 17 XML, 18 XSL-FO,
// 19 PDF, 20 Excel workbook (.xlsx), 21 enhanced metafile. -n is type n
// with a header row; 999 and 0 ask for the type; codes outside 1..21 are
// treated as 2.
//
// Results: the number of rows written (0 for a report without rows);
// -1 the writer failed (nothing is put in place of an existing file);
// -2 no file name and no dialog may be shown; 0 when a saved-report file cannot be created. XML answers 1 when
// the document was written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LXInstance;
struct SaveAsRequest;
struct ColumnDesc;

// The answer of a save-as type whose writer this build does not carry (the
// value the interface slots store as "not available").
constexpr int32_t saveAsNotAvailable = -100;

// Option flags (passed unchanged to the data-format writer).
enum : int32_t {
    saveWithHeaders = 1,
    saveSqlDialect = 2,
    saveSpreadsheet = 4,
    saveText = 8,
};

// One save-as call's working record, and the column cursor of the engine's
// two writers.
struct SaveAsOptions {
    LXInstance* instance = nullptr;
    int32_t type = 0;
    int32_t flags = 0;
    std::u16string fileName;
    int32_t encoding = -1;
    bool restrictedList = false;
    // The report's name, which titles a page when the report names no
    // document (empty: the file's name does).
    std::u16string reportName;

    // The written columns (report column numbers), from BuildColumnMap.
    std::vector<int32_t> columnMap;
    // The current column (SelectColumn).
    int32_t column = 0;
    int kind = 0;
    int32_t width = 0;
    std::u16string headerName;
    // The current value (FetchValue): the pointer to write, null for none.
    const void* value = nullptr;
    void* fetched = nullptr;
    int fetchedColumn = 0;
    int32_t fetchedRow = 0;
    double converted = 0;
    bool queryModeWasOn = false;

    // Why the writer failed, when a value is one its format cannot hold:
    // "column NAME, row N: reason" (empty otherwise).
    std::u16string failure;
    // Characters of texts the output's code page cannot carry (written as
    // '?'): how many, and where the first was (0-based data row, -1 the
    // header row; the column's header name).
    int64_t lostCharacters = 0;
    int32_t lostRow = -1;
    std::u16string lostColumn;
    // Counts the characters of a text of written column i (selected or
    // fetched) for a row (-1 the header row) that the code page lacks.
    void CountAnsiLoss(std::u16string_view text, int32_t row, int32_t i);
    // The warning for the characters lost, naming the format ("dbase3");
    // empty when none was.
    std::u16string LossWarning(const std::u16string& format) const;

    // Leaves query mode and accepts the pending edit (throws the query or
    // edit exception); EndWrite enters query mode again.
    void BeginWrite();
    void EndWrite();
    // The written columns: not removed, not timestamp, blob or OLE. Throws
    // the content exception when there is none.
    int32_t BuildColumnMap();
    // Sets column, kind, width and header name of written column i.
    void SelectColumn(int32_t i);
    // The value of written column i of a primary row (0-based).
    void FetchValue(int32_t row, int32_t i);
    void ReleaseValue();
};

// The warning for characters of texts an output's code page could not
// carry (written as '?'): how many, and where the first was (its data row
// counted from 1, 0 the header row, and its column); empty for none.
std::u16string CodePageLossWarning(int64_t characters, int32_t row, const std::u16string& column,
                                   const std::u16string& format);

// The exceptions of the engine's writers; Render turns each into -1.
struct LXSaveAsQueryException {};
struct LXSaveAsEditException {};
struct LXSaveAsContentException {};
struct LXSaveAsOpenException {};
struct LXSaveAsColumnException {};
struct LXSaveAsWriteException {};

// Runs one of the engine's writers between BeginWrite and EndWrite: body
// opens the output into *file and writes it; the exceptions become -1, and
// a file left open is discarded (an older file of that name stays as it
// was). The row count, or -1.
struct shFile;
int32_t RunEngineWriter(SaveAsOptions& options, const std::function<int32_t(shFile** file)>& body);

// The header name of a column: its database name, else its name, else
// "col_N"; of a dotted name the part after the last ".".
std::u16string SaveAsHeaderName(const ColumnDesc& column, int32_t number);
// The writer kind of a column type (1 text, 2 number, 3 date-time, 4 date,
// 5 time, 6 decimal), 0 for a type no writer takes.
int SaveAsColumnKind(int type);

// The dispatcher (LXLorvantine::SaveAs), and its part after the request
// became options (a file name of any length).
int32_t SaveAs(LXInstance* instance, const SaveAsRequest& request);
int32_t SaveAsDispatch(SaveAsOptions& options);
// False for the types whose writers this build does not carry (none now).
bool SaveAsTypeWritten(int32_t type);
// The most rows, the header row counted, a type's file holds.
int32_t SaveAsRowLimit(int32_t type);
// The engine's writers: the row count, or -1.
int32_t RenderTextData(SaveAsOptions& options);
int32_t RenderExcelData(SaveAsOptions& options);
// The data-format writer's format code of a save-as type.
int SaveAsWriterFormat(int32_t type);
// The data-format writer path (types 3-11, 15, 20).
int32_t SaveAsDataFormat(SaveAsOptions& options);
// The saved-report file in the portable storage form: the row count, 0 when
// the file cannot be made; a negative code of SaveReportToFile otherwise,
// with failure (may be null) naming the nested reports that cannot be made
// when that is why.
int32_t SaveAsReportFile(LXInstance* instance, const std::u16string& fileName, std::u16string* failure = nullptr);
