// The PostgreSQL side of the transaction layer (over libpq): its connection
// and statement state and the calls the public shDb... entries hand a
// PostgreSQL record to.
//
// How it behaves where PostgreSQL differs from SQLite:
// - Markers (":name", "?", "?N", "@ParmN", "@name", "$name", "$N") are
//   rewritten to $1, $2 ... outside literals, quoted names, comments and
//   dollar-quoted bodies when a parameter list is given; "::" casts stay.
// - Rows come through a server-side cursor (DECLARE ... FETCH FORWARD n),
//   so only one batch is held at a time. A cursor needs a transaction: when
//   none is open the layer opens one itself and commits it when the last
//   cursor closes (statements run meanwhile on the connection are part of
//   it). Commit and rollback end every open cursor of the connection.
// - While the rows of one batch are read, the FETCH of the next is already
//   on its way (sent without waiting), so that the server makes the next
//   batch while this one is converted. Anything else done on the
//   connection first collects that answer (PgSettle).
// - Errors are mapped from the SQLSTATE onto the SQLite codes the layer
//   reports (see PgStatusOfSqlState); status2 holds the SQLSTATE packed six
//   bits a character, as the server packs it.
#pragma once

#include "platform/db/db_internal.h"

#include "platform/db/pg_library.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace lvdb {

// An open server connection, shared by a record and its cursor contexts.
struct PgConnection {
    PGconn* conn = nullptr;
    PGcancel* cancel = nullptr;
    int refs = 1;
    bool inWork = false;        // the engine began a unit of work
    bool implicitWork = false;  // the layer began one to hold cursors
    int openCursors = 0;        // cursors open in the current transaction
    uint64_t workNumber = 0;    // counts ended transactions; older cursors are gone
    uint64_t cursorSeq = 0;
    std::string isolation;      // "" or the isolation level of BEGIN
    struct PgState* prefetcher = nullptr;  // the statement whose next FETCH is in flight
    std::unordered_map<unsigned, std::u16string> tableNames;  // by table OID
    std::unordered_map<unsigned, bool> typeEquality;          // by type OID: has "="
};

// Parameter values in the text (or, for bytea, binary) form libpq sends.
struct PgParams {
    std::vector<std::string> values;
    std::vector<char> isNull;
    std::vector<unsigned> types;  // type OIDs (0: the server infers)
    std::vector<int> formats;
    size_t size() const { return values.size(); }
};

// The parameter arguments of PQexecParams and PQsendQueryParams (all null
// without parameters).
struct PgCall {
    int n = 0;
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    explicit PgCall(const PgParams* p) {
        n = p ? int(p->size()) : 0;
        for (int i = 0; i < n; ++i) {
            pointers.push_back(p->isNull[size_t(i)] ? nullptr : p->values[size_t(i)].data());
            lengths.push_back(int(p->values[size_t(i)].size()));
        }
        types = n ? p->types.data() : nullptr;
        formats = n ? p->formats.data() : nullptr;
    }
    const unsigned* types = nullptr;
    const int* formats = nullptr;
    const char* const* values() const { return n ? pointers.data() : nullptr; }
    const int* sizes() const { return n ? lengths.data() : nullptr; }
};

struct PgState {
    PgConnection* conn = nullptr;
    // Options and login names from the create step (never a password).
    int fetchRows = 2000;
    bool readOnly = false;
    std::u16string server;
    std::u16string logId;
    // The statement of prepare / execute / fetch.
    bool prepared = false;
    std::string sql;           // as sent: $n markers
    PgParams params;
    PGresult* description = nullptr;  // the prepared statement's description
    bool useCursor = false;    // its rows come through a cursor
    bool executed = false;
    std::string cursorName;    // open cursor ("": none)
    uint64_t cursorWork = 0;   // the transaction the cursor belongs to
    PGresult* rows = nullptr;  // the batch being fetched
    int rowIndex = 0;
    bool prefetching = false;  // the next batch's FETCH is sent, its answer not read
    PGresult* prefetched = nullptr;  // that answer, once collected
    bool rowsOpen = false;     // rows may follow
    // The statement of the reuse requests 243-246.
    std::string reuseText;     // as written (markers rewritten at bind)
    std::string reuseSql;
    PgParams reuseParams;
    bool reuseBound = false;
};

// Connections (pg_connection.cpp).
bool PgCreate(shTransaction* t, const char16_t* server, const char16_t* logId, const char16_t* logPassword,
              const char16_t* dbParm);
void PgConnect(shTransaction* t, const char16_t* database, const char16_t* userId, const char16_t* password,
               const char16_t* lock);
void PgDetach(shTransaction* t);  // ends statements, lets go of the connection
void PgDestroy(shTransaction* t);  // frees the PostgreSQL state
void PgBeginWork(shTransaction* t);
void PgEndWork(shTransaction* t, bool commit);
bool PgInWork(const shTransaction* t);
shTransaction* PgOpenCursorContext(shTransaction* t);
void PgQuery(shTransaction* t, int32_t argument, int64_t* cell);
void PgDispatchEntry(shTransaction* t);
void PgInterrupt(shTransaction* t);
// Quoting with libpq's functions: 1 done, 0 failed (status set), -1 not
// connected (the caller quotes by the plain rules, which hold here too).
int PgQuoteName(shTransaction* t, std::u16string_view name, std::u16string* out);
int PgQuoteString(shTransaction* t, std::u16string_view text, std::u16string* out);

// Statements (pg_statement.cpp).
void PgPrepare(shTransaction* t, const char16_t* text, shList* params);
void PgEndStatement(shTransaction* t);  // closes the cursor, forgets the statement
bool PgDescribe(shTransaction* t);      // result columns of the prepared statement
int PgResultTableCount(shTransaction* t);
// Column details and key columns (pg_column_details.cpp).
bool PgColumnDetails(shTransaction* t);
char16_t* PgKeyColumns(shTransaction* t, std::u16string_view owner, std::u16string_view table);
void PgExecute(shTransaction* t);
void PgFetch(shTransaction* t);
void PgCloseCursor(shTransaction* t);
void PgEndReuse(shTransaction* t);
void PgReusePrepare(shTransaction* t);
void PgReuseBind(shTransaction* t);
void PgReuseExecute(shTransaction* t);
void PgFetchIdentity(shTransaction* t, void* buffer, int32_t bufferSize, int32_t dbType, const char16_t* table,
                     const char16_t* column, int32_t decimals, int32_t* found);

// Shared by the PostgreSQL files.
// Collects the answer of a FETCH sent ahead on the connection, if any, so
// that the connection takes the next command; it waits for the answer.
void PgSettle(PgConnection* c);
// Frees the collected answer of a statement's FETCH sent ahead (settled
// first when still in flight).
void PgDropPrefetch(PgState* s);
bool PgCheckConnected(shTransaction* t);
// The error of a failed result (or of the connection when res is null).
void PgFail(shTransaction* t, const PGresult* res);
// The layer's status for an SQLSTATE.
int32_t PgStatusOfSqlState(const char* sqlState);
// Runs one statement (text form, $n parameters) and answers its result (null
// only when out of memory); the while-running callback is served and may
// cancel it. After a failure inside a transaction the layer began itself,
// that transaction is rolled back.
PGresult* PgRun(shTransaction* t, const std::string& sql, const PgParams* params);
// Runs a statement that returns no rows; false with the error set.
bool PgCommand(shTransaction* t, const std::string& sql, const PgParams* params = nullptr);
// Runs a statement whose failure is an answer, not an error (inside a
// transaction under a savepoint, so that the transaction lives on): the
// result when it succeeded, else null; the status is left alone.
PGresult* PgTry(shTransaction* t, const std::string& sql, const PgParams* params);
// Marks the end of the connection's transaction: its cursors are gone.
void PgTransactionEnded(PgConnection* c);

// Values (pg_convert.cpp).
void PgDescribeColumn(shTransaction* t, const PGresult* description, int i, shResultColumn* c);
bool PgFetchColumn(shTransaction* t, const PGresult* rows, int row, int i, shResultColumn* c);
// Appends the value of a bound parameter record (parameter k, for the
// messages) in the form the server reads; false with the error set.
bool PgBindValue(shTransaction* t, int k, const BoundParam* p, PgParams* out);
// A stored procedure or function called with its argument records
// (ProcedureArgRecord); the values it gives back fill the output records.
void PgProcedureCall(shTransaction* t, const char16_t* name, shList* args);
// Rewrites the markers of text to $n, choosing the records of params;
// false with the error set.
bool PgBindText(shTransaction* t, std::u16string_view text, shList* params, std::string* sql, PgParams* out);

}  // namespace lvdb
