// Nested reports in layout and painting: the height of a report object's
// child for a parent row (the child's header bands, its rows with their
// group bands and summary, and its footer) and the painting of the child
// into the object's rectangle, its bands placed and clipped there. An
// auto-sizing object is as tall as its child, so the child's footer trails
// the last row; a fixed one keeps the footer at its bottom. Also the
// installation of the nested-report style's answers into the lower layers.
#include <algorithm>

#include "core/instance.h"
#include "core/instance_services.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "objects/report_gob.h"
#include "paint/band_regions.h"
#include "paint/hit_test.h"
#include "paint/paint_record.h"
#include "paint/nested_paint.h"
#include "paint/painter.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"
#include "platform/win/gdi.h"
#include "styles/nested_child.h"

namespace {

// The layout area a child's rows are laid out in: one page, never broken.
constexpr int32_t kChildLayoutArea = 30000;

// The child measures and draws as its parent does.
void TakeParentMetrics(LXInstance* child, const LXInstance* parent) {
    bool printing = parent->Flag2(lxFlag2Printing);
    bool changed = child->screenPixelsPerInchX != parent->screenPixelsPerInchX ||
                   child->screenPixelsPerInchY != parent->screenPixelsPerInchY ||
                   child->pixelsPerInchX != parent->pixelsPerInchX || child->pixelsPerInchY != parent->pixelsPerInchY ||
                   child->zoom != parent->zoom || child->Flag2(lxFlag2Printing) != printing;
    child->screenPixelsPerInchX = parent->screenPixelsPerInchX;
    child->screenPixelsPerInchY = parent->screenPixelsPerInchY;
    child->pixelsPerInchX = parent->pixelsPerInchX;
    child->pixelsPerInchY = parent->pixelsPerInchY;
    child->zoom = parent->zoom;
    child->SetFlag2(lxFlag2Printing, printing);
    if (changed) {
        // Positions, sizes and fonts were worked out for other pixels.
        InvalidateObjectGeometry(child);
        child->gdiCacheReset = 1;
    }
    child->SetFlag2(lxFlag2PrintPreview, false);
    child->vScrollPosition = 0;
    child->hScrollPosition = 0;
    child->rowAreaOffset = 0;
    child->headerOffset = 0;
    child->pageTopOffset = 0;
    child->pageLeftOffset = 0;
}

int32_t HeaderHeights(const LXInstance* child) {
    int32_t h = 0;
    for (BandDefinition* b = child->headerBands; b != nullptr; b = b->next) h += BandPixelHeight(child, b) + 1;
    return h;
}

}  // namespace

int32_t LayOutNestedChild(LXInstance* parent, LXInstance* child, int32_t width) {
    TakeParentMetrics(child, parent);
    LXRegion(child).Layout(width, kChildLayoutArea);
    int32_t rows = GetRowCount(child->tableData, bufferPrimary) > 0 ? ComputeRowLayout(child, true) : 0;
    if (rows <= 0 && child->summaryBand != nullptr) rows = BandPixelHeight(child, child->summaryBand);
    return HeaderHeights(child) + std::max(rows, 0) + BandPixelHeight(child, child->footerBand);
}

namespace {

int32_t ObjectWidthPixels(LXInstance* parent, ReportGobDefinition* object) {
    return ObjectWidth(parent, object);
}

int32_t ChildHeight(LXInstance* parent, ReportGobDefinition* object, PaintRecord*, int32_t row) {
    if (RetrieveNestedChild(parent, object, row, true) == 0) return -1;
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
    if (child == nullptr) return 0;
    NestingLink* link = NestingLinkOf(child);
    link->flags |= nestingMeasuring;
    int32_t height = LayOutNestedChild(parent, child, ObjectWidthPixels(parent, object));
    link->flags &= uint16_t(~nestingMeasuring);
    link->height = height;
    if (NestedChildRecord* record = NestedRecordOf(parent, object, row)) record->height = height;
    return height;
}

bool HeightLookup(LXInstance* parent, const GobDefinition* object, int32_t row, int32_t* height) {
    auto* r = static_cast<const ReportGobDefinition*>(object);
    NestedChildRecord* record = NestedRecordOf(parent, r, row);
    if (record == nullptr || record->child == nullptr) return false;
    NestingLink* link = NestingLinkOf(record->child);
    if (link != nullptr && (link->flags & nestingBuffersLive) != 0) return false;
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

// The child's bands clip to the object's rectangle within what the parent
// may paint (its row, its band, its page).
void LimitChildClips(LXInstance* child, HDC dc, const RECT& rc) {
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
    DeleteObject(limit);
}

}  // namespace

void PlaceNestedChild(LXInstance* parent, LXInstance* child, const RECT& rc) {
    // Laid out again for this row: the rows' places are the row's own.
    int32_t width = rc.right - rc.left;
    LayOutNestedChild(parent, child, width);
    LXRegion(child).Layout(width, rc.bottom - rc.top);
    PlaceBands(child, rc.left, rc.top, rc.right);
    child->clientHeight = int16_t(std::clamp<int32_t>(rc.bottom, 0, INT16_MAX));
}

int LXPainter::VisitReportGob(LXReportGob* gob) {
    auto* object = gob != nullptr ? gob->record() : nullptr;
    if (object == nullptr || object_ == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    if (Culled(rc, 0)) return 1;
    if (RetrieveNestedChild(in_, object, row_, true) == 0) return EmptySite(0);
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(in_, int(object->objectIndex) - 1, row_, object->band, object);
    if (child == nullptr || child->root == nullptr) return EmptySite(0);
    NestingLink* link = NestingLinkOf(child);
    link->flags |= nestingPainting;
    PlaceNestedChild(in_, child, rc);
    LXRegion region(child);
    region.BuildClipRegions();
    LimitChildClips(child, paint_->dc, rc);
    if (TableData* t = child->tableData) {
        int32_t rows = GetRowCount(t, bufferPrimary);
        t->firstVisibleRow = rows > 0 ? 0 : -1;
        t->lastVisibleRow = rows - 1;
    }
    int saved = SaveDC(paint_->dc);
    IntersectClipRect(paint_->dc, rc.left, rc.top, rc.right, rc.bottom);
    PaintRecord paint;
    paint.dc = paint_->dc;
    paint.referenceDC = paint_->referenceDC;
    LXPainter painter(child, &paint);
    child->root->Accept(&painter);
    RestoreDC(paint_->dc, saved);
    region.ReleaseRegions();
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

void InstallNestedReportServices() {
    NestedObjectServices services{};
    services.autoHeight = ChildHeight;
    services.destroyChildren = DestroyChildren;
    services.canLoad = CanLoad;
    InstallNestedObjectServices(services);
    InstallNestedDataServices();
    SetNestedChildHeightLookup(HeightLookup);
}
