#include "bench_db.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

struct BenchDb {
    std::u16string dir, path;
    BenchDb() {
        dir = shTempDirCreate(u"lvbenchdb");
        path = dir + u"/bench.db";
        sqlite3* db = nullptr;
        sqlite3_open(text16::ToUtf8(path).c_str(), &db);
        sqlite3_exec(db,
                     "pragma journal_mode=off; pragma synchronous=off;"
                     "create table t(id integer primary key, name varchar(20), city varchar(20),"
                     " amount double, stamp datetime); begin",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "insert into t values (?,?,?,?,?)", -1, &ins, nullptr);
        char name[32], city[32], stamp[32];
        for (int i = 1; i <= kBenchRows; ++i) {
            std::snprintf(name, sizeof name, "name%07d", i);
            std::snprintf(city, sizeof city, "city%03d", i % 997);
            std::snprintf(stamp, sizeof stamp, "20%02d-%02d-%02d %02d:%02d:%02d", 10 + i % 15, 1 + i % 12,
                          1 + i % 28, i % 24, i % 60, (i / 60) % 60);
            sqlite3_bind_int64(ins, 1, i);
            sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, city, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, i * 0.25);
            sqlite3_bind_text(ins, 5, stamp, -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~BenchDb() { shTempDirRemove(dir); }
};

}  // namespace

const std::u16string& BenchDatabasePath() {
    static BenchDb db;
    return db.path;
}
