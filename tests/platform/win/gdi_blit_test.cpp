// Blits with raster operations, memory DCs, DIB sections and DIB pixels in
// and out, checked as pixels.
#include <cstring>

#include "gdi_fixture.h"

using namespace gditest;

namespace {

// Copies pixels between the canvas DC dc and an 8 x 8 memory bitmap, or between DIB memory and
// either of them, and compares single pixels with worked-out values. SetUp selects bmp into mem,
// and TearDown undoes this before the base class lets go of dc. A test usually paints the source
// with fillMem and the destination with fillDc, blits, and then reads inside and just outside the
// target. Both fills overwrite everything, so they must come before any single pixel is set.
class GdiBlit : public Canvas {
protected:
    void SetUp() override {
        Canvas::SetUp();
        mem = CreateCompatibleDC(dc);
        bmp = CreateCompatibleBitmap(dc, 8, 8);
        ASSERT_NE(bmp, nullptr);
        // The bitmap that mem came with is kept in old, because it has to be back in the DC before
        // bmp can be deleted.
        old = SelectObject(mem, bmp);
        ASSERT_NE(old, nullptr);
    }
    void TearDown() override {
        // Order matters: bmp has to be out of mem before it is deleted, as GDI does not delete a
        // bitmap that is selected into a DC.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bmp);
        Canvas::TearDown();
    }
    void fillMem(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, 8, 8};
        FillRect(mem, &r, b);
        DeleteObject(b);
    }
    void fillDc(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, W, H};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    HDC mem = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
};

struct RopCase {
    const char* name;
    DWORD rop;
    COLORREF src, dst, brush, result;
};

TEST_F(GdiBlit, TernaryRasterOperations) {
    // Across the three channels the bits of a, b and p take all eight combinations, so two
    // different raster operations cannot give the same colour here.
    const COLORREF a = RGB(0xF0, 0x0F, 0x33), b = RGB(0x3C, 0x55, 0xAA), p = RGB(0x81, 0x42, 0x24);
    // Inverting a COLORREF also sets its unused top byte, which a pixel read back does not have.
    // With a = 0x00330FF0, ~a is 0xFFCCF00F and the expected colour 0x00CCF00F.
    auto op = [](COLORREF x) { return x & 0xFFFFFF; };
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, a, b, p, a},
        {"SRCPAINT", SRCPAINT, a, b, p, op(a | b)},
        {"SRCAND", SRCAND, a, b, p, op(a & b)},
        {"SRCINVERT", SRCINVERT, a, b, p, op(a ^ b)},
        {"SRCERASE", SRCERASE, a, b, p, op(a & ~b)},
        {"NOTSRCCOPY", NOTSRCCOPY, a, b, p, op(~a)},
        {"NOTSRCERASE", NOTSRCERASE, a, b, p, op(~(a | b))},
        {"MERGECOPY", MERGECOPY, a, b, p, op(a & p)},
        {"MERGEPAINT", MERGEPAINT, a, b, p, op(~a | b)},
        {"PATCOPY", PATCOPY, a, b, p, p},
        {"PATPAINT", PATPAINT, a, b, p, op(p | ~a | b)},
        {"PATINVERT", PATINVERT, a, b, p, op(p ^ b)},
        {"DSTINVERT", DSTINVERT, a, b, p, op(~b)},
        {"BLACKNESS", BLACKNESS, a, b, p, 0},
        {"WHITENESS", WHITENESS, a, b, p, 0xFFFFFF},
    };
    for (const RopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Source and destination are repainted for each case, since the previous blit has changed
        // the canvas.
        fillMem(c.src);
        fillDc(c.dst);
        HBRUSH br = CreateSolidBrush(c.brush);
        HGDIOBJ ob = SelectObject(dc, br);
        EXPECT_TRUE(BitBlt(dc, 10, 10, 8, 8, mem, 0, 0, c.rop));
        SelectObject(dc, ob);
        DeleteObject(br);
        // The blit covers 10 to 17 both ways: its first and last pixels have the result, and the
        // neighbours at 18 and 9 keep the old colour.
        EXPECT_EQ(px(10, 10), c.result);
        EXPECT_EQ(px(17, 17), c.result);
        EXPECT_EQ(px(18, 17), c.dst);
        EXPECT_EQ(px(9, 10), c.dst);
    }
}

TEST_F(GdiBlit, StretchAndMirror) {
    fillMem(kWhite);
    SetPixel(mem, 0, 0, kRed);
    SetPixel(mem, 7, 0, kBlue);
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 16, 16, mem, 0, 0, 8, 8, SRCCOPY));
    // Each source pixel becomes a 2 x 2 block, so source 0 fills 0 and 1, and source 7 fills 14
    // and 15.
    EXPECT_EQ(px(0, 0), kRed);
    EXPECT_EQ(px(1, 1), kRed);
    EXPECT_EQ(px(2, 2), kWhite);
    EXPECT_EQ(px(15, 0), kBlue);
    EXPECT_EQ(px(14, 1), kBlue);
    // A negative destination width mirrors.
    EXPECT_TRUE(StretchBlt(dc, 40, 0, -8, 8, mem, 0, 0, 8, 8, SRCCOPY));
    // Starting at 40 with width -8 covers 32 to 39. Source column 0 lands at 39 and column 7 at
    // 32.
    EXPECT_EQ(px(39, 0), kRed);
    EXPECT_EQ(px(32, 0), kBlue);
}

TEST_F(GdiBlit, MonochromeConversionsAndTransparentMasks) {
    // Colour to monochrome: the source background colour becomes white.
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(8, 8, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    fillMem(RGB(255, 0, 255));
    SetPixel(mem, 3, 3, kBlue);
    // The colour that turns white is read from the source DC, so it is set on mem and not on
    // maskDc.
    SetBkColor(mem, RGB(255, 0, 255));
    BitBlt(maskDc, 0, 0, 8, 8, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(maskDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(maskDc, 3, 3), kBlack);
    // Monochrome to colour: black takes the text colour, white the background.
    SetTextColor(dc, kRed);
    SetBkColor(dc, kBlue);
    BitBlt(dc, 0, 0, 8, 8, maskDc, 0, 0, SRCCOPY);
    EXPECT_EQ(px(0, 0), kBlue);
    EXPECT_EQ(px(3, 3), kRed);
    // The classic transparent draw: AND the mask, then OR the image made black where keyed.
    fillDc(RGB(0, 128, 0));
    // The mask is expanded with the colours of dc, so the red and blue from above must go. White
    // then leaves the destination as it is under AND, and black clears it at (23, 23).
    SetTextColor(dc, kBlack);
    SetBkColor(dc, kWhite);
    BitBlt(dc, 20, 20, 8, 8, maskDc, 0, 0, SRCAND);
    SetPixel(mem, 0, 0, kBlack);
    HBRUSH black = CreateSolidBrush(kBlack);
    RECT r{0, 0, 8, 8};
    FillRect(mem, &r, black);
    DeleteObject(black);
    SetPixel(mem, 3, 3, kBlue);
    // The image is now black except at (3, 3). OR with black keeps the green, and OR onto the
    // cleared pixel gives the pure blue.
    BitBlt(dc, 20, 20, 8, 8, mem, 0, 0, SRCPAINT);
    EXPECT_EQ(px(20, 20), RGB(0, 128, 0));
    EXPECT_EQ(px(23, 23), kBlue);
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST_F(GdiBlit, TransparentBltSkipsTheKeyColour) {
    fillMem(RGB(255, 0, 255));
    SetPixel(mem, 2, 2, kBlue);
    fillDc(RGB(0, 128, 0));
    EXPECT_TRUE(TransparentBlt(dc, 0, 0, 8, 8, mem, 0, 0, 8, 8, RGB(255, 0, 255)));
    EXPECT_EQ(px(0, 0), RGB(0, 128, 0));
    EXPECT_EQ(px(2, 2), kBlue);
}

TEST_F(GdiBlit, DibSectionBitsAreThePixels) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 4;
    bmi.bmiHeader.biHeight = 3;  // bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC d = CreateCompatibleDC(dc);
    HGDIOBJ o = SelectObject(d, dib);
    SetPixel(d, 0, 0, RGB(1, 2, 3));  // top-left is the last row of a bottom-up DIB
    // GDI may hold drawing calls back in a batch, so they are flushed before the memory is read
    // directly.
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    // Row 0 of the canvas is the third row in memory, hence index 8. A 32-bit DIB pixel is
    // 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so RGB(1, 2, 3) reads as 0x010203. The mask drops
    // the unused top byte.
    EXPECT_EQ(p[2 * 4 + 0] & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(p[0] & 0xFFFFFF, 0u);
    // Writing the bits shows in the DC.
    const_cast<uint32_t*>(p)[3] = 0x00FF0000;  // bottom row, last pixel: red
    EXPECT_EQ(GetPixel(d, 3, 2), kRed);
    SelectObject(d, o);
    DeleteDC(d);
    DeleteObject(dib);
}

TEST_F(GdiBlit, DibPixelsInAndOut) {
    // An 8-bit DIB with a palette, 3 x 2, bottom-up.
    struct {
        BITMAPINFOHEADER h;
        // BITMAPINFO has room for one colour only, so this struct puts the other palette entries
        // straight after the header, where GDI expects them.
        RGBQUAD colors[3];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 3;
    info.h.biHeight = 2;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    // With 0 here an 8-bit DIB would be taken to have 256 colours, far more than the struct holds.
    info.h.biClrUsed = 3;
    info.colors[0] = {0, 0, 0, 0};
    info.colors[1] = {0, 0, 255, 0};  // red
    info.colors[2] = {255, 0, 0, 0};  // blue
    // Each row is padded to a multiple of 4 bytes, so the fourth byte of a 3-pixel row is not a
    // pixel.
    const unsigned char rows[8] = {1, 2, 0, 0,   // bottom row
                                   2, 2, 1, 0};  // top row
    auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, rows, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    // The second row in memory is drawn on top: indices 2, 2, 1 give blue, blue, red, and the row
    // below gets red, blue, black.
    EXPECT_EQ(px(0, 0), kBlue);
    EXPECT_EQ(px(2, 0), kRed);
    EXPECT_EQ(px(0, 1), kRed);
    EXPECT_EQ(px(2, 1), kBlack);
    EXPECT_EQ(px(3, 0), kWhite);
    EXPECT_EQ(SetDIBitsToDevice(dc, 10, 10, 3, 2, 0, 0, 0, 2, rows, bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(px(10, 10), kBlue);

    // Out again as a top-down 24-bit DIB of the memory bitmap.
    fillMem(kWhite);
    SetPixel(mem, 1, 0, kRed);
    BITMAPINFO out{};
    out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a bit count of 0 the call only fills in the header, which is then altered
    // to ask for another format.
    EXPECT_EQ(GetDIBits(mem, bmp, 0, 8, nullptr, &out, DIB_RGB_COLORS), 8);
    EXPECT_EQ(out.bmiHeader.biWidth, 8);
    EXPECT_EQ(out.bmiHeader.biHeight, 8);
    out.bmiHeader.biBitCount = 24;
    out.bmiHeader.biHeight = -8;
    // Eight pixels of 3 bytes make 24, already a multiple of 4, so rows have no padding. Pixel (1,
    // 0) starts at byte 3, in the order blue, green, red.
    std::vector<unsigned char> buf(24 * 8);
    EXPECT_EQ(GetDIBits(mem, bmp, 0, 8, buf.data(), &out, DIB_RGB_COLORS), 8);
    EXPECT_EQ(buf[3], 0);    // blue
    EXPECT_EQ(buf[4], 0);    // green
    EXPECT_EQ(buf[5], 255);  // red
    EXPECT_EQ(buf[0], 255);

    // Bad headers are refused.
    info.h.biBitCount = 7;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, rows, bmi, DIB_RGB_COLORS, SRCCOPY), 0);
    // The bit count is made valid again, so that the negative width alone causes the refusal.
    // Unlike a negative height, it has no meaning.
    info.h.biBitCount = 8;
    info.h.biWidth = -3;
    EXPECT_EQ(CreateDIBSection(dc, bmi, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST_F(GdiBlit, BitmapsSelectIntoOneDcAtATime) {
    HDC other = CreateCompatibleDC(dc);
    // SetUp has left bmp selected in mem, so a second DC cannot take it.
    EXPECT_EQ(SelectObject(other, bmp), nullptr);
    // Only memory DCs hold bitmaps.
    EXPECT_EQ(SelectObject(dc, bmp), nullptr);
    BITMAP info{};
    EXPECT_EQ(GetObjectW(bmp, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 8);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteDC(other);
    // A compatible bitmap of a fresh memory DC is monochrome, as with the real thing.
    HDC fresh = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(fresh, 4, 4);
    GetObjectW(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(mono);
    DeleteDC(fresh);
}

TEST_F(GdiBlit, ScrollDcMovesPixelsAndReportsTheUncoveredPart) {
    fillDc(kWhite);
    SetPixel(dc, 10, 10, kRed);
    RECT scroll{0, 0, 40, 40};
    RECT uncovered;
    // ScrollDC fills an existing region and does not make one, so an empty one is created first.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_TRUE(ScrollDC(dc, 5, -3, &scroll, &scroll, update, &uncovered));
    EXPECT_EQ(px(15, 7), kRed);
    // This pixel is not left behind but overwritten by the white one that came from (5, 13).
    EXPECT_EQ(px(10, 10), kWhite);
    // Uncovered: the left strip (x < 5) and the bottom strip (y >= 37).
    EXPECT_EQ(str(uncovered), str(RECT{0, 0, 40, 40}));
    // The two strips form an L whose bounding box is the whole square. Only the region tells them
    // from the middle, which is covered again.
    EXPECT_TRUE(PtInRegion(update, 2, 10));
    EXPECT_TRUE(PtInRegion(update, 20, 38));
    EXPECT_FALSE(PtInRegion(update, 20, 20));
    // Pixels outside the scroll rectangle stay put.
    SetPixel(dc, 50, 10, kBlue);
    ScrollDC(dc, 0, 5, &scroll, &scroll, nullptr, nullptr);
    EXPECT_EQ(px(50, 10), kBlue);
    // Had the scroll taken in column 50, the blue pixel would have moved down 5 to here.
    EXPECT_EQ(px(50, 15), kWhite);
    DeleteObject(update);
}

}  // namespace
