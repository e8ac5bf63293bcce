// Serving a web page: a posted paging action applied to the report, then
// the next 50-row page generated, over the first 1,000 rows of t and over
// all 1,000,000, without and with changes pending. A page's work is its own
// rows, so all take about the same time (the "pages" counter gives pages per
// second).
#include "bench_db.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "platform/db/transaction.h"
#include "web/html_generate.h"
#include "web/web_actions.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

LXInstance* MakePagedReport(int64_t n) {
    AttachBenchLibrary();
    std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\n"
        u"table(column=(type=long name=id dbname=\"t.id\" key=yes) column=(type=char(20) name=city dbname=\"t.city\")"
        u" column=(type=number name=amount dbname=\"t.amount\") update=\"t\" retrieve=\"SELECT id, city, amount FROM t"
        u" ORDER BY id LIMIT ";
    for (char c : std::to_string(n)) source += char16_t(c);
    source +=
        u"\")\ntext(band=header text=\"City\" x=\"90\" y=\"2\" width=\"120\" height=\"16\" name=city_t)\n"
        u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"80\" height=\"16\" name=id tabsequence=10)\n"
        u"column(band=detail id=2 x=\"90\" y=\"2\" width=\"120\" height=\"16\" name=city tabsequence=20)\n"
        u"column(band=detail id=3 x=\"220\" y=\"2\" width=\"80\" height=\"16\" name=amount tabsequence=30)\n"
        u"htmlgen(pageSize=\"50\")\n";
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source.c_str(), error, new LXHostContext{1}, 0);
    if (report == nullptr) return nullptr;
    RunWindowlessSetup(report);
    report->htmlLx = 1;
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    shDbConnect(t, BenchDatabasePath().c_str(), u"", u"", nullptr);
    SetTransObject(report, t);
    return RetrieveDriver(report, 0, nullptr) == n ? report : nullptr;
}

LXInstance* Report(int64_t n) {
    static std::map<int64_t, LXInstance*> reports;
    auto it = reports.find(n);
    if (it == reports.end()) it = reports.emplace(n, MakePagedReport(n)).first;
    return it->second;
}

// The same report with a change pending near the end of the table: one
// row edited, one deleted, one added and one selected. The page's context
// lists them; finding them does not walk the table.
LXInstance* ChangedReport(int64_t n) {
    static std::map<int64_t, LXInstance*> reports;
    auto it = reports.find(n);
    if (it != reports.end()) return it->second;
    LXInstance* in = MakePagedReport(n);
    const int32_t last = int32_t(n);
    if (in != nullptr && (SetItemString(in, 0, last - 1, 2, u"changed") != 0 || DeleteRowEntry(in, last - 2) != 1 ||
                          InsertRowEntry(in, 0) <= 0 || SelectRow(in, last - 3, true, false) != 0))
        in = nullptr;
    return reports.emplace(n, in).first->second;
}

// One served page: the posted header and action, then the page. Every
// tenth page goes back to the first.
void ServePages(benchmark::State& state, LXInstance* in) {
    if (in == nullptr) {
        state.SkipWithError("the report did not retrieve");
        return;
    }
    int pages = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const char16_t* action = pages % 10 == 9 ? u"PageFirst" : u"PageNext";
        if (ApplyWebActionChecked(in, action, u"", nullptr) != 0) state.SkipWithError("paging failed");
        std::u16string title, body;
        if (!GenerateHTMLTable(in, false, false, &title, &body)) state.SkipWithError("no page");
        bytes += body.size();
        ++pages;
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["chars/page"] = double(bytes) / std::max(pages, 1);
}

void BM_WebPage(benchmark::State& state) { ServePages(state, Report(state.range(0))); }
BENCHMARK(BM_WebPage)->Arg(1000)->Arg(kBenchRows)->Unit(benchmark::kMillisecond);

void BM_WebPageWithChanges(benchmark::State& state) { ServePages(state, ChangedReport(state.range(0))); }
BENCHMARK(BM_WebPageWithChanges)->Arg(1000)->Arg(kBenchRows)->Unit(benchmark::kMillisecond);

}  // namespace
