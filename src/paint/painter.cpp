#include "paint/painter.h"

#include <climits>

#include "paint/band_regions.h"
#include "control/selection_list.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_text.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "objects/text.h"
#include "paint/band_fill.h"
#include "paint/gdi_cache.h"
#include "paint/grid_lines.h"
#include "paint/row_indicator.h"
#include "paint/paint_record.h"
#include "paint/report_geometry.h"
#include "paint/sliding.h"
#include "paint/suppress.h"
#include "paint/text_services.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

int32_t RowCount(const LXInstance* in) {
    return in->tableData != nullptr ? GetRowCount(in->tableData, bufferPrimary) : 0;
}

RowGeometry* GeometryAt(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    if (t == nullptr || t->primaryBuffer == nullptr || row < 0 || row >= t->primaryBuffer->rowCount) return nullptr;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

void FillSolid(HDC dc, const RECT& rc, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

int32_t BandPixels(const LXInstance* in, const BandDefinition* band) {
    if (band == nullptr) return 0;
    return UnitsToPixelsY(in, band->autosize != 0 && band->layoutHeight > 0 ? band->layoutHeight : band->height);
}

}  // namespace

int32_t RepeatedHeaderPixels(const LXInstance* instance) {
    int32_t extent = 0;
    for (GroupDefinition* grp = instance->groups; grp != nullptr; grp = grp->next)
        extent += grp->header != nullptr ? BandPixels(instance, grp->header) : 0;
    return extent;
}

int32_t TrailerBottom(const LXInstance* instance, const GroupBreakRecord* brk) {
    if (brk == nullptr || brk->firstEnds == nullptr) return INT32_MIN;
    int32_t y = brk->trailerY;
    GroupDefinition* last = instance->groups;
    while (last != nullptr && last->next != nullptr) last = last->next;
    for (GroupDefinition* grp = last; grp != nullptr; grp = grp->prev) {
        if (grp->trailer != nullptr) y += BandPixels(instance, grp->trailer);
        if (grp == brk->firstEnds) break;
    }
    return y;
}

int LXPainter::VisitReport(LXLorvantine* report) {
    if (report == nullptr || paint_ == nullptr || paint_->dc == nullptr) return 1;
    // Each band draws through its own clip region: rows that run past the
    // detail area do not draw over the header or footer.
    LXRegion regions(in_);
    regions.BuildClipRegions();
    for (LXBand* b = report->firstHeader; b != nullptr; b = b->next)
        if (b->Accept(this) == 0) break;
    if (report->detail != nullptr) report->detail->Accept(this);
    if (report->footer != nullptr) report->footer->Accept(this);
    SelectBandClip(nullptr);
    PaintGridLines(in_, paint_);  // over the band objects
    regions.ReleaseRegions();
    return 1;
}

void LXPainter::SelectBandClip(BandDefinition* band) {
    HRGN clip = nullptr;
    if (band != nullptr && band->windowBottom > band->windowTop)
        clip = paint_->pane != 0 && band->clipRegionRight != nullptr ? band->clipRegionRight : band->clipRegion;
    paint_->clip = clip;
    SelectClipRgn(paint_->dc, clip);
}

int LXPainter::VisitHeaderBand(LXBand* band) {
    TableData* t = in_->tableData;
    SelectBandClip(band->definition);
    if (paint_->clip != nullptr) FillBandBackground(in_, paint_, band->definition, false);
    PaintBandRow(band->definition, band->definition, t != nullptr ? t->firstVisibleRow : 0, 0);
    return 1;
}

int LXPainter::VisitFooterBand(LXBand*) {
    int32_t rows = RowCount(in_);
    TableData* t = in_->tableData;
    int32_t last = t != nullptr && t->lastVisibleRow > 0 ? t->lastVisibleRow : rows - 1;
    SelectBandClip(in_->footerBand);
    if (paint_->clip != nullptr) FillBandBackground(in_, paint_, in_->footerBand, false);
    PaintBandRow(in_->footerBand, in_->footerBand, last < 0 ? 0 : last, 0);
    return 1;
}

int LXPainter::VisitDetailBand(LXBand*) {
    BandDefinition* detail = in_->detailBand;
    TableData* t = in_->tableData;
    int32_t rows = RowCount(in_);
    if (detail == nullptr || t == nullptr || rows == 0) return 1;
    SelectBandClip(detail);
    SuppressedValues suppress(in_);
    suppress_ = suppress.Active() && !in_->Flag2(lxFlag2QueryMode) ? &suppress : nullptr;
    int32_t bottom = in_->clientHeight;
    int32_t first = t->firstVisibleRow > 0 && t->firstVisibleRow < rows ? t->firstVisibleRow : 0;
    int32_t across = RowsAcrossOf(in_);
    int32_t previousPage = -1;
    int32_t end = rows;
    for (int32_t r = first; r < end; r += across > 0 ? across : 1) {
        RowGeometry* g = GeometryAt(in_, r);
        if (g == nullptr) continue;
        if (ObjectYToWindow(in_, detail, g->y, false) > bottom) break;  // below the window
        bool pageChanged = previousPage >= 0 && g->pageNumber != previousPage && !in_->Flag2(lxFlag2Printing) &&
                           !in_->Flag2(lxFlag2PrintPreview);
        previousPage = g->pageNumber;
        if (suppress_ != nullptr) suppress_->Mark(r, r == first);
        auto* brk = static_cast<GroupBreakRecord*>(g->groupBreaks);
        bool separatorDrawn = false;
        // Group headers: every group from the one starting here, and at the
        // top of a screen page (or the first painted row) every group.
        GroupDefinition* from = brk != nullptr ? brk->firstBegins : nullptr;
        int32_t headerY = brk != nullptr ? brk->headerY : 0;
        if ((r == first || pageChanged) && in_->groups != nullptr && r != 0) {
            from = in_->groups;
            headerY = g->y - RepeatedHeaderPixels(in_);
        }
        bool started = false;
        for (GroupDefinition* grp = in_->groups; grp != nullptr; grp = grp->next) {
            if (grp == from) started = true;
            if (!started || grp->header == nullptr) continue;
            int32_t h = BandPixels(in_, grp->header);
            if (pageChanged && !separatorDrawn && !in_->Flag4(lxFlag4HideGreyLine)) {
                PageSeparator(ObjectYToWindow(in_, detail, headerY, true));
                separatorDrawn = true;
            }
            FillStrip(grp->header, headerY, h);
            PaintBandRow(grp->header, detail, r, headerY);
            headerY += h;
        }
        // The row.
        selected_ = (g->flags & rowGeometrySelected) != 0 && !in_->Flag2(lxFlag2Printing) &&
                    !in_->Flag2(lxFlag2PrintPreview) && across == 1;
        if (selected_) {
            int32_t top = ObjectYToWindow(in_, detail, g->y, true);
            FillSolid(paint_->dc, RECT{0, top, in_->clientWidth, top + g->height}, GetSysColor(COLOR_HIGHLIGHT));
        }
        if (pageChanged && !separatorDrawn && !in_->Flag4(lxFlag4HideGreyLine) && in_->groups == nullptr)
            PageSeparator(ObjectYToWindow(in_, detail, g->y, true) + 2);
        if (!selected_ && across == 1) FillStrip(detail, g->y, g->height);
        PaintBandRow(detail, detail, r, g->y);
        selected_ = false;
        if (r == t->currentRow && RowIndicatorWithRow(in_)) DrawRowIndicator(in_, paint_);
        // Trailers, innermost first, up to the group that ends here.
        if (brk != nullptr && brk->firstEnds != nullptr) {
            int32_t y = brk->trailerY;
            GroupDefinition* last = in_->groups;
            while (last != nullptr && last->next != nullptr) last = last->next;
            for (GroupDefinition* grp = last; grp != nullptr; grp = grp->prev) {
                if (grp->trailer != nullptr) {
                    FillStrip(grp->trailer, y, BandPixels(in_, grp->trailer));
                    PaintBandRow(grp->trailer, detail, r, y);
                    y += BandPixels(in_, grp->trailer);
                }
                if (grp == brk->firstEnds) break;
            }
        }
        if (r + across >= rows) {
            // The summary after the last row.
            BandDefinition* summary = in_->summaryBand;
            const int32_t summaryY = PagingOf(in_).summaryY;
            if (summary != nullptr && summary->firstGob != nullptr) {
                int32_t y = summaryY >= 0 ? summaryY : g->y + g->height;
                FillStrip(summary, y, BandPixels(in_, summary));
                PaintBandRow(summary, detail, r, y);
            }
        }
    }
    suppress_ = nullptr;
    return 1;
}

void LXPainter::FillStrip(BandDefinition* band, int32_t y, int32_t height) {
    if (band == nullptr || band->color == nullptr || height <= 0) return;
    // The band's colour across the pane, within the detail area.
    int32_t top = ObjectYToWindow(in_, in_->detailBand, y, true);
    HRGN strip = CreateRectRgn(0, top, in_->clientWidth, top + height);
    HRGN area = paint_->clip;
    if (area != nullptr) CombineRgn(strip, strip, area, RGN_AND);
    paint_->clip = strip;
    SelectClipRgn(paint_->dc, strip);
    FillBandBackground(in_, paint_, band, false);
    paint_->clip = area;
    SelectClipRgn(paint_->dc, area);
    DeleteObject(strip);
}

void LXPainter::PaintBandRow(BandDefinition* band, BandDefinition* windowBand, int32_t row, int32_t bandY) {
    if (band == nullptr || in_->root == nullptr) return;
    TableData* t = in_->tableData;
    int32_t saved = t != nullptr ? t->currentRow : 0;
    if (t != nullptr) t->currentRow = row;
    paint_->band = band;
    paint_->bandY = bandY;
    windowBand_ = windowBand;
    row_ = row;
    BeginBandSliding(in_, band);
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (o->visible != nullptr && EvalAttrLong(in_, o->visible) == 0) continue;
        if (band == in_->detailBand && suppress_ != nullptr && suppress_->Suppressed(o)) continue;
        LXGob* gob = in_->root->FindGob(o);
        if (gob == nullptr) continue;
        object_ = o;
        gob->Accept(this);
    }
    EndBandSliding(in_, band);
    object_ = nullptr;
    if (t != nullptr) t->currentRow = saved;
}

RECT LXPainter::ObjectWindowRect() const {
    bool autoSize = (object_->flags & gobFlagHeightAutosize) != 0;
    bool slidesUp = (object_->flags & (gobFlagSlideUpDirectlyAbove | gobFlagSlideUpAllAbove)) != 0;
    int32_t bandX = (object_->flags & gobFlagSlideLeft) != 0 ? ObjectSlideLeftX(in_, object_, paint_, row_)
                                                              : ObjectX(in_, object_);
    int32_t bandY = slidesUp ? ObjectSlideUpY(in_, object_, paint_, row_) : ObjectY(in_, object_);
    int32_t x = ObjectXToWindow(in_, paint_->pane != 0, bandX, true);
    int32_t y = ObjectYToWindow(in_, windowBand_, paint_->bandY + bandY, true);
    int32_t w = ObjectWidth(in_, object_);
    int32_t h = ObjectHeight(in_, object_, paint_, row_, autoSize);
    return RECT{x, y, x + w, y + h};
}

int LXPainter::DrawObjectText(const std::u16string& text, FontRecord* font, AttrExpr* color, AttrExpr* alignment) {
    RECT rc = ObjectWindowRect();
    if (rc.bottom < 0 || rc.top > in_->clientHeight) return 0;
    if (font != nullptr) GetFont(in_, font, paint_, false, false);
    // An item of the object selection: white on black.
    const bool marked = IsObjectSelected(in_, object_, row_);
    uint32_t colour = marked      ? 0xFFFFFFu
                      : selected_ ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                  : ResolveColor(uint32_t(EvalAttrLong(in_, color)));
    SetTextColor(in_, colour, paint_);
    if (marked) {
        FillSolid(paint_->dc, rc, 0);
        if (paint_->bkColor != 0) {
            SetBkColor(paint_->dc, 0);
            paint_->bkColor = 0;
        }
    }
    const int mode = marked ? OPAQUE : TRANSPARENT;
    if (paint_->bkMode != mode) {
        SetBkMode(paint_->dc, mode);
        paint_->bkMode = mode;
    }
    std::u16string copy = text;
    DrawTextW(paint_->dc, copy.c_str(), -1, &rc, ObjectTextFormat(GobValuePixels(in_, alignment), true, false));
    return 1;
}

int LXPainter::VisitText(LXTextGob* gob) {
    TextDefinition* r = gob->record();
    if (r == nullptr) return 0;
    return DrawObjectText(GobValueText(in_, r->text, row_), r->font, r->color, r->alignment);
}

int LXPainter::VisitCompute(LXComputeGob* gob) {
    ComputeDefinition* r = gob->record();
    if (r == nullptr) return 0;
    // The value through the object's display format.
    char16_t* text = FormatComputeValue(in_, object_, nullptr);
    std::u16string shown = text != nullptr ? std::u16string(text) : std::u16string();
    if (text != nullptr) shPoolFree(in_->pool, text);
    return DrawObjectText(shown, r->font, r->color, r->alignment);
}

int LXPainter::VisitColumn(LXColumnGob* gob) {
    ColumnDefinition* r = gob->record();
    if (r == nullptr) return 0;
    // The display text (through the display format); the criteria in query
    // mode.
    std::u16string text = in_->Flag2(lxFlag2QueryMode)
                              ? GetItemDisplayText(in_, row_, r)
                              : GetItemDisplayText(in_, bufferPrimary, row_ + r->rowInDetail, r->column);
    return DrawObjectText(text, r->font, r->color, r->alignment);
}

int LXPainter::Frame() {
    if (object_ == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(paint_->dc, &rc, brush);
    DeleteObject(brush);
    return 1;
}

void LXPainter::PageSeparator(int32_t windowY) {
    int32_t right = in_->clientWidth;
    FillSolid(paint_->dc, RECT{0, windowY - 2, right, windowY - 1}, GetSysColor(COLOR_3DLIGHT));
    FillSolid(paint_->dc, RECT{0, windowY - 1, right, windowY}, GetSysColor(COLOR_BTNSHADOW));
}
