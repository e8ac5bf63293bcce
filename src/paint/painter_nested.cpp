// Nested reports in layout and painting: the height of a report object's
// child for a parent row (the child's header bands, its rows with their
// group bands and summary, and its footer) and the painting of the child
// into the object's rectangle, its bands placed and clipped there. An
// auto-sizing object is as tall as its child, so the child's footer trails
// the last row; a fixed one keeps the footer at its bottom. Inside a nested
// level of bounded height a growing child ends above that level's footer.
// Also the installation of the nested-report style's answers into the lower
// layers.
#include <algorithm>

#include "core/instance.h"
#include "core/instance_services.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "objects/report_gob.h"
#include "paint/band_height.h"
#include "paint/band_regions.h"
#include "paint/hit_test.h"
#include "paint/paint_record.h"
#include "paint/nested_paint.h"
#include "paint/painter.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"
#include "objects/gob.h"
#include "platform/win/gdi.h"
#include "styles/grid_columns.h"
#include "styles/nested_child.h"

namespace {

// The layout area a child's rows are laid out in: one page, never broken.
constexpr int32_t kChildLayoutArea = 30000;

// The child measures and draws as its parent does: for the printer, in
// print preview (rows measured in printer pixels, drawn scaled) or on the
// screen.
void TakeParentMetrics(LXInstance* child, const LXInstance* parent) {
    bool printing = parent->Flag2(lxFlag2Printing);
    bool preview = !printing && parent->Flag2(lxFlag2PrintPreview);
    bool changed = child->screenPixelsPerInchX != parent->screenPixelsPerInchX ||
                   child->screenPixelsPerInchY != parent->screenPixelsPerInchY ||
                   child->pixelsPerInchX != parent->pixelsPerInchX || child->pixelsPerInchY != parent->pixelsPerInchY ||
                   child->zoom != parent->zoom || child->Flag2(lxFlag2Printing) != printing ||
                   child->Flag2(lxFlag2PrintPreview) != preview || child->previewZoom != parent->previewZoom;
    child->screenPixelsPerInchX = parent->screenPixelsPerInchX;
    child->screenPixelsPerInchY = parent->screenPixelsPerInchY;
    child->pixelsPerInchX = parent->pixelsPerInchX;
    child->pixelsPerInchY = parent->pixelsPerInchY;
    child->zoom = parent->zoom;
    child->previewZoom = parent->previewZoom;
    child->SetFlag2(lxFlag2Printing, printing);
    if (changed) {
        // Positions, sizes and fonts were worked out for other pixels.
        InvalidateObjectGeometry(child);
        child->gdiCacheReset = 1;
    }
    child->SetFlag2(lxFlag2PrintPreview, preview);
    child->vScrollPosition = 0;
    child->hScrollPosition = 0;
    child->rowAreaOffset = 0;
    child->headerOffset = 0;
    child->pageTopOffset = 0;
    child->pageLeftOffset = 0;
}

}  // namespace

bool OnPages(const LXInstance* instance) {
    return instance->Flag2(lxFlag2Printing) || instance->Flag2(lxFlag2PrintPreview);
}

int32_t NestedHeaderHeights(const LXInstance* child) {
    int32_t h = 0;
    for (BandDefinition* b = child->headerBands; b != nullptr; b = b->next) h += BandPixelHeight(child, b) + 1;
    return h;
}

bool NestedFooterAtPageBottom(const LXInstance* parent, const ReportGobDefinition* object) {
    return parent->presentationStyle == lxStyleNested && !parent->HasNestedParent() &&
           (object->flags2 & reportGobTrailFooter) == 0;
}

int32_t LayOutNestedChild(LXInstance* parent, LXInstance* child, int32_t width, const NestedChildRecord* record) {
    TakeParentMetrics(child, parent);
    LXRegion(child).Layout(width, kChildLayoutArea);
    int32_t header = NestedHeaderHeights(child);
    int32_t footer = BandPixelHeight(child, child->footerBand);
    LXPagingState* paging = EnsurePagingState(child);
    bool framed = record != nullptr && (record->flags & nestedRecordFramed) != 0 && paging != nullptr &&
                  OnPages(child);
    if (paging != nullptr) {
        // Framed: the child's rows run over the parent's pages; otherwise
        // one page that never breaks.
        paging->nestedFramed = framed;
        paging->printablePageHeight = framed ? PagingOf(parent).printablePageHeight : 0;
        if (framed) {
            // The header repeats at the top of the pages the rows continue
            // on, the footer at their bottom, while a row still fits
            // between them.
            const int32_t page = paging->printablePageHeight;
            const int32_t row = std::max(BandPixelHeight(child, child->detailBand), 1);
            const bool headerRepeats = header + row <= page;
            const bool footerRepeats = footer + row + (headerRepeats ? header : 0) <= page;
            paging->nestedStart = record->pageStart + header;
            paging->nestedTop = headerRepeats ? header : 0;
            paging->nestedBottom = footerRepeats ? footer : 0;
            paging->nestedFillLast = NestedFooterAtPageBottom(parent, record->object);
            paging->nestedFillGap = BandBottomGap(parent, record->object->band, record->parentRow);
        }
    }
    int32_t rows = GetRowCount(child->tableData, bufferPrimary) > 0 ? ComputeRowLayout(child, true) : 0;
    if (paging != nullptr) paging->nestedFramed = false;
    if (rows <= 0 && child->summaryBand != nullptr) rows = BandPixelHeight(child, child->summaryBand);
    return header + std::max(rows, 0) + footer;
}

namespace {

int32_t ObjectWidthPixels(LXInstance* parent, ReportGobDefinition* object) {
    return ObjectWidth(parent, object);
}

// A group band of the parent (a group's header or trailer).
bool IsGroupBand(const LXInstance* parent, const BandDefinition* band) {
    for (const GroupDefinition* g = parent->groups; g != nullptr; g = g->next)
        if (band != nullptr && (g->header == band || g->trailer == band)) return true;
    return false;
}

// An object that grows with its child prints inside the parent's pages when
// it stands in the detail band, a group header or trailer or the summary:
// while the parent's paged layout measures the row (or the group band or
// summary where it starts), the object's place on its page is noted in the
// row's record; a later measurement (painting) keeps it. Off the printer
// the record is not framed.
void FrameRecord(LXInstance* parent, ReportGobDefinition* object, NestedChildRecord* record, int32_t row) {
    const LXPagingState& paging = PagingOf(parent);
    int32_t page = paging.printablePageHeight;
    BandDefinition* band = object->band;
    bool detail = band != nullptr && band == parent->detailBand;
    bool ownPlace = band != nullptr && (band == parent->summaryBand || IsGroupBand(parent, band));
    bool frames = OnPages(parent) && (detail || ownPlace) && (object->flags & gobFlagHeightAutosize) != 0 && page > 0;
    if (!frames) {
        record->flags &= uint16_t(~nestedRecordFramed);
        return;
    }
    // A group band's or the summary's objects are placed when that band is
    // measured where it starts; a detail row's with the row.
    if (!paging.measuringRow || paging.measureBand != (detail ? nullptr : band)) return;
    // Where the painter will put it: slid up past the objects above it that
    // are hidden or shorter on this row.
    bool slidesUp = (object->flags & (gobFlagSlideUpDirectlyAbove | gobFlagSlideUpAllAbove)) != 0;
    int32_t y = slidesUp ? ObjectSlideUpY(parent, object, nullptr, row) : ObjectY(parent, object);
    int32_t start = std::max(paging.measureRowPos, 0) + y;
    record->firstPage = paging.measureRowPage + start / page;
    record->pageStart = start % page;
    record->flags |= nestedRecordFramed;
}

int32_t ChildHeight(LXInstance* parent, ReportGobDefinition* object, PaintRecord*, int32_t row) {
    if (RetrieveNestedChild(parent, object, row, true) == 0) return -1;
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
    if (child == nullptr) return 0;
    NestingLink* link = NestingLinkOf(child);
    link->flags |= nestingMeasuring;
    NestedChildRecord* record = NestedRecordOf(parent, object, row);
    if (record != nullptr) FrameRecord(parent, object, record, row);
    int32_t height = LayOutNestedChild(parent, child, ObjectWidthPixels(parent, object), record);
    link->flags &= uint16_t(~nestingMeasuring);
    link->height = height;
    if (record != nullptr) {
        record->height = height;
        record->flags &= uint16_t(~nestedRecordRemeasure);
    }
    return height;
}

bool HeightLookup(LXInstance* parent, const GobDefinition* object, int32_t row, int32_t* height) {
    auto* shown = static_cast<ReportGobDefinition*>(const_cast<GobDefinition*>(object));
    const ReportGobDefinition* r = NestedObjectForRow(shown, &row);
    NestedChildRecord* record = r != nullptr ? NestedRecordOf(parent, r, row) : nullptr;
    if (record == nullptr || record->child == nullptr) return false;
    NestingLink* link = NestingLinkOf(record->child);
    if (link != nullptr && (link->flags & nestingBuffersLive) != 0) return false;
    // The object's geometry changed since the child was measured.
    if ((record->flags & nestedRecordRemeasure) != 0 && link != nullptr && link->useCount == 0) {
        int32_t measured = ChildHeight(parent, const_cast<ReportGobDefinition*>(r), nullptr, row);
        if (measured < 0) return false;
    }
    *height = record->height;
    return true;
}

void DestroyChildren(LXInstance* parent, ReportGobDefinition* object, bool removeRecords) {
    DestroyNestedChildren(parent, object, removeRecords);
}

bool CanLoad(LXInstance* parent, const char16_t* name) {
    LXInstance* trial = LoadNestedReport(parent, name);
    if (trial == nullptr) return false;
    Services().destroyInstance(trial);
    return true;
}

// Moves the child's band rectangles into the parent's window at (left,
// top); the rows of the detail band follow its origin.
void PlaceBands(LXInstance* child, int32_t left, int32_t top, int32_t right) {
    auto place = [&](BandDefinition* b) {
        if (b == nullptr) return;
        b->windowLeft = left;
        b->windowRight = right;
        b->windowTop += top;
        b->windowBottom += top;
    };
    for (BandDefinition* b = child->headerBands; b != nullptr; b = b->next) place(b);
    for (BandDefinition* b : {child->footerBand, child->detailBand, child->backgroundBand, child->foregroundBand})
        place(b);
    child->clientWidth = int16_t(std::clamp<int32_t>(right, 0, INT16_MAX));
    child->nestedOriginX = left;
    child->nestedOriginY = child->detailBand != nullptr ? child->detailBand->windowTop : top;
}

// The parent's bands a child's rows lie in: its detail band, its group
// bands and its summary.
bool InRowArea(const LXInstance* parent, const BandDefinition* band) {
    return band != nullptr && (band == parent->detailBand || band == parent->summaryBand || IsGroupBand(parent, band));
}

// A nested level bounds the children drawn in its rows when its object
// keeps a fixed height, or stands in a detail band of fixed height, or the
// level is drawn inside a bounded level itself. A level that runs over the
// printed pages is not bounded.
bool BoundedLevel(const LXInstance* level) {
    while (level != nullptr && level->HasNestedParent()) {
        const NestingLink* link = NestingLinkOf(level);
        if (link == nullptr || link->object == nullptr || link->parent == nullptr) return false;
        if (link->active != nullptr && (link->active->flags & nestedRecordFramed) != 0) return false;
        const ReportGobDefinition* object = link->object;
        if ((object->flags & gobFlagHeightAutosize) == 0) return true;
        const BandDefinition* band = object->band;
        if (band != nullptr && band == link->parent->detailBand && band->autosize == 0) return true;
        level = link->parent;
    }
    return false;
}

// Where a bounded level's rows end in the window: the top of its footer
// (its enclosing levels' footers lie below it).
int32_t LevelRowsBottom(const LXInstance* level) {
    if (level->footerBand != nullptr) return level->footerBand->windowTop;
    return level->detailBand != nullptr ? level->detailBand->windowBottom : INT32_MAX;
}

}  // namespace

// The child's bands clip to the object's rectangle within what the parent
// may paint (its row, its band, its page).
HRGN LimitNestedChildClips(LXInstance* child, HDC dc, const RECT& rc) {
    HRGN limit = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, current) == 1) CombineRgn(limit, limit, current, RGN_AND);
    DeleteObject(current);
    auto limitBand = [&](BandDefinition* b) {
        if (b != nullptr && b->clipRegion != nullptr) CombineRgn(b->clipRegion, b->clipRegion, limit, RGN_AND);
    };
    for (BandDefinition* b = child->headerBands; b != nullptr; b = b->next) limitBand(b);
    for (BandDefinition* b : {child->footerBand, child->detailBand, child->backgroundBand, child->foregroundBand})
        limitBand(b);
    return limit;
}

namespace {

// Places a grid-like child at x (pixels of the outermost report, root) on
// root's sheets; how far right the child moves.
int32_t PlaceGridChildOnSheets(LXInstance* root, LXInstance* child, int32_t x) {
    if (!child->IsGridLikeStyle() || root->paging == nullptr || !OnPages(root)) return 0;
    // Printing, the printable width counts from the sheet's left edge, the
    // left margin within it; the preview's is the width between them.
    const int32_t sheet = root->Flag2(lxFlag2Printing) ? root->paging->printableWidth - root->pageLeftOffset
                                                       : root->paging->printableWidth;
    if (sheet <= 0 || RebuildGridColumns(child, nullptr) != 1 || child->gridColumns == nullptr) return 0;
    int32_t moved = 0;
    child->gridColumns->ArrangeOnSheets(sheet, ((x % sheet) + sheet) % sheet, &moved);
    return moved;
}

}  // namespace

int32_t PageNestedGridColumns(LXInstance* parent, LXInstance* child, int32_t x) {
    if (parent == nullptr || child == nullptr) return 0;
    // The sheets are the outermost report's, printed or previewed; a
    // child's parent drawn by its own parent lies where that put it.
    LXInstance* root = NestedRootOf(parent);
    if (root == nullptr) return 0;
    if (parent != root)
        x += parent->nestedOriginX + root->hScrollPosition - root->pageLeftOffset + root->hColumnOffset;
    return PlaceGridChildOnSheets(root, child, x);
}

void PlaceNestedChild(LXInstance* parent, LXInstance* child, const RECT& rc) {
    // Laid out again for this row: the rows' places are the row's own.
    int32_t width = rc.right - rc.left;
    LayOutNestedChild(parent, child, width);
    LXRegion(child).Layout(width, rc.bottom - rc.top);
    PlaceBands(child, rc.left, rc.top, rc.right);
    child->clientHeight = int16_t(std::clamp<int32_t>(rc.bottom, 0, INT16_MAX));
}

int LXPainter::VisitReportGob(LXReportGob* gob) {
    auto* drawn = gob != nullptr ? gob->record() : nullptr;
    if (drawn == nullptr || object_ == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    // On pages a child of the detail band wider than its object runs on past
    // it, onto the sheets beside when the report is wider than the paper
    // (the print job widened it for the child): it is culled with its own
    // width, and on a sheet further right its origin lies left of the sheet.
    const bool runsOn = OnPages(in_) && drawn->band == in_->detailBand && (drawn->flags & gobFlagLabelCopy) == 0;
    if (!runsOn && Culled(rc, 0)) return 1;
    // A label copy shows its source's child for its own label's row.
    int32_t row = row_;
    ReportGobDefinition* object = NestedObjectForRow(drawn, &row);
    if (object == nullptr || RetrieveNestedChild(in_, object, row, true) == 0) return EmptySite(0);
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(in_, int(object->objectIndex) - 1, row, object->band, object);
    if (child == nullptr || child->root == nullptr) return EmptySite(0);
    // A grid child running across the sheets places its columns sheet by
    // sheet, as the print job measured it.
    // A child whose first column would cross the sheet's end starts the
    // next sheet.
    if (runsOn) {
        const int32_t moved = PageNestedGridColumns(in_, child, ObjectX(in_, object));
        rc.left += moved;
        rc.right += moved;
    }
    NestingLink* link = NestingLinkOf(child);
    link->flags |= nestingPainting;
    NestedChildRecord* record = NestedRecordOf(in_, object, row);
    // A child narrower than its object paints its own width; a crosstab
    // always does (graph and OLE children fill the object).
    if (child->presentationStyle != lxStyleGraph && child->presentationStyle != lxStyleOle) {
        int32_t own = child->printColumns >= 2 ? child->printColumns * UnitsToPixelsX(child, child->printColumnWidth)
                                               : ReportWidthPixels(child);
        if (own > 0 && (own < rc.right - rc.left || child->presentationStyle == lxStyleCrosstab || runsOn))
            rc.right = rc.left + own;
    }
    if (runsOn && Culled(rc, 0)) {
        link->flags &= uint16_t(~nestingPainting);
        return 1;
    }
    RECT clip = rc;
    bool framed = record != nullptr && (record->flags & nestedRecordFramed) != 0 && OnPages(in_) && drawn == object;
    if (framed) {
        // Printed inside the parent's pages: this page's part of the child.
        bool slidesUp = (drawn->flags & (gobFlagSlideUpDirectlyAbove | gobFlagSlideUpAllAbove)) != 0;
        int32_t bandY = slidesUp ? ObjectSlideUpY(in_, drawn, paint_, row_) : ObjectY(in_, drawn);
        int32_t top = ObjectYToWindow(in_, windowBand_, paint_->bandY + bandY, false);
        if (!PlaceNestedChildOnPage(in_, child, record, rc, top, &clip)) {
            link->flags &= uint16_t(~nestingPainting);
            return 1;
        }
    } else {
        // Inside a level of bounded height a child that grows with its rows
        // ends where that level's rows end: its footer stands there and the
        // rows that do not fit above it are cut.
        if ((drawn->flags & gobFlagHeightAutosize) != 0 && InRowArea(in_, drawn->band) && BoundedLevel(in_)) {
            const int32_t bound = LevelRowsBottom(in_);
            if (bound <= rc.top) {
                link->flags &= uint16_t(~nestingPainting);
                return 1;
            }
            rc.bottom = std::min(rc.bottom, bound);
            clip.bottom = rc.bottom;
        }
        PlaceNestedChild(in_, child, rc);
        if (TableData* t = child->tableData) {
            int32_t rows = GetRowCount(t, bufferPrimary);
            t->firstVisibleRow = rows > 0 ? 0 : -1;
            t->lastVisibleRow = rows - 1;
        }
    }
    // A framed child in newspaper columns paints once per column of the
    // page, each with its own rows.
    const int32_t columns = framed ? NestedChildColumns(child) : 1;
    LXRegion region(child);
    for (int32_t c = 0; c < columns; ++c) {
        if (framed && !ShowNestedChildColumn(child, c)) break;
        region.BuildClipRegions();
        HRGN bounds = LimitNestedChildClips(child, paint_->dc, clip);
        int saved = SaveDC(paint_->dc);
        IntersectClipRect(paint_->dc, clip.left, clip.top, clip.right, clip.bottom);
        PaintRecord paint;
        paint.dc = paint_->dc;
        paint.referenceDC = paint_->referenceDC;
        paint.bounds = bounds;
        LXPainter painter(child, &paint);
        child->root->Accept(&painter);
        RestoreDC(paint_->dc, saved);
        region.ReleaseRegions();
        DeleteObject(bounds);
    }
    child->hColumnOffset = 0;
    link->flags &= uint16_t(~nestingPainting);
    // The paint's selections are the child's now: select afresh.
    paint_->brush = nullptr;
    paint_->pen = nullptr;
    paint_->font = nullptr;
    paint_->textColor = kPaintNoColor;
    paint_->bkColor = kPaintNoColor;
    paint_->bkMode = 0;
    return 1;
}

namespace {

// How far right (pixels from the level's left edge) the children of the
// level's detail band reach, each placed on the sheets of the outermost
// report, root, where the level stands at origin (root's pixels), and their
// own children with them; the level is widened to that reach.
int32_t NestedChildrenReach(LXInstance* in, LXInstance* root, int32_t origin) {
    if (in == nullptr || in->detailBand == nullptr || in->tableData == nullptr) return 0;
    bool nested = false, placed = false;
    for (GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next) {
        nested |= g->kind == gobReport;
        placed |= ObjectX(in, g) > 0;
    }
    if (!nested || !placed) return 0;
    int32_t rows = GetRowCount(in->tableData, bufferPrimary);
    int32_t widest = 0;
    for (GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next) {
        if (g->kind != gobReport || (g->flags & gobFlagLabelCopy) != 0) continue;
        auto* object = static_cast<ReportGobDefinition*>(g);
        // One child serves every row of the object: the first row's that has one.
        for (int32_t row = 0; row < rows; ++row) {
            NestedChildRecord* record = NestedRecordOf(in, object, row);
            LXInstance* child = record != nullptr ? record->child : nullptr;
            if (child == nullptr) continue;
            if (child->presentationStyle != lxStyleGraph && child->presentationStyle != lxStyleOle) {
                TakeParentMetrics(child, in);
                int32_t x = (g->flags & gobFlagSlideLeft) != 0 ? ObjectSlideLeftX(in, g, nullptr, row) : ObjectX(in, g);
                x += PlaceGridChildOnSheets(root, child, origin + x);
                int32_t reach = x + ReportWidthPixels(child);
                if (child->Flag3(lxFlag3NestedReport)) {
                    // Its own children with its rows for this row.
                    LXNestedReport activator(true);
                    if (activator.Activate(in, int(object->objectIndex) - 1, row, object->band, object) == child)
                        reach = std::max(reach, x + NestedChildrenReach(child, root, origin + x));
                }
                widest = std::max(widest, reach);
            }
            break;
        }
    }
    // Widened only: the report's own objects keep their room.
    if (widest > 0) in->reportWidth = std::max(in->reportWidth, PixelsToUnitsX(in, widest));
    return widest;
}

}  // namespace

void ComputeNestedReportWidth(LXInstance* in) { NestedChildrenReach(in, in, 0); }

void InstallNestedReportServices() {
    NestedObjectServices services{};
    services.autoHeight = ChildHeight;
    services.destroyChildren = DestroyChildren;
    services.canLoad = CanLoad;
    services.invalidateBandObjects = InvalidateBandObjects;
    InstallNestedObjectServices(services);
    InstallNestedDataServices();
    SetNestedChildHeightLookup(HeightLookup);
}
