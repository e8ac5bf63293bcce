// Regions, their combination and hit tests; map modes and coordinate
// conversion.
#include "gdi_fixture.h"

using namespace gditest;

namespace {

// Checks region arithmetic and the conversion between logical and device coordinates, mostly from
// tables of expected results. A combination is judged by its complexity code, its bounding box and
// sample points inside and outside, because a box alone cannot show a notch or a hole. The mapping
// tests send points to device units and back, then check that clipping obeys the same mapping.
// Regions belong to the test that creates them and are deleted there.
struct CombineCase {
    int mode;
    int result;
    RECT box;
    std::vector<POINT> in, out;
};

TEST(GdiRegion, CombineModes) {
    // Two overlapping squares: a = [0,10)^2, b = [5,15)^2.
    const CombineCase cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {{0, 0}, {14, 14}, {7, 7}}, {{14, 0}, {0, 14}}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {{0, 0}, {14, 14}}, {{7, 7}, {14, 0}}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {{0, 0}, {9, 4}, {4, 9}}, {{7, 7}, {12, 12}}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {{0, 0}, {9, 9}}, {{10, 10}}},
    };
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // CombineRgn writes into a region that already exists, so an empty one is made for each
        // case.
        HRGN d = CreateRectRgn(0, 0, 0, 0);
        // The code tells whether one rectangle is enough. AND leaves the single square from 5 to
        // 10, so it is simple; DIFF cuts that square out of a corner of a, and the remaining L is
        // complex though its box is still that of a.
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.result);
        RECT box;
        EXPECT_EQ(GetRgnBox(d, &box), c.result);
        EXPECT_EQ(str(box), str(c.box));
        for (POINT p : c.in) EXPECT_TRUE(PtInRegion(d, p.x, p.y)) << p.x << "," << p.y;
        for (POINT p : c.out) EXPECT_FALSE(PtInRegion(d, p.x, p.y)) << p.x << "," << p.y;
        DeleteObject(d);
    }
    // Disjoint AND gives an empty region; an equal region XOR is empty.
    HRGN far = CreateRectRgn(20, 20, 30, 30), d = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(d, a, far, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(d, a, a, RGN_XOR), NULLREGION);
    // 9 is not a combine mode, and RGN_OR on the next line needs both sources.
    EXPECT_EQ(CombineRgn(d, a, b, 9), ERROR);
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
    // Two halves make the whole again.
    HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
    // The halves touch at x = 5 without overlapping. They must merge into one rectangle, or the
    // result would be complex.
    EXPECT_EQ(CombineRgn(d, left, right, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(d, a));
    for (HRGN r : {a, b, far, d, left, right}) DeleteObject(r);
}

TEST(GdiRegion, ShapesOffsetsAndRectTests) {
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    RECT box;
    EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
    EXPECT_EQ(str(box), str(RECT{0, 0, 20, 10}));
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    EXPECT_FALSE(PtInRegion(e, 19, 9));
    // The offset moves the region in place, so the inside point (10, 5) is now found at (110, 55).
    EXPECT_EQ(OffsetRgn(e, 100, 50), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(e, 110, 55));
    // The moved box starts at (100, 50), so near shares only that one corner pixel with it, and
    // the ellipse does not cover that pixel.
    RECT near{95, 45, 101, 51}, away{0, 0, 5, 5};
    EXPECT_FALSE(RectInRegion(e, &near));  // only the empty corner of the box
    EXPECT_FALSE(RectInRegion(e, &away));
    RECT mid{105, 52, 106, 53};
    EXPECT_TRUE(RectInRegion(e, &mid));
    // The last two numbers are the full width and height of the corner ellipse, so each corner has
    // a radius of 5. That cuts off (0, 0) but leaves the middle of each side, such as (10, 0).
    HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    EXPECT_TRUE(PtInRegion(rr, 10, 0));
    EXPECT_TRUE(PtInRegion(rr, 0, 10));
    POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN poly = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(poly, 1, 1));
    // The slanted side runs along x + y = 10, so (1, 1) lies inside and (8, 8) beyond it.
    EXPECT_FALSE(PtInRegion(poly, 8, 8));
    // The same handle now holds a plain rectangle; nothing of the triangle remains.
    EXPECT_TRUE(SetRectRgn(poly, 1, 2, 3, 4));
    EXPECT_EQ(GetRgnBox(poly, &box), SIMPLEREGION);
    EXPECT_EQ(str(box), str(RECT{1, 2, 3, 4}));
    for (HRGN r : {e, rr, poly}) DeleteObject(r);
}

TEST(GdiRegion, InvalidHandlesFail) {
    RECT box;
    HRGN fake = reinterpret_cast<HRGN>(uintptr_t(0x12345678));
    EXPECT_EQ(GetRgnBox(fake, &box), ERROR);
    EXPECT_EQ(OffsetRgn(nullptr, 1, 1), ERROR);
    EXPECT_FALSE(PtInRegion(fake, 0, 0));
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(r);
    EXPECT_EQ(GetRgnBox(r, &box), ERROR);  // stale
    EXPECT_EQ(CombineRgn(r, r, r, RGN_OR), ERROR);
    // A pen is not a region.
    HGDIOBJ pen = GetStockObject(BLACK_PEN);
    EXPECT_EQ(GetRgnBox(static_cast<HRGN>(pen), &box), ERROR);
}

// A logical point and the device point it must map to at 96 dpi with both origins at zero.
struct MapCase {
    int mode;
    POINT logical;
    POINT device;
};

TEST(GdiMapping, MapModesAtNinetySixDpi) {
    HDC dc = lvCreateRecordingDC(200, 200, false);
    // Each row is built from whole inches or halves: 1440 twips are 96 pixels and 720 are 48.
    // Apart from MM_TEXT the y axis points up, so negative logical values land on positive device
    // rows.
    const MapCase cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},
        {MM_LOMETRIC, {254, -254}, {96, 96}},   // 25.4 mm is an inch
        {MM_HIMETRIC, {2540, -5080}, {96, 192}},
        {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_HIENGLISH, {1000, -1000}, {96, 96}},
        {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMapMode(dc, c.mode);
        POINT p = c.logical;
        EXPECT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        // Converts the device point back in place. The sample values map to whole pixels, so the
        // round trip must be exact.
        EXPECT_TRUE(DPtoLP(dc, &p, 1));
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
    }
    // Anisotropic with origins and extents.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    SetViewportExtEx(dc, 100, 50, nullptr);
    SetWindowOrgEx(dc, 500, 0, nullptr);
    SetViewportOrgEx(dc, 10, 20, nullptr);
    POINT p{1500, 400};
    LPtoDP(dc, &p, 1);
    // x = (1500 - 500) * 100 / 1000 + 10 = 110, and y = (400 - 0) * 50 / 1000 + 20 = 40.
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 40);
    // Isotropic keeps one scale: the smaller one.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 200, 50, nullptr);
    SIZE vp;
    GetViewportExtEx(dc, &vp);
    // The requested scales are 200 / 100 and 50 / 100; the smaller is used for both axes, which
    // shrinks the viewport width to 50.
    EXPECT_EQ(vp.cx, 50);
    EXPECT_EQ(vp.cy, 50);
    // Extents are fixed outside the scalable modes.
    SetMapMode(dc, MM_TEXT);
    // The call reports success but changes nothing, so the extent read back is still 1.
    EXPECT_TRUE(SetWindowExtEx(dc, 7, 7, nullptr));
    SIZE we;
    GetWindowExtEx(dc, &we);
    EXPECT_EQ(we.cx, 1);
    EXPECT_EQ(SetMapMode(dc, 99), 0);
    DeleteDC(dc);
}

TEST(GdiMapping, ClipRectanglesAreLogicalAndClipBoxesToo) {
    HDC dc = lvCreateRecordingDC(100, 100, false);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 2, 2, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);  // two logical units a pixel
    EXPECT_EQ(IntersectClipRect(dc, 20, 20, 60, 40), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(str(box), str(RECT{20, 20, 60, 40}));
    SetMapMode(dc, MM_TEXT);
    GetClipBox(dc, &box);
    // The clip is held in device units: 20 to 60 logical became 10 to 30 pixels. Changing the map
    // mode does not move it, only the units in which the box is reported.
    EXPECT_EQ(str(box), str(RECT{10, 10, 30, 20}));
    EXPECT_TRUE(PtVisible(dc, 10, 10));
    // The right edge is exclusive, so x = 30 is already outside.
    EXPECT_FALSE(PtVisible(dc, 30, 10));
    DeleteDC(dc);
}

TEST(GdiMapping, MulDivRoundsHalfAwayFromZero) {
    // 960 / 72 = 13.3 gives 13, while the exact halves 1.5 and -1.5 below go to 2 and -2. A zero
    // divisor or a result too large for int gives -1, which can also be a genuine result.
    EXPECT_EQ(MulDiv(10, 96, 72), 13);
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    EXPECT_EQ(MulDiv(0x7FFFFFFF, 2, 1), -1);
}

}  // namespace
