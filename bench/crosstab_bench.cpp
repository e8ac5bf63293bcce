// The crosstab calculation over 1,000,000 retrieved rows: the sum of amount
// per city (997 result rows) and year (15 column groups), beside a plain
// std::unordered_map group-by of the same values in std::vectors.
#include "bench_db.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_compute.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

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
    std::vector<ItemSlot*> rows(buffer->rows, buffer->rows + buffer->rowCount);
    for (auto _ : state) {
        CrosstabCalc* calc =
            BeginCrosstabCalc(report, nullptr, crosstabModeCells, u"year(stamp)", u"city", u"sum(amount for crosstab)");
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

struct CityYearHash {
    size_t operator()(const std::pair<std::string, int>& k) const {
        return std::hash<std::string>()(k.first) * 31 + size_t(k.second);
    }
};

void BM_CrosstabSumPerCityAndYearBaseline(benchmark::State& state) {
    const std::vector<BenchPlainRow> source = BenchPlainRows();
    for (auto _ : state) {
        std::unordered_map<std::pair<std::string, int>, double, CityYearHash> cells;
        for (const BenchPlainRow& p : source) cells[{p.city, 2010 + p.id % 15}] += p.amount;
        benchmark::DoNotOptimize(cells.size());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_CrosstabSumPerCityAndYearBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
