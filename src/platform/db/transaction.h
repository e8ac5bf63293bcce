// The database transaction layer: the connection record `shTransaction`, the
// records the engine exchanges with the layer (bound parameters, result
// columns, procedure arguments) and every call the engine makes on a
// connection. The embedded database is SQLite; PostgreSQL (over libpq) is
// the server database, chosen by the interface name at create.
//
// Conventions of every call:
// - The call leaves its outcome in the record's status word: 0 success,
//   1 no row (end of data), anything else an error. For an error the record's
//   error text holds the message (the database's own message for database
//   errors) and `status2` the database's native error code. A success clears
//   the error text.
// - Database errors are the negated SQLite extended result code (SQLITE_BUSY
//   gives -5, SQLITE_ERROR -1, a constraint failure -2067 ...); errors the
//   layer finds itself use the shDbErr... codes below. PostgreSQL's
//   SQLSTATEs map onto the same codes (unique violation -2067, cancelled -9
//   ...; see pg_internal.h) and status2 holds the SQLSTATE.
// - Nothing throws; bad arguments give an error status, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of a fetched value that text cannot hold stay in the text as marks:
// a NUL byte as shDbByteMark (U+DC00), and in a binary value read as text
// each byte that is no part of UTF-8 as shDbByteMark + the byte (U+DC80 to
// U+DCFF). Binding such a text gives the bytes back; hosts that print
// values show the marks escaped. Nothing is cut at a NUL byte.
constexpr char16_t shDbByteMark = 0xDC00;
inline bool shDbIsByteMark(char16_t c) { return c == shDbByteMark || (c >= 0xDC80 && c <= 0xDCFF); }
#include <string_view>

struct shPool;
struct shPoolOwner;
struct shList;
struct shDateTime;
struct shTransaction;
struct shDbState;  // the layer's private part of a connection record

// ---------------------------------------------------------------------------
// Status words and error codes.
constexpr int32_t shDbOk = 0;
constexpr int32_t shDbNoRow = 1;
constexpr int32_t shDbEngineText = -3;         // the engine wrote its own error text
constexpr int32_t shDbErrUsage = -1001;        // call out of order or a bad argument
constexpr int32_t shDbErrConvert = -1002;      // a value does not convert to the bound type
constexpr int32_t shDbErrUnsupported = -1003;  // not available with this database
constexpr int32_t shDbErrMemory = -1004;       // the pool is exhausted
constexpr int32_t shDbErrOption = -1005;       // bad connection option text

// ---------------------------------------------------------------------------
// DB type codes of bound values, result bindings and read-back buffers.
enum : int32_t {
    shDbTypeFixedText = 1,  // wide text (identity read-back of a text column)
    shDbTypeText = 2,       // wide text
    shDbTypeDouble = 3,     // 8-byte double
    shDbTypeDecimal = 4,    // 16-byte shDecimal
    shDbTypeProcLong = 5,   // 32-bit signed, procedure arguments only
    shDbTypeDate = 7,       // 12-byte shDateTime, date part
    shDbTypeTime = 8,       // 12-byte shDateTime, time part
    shDbTypeDateTime = 9,   // 12-byte shDateTime
    shDbTypeBinary = 15,    // raw bytes (blob columns); length in bytes
    shDbTypeTimestamp = 18, // wide text in a 64-byte area
    shDbTypeULong = 20,     // 32-bit unsigned
    shDbTypeReal = 21,      // 4-byte float
    shDbTypeLong = 22,      // 32-bit signed
};
// Second type code: the text holds the hexadecimal digits of binary data.
constexpr int32_t shDbSecondBinaryHex = -3;

// A value in its database form (below), bound exactly as the database gave
// it: data holds the form's kind byte followed by its bytes; length is the
// number of bytes after the kind byte.
constexpr int32_t shDbTypeDatabaseForm = 30;

// Database forms. A fetched value converted into its binding does not always
// stand for the stored value exactly: a date-time written in another ISO
// form, a REAL read into a 4-byte real, a number past double precision, a
// number kept as text. Bound again, the converted value would not find the
// row it came from. For such values the fetch also hands out the value as the
// database holds it, so that the row can be found by exactly that value.
enum : uint8_t {
    shDbFormNone = 0,
    shDbFormInteger = 1,  // 8-byte signed integer, machine order
    shDbFormReal = 2,     // 8-byte double, machine order
    shDbFormText = 3,     // UTF-8 text as stored (PostgreSQL: the server's text form)
    shDbFormBlob = 4,     // bytes
};

// Data kinds of result-column descriptions (the database's own kinds; the
// engine pairs them with its column types).
enum : int32_t {
    shDbKindChar = 1,        // CHAR(n)
    shDbKindVarChar = 2,     // VARCHAR(n), TEXT, untyped text
    shDbKindDouble = 3,      // REAL, DOUBLE, FLOAT
    shDbKindDecimal = 4,     // DECIMAL(p,s), NUMERIC
    shDbKindSmallInt = 5,    // SMALLINT, TINYINT, BOOLEAN
    shDbKindInteger = 6,     // INT, INTEGER
    shDbKindDate = 7,        // DATE
    shDbKindTime = 8,        // TIME
    shDbKindDateTime = 9,    // DATETIME, TIMESTAMP (SQLite keeps date-times as text)
    shDbKindLongText = 14,   // CLOB
    shDbKindBigInt = 16,     // BIGINT: exact up to 2^53 as a number
    shDbKindRowVersion = 18, // ROWVERSION (text)
    shDbKindBlob = 24,       // BLOB (long binary)
};

// Engine column type codes, as a description suggests them.
enum : int32_t {
    shColString = 1, shColNumber = 2, shColDateTime = 3, shColDate = 4, shColTime = 5,
    shColTimestamp = 6, shColBlob = 7, shColBoolean = 9, shColDecimal = 10, shColReal = 11,
    shColLong = 12, shColULong = 13,
};

// The engine's column type for a description's data kind and long-binary
// flag (the table-data-from-result-set mapping).
int32_t shDbColumnTypeOfKind(int32_t dataKind, bool longBinary);

// ---------------------------------------------------------------------------
// Request codes (shDbRequest / the dispatcher entry). Traits are answered in
// the answer word.
enum : int32_t {
    shReqPostConnect = 171,
    shReqDateTimeNotInWhere = 194,
    shReqDecimalLiteral = 221,
    shReqRetrieveBindStyle = 223,  // 0 literals, 1 ":name", 2 "?", other "@Parm"n
    shReqTimeNotInWhere = 232,
    shReqUpdateBindStyle = 242,    // 0 literals, 1 ":%d", 2 "?", 3 "@Parm"n
    shReqReusePrepare = 243,       // first argument slot: the statement text
    shReqReuseBind = 244,          // third argument slot: the list of BoundParam
    shReqReuseExecute = 245,
    shReqReuseEnd = 246,
    shReqProcedureAllowed = 249,   // third argument slot: int32_t work word
    shReqNumberText = 250,
    shReqEngineBindings = 275,
    shReqBlobConnection = 277,
    shReqQuotedTimestamps = 289,
    shReqQuoteTimestampName = 290,
    shReqNumbersAsText = 292,
    shReqDisconnectError = 294,    // code handed to the error callback
    shReqGeneral = 345,            // argument in argValue
    shReqBinaryComparable = 378,   // answer 1: binary values may be compared in a WHERE
    shReqBinaryHex = 379,          // first slot: hex text; third slot: output
    shReqTimestampCheck = 381,     // through shDbRequestAlt; non-zero: "col = value"
};

// Options of the option object (shDbOption).
enum : int32_t { shOptNumberConversion = 250, shOptNumbersAsText = 292, shOptExponentForm = 295 };

// ---------------------------------------------------------------------------
// The connection record. Field comments give the offsets of the shared
// record's 32-bit layout; on this 64-bit build pointer-sized fields are
// 64-bit and offsets are not kept (the record never leaves the process).
struct shTransaction {
    char16_t errorText[1024];        // 0: message of the last call (terminated)
    int32_t request;                 // 0x800: code of the next general request
    int32_t status;                  // 0x804: 0 ok, 1 no row, else error
    void* connection;                // 0x808: non-null while connected (pointer: 64-bit)
    int32_t answer;                  // 0x80C: answer word of a request
    int32_t pending;                 // set with every error; the host's error-code read clears it
    void (*dispatch)(shTransaction*);    // 0x810: dispatcher entry (requests 243-246, 249)
    void (*errorCallback)(shTransaction*);  // the host's error callback (may be null)
    int32_t argValue;                // argument of request 345
    int32_t callbackError;           // error code handed to the error callback
    const char16_t* argText;         // 0x924: first argument slot (text)
    void* argThird;                  // 0x940: third argument slot (bind list, work word, output)
    shList* resultColumns;           // 0x958: list of shResultColumn*
    int32_t status2;                 // second status value: the database's native code
    int32_t errorColumn;             // a fetched value did not convert: its 1-based result column
    shPool* pool;                    // 0x97C: the layer's pool (pointer: 64-bit)
    shPoolOwner* owner;              // 0x9B1: owner of the layer's blocks in the pool
    const char16_t* returnText;      // return-data text (null: none)
    uint8_t namesNoConversion;       // 0x99B: names need no quoting (0 here: always quote)
    uint8_t commitOnDisconnect;      // non-zero: the host's disconnect commits
    uint8_t bindNulls;               // null values are bound as markers too
    uint8_t fetching;                // a fetch loop runs on this record
    uint8_t mayDispatch;             // messages may be dispatched while a statement runs
    char16_t quoteChar;              // 0x9C7: identifier quote character
    int32_t noEndOfWork;             // non-zero: disconnect neither commits nor rolls back
    // Called now and then while a statement runs, when mayDispatch is set (the
    // engine dispatches window messages there); a non-zero answer cancels
    // the statement (status: the database's "interrupted" error).
    int (*whileRunning)(shTransaction*);
    shDbState* state;                // the layer's own state (statements, connection)
};

// A bound parameter (140 bytes in the 32-bit layout; the data pointer is
// 64-bit here). Allocated zeroed in the transaction's pool.
struct BoundParam {
    void* data;           // 0: value data (a block in the transaction's pool)
    int32_t length;       // 4: characters for text, bytes for binary, 0 fixed size, -1 null
    int32_t textLength;   // 8: copy of the text length
    int32_t reserved;     // 12
    int32_t dbType;       // 16: shDbType...
    int32_t secondType;   // 20: shDbSecondBinaryHex or 0
    char16_t name[48];    // 24: ":name" or ":%d"
    int32_t capacity;     // 120: capacity of the data block in bytes
    int32_t width;        // 124: the column's storage width (one less for text)
    uint8_t unused[12];   // 128
};

// One result column: the layer's description and the binding the fetch
// fills (the engine's ResultColumnBinding). The engine may change bindType,
// secondType, decimals and bufferLength between describe and execute, or
// supply a fetch block of its own (block, value) before execute.
struct shResultColumn {
    // Binding (offsets of the 816-byte shared record).
    int32_t bufferLength;   // +16: value area in bytes
    int32_t secondType;     // +20: shDbSecondBinaryHex for a binaryhex text column
    int32_t bindType;       // +24: shDbType... the value is converted to
    int32_t decimals;       // +32: decimals of a decimal binding (-1: as stored)
    int32_t indicatorSize;  // +116: bytes in front of the value: 4
    int32_t halfWidth;      // +128: binaryhex text column: (storage width - 2) / 2
    // Fetch block: a 32-bit indicator (negative: null; else the value's length
    // in bytes, text without its terminator) followed by the value area.
    // A layer-owned block grows when a longer text or blob arrives, so read
    // block and value again after every fetch.
    uint8_t* block;
    void* value;            // block + indicatorSize
    uint8_t engineBlock;    // the engine owns block (its size stays fixed)
    // After a fetch: the value's database form when the converted value does
    // not stand for it exactly (formKind shDbFormNone otherwise). The bytes
    // are the layer's and stay valid until the next fetch.
    uint8_t formKind;
    int32_t formLength;
    int32_t formCapacity;
    uint8_t* form;
    // After a fetch: 1 when the value is a date-time no report holds (a date
    // before year 1, an infinite one): it reads as null, its database form
    // (text) kept as above.
    uint8_t beyondRange;
    // Description (the layer fills it at describe).
    int32_t number;         // 1-based position in the result
    int32_t dataKind;       // shDbKind...
    int32_t dbLength;       // characters for text (with terminator), bytes otherwise
    int32_t columnType;     // suggested engine column type (shCol...)
    uint8_t longBinary;
    uint8_t computed;       // not a plain column of a table
    // The database has no equality comparison for the column's type (json,
    // xml, point ...): a WHERE clause cannot compare its values.
    uint8_t noEquality;
    char16_t* name;         // column name (pool text)
    char16_t* tableName;    // owning table (pool text, empty when computed)
    char16_t* declaredType; // the declared type as written (pool text)
    // Column details (shDbDescribeOnly fills them; null otherwise).
    char16_t* originName;   // the table column the result reads (pool text; null when computed)
    uint8_t identity;       // the database assigns the column's value on insert
    // The database computes the column's value and refuses one written to
    // it (a generated column, an identity column always generated).
    uint8_t readOnly;
    // The result never holds null: 1 only for a table column declared NOT
    // NULL that the statement reads without an outer join or a union (and,
    // with SQLite, from a table the statement names itself, not through a
    // view). 0 for expressions and whenever it is not known.
    uint8_t notNull;
};

inline int32_t shDbIndicator(const shResultColumn& c) {
    return c.block ? *reinterpret_cast<const int32_t*>(c.block) : -1;
}

// A stored-procedure argument (80 bytes in the 32-bit layout).
struct ProcedureArgRecord {
    void* data;
    int32_t nullMark;     // 0, or -1 for a null value
    int32_t length;       // bytes
    int32_t scale;
    int32_t dbType;
    int32_t textCapacity; // 36: capacity of a real passed as text
    int32_t output;       // 40: 1 for an output argument
    uint8_t decimalText;  // 46: a decimal passed as text
};

// ---------------------------------------------------------------------------
// Connections.
//
// shDbCreate makes a record (always, unless memory is exhausted; check its
// status). dbms names the database interface: "SQLite" (any case) or empty,
// or "PostgreSQL" / "Postgres". server, logId and logPassword are not used
// by SQLite and are never kept. For PostgreSQL server and logId are the host
// and user when the connection text names none; a password is refused (it
// comes from PGPASSWORD or a password file, never from the report). The
// PostgreSQL options are CommitOnDisconnect, ReadOnly and FetchRows (rows a
// cursor batch holds, default 2000).
// dbParm is the connect-option text: "Key=Value" items separated by "," or
// ";" (keys without case): Create=yes|no (make the file when missing;
// default no), ReadOnly=yes|no, BusyTimeout=milliseconds (how long a
// statement waits for another connection's lock; default the settings'
// [Database] SQLiteBusyTimeout, else 5000), CommitOnDisconnect=yes|no.
// Unknown keys are errors.
// The record's blocks live in pool (a private pool when null).
// Answers 1 when a record came back in *out (check its status), 0 when out
// is null or memory is exhausted.
int shDbCreate(shPool* pool, const char16_t* dbms, const char16_t* server, const char16_t* logId,
               const char16_t* logPassword, const char16_t* dbParm, int flags, shTransaction** out);
// Opens the database: database is the file path (read-write; created only
// with Create=yes). userId and password are not used by SQLite. lock names
// the begin-work mode: "deferred" (default, also empty), "immediate" or
// "exclusive". For PostgreSQL database is the libpq connection text
// ("host=... port=... dbname=... user=..." or a postgresql:// URI; no
// password), userId the user when the text names none, and lock the
// isolation of a unit of work: empty, "deferred" or "read committed",
// "repeatable read", "serializable".
void shDbConnect(shTransaction* t, const char16_t* database, const char16_t* userId,
                 const char16_t* password, const char16_t* lock);
// Closes the connection (an open unit of work is rolled back); the record
// stays and may connect again.
void shDbDisconnect(shTransaction* t);
// Disconnects when connected and frees the record and its blocks.
void shDbRelease(shTransaction* t);
// Frees a record that is not connected (a connected one is released).
void shDbFree(shTransaction* t);

// Unit of work. Commit and rollback without an open unit of work succeed.
void shDbBeginWork(shTransaction* t);
void shDbCommit(shTransaction* t);
void shDbRollback(shTransaction* t);
bool shDbInWork(const shTransaction* t);

// A second statement context on the same connection (retrieve as needed).
// It has its own statement, status and result columns; release it with
// shDbRelease (the connection stays open for the first record).
shTransaction* shDbOpenCursorContext(shTransaction* t);

// Blob reads never need a second connection with SQLite (request 277 answers
// 0); when asked anyway this is a cursor context.
shTransaction* shDbOpenBlobConnection(shTransaction* t);

// The closing service before a disconnect: ends the open statement and the
// reused statement; with flag non-zero the result columns go as well.
void shDbClosing(shTransaction* t, int flag);
// The query service: argument 1 the rowid of the last INSERT on the
// connection, 2 the rows affected by the last statement, 3 1 while a unit of
// work is open. Other arguments: shDbErrUnsupported. *cell is cleared first.
void shDbQuery(shTransaction* t, int32_t argument, int64_t* cell);

// ---------------------------------------------------------------------------
// Requests: store the code in `request` (and the argument slots), call, read
// `answer` and `status`. shDbRequestAlt answers request 381.
void shDbRequest(shTransaction* t);
void shDbRequestAlt(shTransaction* t);
// Convenience: stores the code and runs it; returns the answer word.
int32_t shDbAsk(shTransaction* t, int32_t code);
// Option object: 250 and 292 are 0, 295 is 1 for SQLite.
int32_t shDbOption(const shTransaction* t, int32_t option);

// ---------------------------------------------------------------------------
// Statements. One statement at a time per record; a new prepare ends the
// previous one. Only one SQL statement per text (a second one is an error).
//
// Prepare without parameters.
void shDbPrepare(shTransaction* t, const char16_t* text, int flag);
// Prepare and bind a list of BoundParam. Markers: "?" takes the records in
// order; ":name" / "@name" / "$name" take the record of that name; "@ParmN"
// and "?N" take record N. A marker without a record is an error.
void shDbPrepareWithParams(shTransaction* t, const char16_t* text, shList* params);
// Stored procedures do not exist in SQLite: both fail with shDbErrUnsupported.
// On PostgreSQL a procedure call runs the routine named (schema.name; plain
// parts fold to lower case) with the ProcedureArgRecord list: CALL for a
// procedure, SELECT * FROM for a function; its OUT and INOUT values fill
// the output records in order, and a completed call counts one row
// affected. A procedure source for a retrieve is not declared there.
void shDbDeclareProcedure(shTransaction* t, const char16_t* name, int number);
void shDbProcedureCall(shTransaction* t, const char16_t* name, shList* args, int reserved,
                       int32_t* work, int reserved2);

// Arguments the engine hands to shDbDescribeResult (not needed by SQLite).
struct shDbDescribeArgs {
    void* instance;
    shTransaction* transaction;
    int32_t first;
    int32_t limit;
    int32_t engineBindings;
};
// Describes the prepared statement's result columns into a new result-column
// list (the old one is freed) with default bindings by data kind.
void shDbDescribeResult(shTransaction* t, int flag, const shDbDescribeArgs* args);
// Frees the result-column list and its layer-owned fetch blocks.
void shDbResetBindings(shTransaction* t);
// A zeroed result column in the transaction's pool, appended to the
// result-column list (created when missing): the engine's own bindings.
shResultColumn* shDbAddResultColumn(shTransaction* t, int32_t bindType, int32_t bufferLength);
// The select check: describes the prepared statement; *out receives the
// result-column list.
void shDbFetchValue(shTransaction* t, int which, shList** out);
// Describes the prepared statement's result columns without running it
// (a column without a declared type reads as text) and fills their
// details: the table column each reads, whether the database assigns
// its value on insert and whether the result may hold null. *out (may be null) receives the result-column list.
void shDbDescribeOnly(shTransaction* t, shList** out);
// The primary-key column names of the table (owner: its schema as the
// select names it, or empty), in key order, as one pool block of names each
// ended by a terminator, an empty name after the last. Null when the table
// has no primary key or is not found (status 0) or on an error (status set).
// The names are bound as values, never written into SQL text.
char16_t* shDbKeyColumns(shTransaction* t, const char16_t* owner, const char16_t* table);
void shDbFreeKeyColumns(shTransaction* t, char16_t* names);
// Number of distinct tables the result columns come from (0 when none).
int shDbResultTableCount(shTransaction* t);

// Whether the prepared statement would change something: 1 when it writes
// to the database or the connection's state, or returns no result columns
// (BEGIN, ATTACH, PRAGMA settings ...); 0 when it only reads rows; -1 when
// the database interface cannot tell before running it. The error text
// says which (for the caller's message).
int shDbStatementWrites(shTransaction* t);

// Runs the prepared statement. Without a prepared statement a non-empty text
// is prepared first. A statement with rows leaves its cursor open for
// shDbFetch; one without rows ends at once (rows affected available).
void shDbExecute(shTransaction* t, int flag, const char16_t* text);
void shDbExecuteWithoutText(shTransaction* t);
// Next row into the result columns; status 1 after the last row.
void shDbFetch(shTransaction* t);
// Rows changed by the last executed statement (INSERT, UPDATE, DELETE).
int32_t shDbRowsAffected(shTransaction* t);
// Ends the open statement (result columns stay).
void shDbCloseCursor(shTransaction* t);
// Cancels a statement running on the connection (from another thread or
// from the whileRunning callback); it ends with the "interrupted" error.
void shDbInterrupt(shTransaction* t);

// Identity read-back after an INSERT: the column of the row just inserted
// (by its rowid) into buffer, converted to dbType. found = 0 when nothing was
// inserted on this connection or the table has no rowid.
void shDbFetchIdentity(shTransaction* t, void* buffer, int32_t bufferSize, int32_t dbType,
                       const char16_t* table, const char16_t* column, int32_t decimals,
                       int32_t* found);
// SQLite keeps no row versions: the answer word is 0 (reselect).
void shDbNextTimestamp(shTransaction* t);

// The statement log: when one is set (process-wide), every statement the
// layer prepares successfully is reported with its text and its bound
// parameters (a list of BoundParam, null when none) before it runs. Null
// removes it. For tests and diagnostics; the values are never written
// anywhere by the layer itself.
using shDbStatementLog = void (*)(void* context, const shTransaction* t, const char16_t* text,
                                  const shList* params);
void shDbSetStatementLog(shDbStatementLog log, void* context);

// Copies a message into the error text (truncated, terminated) and sets the
// status word; used by the engine for its own texts (status -3).
void shDbSetError(shTransaction* t, int32_t status, std::u16string_view text);
