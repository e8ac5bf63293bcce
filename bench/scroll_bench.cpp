// Scrolling a report window to its last row and back to its first, with
// the window painted after each move, in a report of 1,000 rows and in one
// of 1,000,000: the scroll bars, the positions and the rows shown are found
// from the row layout by binary search, so both take the same time. Each
// round is the bar's bottom and top, then the last and first row made
// current (Ctrl+End and Ctrl+Home by their move messages).
#include "bench_db.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "paint/row_layout.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "platform/db/transaction.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

struct ScrollReport {
    LXInstance* instance = nullptr;
    HWND window = nullptr;
    int32_t rows = 0;
};

// A tabular report of rows of 20 pixels over the first n rows of t, in a
// 400 x 300 window with both bars.
ScrollReport MakeScrollReport(int64_t n) {
    AttachBenchLibrary();
    std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\n"
        u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=city dbname=\"t.city\")"
        u" retrieve=\"SELECT id, city FROM t ORDER BY id LIMIT ";
    for (char c : std::to_string(n)) source += char16_t(c);
    source +=
        u"\")\ncolumn(band=detail id=1 x=\"2\" y=\"2\" width=\"80\" height=\"16\" name=id tabsequence=10)\n"
        u"column(band=detail id=2 x=\"90\" y=\"2\" width=\"120\" height=\"16\" name=city tabsequence=20)\n";
    ScrollReport r;
    char16_t error[256] = {};
    r.instance = lxCompile(source.c_str(), error, new LXHostContext{1}, 0);
    if (r.instance == nullptr) return r;
    r.window = lxCreateControlWindow(nullptr, u"report", WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 400, 300,
                                     nullptr, nullptr, nullptr, r.instance);
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    shDbConnect(t, BenchDatabasePath().c_str(), u"", u"", nullptr);
    SetTransObject(r.instance, t);
    r.rows = SendMessageW(r.window, LXM_RETRIEVE, 0, 0) >= 0 && r.instance->tableData != nullptr
                 ? GetRowCount(r.instance->tableData, bufferPrimary)
                 : 0;
    // The retrieve leaves the screen layout to the window: the rows are
    // laid out and the bars set as after a resize.
    ComputeRowLayout(r.instance, true);
    CurrentReportWorkers().UpdateScrollBars(r.instance);
    lvPumpMessages();
    return r;
}

const ScrollReport& Report(int64_t n) {
    static std::map<int64_t, ScrollReport> reports;
    auto it = reports.find(n);
    if (it == reports.end()) it = reports.emplace(n, MakeScrollReport(n)).first;
    return it->second;
}

void BM_ScrollToEndAndBack(benchmark::State& state) {
    const ScrollReport& r = Report(state.range(0));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (r.window != nullptr) GetScrollInfo(r.window, SB_VERT, &si);
    if (r.rows != state.range(0) || si.nMax != 10000) {
        state.SkipWithError("the report did not retrieve or has no vertical range");
        return;
    }
    const int32_t last = r.rows - 1;
    for (auto _ : state) {
        SendMessageW(r.window, WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(r.window);
        SendMessageW(r.window, WM_VSCROLL, SB_TOP, 0);
        UpdateWindow(r.window);
        SendMessageW(r.window, LXM_MOVELASTROW, 0, 0);
        UpdateWindow(r.window);
        if (r.instance->tableData->currentRow != last) state.SkipWithError("the last row was not reached");
        SendMessageW(r.window, LXM_MOVEFIRSTROW, 0, 0);
        UpdateWindow(r.window);
    }
    state.counters["rows"] = double(r.rows);
}
BENCHMARK(BM_ScrollToEndAndBack)->Arg(1000)->Arg(kBenchRows)->Unit(benchmark::kMicrosecond);

}  // namespace
