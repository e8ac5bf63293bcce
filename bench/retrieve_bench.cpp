// Retrieve of 1,000,000 rows of five columns (long, two short texts,
// number, datetime) from SQLite into a report's primary buffer, beside
// sqlite3_step reading the same columns on its own.
#include "bench_db.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/item_store.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Times a full retrieve two ways over one database file: through RetrieveDriver into a report, and
// through a bare sqlite3 statement loop. Both report-side benchmarks open one transaction and
// attach it with SetTransObject before retrieving; one builds a new report for each pass, the
// other keeps a single report throughout. Every pass checks its row count against kRows, so a
// short result shows up as an error and not as a fast time.
constexpr int kRows = kBenchRows;
const char16_t* const kQuery = u"SELECT id, name, city, amount, stamp FROM t";

void BM_RetrieveIntoBuffers(benchmark::State& state) {
    const std::u16string& path = BenchDatabasePath();
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    shDbConnect(t, path.c_str(), u"", u"", nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        LXInstance* report = MakeBenchReport(kQuery);
        SetTransObject(report, t);
        state.ResumeTiming();
        int n = RetrieveDriver(report, 0, nullptr);
        if (n != kRows) state.SkipWithError("wrong row count");
        // Tearing down a million rows stays off the clock here, as does building the report above;
        // only RetrieveDriver and the count check are timed.
        state.PauseTiming();
        DestroyRuntime(report);
        state.ResumeTiming();
    }
    shDbRelease(t);
    // Gives a rows-per-second figure: 3 iterations of 1,000,000 rows count as 3,000,000 items.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RetrieveIntoBuffers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RetrieveRawSqliteStep(benchmark::State& state) {
    const std::u16string& path = BenchDatabasePath();
    sqlite3* h = nullptr;
    sqlite3_open(text16::ToUtf8(path).c_str(), &h);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // The same select as kQuery in narrow text; change both together or the two benchmarks no
        // longer read the same columns. Preparing and finalizing the statement fall inside the
        // timed loop.
        sqlite3_prepare_v2(h, "SELECT id, name, city, amount, stamp FROM t", -1, &st, nullptr);
        int64_t sum = 0;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            sum += sqlite3_column_bytes(st, 1);
            // Only the pointer is kept alive for the optimizer; the text is not copied, and SQLite
            // may reuse it at the next step.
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
    const std::u16string& path = BenchDatabasePath();
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    shDbConnect(t, path.c_str(), u"", u"", nullptr);
    LXInstance* report = MakeBenchReport(kQuery);
    SetTransObject(report, t);
    // Untimed first fill, so that the first timed pass already has a full set of rows to replace,
    // like the later ones.
    RetrieveDriver(report, 0, nullptr);
    for (auto _ : state) {
        int n = RetrieveDriver(report, 0, nullptr);
        if (n != kRows) state.SkipWithError("wrong row count");
    }
    // The report goes before the transaction it was attached to.
    DestroyRuntime(report);
    shDbRelease(t);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RetrieveAgainIntoSameReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
