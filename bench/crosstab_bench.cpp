// The crosstab calculation over 1,000,000 retrieved rows: the sum of amount
// per city (997 result rows) and year (15 column groups), beside a plain
// std::unordered_map group-by of the same values in std::vectors; and a
// crosstab report with 50 column keys retrieved from the select and
// calculated, beside SQLite's own GROUP BY of the same cells.
#include "bench_db.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "control/control_window.h"
#include "data/db_context.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_compute.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// No group or compute is declared here: the crosstab's row, column and value expressions are
// passed to BeginCrosstabCalc, and they refer to city, stamp and amount by the names given in this
// table.
const char16_t* const kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=city dbname=\"t.city\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=datetime name=stamp dbname=\"t.stamp\")\n"
    u" retrieve=\"SELECT id, city, amount, stamp FROM t ORDER BY id\")\n";

struct CrosstabReport {
    LXInstance* report = nullptr;
    shTransaction* t = nullptr;
    CrosstabReport() { report = RetrieveCompiledBenchReport(kSource, &t); }
};

// The report is retrieved on the first call and kept, so the library can call the benchmark
// function repeatedly without reading the database again.
CrosstabReport& Report() {
    static CrosstabReport r;
    return r;
}

void BM_CrosstabSumPerCityAndYear(benchmark::State& state) {
    LXInstance* report = Report().report;
    if (report == nullptr) {
        state.SkipWithError("no report");
        return;
    }
    LXDataBuffer* buffer = report->tableData->primaryBuffer;
    // Copies the row pointers, not the rows, once and outside the timing. The items still belong
    // to the report's primary buffer.
    std::vector<ItemSlot*> rows(buffer->rows, buffer->rows + buffer->rowCount);
    for (auto _ : state) {
        // A new calculation is begun in every iteration, so the time covers preparing the three
        // expressions as well as going through the rows.
        CrosstabCalc* calc =
            BeginCrosstabCalc(report, nullptr, crosstabModeCells, u"year(stamp)", u"city", u"sum(amount for crosstab)");
        // The inserted data fixes both sizes: cities come from id % 997 and years run from 2010 to
        // 2024. As 997 and 15 share no factor, every city meets every year, which makes 997 * 15 =
        // 14955 cells. The calculation is ended on this path too, before the loop is left.
        if (calc == nullptr || ComputeCrosstabCells(calc, rows.data(), int32_t(rows.size())) != 0 ||
            calc->resultRowCount != 997 || calc->columnGroupCount != 15) {
            EndCrosstabCalc(calc);
            state.SkipWithError("unexpected crosstab");
            break;
        }
        EndCrosstabCalc(calc);
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_CrosstabSumPerCityAndYear)->Unit(benchmark::kMillisecond);

// Standard C++ has no hash for std::pair, so the map needs its own. Both parts of the key go in,
// since 15 years share each city name.
struct CityYearHash {
    size_t operator()(const std::pair<std::string, int>& k) const {
        return std::hash<std::string>()(k.first) * 31 + size_t(k.second);
    }
};

void BM_CrosstabSumPerCityAndYearBaseline(benchmark::State& state) {
    const std::vector<BenchPlainRow> source = BenchPlainRows();
    for (auto _ : state) {
        std::unordered_map<std::pair<std::string, int>, double, CityYearHash> cells;
        // The year is worked out from the id in the way the database's stamps were made: id 7
        // gives 2017. A cell starts at 0 the first time its key is used, so no separate insert is
        // needed.
        for (const BenchPlainRow& p : source) cells[{p.city, 2010 + p.id % 15}] += p.amount;
        benchmark::DoNotOptimize(cells.size());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_CrosstabSumPerCityAndYearBaseline)->Unit(benchmark::kMillisecond);

// The 50 column keys: id modulo 50, one value column each.
std::u16string FiftyKeyCrosstab() {
    std::u16string columns, data;
    // The keys in the crosstab data and the declared columns are built in the same loop so that
    // their order agrees: k0 goes with key 0, up to k49 with key 49. The separator is put before
    // every key but the first.
    for (int k = 0; k < 50; ++k) {
        std::u16string n = text16::FromUtf8(std::to_string(k));
        columns += u" column=(type=number name=k" + n + u" dbname=\"k" + n + u"\")\n";
        data += (k > 0 ? u"~t" : u"") + n;
    }
    // The select returns three columns, city, k and amount, while the table declares the result's
    // shape: city and fifty value columns. The names in the crosstab's columns, rows and values
    // refer to the select.
    return u"release 10;\nlorvantine(units=1 processing=4)\nheader(height=20)\ndetail(height=20)\n"
           u"table(column=(type=char(20) name=city dbname=\"city\")\n" +
           columns + u" retrieve=\"SELECT city, id % 50 AS k, amount FROM t\" crosstabdata=\"" + data +
           u"\")\ncrosstab(band=foreground columns=\"k\" rows=\"city\" values=\"sum(amount for crosstab)\")\n";
}

// Retrieves the select's 1,000,000 rows into the crosstab's source and
// calculates the 997 x 50 cells.
void BM_CrosstabReportFiftyColumnKeys(benchmark::State& state) {
    shTransaction* t = nullptr;
    std::u16string source = FiftyKeyCrosstab();
    // The library has to be attached before the first report is compiled.
    AttachBenchLibrary();
    LXHostContext host{1};
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source.c_str(), error, &host, 0);
    if (report == nullptr || RunWindowlessSetup(report) == 0) {
        state.SkipWithError("no report");
        return;
    }
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    // Asking for the path builds the database if no earlier benchmark did, and this happens before
    // the timing starts.
    shDbConnect(t, BenchDatabasePath().c_str(), u"", u"", nullptr);
    SetTransObject(report, t);
    for (auto _ : state) {
        // Every city has amounts for key 0: its cell is never null.
        double cell = 0;
        // The retrieve returns the result rows, one per city, not the 1,000,000 source rows. One
        // cell is then read back so that a result with the right row count but no values also
        // fails. As 997 and 50 share no factor, each city's ids pass through all fifty keys.
        if (RetrieveDriver(report, 0, nullptr) != 997 ||
            GetItemTyped(report, bufferPrimary, 2, 1, 2, &cell, 0) != 0 || cell <= 0) {
            state.SkipWithError("unexpected crosstab");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
    // The report goes before the connection it retrieves through, and while the host context on
    // the stack is still alive.
    lxDestroyInstance(report);
    shDbRelease(t);
}
BENCHMARK(BM_CrosstabReportFiftyColumnKeys)->Unit(benchmark::kMillisecond);

// SQLite computes the same 997 x 50 sums with GROUP BY; every result row is
// stepped through.
void BM_CrosstabReportFiftyColumnKeysGroupByBaseline(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(text16::ToUtf8(BenchDatabasePath()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        // Prepared inside the loop, so SQLite's parsing and planning count in the time. GROUP BY
        // 1, 2 refers to the first two result columns.
        sqlite3_prepare_v2(db, "SELECT city, id % 50, SUM(amount) FROM t GROUP BY 1, 2", -1, &s, nullptr);
        int cells = 0;
        double total = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++cells;
            // Reading the sum makes each row deliver its value instead of just being counted.
            total += sqlite3_column_double(s, 2);
        }
        sqlite3_finalize(s);
        // All 49850 combinations occur in the data. The statement is already finalized here, so
        // leaving the loop on a mismatch leaves nothing open on the connection.
        if (cells != 997 * 50) {
            state.SkipWithError("unexpected cells");
            break;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
    sqlite3_close(db);
}
BENCHMARK(BM_CrosstabReportFiftyColumnKeysGroupByBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
