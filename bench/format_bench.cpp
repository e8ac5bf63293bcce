// Display formatting throughput: 1,000,000 numbers and 1,000,000 dates per
// iteration. The "_full" cases turn the formatters' short cuts off, for the
// same work by the full paths in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"

namespace {

// Times turning binary values into char16_t text with one compiled format per benchmark. Each
// benchmark compiles its format and fills an array of values before the timed loop, so an
// iteration holds only the formatting calls and a small sum over their output. The formatters'
// short-cut setting is shared state outside the benchmarks; a scoped guard changes it for one run
// and puts it back, so the order of the cases does not matter.
constexpr int kRows = 1000000;

// The formatters' short cuts on or off while a benchmark runs.
struct ShortCuts {
    // What the set call returned, handed back to it by the destructor.
    bool before;
    // Must be held in a named local: a temporary would restore the old setting before the loop
    // starts.
    explicit ShortCuts(bool on) : before(shFormatSetShortCuts(on)) {}
    ~ShortCuts() { shFormatSetShortCuts(before); }
};

// Tries the compiler with a small buffer and enlarges it for as long as it answers
// shFormatTooSmall; any other result ends the loop. The vector comes back at its full grown size,
// so its size is not the length of the compiled form.
std::vector<char16_t> CompileFormat(int (*compiler)(char16_t*, size_t, const char16_t*),
                                    const char16_t* text) {
    std::vector<char16_t> buf(8);
    while (compiler(buf.data(), buf.size(), text) == shFormatTooSmall)
        buf.resize(buf.size() + shFormatGrowBy);
    return buf;
}

// Sevenths (17 digits), or quarters (a few digits) with quarters != 0.
void BM_FormatNumbers(benchmark::State& state, const char16_t* format, int quarters = 0, bool shortCuts = true) {
    const std::vector<char16_t> f = CompileFormat(shFormatCompileNumber, format);
    std::vector<double> values(kRows);
    // The product reaches about 7.9e9, hence the 64-bit cast. 7919 and 2000003 share no factor, so
    // no value repeats in the million rows. The results run from -142857.14 to about 142857.43: i
    // = 1 gives (7919 - 1000000) / 7 = -141725.857... Quarters are exact in binary and end at
    // 249999.75.
    for (int i = 0; i < kRows; ++i)
        values[i] = quarters ? i * 0.25 : double(int64_t(i) * 7919 % 2000003 - 1000000) / 7.0;
    const ShortCuts setting(shortCuts);
    char16_t out[64];
    for (auto _ : state) {
        size_t total = 0;
        for (double v : values) {
            shFormatNumber(out, 64, f.data(), v, 0);
            // Using one character of each result, with the sum passed to DoNotOptimize, keeps the
            // work observable to the optimizer.
            total += out[0];
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_FormatDecimals(benchmark::State& state) {
    const std::vector<char16_t> f = CompileFormat(shFormatCompileNumber, u"#,##0.00");
    std::vector<shDecimal> values(kRows);
    // Converted ahead of the loop, so the double-to-decimal step is not timed. Nothing is
    // subtracted here, so the values are zero or positive: i = 1 gives 7919 / 7 = 1131.285714...
    for (int i = 0; i < kRows; ++i)
        shDecimalFromDouble(&values[i], double(int64_t(i) * 7919 % 2000003) / 7.0);
    char16_t out[64];
    for (auto _ : state) {
        size_t total = 0;
        for (const shDecimal& v : values) {
            shFormatDecimal(out, 64, f.data(), &v, 0);
            total += out[0];
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_FormatDates(benchmark::State& state, const char16_t* format, bool shortCuts = true) {
    // Set before the format is compiled, so the setting covers compiling as well as formatting.
    const ShortCuts setting(shortCuts);
    const std::vector<char16_t> f = CompileFormat(shFormatCompileDateTime, format);
    std::vector<shDateTime> values(kRows);
    shDateTime base;
    shDateTimeFromYMD(&base, 1990, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        values[i] = base;
        // Day offsets 0 to 19999 cover 1990-01-01 to 2044-10-03, each day 50 times. Row 100
        // becomes 1990-04-11 04:40:40.
        shDateAddDays(&values[i], i % 20000);
        values[i].hour = uint8_t(i % 24);
        values[i].minute = uint8_t(i % 60);
        values[i].second = uint8_t(i * 7 % 60);
    }
    char16_t out[64];
    for (auto _ : state) {
        size_t total = 0;
        for (const shDateTime& v : values) {
            shFormatDateTime(out, 64, f.data(), &v, 0);
            total += out[0];
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FormatNumbers, grouped, u"#,##0.00")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatNumbers, general, u"[GENERAL]")->Unit(benchmark::kMillisecond);
// The arguments after the format are quarters and shortCuts; the values are those of the case
// above, so the two times differ by the short cuts alone.
BENCHMARK_CAPTURE(BM_FormatNumbers, general_full, u"[GENERAL]", 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatNumbers, general_quarters, u"[GENERAL]", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatNumbers, general_quarters_full, u"[GENERAL]", 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatNumbers, exponent, u"0.0##e+##0")->Unit(benchmark::kMillisecond);
// The literal is in two pieces because two question marks followed by a slash form a trigraph,
// which a compiler with trigraphs enabled would turn into a backslash.
BENCHMARK_CAPTURE(BM_FormatNumbers, fraction, u"# ????" u"/????")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatNumbers, quoted, u"0.00 'kg';(0.00) 'kg'")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatDecimals)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatDates, shortdate_time, u"[SHORTDATE] [TIME]")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatDates, shortdate_time_full, u"[SHORTDATE] [TIME]", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatDates, long_names, u"dddd, mmmm d, yyyy hh:mm:ss")
    ->Unit(benchmark::kMillisecond);
