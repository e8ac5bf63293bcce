// The statements that write a report's changes back, one row at a time:
// DELETE, INSERT and UPDATE texts with the key-based WHERE clause in its
// three modes, the timestamp check, and each value either as an SQL literal
// (quoted by the database's rules) or as a parameter marker with its bound
// parameter record. Table and column names always go out as quoted
// identifiers, so neither names nor values can change what a statement does.
// UpdateContext is the work record of one update run (update.h runs it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/buffer.h"

struct LXInstance;
struct TableData;
struct DbContext;
struct shTransaction;
struct shList;

// The database's answers that shape the statements (asked once per run).
struct UpdateTraits {
    int32_t dateTimeNotInWhere = 0;  // request 194
    int32_t timeNotInWhere = 0;      // 232
    int32_t decimalLiteral = 0;      // 221
    int32_t bindStyle = 0;           // 242: 0 literals, 1 ":n", 2 "?", 3 "@Parmn"
    int32_t numberText = 0;          // 250
    int32_t numbersAsText = 0;       // 292
    int32_t quotedTimestamps = 0;    // 289
    int32_t timestampCheck = 1;      // 381: 0 "tsequal(...)", else "name = value"
};

// A value read back from the database into a row during a run, with the
// value it replaced (freed when the run succeeds, put back when it fails).
struct UpdateReadBack {
    ItemSlot* row;
    int column;
    ItemSlot replaced;
};

struct UpdateContext {
    LXInstance* instance = nullptr;
    DbContext* db = nullptr;
    shTransaction* t = nullptr;
    TableData* table = nullptr;

    std::u16string tableName;               // quoted identifier
    std::u16string statement;               // the statement being built
    std::vector<std::u16string> columnNames;  // per column slot; empty: takes no part
    int timestampColumn = 0;
    std::u16string timestampName;
    int identityColumn = 0;
    // Identity read-back description (buffer made on first use).
    std::vector<uint8_t> identityBuffer;
    int32_t identitySize = 0;
    int32_t identityType = 0;
    int32_t identityLength = 0;
    int32_t identityDecimals = 0;

    shList* binds = nullptr;  // BoundParam records, in the transaction's pool
    int32_t nextParam = 0;    // 1 at the start of a bound statement, else 0

    int whereMode = 0;
    char16_t decimalSeparator = 0;  // 0 for "."
    char16_t exponentFormat[64] = {};
    UpdateTraits traits;

    bool reuse = false;           // the prepared statement runs again with new values
    bool stop = false;            // the host stopped the run at the SQL preview
    std::u16string preparedText;  // the text of the prepared statement (reuse only when equal)
    int eventBuffer = 0;          // 0 primary, 1 delete, 2 filter
    int32_t eventRow = 0;         // 1-based row of the statement
    int whereTerms = 0;           // terms of the last WHERE clause
    std::u16string nullKey;       // the key column the last WHERE clause found as IS NULL, or empty
    std::vector<UpdateReadBack> readBacks;
};

// Sets the instance, its table and transaction, the decimal separator and
// the exponent format; the traits stay as they are.
void InitUpdateContext(UpdateContext* ctx, LXInstance* instance, shTransaction* t);
// Fills the column names, the timestamp and the identity column. Answers 1,
// or 0 when a name cannot be quoted (the transaction's error says why).
int PrepareUpdateContext(UpdateContext* ctx);
// Forgets the bind list (records and data blocks go back to the pool).
void FreeBindList(UpdateContext* ctx);
// Removes the records past the parameters the statement uses (the last
// ones: the first records are this statement's).
void TrimBindList(UpdateContext* ctx);

// Appends one value of a row: a literal, or a marker when the bind style
// binds and the value is bindable. 0 when the value cannot be written
// (a date-time or binary conversion failed); the transaction's error says why.
int AppendValueLiteral(UpdateContext* ctx, bool useOriginal, const ItemSlot* row, int column, bool bindable);
// Appends a marker for the value and fills its bound parameter record.
int AppendBindMarker(UpdateContext* ctx, const void* value, int type, int32_t width, bool binaryHex);
// Appends " WHERE " and the terms; the number of " IS NULL " terms, or -1
// when a value could not be written.
int UpdateWhereClause(UpdateContext* ctx, const ItemSlot* row);

// Statement builders. 1 built (ctx->statement), 2 nothing to write (the
// row counts as written), 0 failure. reusable: the text does not depend on
// the row's values.
int BuildDeleteSql(UpdateContext* ctx, const ItemSlot* row, bool* reusable);
int BuildInsertSql(UpdateContext* ctx, const ItemSlot* row);
int BuildUpdateSql(UpdateContext* ctx, const ItemSlot* row, bool* reusable);
// The timestamp re-select of a row (values as literals, never bound).
int BuildTimestampSelect(UpdateContext* ctx, const ItemSlot* row);
