/*
 * Walks a report's bands and draws them into the paint record's device context. VisitReport sets
 * the order, and each band visit picks the row its band speaks for, selects the band's clip, fills
 * it and hands its objects to PaintBandRow. That leaves the band, row and object in members and in
 * the paint record, where the object visits and ObjectWindowRect find them, so those work only
 * while PaintBandRow runs.
 */
#include "paint/painter.h"

#include <algorithm>

#include "paint/animations.h"
#include "paint/band_regions.h"
#include "definition/selection_list.h"
#include "data/buffer.h"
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
#include "paint/gdi_cache.h"
#include "paint/grid_lines.h"
#include "paint/paint_record.h"
#include "paint/print_cancel.h"
#include "paint/print_manager.h"
#include "paint/report_geometry.h"
#include "paint/sliding.h"
#include "paint/suppress.h"
#include "paint/text_services.h"
#include "platform/shr/pool.h"
#include "styles/nested_child.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Without a table this is 0, so a caller's rows - 1 becomes -1 and has to be raised.
int32_t RowCount(const LXInstance* in) {
    return in->tableData != nullptr ? GetRowCount(in->tableData, bufferPrimary) : 0;
}

bool PaintedByParent(LXInstance* in) {
    if (!in->HasNestedParent()) return false;
    const NestingLink* link = NestingLinkOf(in);
    return link != nullptr && (link->flags & nestingPainting) != 0;
}

// The brush is passed to FillRect and never selected, so the current brush noted in the paint
// record stays true.
void FillSolid(HDC dc, const RECT& rc, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

}  // namespace

int LXPainter::VisitReport(LXLorvantine* report) {
    if (report == nullptr || paint_ == nullptr || paint_->dc == nullptr) return 1;
    // Each band draws through its own clip region: rows that run past the
    // detail area do not draw over the header or footer. In print preview
    // the sheet comes first and the bands are placed on it.
    LXRegion regions(in_);
    PrintManager* preview = PreviewManagerOf(in_);
    if (preview != nullptr) {
        // Each newspaper column is a pass of its own; the sheet is drawn on the first only, or it
        // would cover the columns already there.
        if (PagingOf(in_).newspaperColumn <= 1) preview->DrawPreviewPage(paint_->dc);
        if (!preview->PreviewRefusal().empty()) {
            // Margins that leave no room: the sheet says so, and holds nothing.
            preview->DrawPreviewRefusal(paint_->dc);
            return 1;
        }
        preview->PlacePreviewBands();
    } else if (!PaintedByParent(in_)) {
        // A nested child drawn by its parent has its regions already, cut
        // to its object and to what the parent's band may paint.
        regions.BuildClipRegions();
    }
    // The background band first, under everything; the foreground band
    // last, over the grid lines too.
    bool go = report->background == nullptr || report->background->Accept(this) != 0;
    // A 0 from the background or a header band skips the remaining bands and the grid lines, but
    // the clip is still reset and the regions released. The results of the detail band and footer
    // are ignored.
    for (LXBand* b = report->firstHeader; go && b != nullptr; b = b->next) go = b->Accept(this) != 0;
    if (go && report->detail != nullptr) report->detail->Accept(this);
    if (go && report->footer != nullptr) report->footer->Accept(this);
    if (go) {
        // Grid lines cross bands, so the last band's clip must go first; a nested child stays
        // within its bounds.
        SelectBandClip(nullptr);
        PaintGridLines(in_, paint_);  // over the band objects
        if (report->foreground != nullptr) report->foreground->Accept(this);
    }
    // The timers of the animated pictures this paint showed.
    StartAnimationTimers(in_);
    // Drops the pointer to a band's region from the paint record before that region is released.
    SelectBandClip(nullptr);
    regions.ReleaseRegions();
    return 1;
}

void LXPainter::SelectBandClip(BandDefinition* band) {
    HRGN clip = nullptr;
    // A band without height (top 40, bottom 40) gets no clip, which the callers test before they
    // fill. The right pane uses the ordinary region when the band has no right one.
    if (band != nullptr && band->windowBottom > band->windowTop)
        clip = paint_->pane != 0 && band->clipRegionRight != nullptr ? band->clipRegionRight : band->clipRegion;
    paint_->clip = clip;
    SelectClipRgn(paint_->dc, clip != nullptr ? clip : paint_->bounds);
}

int LXPainter::VisitHeaderBand(LXBand* band) {
    TableData* t = in_->tableData;
    int32_t first = t != nullptr && t->firstVisibleRow > 0 ? t->firstVisibleRow : 0;
    SelectBandClip(band->definition);
    if (paint_->clip != nullptr) FillRowBand(band->definition, first, false);
    PaintBandRow(band->definition, band->definition, first, 0);
    return 1;
}

int LXPainter::VisitFooterBand(LXBand*) {
    PaintLastRowBand(in_->footerBand);
    return 1;
}

int LXPainter::VisitBackgroundBand(LXBand*) {
    PaintLastRowBand(in_->backgroundBand);
    return PrintCancelled() ? 0 : 1;
}

int LXPainter::VisitForegroundBand(LXBand*) {
    PaintLastRowBand(in_->foregroundBand);
    return PrintCancelled() ? 0 : 1;
}

void LXPainter::PaintLastRowBand(BandDefinition* band) {
    if (band == nullptr) return;
    int32_t rows = RowCount(in_);
    TableData* t = in_->tableData;
    // With 10 rows, a last visible row of 12 becomes 9, and so does -1 (not set). Without rows the
    // result is -1, raised to 0 below.
    int32_t last = t != nullptr && t->lastVisibleRow >= 0 ? std::min(t->lastVisibleRow, rows - 1) : rows - 1;
    if (last < 0) last = 0;
    // On screen the footer speaks for the last row shown above it, not for
    // one that the footer itself hides.
    if (band == in_->footerBand && t != nullptr && !in_->Flag2(lxFlag2Printing) &&
        !in_->Flag2(lxFlag2PrintPreview) && in_->detailBand != nullptr) {
        const int32_t first = std::max(t->firstVisibleRow, 0);
        auto top = [&](int32_t row) {
            const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
            // A row without geometry counts as lying at the top of the detail band.
            return ObjectYToWindow(in_, in_->detailBand, g != nullptr ? g->y : 0, false);
        };
        while (last > first && top(last) >= band->windowTop) --last;
    }
    SelectBandClip(band);
    if (paint_->clip != nullptr && t != nullptr) FillRowBand(band, last, false);
    PaintBandRow(band, band, last, 0);
}

// Makes the row current so that expressions are evaluated for it, and puts the former row back at
// the end.
void LXPainter::PaintBandRow(BandDefinition* band, BandDefinition* windowBand, int32_t row, int32_t bandY) {
    if (band == nullptr || in_->root == nullptr) return;
    TableData* t = in_->tableData;
    int32_t saved = t != nullptr ? t->currentRow : 0;
    if (t != nullptr) t->currentRow = row;
    paint_->band = band;
    paint_->bandY = bandY;
    windowBand_ = windowBand;
    row_ = row;
    // Must be paired with EndBandSliding, so the loop skips objects with continue and never
    // returns early.
    BeginBandSliding(in_, band);
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (o->visible != nullptr) {
            // A column's visibility follows the row it shows.
            int32_t offset = o->kind == gobColumn ? static_cast<ColumnDefinition*>(o)->rowInDetail : 0;
            // A column with rowInDetail 2 in a line starting at row 10 is tested against row 12;
            // the line's own row is restored before anything is drawn.
            if (t != nullptr) t->currentRow = row + offset;
            bool hidden = EvalAttrLong(in_, o->visible) == 0;
            if (t != nullptr) t->currentRow = row;
            if (hidden) continue;
        }
        if (band == in_->detailBand && suppress_ != nullptr && suppress_->Suppressed(o)) continue;
        // Newspaper columns after the first leave out the objects that
        // hide when snaked.
        if ((o->flags & gobFlagHideSnaked) != 0 && PagingOf(in_).newspaperColumn > 1) continue;
        LXGob* gob = in_->root->FindGob(o);
        if (gob == nullptr) continue;
        // Set before Accept, because ObjectWindowRect reads the object from here.
        object_ = o;
        gob->Accept(this);
    }
    EndBandSliding(in_, band);
    object_ = nullptr;
    if (t != nullptr) t->currentRow = saved;
}

// Works out position and size in the band first, using the sliding variants only for objects
// flagged to slide, then converts to window pixels through windowBand_ and the record's bandY.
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

// Draws two one-pixel lines just above windowY: for 200, a light one at 198 and a shadow at 199,
// since FillRect leaves out the bottom edge.
void LXPainter::PageSeparator(int32_t windowY) {
    int32_t right = in_->clientWidth;
    FillSolid(paint_->dc, RECT{0, windowY - 2, right, windowY - 1}, GetSysColor(COLOR_3DLIGHT));
    FillSolid(paint_->dc, RECT{0, windowY - 1, right, windowY}, GetSysColor(COLOR_BTNSHADOW));
}
