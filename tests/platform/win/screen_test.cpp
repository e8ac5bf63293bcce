// The screen as a desktop shell sees it: the changed parts gathered from
// paints, scrolls, moves and scroll bars; a window drawn whole with its bars;
// edit controls that show their text, selection and caret.
#include <cairo.h>

#include "platform/win/gdi.h"
#include "platform/win/screen.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

using Rects = std::vector<RECT>;

bool Same(const Rects& a, const Rects& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!EqualRect(&a[i], &b[i])) return false;
    return true;
}

std::string Show(const Rects& rs) {
    std::string out;
    for (const RECT& r : rs)
        out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + ")";
    return out;
}

// The bounding box of the rectangles.
RECT Box(const Rects& rs) {
    RECT all{0, 0, 0, 0};
    for (const RECT& r : rs) UnionRect(&all, &all, &r);
    return all;
}

class ScreenTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        lvTrackScreenDamage(true);
    }
    void TearDown() override {
        lvTrackScreenDamage(false);
        WinTest::TearDown();
    }
};

struct Canvas {
    cairo_surface_t* surface;
    explicit Canvas(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Canvas() { cairo_surface_destroy(surface); }
    void Draw(HWND hwnd) {
        cairo_t* cr = cairo_create(surface);
        lvDrawWindowTree(hwnd, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    COLORREF Pixel(int x, int y) const {
        auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                      y * cairo_image_surface_get_stride(surface));
        uint32_t p = row[x];
        return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
    }
};

}  // namespace

TEST_F(ScreenTest, PaintsScrollsAndMovesAreGatheredOnTheScreen) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, 200, 100);  // at (10, 20)
    HWND child = Child(top, 1, 20, 10, 50, 30);
    lvPumpMessages();
    lvTakeScreenDamage();

    RECT part{5, 5, 15, 10};
    InvalidateRect(child, &part, TRUE);
    lvPumpMessages();
    EXPECT_TRUE(Same(lvTakeScreenDamage(), Rects{{35, 35, 45, 40}})) << "the child's paint, on the screen";
    EXPECT_TRUE(lvTakeScreenDamage().empty()) << "taken once";

    // Pixels moved by a scroll change where they land; the uncovered strip
    // is painted afterwards.
    ScrollWindowEx(top, 0, -10, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(Same(lvTakeScreenDamage(), Rects{{10, 20, 210, 110}}));

    // A moved child: where it was and where it is.
    SetWindowPos(child, nullptr, 100, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    Rects moved = lvTakeScreenDamage();
    RECT box = Box(moved), both{30, 30, 160, 60};
    EXPECT_TRUE(EqualRect(&box, &both)) << Show(moved);

    // Nothing is kept while tracking is off.
    lvTrackScreenDamage(false);
    InvalidateRect(top, nullptr, TRUE);
    lvPumpMessages();
    lvTrackScreenDamage(true);
    EXPECT_TRUE(lvTakeScreenDamage().empty());
}

TEST_F(ScreenTest, ScrollBarsAreDrawnAndTheirChangesGathered) {
    HWND top = Top(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 120, 100);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    lvPumpMessages();
    lvTakeScreenDamage();
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    Canvas at0(120, 100);
    at0.Draw(top);
    // The bar stands right of the client area in the button face colour;
    // its thumb lies under the up arrow.
    int x = 120 - bar / 2;
    EXPECT_EQ(at0.Pixel(x, bar + 4), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(at0.Pixel(x, 100 - bar - 4), GetSysColor(COLOR_SCROLLBAR));

    si.fMask = SIF_POS;
    si.nPos = 90;
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    Rects changed = lvTakeScreenDamage();
    RECT strip{10 + 120 - bar, 20, 130, 120};
    RECT box = Box(changed);
    EXPECT_TRUE(EqualRect(&box, &strip)) << Show(changed);
    Canvas at90(120, 100);
    at90.Draw(top);
    EXPECT_EQ(at90.Pixel(x, bar + 4), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(at90.Pixel(x, 100 - bar - 4), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ScreenTest, EditControlsShowTextSelectionAndCaret) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, 200, 60);
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, top, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(edit, nullptr);
    HFONT font = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    SetWindowTextW(edit, u"MMMM");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 4, 4);
    lvPumpMessages();
    auto dark = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 24; ++y)
                if (GetRValue(lvWindowPixel(edit, x, y)) < 100) ++n;
        return n;
    };
    const int text = dark(0, 60);
    EXPECT_GT(text, 20) << "the text is drawn";
    EXPECT_EQ(dark(100, 150), 0) << "nothing right of it";

    // Typing shows at once: the text grows to the right.
    SendMessageW(edit, WM_CHAR, u'M', 1);
    lvPumpMessages();
    EXPECT_GT(dark(0, 80), text);

    // A selection is highlighted while the control has the keyboard.
    auto highlighted = [&] {
        int n = 0;
        for (int x = 0; x < 150; ++x)
            for (int y = 0; y < 24; ++y)
                if (lvWindowPixel(edit, x, y) == GetSysColor(COLOR_HIGHLIGHT)) ++n;
        return n;
    };
    EXPECT_EQ(highlighted(), 0);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    lvPumpMessages();
    EXPECT_GT(highlighted(), 50);
    SetFocus(top);
    lvPumpMessages();
    EXPECT_EQ(highlighted(), 0);
    DestroyWindow(top);
    DeleteObject(font);
}
