/*
 * Paints ink and its background picture with GDI, either straight into a cell's device context or
 * onto an off-screen 32-bit bitmap whose pixels are copied out. Both routes draw the picture first
 * and the strokes over it, through the same two functions. The row readers fetch a row's bytes and
 * decode them, so the drawing functions see decoded data alone. Clipping and selected objects are
 * undone before each drawing function returns, and nothing is kept between calls.
 */
#include "ole/ole_ink_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "objects/blob_io.h"
#include "paint/picture_draw.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/window.h"

namespace {

// Bounds the bitmap: 16384 x 16384 pixels of four bytes come to 1 GiB, which a signed 32-bit size
// still holds.
constexpr int32_t kMaxSide = 16384;

// A pixel coordinate of a HIMETRIC one, kept well inside int.
int Pixel(double himetric, int origin) {
    // The clamp comes before the rounding, since a transform can put a point far beyond what an
    // int holds; a million pixels leaves room to add the origin.
    double v = std::clamp(InkToPixels(himetric), -1.0e6, 1.0e6);
    return origin + int(std::lround(v));
}

}  // namespace

double InkToPixels(double himetric) {
    // An inch is 2540 HIMETRIC, so the default pen width of 53 gives 53 * 96 / 2540, about 2.003
    // pixels.
    return himetric * 96.0 / 2540.0;
}

void DrawInkStrokes(HDC dc, const RECT& rc, const InkDrawing& ink) {
    if (dc == nullptr || ink.strokes.empty()) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    std::vector<POINT> points;
    for (const InkStroke& stroke : ink.strokes) {
        const InkAttributes& a = stroke.attributes;
        // A stroke at 255 is left out; lower transparencies do not alter the colour it is drawn
        // in.
        if (stroke.points.empty() || a.transparency >= 255) continue;
        const bool square = a.tip == 1;
        // Keeps the pen between 1 and 1000 pixels, so a very thin stroke still shows. The pen's
        // height plays no part.
        const int width = std::max(1, int(std::lround(std::min(InkToPixels(a.width), 1000.0))));
        LOGBRUSH brush{BS_SOLID, COLORREF(a.color), 0};
        // End caps and joins apply to geometric pens, whose width here is in pixels.
        HPEN pen = ExtCreatePen(DWORD(PS_GEOMETRIC | PS_SOLID | (square ? PS_ENDCAP_SQUARE | PS_JOIN_MITER
                                                                         : PS_ENDCAP_ROUND | PS_JOIN_ROUND)),
                                DWORD(width), &brush, 0, nullptr);
        if (pen == nullptr) continue;
        HGDIOBJ oldPen = SelectObject(dc, pen);
        points.clear();
        for (const InkPoint& p : stroke.points) points.push_back({Pixel(p.x, rc.left), Pixel(p.y, rc.top)});
        // The comparison is made after rounding, so a tiny movement is a tap too: 20 and 30
        // HIMETRIC are 0.76 and 1.13 pixels, both 1.
        if (points.size() == 1 || std::all_of(points.begin(), points.end(), [&](const POINT& q) {
                return q.x == points[0].x && q.y == points[0].y;
            })) {
            // A tap: a dot of the pen's size.
            HBRUSH fill = CreateSolidBrush(COLORREF(a.color));
            HGDIOBJ oldBrush = SelectObject(dc, fill);
            // Without an outline the shape is the brush's fill alone, which ends one pixel short
            // of the usual right and bottom edges. The + 1 below makes up for that: width 2 at x
            // fills x - 1 and x.
            HGDIOBJ thin = SelectObject(dc, GetStockObject(NULL_PEN));
            const int half = width / 2;
            const int left = points[0].x - half, top = points[0].y - half;
            if (square) {
                Rectangle(dc, left, top, left + width + 1, top + width + 1);
            } else {
                Ellipse(dc, left, top, left + width + 1, top + width + 1);
            }
            // The old objects go back before the brush is deleted, because GDI objects must not be
            // deleted while selected.
            SelectObject(dc, thin);
            SelectObject(dc, oldBrush);
            DeleteObject(fill);
        } else {
            // Runs hold at least two points: with 8001 points the first takes 0 to 7999 and the
            // second starts again at 7999, which joins the two and leaves no lone point.
            for (size_t at = 0; at < points.size(); at += 8000) {
                // Each run repeats the last point of the one before.
                size_t from = at == 0 ? 0 : at - 1;
                size_t end = std::min(points.size(), at + 8000);
                Polyline(dc, points.data() + from, int(end - from));
            }
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    RestoreDC(dc, saved);
}

// The output is emptied first, so a failure never leaves an earlier row's strokes in it. Ink that
// decodes to no strokes still gives true, and callers test for that themselves.
bool ReadRowInk(LXInstance* instance, const InkPicDefinition* record, int32_t row, InkDrawing* out) {
    out->strokes.clear();
    if (instance == nullptr || record == nullptr) return false;
    std::vector<uint8_t> bytes;
    if (!GetRowBlob(instance, row, record->column, &bytes) || bytes.empty()) return false;
    return DecodeInk(bytes.data(), bytes.size(), out);
}

void DrawInkBackground(HDC dc, const RECT& rc, const shImage& picture, int32_t sizeMode) {
    const int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
    if (dc == nullptr || picture.width <= 0 || picture.height <= 0 || cw <= 0 || ch <= 0) return;
    PictureLook look;
    // Stretch and centre are the modes told apart; auto, normal and unknown values share the
    // top-left placement below.
    if (sizeMode == inkSizeStretch) {
        DrawPicture(dc, picture, rc, look);
        return;
    }
    // At its own size: in the middle of the cell, or from its top-left
    // corner; what passes the cell's edges is cut off.
    RECT at{rc.left, rc.top, rc.left + picture.width, rc.top + picture.height};
    // The offset may be negative: a picture 140 wide in a cell 100 wide moves 20 to the left and
    // loses 20 on either side.
    if (sizeMode == inkSizeCenter) OffsetRect(&at, (cw - picture.width) / 2, (ch - picture.height) / 2);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    DrawPicture(dc, picture, at, look);
    RestoreDC(dc, saved);
}

bool ReadRowInkPicture(LXInstance* instance, const InkPicDefinition* record, int32_t row, shImage* out) {
    *out = shImage{};
    std::vector<uint8_t> bytes;
    if (instance == nullptr || record == nullptr || !GetRowBlobPicture(instance, row, record->column, &bytes))
        return false;
    return shDecodeImage(bytes.data(), bytes.size(), out);
}

// Picture and ink are read independently, so ink that is missing or damaged does not keep the
// picture from being drawn, nor the other way round.
bool DrawInkCell(LXInstance* instance, InkPicDefinition* record, int32_t row, const RECT& rc, HDC dc) {
    shImage picture;
    const bool hasPicture = ReadRowInkPicture(instance, record, row, &picture);
    if (hasPicture) DrawInkBackground(dc, rc, picture, record->pictureSizeMode);
    InkDrawing ink;
    if (!ReadRowInk(instance, record, row, &ink) || ink.strokes.empty()) return hasPicture;
    DrawInkStrokes(dc, rc, ink);
    return true;
}

bool RenderInkPixels(const InkDrawing& ink, int32_t width, int32_t height, std::vector<uint32_t>* pixels,
                     const shImage* background, int32_t sizeMode) {
    pixels->clear();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return false;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // From here on a failure has to release whatever was made, as no owner object does it.
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        DeleteDC(dc);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT rc{0, 0, width, height};
    // A new bitmap section starts out zeroed, which is black, so the white ground has to be
    // painted before anything else.
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (background != nullptr) DrawInkBackground(dc, rc, *background, sizeMode);
    DrawInkStrokes(dc, rc, ink);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bits are
    // read directly.
    GdiFlush();
    pixels->resize(size_t(width) * size_t(height));
    const auto* from = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so the bitmap copies as one flat array. The mask
    // clears the top byte, which carries no colour. The copy must come before the bitmap is
    // deleted, since the bits belong to it.
    for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = from[i] & 0x00FFFFFFu;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}

void InstallInkCellPainter() {
    // The overload that takes a painter is a different function, so this does not call itself.
    InstallInkCellPainter(DrawInkCell);
}
