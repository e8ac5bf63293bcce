// Identity read-back: the value a column got in the row the last INSERT on
// the connection made, found by its rowid.
#include "platform/db/pg_internal.h"
#include "platform/db/sqltext.h"

using namespace lvdb;

namespace {

// A name as the engine passes it (quoted or plain) back to its plain form.
std::u16string PlainName(std::u16string_view name) {
    if (name.size() >= 2) {
        char16_t open = name.front(), close = name.back();
        if ((open == u'"' && close == u'"') || (open == u'`' && close == u'`')) {
            std::u16string out;
            for (size_t i = 1; i + 1 < name.size(); ++i) {
                out.push_back(name[i]);
                if (name[i] == open && i + 2 < name.size() && name[i + 1] == open) ++i;
            }
            return out;
        }
        if (open == u'[' && close == u']') return std::u16string(name.substr(1, name.size() - 2));
    }
    return std::u16string(name);
}

}  // namespace

void shDbFetchIdentity(shTransaction* t, void* buffer, int32_t bufferSize, int32_t dbType,
                       const char16_t* table, const char16_t* column, int32_t decimals,
                       int32_t* found) {
    if (found) *found = 0;
    if (!t) return;
    Begin(t);
    if (IsPg(t)) return PgFetchIdentity(t, buffer, bufferSize, dbType, table, column, decimals, found);
    if (!CheckConnected(t)) return;
    if (!buffer || bufferSize <= 0 || !table || !column || !found) {
        Fail(t, shDbErrUsage, u"Identity read-back: missing argument.");
        return;
    }
    sqlite3* db = t->state->conn->db;
    sqlite3_int64 rowid = sqlite3_last_insert_rowid(db);
    if (rowid == 0) return;  // nothing inserted on this connection
    std::u16string qTable, qColumn;
    if (!shDbQuoteName(t, PlainName(table), &qTable) || !shDbQuoteName(t, PlainName(column), &qColumn))
        return;
    std::u16string sql = u"SELECT " + qColumn + u" FROM " + qTable + u" WHERE rowid = ?";
    sqlite3_stmt* stmt = PrepareOne(t, sql);
    if (!stmt) return;
    sqlite3_bind_int64(stmt, 1, rowid);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_NULL && ConvertInto(t, stmt, 0, dbType, decimals, buffer, bufferSize)) *found = 1;
    } else if (rc != SQLITE_DONE) {
        FailDb(t, db);
    }
    sqlite3_finalize(stmt);
}
