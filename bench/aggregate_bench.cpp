// Aggregates over 1,000,000 retrieved rows: sum and count over all rows, and
// a two-level grouping (by city, then by id band within a city) with a group
// sum and a group count; beside the same sums computed in plain loops over
// std::vectors of the values.
#include "bench_db.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/group_compute.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/library.h"
#include "core/instance.h"
#include "platform/db/transaction.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The retrieve's order has to follow the group keys: a group ends where its key changes from one
// row to the next, so city, then id, keeps each city and each id band within it in one run of
// rows. The sum over all rows is the first compute, and BM_ReportSumAndCount reads its result from
// aggregate slot 0.
const char16_t* const kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=city dbname=\"t.city\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" retrieve=\"SELECT id, city, amount FROM t ORDER BY city, id\")\n"
    u"group(level=1 header.height=10 trailer.height=10 by=(\"city\"))\n"
    u"group(level=2 header.height=10 trailer.height=10 by=(\"integer(id / 100000)\"))\n"
    u"compute(name=total band=summary x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"sum(amount for all)\")\n"
    u"compute(name=rows band=summary x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"count(id for all)\")\n"
    u"compute(name=citytotal band=trailer.1 x=\"0\" y=\"0\" height=\"16\" width=\"40\""
    u" expression=\"sum(amount for group 1)\")\n"
    u"compute(name=bandrows band=trailer.2 x=\"0\" y=\"0\" height=\"16\" width=\"40\""
    u" expression=\"count(id for group 2)\")\n";

// One report retrieved once for every benchmark of the run.
struct RetrievedReport {
    LXInstance* report = nullptr;
    shTransaction* t = nullptr;
    RetrievedReport() { report = RetrieveCompiledBenchReport(kSource, &t); }
};

// The retrieve runs on the first call, and both report benchmarks share its result. A failed
// retrieve leaves null for the rest of the run, so each caller tests the pointer before its timing
// loop.
LXInstance* Report() {
    static RetrievedReport r;
    return r.report;
}

// The values the plain loops read: amount, and the two group keys as small
// integers, in the retrieved order.
struct Columns {
    std::vector<double> amount;
    std::vector<int32_t> city;
    std::vector<int32_t> band;
    Columns() {
        for (int i = 1; i <= kBenchRows; ++i) {
            amount.push_back(i * 0.25);
        }
        // Ordered by city then id, as the report's rows are.
        std::vector<double> ordered;
        // City 0 holds the multiples of 997 and ids start at 1, so its first id is 997, not 0. The
        // other cities start at their own number: city 5 gets ids 5, 1002, 1999 and so on. This
        // reproduces the order of the select, because the zero-padded city names sort as text in
        // the same order as their numbers.
        for (int c = 0; c < 997; ++c)
            for (int i = c == 0 ? 997 : c; i <= kBenchRows; i += 997) {
                ordered.push_back(i * 0.25);
                city.push_back(c);
                // Integer division gives the same band as the report's integer(id / 100000): id
                // 250000 falls in band 2. Only id 1000000 reaches band 10, and it belongs to city
                // 9.
                band.push_back(i / 100000);
            }
        // From here on, index i means the same row in amount, city and band, which the group loop
        // depends on.
        amount.swap(ordered);
    }
};

const Columns& Values() {
    static Columns c;
    return c;
}

void BM_ReportSumAndCount(benchmark::State& state) {
    LXInstance* report = Report();
    if (report == nullptr) {
        state.SkipWithError("retrieve failed");
        return;
    }
    for (auto _ : state) {
        // The rows stay as they were retrieved, so each iteration measures the recalculation
        // alone.
        RecalcReportAggregates(report);
        benchmark::DoNotOptimize(report->tableData->aggregateValues);
    }
    // The ids add up to n(n + 1) / 2 and each amount is a quarter of its id, so the expected total
    // is 0.25 * 500000500000 = 125000125000. The conversion to double comes before the
    // multiplication because the product of about 10^12 would overflow an int.
    double sum = *static_cast<const double*>(AggregateSlotValue(report->tableData->aggregateValues, 0));
    if (std::abs(sum - 0.25 * (double(kBenchRows) * (kBenchRows + 1) / 2)) > 1) state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_ReportSumAndCount)->Unit(benchmark::kMillisecond);

void BM_VectorSumAndCount(benchmark::State& state) {
    // The first call builds the vectors, so it is made before the loop to keep that work out of
    // the timing.
    const Columns& c = Values();
    for (auto _ : state) {
        double sum = 0;
        int64_t count = 0;
        for (double v : c.amount) {
            sum += v;
            ++count;
        }
        // Without these two uses the compiler could drop the loop, since nothing else reads its
        // results.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_VectorSumAndCount)->Unit(benchmark::kMillisecond);

void BM_ReportTwoLevelGroups(benchmark::State& state) {
    LXInstance* report = Report();
    if (report == nullptr) {
        state.SkipWithError("retrieve failed");
        return;
    }
    // ComputeGroups works on rows that Report() retrieved before the loop, so the database read is
    // not part of the time.
    for (auto _ : state) ComputeGroups(report, false);
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_ReportTwoLevelGroups)->Unit(benchmark::kMillisecond);

void BM_VectorTwoLevelGroups(benchmark::State& state) {
    const Columns& c = Values();
    std::vector<double> citySums;
    std::vector<int64_t> bandCounts;
    for (auto _ : state) {
        // clear() keeps the capacity, so the vectors grow during the first iteration and later
        // ones reuse the memory.
        citySums.clear();
        bandCounts.clear();
        size_t n = c.amount.size();
        double sum = 0;
        int64_t count = 0;
        for (size_t i = 0; i < n; ++i) {
            // The test for i > 0 keeps the first row from looking at index -1. A new city always
            // ends the band as well, because a level 2 group lies inside its level 1 group: going
            // from id 999991 (city 0, band 9) to id 1 (city 1, band 0) closes both.
            bool cityBreak = i > 0 && c.city[i] != c.city[i - 1];
            bool bandBreak = cityBreak || (i > 0 && c.band[i] != c.band[i - 1]);
            // The finished totals are stored before the current row is added, so the row that
            // causes a break counts towards the new group.
            if (bandBreak) {
                bandCounts.push_back(count);
                count = 0;
            }
            if (cityBreak) {
                citySums.push_back(sum);
                sum = 0;
            }
            sum += c.amount[i];
            ++count;
        }
        // No break follows the last row, so its city and band are stored here. That makes 997 city
        // sums and 9971 band counts: ten bands for each city, and band 10 for city 9.
        citySums.push_back(sum);
        bandCounts.push_back(count);
        benchmark::DoNotOptimize(citySums.data());
        benchmark::DoNotOptimize(bandCounts.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_VectorTwoLevelGroups)->Unit(benchmark::kMillisecond);

}  // namespace
