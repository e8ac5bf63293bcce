// The painter's group boxes and bitmaps. A group box draws its frame with
// the caption in its top edge; a bitmap's picture comes from the shared
// image cache by the file name evaluated for the row, stretched or tiled
// over the rectangle, and a name the cache refuses or cannot read leaves
// the rectangle empty within its border.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/bitmap.h"
#include "objects/gob_common.h"
#include "objects/groupbox.h"
#include "paint/accent_helper.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/animations.h"
#include "paint/picture_draw.h"
#include "paint/text_services.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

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

int LXPainter::VisitGroupBox(LXGroupBoxGob* gob) {
    GroupBoxDefinition* r = gob->record();
    if (r == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    const int border = EvalAttrLong(in_, r->border);
    if (Culled(rc, 0)) return 0;
    HDC dc = paint_->dc;
    const int32_t lineHeight = SelectedLineHeight(r->font);
    ApplyBackground(&r->background);
    ApplyTextColor(r->color, 0, nullptr);
    const std::u16string caption = GobValueText(in_, r->text, row_);
    const bool rtl = (r->flags & gobFlagRightToLeft) != 0;

    // The caption sits on the top edge a gap in from the side; the frame
    // runs through the middle of its line and is left open behind it.
    SIZE gapSize{8, 8};
    const RECT insets = LXPaintAccentHelper::BorderInsets(in_, border, &gapSize);
    const int gap = gapSize.cx;
    RECT captionRect{rc.left, rc.top, rc.left, rc.top};
    if (!caption.empty()) {
        LONG width = MeasureText(dc, caption.c_str(), int32_t(caption.size()), true).cx;
        if (LXPaintAccentHelper::ZoomFactor(in_) > 1) width += in_->charWidth / 2;
        LONG left = rtl ? rc.right - gap - width : rc.left + gap;
        captionRect = RECT{std::max(left, rc.left), rc.top, std::min(left + width, rc.right), rc.top + lineHeight};
    }
    const RECT erase{captionRect.left - gap / 4, captionRect.top, captionRect.right + gap / 4, captionRect.bottom};
    const LONG middle = rc.top + lineHeight / 2;
    const RECT frame{rc.left + insets.left, middle + insets.top, rc.right - insets.right, rc.bottom - insets.bottom};
    if (paint_->bkMode == OPAQUE) {
        HBRUSH brush = CreateSolidBrush(ResolveColor(paint_->bkColor));
        RECT fill{rc.left, middle, rc.right, rc.bottom};
        FillRect(dc, &fill, brush);
        FillRect(dc, &captionRect, brush);
        DeleteObject(brush);
    }
    LXCtrlDrawService* theme = ThemeOf(in_);
    if (theme == nullptr) {
        DrawBorderOf(frame, border, caption.empty() ? nullptr : &erase);
    } else {
        ExcludeClipRect(dc, erase.left, erase.top, erase.right, erase.bottom);
        theme->DrawGroupBox(dc, 1, RECT{rc.left, middle, rc.right, rc.bottom});
        SelectClipRgn(dc, paint_->clip);
    }
    if (!caption.empty()) {
        RECT text = captionRect;
        UINT format = DT_SINGLELINE | DT_VCENTER | (rtl ? DT_RTLREADING | DT_RIGHT : DT_LEFT);
        DrawObjectString(caption, text, format, false);
    }
    return 1;
}

int LXPainter::VisitBitmap(LXBitmapGob* gob) {
    BitmapDefinition* r = gob->record();
    if (r == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    const int border = EvalAttrLong(in_, r->border);
    if (Culled(rc, border)) return 1;
    DrawBorderOf(rc, border);
    if (Culled(rc, 0)) return 1;
    // A picture that cannot be loaded leaves the rectangle empty.
    std::u16string name = GobValueText(in_, r->filename, row_);
    int32_t page = r->page != nullptr ? EvalAttrLong(in_, r->page) : 0;
    if (shImageHandle image = PictureFor(in_, r, name, page)) {
        // An animated picture on the screen shows the frame its timer has
        // come to; printed and previewed it shows its first.
        shImageHandle frame = nullptr;
        image = AnimatedFrameOf(in_, r, -1, name, image, &frame);
        PictureLook look;
        look.stretch = r->stretch != nullptr && EvalAttrLong(in_, r->stretch) != 0;
        look.scaleX = LXPaintAccentHelper::FactorX(in_);
        look.scaleY = LXPaintAccentHelper::FactorY(in_);
        look.rotation = r->rotation != nullptr ? EvalAttrLong(in_, r->rotation) : 0;
        look.keyed = r->transparentColor != nullptr;
        look.key = look.keyed ? ResolveColor(uint32_t(EvalAttrLong(in_, r->transparentColor))) : 0;
        DrawPicture(paint_->dc, *image, rc, look);
        shImageRelease(frame);
    }
    if (r->invert != nullptr && EvalAttrLong(in_, r->invert) != 0) InvertRect(paint_->dc, &rc);
    // A picture named by an expression is loaded for each paint.
    auto expression = [](const AttrExpr* v) { return v != nullptr && v->tree != nullptr; };
    if (expression(r->filename) || expression(r->page) || expression(r->rotation) || expression(r->transparentColor))
        ReleaseBitmapPicture(in_, r);
    return 1;
}
