// Sorting and filtering 1,000,000 retrieved rows: the report's sort by one
// key and by two keys and a filter run, beside std::stable_sort of the same
// keys and a plain loop over the same values in std::vectors.
#include "bench_db.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/db_context.h"
#include "data/filter_text.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/library.h"
#include "platform/db/transaction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char16_t* const kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=city dbname=\"t.city\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" retrieve=\"SELECT id, city, amount FROM t ORDER BY id\")\n";

struct SortedReport {
    LXInstance* report = nullptr;
    shTransaction* t = nullptr;
    std::vector<ItemSlot*> fetched;  // the rows in fetch order
    SortedReport() {
        report = RetrieveCompiledBenchReport(kSource, &t);
        if (report == nullptr) return;
        LXDataBuffer* primary = report->tableData->primaryBuffer;
        fetched.assign(primary->rows, primary->rows + primary->rowCount);
    }
    // Fetch order again, every row shown.
    void Restore() {
        SetFilterText(report, u"");
        ApplyFilter(report, 0, 0);
        LXDataBuffer* primary = report->tableData->primaryBuffer;
        std::copy(fetched.begin(), fetched.end(), primary->rows);
    }
};

SortedReport& Report() {
    static SortedReport r;
    return r;
}

void SortReport(benchmark::State& state, const char16_t* keys) {
    SortedReport& r = Report();
    if (r.report == nullptr) {
        state.SkipWithError("no report");
        return;
    }
    SetSortSpec(r.report, keys);
    // One untimed run first: the allocator settles on its sizes for the
    // sort's working arrays (the first run of a process pays page faults).
    r.Restore();
    SortPrimaryRows(r.report, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        r.Restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(SortPrimaryRows(r.report, nullptr));
    }
    SetSortSpec(r.report, u"");
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}

using Plain = BenchPlainRow;

// std::stable_sort of pointers to the plain rows, from fetch order each time.
template <typename Less>
void StableSortBaseline(benchmark::State& state, Less less) {
    const std::vector<Plain> source = BenchPlainRows();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const Plain*> rows;
        for (const Plain& p : source) rows.push_back(&p);
        state.ResumeTiming();
        std::stable_sort(rows.begin(), rows.end(), less);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}

void BM_SortOneKey(benchmark::State& state) {
    SortReport(state, u"amount D");
}
BENCHMARK(BM_SortOneKey)->Unit(benchmark::kMillisecond);

void BM_SortOneKeyBaseline(benchmark::State& state) {
    StableSortBaseline(state, [](const Plain* a, const Plain* b) { return a->amount > b->amount; });
}
BENCHMARK(BM_SortOneKeyBaseline)->Unit(benchmark::kMillisecond);

void BM_SortTwoKeys(benchmark::State& state) {
    SortReport(state, u"city A, amount D");
}
BENCHMARK(BM_SortTwoKeys)->Unit(benchmark::kMillisecond);

void BM_SortTwoKeysBaseline(benchmark::State& state) {
    StableSortBaseline(state, [](const Plain* a, const Plain* b) {
        int c = a->city.compare(b->city);
        return c != 0 ? c < 0 : a->amount > b->amount;
    });
}
BENCHMARK(BM_SortTwoKeysBaseline)->Unit(benchmark::kMillisecond);

// A filter run over every row; with freshBuffer the filter buffer has no
// row array yet (the first filter run of a report), so the run also
// allocates the array for the filtered rows.
void FilterReport(benchmark::State& state, bool freshBuffer) {
    SortedReport& r = Report();
    if (r.report == nullptr) {
        state.SkipWithError("no report");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        r.Restore();
        LXFilterBuffer* filtered = r.report->tableData->filterBuffer;
        if (freshBuffer && filtered != nullptr) filtered->LXDataBuffer::Clear();
        SetFilterText(r.report, u"amount > 125000");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ApplyFilter(r.report, 0, 0));
    }
    r.Restore();
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}

void BM_Filter(benchmark::State& state) {
    FilterReport(state, false);
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_FilterFreshBuffer(benchmark::State& state) {
    FilterReport(state, true);
}
BENCHMARK(BM_FilterFreshBuffer)->Unit(benchmark::kMillisecond);

void BM_FilterBaseline(benchmark::State& state) {
    const std::vector<Plain> source = BenchPlainRows();
    for (auto _ : state) {
        std::vector<const Plain*> shown, out;
        for (const Plain& p : source) (p.amount > 125000 ? shown : out).push_back(&p);
        benchmark::DoNotOptimize(shown.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_FilterBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
