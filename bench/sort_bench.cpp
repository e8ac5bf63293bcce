// Sorting 1,000,000 row pointers with the shared library's sort.
#include "platform/shr/sort.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The sorts are given pointers to these rows. seq keeps a row's starting index, but the comparison
// ignores it, so rows of equal value tie.
struct BenchRow {
    double value;
    int seq;
};

int CompareValues(const void* a, const void* b, void*) {
    double x = static_cast<const BenchRow*>(a)->value, y = static_cast<const BenchRow*>(b)->value;
    // Subtracting the two tests gives -1, 0 or 1: 2.5 against 2.0 is 1 - 0 = 1, where a difference
    // cast to int would give 0.
    return (x > y) - (x < y);
}

void BM_SortRowsLarge(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::mt19937 rng(1);
    std::vector<BenchRow> rows(n);
    // A million rows share 100,000 possible values, about ten rows to each, so ties are common.
    for (size_t i = 0; i < n; ++i) rows[i] = BenchRow{double(rng() % 100000), int(i)};
    std::vector<void*> original;
    for (auto& r : rows) original.push_back(&r);
    std::vector<void*> work;
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the shuffled order untimed; without it, later rounds would sort sorted
        // pointers.
        work = original;
        state.ResumeTiming();
        shSortRowsLarge(work.data(), work.size(), CompareValues, nullptr);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortRowsLarge)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SortRowsSmall(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::mt19937 rng(2);
    std::vector<BenchRow> rows(n);
    // Values span the generator's full 32 bits, so ties are rare here.
    for (size_t i = 0; i < n; ++i) rows[i] = BenchRow{double(rng()), int(i)};
    std::vector<void*> original;
    for (auto& r : rows) original.push_back(&r);
    std::vector<void*> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = original;
        state.ResumeTiming();
        shSortRows(work.data(), work.size(), CompareValues, nullptr);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_SortRowsSmall)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
