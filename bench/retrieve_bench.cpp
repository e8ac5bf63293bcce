// Retrieve of 1,000,000 rows of five columns (long, two short texts,
// number, datetime) from SQLite into a report's primary buffer, beside
// sqlite3_step reading the same columns on its own.
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/item_store.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "host/instance.h"
#include "host/instance_registry.h"
#include "platform/db/transaction.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRows = 1000000;
const char16_t* const kQuery = u"SELECT id, name, city, amount, stamp FROM t";

struct RetrieveDb {
    std::u16string dir, path;
    RetrieveDb() {
        dir = shTempDirCreate(u"lvretrievebench");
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
    ~RetrieveDb() { shTempDirRemove(dir); }
};

RetrieveDb& Db() {
    static RetrieveDb db;
    return db;
}

LXInstance* MakeBenchReport() {
    shPool* pool = shPoolCreateSized("retrieve bench");
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    std::memcpy(instance->signature, "qlx", 4);
    instance->pool = pool;
    instance->creationStyle = lxCreateWindowless;
    auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
    const uint8_t types[] = {itemLong, itemString, itemString, itemNumber, itemDateTime};
    table->slotCount = 6;
    table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * 6));
    table->columns[0].type = 16;
    for (int i = 1; i <= 5; ++i) {
        table->columns[i].type = types[i - 1];
        table->columns[i].id = i;
    }
    table->selectText = shPoolStrDup(pool, kQuery);
    table->dataSource = 2;
    instance->tableData = table;
    RegisterLiveInstance(instance);
    RunWindowlessSetup(instance);
    return instance;
}

void BM_RetrieveIntoBuffers(benchmark::State& state) {
    RetrieveDb& db = Db();
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    shDbConnect(t, db.path.c_str(), u"", u"", nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        LXInstance* report = MakeBenchReport();
        SetTransObject(report, t);
        state.ResumeTiming();
        int n = RetrieveDriver(report, 0, nullptr);
        if (n != kRows) state.SkipWithError("wrong row count");
        state.PauseTiming();
        DestroyRuntime(report);
        state.ResumeTiming();
    }
    shDbRelease(t);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RetrieveIntoBuffers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RetrieveRawSqliteStep(benchmark::State& state) {
    RetrieveDb& db = Db();
    sqlite3* h = nullptr;
    sqlite3_open(text16::ToUtf8(db.path).c_str(), &h);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT id, name, city, amount, stamp FROM t", -1, &st, nullptr);
        int64_t sum = 0;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            sum += sqlite3_column_bytes(st, 1);
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
            sum += sqlite3_column_bytes(st, 2);
            benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 4));
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        if (rows != kRows) state.SkipWithError("wrong row count");
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RetrieveRawSqliteStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// The same retrieve again into the same report: the rows of the previous
// retrieve are freed first and their memory is used again.
void BM_RetrieveAgainIntoSameReport(benchmark::State& state) {
    RetrieveDb& db = Db();
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    shDbConnect(t, db.path.c_str(), u"", u"", nullptr);
    LXInstance* report = MakeBenchReport();
    SetTransObject(report, t);
    RetrieveDriver(report, 0, nullptr);
    for (auto _ : state) {
        int n = RetrieveDriver(report, 0, nullptr);
        if (n != kRows) state.SkipWithError("wrong row count");
    }
    DestroyRuntime(report);
    shDbRelease(t);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RetrieveAgainIntoSameReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
