// DCs over a window manager's surfaces: origins, visible rectangles and
// the screen; DIB sections of 24 bits.
#include <cairo.h>

#include "gdi_fixture.h"
#include "platform/win/dc_surface.h"

using namespace gditest;

namespace {

uint32_t surfacePixel(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    return reinterpret_cast<uint32_t*>(d + y * stride)[x] & 0xFFFFFF;
}

TEST(GdiSurface, ChildDcDrawsAtItsOriginWithinItsVisibleRect) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 80);
    HDC parent = lvDcCreateForSurface(s, nullptr);
    RECT all{0, 0, 100, 80};
    FillRect(parent, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HDC child = lvDcCreateForSurface(s, nullptr, POINT{30, 20});
    RECT visible{0, 0, 40, 30};
    EXPECT_TRUE(lvDcSetVisibleRect(child, &visible));
    // The child's (0,0) is the parent's (30,20); nothing lands outside its 40 x 30.
    RECT big{-10, -10, 200, 200};
    FillRect(child, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(surfacePixel(s, 30, 20), 0u);
    EXPECT_EQ(surfacePixel(s, 69, 49), 0u);
    EXPECT_EQ(surfacePixel(s, 70, 49), 0xFFFFFFu);
    EXPECT_EQ(surfacePixel(s, 30, 50), 0xFFFFFFu);
    EXPECT_EQ(surfacePixel(s, 29, 20), 0xFFFFFFu);
    RECT box;
    EXPECT_EQ(GetClipBox(child, &box), SIMPLEREGION);
    EXPECT_EQ(str(box), str(visible));
    EXPECT_EQ(GetPixel(child, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(child, 40, 0), CLR_INVALID);
    // A clip region of the child is in its own device units.
    HRGN r = CreateRectRgn(0, 0, 5, 5);
    SelectClipRgn(child, r);
    FillRect(child, &big, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(surfacePixel(s, 34, 24), 0xFFFFFFu);
    EXPECT_EQ(surfacePixel(s, 35, 25), 0u);
    DeleteObject(r);
    lvDcFree(child);
    lvDcFree(parent);
    // The DC held its own reference: the surface is still fine, and ours goes now.
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

TEST(GdiSurface, VisibleRegionStaysUnderTheCallersClip) {
    HDC dc = lvCreateRecordingDC(40, 40, true);
    HRGN update = CreateRectRgn(0, 0, 10, 10);
    HRGN more = CreateRectRgn(30, 30, 40, 40);
    CombineRgn(update, update, more, RGN_OR);
    EXPECT_TRUE(lvDcSetVisibleRgn(dc, update));
    DeleteObject(update);  // the DC keeps its own copy
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(str(box), str(RECT{0, 0, 40, 40}));
    // Removing the caller's clip goes back to the visible region, not further.
    SelectClipRgn(dc, nullptr);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, probe), 0);  // no caller clip
    IntersectClipRect(dc, 5, 5, 35, 35);
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(str(box), str(RECT{5, 5, 35, 35}));
    EXPECT_TRUE(lvDcSetVisibleRgn(dc, nullptr));
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 20, 20), kWhite);
    EXPECT_EQ(GetPixel(dc, 35, 35), kBlack);
    EXPECT_FALSE(lvDcSetVisibleRgn(dc, reinterpret_cast<HRGN>(GetStockObject(BLACK_PEN))));
    DeleteObject(probe);
    DeleteObject(more);
    DeleteDC(dc);
}

TEST(GdiSurface, ScreenDcIsDesktopSized) {
    HDC screen = lvDcCreateScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), lvGdiScreen().width);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    SetPixel(screen, 1000, 700, kRed);
    EXPECT_EQ(GetPixel(screen, 1000, 700), kRed);
    // A second screen DC sees the same pixels.
    HDC again = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPixel(again, 1000, 700), kRed);
    DeleteDC(again);
    DeleteDC(screen);
}

TEST(GdiSurface, DibSectionOf24BitsGetsTheDrawingOnFlush) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 3;
    bmi.bmiHeader.biHeight = -2;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto* b = static_cast<unsigned char*>(bits);
    b[0] = 0xFF;  // first pixel blue, written before selecting
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlue);
    SetPixel(dc, 2, 1, kRed);
    GdiFlush();
    // Rows of 3 pixels take 9 bytes, padded to 12.
    EXPECT_EQ(b[12 + 6 + 2], 0xFF);
    EXPECT_EQ(b[12 + 6 + 0], 0x00);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

}  // namespace
