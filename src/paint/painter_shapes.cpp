// The painter's drawing of lines, rectangles, round rectangles and buttons:
// pens, brushes and backgrounds through the report's caches, the outline
// and fill of the shapes, and a button's face and caption.
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "objects/button.h"
#include "objects/gob_common.h"
#include "objects/line.h"
#include "objects/rect.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/report_geometry.h"
#include "paint/text_services.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

#include <algorithm>

namespace {

// Selects the record's pen, keeping its cache entry with the record.
void SelectRecordPen(LXInstance* in, PenRecord* pen, PaintRecord* paint) {
    PenAttributes attributes{pen->style, pen->width, pen->color, static_cast<PenCacheEntry*>(pen->cachedPen)};
    SelectPen(in, &attributes, paint, false);
    pen->cachedPen = attributes.entry;
}

void SelectRecordBrush(LXInstance* in, BrushRecord* brush, PaintRecord* paint) {
    BrushAttributes attributes{brush->color, brush->hatch, static_cast<BrushCacheEntry*>(brush->cachedBrush)};
    SelectBrush(in, &attributes, paint);
    brush->cachedBrush = attributes.entry;
}

bool Misses(const RECT& rc, const LXInstance* in) {
    return rc.bottom < 0 || rc.top > in->clientHeight || rc.right < 0 || rc.left > in->clientWidth;
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The raised frame of a button face: light top and left, dark bottom and
// right, two pixels deep.
void RaisedFrame(HDC dc, const RECT& rc) {
    int r = rc.right - 1;
    int b = rc.bottom - 1;
    Line(dc, rc.left, b, rc.left, rc.top, GetSysColor(COLOR_3DHIGHLIGHT));
    Line(dc, rc.left, rc.top, r, rc.top, GetSysColor(COLOR_3DHIGHLIGHT));
    Line(dc, r, rc.top, r, b, GetSysColor(COLOR_3DDKSHADOW));
    Line(dc, rc.left, b, r + 1, b, GetSysColor(COLOR_3DDKSHADOW));
    Line(dc, r - 1, rc.top + 1, r - 1, b - 1, GetSysColor(COLOR_3DSHADOW));
    Line(dc, rc.left + 1, b - 1, r, b - 1, GetSysColor(COLOR_3DSHADOW));
}

}  // namespace

int32_t LXPainter::WindowX(int32_t x) const {
    return ObjectXToWindow(in_, paint_->pane != 0, x, true);
}

int32_t LXPainter::WindowY(int32_t y) const {
    return ObjectYToWindow(in_, windowBand_, paint_->bandY + y, true);
}

int LXPainter::VisitLine(LXLineGob* gob) {
    LineDefinition* r = gob->record();
    if (r == nullptr) return 0;
    int32_t x1 = GobValuePixels(in_, r->x1);
    int32_t y1 = GobValuePixels(in_, r->y1);
    int32_t x2 = GobValuePixels(in_, r->x2);
    int32_t y2 = GobValuePixels(in_, r->y2);
    // A sliding line moves as a whole: its left (or top) end slides, the
    // other end follows by the same amount.
    if ((r->flags & gobFlagSlideLeft) != 0) {
        int32_t dx = ObjectSlideLeftX(in_, r, paint_, row_) - std::min(x1, x2);
        x1 += dx;
        x2 += dx;
    }
    if ((r->flags & (gobFlagSlideUpAllAbove | gobFlagSlideUpDirectlyAbove)) != 0) {
        int32_t dy = ObjectSlideUpY(in_, r, paint_, row_) - std::min(y1, y2);
        y1 += dy;
        y2 += dy;
    }
    x1 = WindowX(x1);
    y1 = WindowY(y1);
    x2 = WindowX(x2);
    y2 = WindowY(y2);
    RECT box{std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    if (Misses(box, in_)) return 1;
    SelectRecordPen(in_, &r->pen, paint_);
    SetBackground(in_, &r->background, paint_);
    MoveToEx(paint_->dc, x1, y1, nullptr);
    LineTo(paint_->dc, x2, y2);
    return 1;
}

int LXPainter::DrawShape(RectDefinition* r, bool round) {
    if (r == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    if (Misses(rc, in_)) return 1;
    SelectRecordPen(in_, &r->pen, paint_);
    SetBackground(in_, &r->background, paint_);
    SelectRecordBrush(in_, &r->brush, paint_);
    if (round) {
        RoundRect(paint_->dc, rc.left, rc.top, rc.right, rc.bottom, GobValuePixels(in_, r->ellipseWidth),
                  GobValuePixels(in_, r->ellipseHeight));
    } else {
        Rectangle(paint_->dc, rc.left, rc.top, rc.right, rc.bottom);
    }
    return 1;
}

int LXPainter::VisitRect(LXRectGob* gob) {
    return DrawShape(gob->record(), false);
}

int LXPainter::VisitRoundRect(LXRoundRectGob* gob) {
    return DrawShape(gob->record(), true);
}

int LXPainter::VisitButton(LXButtonGob* gob) {
    ButtonDefinition* r = gob->record();
    if (r == nullptr) return 0;
    // Printed and previewed only when the report asks for its buttons there.
    if (in_->Flag2(lxFlag2Printing) && !in_->Flag4(lxFlag4PrintButtons)) return 0;
    if (in_->Flag2(lxFlag2PrintPreview) && !in_->Flag4(lxFlag4PreviewButtons)) return 0;
    RECT rc = ObjectWindowRect();
    if (Misses(rc, in_)) return 0;
    HDC dc = paint_->dc;
    bool enabled = (r->buttonFlags & buttonFlagEnabled) != 0;
    // The face: the background colour when one is given, else the system's
    // button face; a transparent background leaves what is below.
    SetBackground(in_, &r->background, paint_);
    if (paint_->bkMode != TRANSPARENT) {
        COLORREF face = r->background.color != nullptr ? ResolveColor(uint32_t(EvalAttrLong(in_, r->background.color)))
                                                       : GetSysColor(COLOR_BTNFACE);
        HBRUSH brush = CreateSolidBrush(face);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        paint_->bkMode = TRANSPARENT;
    }
    RECT content{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    if (r->font != nullptr) GetFont(in_, r->font, paint_, false, false);
    std::u16string caption = GobValueText(in_, r->text, row_);
    UINT format = ButtonTextFormat(EvalAttrLong(in_, r->htextalign), EvalAttrLong(in_, r->vtextalign));
    if (!caption.empty()) {
        if (enabled) {
            uint32_t colour = selected_ ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ResolveColor(uint32_t(EvalAttrLong(in_, r->color)));
            SetTextColor(in_, colour, paint_);
            DrawTextW(dc, caption.c_str(), -1, &content, format);
        } else {
            // Disabled: an embossed caption in the grey-text colour.
            RECT shifted{content.left + 2, content.top + 2, content.right + 2, content.bottom + 2};
            SetTextColor(in_, 0xFFFFFF, paint_);
            DrawTextW(dc, caption.c_str(), -1, &shifted, format);
            SetTextColor(in_, GetSysColor(COLOR_GRAYTEXT), paint_);
            DrawTextW(dc, caption.c_str(), -1, &content, format);
        }
    }
    RaisedFrame(dc, rc);
    return 1;
}
