// Statements over SQLite: prepare (with bound parameters), describe, execute,
// fetch, rows affected, cursor close and the read-backs. PostgreSQL records
// go to pg_statement.cpp.
#include "platform/db/describe_rows.h"
#include "platform/db/pg_internal.h"
#include "platform/db/statement_cancel.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace lvdb;

namespace lvdb {

// Runs one SQL statement at a time for a transaction: PrepareMain compiles the text and binds the
// values, Describe builds the list of result columns, ExecuteMain takes the first step and
// shDbFetch hands over the rows. The calls share shDbState, which holds the statement, the flags
// executed, peeked, rowPending and cursorOpen, and a cached vector of the columns. Typing a column
// can need a row, so PeekTypes may step early, and ExecuteMain then takes over that step instead
// of running the statement twice. PostgreSQL transactions branch off to the Pg functions.
sqlite3_stmt* PrepareOne(shTransaction* t, std::u16string_view text) {
    sqlite3* db = t->state->conn->db;
    // The buffer is shared with BindOne. That works because SQLite keeps its own copy of the
    // statement text, and tail points into the buffer only until this function returns.
    std::string& sql = t->state->scratch;
    sql.clear();
    AppendUtf8(sql, text.data(), text.size());
    if (sql.find('\0') != std::string::npos) {
        Fail(t, shDbErrUsage, u"The statement text holds a NUL character.");
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        FailDb(t, db);
        return nullptr;
    }
    // SQLite reports success without a statement when the text holds only blanks or comments.
    if (!stmt) {
        Fail(t, shDbErrUsage, u"The statement text is empty.");
        return nullptr;
    }
    // Only one statement per text: whatever follows must be blanks or comments.
    const char* end = sql.data() + sql.size();
    // Each round compiles what is left. "SELECT 1; -- done" yields no further statement and
    // passes; "SELECT 1; SELECT 2" yields a second one, and both are finalized.
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        rc = sqlite3_prepare_v2(db, tail, int(end - tail), &next, &after);
        if (rc != SQLITE_OK || next) {
            if (next) sqlite3_finalize(next);
            sqlite3_finalize(stmt);
            Fail(t, shDbErrUsage, u"Only one SQL statement may be given at a time.");
            return nullptr;
        }
        // Without progress the loop would never end.
        if (after == tail) break;
        tail = after;
    }
    return stmt;
}

// Gives shDbFetch the columns by index. The vector is rebuilt only when the list pointer or its
// count differs from the cached ones, so a change that keeps both goes unseen unless colsList is
// cleared, as ExecuteMain does.
const std::vector<shResultColumn*>& ResultColumnsInOrder(shTransaction* t) {
    shDbState* s = t->state;
    shList* list = t->resultColumns;
    if (!list) {
        s->cols.clear();
        s->colsList = nullptr;
    } else if (s->colsList != list || s->colsCount != shListCount(list)) {
        s->cols.clear();
        for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list))
            s->cols.push_back(static_cast<shResultColumn*>(v));
        s->colsList = list;
        s->colsCount = s->cols.size();
    }
    return s->cols;
}

// The flags describe the statement that goes away, so they are cleared with it. A cursorOpen left
// set would let shDbFetch step the next statement before it was executed.
void EndStatement(shDbState* s) {
    if (s->stmt) sqlite3_finalize(s->stmt);
    s->stmt = nullptr;
    s->executed = s->rowPending = s->cursorOpen = s->peeked = false;
}

// Frees the old list before making the new one, so column pointers handed out earlier end here.
// When the creation fails, the transaction is left without a list.
shList* RenewResultColumns(shTransaction* t) {
    FreeResultColumns(t);
    shList* list = shListCreate(t->pool, t->owner);
    if (!list) {
        Fail(t, shDbErrMemory, u"Out of memory.");
        return nullptr;
    }
    t->resultColumns = list;
    return list;
}

// Accepts a null list, so a caller may pass on a failed shListCreate and get the same
// out-of-memory failure. After the append the record belongs to the list; if the append fails it
// is freed here.
shResultColumn* AppendResultColumn(shTransaction* t, shList* list) {
    auto* c = list ? static_cast<shResultColumn*>(shPoolAllocZero(t->pool, sizeof(shResultColumn), t->owner))
                   : nullptr;
    if (!c || !shListAppend(list, c)) {
        if (c) shPoolFree(t->pool, c);
        Fail(t, shDbErrMemory, u"Out of memory.");
        return nullptr;
    }
    return c;
}

void FreeResultColumns(shTransaction* t) {
    shList* list = t->resultColumns;
    if (!list) return;
    for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list)) {
        auto* c = static_cast<shResultColumn*>(v);
        if (!c) continue;
        // A block marked engineBlock is not this list's to free.
        if (c->block && !c->engineBlock) shPoolFree(t->pool, c->block);
        if (c->form) shPoolFree(t->pool, c->form);
        if (c->name) shPoolFree(t->pool, c->name);
        if (c->tableName) shPoolFree(t->pool, c->tableName);
        if (c->declaredType) shPoolFree(t->pool, c->declaredType);
        if (c->originName) shPoolFree(t->pool, c->originName);
        shPoolFree(t->pool, c);
    }
    shListDestroy(list);
    t->resultColumns = nullptr;
    // The cached vector holds pointers to the records just freed, so it must be emptied too.
    if (t->state) {
        t->state->colsList = nullptr;
        t->state->cols.clear();
    }
}

}  // namespace lvdb

namespace {

// Binds one value to parameter i (counted from 1), with the SQLite storage class chosen by dbType.
// A negative length means null for every type and is tested first, so such a record needs no data.
// On failure the status is set and the caller keeps the statement.
bool BindOne(shTransaction* t, sqlite3_stmt* stmt, int i, const BoundParam* p) {
    int rc = SQLITE_OK;
    auto fail = [&](const char* what) {
        std::string n = sqlite3_bind_parameter_name(stmt, i) ? sqlite3_bind_parameter_name(stmt, i) : "?";
        FailUtf8(t, shDbErrConvert, "Parameter " + std::to_string(i) + " (" + n + "): " + what);
        return false;
    };
    if (p->length < 0) {
        rc = sqlite3_bind_null(stmt, i);
    } else {
        switch (p->dbType) {
        case shDbTypeFixedText:
        case shDbTypeText:
        case shDbTypeTimestamp: {
            if (p->length > 0 && !p->data) return fail("no value data.");
            // The length counts UTF-16 units and the capacity bytes: 10 characters need 20 bytes.
            // A capacity of 0 or less is not checked.
            if (p->capacity > 0 && int64_t(p->length) * 2 > p->capacity) return fail("the length exceeds the value block.");
            const char16_t* s = static_cast<const char16_t*>(p->data);
            if (p->secondType == shDbSecondBinaryHex) {
                std::string bytes;
                if (!HexToBytes(s, size_t(p->length), &bytes)) return fail("the text is not hexadecimal digits.");
                rc = sqlite3_bind_blob64(stmt, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            std::string& u = t->state->scratch;
            u.clear();
            if (p->length) AppendValueUtf8(u, s, size_t(p->length));
            // SQLITE_TRANSIENT makes SQLite copy the text at once. The scratch buffer is
            // overwritten by the next text parameter, long before the statement is stepped.
            rc = sqlite3_bind_text64(stmt, i, u.data(), u.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case shDbTypeDouble: {
            if (!p->data) return fail("no value data.");
            double d;
            // Copied rather than read through a cast pointer, because the data block need not be
            // aligned for the type.
            std::memcpy(&d, p->data, 8);
            rc = sqlite3_bind_double(stmt, i, d);
            break;
        }
        case shDbTypeReal: {
            if (!p->data) return fail("no value data.");
            float f;
            std::memcpy(&f, p->data, 4);
            rc = sqlite3_bind_double(stmt, i, double(f));
            break;
        }
        case shDbTypeLong:
        case shDbTypeProcLong: {
            if (!p->data) return fail("no value data.");
            int32_t v;
            std::memcpy(&v, p->data, 4);
            rc = sqlite3_bind_int64(stmt, i, v);
            break;
        }
        case shDbTypeULong: {
            if (!p->data) return fail("no value data.");
            uint32_t v;
            std::memcpy(&v, p->data, 4);
            // Widening from unsigned keeps large values positive: 4000000000 stays 4000000000.
            rc = sqlite3_bind_int64(stmt, i, v);
            break;
        }
        case shDbTypeDecimal: {
            if (!p->data) return fail("no value data.");
            shDecimal v;
            std::memcpy(&v, p->data, 16);
            if (shDecimalIsNull(v)) {
                rc = sqlite3_bind_null(stmt, i);
                break;
            }
            // Whole numbers as integers, values a double holds exactly as
            // doubles, anything else as its exact text.
            int64_t whole;
            shDecimal back;
            double d = shDecimalToDouble(v);
            // Only scale 0 counts as whole here: 42 is bound as an integer, while 42.00 with scale
            // 2 moves on to the double test.
            if (v.scale == 0 && shDecimalToInt64(v, &whole) == shDecimalOk) {
                rc = sqlite3_bind_int64(stmt, i, whole);
            } else if (shDecimalFromDouble(&back, d) == shDecimalOk && shDecimalCompare(back, v) == 0) {
                rc = sqlite3_bind_double(stmt, i, d);
            } else {
                char16_t w[64];
                int n = shDecimalToText(v, w, 64);
                if (n < 0) return fail("the decimal cannot be written.");
                std::string& u = t->state->scratch;
                u.clear();
                AppendUtf8(u, w, size_t(n));
                rc = sqlite3_bind_text64(stmt, i, u.data(), u.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            break;
        }
        case shDbTypeDate:
        case shDbTypeTime:
        case shDbTypeDateTime: {
            if (!p->data) return fail("no value data.");
            shDateTime d;
            std::memcpy(&d, p->data, 12);
            // Null only when both parts are missing; with one part present DateTimeStorageText
            // decides by the type.
            if (shDateIsNull(d) && shTimeIsNull(d)) {
                rc = sqlite3_bind_null(stmt, i);
                break;
            }
            char b[40];
            size_t n = 0;
            if (!DateTimeStorageText(d, p->dbType, b, sizeof b, &n)) return fail("the date-time value is not valid.");
            rc = sqlite3_bind_text64(stmt, i, b, n, SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case shDbTypeBinary:
            if (p->length > 0 && !p->data) return fail("no value data.");
            // SQLite binds NULL for a null pointer, so an empty value without data passes "" to
            // stay an empty blob.
            rc = sqlite3_bind_blob64(stmt, i, p->data ? p->data : "", size_t(p->length), SQLITE_TRANSIENT);
            break;
        case shDbTypeDatabaseForm: {
            if (!p->data) return fail("no value data.");
            const auto* form = static_cast<const uint8_t*>(p->data);
            // The first byte tells the form and the value follows it. The length does not count
            // that byte, hence the + 1 in the capacity test.
            const uint8_t* bytes = form + 1;
            size_t n = size_t(p->length);
            if (p->capacity > 0 && int64_t(n) + 1 > p->capacity) return fail("the length exceeds the value block.");
            // The two number forms copy 8 bytes below, so any other length must stop here.
            if ((form[0] == shDbFormInteger || form[0] == shDbFormReal) && n != 8) return fail("a number form is 8 bytes.");
            if (form[0] == shDbFormInteger) {
                int64_t v;
                std::memcpy(&v, bytes, 8);
                rc = sqlite3_bind_int64(stmt, i, v);
            } else if (form[0] == shDbFormReal) {
                double v;
                std::memcpy(&v, bytes, 8);
                rc = sqlite3_bind_double(stmt, i, v);
            } else if (form[0] == shDbFormText) {
                rc = sqlite3_bind_text64(stmt, i, reinterpret_cast<const char*>(bytes), n, SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if (form[0] == shDbFormBlob) {
                rc = sqlite3_bind_blob64(stmt, i, bytes, n, SQLITE_TRANSIENT);
            } else {
                return fail("unknown database form.");
            }
            break;
        }
        default:
            return fail("unknown DB type code.");
        }
    }
    if (rc != SQLITE_OK) {
        FailDbCode(t, rc, sqlite3_db_handle(stmt));
        return false;
    }
    return true;
}

// Compares the names without their first character, so the record ":id" also serves "@id" and
// "$id". Case counts. The record's name is read up to its NUL or 48 units, and an empty one
// matches nothing.
bool NameMatches(const BoundParam* p, const char* name) {
    // The record is named ":x"; the marker may be written ":x", "@x" or "$x".
    size_t k = 1;
    std::string mine;
    size_t len = 0;
    while (len < 48 && p->name[len]) ++len;
    if (len == 0) return false;
    AppendUtf8(mine, p->name + 1, len - 1);
    return std::strcmp(mine.c_str(), name + k) == 0;
}

// Answers the number in the marker, or 0 when it is to be looked up by name: "@Parm3" gives 3,
// "?2" gives 2 and "@Parms" gives 0.
int ParmNumber(const char* name) {
    // "@ParmN" (any case) and "?N".
    const char* digits = nullptr;
    if (name[0] == '?') digits = name + 1;
    else if (name[0] == '@' && sqlite3_strnicmp(name + 1, "parm", 4) == 0) digits = name + 5;
    if (!digits || !*digits) return 0;
    long v = 0;
    for (const char* q = digits; *q; ++q) {
        // The limit is tested before the multiplication, so v never passes 10000009 and cannot
        // overflow.
        if (*q < '0' || *q > '9' || v > 1000000) return 0;
        v = v * 10 + (*q - '0');
    }
    return int(v);
}

}  // namespace

namespace lvdb {

// Finds a record for every parameter: a plain "?" by its position, "@ParmN" and "?N" by the
// number, other markers by name. A statement without parameters succeeds whatever records are
// given. The first parameter without a record ends the work with a failure.
bool BindParams(shTransaction* t, sqlite3_stmt* stmt, shList* params) {
    int count = sqlite3_bind_parameter_count(stmt);
    if (count == 0) return true;
    std::vector<const BoundParam*> recs;
    if (params) {
        for (void* v = shListFirst(params); !shListAtEnd(params); v = shListNext(params))
            recs.push_back(static_cast<const BoundParam*>(v));
    }
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        const BoundParam* p = nullptr;
        if (!name) {
            if (size_t(i) <= recs.size()) p = recs[size_t(i) - 1];
        } else if (int n = ParmNumber(name); n > 0) {
            if (size_t(n) <= recs.size()) p = recs[size_t(n) - 1];
        } else {
            // The first record with the name wins. SQLite gives a name used several times one
            // index, so it is bound once.
            for (const BoundParam* r : recs)
                if (r && NameMatches(r, name)) {
                    p = r;
                    break;
                }
        }
        if (!p) {
            FailUtf8(t, shDbErrUsage, "No value for parameter " + std::to_string(i) +
                                          (name ? std::string(" (") + name + ")" : std::string()) + ".");
            return false;
        }
        if (!BindOne(t, stmt, i, p)) return false;
    }
    return true;
}

}  // namespace lvdb

namespace {

// Atomic, so that the log can be set while other threads prepare statements.
std::atomic<shDbStatementLog> gStatementLog{nullptr};
std::atomic<void*> gStatementLogContext{nullptr};

void LogStatement(const shTransaction* t, const char16_t* text, const shList* params) {
    // Loaded once, so the null test and the call use the same function. A failed prepare is not
    // logged.
    shDbStatementLog log = gStatementLog.load();
    if (log != nullptr && t->status == shDbOk) log(gStatementLogContext.load(), t, text, params);
}

// The old statement and its columns go before the new text is looked at, so after a failed prepare
// there is nothing left to execute or describe. The values are bound here and not again at
// execute; a changed parameter record takes effect only with a new prepare.
void PrepareMain(shTransaction* t, const char16_t* text, shList* params) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) {
        PgPrepare(t, text, params);
        LogStatement(t, text, params);
        return;
    }
    if (!CheckConnected(t)) return;
    shDbState* s = t->state;
    EndStatement(s);
    FreeResultColumns(t);
    s->rowsAffected = 0;
    if (!text) {
        Fail(t, shDbErrUsage, u"No statement text given.");
        return;
    }
    sqlite3_stmt* stmt = PrepareOne(t, text);
    if (!stmt) return;
    if (!BindParams(t, stmt, params)) {
        // The state does not own the statement yet, so EndStatement would not finalize it.
        sqlite3_finalize(stmt);
        return;
    }
    s->stmt = stmt;
    LogStatement(t, text, params);
}

// An answer other than 0 makes SQLite end the running step with SQLITE_INTERRUPT. The thread's
// cancel is asked first, so the callback does not run once it is set.
int OnProgress(void* arg) {
    auto* t = static_cast<shTransaction*>(arg);
    if (shDbThreadCancelled()) return 1;
    return t->mayDispatch && t->whileRunning && t->whileRunning(t) != 0 ? 1 : 0;
}

// sqlite3_step with the while-running callback, and the thread's cancel,
// installed when asked for.
int Step(shTransaction* t, sqlite3_stmt* stmt) {
    if ((!t->mayDispatch || !t->whileRunning) && !shDbThreadCancelSet()) return sqlite3_step(stmt);
    sqlite3* db = t->state->conn->db;
    // A connection has one progress handler, not one per statement. It is taken off right after
    // the step, so that later work on the connection does not call back with this transaction.
    sqlite3_progress_handler(db, 10000, OnProgress, t);
    int rc = sqlite3_step(stmt);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return rc;
}

// The value type of the first row for columns without a declared type (only
// for statements that change nothing); -1 when not known. The first step is
// kept for execute, so the statement does not run twice.
std::vector<int> PeekTypes(shTransaction* t) {
    shDbState* s = t->state;
    int n = sqlite3_column_count(s->stmt);
    std::vector<int> types(size_t(n), -1);
    bool need = false;
    for (int i = 0; i < n; ++i)
        if (!sqlite3_column_decltype(s->stmt, i)) need = true;
    // An open cursor must keep its place, and a statement that writes must not run just to be
    // described; both leave the types unknown.
    if (!need || s->cursorOpen || !sqlite3_stmt_readonly(s->stmt)) return types;
    if (s->executed || s->peeked) sqlite3_reset(s->stmt);
    s->executed = s->peeked = false;
    int rc = Step(t, s->stmt);
    if (rc == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            types[size_t(i)] = sqlite3_column_type(s->stmt, i);
            if (types[size_t(i)] == SQLITE_INTEGER) {
                int64_t v = sqlite3_column_int64(s->stmt, i);
                // Marks an integer that does not fit 32 bits: 3000000000 gives 101 instead of 1, a
                // value none of SQLite's own type codes has.
                if (v < INT32_MIN || v > INT32_MAX) types[size_t(i)] = SQLITE_INTEGER + 100;
            }
        }
    }
    // Set for an empty result and for an error as well, because ExecuteMain reads the outcome from
    // peekRc in each case.
    s->peeked = true;
    s->peekRc = rc;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // Execute reports the error (a cancel is not run again).
        s->peekCode = sqlite3_extended_errcode(s->conn->db);
        // Copied now, since a later call on the connection can replace the message before execute
        // reports it.
        s->peekMessage = sqlite3_errmsg(s->conn->db);
        sqlite3_reset(s->stmt);
    }
    return types;
}

// What sample rows tell of each result column: the value type of a column
// without a declared type (-1: no value read) and the characters of its
// longest value as shown (0: none read).
struct ColumnSample {
    int type = -1;
    int32_t longest = 0;
};

// The shown length of a value: characters of text, "0x" and two digits a
// byte of binary data, the digits of a number.
int32_t ShownLength(sqlite3_stmt* stmt, int i, int type) {
    if (type == SQLITE_BLOB) {
        int bytes = sqlite3_column_bytes(stmt, i);
        // Three bytes show as "0x" and six digits, so 8; an empty value counts 0.
        return bytes > 0 ? 2 + 2 * bytes : 0;
    }
    // The text must be asked for before the bytes: the call turns a number into UTF-8, and
    // sqlite3_column_bytes then gives the length of that form.
    const unsigned char* p = sqlite3_column_text(stmt, i);
    int bytes = sqlite3_column_bytes(stmt, i);
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte "é"
    // counts once.
    int32_t characters = 0;
    for (int k = 0; p != nullptr && k < bytes; ++k)
        if ((p[k] & 0xC0) != 0x80) ++characters;
    return characters;
}

// How long the sample rows may take: a select slower than this is
// described from the rows it gave by then (none: as without rows).
constexpr auto kSampleTime = std::chrono::seconds(2);

// Answering 1 breaks off the running step, and SampleRows then stops as it does after the last
// row.
int SampleTimeUp(void* deadline) {
    return std::chrono::steady_clock::now() > *static_cast<std::chrono::steady_clock::time_point*>(deadline) ? 1 : 0;
}

// Reads up to `rows` rows of a statement that only reads, for two seconds
// at the most, and tells what they hold, then resets it (nothing is kept
// for the execute). A column's type is that of its values: integers (wide
// when one leaves 32 bits), reals when integers and reals mix, text or
// binary when any value is.
std::vector<ColumnSample> SampleRows(shTransaction* t, int rows) {
    shDbState* s = t->state;
    int n = sqlite3_column_count(s->stmt);
    std::vector<ColumnSample> out(static_cast<size_t>(n));
    // The result still has one entry per column, with type -1 and length 0, so Describe can use it
    // as it is.
    if (s->cursorOpen || !sqlite3_stmt_readonly(s->stmt)) return out;
    if (s->executed || s->peeked) sqlite3_reset(s->stmt);
    s->executed = s->peeked = false;
    sqlite3* db = s->conn->db;
    auto deadline = std::chrono::steady_clock::now() + kSampleTime;
    // The handler gets the address of a local variable, so it must be removed before this function
    // returns.
    sqlite3_progress_handler(db, 1000, SampleTimeUp, &deadline);
    for (int row = 0; row < rows && sqlite3_step(s->stmt) == SQLITE_ROW; ++row) {
        for (int i = 0; i < n; ++i) {
            ColumnSample& c = out[size_t(i)];
            // The type is read before ShownLength, whose sqlite3_column_text call may convert the
            // value; after a conversion the type is no longer reliable.
            int type = sqlite3_column_type(s->stmt, i);
            // A null tells nothing about the type, so a column of nulls stays at -1.
            if (type == SQLITE_NULL) continue;
            c.longest = std::max(c.longest, ShownLength(s->stmt, i, type));
            if (type == SQLITE_INTEGER) {
                int64_t v = sqlite3_column_int64(s->stmt, i);
                if (v < INT32_MIN || v > INT32_MAX) type = SQLITE_INTEGER + 100;
            }
            int& kept = c.type;
            bool keptInteger = kept == SQLITE_INTEGER || kept == SQLITE_INTEGER + 100;
            bool integer = type == SQLITE_INTEGER || type == SQLITE_INTEGER + 100;
            // The values 7, 3000000000 and 2.5 in turn make the kept type 1, 101 and SQLITE_FLOAT.
            // A text or binary value then replaces it and stays, whatever follows.
            if (kept == -1) kept = type;
            else if (kept == SQLITE_TEXT || kept == SQLITE_BLOB) continue;
            else if (type == SQLITE_TEXT || type == SQLITE_BLOB) kept = type;
            else if (keptInteger && integer) kept = std::max(kept, type);
            else kept = SQLITE_FLOAT;
        }
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    // An error in a sample step is not reported here; the description uses the rows read before
    // it.
    sqlite3_reset(s->stmt);
    return out;
}

// With peek off nothing runs: a column without a declared type reads as
// text. With sample rows, such a column takes the type of its values.
bool Describe(shTransaction* t, bool peekFirstRow = true, const std::vector<ColumnSample>* sample = nullptr) {
    shDbState* s = t->state;
    shList* list = RenewResultColumns(t);
    if (!list) return false;
    int n = sqlite3_column_count(s->stmt);
    // Both ways give one entry per column, with -1 for a type not known. Sampled types then take
    // the place of these entries.
    std::vector<int> peek = peekFirstRow ? PeekTypes(t) : std::vector<int>(size_t(n), -1);
    if (sample != nullptr)
        for (size_t i = 0; i < peek.size() && i < sample->size(); ++i) peek[i] = (*sample)[i].type;
    for (int i = 0; i < n; ++i) {
        shResultColumn* c = AppendResultColumn(t, list);
        if (!c) return false;
        DescribeColumn(t, s->stmt, i, c, peek[size_t(i)]);
    }
    return true;
}

bool NeedStatement(shTransaction* t) {
    if (!CheckConnected(t)) return false;
    if (!t->state->stmt) {
        Fail(t, shDbErrUsage, u"No statement prepared.");
        return false;
    }
    return true;
}

// Runs the prepared statement up to its first row or its end; the callers have checked that there
// is one. A row leaves the cursor open for shDbFetch, while an end resets the statement and sets
// the rows affected.
void ExecuteMain(shTransaction* t) {
    shDbState* s = t->state;
    sqlite3* db = s->conn->db;
    // A second execute starts from the beginning, and a peeked step of the earlier run must not be
    // taken for the new one.
    if (s->executed) {
        sqlite3_reset(s->stmt);
        s->executed = s->peeked = false;
    }
    s->rowPending = s->cursorOpen = false;
    s->rowsAffected = 0;
    int columns = sqlite3_column_count(s->stmt);
    // Without bound columns the statement describes itself. This may peek, and the step is then
    // used below.
    if (columns > 0 && !t->resultColumns && !Describe(t)) return;
    // shDbFetch reads one statement column for each bound one, so the list may be shorter than the
    // result but not longer.
    if (t->resultColumns && shListCount(t->resultColumns) > size_t(columns)) {
        Fail(t, shDbErrUsage, u"More result columns are bound than the statement returns.");
        return;
    }
    s->colsList = nullptr;  // the engine may have changed the bindings
    s->executed = true;
    int rc;
    // The statement already stands on its first row or has ended; another step would skip that
    // row.
    if (s->peeked) {
        s->peeked = false;
        rc = s->peekRc;
    } else {
        s->peekMessage.clear();
        rc = Step(t, s->stmt);
    }
    if (rc == SQLITE_ROW) {
        s->rowPending = s->cursorOpen = true;
        return;
    }
    // The error came from the peek, whose statement was reset since, so the saved text is used
    // instead of the connection's current one. The status is the negative code and status2 the
    // positive one.
    if (rc != SQLITE_DONE && rc == s->peekRc && !s->peekMessage.empty()) {
        FailUtf8(t, -s->peekCode, s->peekMessage);
        t->status2 = s->peekCode;
        s->peekMessage.clear();
        return;
    }
    if (rc != SQLITE_DONE) {
        FailDb(t, db);
        sqlite3_reset(s->stmt);
        return;
    }
    // sqlite3_changes64 still holds the count of an earlier write after a statement that only
    // reads, so that case answers 0.
    s->rowsAffected = sqlite3_stmt_readonly(s->stmt) ? 0 : sqlite3_changes64(db);
    sqlite3_reset(s->stmt);
}

}  // namespace

void shDbSetStatementLog(shDbStatementLog log, void* context) {
    // The context is stored first. LogStatement loads the function first, so when it sees the new
    // function it cannot pick up the context from before this call.
    gStatementLogContext.store(context);
    gStatementLog.store(log);
}

void shDbPrepare(shTransaction* t, const char16_t* text, int) { PrepareMain(t, text, nullptr); }

void shDbPrepareWithParams(shTransaction* t, const char16_t* text, shList* params) {
    PrepareMain(t, text, params);
}

void shDbDeclareProcedure(shTransaction* t, const char16_t*, int) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) return Fail(t, shDbErrUnsupported, u"Stored procedures are not supported by this database interface.");
    Fail(t, shDbErrUnsupported, u"Stored procedures are not supported by SQLite.");
}

void shDbProcedureCall(shTransaction* t, const char16_t* name, shList* args, int, int32_t*, int) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) return PgProcedureCall(t, name, args);
    Fail(t, shDbErrUnsupported, u"Stored procedures are not supported by SQLite.");
}

void shDbDescribeResult(shTransaction* t, int, const shDbDescribeArgs*) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) {
        PgDescribe(t);
        return;
    }
    if (!NeedStatement(t)) return;
    Describe(t);
}

// Drops the bound columns but keeps the prepared statement; the next execute describes it anew if
// no columns are added.
void shDbResetBindings(shTransaction* t) {
    if (!t) return;
    Begin(t);
    if (!CheckRecord(t)) return;
    FreeResultColumns(t);
}

// Adds a column bound by the caller, in the order of the calls. Its number is the count after the
// append, so the first column is 1. A list that cannot be created is reported by
// AppendResultColumn.
shResultColumn* shDbAddResultColumn(shTransaction* t, int32_t bindType, int32_t bufferLength) {
    if (!t) return nullptr;
    Begin(t);
    if (!CheckRecord(t)) return nullptr;
    if (!t->resultColumns) t->resultColumns = shListCreate(t->pool, t->owner);
    shResultColumn* c = AppendResultColumn(t, t->resultColumns);
    if (!c) return nullptr;
    c->bindType = bindType;
    c->bufferLength = bufferLength;
    c->indicatorSize = 4;
    c->decimals = -1;
    c->number = int32_t(shListCount(t->resultColumns));
    return c;
}

// Fetches no value: it describes the statement and hands out the column list. The list stays the
// transaction's own and ends with the next prepare, describe or reset of the bindings, so the
// caller must neither free nor keep it.
void shDbFetchValue(shTransaction* t, int, shList** out) {
    if (out) *out = nullptr;
    if (!t) return;
    Begin(t);
    if (IsPg(t) ? PgDescribe(t) : NeedStatement(t) && Describe(t))
        if (out) *out = t->resultColumns;
}

void shDbDescribeOnly(shTransaction* t, shList** out) {
    if (out) *out = nullptr;
    if (!t) return;
    Begin(t);
    // The false turns the peek off, so on SQLite the statement is described without being run.
    bool ok = IsPg(t) ? PgDescribe(t) && PgColumnDetails(t) : NeedStatement(t) && Describe(t, false) && ColumnDetails(t);
    if (ok && out) *out = t->resultColumns;
}

void shDbDescribeFromRows(shTransaction* t, int rows, shList** out, std::vector<int32_t>* sampledLengths) {
    if (out) *out = nullptr;
    if (sampledLengths) sampledLengths->clear();
    if (!t) return;
    Begin(t);
    // No rows are sampled for PostgreSQL, so sampledLengths stays empty there.
    if (IsPg(t)) return shDbDescribeOnly(t, out);
    if (!NeedStatement(t)) return;
    // Sampling comes before Describe, which needs the types found, and leaves the statement reset.
    std::vector<ColumnSample> sample = SampleRows(t, rows);
    bool ok = Describe(t, false, &sample) && ColumnDetails(t);
    if (ok && out) *out = t->resultColumns;
    if (ok && sampledLengths)
        for (const ColumnSample& c : sample) sampledLengths->push_back(c.longest);
}

// Counts the different tables the result columns come from. Expressions have no table and are
// passed over; a table joined to itself counts once, because SQLite gives the table's name and not
// its alias. The status is left alone.
int shDbResultTableCount(shTransaction* t) {
    if (IsPg(t)) return PgResultTableCount(t);
    if (!t || !t->state || !t->state->stmt) return 0;
    std::vector<std::string> seen;
    int n = sqlite3_column_count(t->state->stmt);
    for (int i = 0; i < n; ++i) {
        const char* tab = sqlite3_column_table_name(t->state->stmt, i);
        if (!tab) continue;
        bool found = false;
        for (auto& s : seen) found = found || s == tab;
        if (!found) seen.emplace_back(tab);
    }
    return int(seen.size());
}

// Answers 0 for a statement that only reads and returns columns, and -1 when that cannot be told,
// as for PostgreSQL. The answer 1 also covers a statement that returns no rows, not just one that
// writes; in both cases the status is set to a failure.
int shDbStatementWrites(shTransaction* t) {
    if (!t) return -1;
    Begin(t);
    if (IsPg(t)) return -1;
    if (!NeedStatement(t)) return -1;
    sqlite3_stmt* stmt = t->state->stmt;
    if (!sqlite3_stmt_readonly(stmt)) {
        Fail(t, shDbErrUsage, u"The statement would change the database.");
        return 1;
    }
    if (sqlite3_column_count(stmt) == 0) {
        Fail(t, shDbErrUsage, u"The statement returns no rows.");
        return 1;
    }
    return 0;
}

void shDbExecute(shTransaction* t, int, const char16_t* text) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) {
        // The text is used only when nothing is prepared yet. The status test below keeps a failed
        // prepare from being executed.
        if (!t->state->pg->prepared && text && *text) PgPrepare(t, text, nullptr);
        if (t->status == shDbOk) PgExecute(t);
        return;
    }
    if (!CheckConnected(t)) return;
    // A statement already prepared wins over the text passed here, which is then ignored.
    if (!t->state->stmt) {
        if (!text || !*text) {
            Fail(t, shDbErrUsage, u"No statement prepared.");
            return;
        }
        PrepareMain(t, text, nullptr);
        if (t->status != shDbOk) return;
    }
    ExecuteMain(t);
}

void shDbExecuteWithoutText(shTransaction* t) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) return PgExecute(t);
    if (!NeedStatement(t)) return;
    ExecuteMain(t);
}

void shDbFetch(shTransaction* t) {
    if (!t) return;
    Begin(t);
    if (!CheckRecord(t)) return;
    if (IsPg(t)) return PgFetch(t);
    shDbState* s = t->state;
    // Fetching without an open cursor is not an error; it reads as the end of the rows.
    if (!s->stmt || !s->cursorOpen) {
        t->status = shDbNoRow;
        return;
    }
    // Execute has already stepped to the first row, so the first fetch only takes it over.
    if (s->rowPending) {
        s->rowPending = false;
    } else {
        int rc = Step(t, s->stmt);
        if (rc == SQLITE_DONE) {
            // Must be cleared, because another sqlite3_step after the end would run the statement
            // again from its start.
            s->cursorOpen = false;
            sqlite3_reset(s->stmt);
            t->status = shDbNoRow;
            return;
        }
        if (rc != SQLITE_ROW) {
            FailDb(t, s->conn->db);
            s->cursorOpen = false;
            sqlite3_reset(s->stmt);
            return;
        }
    }
    const std::vector<shResultColumn*>& cols = ResultColumnsInOrder(t);
    const size_t n = cols.size();
    for (size_t i = 0; i < n; ++i) {
        shResultColumn* c = cols[i];
        // The first column that fails ends the fetch; the columns after it are not filled for this
        // row.
        if (c && !FetchColumn(t, s->stmt, int(i), c)) return;
    }
}

int32_t shDbRowsAffected(shTransaction* t) {
    if (!t || !t->state) return 0;
    int64_t n = t->state->rowsAffected;
    // Counts above 32 bits are held at the largest value: 3000000000 answers 2147483647.
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

void shDbCloseCursor(shTransaction* t) {
    if (!t) return;
    Begin(t);
    if (!CheckRecord(t)) return;
    if (IsPg(t)) return PgCloseCursor(t);
    shDbState* s = t->state;
    if (s->stmt) sqlite3_reset(s->stmt);
    // Only the run ends here. The statement stays prepared, and since sqlite3_reset keeps the
    // bound values it can be executed again.
    s->executed = s->rowPending = s->cursorOpen = s->peeked = false;
}

// Leaves the status alone, since the call may come from another thread while a statement runs.
// SQLite allows that as long as the connection is not closed meanwhile; the running step then ends
// with SQLITE_INTERRUPT.
void shDbInterrupt(shTransaction* t) {
    if (IsPg(t)) return PgInterrupt(t);
    if (t && t->state && t->state->conn && t->state->conn->db) sqlite3_interrupt(t->state->conn->db);
}

void shDbNextTimestamp(shTransaction* t) {
    if (!t) return;
    Begin(t);
    t->answer = 0;
}
