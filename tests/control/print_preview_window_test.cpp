// Print preview in the report window, through the window's own messages:
// the sheet painted with the bands at the margins and the previewed page's
// rows, the margin cursors on the rulers, and a margin dragged with the
// mouse that becomes the report's margin and lays the pages out again; and
// the print dialog of a print job, answered by the window system's script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "control_fixture.h"
#include "control/scroll_manager.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/notify.h"
#include "data/paging.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "definition/lorvantine.h"
#include "paint/print_manager.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "styles/label_layout.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvPreviewWindowOwner";
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 128), kGreen = RGB(0, 255, 0);

// Pixel units: at 100 % a report pixel is a screen pixel on the sheet. A
// detail row is 20 pixels (125 printer pixels at 600 dpi), a red box in
// the header, a blue one in each row and a green one in the footer.
std::u16string Source(int rows) {
    std::u16string s =
        u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\n"
        u"header(height=20)\ndetail(height=20)\nfooter(height=20)\n"
        u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
        u"rectangle(band=header x=\"0\" y=\"0\" width=\"50\" height=\"10\" brush.hatch=\"6\" brush.color=\"255\" pen.color=\"255\" "
        u"name=h_box)\n"
        u"rectangle(band=detail x=\"0\" y=\"0\" width=\"30\" height=\"10\" brush.hatch=\"6\" brush.color=\"8388608\" pen.color=\"8388608\" "
        u"name=row_box)\n"
        u"rectangle(band=footer x=\"0\" y=\"0\" width=\"50\" height=\"10\" brush.hatch=\"6\" brush.color=\"65280\" pen.color=\"65280\" "
        u"name=f_box)\n"
        u"data(";
    for (int i = 1; i <= rows; ++i) s += (i > 1 ? u", \"r" : u"\"r") + text16::FromUtf8(std::to_string(i)) + u"\"";
    return s + u")\n";
}

int g_marginEvents = 0;
intptr_t g_clickedRow = 0;  // the row of the last clicked event
LRESULT CountMarginEvents(HWND window, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if (HIWORD(wParam) == evPrinterChanged) ++g_marginEvents;
    LXInstance* in = ReportOfWindow(window);
    if (HIWORD(wParam) == evClicked && in != nullptr) g_clickedRow = in->eventArgs.words[2];
    return 0;
}

class ReportWindowOnSheet : public ::testing::Test {
protected:
    void Create(bool preview, DWORD style = WS_CHILD | WS_VISIBLE, int height = 1120,
                const std::u16string& source = Source(95)) {
        // The owner holds the whole sheet, so that the mouse finds the report
        // window anywhere on it.
        SetWindowPos(owner_.window, nullptr, 0, 0, 1000, 1300, SWP_NOZORDER | SWP_NOMOVE);
        char16_t error[256] = {};
        in_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", style, 0, 0, 900, height, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        if (preview) {
            char16_t* refused = ModifyInstance(in_, u"lorvantine.print.preview=yes lorvantine.print.preview.rulers=yes");
            ASSERT_EQ(refused, nullptr) << text16::ToUtf8(refused);
        }
        in_->notifyCallback = CountMarginEvents;
        SetEventMasks(in_, 0xFFFFFFFFu, 0xFFFFFFFFu);
        g_marginEvents = 0;
        Repaint();
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
    }
    void Repaint() {
        InvalidateRect(window_, nullptr, TRUE);
        UpdateWindow(window_);
        lvPumpMessages();
    }
    void Mouse(UINT message, int x, int y) {
        lvInjectMouseClient(window_, message, x, y);
        lvPumpMessages();
    }
    COLORREF Pixel(int x, int y) { return lvWindowPixel(window_, x, y); }
    // The blue row boxes painted down the sheet at x.
    int RowsShown(int x) {
        int rows = 0;
        bool inside = false;
        for (int y = 0; y < in_->clientHeight; ++y) {
            bool blue = Pixel(x, y) == kBlue;
            if (blue && !inside) ++rows;
            inside = blue;
        }
        return rows;
    }
    std::string Evaluate(const char16_t* expression) {
        std::u16string request = u"evaluate('" + std::u16string(expression) + u"', 1)";
        char16_t* text = DescribeInstance(in_, request.c_str());
        std::string out = text != nullptr ? text16::ToUtf8(text) : "(null)";
        if (text != nullptr) shPoolFree(in_->pool, text);
        return out;
    }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

class PreviewWindowTest : public ReportWindowOnSheet {
protected:
    void SetUp() override { Create(true); }
};

// The default printer's Letter sheet at 100 %: 816 x 1056 pixels inside
// 18-pixel rulers, a sixth of an inch (15 pixels) unprintable all round, so
// with no margins the printable area starts 33 pixels from the window's
// corner.
TEST_F(PreviewWindowTest, BandsSitOnTheSheetAtTheMargins) {
    // Around the sheet the window shows the button face; the unprintable
    // strip is the sheet's white.
    EXPECT_EQ(Pixel(8, 500), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(25, 500), RGB(255, 255, 255));
    // The header's box at the printable area's corner.
    EXPECT_EQ(Pixel(34, 34), kRed);
    EXPECT_EQ(Pixel(82, 42), kRed);
    EXPECT_NE(Pixel(31, 34), kRed);
    EXPECT_NE(Pixel(34, 31), kRed);
    // The first row below the header; the footer at the printable bottom:
    // the sheet is 1092 pixels high, its bottom margin 35 (the ruler and
    // 17 unprintable pixels), so the footer's 20 pixels start at 1037.
    EXPECT_EQ(Pixel(34, 54), kBlue);
    EXPECT_NE(Pixel(34, 52), kBlue);
    EXPECT_EQ(Pixel(34, 1038), kGreen);
    EXPECT_NE(Pixel(34, 1035), kGreen);
    // A printed page holds 49 rows (6402 printer pixels less the header,
    // the footer and the pixel between them, in whole 125-pixel rows): the
    // first page shows rows 1-49 and the pages count as printing does.
    EXPECT_EQ(RowsShown(34), 49);
    EXPECT_EQ(in_->tableData->firstVisibleRow, 0);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 48);
    EXPECT_EQ(Evaluate(u"pagecount()"), "2");
}

TEST_F(PreviewWindowTest, TheSheetFollowsTheZoomAndScrollPosition) {
    char16_t* error = ModifyInstance(in_, u"lorvantine.print.preview.zoom=50");
    ASSERT_EQ(error, nullptr);
    Repaint();
    // Half the paper and the strip, the rulers whole: 18 + 7 = 25.
    EXPECT_EQ(Pixel(26, 26), kRed);
    EXPECT_NE(Pixel(23, 26), kRed);
    EXPECT_EQ(Pixel(26, 36), kBlue);
    // The sheet scrolled left and up by 10 pixels moves every band with it.
    in_->hScrollPosition = 10;
    in_->vScrollPosition = 10;
    Repaint();
    EXPECT_EQ(Pixel(16, 16), kRed);
    EXPECT_EQ(Pixel(16, 26), kBlue);
    EXPECT_NE(Pixel(13, 26), kBlue);
}

TEST_F(PreviewWindowTest, MarginCursorsOnTheRulers) {
    Mouse(WM_MOUSEMOVE, 33, 5);  // the left margin's marker in the top ruler
    EXPECT_EQ(lvCursorId(GetCursor()), 3u);
    Mouse(WM_MOUSEMOVE, 5, 33);  // the top margin's marker in the left ruler
    EXPECT_EQ(lvCursorId(GetCursor()), 5u);
    Mouse(WM_MOUSEMOVE, 300, 300);  // inside the printable area
    EXPECT_EQ(lvCursorId(GetCursor()), 32512u);
    // A press inside the printable area drags no margin.
    Mouse(WM_LBUTTONDOWN, 300, 300);
    Mouse(WM_LBUTTONUP, 300, 300);
    EXPECT_EQ(g_marginEvents, 0);
    EXPECT_EQ(in_->printMarginLeft, 0);
}

TEST_F(PreviewWindowTest, DraggingTheLeftMarginMovesTheBands) {
    Mouse(WM_MOUSEMOVE, 33, 5);
    Mouse(WM_LBUTTONDOWN, 33, 5);
    Mouse(WM_MOUSEMOVE, 129, 5);
    // The drag line over the client height, drawn across the white sheet.
    EXPECT_EQ(Pixel(129, 600), RGB(0, 0, 0));
    Mouse(WM_LBUTTONUP, 129, 5);
    // 129 - 18 + 1: 112 pixels from the paper's edge, 96 of them printable.
    EXPECT_EQ(in_->printMarginLeft, 112);
    EXPECT_EQ(g_marginEvents, 1);
    EXPECT_NE(Pixel(129, 600), RGB(0, 0, 0));  // the line went with the repaint
    EXPECT_EQ(Pixel(130, 34), kRed);
    EXPECT_NE(Pixel(127, 34), kRed);
    EXPECT_EQ(Pixel(130, 54), kBlue);
    EXPECT_EQ(Pixel(130, 1038), kGreen);
}

TEST_F(PreviewWindowTest, DraggingTheTopMarginLaysThePagesOutAgain) {
    Mouse(WM_MOUSEMOVE, 5, 33);
    Mouse(WM_LBUTTONDOWN, 5, 33);
    Mouse(WM_MOUSEMOVE, 5, 129);
    Mouse(WM_LBUTTONUP, 5, 129);
    EXPECT_EQ(in_->printMarginTop, 112);
    EXPECT_EQ(g_marginEvents, 1);
    // The header starts where the margin now is, and a page holds 44 rows
    // (601 printer pixels of margin below the unprintable strip): 95 rows
    // take three pages.
    EXPECT_EQ(Pixel(34, 130), kRed);
    EXPECT_NE(Pixel(34, 127), kRed);
    EXPECT_EQ(RowsShown(34), 44);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 43);
    EXPECT_EQ(Evaluate(u"pagecount()"), "3");
    EXPECT_EQ(Pixel(34, 1038), kGreen);  // the footer keeps the bottom margin
}

// Newspaper columns: a sheet shows its layout pages side by side, a column
// width apart, and counts as one page.
TEST_F(PreviewWindowTest, NewspaperColumnsSideBySide) {
    char16_t* error = ModifyInstance(in_, u"lorvantine.print.columns=2 lorvantine.print.columns.width=300");
    ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    Repaint();
    EXPECT_EQ(RowsShown(34), 49);
    EXPECT_EQ(RowsShown(334), 46);
    EXPECT_EQ(Pixel(34, 34), kRed);
    EXPECT_EQ(Pixel(334, 34), kRed);  // the header over each column
    EXPECT_EQ(Evaluate(u"pagecount()"), "1");
    // An object that hides when snaked shows over the first column only.
    error = ModifyInstance(in_, u"h_box.hidesnaked=1");
    ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    Repaint();
    EXPECT_EQ(Pixel(34, 34), kRed);
    EXPECT_NE(Pixel(334, 34), kRed);
    // The first column's rows stay the visible ones.
    EXPECT_EQ(in_->tableData->firstVisibleRow, 0);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 48);
    // A click on a row of the second column is a click on that row.
    int y = 0;
    while (y < in_->clientHeight && Pixel(334, y) != kBlue) ++y;
    ASSERT_LT(y, in_->clientHeight);
    g_clickedRow = 0;
    Mouse(WM_LBUTTONDOWN, 334, y + 1);
    Mouse(WM_LBUTTONUP, 334, y + 1);
    EXPECT_EQ(g_clickedRow, 50);
    EXPECT_EQ(in_->tableData->currentRow, 49);
    EXPECT_EQ(RowsShown(334), 46);
}

// Sheets side by side: at 40 % two sheets fit the 900-pixel window, the
// second with the page after the first; each sheet with its own header and
// footer. A window too narrow for two shows one.
TEST_F(PreviewWindowTest, PagesSideBySideWhenTheWindowHoldsThem) {
    char16_t* error = ModifyInstance(in_, u"lorvantine.print.preview.zoom=40");
    ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    Repaint();
    PrintManager* preview = PreviewManagerOf(in_);
    ASSERT_NE(preview, nullptr);
    const int sheet = preview->Preview().pageWidth;
    ASSERT_GT(sheet, 300);
    ASSERT_LT(2 * sheet, 900);
    EXPECT_EQ(in_->root->scrollManager->PagesAcross(), 2);
    // The row boxes 18 + 6 pixels in: page 1's 49 rows, page 2's 46 beside.
    EXPECT_EQ(RowsShown(26), 49);
    EXPECT_EQ(RowsShown(26 + sheet), 46);
    EXPECT_EQ(Pixel(26, 26), kRed);
    EXPECT_EQ(Pixel(26 + sheet, 26), kRed);
    // The rows and the page of the window stay the first sheet's.
    EXPECT_EQ(in_->tableData->firstVisibleRow, 0);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 48);
    EXPECT_EQ(Evaluate(u"page()"), "1");
    // Both pages are on the one line: no next page to turn to.
    EXPECT_EQ(in_->root->scrollManager->ScrollPreview(10, 0), 1);
    EXPECT_EQ(in_->tableData->firstVisibleRow, 0);
    // Narrower than two sheets: one.
    SetWindowPos(window_, nullptr, 0, 0, sheet + sheet / 2, 1120, SWP_NOZORDER | SWP_NOMOVE);
    Repaint();
    EXPECT_EQ(in_->root->scrollManager->PagesAcross(), 1);
    EXPECT_EQ(RowsShown(26), 49);
    EXPECT_EQ(RowsShown(26 + sheet), 0);
}

// With sheets side by side, the second sheet answers the mouse as the first
// does: a click on one of its rows is a click on that row of its page, and
// its rulers' margin markers drag the margins.
TEST_F(PreviewWindowTest, RowClicksAndMarginDragsOnTheSecondSheet) {
    char16_t* error = ModifyInstance(in_, u"lorvantine.print.preview.zoom=40");
    ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    Repaint();
    PrintManager* preview = PreviewManagerOf(in_);
    ASSERT_NE(preview, nullptr);
    const PreviewGeometry p = preview->Preview();
    const int sheet = p.pageWidth;
    ASSERT_EQ(in_->root->scrollManager->PagesAcross(), 2);
    // The top of the third row box down a sheet at x.
    auto thirdRow = [&](int x) {
        int rows = 0;
        bool inside = false;
        for (int y = 0; y < in_->clientHeight; ++y) {
            bool blue = Pixel(x, y) == kBlue;
            if (blue && !inside && ++rows == 3) return y;
            inside = blue;
        }
        return -1;
    };
    const int y1 = thirdRow(26), y2 = thirdRow(26 + sheet);
    ASSERT_GT(y1, 0);
    ASSERT_GT(y2, 0);
    struct Click {
        int x, y;
        int32_t row;  // 1-based
    } clicks[] = {{26, y1 + 1, 3}, {26 + sheet, y2 + 1, 52}};
    for (const Click& c : clicks) {
        g_clickedRow = 0;
        Mouse(WM_LBUTTONDOWN, c.x, c.y);
        EXPECT_EQ(g_clickedRow, c.row) << c.x;
        Mouse(WM_LBUTTONUP, c.x, c.y);
        EXPECT_EQ(in_->tableData->currentRow, c.row - 1) << c.x;
    }
    // Both pages stay shown, the first sheet's rows the window's.
    EXPECT_EQ(in_->tableData->firstVisibleRow, 0);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 48);
    EXPECT_EQ(RowsShown(26 + sheet), 46);
    // The second sheet's left margin marker in the top ruler, dragged 40
    // pixels right: 40 % of the paper's pixels from its edge.
    const int marker = sheet + p.margins.left;
    Mouse(WM_MOUSEMOVE, marker, 5);
    EXPECT_EQ(lvCursorId(GetCursor()), 3u);
    Mouse(WM_LBUTTONDOWN, marker, 5);
    Mouse(WM_MOUSEMOVE, marker + 40, 5);
    Mouse(WM_LBUTTONUP, marker + 40, 5);
    EXPECT_EQ(g_marginEvents, 1);
    EXPECT_EQ(in_->printMarginLeft, (p.margins.left + 40 - p.rulerX + 1) * 100 / 40);
    // Its bottom margin marker in the right ruler.
    Mouse(WM_MOUSEMOVE, 2 * sheet - 5, p.pageHeight - p.margins.bottom);
    EXPECT_EQ(lvCursorId(GetCursor()), 5u);
}

// A print job run from the preview prints the pages the preview shows and
// gives the preview back as it was.
TEST_F(PreviewWindowTest, PrintingFromThePreview) {
    PrintManager* manager = in_->root->printManager;
    std::string pdf = ::testing::TempDir() + "preview_print.pdf";
    manager->SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
    EXPECT_EQ(manager->PrintReport(false, nullptr, false), 0);
    EXPECT_EQ(manager->PagesPrinted(), 2);
    std::remove(pdf.c_str());
    Repaint();
    EXPECT_EQ(in_->pixelsPerInchY, 600);
    EXPECT_EQ(Pixel(34, 34), kRed);
    EXPECT_EQ(RowsShown(34), 49);
}

// Margins that leave a page no room for the header, the footer and a row
// (61 pixels): the preview lays out no pages and shows its sheet with the
// reason a print job gives, none of the report's bands on it; margins that
// leave room show the pages, down to a row a page.
TEST_F(PreviewWindowTest, MarginsThatLeaveNoRoomShowTheRefusalOnTheSheet) {
    struct Case {
        const char16_t* margins;
        bool room;
        const char* pages;
    } cases[] = {
        {u"lorvantine.print.margin.top=1000", false, "1"},  // 40 pixels of the 1056 left
        {u"lorvantine.print.margin.top=0 lorvantine.print.margin.bottom=1040", false, "1"},
        {u"lorvantine.print.margin.top=500 lorvantine.print.margin.bottom=500", false, "1"},
        {u"lorvantine.print.margin.top=970 lorvantine.print.margin.bottom=0", true, "95"},  // 70 left: a row a page
        {u"lorvantine.print.margin.top=112", true, "3"},
    };
    PrintManager* manager = in_->root->printManager;
    const std::string pdf = ::testing::TempDir() + "preview_margins.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.margins));
        char16_t* error = ModifyInstance(in_, c.margins);
        ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
        Repaint();
        // The same words as a print job's.
        std::remove(pdf.c_str());
        manager->SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
        EXPECT_EQ(manager->PrintReport(false, nullptr, false), c.room ? 0 : -1);
        EXPECT_EQ(manager->PreviewRefusal(), manager->MarginsRefusal());
        EXPECT_EQ(manager->PreviewRefusal().empty(), c.room);
        std::remove(pdf.c_str());
        Repaint();
        EXPECT_EQ(Evaluate(u"pagecount()"), c.pages);
        // The bands' boxes, and black (the reason's text) inside the sheet's
        // edges, away from the rulers.
        int boxes = 0, black = 0;
        for (int y = 20; y < 18 + 1056 - 2; y += 2) {
            for (int x = 20; x < 18 + 816 - 2; ++x) {
                const COLORREF p = Pixel(x, y);
                boxes += p == kRed || p == kBlue || p == kGreen;
                black += p == RGB(0, 0, 0);
            }
        }
        EXPECT_EQ(boxes > 0, c.room);
        EXPECT_EQ(black > 0, !c.room);
    }
}

// Leaving the preview gives the window its own layout back.
TEST_F(PreviewWindowTest, LeavingThePreview) {
    char16_t* error = ModifyInstance(in_, u"lorvantine.print.preview=no");
    ASSERT_EQ(error, nullptr);
    Repaint();
    EXPECT_EQ(in_->pixelsPerInchY, in_->screenPixelsPerInchY);
    EXPECT_EQ(Pixel(1, 1), kRed);
    EXPECT_EQ(Pixel(1, 22), kBlue);
    EXPECT_EQ(Pixel(8, 426), kBlue);  // row 21 of the window's own rows
}

// Labels of 250 x 110 pixels, three across and six down a sheet (696
// pixels high), for 19 rows, with a top margin of 500 pixels; the label
// style shows them in print preview.
std::u16string LabelSource() {
    std::u16string s =
        u"release 10;\nlorvantine(units=1 processing=2 label.width=250 label.height=110 label.rows=6 "
        u"label.rows.spacing=6 label.columns=3 label.columns.spacing=12 label.shape=rectangle print.margin.top=500)\n"
        u"header(height=0)\ndetail(height=696)\nsummary(height=0)\nfooter(height=0)\n"
        u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
        u"column(band=detail id=1 x=\"10\" y=\"10\" width=\"200\" height=\"16\" name=a)\n"
        u"data(";
    for (int i = 1; i <= 19; ++i) s += (i > 1 ? u", \"r" : u"\"r") + text16::FromUtf8(std::to_string(i)) + u"\"";
    return s + u")\n";
}

class LabelPreviewTest : public ReportWindowOnSheet {
protected:
    void SetUp() override { Create(false, WS_CHILD | WS_VISIBLE, 1120, LabelSource()); }
};

// A page of the preview holds as many labels as fit whole between the
// margins, and follows the labels' size and the margins as they change.
TEST_F(LabelPreviewTest, APageHoldsTheLabelsThatFitBetweenTheMargins) {
    struct Case {
        const char16_t* modify;
        int32_t labels;  // a page
        const char* pages;
    } cases[] = {
        {nullptr, 12, "2"},                                                     // 540 pixels: four rows
        {u"lorvantine.label.height=200", 6, "4"},                               // two rows of 206
        {u"lorvantine.label.height=110 lorvantine.print.margin.top=0", 18, "2"},  // the whole sheet
        {u"lorvantine.print.margin.left=200", 12, "2"},                          // 600 across: two columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modify != nullptr ? text16::ToUtf8(c.modify) : "as compiled");
        if (c.modify != nullptr) {
            char16_t* error = ModifyInstance(in_, c.modify);
            ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
        }
        Repaint();
        EXPECT_EQ(LabelsPerBlock(in_), c.labels);
        EXPECT_EQ(Evaluate(u"pagecount()"), c.pages);
    }
}

// Turning pages: a window 600 pixels high with a vertical bar shows the top
// of the 1092-pixel sheet; two pages of 49 and 46 rows.
class PreviewPagesTest : public ReportWindowOnSheet {
protected:
    void SetUp() override { Create(true, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 600); }
    void Scroll(int code, int position = 0) {
        SendMessageW(window_, WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(position)), 0);
        lvPumpMessages();
    }
    int BarPosition() {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(window_, SB_VERT, &si);
        return si.nPos;
    }
    std::string TipText() {
        HWND tip = in_->root->scrollManager->thumbTip;
        if (tip == nullptr || !IsWindow(tip)) return "(none)";
        char16_t text[64] = {};
        GetWindowTextW(tip, text, 64);
        return text16::ToUtf8(text);
    }
};

// Down the sheet, on to the second page with its first row under the
// header, stopping at the last page's bottom; and back up.
TEST_F(PreviewPagesTest, ScrollingPastTheSheetTurnsThePage) {
    struct Step {
        int code;
        int position;      // scroll position within the sheet after it
        int firstRow;      // first row shown, 0-based
        const char* page;  // page()
    } steps[] = {
        {SB_LINEDOWN, 120, 0, "1"},  // a fifth of the 600 visible pixels
        {SB_PAGEDOWN, 492, 0, "1"},  // the sheet's bottom: 1092 - 600
        {SB_LINEDOWN, 0, 49, "2"},   // past it: the next page at its top
        {SB_PAGEDOWN, 492, 49, "2"},
        {SB_PAGEDOWN, 492, 49, "2"},  // the last page stops
        {SB_LINEDOWN, 492, 49, "2"},
        {SB_PAGEUP, 0, 49, "2"},
        {SB_LINEUP, 492, 0, "1"},  // before the sheet: the previous page's bottom
        {SB_BOTTOM, 0, 49, "2"},
        {SB_TOP, 0, 0, "1"},
        {SB_LINEUP, 0, 0, "1"},  // the first page stops
    };
    for (const Step& s : steps) {
        Scroll(s.code);
        SCOPED_TRACE(s.code);
        EXPECT_EQ(in_->vScrollPosition, s.position);
        EXPECT_EQ(in_->tableData->firstVisibleRow, s.firstRow);
        EXPECT_EQ(Evaluate(u"page()"), s.page);
    }
    Scroll(SB_BOTTOM);
    Repaint();
    // Page 2 paints its rows from the top margin on, below the header.
    EXPECT_EQ(Pixel(34, 34), kRed);
    EXPECT_EQ(Pixel(34, 54), kBlue);
    EXPECT_NE(Pixel(34, 52), kBlue);
    EXPECT_EQ(RowsShown(34), 28);  // as many of its 46 rows as the window holds
    EXPECT_EQ(in_->tableData->lastVisibleRow, 94);
    // The bar runs over both sheets less the window: 2184 - 600 pixels, a
    // page of 10,000 x 600 / 2184 = 2747; the second sheet's top at
    // 7253 x 1092 / 1584.
    EXPECT_EQ(BarPosition(), 5000);
}

// The thumb names the page it is over and turns to it; its position within
// the sheet follows.
TEST_F(PreviewPagesTest, TheThumbTurnsPagesAndNamesThem) {
    Scroll(SB_THUMBTRACK, 7000);  // pixel ceil(7000 x 1584 / 7253) = 1529
    EXPECT_EQ(TipText(), "Page: 2");
    EXPECT_EQ(in_->tableData->firstVisibleRow, 49);
    EXPECT_EQ(in_->vScrollPosition, 1529 - 1092);
    Scroll(SB_THUMBTRACK, 1000);  // pixel 219 on the first sheet
    EXPECT_EQ(TipText(), "Page: 1");
    EXPECT_EQ(in_->tableData->firstVisibleRow, 0);
    EXPECT_EQ(in_->vScrollPosition, 219);
    Scroll(SB_THUMBPOSITION, 1000);
    EXPECT_EQ(TipText(), "(none)");
    EXPECT_EQ(in_->vScrollPosition, 219);
}

// The page messages, the move to a row and the page keys turn pages and
// answer the first row shown.
TEST_F(PreviewPagesTest, PageMessagesAndKeys) {
    EXPECT_EQ(SendMessageW(window_, LXM_SCROLLNEXTPAGE, 0, 0), 50);
    EXPECT_EQ(SendMessageW(window_, LXM_SCROLLNEXTPAGE, 0, 0), 50);
    EXPECT_EQ(SendMessageW(window_, LXM_SCROLLPRIORPAGE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(window_, LXM_SCROLLPRIORPAGE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(window_, LXM_SCROLLTOROW, 0, 60), 50);
    EXPECT_EQ(SendMessageW(window_, LXM_SCROLLTOROW, 0, 49), 1);
    SetFocus(window_);
    lvInjectKey(VK_NEXT, true);
    lvInjectKey(VK_NEXT, false);
    lvPumpMessages();
    EXPECT_EQ(in_->tableData->firstVisibleRow, 49);
    EXPECT_EQ(Evaluate(u"page()"), "2");
}

}  // namespace

namespace {

// The print dialog: the report's page count shown, the user's pages,
// copies and collation applied, and the job printed with them.
struct DialogSeen {
    int maxPage = 0;
    int copies = 0;
};

void PrintPageTwoTwice(lvPrintChoice* choice, void* context) {
    auto* seen = static_cast<DialogSeen*>(context);
    seen->maxPage = choice->maxPage;
    seen->copies = choice->copies;
    choice->pageChoice = true;
    choice->fromPage = choice->toPage = 2;
    choice->copies = 2;
    choice->collate = true;
}

class PrintDialogTest : public ReportWindowOnSheet {
protected:
    void SetUp() override {
        Create(false);
        lvResetUi();
        // A file of the test's own: tests run side by side.
        pdf_ = ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
        std::remove(pdf_.c_str());
        in_->root->printManager->SetOutputFile(text16::FromUtf8(pdf_), PrintOutput::Pdf);
    }
    void TearDown() override {
        std::remove(pdf_.c_str());
        lvResetUi();
        ReportWindowOnSheet::TearDown();
    }
    // LXM_PRINT with the dialog asked for and no cancel dialog.
    LRESULT PrintWithDialog() { return SendMessageW(window_, LXM_PRINT, 0x10, 0); }
    std::string Attribute(const char16_t* name) {
        char16_t* text = DescribeInstance(in_, name);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "(null)";
        if (text != nullptr) shPoolFree(in_->pool, text);
        return out;
    }
    std::string pdf_;
};

TEST_F(PrintDialogTest, TheUsersPagesAndCopiesArePrinted) {
    in_->syntaxModified = 1;
    DialogSeen seen;
    lvScriptPrintDialog(lvPrintDialogScript{true, PrintPageTwoTwice, &seen});
    EXPECT_EQ(PrintWithDialog(), 0);
    // The dialog was offered the two pages the preview lays out.
    EXPECT_EQ(seen.maxPage, 2);
    EXPECT_EQ(seen.copies, 1);
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(lvUiEvents()[0].kind, lvUiEvent::PrintDialogShown);
    // Page 2, twice.
    EXPECT_EQ(in_->root->printManager->PagesPrinted(), 2);
    EXPECT_EQ(Attribute(u"lorvantine.print.page.range"), "2-2");
    EXPECT_EQ(in_->printCopies, 2);
    EXPECT_TRUE(in_->Flag3(lxFlag3CollateCopies));
    // Counting the pages left the report as it was.
    EXPECT_FALSE(in_->Flag2(lxFlag2PrintPreview));
    EXPECT_EQ(in_->syntaxModified, 1);
    EXPECT_EQ(in_->pixelsPerInchY, in_->screenPixelsPerInchY);
    FILE* f = std::fopen(pdf_.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) std::fclose(f);
}

TEST_F(PrintDialogTest, ACancelledDialogPrintsNothing) {
    EXPECT_EQ(PrintWithDialog(), -1);
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(lvUiEvents()[0].answer, IDCANCEL);
    EXPECT_EQ(in_->root->printManager->PagesPrinted(), 0);
    EXPECT_EQ(Attribute(u"lorvantine.print.page.range"), "");
    FILE* f = std::fopen(pdf_.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f != nullptr) std::fclose(f);
}

// A report in print preview stays in it while the dialog counts its pages.
TEST_F(PrintDialogTest, ThePreviewStaysOn) {
    char16_t* refused = ModifyInstance(in_, u"lorvantine.print.preview=yes");
    ASSERT_EQ(refused, nullptr);
    DialogSeen seen;
    lvScriptPrintDialog(lvPrintDialogScript{true, PrintPageTwoTwice, &seen});
    EXPECT_EQ(PrintWithDialog(), 0);
    EXPECT_EQ(seen.maxPage, 2);
    EXPECT_TRUE(in_->Flag2(lxFlag2PrintPreview));
    Repaint();
    EXPECT_EQ(RowsShown(34), 49);
}

}  // namespace
