// The print job: which pages reach the printer for a page range, even or
// odd pages, copies and collation, and the answers to the print events (the
// printed PDF read back with pdftotext, the document calls from the
// printer's log); margins, negative ones too; cancelling from the cancel
// dialog; a second job while one runs; the report as it was afterwards,
// also when the host destroys it during an event; the text where the
// layout put it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/instance.h"
#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/notify.h"
#include "data/paging.h"
#include "data/row_geometry.h"
#include "control/control_window.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "paint/print_cancel.h"
#include "paint/print_manager.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "command_support.h"

namespace {

// 5 x 2 inch paper at 100 dpi, no unprintable strip: 200 printable pixels
// down, 9 rows of 20 below the empty header's one-pixel gap.
void AddTestPrinter(int maxCopies = 1) {
    PrinterConfig c;
    c.name = u"Test Printer";
    c.dpi = 100;
    c.paperWidth = 1270;
    c.paperHeight = 508;
    c.marginX = 0;
    c.marginY = 0;
    c.maxCopies = maxCopies;
    lvGdiSetPrinter(c);
}

std::u16string ListSource() {
    return u"release 10;\nlorvantine(units=2 processing=0 print.printername=\"Test Printer\" "
           u"print.documentname=\"Rows\")\n"
           u"header(height=0)\ndetail(height=200)\nsummary(height=0)\nfooter(height=0)\n"
           u"table(column=(type=char(10) name=n dbname=\"t.n\"))\n"
           u"column(band=detail id=1 x=\"100\" y=\"10\" width=\"1500\" height=\"180\" name=n)\n";
}

std::vector<std::u16string> RowNames(int count) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "r%02d", i);
        names.push_back(text16::FromUtf8(buf));
    }
    return names;
}

// The report page (9 rows a page) each sheet of the PDF shows, by the first
// row name on it; 0 for a sheet without one.
std::vector<int> SheetPages(const std::string& pdf) {
    std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    std::vector<int> pages;
    std::stringstream all(text);
    std::string sheet;
    while (std::getline(all, sheet, '\f')) {
        size_t at = sheet.find('r');
        while (at != std::string::npos && !(at + 2 < sheet.size() && isdigit(sheet[at + 1]) && isdigit(sheet[at + 2])))
            at = sheet.find('r', at + 1);
        pages.push_back(at == std::string::npos ? 0 : std::stoi(sheet.substr(at + 1, 2)) / 9 + 1);
    }
    if (!pages.empty() && pages.back() == 0) pages.pop_back();  // after the last form feed
    return pages;
}

struct Event {
    int code;
    intptr_t a;
    intptr_t b;
    bool operator==(const Event& o) const { return code == o.code && a == o.a && b == o.b; }
};

// What the host's callback sees, and what it does for a test.
struct Host {
    LXInstance* instance = nullptr;
    std::vector<Event> events;
    int skipPage = 0;      // answer 1 to 0x914 for this page
    int cancelAtPage = 0;  // press Cancel in the cancel dialog at this page's 0x914
    std::u16string dialogText;
    std::u16string dialogCaption;
    int secondJob = 99;     // a second job's answer, tried at 0x913
    bool destroyAtPage2 = false;
    std::vector<std::string> pageNumbers;  // page()/pagecount() at each 0x914, when asked
    bool askPageNumbers = false;
};
Host* g_host = nullptr;

LRESULT Callback(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    Host* h = g_host;
    int code = HIWORD(wParam);
    LXInstance* in = h->instance;
    Event e{code, in->eventArgs.words[0], in->eventArgs.words[1]};
    h->events.push_back(e);
    if (code == evPrintStart) {
        PrintManager other(in);
        h->secondJob = other.PrintReport(false, nullptr, false);
    }
    if (code == evPrintPage && h->askPageNumbers) {
        std::string text;
        for (const char16_t* request : {u"evaluate('page()', 1)", u"evaluate('pagecount()', 1)"}) {
            char16_t* value = DescribeInstance(in, request);
            text += (text.empty() ? "" : "/") + (value != nullptr ? text16::ToUtf8(value) : std::string("?"));
            if (value != nullptr) shPoolFree(in->pool, value);
        }
        h->pageNumbers.push_back(text);
    }
    if (code == evPrintPage && e.a == h->skipPage) SetActionCode(in, 1);
    if (code == evPrintPage && e.a == h->cancelAtPage) {
        HWND dialog = PrintCancelDialog();
        char16_t text[128] = {};
        GetDlgItemTextW(dialog, 146, text, 128);
        h->dialogText = text;
        GetWindowTextW(dialog, text, 128);
        h->dialogCaption = text;
        EXPECT_TRUE(lvPressButton(dialog, IDCANCEL));
    }
    if (code == evPrintPage && e.a == 2 && h->destroyAtPage2) {
        lxDestroyInstance(in);
        h->instance = nullptr;
    }
    return 0;
}

class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddTestPrinter();
        lvGdiSetPrinterLog(true);
        dir_ = std::filesystem::temp_directory_path() / ("lv-print-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        lvGdiSetPrinterLog(false);
        g_host = nullptr;
        std::filesystem::remove_all(dir_);
    }
    // A report of count rows that raises its events to host.
    std::unique_ptr<InlineRowsReport> Report(int count, Host* host) {
        names_ = RowNames(count);
        std::vector<InlineRowsReport::Row> rows;
        for (const auto& n : names_) rows.push_back({n.c_str()});
        auto r = std::make_unique<InlineRowsReport>(ListSource(), rows);
        if (r->instance != nullptr && host != nullptr) {
            host->instance = r->instance;
            g_host = host;
            r->instance->notifyCallback = Callback;
            SetEventMasks(r->instance, 0xFFFFFFFFu, 0xFFFFFFFFu);
        }
        return r;
    }
    std::string Pdf(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    std::vector<std::u16string> names_;
};

std::vector<std::string> Lines(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

TEST(PageRange, ParsesPairsUpToTheFirstFault) {
    struct Case {
        const char16_t* text;
        std::vector<std::pair<int, int>> pairs;
    } cases[] = {
        {u"", {}},
        {u"1,3-4", {{1, 1}, {3, 4}}},
        {u" 2 - 5 , 7 ", {{2, 5}, {7, 7}}},
        {u"1,x,3", {{1, 1}}},     // a token that is no integer ends the parse
        {u"1,3-", {{1, 1}}},      // a pair without its end
        {u"2 4", {}},             // a pair not followed by a comma or the end
        {u"-3", {}},
        {u"99999999999", {}},     // no 32-bit integer
    };
    for (const Case& c : cases) {
        std::vector<PrintPageRange> got = ParsePageRange(c.text);
        std::vector<std::pair<int, int>> pairs;
        for (const PrintPageRange& r : got) pairs.emplace_back(r.from, r.to);
        EXPECT_EQ(pairs, c.pairs) << text16::ToUtf8(c.text);
    }
    EXPECT_TRUE(ParsePageRange(nullptr).empty());
}

TEST_F(PrintJobTest, PageRangeIncludeCopiesAndCollation) {
    struct Case {
        const char16_t* range;
        int include;
        int copies;
        bool collate;
        int printerCopies;  // most copies the printer makes itself
        int skip;           // 0x914 answered 1 for this page
        std::vector<int> sheets;
        std::vector<std::pair<int, int>> pageEvents;  // (page, copy) of every 0x914
        int createCopies;   // copies the device mode asked the printer for
    } cases[] = {
        {u"", 0, 1, false, 1, 0, {1, 2, 3, 4, 5}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 1},
        {u"1,3-4", 0, 1, false, 1, 0, {1, 3, 4}, {{1, 1}, {3, 1}, {4, 1}}, 1},
        {u"1,3-4", 1, 1, false, 1, 0, {4}, {{4, 1}}, 1},
        {u"", 2, 1, false, 1, 0, {1, 3, 5}, {{1, 1}, {3, 1}, {5, 1}}, 1},
        {u"1,x,3", 0, 1, false, 1, 0, {1}, {{1, 1}}, 1},
        {u"2-3", 0, 2, true, 1, 0, {2, 3, 2, 3}, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}, 1},
        // Collation off and a printer that cannot make the copies: the
        // engine prints the page sequence once a copy.
        {u"2-3", 0, 3, false, 1, 0, {2, 3, 2, 3, 2, 3}, {{2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}, 1},
        // A printer that makes them: one pass, the copies in the device mode.
        {u"2-3", 0, 3, false, 9, 0, {2, 3}, {{2, 1}, {3, 1}}, 3},
        {u"", 0, 1, false, 1, 2, {1, 3, 4, 5}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << n);
        AddTestPrinter(c.printerCopies);
        Host host;
        host.skipPage = c.skip;
        auto r = Report(45, &host);
        LXInstance* in = r->instance;
        ASSERT_NE(in, nullptr);
        std::u16string range = c.range;
        in->printPageRange = range.data();
        in->printPageRangeInclude = int16_t(c.include);
        in->printCopies = int16_t(c.copies);
        in->SetFlag3(lxFlag3CollateCopies, c.collate);
        lvGdiSetPrinterLog(true);
        std::string pdf = Pdf(("case" + std::to_string(n++) + ".pdf").c_str());
        PrintManager manager(in);
        manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
        EXPECT_EQ(manager.PrintReport(false, nullptr, false), 0);
        in->printPageRange = nullptr;
        EXPECT_EQ(SheetPages(pdf), c.sheets);
        std::vector<std::pair<int, int>> pageEvents;
        std::vector<Event> starts, ends;
        for (const Event& e : host.events) {
            if (e.code == evPrintPage) pageEvents.emplace_back(int(e.a), int(e.b));
            if (e.code == evPrintStart) starts.push_back(e);
            if (e.code == evPrintEnd) ends.push_back(e);
        }
        EXPECT_EQ(pageEvents, c.pageEvents);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].a, 5);  // the page count
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].a, intptr_t(c.sheets.size()));  // pages printed
        std::vector<std::string> log = lvGdiPrinterLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "CreateDC Test Printer copies=" + std::to_string(c.createCopies) +
                                   " orientation=1 paper=1270x508");
        EXPECT_EQ(Lines(log, "StartPage").size(), c.sheets.size());
        EXPECT_EQ(Lines(log, "EndPage").size(), c.sheets.size());
        EXPECT_EQ(log.back(), "EndDoc");
        EXPECT_EQ(manager.PagesPrinted(), int32_t(c.sheets.size()));
        EXPECT_EQ(host.secondJob, -1);  // refused while this one ran
    }
    AddTestPrinter();
}

TEST_F(PrintJobTest, MarginsNegativeAndUnprintable) {
    // Letter at 100 dpi with 1/6 inch unprintable on every side (17 pixels):
    // 816 x 1066 printable pixels.
    PrinterConfig c;
    c.name = u"Margin Printer";
    c.dpi = 100;
    c.marginX = 42;
    c.marginY = 42;
    lvGdiSetPrinter(c);
    auto r = Report(1, nullptr);
    LXInstance* in = r->instance;
    ASSERT_NE(in, nullptr);
    HDC dc = CreateDCW(u"WINSPOOL", u"Margin Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
    ASSERT_EQ(horz, 816);
    ASSERT_EQ(vert, 1066);
    in->SetFlag2(lxFlag2Printing, true);
    in->pixelsPerInchX = in->pixelsPerInchY = 100;
    struct Case {
        int left, top, right, bottom;  // report units (1/1000 inch)
        PrintMargins want;
    } cases[] = {
        {1000, 500, 250, 2000, {83, 33, 8, 183}},
        // Negative right and bottom: the printed width and height from the
        // left and top margins (816 - 100 - 500 = 216, less the strip).
        {1000, 500, -5000, -8000, {83, 33, 199, 199}},
        // A printed width past the paper: no right margin.
        {1000, 500, -9000, 0, {83, 33, 0, 0}},
        // Margins that leave nothing across: both horizontal ones go.
        {9000, 0, 200, 0, {0, 0, 0, 0}},
        {0, 6000, 0, 6000, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        in->printMarginLeft = k.left;
        in->printMarginTop = k.top;
        in->printMarginRight = k.right;
        in->printMarginBottom = k.bottom;
        PrintMargins m = PrintManager(in).ComputeMargins(dc, vert, horz);
        EXPECT_EQ(m.left, k.want.left) << k.left << " " << k.right;
        EXPECT_EQ(m.top, k.want.top) << k.top << " " << k.bottom;
        EXPECT_EQ(m.right, k.want.right) << k.left << " " << k.right;
        EXPECT_EQ(m.bottom, k.want.bottom) << k.top << " " << k.bottom;
    }
    in->SetFlag2(lxFlag2Printing, false);
    DeleteDC(dc);
}

TEST_F(PrintJobTest, CancelInTheDialogAtPageThreeAbortsTheDocument) {
    Host host;
    host.cancelAtPage = 3;
    auto r = Report(90, &host);  // 10 pages
    LXInstance* in = r->instance;
    ASSERT_NE(in, nullptr);
    in->SetFlag3(lxFlag3NoUserPrompts, false);  // a report without a window has it on
    std::string pdf = Pdf("cancel.pdf");
    PrintManager manager(in);
    manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
    EXPECT_EQ(manager.PrintReport(true, nullptr, false), -1);
    EXPECT_EQ(host.dialogText, u"Preparing page 2 of 10.");
    EXPECT_EQ(host.dialogCaption, u"Print: Test Printer on " + text16::FromUtf8(pdf));
    std::vector<std::string> log = lvGdiPrinterLog();
    ASSERT_GE(log.size(), 2u);
    std::vector<std::string> tail(log.begin() + 1, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"StartDoc Rows", "StartPage 1", "EndPage 1", "StartPage 2", "EndPage 2",
                                              "AbortDoc"}));
    ASSERT_FALSE(host.events.empty());
    EXPECT_TRUE(host.events.back() == (Event{evPrintEnd, 2, 0}));
    EXPECT_EQ(PrintCancelDialog(), nullptr);
    EXPECT_FALSE(PrintJobRunning());
    EXPECT_FALSE(std::filesystem::exists(pdf));  // an aborted document leaves no file
    // The next job runs.
    host.cancelAtPage = 0;
    EXPECT_EQ(manager.PrintReport(true, nullptr, false), 0);
}

TEST_F(PrintJobTest, ReportViewComesBackAfterPrinting) {
    auto r = Report(45, nullptr);
    LXInstance* in = r->instance;
    ASSERT_NE(in, nullptr);
    in->vScrollPosition = 40;
    TableData* t = in->tableData;
    const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[12], t->geometrySlot);
    int32_t y = g != nullptr ? g->y : -1;
    uint32_t flags = in->flags2;
    PrintManager manager(in);
    manager.SetOutputFile(text16::FromUtf8(Pdf("view.pdf")), PrintOutput::Pdf);
    ASSERT_EQ(manager.PrintReport(false, nullptr, false), 0);
    EXPECT_EQ(in->pixelsPerInchX, 96);
    EXPECT_EQ(in->pixelsPerInchY, 96);
    EXPECT_EQ(in->flags2, flags);
    EXPECT_EQ(in->vScrollPosition, 40);
    EXPECT_EQ(in->pageLeftOffset, 0);
    EXPECT_EQ(in->pageTopOffset, 0);
    g = RowGeometryOf(t->primaryBuffer->rows[12], t->geometrySlot);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->y, y);
}

TEST_F(PrintJobTest, HostDestroyingTheReportEndsTheJob) {
    Host host;
    host.destroyAtPage2 = true;
    char16_t error[256] = {};
    std::vector<std::u16string> names = RowNames(45);
    LXHostContext context{1};
    LXInstance* in = lxCompile(ListSource().c_str(), error, &context, 0);
    ASSERT_NE(in, nullptr);
    for (const auto& n : names) {
        const char16_t* row[] = {n.c_str()};
        ASSERT_TRUE(AddInitialRow(in, row, 1));
    }
    ASSERT_EQ(RunWindowlessSetup(in), 1);
    host.instance = in;
    g_host = &host;
    in->notifyCallback = Callback;
    SetEventMasks(in, 0xFFFFFFFFu, 0xFFFFFFFFu);
    std::string pdf = Pdf("gone.pdf");
    {
        PrintManager manager(in);
        manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
        EXPECT_EQ(manager.PrintReport(true, nullptr, false), -1);
    }
    EXPECT_EQ(host.instance, nullptr);
    EXPECT_FALSE(PrintJobRunning());
    EXPECT_EQ(PrintCancelDialog(), nullptr);
    EXPECT_EQ(lvGdiPrinterLog().back(), "AbortDoc");
    // Another report prints afterwards.
    auto other = Report(9, nullptr);
    PrintManager manager(other->instance);
    manager.SetOutputFile(text16::FromUtf8(Pdf("after.pdf")), PrintOutput::Pdf);
    EXPECT_EQ(manager.PrintReport(false, nullptr, false), 0);
}

// A window of the host whose message destroys the report.
constexpr UINT kDestroyReport = WM_USER + 77;
LRESULT DestroyerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDestroyReport) {
        lxDestroyInstance(reinterpret_cast<LXInstance*>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(PrintJobTest, ReportDestroyedByAMessageThePumpDispatches) {
    char16_t error[256] = {};
    LXHostContext context{1};
    LXInstance* in = lxCompile(ListSource().c_str(), error, &context, 0);
    ASSERT_NE(in, nullptr);
    std::vector<std::u16string> names = RowNames(45);
    for (const auto& n : names) {
        const char16_t* row[] = {n.c_str()};
        ASSERT_TRUE(AddInitialRow(in, row, 1));
    }
    ASSERT_EQ(RunWindowlessSetup(in), 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DestroyerProc;
    wc.lpszClassName = u"LvPrintDestroyer";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, u"LvPrintDestroyer", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    PostMessageW(host, kDestroyReport, 0, reinterpret_cast<LPARAM>(in));
    {
        PrintManager manager(in);
        manager.SetOutputFile(text16::FromUtf8(Pdf("pumped.pdf")), PrintOutput::Pdf);
        EXPECT_EQ(manager.PrintReport(false, nullptr, false), -1);
    }
    EXPECT_FALSE(PrintJobRunning());
    EXPECT_EQ(lvGdiPrinterLog().back(), "AbortDoc");
    DestroyWindow(host);
}

TEST_F(PrintJobTest, TextWhereTheLayoutPutItWithFontsEmbedded) {
    auto r = Report(45, nullptr);
    LXInstance* in = r->instance;
    ASSERT_NE(in, nullptr);
    std::string pdf = Pdf("where.pdf");
    PrintManager manager(in);
    manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
    ASSERT_EQ(manager.PrintReport(false, nullptr, false), 0);
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("Pages:           5"), std::string::npos);
    // Row 10 is the second row of page 2: its column's rectangle starts at
    // x 10 and y 1 (header gap) + 20 (a row) + 1 printer pixels, 100 a inch.
    std::string bbox = CommandOutput("pdftotext -bbox -f 2 -l 2 '" + pdf + "' - 2>/dev/null");
    size_t at = bbox.find(">r10<");
    ASSERT_NE(at, std::string::npos) << bbox;
    size_t open = bbox.rfind("<word", at);
    double xMin = 0, yMin = 0;
    ASSERT_EQ(std::sscanf(bbox.c_str() + open, "<word xMin=\"%lf\" yMin=\"%lf\"", &xMin, &yMin), 2);
    EXPECT_NEAR(xMin, 10 * 0.72, 2.5);
    EXPECT_NEAR(yMin, 22 * 0.72, 2.5);
    EXPECT_NE(bbox.find(">r09<"), std::string::npos);
    EXPECT_NE(bbox.find(">r17<"), std::string::npos);
    EXPECT_EQ(bbox.find(">r18<"), std::string::npos);  // the first row of page 3
    std::string fonts = CommandOutput("pdffonts '" + pdf + "'");
    std::stringstream lines(fonts);
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line.rfind("name", 0) == 0 || line.rfind("---", 0) == 0) continue;
        ++listed;
        EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;  // embedded, subset
    }
    EXPECT_GE(listed, 1);
}

// Newspaper columns: two layout pages of 9 rows a sheet, side by side; the
// page functions count sheets.
TEST_F(PrintJobTest, NewspaperColumnsShareASheet) {
    Host host;
    host.askPageNumbers = true;
    auto r = Report(40, &host);
    LXInstance* in = r->instance;
    ASSERT_NE(in, nullptr);
    char16_t* error = ModifyInstance(in, u"lorvantine.print.columns=2 lorvantine.print.columns.width=2000");
    ASSERT_EQ(error, nullptr);
    std::string pdf = Pdf("columns.pdf");
    PrintManager manager(in);
    manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
    ASSERT_EQ(manager.PrintReport(false, nullptr, false), 0);
    EXPECT_EQ(host.pageNumbers, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("Pages:           3"), std::string::npos);
    // The second sheet holds rows 18-26 and, a column width (200 pixels)
    // to the right, rows 27-35.
    std::string bbox = CommandOutput("pdftotext -bbox -f 2 -l 2 '" + pdf + "' - 2>/dev/null");
    auto x = [&](const char* word) {
        size_t at = bbox.find(word);
        if (at == std::string::npos) return -1.0;
        double xMin = 0;
        std::sscanf(bbox.c_str() + bbox.rfind("<word", at), "<word xMin=\"%lf\"", &xMin);
        return xMin;
    };
    EXPECT_NEAR(x(">r18<"), 10 * 0.72, 2.5);
    EXPECT_NEAR(x(">r27<"), 210 * 0.72, 2.5);
    EXPECT_EQ(x(">r36<"), -1.0);
}

}  // namespace
