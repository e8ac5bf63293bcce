// The painter's drawing of ellipses, group boxes and bitmaps. A bitmap's
// picture comes from the shared image cache by the file name evaluated for
// the row; a name the cache refuses or cannot read draws nothing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/bitmap.h"
#include "objects/gob_common.h"
#include "objects/groupbox.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

bool Misses(const RECT& rc, const LXInstance* in) {
    return rc.bottom < 0 || rc.top > in->clientHeight || rc.right < 0 || rc.left > in->clientWidth;
}

// The record's picture for the name: the one held when it was loaded from
// the same name, else the cache's (null when refused or unreadable).
shImageHandle PictureFor(LXInstance* in, BitmapDefinition* r, const std::u16string& name, int32_t page) {
    if (r->image != nullptr && r->imageName != nullptr && name == r->imageName) return r->image;
    ReleaseBitmapPicture(in, r);
    if (name.empty()) return nullptr;
    r->image = shImageLoad(name, page);
    if (r->image != nullptr) r->imageName = shPoolStrDup(in->pool, name);
    if (r->imageName == nullptr) {
        shImageRelease(r->image);
        r->image = nullptr;
    }
    return r->image;
}

}  // namespace

int LXPainter::VisitEllipse(LXEllipseGob* gob) {
    EllipseDefinition* r = gob->record();
    if (r == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    if (Misses(rc, in_)) return 1;
    PenAttributes pen{r->pen.style, r->pen.width, r->pen.color, static_cast<PenCacheEntry*>(r->pen.cachedPen)};
    SelectPen(in_, &pen, paint_, false);
    r->pen.cachedPen = pen.entry;
    SetBackground(in_, &r->background, paint_);
    BrushAttributes brush{r->brush.color, r->brush.hatch, static_cast<BrushCacheEntry*>(r->brush.cachedBrush)};
    SelectBrush(in_, &brush, paint_);
    r->brush.cachedBrush = brush.entry;
    Ellipse(paint_->dc, rc.left, rc.top, rc.right, rc.bottom);
    return 1;
}

int LXPainter::VisitGroupBox(LXGroupBoxGob* gob) {
    GroupBoxDefinition* r = gob->record();
    if (r == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    if (Misses(rc, in_)) return 1;
    HDC dc = paint_->dc;
    SetBackground(in_, &r->background, paint_);
    if (r->font != nullptr) GetFont(in_, r->font, paint_, false, false);
    std::u16string caption = GobValueText(in_, r->text, row_);
    // The frame runs through the middle of the caption's line.
    SIZE extent{0, 0};
    if (!caption.empty()) GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &extent);
    int top = rc.top + extent.cy / 2;
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ old = SelectObject(dc, dark);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rc.left, top, rc.right - 1, rc.bottom - 1);
    SelectObject(dc, light);
    Rectangle(dc, rc.left + 1, top + 1, rc.right, rc.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
    if (!caption.empty()) {
        SetTextColor(in_, ResolveColor(uint32_t(EvalAttrLong(in_, r->color))), paint_);
        RECT text{rc.left + 8, rc.top, std::min<LONG>(rc.right - 8, rc.left + 12 + extent.cx), rc.top + extent.cy};
        ExtTextOutW(dc, text.left + 2, text.top, ETO_OPAQUE | ETO_CLIPPED, &text, caption.c_str(),
                    UINT(caption.size()), nullptr);
    }
    return 1;
}

int LXPainter::VisitBitmap(LXBitmapGob* gob) {
    BitmapDefinition* r = gob->record();
    if (r == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    if (Misses(rc, in_)) return 1;
    std::u16string name = GobValueText(in_, r->filename, row_);
    int32_t page = r->page != nullptr ? EvalAttrLong(in_, r->page) : 0;
    shImageHandle image = PictureFor(in_, r, name, page);
    if (image == nullptr) return 1;
    bool stretch = r->stretch != nullptr && EvalAttrLong(in_, r->stretch) != 0;
    bool invert = r->invert != nullptr && EvalAttrLong(in_, r->invert) != 0;
    // Pixels with alpha are shown over white (premultiplied, so adding the
    // missing coverage gives the blend).
    std::vector<uint32_t> bits(image->pixels);
    for (uint32_t& p : bits) {
        uint32_t a = p >> 24;
        if (a == 255) continue;
        uint32_t add = 255 - a;
        uint32_t red = ((p >> 16) & 0xFF) + add, green = ((p >> 8) & 0xFF) + add, blue = (p & 0xFF) + add;
        p = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image->width;
    info.bmiHeader.biHeight = -image->height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    int width = rc.right - rc.left;
    int height = rc.bottom - rc.top;
    int sw = stretch ? image->width : std::min(width, image->width);
    int sh = stretch ? image->height : std::min(height, image->height);
    StretchDIBits(paint_->dc, rc.left, rc.top, stretch ? width : sw, stretch ? height : sh, 0, 0, sw, sh, bits.data(),
                  &info, DIB_RGB_COLORS, invert ? NOTSRCCOPY : SRCCOPY);
    return 1;
}
