// The row layout over 1,000,000 retrieved rows grouped two levels deep,
// printed on pages (every y, height and page number and the page table),
// beside a plain loop that adds the same row heights with page wrapping
// over a std::vector.
#include "bench_db.h"
#include "data/paging.h"
#include "core/instance.h"
#include "paint/row_layout.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char16_t* const kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=city dbname=\"t.city\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" retrieve=\"SELECT id, city, amount FROM t ORDER BY city, id\")\n"
    u"group(level=1 header.height=10 trailer.height=10 by=(\"city\") newpage=yes)\n"
    u"group(level=2 header.height=10 trailer.height=10 by=(\"integer(id / 100000)\"))\n";

LXInstance* Report() {
    static LXInstance* report = [] {
        shTransaction* t = nullptr;
        LXInstance* in = RetrieveCompiledBenchReport(kSource, &t);
        if (in != nullptr) {
            in->screenPixelsPerInchY = in->pixelsPerInchY = 96;
            EnsurePagingState(in)->printablePageHeight = 1000;
            in->SetFlag2(lxFlag2Printing, true);
        }
        return in;
    }();
    return report;
}

void BM_RowLayoutPrinted(benchmark::State& state) {
    LXInstance* in = Report();
    if (in == nullptr) {
        state.SkipWithError("no report");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ComputeRowLayout(in, false));
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_RowLayoutPrinted)->Unit(benchmark::kMillisecond);

// Baseline: y and page of every row from a vector of heights.
void BM_RowLayoutPlainLoop(benchmark::State& state) {
    std::vector<int32_t> heights(kBenchRows, 20), y(kBenchRows), page(kBenchRows);
    for (auto _ : state) {
        int32_t at = 0, pos = 0, pages = 0;
        for (size_t r = 0; r < heights.size(); ++r) {
            if (pos + heights[r] > 1000) {
                at += 1000 - pos;
                pos = 0;
                ++pages;
            }
            y[r] = at;
            page[r] = pages + 1;
            at += heights[r];
            pos += heights[r];
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(page.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_RowLayoutPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
