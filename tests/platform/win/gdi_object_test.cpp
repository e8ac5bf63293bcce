// Object handles: stock objects, selection, deletion while selected, and
// failure results for invalid or stale handles.
#include "gdi_fixture.h"

using namespace gditest;

namespace {

// Checks how object and DC handles behave from creation to deletion, using only return values and
// GetObjectType as evidence. A handle that no longer names an object reports type 0, so a test can
// tell a delete that took effect from one that is pending or ignored. The tests share no DCs: each
// makes its own, selects objects into it and deletes both in a set order. The later tests feed
// null, stale and wrongly typed handles, then coordinates at the limits of int, and expect a plain
// failure value or a normal return.
TEST(GdiObjects, StockObjectsAndTypes) {
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_BRUSH)), OBJ_BRUSH);
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
    LOGBRUSH lb{};
    // The return value is the number of bytes stored, so a result equal to the size of LOGBRUSH
    // shows that the whole structure was filled.
    EXPECT_EQ(GetObjectW(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    // Deleting a stock object does nothing.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    // A permanent object survives DeleteObject like a stock one.
    HBRUSH shared = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(lvGdiMakePermanent(shared));
    EXPECT_TRUE(DeleteObject(shared));
    // DeleteObject reported success, yet the handle still has its type, so the return value alone
    // does not tell whether an object is gone.
    EXPECT_EQ(GetObjectType(shared), OBJ_BRUSH);
    HDC mem = CreateCompatibleDC(nullptr);
    // A DC is refused, and the refusal leaves it intact: it is still a memory DC and is ended with
    // DeleteDC below.
    EXPECT_FALSE(lvGdiMakePermanent(mem));
    EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    DeleteDC(screen);
    DeleteDC(mem);
}

TEST(GdiObjects, SelectReturnsThePreviousObject) {
    HDC dc = lvCreateRecordingDC(10, 10, false);
    HPEN p1 = CreatePen(PS_SOLID, 1, 1), p2 = CreatePen(PS_SOLID, 2, 2);
    // A new DC starts with the stock black pen, so that handle comes back from the first
    // selection.
    EXPECT_EQ(SelectObject(dc, p1), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, p2), p1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), p2);
    HRGN rgn = CreateRectRgn(0, 0, 5, 5);
    // For a region SelectObject returns a complexity code instead of the previous handle, hence
    // the cast to an integer.
    EXPECT_EQ(reinterpret_cast<intptr_t>(SelectObject(dc, rgn)), SIMPLEREGION);
    // Deleting a selected object waits until it is deselected.
    EXPECT_TRUE(DeleteObject(p2));
    EXPECT_EQ(GetObjectType(p2), OBJ_PEN);
    // Replacing p2 is what carries out its pending deletion: it is still returned as the previous
    // pen, but its type is 0 straight afterwards.
    EXPECT_EQ(SelectObject(dc, p1), p2);
    EXPECT_EQ(GetObjectType(p2), 0u);
    EXPECT_TRUE(DeleteObject(p1));  // still selected: goes with the DC
    DeleteDC(dc);
    EXPECT_EQ(GetObjectType(p1), 0u);
    DeleteObject(rgn);
}

TEST(GdiObjects, InvalidHandlesGiveFailureResults) {
    HDC bogus = reinterpret_cast<HDC>(uintptr_t(0xDEADBEEF0));
    HDC dc = lvCreateRecordingDC(10, 10, true);
    HDC stale = lvCreateRecordingDC(10, 10, true);
    DeleteDC(stale);
    RECT r{0, 0, 5, 5};
    POINT p{1, 1};
    SIZE sz;
    TEXTMETRICW tm;
    // The three kinds of bad DC are null, a value no create call returned, and a handle that was
    // real until DeleteDC.
    for (HDC h : {HDC(nullptr), bogus, stale}) {
        EXPECT_EQ(SelectObject(h, GetStockObject(BLACK_PEN)), nullptr);
        EXPECT_FALSE(LineTo(h, 1, 1));
        EXPECT_FALSE(Rectangle(h, 0, 0, 2, 2));
        EXPECT_FALSE(FillRect(h, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
        EXPECT_FALSE(BitBlt(h, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
        // The bad handle is now the source and dc a live target, so both ends of a copy are
        // checked.
        EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, h, 0, 0, SRCCOPY));
        EXPECT_FALSE(TextOutW(h, 0, 0, u"x", 1));
        EXPECT_EQ(DrawTextW(h, u"x", 1, &r, 0), 0);
        EXPECT_FALSE(GetTextExtentPoint32W(h, u"x", 1, &sz));
        EXPECT_FALSE(GetTextMetricsW(h, &tm));
        EXPECT_EQ(GetDeviceCaps(h, LOGPIXELSX), 0);
        // The failure value depends on the function: CLR_INVALID for colours, 0 for modes, ERROR
        // for regions and SP_ERROR for print jobs.
        EXPECT_EQ(SetTextColor(h, 0), CLR_INVALID);
        EXPECT_EQ(SetBkMode(h, OPAQUE), 0);
        EXPECT_EQ(SetMapMode(h, MM_TEXT), 0);
        EXPECT_FALSE(LPtoDP(h, &p, 1));
        EXPECT_EQ(SaveDC(h), 0);
        EXPECT_FALSE(RestoreDC(h, -1));
        EXPECT_EQ(GetClipBox(h, &r), ERROR);
        EXPECT_EQ(SelectClipRgn(h, nullptr), ERROR);
        EXPECT_EQ(GetPixel(h, 0, 0), CLR_INVALID);
        EXPECT_EQ(StartDocW(h, nullptr), SP_ERROR);
        EXPECT_FALSE(DeleteDC(h));
        EXPECT_EQ(CreateCompatibleBitmap(h, 4, 4), nullptr);
    }
    // Objects of the wrong type or stale objects.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    // This pen is selected nowhere, so it is freed at once, unlike p2 in the test above, and a
    // second delete fails.
    DeleteObject(pen);
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    // The cast satisfies the compiler; the pen must be recognised by its type at run time.
    EXPECT_FALSE(FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_PEN))));
    EXPECT_EQ(CreatePatternBrush(reinterpret_cast<HBITMAP>(pen)), nullptr);
    EXPECT_FALSE(DeleteObject(dc));  // DCs go with DeleteDC
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
    // A polyline needs at least two points.
    EXPECT_FALSE(Polyline(dc, &p, 1));
    EXPECT_FALSE(ExtTextOutW(dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
    EXPECT_EQ(DrawTextW(dc, u"x", 1, nullptr, 0), 0);
    DeleteDC(dc);
}

TEST(GdiObjects, ExtremeCoordinatesNeitherCrashNorHang) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    // The distance from small to big is 4294967295, which overflows a 32-bit difference.
    const int big = 0x7FFFFFFF, small = -0x7FFFFFFF - 1;
    HDC dc = lvCreateRecordingDC(32, 32, true);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 2, 3));
    SelectObject(dc, hatch);
    HPEN dash = CreatePen(PS_DOT, 1, 0);
    SelectObject(dc, dash);
    MoveToEx(dc, small, small, nullptr);
    EXPECT_TRUE(LineTo(dc, big, big));
    EXPECT_TRUE(Rectangle(dc, small, small, big, big));
    EXPECT_TRUE(Ellipse(dc, small, 0, big, 10));
    POINT pts[] = {{small, small}, {big, 0}, {0, big}};
    EXPECT_TRUE(Polygon(dc, pts, 3));
    // The last two numbers are a width and a height, so the right edge is small + big = -1 and the
    // area ends just outside the surface. The call still succeeds.
    EXPECT_TRUE(PatBlt(dc, small, small, big, big, PATCOPY));
    RECT huge{small, small, big, big};
    EXPECT_TRUE(DrawFocusRect(dc, &huge));
    EXPECT_TRUE(InvertRect(dc, &huge));
    FillRect(dc, &huge, hatch);
    HDC mem = CreateCompatibleDC(dc);
    EXPECT_TRUE(StretchBlt(dc, small, small, big, big, mem, 0, 0, 1, 1, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, 0, 0, big, big, mem, small, small, SRCCOPY));
    DeleteDC(mem);
    SetMapMode(dc, MM_ANISOTROPIC);
    EXPECT_FALSE(SetWindowExtEx(dc, small, 1, nullptr));
    SetWindowOrgEx(dc, small, small, nullptr);
    SetViewportOrgEx(dc, big, big, nullptr);
    POINT p{big, small};
    // With these origins x becomes big - small + big = 6442450942, far outside int. Only success
    // is checked, not the converted values.
    EXPECT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_TRUE(DPtoLP(dc, &p, 1));
    EXPECT_TRUE(TextOutW(dc, big, small, u"x", 1));
    EXPECT_TRUE(ScrollDC(dc, big, small, nullptr, nullptr, nullptr, nullptr));
    HRGN e = CreateEllipticRgn(small, small, big, big);
    HRGN poly = CreatePolygonRgn(pts, 3, WINDING);
    HRGN rr = CreateRoundRectRgn(small, small, big, big, big, big);
    RECT box;
    for (HRGN r : {e, poly, rr}) {
        ASSERT_NE(r, nullptr);
        GetRgnBox(r, &box);
        DeleteObject(r);
    }
    EXPECT_EQ(CreateCompatibleBitmap(dc, big, big), nullptr);
    EXPECT_EQ(CreateBitmap(big, 2, 1, 32, nullptr), nullptr);
    // At four bytes a pixel this surface would need 3600000000 bytes, more than an int can count.
    EXPECT_EQ(lvCreateRecordingDC(30000, 30000, true), nullptr);
    // Stock objects go back in first, so that the two deletes below take effect at once and do not
    // wait for the DC.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(hatch);
    DeleteObject(dash);
    DeleteDC(dc);
}

}  // namespace
