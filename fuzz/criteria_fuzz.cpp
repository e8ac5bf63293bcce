// Fuzz target: any bytes as the text of a query criteria cell (the first
// byte picks the column's class and whether a criterion came before). A
// cell is refused or parsed; a parsed cell's SQL condition, put into a
// select, is one statement that reads nothing but the criteria's own table:
// typed text never becomes SQL of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "data/criteria.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Reads of any table but t, and anything but reading, selecting and calling
// functions, are what no criterion may do.
int OnlyTableT(void*, int action, const char* a, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_READ:
        return a != nullptr && std::strcmp(a, "t") == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

struct Database {
    sqlite3* db = nullptr;
    Database() {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
            sqlite3_exec(db, "CREATE TABLE t(c INTEGER, d TEXT, e TEXT); CREATE TABLE secret(v TEXT);", nullptr,
                         nullptr, nullptr) != SQLITE_OK) {
            std::abort();
        }
        sqlite3_set_authorizer(db, OnlyTableT, nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    static Database database;
    static shPool* pool = shPoolCreateSized("criteria_fuzz");
    const int kinds[3] = {2, 1, 3};  // number, string, datetime columns
    const size_t column = data[0] % 3;
    const bool hasPrevious = (data[0] & 0x80) != 0;
    std::u16string text = text16::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    CriteriaCell cell;
    if (ParseCriteriaCell(pool, text, CriteriaClassOf(kinds[column]), hasPrevious, &cell) != 0) return 0;
    CriteriaGrid grid;
    grid.columns = {{u"c", kinds[0], 1}, {u"d", kinds[1], 2}, {u"e", kinds[2], 3}};
    grid.rows.resize(1);
    grid.rows[0].resize(column + 1);
    grid.rows[0][column] = cell;
    std::u16string where;
    if (!BuildCriteriaWhereSql(nullptr, grid, &where)) return 0;
    std::string sql = "SELECT c FROM t WHERE " + text16::ToUtf8(where);
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(database.db, sql.c_str(), int(sql.size()), &statement, &tail);
    if (rc == SQLITE_AUTH) std::abort();  // the condition reached another table
    if (rc == SQLITE_OK) {
        while (tail != nullptr && (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r')) ++tail;
        if (tail != nullptr && *tail != '\0') std::abort();  // a second statement followed
        while (sqlite3_step(statement) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(statement);
    return 0;
}
