// One frame of the desktop view scrolling a report of 1,000,000 rows,
// through the path the desktop shell takes: the input handed to the view,
// the report window's messages and its repaint of what was invalidated, the
// changed parts drawn into the view's pixels, and those parts copied to a
// window-sized surface as the shell's draw does. A frame at 60 Hz has
// 16.7 ms (the Time column is one frame); the baseline copies a whole
// window of pixels once.
#include "bench_db.h"
#include "lorvantine.h"
#include "platform/shr/text16.h"
#include "platform/win/winconst.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct BenchView {
    lvView* view = nullptr;
    cairo_surface_t* screen = nullptr;  // what the shell's window shows
};

BenchView& View() {
    static BenchView v = [] {
        AttachBenchLibrary();
        BenchView b;
        std::string source =
            "release 10;\nlorvantine(units=1 processing=0 color=16777215)\nheader(height=24)\ndetail(height=20)\n"
            "table(column=(type=long name=id dbname=\"t.id\" key=yes)"
            " column=(type=char(20) name=name dbname=\"t.name\" update=yes)"
            " column=(type=char(20) name=city dbname=\"t.city\" update=yes)"
            " column=(type=number name=amount dbname=\"t.amount\" update=yes)"
            " retrieve=\"SELECT id, name, city, amount FROM t ORDER BY id\" update=\"t\")\n"
            "text(band=header name=t_id text=\"Id\" x=\"4\" y=\"4\" height=\"16\" width=\"70\")\n"
            "column(band=detail id=1 x=\"4\" y=\"2\" width=\"70\" height=\"16\" alignment=\"1\" tabsequence=0)\n"
            "column(band=detail id=2 x=\"80\" y=\"2\" width=\"200\" height=\"16\" tabsequence=10)\n"
            "column(band=detail id=3 x=\"290\" y=\"2\" width=\"200\" height=\"16\" tabsequence=20)\n"
            "column(band=detail id=4 x=\"500\" y=\"2\" width=\"120\" height=\"16\" format=\"#,##0.00\""
            " tabsequence=30)\n";
        std::string database = "sqlite:" + text16::ToUtf8(BenchDatabasePath());
        char message[512] = {};
        if (lvViewOpen(source.data(), source.size(), database.c_str(), nullptr, nullptr, 0, kWidth, kHeight, &b.view,
                       message, sizeof message) != 0)
            b.view = nullptr;
        b.screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        return b;
    }();
    return v;
}

// The shell's part of a frame: the changed rectangles copied to its window.
size_t ShowChanges(BenchView& v) {
    int32_t rects[4 * 64];
    size_t n = lvViewTakeChanges(v.view, rects, 64);
    int w = 0, h = 0, stride = 0;
    const unsigned char* pixels = lvViewPixels(v.view, &w, &h, &stride);
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_t* cr = cairo_create(v.screen);
    for (size_t i = 0; i < n; ++i)
        cairo_rectangle(cr, rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
    cairo_clip(cr);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    return n;
}

intptr_t At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

// One frame: the inputs, then the view run and shown.
template <typename Input>
void Frames(benchmark::State& state, Input input) {
    BenchView& v = View();
    if (v.view == nullptr) {
        state.SkipWithError("the view did not open over the bench database");
        return;
    }
    lvViewRun(v.view);
    ShowChanges(v);
    int64_t frame = 0;
    size_t rects = 0;
    for (auto _ : state) {
        input(v.view, frame++);
        lvViewRun(v.view);
        rects += ShowChanges(v);
    }
    state.counters["rects_per_frame"] = double(rects) / double(std::max<int64_t>(state.iterations(), 1));
}

// A click on the vertical bar's down arrow: one line further.
void BM_ViewScrollLine(benchmark::State& state) {
    const int x = kWidth - 8, y = kHeight - 16 - 8;  // above the horizontal bar
    Frames(state, [&](lvView* view, int64_t) {
        lvViewInput(view, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        lvViewInput(view, WM_LBUTTONUP, 0, At(x, y));
    });
}
BENCHMARK(BM_ViewScrollLine)->Unit(benchmark::kMillisecond);

// Page Down and Page Up by turns on the keyboard: the current row moves a
// page and the rows under it are shown.
void BM_ViewScrollPage(benchmark::State& state) {
    Frames(state, [](lvView* view, int64_t frame) {
        int key = frame % 2 == 0 ? VK_NEXT : VK_PRIOR;
        lvViewInput(view, WM_KEYDOWN, WPARAM(key), 1);
        lvViewInput(view, WM_KEYUP, WPARAM(key), intptr_t(int32_t(0xC0000001u)));
    });
}
BENCHMARK(BM_ViewScrollPage)->Unit(benchmark::kMillisecond);

// Ctrl+End and Ctrl+Home by turns: from the first row to the last of the
// million and back, each a whole new window of rows.
void BM_ViewJumpEnds(benchmark::State& state) {
    Frames(state, [](lvView* view, int64_t frame) {
        int key = frame % 2 == 0 ? VK_END : VK_HOME;
        lvViewInput(view, WM_KEYDOWN, VK_CONTROL, 1);
        lvViewInput(view, WM_KEYDOWN, WPARAM(key), 1);
        lvViewInput(view, WM_KEYUP, WPARAM(key), intptr_t(int32_t(0xC0000001u)));
        lvViewInput(view, WM_KEYUP, VK_CONTROL, intptr_t(int32_t(0xC0000001u)));
    });
}
BENCHMARK(BM_ViewJumpEnds)->Unit(benchmark::kMillisecond);

// Baseline: one whole window of pixels copied, the least any frame costs.
void BM_ViewFrameCopyBaseline(benchmark::State& state) {
    cairo_surface_t* from = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* fill = cairo_create(from);
    cairo_set_source_rgb(fill, 0.9, 0.5, 0.2);
    cairo_paint(fill);
    cairo_destroy(fill);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(to);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(to);
    }
    cairo_surface_destroy(from);
    cairo_surface_destroy(to);
}
BENCHMARK(BM_ViewFrameCopyBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
