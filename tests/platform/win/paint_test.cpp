// Invalidation and painting: WM_PAINT generation, erasing, validation,
// redraw switching, surfaces and saved pictures.
#include <cstdio>
#include <fstream>

#include "platform/win/gdi.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

using Msgs = std::vector<UINT>;

// Claims WM_PAINT by setting *handled and leaves that flag untouched for other messages. The
// BeginPaint and EndPaint pair must stay: BeginPaint is what empties the update region, and
// without it the window would keep asking to be painted.
LRESULT FillOnPaint(HWND h, UINT m, WPARAM, LPARAM, bool* handled) {
    if (m != WM_PAINT) return 0;
    *handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Far larger than the 40 x 30 test window, so the clip alone decides which pixels turn red.
    RECT all{0, 0, 1000, 1000};
    FillRect(dc, &all, red);  // clipped to the update region
    DeleteObject(red);
    EndPaint(h, &ps);
    return 0;
}

// Two invalidations before the pump merge into one update region, and the erase asked for by the
// first survives the FALSE of the second.
TEST_F(WinTest, InvalidationGivesOnePaintWithEraseThenNothing) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, 40, 30);
    lvPumpMessages();
    Log().clear();
    InvalidateRect(h, nullptr, TRUE);
    RECT r{5, 5, 10, 10};
    InvalidateRect(h, &r, FALSE);
    // One message is pumped although two are logged: BeginPaint sends WM_ERASEBKGND itself, from
    // inside the handling of WM_PAINT, hence the order in the list.
    EXPECT_EQ(lvPumpMessages(), 1);
    EXPECT_EQ(Messages(h), (Msgs{WM_PAINT, WM_ERASEBKGND}));
    // The class background (COLOR_WINDOW) was painted.
    EXPECT_EQ(lvWindowPixel(h, 0, 0), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(lvPumpMessages(), 0);
    RECT u;
    EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
}

TEST_F(WinTest, BeginPaintClipsToTheUpdateRegion) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, 40, 30);
    lvPumpMessages();
    TheHook() = FillOnPaint;
    RECT r{10, 10, 20, 15};
    InvalidateRect(h, &r, FALSE);
    UpdateWindow(h);
    // Right and bottom edges are exclusive: 10,10 - 20,15 covers x 10 to 19 and y 10 to 14, so
    // 19,14 is the last red pixel and 20,14 keeps the background.
    EXPECT_EQ(lvWindowPixel(h, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(lvWindowPixel(h, 19, 14), RGB(255, 0, 0));
    EXPECT_EQ(lvWindowPixel(h, 20, 14), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(lvWindowPixel(h, 9, 10), GetSysColor(COLOR_WINDOW));
    // x 99 lies outside a window 40 wide, which gives CLR_INVALID and not a colour.
    EXPECT_EQ(lvWindowPixel(h, 99, 10), CLR_INVALID);
}

TEST_F(WinTest, PaintStructTellsTheAreaAndWhetherErasingHappened) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, 40, 30);
    lvPumpMessages();
    // Static, so that the lambda can fill it without a capture and the test can read it after the
    // paint.
    static PAINTSTRUCT seen;
    TheHook() = [](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (m == WM_ERASEBKGND) {
            *handled = true;
            return 0;  // did not erase
        }
        if (m != WM_PAINT) return 0;
        *handled = true;
        BeginPaint(h, &seen);
        // Invalidating while painting asks for another paint.
        RECT again{0, 0, 1, 1};
        // Must come after BeginPaint, which has already emptied the update region; an area added
        // before it would be swallowed by this same paint.
        InvalidateRect(h, &again, FALSE);
        EndPaint(h, &seen);
        return 0;
    };
    RECT a{1, 2, 3, 4}, b{10, 10, 12, 12};
    InvalidateRect(h, &a, TRUE);
    InvalidateRect(h, &b, FALSE);
    UpdateWindow(h);
    // rcPaint is the box around both areas: 1,2,3,4 and 10,10,12,12 give 1,2,12,12. fErase stays
    // set because the hook answered WM_ERASEBKGND with 0.
    EXPECT_EQ(Str(seen.rcPaint), "1,2,12,12");
    EXPECT_TRUE(seen.fErase);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
    EXPECT_EQ(Str(u), "0,0,1,1");
}

TEST_F(WinTest, HiddenAndRedrawOffWindowsAreNotInvalidated) {
    HWND h = Top(WS_POPUP, 40, 30);
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    ShowWindow(h, SW_SHOWNA);
    EXPECT_TRUE(GetUpdateRect(h, nullptr, FALSE));  // showing invalidates all
    lvPumpMessages();
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(h));
    // Dropped, not kept for later: the window counts as hidden while redraw is off, so turning it
    // on again finds nothing to paint.
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_EQ(lvPumpMessages(), 0);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(lvPumpMessages(), 0);  // re-enabling alone repaints nothing
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The log is not cleared in between: one paint comes from showing the window, the other from
    // RDW_UPDATENOW, which paints without a pump.
    EXPECT_EQ(Count(h, WM_PAINT), 2);
}

TEST_F(WinTest, ShowingAParentPaintsItsChildren) {
    HWND top = Top(WS_POPUP, 100, 100);
    HWND c = Child(top, 1);
    HWND cc = Child(c, 2);
    ShowWindow(top, SW_SHOW);
    lvPumpMessages();
    for (HWND h : {top, c, cc}) EXPECT_EQ(Count(h, WM_PAINT), 1);
}

TEST_F(WinTest, ValidateAndChildrenInvalidation) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, 100, 100);
    HWND clip = CreateWindowExW(0, kLogClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                50, 50, top, nullptr, nullptr, nullptr);
    HWND inner = Child(clip, 1, 0, 0, 20, 20);
    HWND sib = Child(top, 2, 60, 60, 20, 20);
    lvPumpMessages();
    // Without WS_CLIPCHILDREN the children under the area are invalidated too.
    RECT r{55, 55, 70, 70};
    InvalidateRect(top, &r, FALSE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(sib, &u, FALSE));
    // In the sibling's own coordinates: it starts at 60,60 and the area ends at 70,70, so 10 x 10
    // of it is hit.
    EXPECT_EQ(Str(u), "0,0,10,10");
    InvalidateRect(clip, nullptr, FALSE);
    // WS_CLIPCHILDREN on the parent keeps its invalidation away from the child inside.
    EXPECT_FALSE(GetUpdateRect(inner, &u, FALSE));
    ValidateRect(top, nullptr);
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
    EXPECT_TRUE(GetUpdateRect(sib, &u, FALSE));  // its own region is its own
    Log().clear();
    UpdateWindow(top);  // paints the children that need it
    EXPECT_EQ(Count(sib, WM_PAINT), 1);
    EXPECT_EQ(Count(clip, WM_PAINT), 1);
}

TEST_F(WinTest, WindowDcDrawsOnTheSurfaceAndSavesAsPng) {
    HWND top = Top(WS_POPUP | WS_VISIBLE, 30, 20);
    HWND c = Child(top, 1, 10, 5, 10, 10);
    lvPumpMessages();
    HDC dc = GetDC(c);
    ASSERT_NE(dc, nullptr);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT rc{0, 0, 10, 10};
    FillRect(dc, &rc, blue);
    DeleteObject(blue);
    EXPECT_EQ(ReleaseDC(c, dc), 1);
    EXPECT_EQ(ReleaseDC(c, dc), 0);  // not twice
    // Read in the child's coordinates, where 0,0 is the point 10,5 of the top window.
    EXPECT_EQ(lvWindowPixel(c, 0, 0), RGB(0, 0, 255));
    std::string path = ::testing::TempDir() + "lv_win_paint.png";
    ASSERT_TRUE(lvWindowSavePng(top, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG signature starts with a non-text byte, so the letters are at offsets 1 to 3.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::remove(path.c_str());
    HDC screen = GetDC(nullptr);
    EXPECT_NE(screen, nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(WinTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, 40, 30);
    lvPumpMessages();
    HDC dc = GetDC(h);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT mark{0, 20, 5, 25};
    FillRect(dc, &mark, red);
    DeleteObject(red);
    ReleaseDC(h, dc);
    RECT upd;
    // Moving up by 10 in a window 30 high uncovers rows 20 to 29. The mark goes from rows 20 - 24
    // to 10 - 14, which is why row 12 is probed below.
    EXPECT_EQ(ScrollWindowEx(h, 0, -10, nullptr, nullptr, nullptr, &upd, SW_INVALIDATE),
              SIMPLEREGION);
    EXPECT_EQ(Str(upd), "0,20,40,30");
    EXPECT_EQ(lvWindowPixel(h, 2, 12), RGB(255, 0, 0));
    // SW_INVALIDATE also puts the strip into the window's update region, beyond reporting it
    // through upd.
    RECT u;
    GetUpdateRect(h, &u, FALSE);
    EXPECT_EQ(Str(u), "0,20,40,30");
    // A shift of zero uncovers nothing, so the region is empty.
    EXPECT_EQ(ScrollWindowEx(h, 0, 0, nullptr, nullptr, nullptr, nullptr, 0), NULLREGION);
}

}  // namespace
