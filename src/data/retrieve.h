// Retrieve: fills a report with rows from the database. The driver raises
// retrieve-start (answer 1 cancels; 0 frees the rows; any other answer
// appends), prompts for missing arguments, builds and sends the statement
// (shown to the host first by the SQL-preview event), fetches into the
// primary buffer (an interactive retrieve raises retrieve-row after each
// row; a non-zero answer or a cancel request ends the rows) and raises
// retrieve-end with the row count. With retrieve-as-needed the statement
// stays open after the first batch and FetchMoreRows reads further batches.
#pragma once

#include <cstdint>

struct LXInstance;
struct shTransaction;
struct DbContext;
struct RetrievalArgList;
struct shResultColumn;
struct ColumnDesc;
struct shList;

// The host's Retrieve entry: the driver under the entry pattern (the
// report's destruction during a notification answers -1), run through the
// entry table (data/data_entries.cpp). A report that is retrieving already
// (a Retrieve from inside one of its own notifications or its criteria
// callback) refuses with kRetrieveBusy and keeps its running retrieve.
constexpr int kRetrieveBusy = -10;
int RetrieveEntry(LXInstance* instance, int interactive, RetrievalArgList* args);

// Rows in the primary buffer; -9 when the host cancelled at retrieve-start;
// -1 on any failure.
int RetrieveDriver(LXInstance* instance, int interactive, RetrievalArgList* args);
// Opens the context, builds and sends the statement, fetches: 1 done, 0
// quietly cancelled or not possible (also after a reported error).
int ExecuteRetrieve(LXInstance* instance, const RetrievalArgList* args, int interactive);
// The fetch loop: at most maxRows rows; leaves the transaction's status
// (1 at the end of the rows).
void FetchRows(LXInstance* instance, shTransaction* t, int32_t maxRows, int interactive);
// One retrieve-as-needed step: 1 when rows were fetched or remain, 0 when
// nothing is pending or after a reported error.
int FetchMoreRows(LXInstance* instance, int allRows);
// Ends an open retrieve-as-needed statement (raises retrieve-end unless a
// fetch loop runs).
void EndRetrieve(LXInstance* instance);
// Rows per retrieve-as-needed step.
// Prepares the built select on t: a procedure ("[N ]name", N the result
// set, 1 when absent) is declared, a statement with bound arguments is
// prepared with them. t->status tells the outcome.
void PrepareRetrieveStatement(shTransaction* t, const char16_t* statement, bool procedure, shList* params);

int32_t GetRetrieveBatchSize(LXInstance* instance);
// Dispatches every pending window message of the thread; a WM_QUIT is
// posted again and ends the dispatch (answer 1). Unwinds the entry when a
// handled message destroyed the report.
int PumpMessagesDuringRetrieve(LXInstance* instance);
// Asks the running retrieve to stop after the current row; 1.
int CancelRetrieve(LXInstance* instance);

// A host's hook, called by the fetch loop after each row it appends to the
// primary buffer (0-based row), so that a host may pass rows on while the
// retrieve runs. It answers one of the rowHook... codes: stop the retrieve
// (it then fails with a database error), keep the row, or release it: the
// host has taken what it needs (a printing host that needs no row twice),
// so the row is freed and the buffer does not grow; or keep it and release
// the rows before it (a host that reads the latest row again once the
// retrieve ends): the row moves to the buffer's first place. Null removes
// the hook; 1, or -5 without table data.
enum : int { rowHookStop = 0, rowHookKeep = 1, rowHookRelease = 2, rowHookReleaseEarlier = 3 };
using RowFetchedHook = int (*)(void* context, LXInstance* instance, int32_t row);
int SetRowFetchedHook(LXInstance* instance, RowFetchedHook hook, void* context);

// True for the table columns that result columns fill, in order: not
// computed, no blob or OLE column, not removed.
bool RetrieveFillsColumn(const ColumnDesc& c);
// Sets the binding of a result column for a table column by the column's
// type (the layer converts each value as it is fetched; a text column of
// the long-text kind also leaves update WHERE clauses); false when the
// column's type takes no database value.
bool BindResultColumnForType(shResultColumn* r, ColumnDesc& c);
// A new item value of a column type from a fetched value area (bytes: the
// indicator's length); null when memory ran out or the type holds no value.
void* NewFetchedItemValue(LXInstance* instance, int type, const void* value, int32_t bytes);

// For the report's teardown: closes an open statement and a connection the
// engine opened, without events.
void ReleaseRetrieveState(LXInstance* instance);

// Reports a database error of the retrieve (messages 48, 49, 68): kept as
// the table's last error, offered to the host by event 0x600, shown in a
// warning box unless the host answered non-zero. Returns 0.
int ReportDatabaseError(DbContext* context, int messageId);
// The same with the code and the text (a report pool text, freed here).
int ReportRetrieveError(DbContext* context, int32_t code, char16_t* text);
// The report that receives a database-error event of this one: the owning
// report for a drop-down child, else the report itself.
LXInstance* DbErrorEventTarget(LXInstance* instance);

// The statement shown by the SQL-preview event (0x90f): readable, and
// replaceable by the host while the event runs.
// A null text ends the notification: its row is forgotten as well.
const char16_t* GetSqlPreview(LXInstance* instance);
int SetSqlPreview(LXInstance* instance, const char16_t* text);
// The statement of a notification about a row (1-based) of a buffer.
void SetSqlPreviewForRow(LXInstance* instance, const char16_t* text, int buffer, int32_t row);
// The host's replacement of the statement while the notification runs: 0;
// -5 for a nested child or when no statement is in preview.
int SetSqlPreviewEntry(LXInstance* instance, const char16_t* text);
// The row (1-based) and buffer code of the statement in preview; -5 for a
// nested child or when the statement has no row.
int32_t GetSqlPreviewRow(LXInstance* instance);
int32_t GetSqlPreviewBuffer(LXInstance* instance);
// The table's last database error code and text (null when none).
int32_t GetLastDbErrorCode(LXInstance* instance);
const char16_t* GetLastDbErrorText(LXInstance* instance);
