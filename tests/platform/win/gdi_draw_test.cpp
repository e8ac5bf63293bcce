// Lines, shapes, brushes and binary raster operations, checked as pixels.
#include "gdi_fixture.h"

using namespace gditest;

namespace {

using GdiDraw = Canvas;

// Draws with GDI on a canvas that starts out white and checks the outcome by counting colours, by
// the bounding box of everything inked and by single pixels at the edges. The table tests run a
// row at a time and repaint the canvas in between, because a count takes in what is left from
// earlier drawing. Pens, brushes, modes and the clip stay in dc until they are replaced, so the
// order of selections within a test matters. An object a test creates has to be out of the DC
// before it is deleted.
struct LineCase {
    const char* name;
    POINT from, to;
    int pixels;         // pixels drawn (the last one excluded)
    POINT lastDrawn;    // must be black
    POINT excluded;     // must stay white
};

TEST_F(GdiDraw, LineToLeavesOutTheLastPixel) {
    const LineCase cases[] = {
        {"horizontal", {2, 5}, {12, 5}, 10, {11, 5}, {12, 5}},
        {"leftwards", {12, 7}, {2, 7}, 10, {3, 7}, {2, 7}},
        {"vertical", {4, 2}, {4, 20}, 18, {4, 19}, {4, 20}},
        {"diagonal", {1, 1}, {11, 11}, 10, {10, 10}, {11, 11}},
        {"steep", {30, 2}, {33, 20}, 18, {33, 19}, {33, 20}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT all{0, 0, W, H};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        MoveToEx(dc, c.from.x, c.from.y, nullptr);
        LineTo(dc, c.to.x, c.to.y);
        // A line has as many pixels as its longer axis has steps. The steep one moves 3 across and
        // 18 down, so it has 18, one in each row from 2 to 19.
        EXPECT_EQ(count(kBlack), c.pixels);
        EXPECT_EQ(px(c.from.x, c.from.y), kBlack);
        EXPECT_EQ(px(c.lastDrawn.x, c.lastDrawn.y), kBlack);
        EXPECT_EQ(px(c.excluded.x, c.excluded.y), kWhite);
        POINT cur;
        // The current position moves to the end point although that pixel is not drawn. A
        // following LineTo starts there and draws it, so joined lines paint no pixel twice.
        GetCurrentPositionEx(dc, &cur);
        EXPECT_EQ(cur.x, c.to.x);
        EXPECT_EQ(cur.y, c.to.y);
    }
}

TEST_F(GdiDraw, RectangleOutlineAndFillAreRightBottomExclusive) {
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(dc, red);
    Rectangle(dc, 10, 10, 20, 16);
    EXPECT_EQ(str(inked()), str(RECT{10, 10, 20, 16}));
    // The rectangle is 10 x 6: two rows of 10 and two columns of 4 between them make 28, and with
    // the 32 inside all 60 pixels are accounted for.
    EXPECT_EQ(count(kBlack), 2 * 10 + 2 * 4);  // the one-pixel frame
    EXPECT_EQ(count(kRed), 8 * 4);             // the inside
    EXPECT_EQ(px(19, 15), kBlack);
    EXPECT_EQ(px(20, 15), kWhite);

    // Without a pen the brush covers one pixel less to the right and bottom.
    RECT all{0, 0, W, H};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 10, 10, 20, 16);
    // The 10 x 6 rectangle shrinks to 9 x 5, or 45 pixels, where FillRect would have covered all
    // 60.
    EXPECT_EQ(str(inked()), str(RECT{10, 10, 19, 15}));
    EXPECT_EQ(count(kRed), 9 * 5);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
}

TEST_F(GdiDraw, FillRectFrameRectAndSystemColourBrushes) {
    RECT r{5, 6, 15, 9};
    HBRUSH blue = CreateSolidBrush(kBlue);
    EXPECT_TRUE(FillRect(dc, &r, blue));
    EXPECT_EQ(str(inked()), str(r));
    EXPECT_EQ(count(kBlue), 30);
    RECT f{30, 20, 40, 30};
    FrameRect(dc, &f, blue);
    // FrameRect draws one pixel wide with the brush, not the pen. Four sides of 10 less the
    // corners counted twice give 36.
    EXPECT_EQ(count(kBlue, 30, 20, 40, 30), 36);
    EXPECT_EQ(px(35, 25), kWhite);
    // An empty or inverted rectangle paints nothing.
    RECT empty{50, 40, 50, 45};
    EXPECT_TRUE(FillRect(dc, &empty, blue));
    // The count starts at (45, 35) to leave out the blue frame drawn before, which ends at (40,
    // 30).
    EXPECT_EQ(count(kBlue, 45, 35, W, H), 0);
    DeleteObject(blue);
}

TEST_F(GdiDraw, EllipseRoundRectPolygonAndPie) {
    // The fill is black like the default pen, so outline and inside count as one shape. A stock
    // brush need not be deleted, so none is put back.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dc, 4, 4, 24, 20);
    RECT box = inked();
    EXPECT_EQ(str(box), str(RECT{4, 4, 24, 20}));
    EXPECT_EQ(px(4, 4), kWhite);  // corners stay outside
    EXPECT_EQ(px(14, 12), kBlack);

    RECT all{0, 0, W, H};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RoundRect(dc, 30, 4, 50, 20, 8, 8);
    EXPECT_EQ(str(inked()), str(RECT{30, 4, 50, 20}));
    EXPECT_EQ(px(30, 4), kWhite);
    EXPECT_EQ(px(40, 4), kBlack);
    EXPECT_EQ(px(30, 12), kBlack);

    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    POINT tri[] = {{10, 30}, {30, 30}, {10, 45}};
    EXPECT_TRUE(Polygon(dc, tri, 3));
    EXPECT_EQ(px(12, 32), kBlack);
    // In row 43 the slanted side is at about x = 12, so this point lies well outside although it
    // is inside the bounding box.
    EXPECT_EQ(px(28, 43), kWhite);
    // The corners at x = 30 and y = 45 are drawn themselves, which puts the exclusive edges at 31
    // and 46. Rectangle and Ellipse stop one pixel short of theirs.
    EXPECT_EQ(str(inked()), str(RECT{10, 30, 31, 46}));

    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A quarter pie: counter-clockwise from the right (3 o'clock) to the top.
    Pie(dc, 20, 10, 40, 30, 40, 20, 30, 10);
    // The centre is (30, 20), so this point is 4 right and 5 up, within the radius of 10. With the
    // two end points exchanged, the other three quarters would be drawn.
    EXPECT_EQ(px(34, 15), kBlack);  // upper right quarter
    EXPECT_EQ(px(25, 25), kWhite);  // lower left stays empty
    EXPECT_EQ(px(25, 15), kWhite);
}

TEST_F(GdiDraw, PenStylesAndWidths) {
    HPEN dash = CreatePen(PS_DASH, 1, kBlack);
    HGDIOBJ old = SelectObject(dc, dash);
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 48, 5);
    // Dashes of 18 on and 6 off.
    EXPECT_EQ(count(kBlack), 18 + 18);
    // The line starts with a dash on 0 to 17, then a gap on 18 to 23. The second dash runs from 24
    // to 41, and the line ends in a gap.
    EXPECT_EQ(px(17, 5), kBlack);
    EXPECT_EQ(px(18, 5), kWhite);
    EXPECT_EQ(px(24, 5), kBlack);
    // Opaque background fills the gaps with the background colour.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kRed);
    MoveToEx(dc, 0, 7, nullptr);
    LineTo(dc, 48, 7);
    // The two gaps of 6. The count is limited to row 7, the row of this second line.
    EXPECT_EQ(count(kRed, 0, 7, W, 8), 12);
    SelectObject(dc, old);
    DeleteObject(dash);

    // Styled pens wider than one pixel become solid.
    HPEN wideDot = CreatePen(PS_DOT, 3, kBlue);
    LOGPEN lp{};
    ASSERT_EQ(GetObjectW(wideDot, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_SOLID));
    SelectObject(dc, wideDot);
    MoveToEx(dc, 10, 30, nullptr);
    LineTo(dc, 30, 30);
    // A width of 3 is centred on the line, so y = 30 takes in rows 29 to 31.
    EXPECT_EQ(px(20, 29), kBlue);
    EXPECT_EQ(px(20, 31), kBlue);
    EXPECT_EQ(px(20, 32), kWhite);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(wideDot);

    // PS_INSIDEFRAME keeps a wide outline within the rectangle.
    HPEN inside = CreatePen(PS_INSIDEFRAME, 4, kBlue);
    SelectObject(dc, inside);
    // Without a brush the inside stays white, which lets the pixel checks tell where the outline
    // ends.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    RECT all{0, 0, W, H};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Rectangle(dc, 10, 10, 30, 30);
    EXPECT_EQ(str(inked()), str(RECT{10, 10, 30, 30}));
    // A width of 4 from the left edge covers x = 10 to 13. A solid pen would be centred on the
    // edge and stick out of the rectangle.
    EXPECT_EQ(px(13, 20), kBlue);
    EXPECT_EQ(px(14, 20), kWhite);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(inside);
}

TEST_F(GdiDraw, HatchAndPatternBrushes) {
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlue);
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 16, 16};
    FillRect(dc, &r, hatch);
    // A cross every 8 pixels: 2 lines of 16 each way, less the 4 crossings.
    EXPECT_EQ(count(kBlue, 0, 0, 16, 16), 2 * 16 * 2 - 4);
    // The 60 blue pixels leave 196. They stay white because the transparent mode does not paint
    // between the lines.
    EXPECT_EQ(count(kWhite, 0, 0, 16, 16), 16 * 16 - 60);
    DeleteObject(hatch);
    // The hatch styles run from HS_HORIZONTAL, 0, to HS_DIAGCROSS, 5, so 6 is the first number
    // that names none.
    EXPECT_EQ(CreateHatchBrush(6, kBlue), nullptr);

    // A monochrome pattern takes the text (0 bits) and background (1 bits) colours.
    // Rows of a device-dependent bitmap are padded to 16 bits.
    const BYTE rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    HBITMAP checker = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH pattern = CreatePatternBrush(checker);
    DeleteObject(checker);  // the brush keeps its own copy
    // The colours are set after the brush was made: they come from the DC at the time of painting
    // and are not stored in the brush.
    SetTextColor(dc, kRed);
    SetBkColor(dc, kBlue);
    RECT p{20, 0, 28, 8};
    FillRect(dc, &p, pattern);
    EXPECT_EQ(count(kRed, 20, 0, 28, 8), 32);
    EXPECT_EQ(count(kBlue, 20, 0, 28, 8), 32);
    // The equal counts would also fit two solid halves; different neighbours show that the pattern
    // alternates.
    EXPECT_NE(px(20, 0), px(21, 0));
    DeleteObject(pattern);
}

struct Rop2Case {
    int rop2;
    COLORREF pen, before, after;
};

// Works on pen and canvas bit by bit. XOR of magenta with green gives white. R2_NOT ignores the
// red pen and turns cyan into red. R2_MASKPEN keeps only the green that yellow and cyan share.
TEST_F(GdiDraw, BinaryRasterOperationsOfPens) {
    const Rop2Case cases[] = {
        {R2_COPYPEN, RGB(10, 20, 30), kWhite, RGB(10, 20, 30)},
        {R2_XORPEN, RGB(255, 0, 255), RGB(0, 255, 0), kWhite},
        {R2_NOT, kRed, RGB(0, 255, 255), kRed},
        {R2_NOTXORPEN, kBlack, kBlack, kWhite},
        {R2_MASKPEN, RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0)},
        {R2_MERGEPEN, RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 255)},
        {R2_NOP, kBlack, kBlue, kBlue},
        {R2_BLACK, kRed, kWhite, kBlack},
        {R2_WHITE, kRed, kBlack, kWhite},
    };
    for (const Rop2Case& c : cases) {
        SCOPED_TRACE(c.rop2);
        HBRUSH b = CreateSolidBrush(c.before);
        RECT all{0, 0, W, H};
        FillRect(dc, &all, b);
        DeleteObject(b);
        HPEN pen = CreatePen(PS_SOLID, 1, c.pen);
        HGDIOBJ old = SelectObject(dc, pen);
        SetROP2(dc, c.rop2);
        MoveToEx(dc, 5, 5, nullptr);
        LineTo(dc, 25, 5);
        // The mode belongs to the DC and not to the pen, so it is put back for later drawing.
        SetROP2(dc, R2_COPYPEN);
        SelectObject(dc, old);
        DeleteObject(pen);
        EXPECT_EQ(px(10, 5), c.after);
        // The row below the line must keep the old colour, which shows that only the line was
        // combined.
        EXPECT_EQ(px(10, 6), c.before);
    }
}

TEST_F(GdiDraw, FocusRectangleIsUndoneByDrawingItAgain) {
    RECT r{5, 5, 25, 15};
    DrawFocusRect(dc, &r);
    // The dots are drawn with XOR, which turns white into black the first time and back into white
    // the second.
    int dots = count(kBlack);
    EXPECT_GT(dots, 20);
    // A full outline of 20 x 10 would have 56 pixels. The bounds accept a dotted one without
    // fixing where the dots fall.
    EXPECT_LT(dots, 2 * (20 + 10));
    EXPECT_EQ(px(15, 10), kWhite);
    DrawFocusRect(dc, &r);
    EXPECT_EQ(count(kBlack), 0);
}

TEST_F(GdiDraw, ClippingLimitsEveryDrawing) {
    RECT all{0, 0, W, H};
    HRGN clip = CreateRectRgn(10, 10, 20, 20);
    EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Pixels outside the clip cannot be read.
    EXPECT_EQ(px(5, 5), CLR_INVALID);
    EXPECT_EQ(px(15, 15), kBlack);
    // Excluding a hole and drawing white over it all leaves a frame of black.
    ExcludeClipRect(dc, 12, 12, 18, 18);
    // The white reaches only the ring between the two squares. The hole is outside the clip now
    // and keeps its 6 x 6 = 36 black pixels.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT box;
    // A ring is no longer one rectangle, hence COMPLEXREGION, while its box is still that of the
    // outer square.
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(str(box), str(RECT{10, 10, 20, 20}));
    // The clip is removed before the pixels are checked, since one outside it would read as
    // CLR_INVALID.
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(count(kBlack), 36);
    EXPECT_EQ(str(inked()), str(RECT{12, 12, 18, 18}));
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(str(box), str(RECT{0, 0, W, H}));
    // An elliptic clip: the corners of its box stay untouched.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HRGN ell = CreateEllipticRgn(0, 0, 40, 40);
    SelectClipRgn(dc, ell);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(px(1, 1), kWhite);
    EXPECT_EQ(px(20, 20), kBlack);
    // The ellipse touches its box at mid-height, so even column 0 is painted there.
    EXPECT_EQ(px(0, 20), kBlack);
    EXPECT_EQ(px(45, 20), kWhite);
    // The region is copied: changing it afterwards changes nothing.
    SelectClipRgn(dc, clip);
    SetRectRgn(clip, 0, 0, 1, 1);
    GetClipBox(dc, &box);
    EXPECT_EQ(str(box), str(RECT{10, 10, 20, 20}));
    DeleteObject(ell);
    DeleteObject(clip);
}

TEST_F(GdiDraw, SaveAndRestoreBringBackObjectsAndState) {
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, red);
    SetTextColor(dc, kBlue);
    SetMapMode(dc, MM_LOMETRIC);
    // In MM_LOMETRIC y grows upwards, so -10 is below the origin and the clip lies on the canvas.
    IntersectClipRect(dc, 0, 0, 10, -10);
    EXPECT_EQ(SaveDC(dc), 2);
    // A negative number counts back from the newest save: -2 returns to the first one and drops
    // both.
    EXPECT_TRUE(RestoreDC(dc, -2));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetTextColor(dc), kBlack);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(str(box), str(RECT{0, 0, W, H}));
    EXPECT_FALSE(RestoreDC(dc, 1));  // nothing saved any more
    // Deleting succeeds because the restore has put the black pen back, so the red one is no
    // longer selected.
    EXPECT_TRUE(DeleteObject(red));
}

}  // namespace
