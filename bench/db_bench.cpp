// Fetching 1,000,000 rows of five columns (integer, two short texts, double,
// date-time text) from SQLite: through the transaction layer into typed
// values, and with sqlite3_step reading the same columns directly.
#include "platform/db/transaction.h"
#include "platform/shr/files.h"
#include "platform/shr/list.h"
#include "platform/shr/text16.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRows = 1000000;
const char16_t* const kQuery = u"select id, name, city, amount, stamp from t";

// The database file, built once per process and removed at exit.
struct BenchDb {
    std::u16string dir, path;
    BenchDb() {
        dir = shTempDirCreate(u"lvdbbench");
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
        for (int i = 1; i <= kRows; ++i) {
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

const BenchDb& Db() {
    static BenchDb db;
    return db;
}

void BM_DbFetchRawStep(benchmark::State& state) {
    const BenchDb& b = Db();
    sqlite3* db = nullptr;
    sqlite3_open_v2(text16::ToUtf8(b.path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string sql = text16::ToUtf8(kQuery);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        int64_t rows = 0, sum = 0;
        double total = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            sum += sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 2);
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
            total += sqlite3_column_double(st, 3);
            benchmark::DoNotOptimize(sqlite3_column_text(st, 4));
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        if (rows != kRows) state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DbFetchRawStep)->Unit(benchmark::kMillisecond);

void BM_DbFetchLayer(benchmark::State& state) {
    const BenchDb& b = Db();
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", nullptr, nullptr, nullptr, u"ReadOnly=yes", 0, &t);
    shDbConnect(t, b.path.c_str(), nullptr, nullptr, nullptr);
    for (auto _ : state) {
        shDbPrepare(t, kQuery, 0);
        shDbDescribeResult(t, 1, nullptr);
        shDbExecute(t, 0, nullptr);
        auto* id = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, 0));
        auto* amount = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, 3));
        int64_t rows = 0, sum = 0;
        double total = 0;
        for (shDbFetch(t); t->status == 0; shDbFetch(t)) {
            int32_t v;
            std::memcpy(&v, id->value, 4);
            sum += v;
            double d;
            std::memcpy(&d, amount->value, 8);
            total += d;
            ++rows;
        }
        int32_t end = t->status;
        shDbCloseCursor(t);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        if (end != shDbNoRow || rows != kRows) {
            state.SkipWithError(text16::ToUtf8(t->errorText).c_str());
            break;
        }
    }
    shDbRelease(t);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DbFetchLayer)->Unit(benchmark::kMillisecond);

}  // namespace
