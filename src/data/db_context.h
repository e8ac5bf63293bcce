// The database context of a report: the transaction an operation works
// through (the host's, attached with SetTransObject, or a connection the
// report opens itself from its eight connection texts), statements without
// a result set, the own connection's unit of work and the result-column
// bindings the engine supplies. Also the report's database run state: the
// kept retrieval arguments, the last database error and the SQL-preview slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LXInstance;
struct TableData;
struct shTransaction;
struct RetrievalArgList;

// What a database operation works through. Zero-filled before use.
struct DbContext {
    LXInstance* instance;
    shTransaction* transaction;  // in use
    shTransaction* cursor;       // second statement context (retrieve as needed) or null
    char16_t* statement;         // report pool block, or null
    size_t statementLength;      // characters including the terminator
    bool ownConnection;          // OpenDbContext connected it: CloseDbContext releases it
};

// Per-table database state, made on first use in the report's pool.
struct DbRunState {
    shTransaction* transaction;   // the host's record (SetTransObject), or null
    shTransaction* inUse;         // transaction of the running retrieve
    shTransaction* cursor;        // cursor context of an open retrieve-as-needed statement
    DbContext openedContext;      // a context the running retrieve opened itself
    char16_t* connectParams[8];   // SetTrans texts (report pool); 1-7 needed for an own connection
    RetrievalArgList* boundArgs;  // kept copy of the last accepted arguments
    int32_t lastErrorCode;
    char16_t* lastErrorText;      // report pool
    char16_t* sqlPreview;         // the statement shown to the host by event 0x90f
    size_t sqlPreviewCapacity;    // characters
    int32_t previewRow;           // 1-based row of the statement in preview, 0 none
    int32_t previewBuffer;        // that row's buffer code
    int32_t retrieveCounter;
    int32_t promptFailed;         // the argument prompt could not be shown
    // Result-column pairing of the open statement: for result column i the
    // table column it fills (0: fetched and dropped).
    int16_t* boundColumns;
    int32_t boundCount;
    bool statementIsProcedure;
    // The host's hook after each fetched row (SetRowFetchedHook), or null.
    int (*rowFetched)(void* context, LXInstance* instance, int32_t row);
    void* rowFetchedContext;
    int32_t rowsReleased;  // rows the hook let go since it was set (they count in row numbers)
};

// The table's run state (made on first use); null without table data or
// when memory ran out.
DbRunState* DbRunStateOf(LXInstance* instance);

// Attaches the host's transaction record (null detaches); 1, or -5 without
// table data.
int SetTransObject(LXInstance* instance, shTransaction* transaction);
// Keeps a copy of one of the eight connection texts (index 1-8); 1 or -5.
int SetTransParam(LXInstance* instance, int index, const char16_t* text);
// Wipes and frees the eight connection texts (they may hold a password);
// the report's end calls it before its pool goes.
void WipeTransParams(LXInstance* instance);

// Opens the context: the host's transaction, or an own connection from the
// connection texts. The context, or null after reporting messages 81 or 50.
DbContext* OpenDbContext(LXInstance* instance, DbContext* out);
// Releases an own connection (its cursor context first); 1.
int CloseDbContext(DbContext* context);
// Prepare and execute a statement without a result set; 1 when the status
// word is 0.
int ExecuteImmediate(DbContext* context, const char16_t* text);
int BeginOwnTransaction(DbContext* context);
int CommitOwnConnection(DbContext* context);
int RollbackOwnConnection(DbContext* context);

// After a prepare: the engine's own result bindings when the layer asks for
// them (request 275; answers 1), otherwise the layer's description
// (answers 0).
int BindResultColumns(LXInstance* instance, shTransaction* transaction, int first, int limit, int engineBindings);

// Shows a database message in a task-modal warning box, titled with the
// report's message title or "Lorvantine Error", unless the report or its
// host suppresses error boxes.
void ShowDbErrorBox(LXInstance* instance, const char16_t* text, bool exclamation);
// A warning about the report's rows (columns left out, ...): shown as
// ShowDbErrorBox shows it, or, where boxes are suppressed, kept for the
// host, which takes it with TakeReportWarning and says it its own way.
void ShowReportWarning(LXInstance* instance, const char16_t* text);
// The warning kept since the last take (empty: none), taken.
std::u16string TakeReportWarning(LXInstance* instance);
// Keeps an error as the table's last database error (text copied).
void SetLastDbError(LXInstance* instance, int32_t code, const char16_t* text);
