// Fetching 1,000,000 rows of five columns (integer, two short texts, double,
// date-time text) from SQLite: through the transaction layer into typed
// values, and with sqlite3_step reading the same columns directly.
#include "bench_db.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/text16.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRows = kBenchRows;
// Both benchmarks address columns by their position in this list, counted from 0: id is 0 and
// amount is 3. A change of order must be carried into both loops.
const char16_t* const kQuery = u"select id, name, city, amount, stamp from t";

void BM_DbFetchRawStep(benchmark::State& state) {
    const std::u16string& path = BenchDatabasePath();
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX drops the connection's own locking, which requires that one thread at a
    // time uses it.
    sqlite3_open_v2(text16::ToUtf8(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string sql = text16::ToUtf8(kQuery);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        int64_t rows = 0, sum = 0;
        double total = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            // Adding the lengths and taking the text pointers makes SQLite deliver both strings,
            // so the baseline does not skip work for columns it has no other use for.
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
    const std::u16string& path = BenchDatabasePath();
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", nullptr, nullptr, nullptr, u"ReadOnly=yes", 0, &t);
    shDbConnect(t, path.c_str(), nullptr, nullptr, nullptr);
    for (auto _ : state) {
        // Each iteration goes through the whole cycle of prepare, describe, execute, fetch and
        // close on one connection; connecting is not timed.
        shDbPrepare(t, kQuery, 0);
        shDbDescribeResult(t, 1, nullptr);
        shDbExecute(t, 0, nullptr);
        // The result columns are looked up again for each cursor, after the describe step, and are
        // then read through the same two pointers for all its rows.
        auto* id = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, 0));
        auto* amount = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, 3));
        int64_t rows = 0, sum = 0;
        double total = 0;
        // Status 0 means that a row has arrived. Both the end of the rows and an error stop the
        // loop, so the two are told apart afterwards.
        for (shDbFetch(t); t->status == 0; shDbFetch(t)) {
            int32_t v;
            // The value is a plain byte buffer, so it is copied out by the size of its type: 4
            // bytes for the integer, 8 for the double.
            std::memcpy(&v, id->value, 4);
            sum += v;
            double d;
            std::memcpy(&d, amount->value, 8);
            total += d;
            ++rows;
        }
        // The status is saved first because it belongs to the last fetch, and closing the cursor
        // is another call on the same transaction.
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
