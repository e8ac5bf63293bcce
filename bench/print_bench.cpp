// Printing a grouped report of 10,000 (and 40,000) rows to a PDF file
// through the print job (layout in printer pixels, the painter, cairo's PDF
// surface), beside writing the same rows' texts at the same places through
// Pango and cairo alone. Reports pages a second and the peak resident
// memory the print adds (VmHWM, reset before each run), which must not grow
// with the page count.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench_db.h"
#include "core/instance.h"
#include "data/arg_prompt.h"
#include "data/db_context.h"
#include "data/group_compute.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "paint/print_manager.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"

namespace {

// 20 rows a group over 10 pixel rows: about 55 rows a Letter page.
const char16_t* const kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=24)\ndetail(height=16)\nsummary(height=20)\n"
    u"footer(height=16)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=city dbname=\"t.city\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" retrieve=\"SELECT id, city, amount FROM t WHERE id <= :n ORDER BY city, id\"\n"
    u" arguments=((\"n\", number)))\n"
    u"group(level=1 header.height=18 trailer.height=18 by=(\"city\"))\n"
    u"text(band=header x=\"4\" y=\"4\" width=\"300\" height=\"16\" text=\"Amounts by city\" name=title)\n"
    u"column(band=header.1 id=2 x=\"4\" y=\"1\" width=\"200\" height=\"16\")\n"
    u"column(band=detail id=1 x=\"24\" y=\"0\" width=\"80\" height=\"16\")\n"
    u"column(band=detail id=2 x=\"110\" y=\"0\" width=\"120\" height=\"16\")\n"
    u"column(band=detail id=3 x=\"240\" y=\"0\" width=\"100\" height=\"16\" format=\"#,##0.00\" alignment=\"1\")\n"
    u"compute(band=trailer.1 expression=\"sum(amount for group 1)\" x=\"240\" y=\"1\" width=\"100\" height=\"16\""
    u" format=\"#,##0.00\" alignment=\"1\" name=c_sum)\n"
    u"compute(band=footer expression=\"'Page ' + page() + ' of ' + pagecount()\" x=\"4\" y=\"0\" width=\"200\""
    u" height=\"16\" name=c_page)\n";

// Compiles the report, connects it to the bench database and retrieves the rows with ids up to the
// given number, passed as the text of argument n. Returns null if compiling, the argument or the
// row count fails. The order matters: the transaction must be set before the retrieve, and the
// groups and sums are worked out from the retrieved rows. The caller destroys the report.
LXInstance* Report(int rows) {
    AttachBenchLibrary();
    // Static, so the host context outlives every report compiled with its address.
    static LXHostContext host{1};
    char16_t error[256] = {};
    LXInstance* report = lxCompile(kSource, error, &host, 0);
    if (report == nullptr) return nullptr;
    RunWindowlessSetup(report);
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    shDbConnect(t, BenchDatabasePath().c_str(), u"", u"", nullptr);
    SetTransObject(report, t);
    std::u16string n = text16::FromUtf8(std::to_string(rows));
    const char16_t* texts[] = {n.c_str()};
    RetrievalArgList* args = RetrievalArgumentsFromTexts(report, texts, 1);
    if (args == nullptr || RetrieveDriver(report, 0, args) != rows) return nullptr;
    RecalcAllAndRegroup(report);
    return report;
}

// The process id keeps two bench processes from writing the same file. The benchmarks of one
// process share the path and remove the file when done.
std::string PdfPath() { return "/tmp/lv-print-bench-" + std::to_string(getpid()) + ".pdf"; }

// Resets the peak resident size and reads it back later, in kilobytes.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Takes the high-water mark from the kernel's status text: the prefix is six characters long, and
// stol skips the blanks and stops at the unit, so "VmHWM:   5120 kB" gives 5120. Returns 0 if the
// line is absent.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
// The same for the resident size at this moment, the level the peak is measured from.
long CurrentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_PrintGroupedReportToPdf(benchmark::State& state) {
    int rows = int(state.range(0));
    // Built once outside the timing; every iteration prints the same instance.
    LXInstance* in = Report(rows);
    if (in == nullptr) {
        state.SkipWithError("no report");
        return;
    }
    std::string pdf = PdfPath();
    int32_t pages = 0;
    long added = 0;
    for (auto _ : state) {
        // The current size is read before the mark is reset, and both before the print manager
        // exists, so the difference takes in the manager's own memory too.
        long before = CurrentKb();
        ResetPeak();
        PrintManager manager(in);
        manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
        if (manager.PrintReport(false, nullptr, false) != 0) state.SkipWithError("not printed");
        pages = manager.PagesPrinted();
        // Keeps the largest growth of any iteration, not the last one.
        added = std::max(added, PeakKb() - before);
    }
    std::remove(pdf.c_str());
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["pages"] = pages;
    // A rate counter is divided by the elapsed time, so the pages of one run are multiplied by the
    // number of runs.
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_added_kb"] = double(added);
    lxDestroyInstance(in);
}
BENCHMARK(BM_PrintGroupedReportToPdf)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Baseline: the same texts (three a row, a group header and trailer, a
// title and a page footer) at the same places, 96ths of an inch scaled to
// points, through Pango layouts on a cairo PDF surface.
void BM_PangoCairoPdfBaseline(benchmark::State& state) {
    int rows = int(state.range(0));
    std::vector<BenchPlainRow> all = BenchPlainRows();
    std::vector<BenchPlainRow> plain;
    for (const BenchPlainRow& r : all)
        if (r.id <= rows) plain.push_back(r);
    // A stable sort by city alone keeps the source order within a city, which matches the report's
    // ORDER BY city, id as long as the source rows come in id order.
    std::stable_sort(plain.begin(), plain.end(), [](const BenchPlainRow& a, const BenchPlainRow& b) { return a.city < b.city; });
    std::string pdf = PdfPath();
    int pages = 0;
    for (auto _ : state) {
        // 612 by 792 points is a Letter page; after the scale of 0.75 (72 / 96) the drawing
        // coordinates run to 816 by 1056.
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 0.75, 0.75);  // 96ths of an inch
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("Liberation Sans 8");
        pango_layout_set_font_description(layout, font);
        // One layout is reused for every text, so its font is set just once in each run.
        auto text = [&](double x, double y, const std::string& s) {
            cairo_move_to(cr, x, y);
            pango_layout_set_text(layout, s.c_str(), -1);
            pango_cairo_show_layout(cr, layout);
        };
        // Body rows run from y = 41 to y = 1024.
        const double top = 16 + 25, bottom = 1056 - 16 - 16;
        double y = top;
        pages = 1;
        char buf[64];
        // The page number is drawn before cairo_show_page, because it belongs to the page being
        // finished. Only then does the count rise and y return to the top.
        auto newPage = [&]() {
            text(20, 1056 - 32, "Page " + std::to_string(pages));
            cairo_show_page(cr);
            ++pages;
            y = top;
        };
        text(20, 20, "Amounts by city");
        std::string city;
        double sum = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            const BenchPlainRow& r = plain[i];
            // The city starts empty, so the first row opens a group as well.
            if (r.city != city) {
                // Asks for room for the group header and one row, 34 units together, so a header
                // is not left alone at the foot: beyond y = 990 the group starts on a new page.
                if (y + 18 + 16 > bottom) newPage();
                text(20, y, r.city);
                y += 18;
                city = r.city;
                sum = 0;
            }
            if (y + 16 > bottom) newPage();
            text(40, y, std::to_string(r.id));
            text(126, y, r.city);
            std::snprintf(buf, sizeof buf, "%.2f", r.amount);
            text(256, y, buf);
            sum += r.amount;
            y += 16;
            // The next row decides whether the group ends here. The test for the last row comes
            // first, so the vector is not read past its end.
            if (i + 1 == plain.size() || plain[i + 1].city != city) {
                std::snprintf(buf, sizeof buf, "%.2f", sum);
                text(256, y, buf);
                y += 18;
            }
        }
        // The last page never goes through newPage, so its number is drawn here.
        text(20, 1056 - 32, "Page " + std::to_string(pages));
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        // Finishing the surface writes out the rest of the PDF, inside the loop, so that output is
        // part of the time.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    std::remove(pdf.c_str());
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PangoCairoPdfBaseline)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
