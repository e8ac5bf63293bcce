// PostgreSQL connections: options, connect and disconnect, units of work,
// cursor contexts, the requests as PostgreSQL answers them, cancelling,
// quoting with libpq's own functions and the mapping of SQLSTATEs.
#include "platform/db/pg_internal.h"
#include "platform/db/statement_cancel.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace lvdb;

namespace {

std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Connect options of a PostgreSQL record: CommitOnDisconnect, ReadOnly and
// FetchRows (rows a cursor batch holds, 1-1000000).
bool ParseOptions(shTransaction* t, std::u16string_view text) {
    PgState* s = t->state->pg;
    return ParseOptionText(t, text, [&](const std::u16string& key, const std::u16string& value) {
        bool flag = false;
        if (text16::EqualNoCase(key, u"CommitOnDisconnect")) {
            if (!ParseYesNo(value, &flag)) return 0;
            t->commitOnDisconnect = flag ? 1 : 0;
        } else if (text16::EqualNoCase(key, u"ReadOnly")) {
            if (!ParseYesNo(value, &flag)) return 0;
            s->readOnly = flag;
        } else if (text16::EqualNoCase(key, u"FetchRows")) {
            size_t used = 0;
            long long n = text16::ToLong(value, &used);
            if (value.empty() || used != value.size() || n < 1 || n > 1000000) return 0;
            s->fetchRows = int(n);
        } else {
            return -1;
        }
        return 1;
    });
}

void ReleaseConnection(PgConnection* c) {
    if (!c || --c->refs > 0) return;
    if (c->cancel) PQfreeCancel(c->cancel);
    if (c->conn) PQfinish(c->conn);  // an open transaction is rolled back by the server
    delete c;
}

void IgnoreNotice(void*, const char*) {}

const char kPasswordRefused[] =
    "A password is not taken from the report or the connection text: set PGPASSWORD or use a password file.";

// The connection text may not carry a password; false with the error set.
bool CheckNoPassword(shTransaction* t, const std::string& conninfo) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
    if (!opts) {
        std::string m = err ? err : "bad connection text";
        if (err) PQfreemem(err);
        while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
        FailUtf8(t, shDbErrOption, "Bad connection text: " + m);
        return false;
    }
    bool hasPassword = false;
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) hasPassword = true;
    PQconninfoFree(opts);
    if (hasPassword) FailUtf8(t, shDbErrOption, kPasswordRefused);
    return !hasPassword;
}

}  // namespace

namespace lvdb {

int32_t PgStatusOfSqlState(const char* st) {
    if (!st || std::strlen(st) != 5) return -1;
    auto is = [&](const char* code) { return std::strncmp(st, code, 5) == 0; };
    auto cls = [&](const char* c) { return st[0] == c[0] && st[1] == c[1]; };
    if (is("23505")) return -2067;  // unique: SQLITE_CONSTRAINT_UNIQUE
    if (is("23503")) return -787;   // foreign key
    if (is("23502")) return -1299;  // not null
    if (is("23514")) return -275;   // check
    if (cls("23")) return -19;      // other constraints
    if (is("57014")) return -9;     // cancelled: SQLITE_INTERRUPT
    if (cls("40") || is("55P03")) return -5;  // serialization, deadlock, lock not available: BUSY
    if (is("25006")) return -8;     // read-only transaction: READONLY
    if (is("53200")) return -7;     // out of memory: NOMEM
    if (cls("53")) return -13;      // insufficient resources: FULL
    if (cls("08")) return -10;      // connection failures: IOERR
    if (cls("28") || is("42501")) return -23;  // authorization, privilege: AUTH
    if (cls("22")) return -20;      // data exceptions: MISMATCH
    return -1;                      // SQLITE_ERROR
}

void PgSettle(PgConnection* c) {
    if (c == nullptr || c->prefetcher == nullptr) return;
    PgState* s = c->prefetcher;
    c->prefetcher = nullptr;
    s->prefetching = false;
    PGresult* last = nullptr;
    for (PGresult* r; (r = PQgetResult(c->conn)) != nullptr;) {
        if (last) PQclear(last);
        last = r;
    }
    s->prefetched = last != nullptr ? last : PQmakeEmptyPGresult(c->conn, PGRES_FATAL_ERROR);
    // A failed FETCH ends the layer's own transaction, as PgRun does.
    if (PQresultStatus(s->prefetched) != PGRES_TUPLES_OK && c->implicitWork &&
        PQtransactionStatus(c->conn) == PQTRANS_INERROR) {
        PQclear(PQexec(c->conn, "ROLLBACK"));
        PgTransactionEnded(c);
    }
}

void PgDropPrefetch(PgState* s) {
    if (s->prefetching) PgSettle(s->conn);
    if (s->prefetched) PQclear(s->prefetched);
    s->prefetched = nullptr;
}

bool PgCheckConnected(shTransaction* t) {
    if (t->state->pg) PgSettle(t->state->pg->conn);
    if (!t->connection || !t->state->pg->conn || !t->state->pg->conn->conn) {
        Fail(t, shDbErrUsage, u"Not connected to a database.");
        return false;
    }
    return true;
}

void PgFail(shTransaction* t, const PGresult* res) {
    PgConnection* c = t->state->pg->conn;
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    std::string msg;
    if (res && PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)) msg = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
    else if (res && *PQresultErrorMessage(res)) msg = PQresultErrorMessage(res);
    else if (c && c->conn) msg = PQerrorMessage(c->conn);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (msg.empty()) msg = "database error";
    int32_t status = state ? PgStatusOfSqlState(state) : (c && c->conn && PQstatus(c->conn) == CONNECTION_BAD ? -10 : -1);
    FailUtf8(t, status, msg);
    int32_t packed = 0;
    if (state && std::strlen(state) == 5)
        for (int k = 0; k < 5; ++k) packed |= int32_t((state[k] - '0') & 0x3F) << (6 * k);
    t->status2 = packed;
}

void PgTransactionEnded(PgConnection* c) {
    c->inWork = c->implicitWork = false;
    c->openCursors = 0;
    ++c->workNumber;
}

PGresult* PgRun(shTransaction* t, const std::string& sql, const PgParams* p) {
    PgConnection* c = t->state->pg->conn;
    PgSettle(c);
    PgCall a(p);
    PGresult* res = nullptr;
    const bool watched = t->mayDispatch && t->whileRunning;
    if (!watched && !shDbThreadCancelSet()) {
        res = PQexecParams(c->conn, sql.c_str(), a.n, a.types, a.values(), a.sizes(), a.formats, 0);
    } else if (PQsendQueryParams(c->conn, sql.c_str(), a.n, a.types, a.values(), a.sizes(), a.formats, 0)) {
        // Serve the callback while the server works; a non-zero answer cancels.
        // A cancel that reaches the server before the statement starts is
        // dropped there, so it is sent again while the statement still runs.
        using Clock = std::chrono::steady_clock;
        bool cancelled = false;
        Clock::time_point cancelSent;
        for (;;) {
            if (!PQconsumeInput(c->conn)) break;
            if (!PQisBusy(c->conn)) break;
            pollfd pfd{PQsocket(c->conn), POLLIN, 0};
            poll(&pfd, 1, 50);
            if (!cancelled && (shDbThreadCancelled() || (watched && t->whileRunning(t) != 0))) {
                cancelled = true;
                cancelSent = Clock::now();
                PgInterrupt(t);
            } else if (cancelled && Clock::now() - cancelSent > std::chrono::milliseconds(500)) {
                cancelSent = Clock::now();
                PgInterrupt(t);
            }
        }
        for (PGresult* r; (r = PQgetResult(c->conn)) != nullptr;) {
            if (res) PQclear(res);
            res = r;
        }
    }
    if (!res) res = PQmakeEmptyPGresult(c->conn, PGRES_FATAL_ERROR);
    ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    bool failed = st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY;
    if (failed && c->implicitWork && PQtransactionStatus(c->conn) == PQTRANS_INERROR) {
        PGresult* r = PQexec(c->conn, "ROLLBACK");
        PQclear(r);
        PgTransactionEnded(c);
    }
    return res;
}

bool PgCommand(shTransaction* t, const std::string& sql, const PgParams* params) {
    PGresult* r = PgRun(t, sql, params);
    ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
    if (!ok) PgFail(t, r);
    PQclear(r);
    return ok;
}

bool PgCreate(shTransaction* t, const char16_t* server, const char16_t* logId, const char16_t* logPassword,
              const char16_t* dbParm) {
    PgState* s = new (std::nothrow) PgState{};
    if (!s) {
        Fail(t, shDbErrMemory, u"Out of memory.");
        return false;
    }
    t->state->pg = s;
    t->dispatch = PgDispatchEntry;
    if (!View(logPassword).empty()) {
        FailUtf8(t, shDbErrOption, kPasswordRefused);
        return false;
    }
    s->server = Trim(View(server));
    s->logId = Trim(View(logId));
    return ParseOptions(t, View(dbParm));
}

void PgConnect(shTransaction* t, const char16_t* database, const char16_t* userId, const char16_t* password,
               const char16_t* lock) {
    PgState* s = t->state->pg;
    if (t->connection) {
        Fail(t, shDbErrUsage, u"Already connected.");
        return;
    }
    // The client library comes with the first connection.
    if (std::string why; !PgLoadLibrary(&why)) {
        FailUtf8(t, shDbErrUnsupported, "The PostgreSQL client library cannot be loaded: " + why);
        return;
    }
    if (!View(password).empty()) {
        FailUtf8(t, shDbErrOption, kPasswordRefused);
        return;
    }
    std::u16string_view db = View(database);
    if (db.find(u'\0') != std::u16string_view::npos) {
        Fail(t, shDbErrUsage, u"Bad connection text.");
        return;
    }
    std::string isolation;
    std::u16string lockText = Trim(View(lock));
    if (text16::EqualNoCase(lockText, u"serializable")) isolation = "SERIALIZABLE";
    else if (text16::EqualNoCase(lockText, u"repeatable read")) isolation = "REPEATABLE READ";
    else if (!lockText.empty() && !text16::EqualNoCase(lockText, u"deferred") &&
             !text16::EqualNoCase(lockText, u"read committed")) {
        Fail(t, shDbErrOption, u"Unknown lock mode \"" + lockText + u"\".");
        return;
    }
    std::string conninfo = ToUtf8(db);
    if (!CheckNoPassword(t, conninfo)) return;
    // The connection text comes last so that what it names holds over the
    // server and login names; the client encoding is always UTF-8.
    std::string host = ToUtf8(s->server);
    std::u16string user16 = Trim(View(userId));
    std::string user = ToUtf8(user16.empty() ? s->logId : user16);
    std::vector<const char*> keys, values;
    if (!host.empty()) keys.push_back("host"), values.push_back(host.c_str());
    if (!user.empty()) keys.push_back("user"), values.push_back(user.c_str());
    keys.push_back("application_name"), values.push_back("lorvantine");
    keys.push_back("dbname"), values.push_back(conninfo.c_str());
    keys.push_back("client_encoding"), values.push_back("UTF8");
    keys.push_back(nullptr), values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string m = conn ? PQerrorMessage(conn) : "out of memory";
        while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
        if (conn) PQfinish(conn);
        FailUtf8(t, -14, m);  // SQLITE_CANTOPEN
        t->status2 = 14;
        return;
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    auto* c = new (std::nothrow) PgConnection{};
    if (!c) {
        PQfinish(conn);
        Fail(t, shDbErrMemory, u"Out of memory.");
        return;
    }
    c->conn = conn;
    c->cancel = PQgetCancel(conn);
    c->isolation = isolation;
    s->conn = c;
    t->connection = c;
    // The text forms the conversions read. Date-times with a zone are read
    // as UTC and zone-less ones written as UTC, so the session's zone is UTC:
    // a timestamptz keeps its instant both ways.
    std::string setup =
        "SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'; SET extra_float_digits = 1; "
        "SET bytea_output = 'hex'; SET standard_conforming_strings = on; SET TimeZone = 'UTC'";
    if (s->readOnly) setup += "; SET default_transaction_read_only = on";
    PGresult* r = PQexec(conn, setup.c_str());
    bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) PgFail(t, r);
    PQclear(r);
    if (!ok) PgDetach(t);
}

void PgDetach(shTransaction* t) {
    if (t->state->pg) PgDropPrefetch(t->state->pg);
    PgState* s = t->state->pg;
    PgEndStatement(t);
    PgEndReuse(t);
    FreeResultColumns(t);
    ReleaseConnection(s->conn);
    s->conn = nullptr;
    t->connection = nullptr;
}

void PgDestroy(shTransaction* t) {
    if (!t->state->pg) return;
    PgDetach(t);
    delete t->state->pg;
    t->state->pg = nullptr;
}

void PgBeginWork(shTransaction* t) {
    if (!PgCheckConnected(t)) return;
    PgConnection* c = t->state->pg->conn;
    if (c->inWork) return;
    if (c->implicitWork) {  // the layer's own transaction becomes the engine's
        c->implicitWork = false;
        c->inWork = true;
        return;
    }
    std::string sql = c->isolation.empty() ? "BEGIN" : "BEGIN ISOLATION LEVEL " + c->isolation;
    if (PgCommand(t, sql)) c->inWork = true;
}

void PgEndWork(shTransaction* t, bool commit) {
    if (!PgCheckConnected(t)) return;
    PgConnection* c = t->state->pg->conn;
    if (PQtransactionStatus(c->conn) == PQTRANS_IDLE) {
        c->inWork = c->implicitWork = false;
        return;
    }
    // Open cursors end here: rows already fetched from the server are still
    // handed out, the next batch reports the end of the unit of work.
    bool ok = PgCommand(t, commit ? "COMMIT" : "ROLLBACK");
    // A failed COMMIT still ends the transaction (the server rolls it back).
    if (ok || PQtransactionStatus(c->conn) == PQTRANS_IDLE) PgTransactionEnded(c);
}

bool PgInWork(const shTransaction* t) {
    if (t->state->pg) PgSettle(t->state->pg->conn);
    const PgConnection* c = t->state->pg->conn;
    return t->connection && c && c->conn && PQtransactionStatus(c->conn) != PQTRANS_IDLE;
}

shTransaction* PgOpenCursorContext(shTransaction* t) {
    if (!PgCheckConnected(t)) return nullptr;
    shTransaction* c = new (std::nothrow) shTransaction{};
    shDbState* s = c ? new (std::nothrow) shDbState{} : nullptr;
    PgState* pg = s ? new (std::nothrow) PgState{} : nullptr;
    shPoolOwner* owner = pg ? shPoolOwnerCreate(t->pool, "shCursorContext") : nullptr;
    if (!owner) {
        delete pg;
        delete s;
        delete c;
        Fail(t, shDbErrMemory, u"Out of memory.");
        return nullptr;
    }
    *pg = PgState{};
    pg->fetchRows = t->state->pg->fetchRows;
    pg->conn = t->state->pg->conn;
    pg->conn->refs++;
    s->pg = pg;
    return SetUpCursorContext(t, c, s, owner, pg->conn);
}

void PgQuery(shTransaction* t, int32_t argument, int64_t* cell) {
    if (!PgCheckConnected(t)) return;
    switch (argument) {
    case 1: {
        // The value the session's last sequence use gave (serial and
        // identity keys); 0 when none was used yet.
        PGresult* r = PgTry(t, "SELECT lastval()", nullptr);
        if (r && PQntuples(r) == 1 && !PQgetisnull(r, 0, 0)) *cell = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
        PQclear(r);
        return;
    }
    case 2: *cell = t->state->rowsAffected; return;
    case 3: *cell = PgInWork(t) ? 1 : 0; return;
    default: Fail(t, shDbErrUnsupported, u"Query: unknown argument."); return;
    }
}

void PgInterrupt(shTransaction* t) {
    PgConnection* c = t->state->pg->conn;
    if (!c || !c->cancel) return;
    char err[256];
    PQcancel(c->cancel, err, sizeof err);
}

int PgQuoteName(shTransaction* t, std::u16string_view name, std::u16string* out) {
    PgConnection* c = t->state->pg->conn;
    if (!c || !c->conn) return -1;
    std::string u = ToUtf8(name);
    char* q = PQescapeIdentifier(c->conn, u.data(), u.size());
    if (!q) {
        FailUtf8(t, shDbErrUsage, PQerrorMessage(c->conn));
        out->clear();
        return 0;
    }
    *out = FromUtf8(q);
    PQfreemem(q);
    return 1;
}

int PgQuoteString(shTransaction* t, std::u16string_view text, std::u16string* out) {
    PgConnection* c = t->state->pg->conn;
    if (!c || !c->conn) return -1;
    std::string u = ToUtf8(text);
    std::string q(u.size() * 2 + 1, '\0');
    int err = 0;
    size_t n = PQescapeStringConn(c->conn, q.data(), u.data(), u.size(), &err);
    if (err) {
        FailUtf8(t, shDbErrUsage, PQerrorMessage(c->conn));
        out->clear();
        return 0;
    }
    q.resize(n);
    *out = FromUtf8(q);
    return 1;
}

// The requests as PostgreSQL answers them (the traits match SQLite's but
// for the binaryhex literal, written as a bytea escape).
void PgDispatchEntry(shTransaction* t) {
    if (!t) return;
    Begin(t);
    t->answer = 0;
    switch (t->request) {
    case shReqRetrieveBindStyle: t->answer = 1; return;  // ":name", rewritten to $n
    case shReqUpdateBindStyle: t->answer = 2; return;    // "?"
    case shReqQuotedTimestamps:
    case shReqQuoteTimestampName:
    case shReqTimestampCheck:
    case shReqBinaryComparable: t->answer = 1; return;  // bytea compares byte by byte
    case shReqProcedureAllowed:  // stored routines run (shDbProcedureCall)
        if (t->argThird) *static_cast<int32_t*>(t->argThird) = 0;
        t->answer = 1;
        return;
    case shReqBinaryHex: BinaryHexLiteral(t, u"'\\x"); return;  // bytea's hex input form
    case shReqReusePrepare: PgReusePrepare(t); return;
    case shReqReuseBind: PgReuseBind(t); return;
    case shReqReuseExecute: PgReuseExecute(t); return;
    case shReqReuseEnd: PgEndReuse(t); return;
    case shReqPostConnect:
    case shReqDateTimeNotInWhere:
    case shReqDecimalLiteral:
    case shReqTimeNotInWhere:
    case shReqNumberText:
    case shReqEngineBindings:
    case shReqBlobConnection:
    case shReqNumbersAsText:
    case shReqGeneral:
        return;
    default:
        Fail(t, shDbErrUnsupported, u"Request #" + FromUtf8(std::to_string(t->request)) + u" is not supported.");
        return;
    }
}

}  // namespace lvdb
