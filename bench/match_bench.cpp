// match() over 1,000,000 row texts with one pattern: through the per-text
// cache of compiled patterns, against the compiled-form call as baseline
// (the pattern compiled once by the caller).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/shr/pattern.h"

namespace {

// Times matching a million short texts against one pattern in two ways. The first compiles the
// pattern before the loop and passes the compiled form; the second hands over the pattern text
// with every row. Both add up the match results, so each call's answer is used.
constexpr int kRows = 1000000;
const char16_t kPattern[] = u"^[A-Z][a-z]+ \\d+$";

std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows(kRows);
    // Every third row starts with a small r, which [A-Z] does not cover, so both outcomes occur:
    // "row 0", "Row 1", "Row 2", "row 3". There are only 20 distinct texts.
    for (int i = 0; i < kRows; ++i)
        rows[size_t(i)] = (i % 3 ? u"Row " : u"row ") + std::u16string(1, char16_t(u'0' + i % 10));
    return rows;
}

void BM_MatchCompiledOnce(benchmark::State& state) {
    const std::vector<std::u16string> rows = Rows();
    // The size is asked for first, so one compile call fits without a retry.
    std::vector<char16_t> compiled(shPatternCompiledSize(kPattern));
    shPatternCompile(compiled.data(), compiled.size(), kPattern);
    for (auto _ : state) {
        int hits = 0;
        for (const std::u16string& r : rows) hits += shPatternMatch(compiled.data(), r.c_str());
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_MatchPerRowText(benchmark::State& state) {
    const std::vector<std::u16string> rows = Rows();
    const std::u16string pattern = kPattern;
    for (auto _ : state) {
        int hits = 0;
        for (const std::u16string& r : rows)
            hits += shPatternMatchText(pattern.data(), pattern.size(), r.data(), r.size());
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

}  // namespace

BENCHMARK(BM_MatchCompiledOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchPerRowText)->Unit(benchmark::kMillisecond);
