// The report's data entries: one table says, for every entry the host
// reaches a report's data through, which report its worker runs on (the
// report itself, the report that owns the data it shows), which style
// refuses it, what it answers without a report and what runs after it.
// The entry functions below run their workers through that table; the
// interface slots, the window functions and the report window's messages
// call them.
#pragma once

#include <cstdint>

struct LXInstance;
struct RetrievalArgList;
struct ImportRequest;
struct LXDataArray;
struct SaveAsRequest;
struct shTransaction;

enum class DataEntry : uint8_t {
    deleteRow,
    insertRow,
    reset,
    reselectRow,
    retrieve,
    update,
    acceptText,
    setFilter,
    filter,
    setSort,
    sort,
    groupCalc,
    importFile,
    setDataArray,
    saveAs,
    rowsDiscard,
    resetUpdate,
    cancelRetrieve,
    resetTransObject,
    setTransObject,
    rowCount,
    filteredCount,
    deletedCount,
    modifiedCount,
    rowIdFromRow,
    rowFromRowId,
    getSqlSelect,
    reservedDataRequest,
    setSqlSelect,
    setDetailHeight,
    count
};

// Which report the worker runs on.
enum class EntryGuard : uint8_t {
    none,         // the report itself, no guard
    readOnly,     // the report itself (its own views of shared rows)
    followShare,  // the report that owns the rows it shows
};

struct DataEntryRule {
    DataEntry entry;
    const char* name;
    EntryGuard guard;
    // A report that shows another's rows hands the whole call to the owner
    // (its crosstab check, guard and after-steps run there).
    bool toShareOwner;
    bool refusesCrosstab;
    int crosstabCode;
    int noInstanceCode;
    unsigned after;  // entryAfter... bits (data/entry.h), run in that order
    // False: this build has no worker; the entry answers unavailableCode
    // once the report and its target are found.
    bool built;
    int unavailableCode;
};

// The table's row of an entry (DataEntry::count gives the first row).
const DataEntryRule& DataEntryRuleOf(DataEntry entry);

// Where an entry would run for a report: the report its worker gets, or
// null with the code the entry answers instead (no valid report, refused
// style, no report behind the guard).
struct EntryRoute {
    LXInstance* target;
    int code;
};
EntryRoute RouteDataEntry(DataEntry entry, LXInstance* instance);

// ---- The entries (rows 1-based; buffer codes 0 primary, 1 delete, 2 filter) ----

// Row 0: the current row. A report that shows another's rows deletes
// through the owner, its own current row standing for row 0.
int DeleteRowEntry(LXInstance* instance, int32_t row);
// Row 0 appends; the new row's number.
int InsertRowEntry(LXInstance* instance, int32_t row);
int ResetEntry(LXInstance* instance);
// RetrieveEntry, UpdateEntry and ReselectRowEntry are declared beside their
// drivers (data/retrieve.h, data/update.h, data/reselect.h).
// text null: the editor's text. 1 accepted or nothing to do, -1 refused.
int AcceptTextEntry(LXInstance* instance, const char16_t* text);
// text null: the filter dialog asks.
int SetFilterEntry(LXInstance* instance, const char16_t* text);
int FilterEntry(LXInstance* instance);
int SetSortEntry(LXInstance* instance, const char16_t* text);
int SortEntry(LXInstance* instance);
// 0 (also for a report without groups), -5 without a report.
int GroupCalcEntry(LXInstance* instance);
// request null: the user picks the file in the import open dialog (0 when
// cancelled). The rows imported or the reader's code; -13 crosstab, -14 no
// report.
int ImportFileEntry(LXInstance* instance, const ImportRequest* request, int32_t* badRow);
// Adds the rows of a host's data array (data/data_array.h): the rows
// added, dataArrayWrongColumns, dataArrayBadCell (*badRow its row), or 0.
int SetDataArrayEntry(LXInstance* instance, const LXDataArray* array, int32_t* badRow = nullptr);
// The save-as dispatcher under the nested-report guard.
int SaveAsEntry(LXInstance* instance, const SaveAsRequest* request);
int RowsDiscardEntry(LXInstance* instance, int32_t start, int32_t end, int buffer);
int ResetUpdateEntry(LXInstance* instance);
int CancelRetrieveEntry(LXInstance* instance);
int ResetTransObjectEntry(LXInstance* instance);
int SetTransObjectEntry(LXInstance* instance, shTransaction* transaction);
// Rows of a buffer: DataEntry::rowCount, filteredCount or deletedCount.
int32_t RowCountEntry(LXInstance* instance, DataEntry which);
int32_t ModifiedCountEntry(LXInstance* instance);
int32_t RowIdFromRowEntry(LXInstance* instance, int32_t row, int buffer);
int32_t RowFromRowIdEntry(LXInstance* instance, int32_t id, int buffer);
// The select text as SQL: 0 and *text a text of the pool of the report
// asked (null without a select text; freed at once when text is null), -1
// and null when the data comes from no SQL select (data/select_text.h).
int GetSqlSelectEntry(LXInstance* instance, char16_t** text);
// 1 replaced, 0 refused by the database or the column check (reported), -1
// cannot be replaced, -5 without a report.
int SetSqlSelectEntry(LXInstance* instance, const char16_t* text);
// Rows first..last get a detail height of their own: 0, -1 bad range, -5
// (data/detail_height.h); a 16-bit answer.
int SetDetailHeightEntry(LXInstance* instance, int32_t first, int32_t last, int32_t height);
// -1 always; -5 without a report.
int ReservedDataRequestEntry(LXInstance* instance);
