// What the database's catalog says about described result columns and their
// tables: the table column a result reads, whether the database assigns its
// value or computes it (a generated column), and a table's primary key. Names travel as bound values.
#include "platform/db/db_internal.h"
#include "platform/db/pg_internal.h"
#include "platform/db/sqltext.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"

#include <string>
#include <vector>

using namespace lvdb;

namespace {

char16_t* SqliteKeyColumns(shTransaction* t, std::u16string_view owner, std::u16string_view table) {
    sqlite3* db = t->state->conn->db;
    const char* sql = owner.empty() ? "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"
                                    : "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        FailDb(t, db);
        return nullptr;
    }
    std::string tableText = ToUtf8(table), ownerText = ToUtf8(owner);
    sqlite3_bind_text(stmt, 1, tableText.data(), int(tableText.size()), SQLITE_STATIC);
    if (!owner.empty()) sqlite3_bind_text(stmt, 2, ownerText.data(), int(ownerText.size()), SQLITE_STATIC);
    std::vector<std::u16string> names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        names.push_back(FromUtf8(p ? p : ""));
    }
    if (rc != SQLITE_DONE) {
        // An unknown schema is no error here: the table has no key we know of.
        sqlite3_finalize(stmt);
        return nullptr;
    }
    sqlite3_finalize(stmt);
    return NameList(t, names);
}

// Whether the table's column is generated (hidden 2 or 3 in the extended
// table information): SQLite computes it and refuses values written to it.
bool SqliteGeneratedColumn(sqlite3* db, const char* schema, const char* table, const char* column) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT hidden FROM pragma_table_xinfo(?1, ?2) WHERE name = ?3", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, schema ? schema : "main", -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 3, column, -1, SQLITE_STATIC);
    bool generated = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        int hidden = sqlite3_column_int(stmt, 0);
        generated = hidden == 2 || hidden == 3;
    }
    sqlite3_finalize(stmt);
    return generated;
}

}  // namespace

namespace lvdb {

char16_t* NameList(shTransaction* t, const std::vector<std::u16string>& names) {
    if (names.empty()) return nullptr;
    std::u16string block;
    for (const std::u16string& n : names) {
        block += n;
        block.push_back(0);
    }
    auto* out = static_cast<char16_t*>(shPoolAlloc(t->pool, (block.size() + 1) * sizeof(char16_t), t->owner));
    if (!out) {
        Fail(t, shDbErrMemory, u"Out of memory.");
        return nullptr;
    }
    block.copy(out, block.size());
    out[block.size()] = 0;
    return out;
}

bool MayAddNulls(std::u16string_view sql) {
    for (std::u16string_view word : {u"LEFT", u"RIGHT", u"FULL", u"OUTER", u"UNION"})
        if (shSqlFindKeyword(word, sql) >= 0) return true;
    return false;
}

bool ColumnDetails(shTransaction* t) {
    sqlite3* db = t->state->conn->db;
    sqlite3_stmt* stmt = t->state->stmt;
    const char* sqlText = sqlite3_sql(stmt);
    const std::u16string sql = FromUtf8(sqlText ? sqlText : "");
    const bool addsNulls = MayAddNulls(sql);
    int i = 0;
    for (void* v = shListFirst(t->resultColumns); !shListAtEnd(t->resultColumns); v = shListNext(t->resultColumns), ++i) {
        auto* c = static_cast<shResultColumn*>(v);
        c->notNull = 0;
        const char* origin = sqlite3_column_origin_name(stmt, i);
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* schema = sqlite3_column_database_name(stmt, i);
        if (!origin || !table) continue;
        c->originName = shPoolStrDup(t->pool, FromUtf8(origin), t->owner);
        if (!c->originName) {
            Fail(t, shDbErrMemory, u"Out of memory.");
            return false;
        }
        int notNull = 0, autoIncrement = 0;
        if (sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, &notNull, nullptr,
                                          &autoIncrement) == SQLITE_OK) {
            c->identity = autoIncrement ? 1 : 0;
            c->readOnly = SqliteGeneratedColumn(db, schema, table, origin) ? 1 : 0;
            // A column read through a view names a table the statement does
            // not: the view may join it outwardly.
            if (notNull && !addsNulls && shSqlFindKeyword(FromUtf8(table), sql) >= 0) c->notNull = 1;
        }
    }
    return true;
}

}  // namespace lvdb

char16_t* shDbKeyColumns(shTransaction* t, const char16_t* owner, const char16_t* table) {
    if (!t) return nullptr;
    Begin(t);
    if (!table || !*table) {
        Fail(t, shDbErrUsage, u"No table named.");
        return nullptr;
    }
    std::u16string_view o = owner ? std::u16string_view(owner) : std::u16string_view();
    if (IsPg(t)) return PgCheckConnected(t) ? PgKeyColumns(t, o, table) : nullptr;
    if (!CheckConnected(t)) return nullptr;
    return SqliteKeyColumns(t, o, table);
}

void shDbFreeKeyColumns(shTransaction* t, char16_t* names) {
    if (t && names) shPoolFree(t->pool, names);
}
