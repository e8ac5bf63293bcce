// A scene of shapes, clipping and raster operations rendered to a PNG and
// compared pixel for pixel with the reviewed golden image. Set
// LV_UPDATE_GOLDEN=1 to write the golden image again after a deliberate change.
#include <cairo.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gdi_fixture.h"

using namespace gditest;

namespace {

void drawScene(HDC dc) {
    RECT all{0, 0, 96, 64};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Shapes with a grey brush and a black pen.
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    Rectangle(dc, 2, 2, 22, 14);
    Ellipse(dc, 26, 2, 46, 14);
    RoundRect(dc, 50, 2, 70, 14, 8, 8);
    POINT tri[] = {{74, 13}, {84, 2}, {94, 13}};
    Polygon(dc, tri, 3);
    // Lines: solid diagonal, dotted, and a wide red one.
    MoveToEx(dc, 2, 18, nullptr);
    LineTo(dc, 22, 28);
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc, dot);
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 26, 20, nullptr);
    LineTo(dc, 46, 20);
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    SelectObject(dc, wide);
    MoveToEx(dc, 26, 26, nullptr);
    LineTo(dc, 46, 26);
    SelectObject(dc, oldPen);
    DeleteObject(dot);
    DeleteObject(wide);
    // A hatched fill and a pie.
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    RECT h{50, 18, 70, 30};
    FillRect(dc, &h, hatch);
    DeleteObject(hatch);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Pie(dc, 74, 17, 94, 37, 94, 27, 84, 17);
    // Clipping: a black fill through an elliptic region with a hole.
    HRGN ell = CreateEllipticRgn(2, 34, 32, 62);
    HRGN hole = CreateRectRgn(12, 44, 22, 52);
    CombineRgn(ell, ell, hole, RGN_DIFF);
    SelectClipRgn(dc, ell);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectClipRgn(dc, nullptr);
    DeleteObject(ell);
    DeleteObject(hole);
    // Raster operations: a colour band inverted, XORed with a brush, and a focus frame.
    HBRUSH band = CreateSolidBrush(RGB(255, 200, 0));
    RECT b{36, 36, 94, 46};
    FillRect(dc, &b, band);
    DeleteObject(band);
    RECT inv{40, 38, 56, 44};
    InvertRect(dc, &inv);
    HBRUSH x = CreateSolidBrush(RGB(0, 255, 255));
    HGDIOBJ oldBrush = SelectObject(dc, x);
    PatBlt(dc, 60, 38, 16, 6, PATINVERT);
    SelectObject(dc, oldBrush);
    DeleteObject(x);
    RECT focus{36, 50, 94, 62};
    DrawFocusRect(dc, &focus);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

std::string goldenPath() { return "tests/platform/win/data/gdi_scene.png"; }

TEST(GdiPng, SceneMatchesTheGoldenImage) {
    HDC dc = lvCreateRecordingDC(96, 64, true);
    drawScene(dc);
    std::string out = ::testing::TempDir() + "gdi_scene_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(lvDcWritePng(dc, out.c_str()));
    if (std::getenv("LV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(lvDcWritePng(dc, goldenPath().c_str()));
    }
    cairo_surface_t* got = cairo_image_surface_create_from_png(out.c_str());
    cairo_surface_t* want = cairo_image_surface_create_from_png(goldenPath().c_str());
    ASSERT_EQ(cairo_surface_status(got), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS) << "missing " << goldenPath();
    ASSERT_EQ(cairo_image_surface_get_width(got), cairo_image_surface_get_width(want));
    ASSERT_EQ(cairo_image_surface_get_height(got), cairo_image_surface_get_height(want));
    int differ = 0;
    for (int y = 0; y < 64; ++y) {
        auto* a = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(got) + y * cairo_image_surface_get_stride(got));
        auto* b = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(want) + y * cairo_image_surface_get_stride(want));
        for (int x = 0; x < 96; ++x) differ += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
    }
    EXPECT_EQ(differ, 0);
    // A few pixels that show the rules, so the golden image itself is checked.
    EXPECT_EQ(GetPixel(dc, 21, 13), RGB(0, 0, 0));        // rectangle's last pixel
    EXPECT_EQ(GetPixel(dc, 22, 13), RGB(255, 255, 255));  // right edge excluded
    EXPECT_EQ(GetPixel(dc, 15, 48), RGB(255, 255, 255));  // the hole in the clip
    EXPECT_EQ(GetPixel(dc, 16, 40), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 45, 40), RGB(0, 55, 255));     // inverted band
    EXPECT_EQ(GetPixel(dc, 65, 40), RGB(255, 55, 255));   // XOR with cyan
    cairo_surface_destroy(got);
    cairo_surface_destroy(want);
    std::remove(out.c_str());
    DeleteDC(dc);
}

}  // namespace
