// Gathering a graph's data from 1,000,000 retrieved rows: the points of a
// sum per city (the rows sorted by city, the sum computed per run of equal
// cities) and one point per row, beside std::stable_sort with a summing
// pass and a plain loop over the same values in std::vectors.
#include "bench_db.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "graph/graph_recorder.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "objects/graph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times building chart data for the two graphs of one report, which is compiled and retrieved once
// and then shared. The graphs are found by their position in the summary band, so their order in
// this source text must agree with the index each benchmark passes to Gather. Every iteration
// drops the graph's data, builds it again and checks the number of points in the first series. The
// baselines do comparable work on plain rows loaded before their loops.
const char16_t* const kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=200)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=city dbname=\"t.city\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" retrieve=\"SELECT id, city, amount FROM t ORDER BY id\")\n"
    u"graph(band=summary x=\"0\" y=\"0\" height=\"200\" width=\"300\" category=\"city\" "
    u"values=\"sum(amount for graph)\")\n"
    u"graph(band=summary x=\"0\" y=\"0\" height=\"200\" width=\"300\" category=\"id\" values=\"amount\")\n";

struct GraphReport {
    LXInstance* report = nullptr;
    shTransaction* t = nullptr;
    // The default initializers above run first, so both pointers are null before the call fills
    // them.
    GraphReport() { report = RetrieveCompiledBenchReport(kSource, &t); }
};

// The static is built on the first call, which Gather makes before its timed loop; the second
// graph benchmark reuses the same rows.
GraphReport& Report() {
    static GraphReport r;
    return r;
}

// n counts from zero along the summary band's list and must land on a graph, because the cast
// below checks nothing.
void Gather(benchmark::State& state, int n, size_t expectedPoints) {
    GraphReport& r = Report();
    if (r.report == nullptr) {
        state.SkipWithError("no report");
        return;
    }
    GobDefinition* record = r.report->summaryBand->firstGob;
    for (int i = 0; i < n && record != nullptr; ++i) record = record->next;
    auto* graph = static_cast<GraphDefinition*>(record);
    LXGraphGob gob(r.report, graph);
    for (auto _ : state) {
        // Drops the previous iteration's data so that each pass gathers from the rows again; the
        // cost of freeing is part of the measured time.
        FreeGraphData(r.report, graph);
        auto* chart = static_cast<RecordingGraph*>(gob.BuildGraphData(200, 300, nullptr));
        // A wrong point count ends the run with an error, so a faulty chart cannot pass as a fast
        // one. SkipWithError does not leave the loop by itself, hence the break.
        if (chart == nullptr || chart->series.empty() || chart->series[0].points.size() != expectedPoints) {
            state.SkipWithError("unexpected chart");
            break;
        }
    }
    // Frees the last chart, also after a break.
    FreeGraphData(r.report, graph);
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}

using Plain = BenchPlainRow;

void BM_GraphSumPerCategory(benchmark::State& state) {
    // The first graph, with one point for each of the 997 distinct cities.
    Gather(state, 0, 997);
}
BENCHMARK(BM_GraphSumPerCategory)->Unit(benchmark::kMillisecond);

void BM_GraphSumPerCategoryBaseline(benchmark::State& state) {
    const std::vector<Plain> source = BenchPlainRows();
    for (auto _ : state) {
        // Filled again in every iteration, since sorting an already sorted vector would measure
        // something else. Pointers keep the sort from moving whole rows.
        std::vector<const Plain*> rows;
        for (const Plain& p : source) rows.push_back(&p);
        std::stable_sort(rows.begin(), rows.end(), [](const Plain* a, const Plain* b) { return a->city < b->city; });
        std::vector<std::pair<std::string, double>> points;
        for (const Plain* p : rows) {
            // Equal cities are adjacent after the sort, so comparing with the last point is
            // enough: cities A, A, B open two points, and the second A adds to the first.
            if (points.empty() || points.back().first != p->city) points.push_back({p->city, 0.0});
            points.back().second += p->amount;
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_GraphSumPerCategoryBaseline)->Unit(benchmark::kMillisecond);

void BM_GraphPointPerRow(benchmark::State& state) {
    Gather(state, 1, size_t(kBenchRows));
}
BENCHMARK(BM_GraphPointPerRow)->Unit(benchmark::kMillisecond);

void BM_GraphPointPerRowBaseline(benchmark::State& state) {
    const std::vector<Plain> source = BenchPlainRows();
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> points;
        points.reserve(source.size());
        // Both parts become text; to_string writes a double with six decimals, so 0.25 is stored
        // as "0.250000".
        for (const Plain& p : source) points.push_back({std::to_string(p.id), std::to_string(p.amount)});
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_GraphPointPerRowBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
