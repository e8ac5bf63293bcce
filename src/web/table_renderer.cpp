/*
 * Turns the objects of a report's bands into table cells at a chosen grid resolution, lays shared
 * columns over them, and builds the rows and slot grid of one band at a time. The renderer owns
 * the cell records, and each object's run-time record points back at its cell; a region finds its
 * cells only through those links. The order is therefore SetReport, CollectObjectsAtScale,
 * BuildColumns, then a region given the resulting column count, and its Prepare. Collecting again
 * or destroying the renderer clears the links, after which a region finds no cells of that
 * collection.
 */
#include "web/table_renderer.h"

#include <algorithm>
#include <cmath>

#include "core/instance.h"
#include "core/units.h"
#include "data/runtime.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/report_walk.h"
#include "expression/attr_eval.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "objects/graph.h"
#include "objects/line.h"
#include "objects/ole_gob.h"
#include "objects/groupbox.h"
#include "objects/rect.h"
#include "objects/text.h"
#include "paint/report_geometry.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"

namespace {

// The units value under which SetCellRectangle scales by the pixel factors; under other values the
// evaluated numbers go into the cell as they come.
constexpr int16_t kUnitsPixels = 1;

// The expressions of an object's box, not yet evaluated. found stays false, and the pointers null,
// for a kind without a box.
struct BoxAttrs {
    AttrExpr* x = nullptr;
    AttrExpr* y = nullptr;
    AttrExpr* width = nullptr;
    AttrExpr* height = nullptr;
    bool found = false;
};

// The cast is unchecked, so R must be the definition type that belongs to the object's kind.
template <typename R>
BoxAttrs BoxOf(GobDefinition* object) {
    auto* r = static_cast<R*>(object);
    return BoxAttrs{r->x, r->y, r->width, r->height, true};
}

// The kinds whose position and size the grid reads.
BoxAttrs ObjectBox(GobDefinition* object) {
    // Lines fall to the default because they have two end points instead of a box;
    // SetCellRectangle and TablePixelBox handle them separately.
    switch (object->kind) {
    case gobColumn: return BoxOf<ColumnDefinition>(object);
    case gobCompute: return BoxOf<ComputeDefinition>(object);
    case gobText: return BoxOf<TextDefinition>(object);
    case gobGroupBox: return BoxOf<GroupBoxDefinition>(object);
    case gobButton: return BoxOf<ButtonDefinition>(object);
    case gobBitmap: return BoxOf<BitmapDefinition>(object);
    case gobRectangle:
    case gobRoundRectangle: return BoxOf<RectDefinition>(object);
    case gobEllipse: return BoxOf<EllipseDefinition>(object);
    case gobInkPicture: return BoxOf<InkPicDefinition>(object);
    case gobTableBlob: return BoxOf<TableBlobDefinition>(object);
    case gobGraph: return BoxOf<GraphDefinition>(object);
    case gobOle: return BoxOf<OleGobDefinition>(object);
    default: return {};
    }
}

// The kinds whose width becomes the width of the column they open.
bool GivesColumnWidth(int kind) {
    // For other kinds, such as rectangles and graphs, SetCellRectangle leaves objectWidth alone.
    return kind == gobBitmap || kind == gobColumn || kind == gobCompute || kind == gobText || kind == gobButton;
}

// May be null for an object that never got a run-time record; CollectOne makes sure of one before
// an object is included.
GobRuntime* RuntimeOf(const GobDefinition* object) { return static_cast<GobRuntime*>(object->runtime); }

// The report's four resolution words, set to the grid's for a collection
// and put back afterwards.
class ResolutionScope {
public:
    // The initializers save the old values before the body overwrites them. The geometry is
    // invalidated after the change, here and in the destructor, so that nothing computed at one
    // resolution is used at the other.
    ResolutionScope(LXInstance* in, int16_t x, int16_t y)
        : in_(in), x_(in->pixelsPerInchX), sx_(in->screenPixelsPerInchX), y_(in->pixelsPerInchY),
          sy_(in->screenPixelsPerInchY) {
        in->pixelsPerInchX = in->screenPixelsPerInchX = x;
        in->pixelsPerInchY = in->screenPixelsPerInchY = y;
        InvalidateObjectGeometry(in);
    }
    ~ResolutionScope() {
        in_->pixelsPerInchX = x_;
        in_->screenPixelsPerInchX = sx_;
        in_->pixelsPerInchY = y_;
        in_->screenPixelsPerInchY = sy_;
        InvalidateObjectGeometry(in_);
    }
    // A copy would put the saved resolution back a second time, possibly over a newer one.
    ResolutionScope(const ResolutionScope&) = delete;
    ResolutionScope& operator=(const ResolutionScope&) = delete;

private:
    LXInstance* in_;
    int16_t x_, sx_, y_, sy_;
};

// The state handed through the untyped argument of ForEachBandObject to CollectOne.
struct Collection {
    LXSGMLTableRenderer* renderer;
    std::vector<GobDefinition*> included;
};

// Only gathers the objects; the cells are made after the walk. The link is reset before the test,
// so an object left out ends with null and BandCells passes over it.
int CollectOne(LXInstance* instance, GobDefinition* object, void* value) {
    auto* c = static_cast<Collection*>(value);
    GobRuntime* runtime = EnsureObjectRuntime(instance, object);
    if (runtime == nullptr) return 0;  // no pool left: the object is left out
    runtime->tableCell = nullptr;
    if (c->renderer->IncludesObject(object) != 0) c->included.push_back(object);
    return 0;
}

// The bands whose overlaps are resolved, in order: headers, detail, footer,
// summary, each group's header and trailer.
std::vector<BandDefinition*> ResolvedBands(const LXInstance* in) {
    // Absent bands and absent group headers or trailers are skipped, so the list holds no null.
    std::vector<BandDefinition*> bands;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) bands.push_back(b);
    for (BandDefinition* b : {in->detailBand, in->footerBand, in->summaryBand})
        if (b != nullptr) bands.push_back(b);
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        if (g->header != nullptr) bands.push_back(g->header);
        if (g->trailer != nullptr) bands.push_back(g->trailer);
    }
    return bands;
}

// Limits a count to what the int16_t members can hold: 40000 becomes 32767, where a plain cast
// would give -25536, and a negative count becomes 0.
int16_t Short(int32_t v) { return int16_t(std::clamp(v, 0, 32767)); }

}  // namespace

// The factors are grid units per report pixel, at 96 pixels per inch until SetReport finds the
// screen's own: a resolution of 960 gives 10.0.
LXSGMLTableRenderer::LXSGMLTableRenderer(int32_t firstColumn, int32_t lastColumn, int16_t resolutionX,
                                         int16_t resolutionY, int32_t resolveOverlaps)
    : firstColumn_(firstColumn), lastColumn_(lastColumn), resolutionX_(resolutionX), resolutionY_(resolutionY),
      resolveOverlaps_(resolveOverlaps), pixelFactorX_(resolutionX / 96.0), pixelFactorY_(resolutionY / 96.0) {}

// The body runs before the members are destroyed, so the cell addresses can still be compared.
LXSGMLTableRenderer::~LXSGMLTableRenderer() { ClearCellLinks(); }

// The links would outlive the cells; they are cleared with them.
void LXSGMLTableRenderer::ClearCellLinks() {
    // A link is cleared only while it points at this renderer's own cell; another renderer may
    // have linked the object to its cell since. The cells' objects are read here, so they must
    // still exist.
    for (size_t i = 0; i < cells_.Count(); ++i) {
        GobDefinition* object = cells_.At(i).object;
        GobRuntime* runtime = object != nullptr ? RuntimeOf(object) : nullptr;
        if (runtime != nullptr && runtime->tableCell == &cells_.At(i)) runtime->tableCell = nullptr;
    }
}

int LXSGMLTableRenderer::IncludesObject(GobDefinition* object) {
    switch (object->kind) {
    case gobBitmap:
    case gobCompute:
    case gobText:
    case gobButton: return 1;
    case gobColumn: {
        // With no first column, a last column of 0 or more takes no column objects at all. A range
        // of 2 to 4 takes columns 2, 3 and 4.
        if (firstColumn_ < 0) return lastColumn_ < 0 ? 1 : 0;
        if (lastColumn_ < 1) return 0;
        int32_t column = static_cast<ColumnDefinition*>(object)->column;
        return column >= firstColumn_ && column <= lastColumn_ ? 1 : 0;
    }
    default: return 0;
    }
}

void LXSGMLTableRenderer::SetReport(LXInstance* instance) {
    instance_ = instance;
    // Must run before CollectObjectsAtScale, which reads the instance and the factors.
    if (instance == nullptr || instance->window == nullptr || instance->units != kUnitsPixels) return;
    int ppiX = 96, ppiY = 96;
    if (HDC dc = GetDC(nullptr)) {
        ppiX = GetDeviceCaps(dc, LOGPIXELSX);
        ppiY = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    // On a screen of 120 pixels per inch a resolution of 960 now gives 8.0. The test keeps the
    // former factor when the device reports nothing usable.
    if (ppiX > 0) pixelFactorX_ = double(resolutionX_) / ppiX;
    if (ppiY > 0) pixelFactorY_ = double(resolutionY_) / ppiY;
}

void LXSGMLTableRenderer::CollectObjectsAtScale() {
    if (instance_ == nullptr) return;
    // Must precede Clear, because it compares the links with the addresses of the records.
    ClearCellLinks();
    cells_.Clear();
    // Stays in force through both the walk and the evaluation of the rectangles, and ends when the
    // function returns.
    ResolutionScope scale(instance_, resolutionX_, resolutionY_);
    Collection collection{this, {}};
    ForEachBandObject(instance_, &collection, CollectOne, 0);
    // Indexing at Count() appends a record, so the address serves for this one call only.
    for (GobDefinition* object : collection.included) SetCellRectangle(&cells_.At(cells_.Count()), object);
    // Linked only now: appending may have moved the records.
    for (size_t i = 0; i < cells_.Count(); ++i) RuntimeOf(cells_.At(i).object)->tableCell = &cells_.At(i);
}

bool LineIsHorizontal(LXInstance* instance, GobDefinition* object) {
    if (object == nullptr || (object->kind & 0xFF) != gobLine) return false;
    auto* l = static_cast<LineDefinition*>(object);
    // A missing end height counts as not horizontal. The values are compared as evaluated, without
    // the pixel conversion of TablePixelBox.
    return l->y1 != nullptr && l->y2 != nullptr && EvalAttrLong(instance, l->y1) == EvalAttrLong(instance, l->y2);
}

void LXSGMLTableRenderer::SetCellRectangle(TableCell* cell, GobDefinition* object) {
    cell->object = object;
    cell->active = 1;
    cell->inFooter = object->band != nullptr && object->band == instance_->footerBand ? 1 : 0;
    BoxAttrs box = ObjectBox(object);
    if ((object->kind & 0xFF) == gobLine) {
        // A line spans from its one end to the other, a pen's width high.
        auto* l = static_cast<LineDefinition*>(object);
        const int32_t x1 = EvalAttrLong(instance_, l->x1), x2 = EvalAttrLong(instance_, l->x2);
        cell->left = std::min(x1, x2);
        cell->right = std::max(x1, x2);
        cell->top = EvalAttrLong(instance_, l->y1);
        // Only y1 sets the height, so a sloping line is placed at its first end. A missing or zero
        // pen width counts as 1.
        cell->bottom = cell->top + std::max<int32_t>(1, l->pen.width != nullptr ? EvalAttrLong(instance_, l->pen.width) : 1);
    } else if (box.found) {
        int32_t x = EvalAttrLong(instance_, box.x), y = EvalAttrLong(instance_, box.y);
        int32_t width = EvalAttrLong(instance_, box.width), height = EvalAttrLong(instance_, box.height);
        cell->left = x;
        cell->top = y;
        // Added in 64 bits, because overflow of a signed 32-bit sum would be undefined.
        cell->right = int32_t(int64_t(x) + width);
        cell->bottom = int32_t(int64_t(y) + height);
    }
    if (instance_->units == kUnitsPixels) {
        // Taken before the edges are cut to whole units below: a left of 7 at factor 1.5 gives
        // fineLeft 10500 and left 10.
        cell->fineLeft = std::llround(cell->left * pixelFactorX_ * 1000);
        cell->fineRight = std::llround(cell->right * pixelFactorX_ * 1000);
        cell->left = int32_t(cell->left * pixelFactorX_);
        cell->right = int32_t(cell->right * pixelFactorX_);
        cell->top = int32_t(cell->top * pixelFactorY_);
        cell->bottom = int32_t(cell->bottom * pixelFactorY_);
    }
    // Measured after scaling but before the widening below, so an object of no width keeps
    // objectWidth 0 in a cell one unit wide.
    if (GivesColumnWidth(object->kind)) cell->objectWidth = cell->right - cell->left;
    // The right edge is exclusive, so equal edges would cover nothing. Scaling can cause this:
    // edges 1 and 3 at factor 0.25 both become 0, and the cell then spans 0 to 1.
    if (cell->right == cell->left) cell->right = cell->left + 1;
    if (cell->bottom == cell->top) cell->bottom = cell->top + 1;
}

PixelBox TablePixelBox(LXInstance* instance, GobDefinition* object) {
    PixelBox box{0, 0, 0, 0};
    if (instance == nullptr || object == nullptr) return box;
    if ((object->kind & 0xFF) == gobLine) {
        auto* l = static_cast<LineDefinition*>(object);
        const int32_t x1 = UnitsToPixelsX(instance, EvalAttrLong(instance, l->x1));
        const int32_t x2 = UnitsToPixelsX(instance, EvalAttrLong(instance, l->x2));
        const int32_t y = UnitsToPixelsY(instance, EvalAttrLong(instance, l->y1));
        const int32_t pen = l->pen.width != nullptr ? UnitsToPixelsX(instance, EvalAttrLong(instance, l->pen.width)) : 1;
        // The height is at least one pixel, but a vertical line comes out with left equal to
        // right, unlike its widened cell.
        return PixelBox{std::min(x1, x2), y, std::max(x1, x2), y + std::max(pen, 1)};
    }
    const BoxAttrs a = ObjectBox(object);
    if (!a.found) return box;
    box.left = UnitsToPixelsX(instance, EvalAttrLong(instance, a.x));
    box.top = UnitsToPixelsY(instance, EvalAttrLong(instance, a.y));
    // The width is converted by itself and then added, so objects of equal width stay equally wide
    // wherever they stand.
    box.right = box.left + UnitsToPixelsX(instance, EvalAttrLong(instance, a.width));
    box.bottom = box.top + UnitsToPixelsY(instance, EvalAttrLong(instance, a.height));
    return box;
}

void LXSGMLTableRenderer::BuildColumns() {
    std::vector<TableCell*> all;
    all.reserve(cells_.Count());
    // A cell a shape holds is laid out in the shape's own grid.
    for (size_t i = 0; i < cells_.Count(); ++i)
        if (cells_.At(i).holder == nullptr) all.push_back(&cells_.At(i));
    // Overlaps come first because they move cells, and the columns are made from the final edges.
    // Holders must be set before this method, since held cells were left out above.
    if (resolveOverlaps_ != 0 && instance_ != nullptr) {
        for (BandDefinition* band : ResolvedBands(instance_)) {
            std::vector<TableCell*> cells;
            for (TableCell* c : all)
                if (c->object->band == band) cells.push_back(c);
            // Works through the pointers, so the moves show in the list used below; a dropped cell
            // stays in that list with active 0.
            if (!cells.empty()) ResolveBandOverlaps(cells);
        }
    }
    std::vector<TableColumn> columns;
    ColumnLayout layout = AssignColumns(all, columns);
    columns_.Clear();
    for (size_t i = 0; i < columns.size(); ++i) columns_.At(i) = columns[i];
    columnCount_ = Short(layout.count);
    tableWidth_ = layout.tableWidth;
    bodyWidth_ = layout.bodyWidth;
}

LXSGMLTableRegion::LXSGMLTableRegion(LXInstance* instance, BandDefinition* band, int16_t columnCount,
                                     int32_t firstColumn, int32_t lastColumn, int32_t resolveOverlaps)
    : instance_(instance), band_(band), columnCount_(columnCount), firstColumn_(firstColumn),
      lastColumn_(lastColumn), resolveOverlaps_(resolveOverlaps) {}

// Looks the cells up afresh on each call, in the order of the band's object chain. Cells with a
// holder are left out, as they belong to the shape's grid.
std::vector<TableCell*> LXSGMLTableRegion::BandCells() const {
    std::vector<TableCell*> cells;
    if (band_ == nullptr) return cells;
    for (GobDefinition* o = band_->firstGob; o != nullptr; o = o->next) {
        GobRuntime* runtime = RuntimeOf(o);
        auto* cell = runtime != nullptr ? static_cast<TableCell*>(runtime->tableCell) : nullptr;
        if (cell != nullptr && cell->holder == nullptr) cells.push_back(cell);
    }
    return cells;
}

// The leading :: reaches the free function, which the member of the same name hides. It also gives
// the cells the rows that PlaceCells needs.
void LXSGMLTableRegion::BuildRows() { rowCount_ = Short(::BuildRows(BandCells())); }

void LXSGMLTableRegion::PlaceCells() {
    grid_ = ::PlaceCells(BandCells(), rowCount_, columnCount_);
    // An empty grid gets zero dimensions, so Slot never indexes into it.
    gridRows_ = grid_.empty() ? 0 : rowCount_;
    gridColumns_ = grid_.empty() ? 0 : columnCount_;
}

void LXSGMLTableRegion::Prepare() {
    // Rows before slots, because the slot grid is sized by the row count.
    if (band_ != nullptr && band_->firstGob != nullptr && band_->height > 1) {
        BuildRows();
        PlaceCells();
    } else {
        rowCount_ = 0;
    }
}

uintptr_t LXSGMLTableRegion::Slot(int32_t row, int32_t column) const {
    // Outside the grid the answer is 0, the same as for an empty slot, so a caller may look past
    // an edge. Inside, with 4 columns, row 2 and column 1 give index 9.
    if (row < 0 || column < 0 || row >= gridRows_ || column >= gridColumns_) return 0;
    return grid_[size_t(row) * size_t(gridColumns_) + size_t(column)];
}
