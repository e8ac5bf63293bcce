// Connection records: create, connect, disconnect, free, units of work and
// cursor contexts over SQLite; PostgreSQL records go to pg_connection.cpp.
#include "platform/db/pg_internal.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

using namespace lvdb;

namespace {

// Milliseconds. Applies when the settings hold no SQLiteBusyTimeout entry; a BusyTimeout in the
// connect options overrides either one.
constexpr long kDefaultBusyTimeoutMs = 5000;
// One hour in milliseconds. A larger value in the settings is clamped to it, while a larger
// connect option is refused as a bad value.
constexpr long kMaxBusyTimeoutMs = 3600000;

// A null pointer becomes an empty view, so the code below has to test only for emptiness.
std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Reads the connect-option text into the state; false with the error set.
bool ParseOptions(shTransaction* t, std::u16string_view text) {
    shDbState* s = t->state;
    // The callback's result steers ParseOptionText: 1 accepts the option, 0 reports a bad value,
    // -1 an unknown key. Options taken before a refused one have already changed the record.
    return ParseOptionText(t, text, [&](const std::u16string& key, const std::u16string& value) {
        bool flag = false;
        if (text16::EqualNoCase(key, u"Create")) {
            if (!ParseYesNo(value, &flag)) return 0;
            s->optCreate = flag;
        } else if (text16::EqualNoCase(key, u"ReadOnly")) {
            if (!ParseYesNo(value, &flag)) return 0;
            s->optReadOnly = flag;
        } else if (text16::EqualNoCase(key, u"CommitOnDisconnect")) {
            if (!ParseYesNo(value, &flag)) return 0;
            t->commitOnDisconnect = flag ? 1 : 0;
        } else if (text16::EqualNoCase(key, u"BusyTimeout")) {
            size_t used = 0;
            long long ms = text16::ToLong(value, &used);
            // The whole value must be a number, so "250ms" is refused, as is anything outside 0 to
            // 3600000. The range test also makes the cast to int lossless.
            if (value.empty() || used != value.size() || ms < 0 || ms > kMaxBusyTimeoutMs) return 0;
            s->busyTimeoutMs = int(ms);
        } else {
            return -1;
        }
        return 1;
    });
}

void ReleaseConnection(Connection* c) {
    // Each record that shares the connection holds one reference. With refs at 2 the first call
    // lowers it to 1 and returns; the second goes on to the close.
    if (!c || --c->refs > 0) return;
    if (c->db) {
        // Autocommit being off means that a transaction is open. It is ended here explicitly,
        // because sqlite3_close_v2 puts the real close off while statements on the handle remain.
        if (!sqlite3_get_autocommit(c->db)) sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(c->db);
    }
    delete c;
}

// Callers run this before ReleaseConnection, since the statements belong to that connection's
// handle.
void EndStatements(shTransaction* t) {
    shDbState* s = t->state;
    EndStatement(s);
    if (s->reuseStmt) sqlite3_finalize(s->reuseStmt);
    s->reuseStmt = nullptr;
    FreeResultColumns(t);
}

// Ends the statements of a record and lets go of its connection.
void Detach(shTransaction* t) {
    shDbState* s = t->state;
    if (!s) return;
    EndStatements(t);
    ReleaseConnection(s->conn);
    s->conn = nullptr;
    // shDbConnect takes a set pointer as already connected; clearing it lets the same record
    // connect again.
    t->connection = nullptr;
}

// A private pool lives as long as the record or a cursor context uses it.
void Destroy(shTransaction* t) {
    // The order goes from the users to what they use: statements and result columns, then the pool
    // owner, then the connection, and the pool last. The owner is destroyed through its pool, so
    // the pool must still exist at that point.
    shDbState* s = t->state;
    if (s) PgDestroy(t);
    if (s) EndStatements(t);
    if (t->pool && t->owner) shPoolOwnerDestroy(t->pool, t->owner);
    if (s) {
        ReleaseConnection(s->conn);
        // sharedPool is null when the caller of shDbCreate passed in its own pool; such a pool is
        // left alone, and only this record's owner in it goes.
        if (s->sharedPool && --s->sharedPool->refs == 0) {
            shPoolDestroy(s->sharedPool->pool);
            delete s->sharedPool;
        }
    }
    delete s;
    delete t;
}

// For statements without results. No error text is requested from sqlite3_exec; FailDb gets the
// handle instead and puts the failure into the record.
void Exec(shTransaction* t, const char* sql) {
    if (!CheckConnected(t)) return;
    sqlite3* db = t->state->conn->db;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) FailDb(t, db);
}

// SQLite's "unable to open database file" says neither which file nor
// why: the message names both.
void NameUnopenedFile(shTransaction* t, const std::string& file, int system) {
    std::string text = "unable to open the database file \"" + file + "\"";
    if (system != 0) text += ": " + std::string(std::strerror(system));
    // What FailDbCode left in status2 is put back after FailUtf8, so the clearer message does not
    // cost the code. The error must therefore have been recorded before this call.
    const int32_t code = t->status2;
    lvdb::FailUtf8(t, t->status, text);
    t->status2 = code;
}

}  // namespace

namespace lvdb {

// Returns a copy, which may outlive the viewed text. Text of blanks alone ends with b == e and
// gives an empty string.
std::u16string Trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && text16::IsSpace(s[b])) ++b;
    while (e > b && text16::IsSpace(s[e - 1])) --e;
    return std::u16string(s.substr(b, e - b));
}

// On any other word *out stays untouched and the result is false, which ParseOptions turns into a
// bad-value error.
bool ParseYesNo(const std::u16string& v, bool* out) {
    if (text16::EqualNoCase(v, u"yes") || text16::EqualNoCase(v, u"true") || v == u"1") {
        *out = true;
        return true;
    }
    if (text16::EqualNoCase(v, u"no") || text16::EqualNoCase(v, u"false") || v == u"0") {
        *out = false;
        return true;
    }
    return false;
}

// Commas and semicolons both separate items: "Create=yes; ReadOnly" calls handle with "Create" and
// "yes", then with "ReadOnly" and an empty value. There is no quoting, so a value cannot contain a
// separator. The first refused item ends the loop.
bool ParseOptionText(shTransaction* t, std::u16string_view text,
                     const std::function<int(const std::u16string&, const std::u16string&)>& handle) {
    size_t pos = 0;
    // Empty text, or text ending in a separator, comes here once with pos equal to the size; that
    // empty item is skipped, and pos then passes the size and ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find_first_of(u",;", pos);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string item = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (item.empty()) continue;
        // Only the first '=' divides, so "key=a=b" has the value "a=b".
        size_t eq = item.find(u'=');
        std::u16string key = Trim(std::u16string_view(item).substr(0, eq == std::u16string::npos ? item.size() : eq));
        std::u16string value = eq == std::u16string::npos ? u"" : Trim(std::u16string_view(item).substr(eq + 1));
        int taken = handle(key, value);
        if (taken < 0) {
            Fail(t, shDbErrOption, u"Unknown connection option \"" + key + u"\".");
            return false;
        }
        if (taken == 0) {
            Fail(t, shDbErrOption, u"Bad value for connection option \"" + key + u"\".");
            return false;
        }
    }
    return true;
}

// Nothing in here can fail. shDbOpenCursorContext makes its allocations and takes its connection
// reference before the call, so there is nothing to undo.
shTransaction* SetUpCursorContext(shTransaction* t, shTransaction* c, shDbState* s, shPoolOwner* owner,
                                  void* connection) {
    s->cursorContext = true;
    s->sharedPool = t->state->sharedPool;
    // Given back in Destroy, so t may be destroyed before or after the context.
    if (s->sharedPool) s->sharedPool->refs++;
    c->state = s;
    c->pool = t->pool;
    c->owner = owner;
    c->connection = connection;
    c->quoteChar = t->quoteChar;
    c->dispatch = t->dispatch;
    c->bindNulls = t->bindNulls;
    c->mayDispatch = t->mayDispatch;
    c->whileRunning = t->whileRunning;
    return c;
}

}  // namespace lvdb

extern void shDbDispatchEntry(shTransaction* t);

int32_t shDbColumnTypeOfKind(int32_t kind, bool longBinary) {
    // Tested before longBinary: these kinds stay strings even with the flag set, while for the
    // others the flag forces a blob.
    if (kind == 1 || kind == 2 || kind == 14) return shColString;
    if (longBinary) return shColBlob;
    switch (kind) {
    case 3: return shColNumber;
    // A 64-bit integer is kept whole as a decimal: a double would round
    // what lies past 2^53.
    case 4: case 16: case 17: case 23: case 25: return shColDecimal;
    case 5: case 6: case 11: case 22: return shColLong;
    case 7: return shColDate;
    case 8: return shColTime;
    case 9: return shColDateTime;
    case 19: case 20: return shColULong;
    case 21: return shColReal;
    case 18: return shColTimestamp;
    default: return shColBlob;
    }
}

// Returns 1 once a record exists, even when creation failed afterwards; the error is then found in
// the record. 0 means no output pointer, or no memory for the record or its state.
int shDbCreate(shPool* pool, const char16_t* dbms, const char16_t* server, const char16_t* logId,
               const char16_t* logPassword, const char16_t* dbParm, int, shTransaction** out) {
    if (!out) return 0;
    *out = nullptr;
    shTransaction* t = new (std::nothrow) shTransaction{};
    if (!t) return 0;
    t->state = new (std::nothrow) shDbState{};
    if (!t->state) {
        delete t;
        return 0;
    }
    // A private pool is counted through SharedPool so that cursor contexts can share it. If the
    // counter cannot be allocated, the pool goes at once and the null pointer leads to the
    // out-of-memory branch below.
    if (!pool) {
        pool = shPoolCreateSized("shTransaction");
        if (pool) t->state->sharedPool = new (std::nothrow) SharedPool{pool, 1};
        if (pool && !t->state->sharedPool) {
            shPoolDestroy(pool);
            pool = nullptr;
        }
    }
    t->pool = pool;
    t->owner = pool ? shPoolOwnerCreate(pool, "shTransaction") : nullptr;
    t->quoteChar = u'"';
    t->dispatch = shDbDispatchEntry;
    *out = t;
    Begin(t);
    // Tested only after *out is set and Begin has run, so that the failure can be reported through
    // the record. createFailed then makes shDbConnect return early.
    if (!pool || !t->owner) {
        Fail(t, shDbErrMemory, u"Out of memory.");
        t->state->createFailed = true;
        return 1;
    }
    std::u16string name = Trim(View(dbms));
    if (text16::EqualNoCase(name, u"PostgreSQL") || text16::EqualNoCase(name, u"Postgres")) {
        if (!PgCreate(t, server, logId, logPassword, dbParm)) t->state->createFailed = true;
        return 1;
    }
    if (!name.empty() && !text16::EqualNoCase(name, u"SQLite") && !text16::EqualNoCase(name, u"SQLite3")) {
        Fail(t, shDbErrUnsupported, u"Database interface \"" + name + u"\" is not available.");
        t->state->createFailed = true;
        return 1;
    }
    // How long a statement waits for another connection's lock before it
    // fails with "database is locked": the settings' value unless the
    // connect options name one.
    long wait = shProfileInt(u"Database", u"SQLiteBusyTimeout", kDefaultBusyTimeoutMs);
    // A negative setting becomes 0 and 4000000 becomes 3600000. This has to come before
    // ParseOptions, which may overwrite the value.
    t->state->busyTimeoutMs = int(wait < 0 ? 0 : wait > kMaxBusyTimeoutMs ? kMaxBusyTimeoutMs : wait);
    if (!ParseOptions(t, View(dbParm))) t->state->createFailed = true;
    return 1;
}

void shDbConnect(shTransaction* t, const char16_t* database, const char16_t* userId, const char16_t* password,
                 const char16_t* lock) {
    if (!t) return;
    if (!CheckRecord(t)) return;
    shDbState* s = t->state;
    if (s->createFailed) return;  // the create step failed: its error stays
    if (s->pg) {
        Begin(t);
        PgConnect(t, database, userId, password, lock);
        return;
    }
    if (t->connection) {
        Fail(t, shDbErrUsage, u"Already connected.");
        return;
    }
    Begin(t);
    std::u16string_view path = View(database);
    if (path.empty()) {
        Fail(t, shDbErrUsage, u"No database file given.");
        return;
    }
    if (path.find(u'\0') != std::u16string_view::npos) {
        Fail(t, shDbErrUsage, u"Bad database file name.");
        return;
    }
    // Index into kBegin of shDbBeginWork: 0 deferred, 1 immediate, 2 exclusive. An empty lock text
    // means deferred.
    int beginMode = 0;
    std::u16string lockText = Trim(View(lock));
    if (text16::EqualNoCase(lockText, u"immediate")) beginMode = 1;
    else if (text16::EqualNoCase(lockText, u"exclusive")) beginMode = 2;
    else if (!lockText.empty() && !text16::EqualNoCase(lockText, u"deferred")) {
        Fail(t, shDbErrOption, u"Unknown lock mode \"" + lockText + u"\".");
        return;
    }
    // A connection is used by one thread at a time (the host serialises its
    // calls), so SQLite needs no lock of its own around every call.
    int flags = (s->optReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    // ReadOnly wins over Create, because SQLite accepts the create flag only together with
    // read-write access.
    if (s->optCreate && !s->optReadOnly) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    std::string file = ToUtf8(path);
    // Only a regular file is a database: opening a FIFO would wait for a
    // writer forever and a device would be read without end.
    struct stat st {};
    // A failing stat lets the path through: SQLite then creates the missing file or reports the
    // error itself.
    if (file != ":memory:" && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Fail(t, shDbErrUsage, u"The database is not a regular file.");
        return;
    }
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        // Result codes may now carry details above the low byte, hence the masks with 0xFF below:
        // 517 (SQLITE_BUSY_SNAPSHOT) & 0xFF is 5, SQLITE_BUSY.
        sqlite3_extended_result_codes(db, 1);
        // Set before the first statement, so that reading the schema already waits for a lock.
        sqlite3_busy_timeout(db, s->busyTimeoutMs);
        // Reading the schema makes a file that is not a database fail here.
        // A file another connection holds locked is a database: the
        // statement that needs the lock reports it.
        rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if ((rc & 0xFF) == SQLITE_BUSY) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even when it fails. It holds the error
        // details and still has to be closed.
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        FailDbCode(t, code, db);
        if ((code & 0xFF) == SQLITE_CANTOPEN) NameUnopenedFile(t, file, db ? sqlite3_system_errno(db) : 0);
        if (db) sqlite3_close_v2(db);
        return;
    }
    Connection* c = new (std::nothrow) Connection{};
    if (!c) {
        sqlite3_close_v2(db);
        Fail(t, shDbErrMemory, u"Out of memory.");
        return;
    }
    c->db = db;
    c->beginMode = beginMode;
    s->conn = c;
    // Set only after each step has worked, so a failed attempt leaves the record unconnected and
    // ready for another try.
    t->connection = c;
}

// On SQLite, cursor contexts opened from this record hold references of their own, so the
// connection stays open until the last of them lets go.
void shDbDisconnect(shTransaction* t) {
    if (!t || !CheckRecord(t)) return;
    Begin(t);
    if (IsPg(t)) return PgDetach(t);
    Detach(t);
}

// Does the same as shDbFree. No disconnect is needed first, and t must not be used afterwards.
void shDbRelease(shTransaction* t) {
    if (!t) return;
    Destroy(t);
}

void shDbFree(shTransaction* t) {
    if (!t) return;
    Destroy(t);
}

void shDbBeginWork(shTransaction* t) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) return PgBeginWork(t);
    if (!CheckConnected(t)) return;
    static const char* const kBegin[3] = {"BEGIN DEFERRED", "BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"};
    // shDbConnect sets beginMode to 0, 1 or 2, so the index stays inside the table. SQLite refuses
    // a BEGIN inside an open transaction, and that error ends up in the record.
    Exec(t, kBegin[t->state->conn->beginMode]);
}

void shDbCommit(shTransaction* t) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) return PgEndWork(t, true);
    if (!CheckConnected(t)) return;
    if (sqlite3_get_autocommit(t->state->conn->db)) return;  // no unit of work open
    Exec(t, "COMMIT");
}

void shDbRollback(shTransaction* t) {
    if (!t) return;
    Begin(t);
    if (IsPg(t)) return PgEndWork(t, false);
    if (!CheckConnected(t)) return;
    if (sqlite3_get_autocommit(t->state->conn->db)) return;
    // An open cursor ends with the unit of work; its statement stays prepared.
    shDbState* s = t->state;
    // The reset comes before ROLLBACK so that this record's statements no longer read when it
    // runs. Clearing the flags makes the record forget its cursor and any row waiting in it.
    if (s->stmt) sqlite3_reset(s->stmt);
    s->executed = s->rowPending = s->cursorOpen = s->peeked = false;
    if (s->reuseStmt) sqlite3_reset(s->reuseStmt);
    Exec(t, "ROLLBACK");
}

bool shDbInWork(const shTransaction* t) {
    if (IsPg(t)) return PgInWork(t);
    return t && t->state && t->state->conn && t->state->conn->db &&
           !sqlite3_get_autocommit(t->state->conn->db);
}

// The context works on the connection of t, and so in the same unit of work, but has its own
// state, statements and pool owner.
shTransaction* shDbOpenCursorContext(shTransaction* t) {
    if (!t) return nullptr;
    Begin(t);
    if (IsPg(t)) return PgOpenCursorContext(t);
    if (!CheckConnected(t)) return nullptr;
    shTransaction* c = new (std::nothrow) shTransaction{};
    // Each allocation depends on the one before, so the single test of owner covers all three;
    // delete on a null pointer does nothing.
    shDbState* s = c ? new (std::nothrow) shDbState{} : nullptr;
    shPoolOwner* owner = s ? shPoolOwnerCreate(t->pool, "shCursorContext") : nullptr;
    if (!owner) {
        delete s;
        delete c;
        Fail(t, shDbErrMemory, u"Out of memory.");
        return nullptr;
    }
    s->conn = t->state->conn;
    s->conn->refs++;
    return SetUpCursorContext(t, c, s, owner, s->conn);
}

shTransaction* shDbOpenBlobConnection(shTransaction* t) { return shDbOpenCursorContext(t); }

// Ends the statements but keeps the connection. Result columns are freed only when flag is
// nonzero, whereas EndStatements frees them each time.
void shDbClosing(shTransaction* t, int flag) {
    if (!t) return;
    Begin(t);
    if (!CheckRecord(t)) return;
    shDbState* s = t->state;
    if (s->pg) {
        PgEndStatement(t);
        PgEndReuse(t);
    }
    EndStatement(s);
    if (s->reuseStmt) sqlite3_finalize(s->reuseStmt);
    s->reuseStmt = nullptr;
    if (flag) FreeResultColumns(t);
}

// The cell is zeroed first, so a failed call leaves 0 in it. On SQLite, argument 1 asks for the
// last inserted rowid, 2 for the affected rows and 3 for whether a unit of work is open.
void shDbQuery(shTransaction* t, int32_t argument, int64_t* cell) {
    if (cell) *cell = 0;
    if (!t) return;
    Begin(t);
    if (!cell) {
        Fail(t, shDbErrUsage, u"Query: no result cell.");
        return;
    }
    if (IsPg(t)) return PgQuery(t, argument, cell);
    if (!CheckConnected(t)) return;
    switch (argument) {
    case 1: *cell = sqlite3_last_insert_rowid(t->state->conn->db); return;
    case 2: *cell = t->state->rowsAffected; return;
    case 3: *cell = shDbInWork(t) ? 1 : 0; return;
    default: Fail(t, shDbErrUnsupported, u"Query: unknown argument."); return;
    }
}
