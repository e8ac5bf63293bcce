/*
 * Answers layout questions about a live report: which objects its bands hold, how wide it is,
 * which page is current, which row lies under a point and what status a column has. The band walk
 * is the base; the report width comes from running a callback over it, and the horizontal page
 * count then divides that stored width. SelectCurrentPage turns the current page number into a
 * page record and stores its row range in the table data. RowAtPoint searches that stored range,
 * so the range has to be up to date before a point is looked up. Reports nested in a parent take
 * their scroll position, window and drawing width from the parent.
 */
#include "definition/report_walk.h"

#include <cstdlib>

#include "data/buffer.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/rect.h"
#include "objects/text.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

// ---- Walks ---------------------------------------------------------------------------

namespace {

// Stops at the first object for which the callback returns nonzero and returns that object; null
// means the walk ran to the end. A null band counts as empty. The next link is read after the
// callback returns, so a callback must not free or unlink the object it is given.
GobDefinition* WalkBand(LXInstance* instance, BandDefinition* band, void* value, BandObjectCallback callback,
                        int kind) {
    // Kind 0 matches every object; otherwise only the low byte of the two kinds is compared, so
    // higher bits in either are ignored.
    for (GobDefinition* g = band != nullptr ? band->firstGob : nullptr; g != nullptr; g = g->next)
        if ((kind == 0 || (g->kind & 0xFF) == (kind & 0xFF)) && callback(instance, g, value) != 0) return g;
    return nullptr;
}

}  // namespace

// The order is fixed: foreground, header bands, detail, footer, summary, then header and trailer
// group by group, and background last. It matters to a callback that stops the walk, because the
// first match in this order wins.
GobDefinition* ForEachBandObject(LXInstance* instance, void* value, BandObjectCallback callback, int kind) {
    if (instance == nullptr || callback == nullptr) return nullptr;
    if (GobDefinition* g = WalkBand(instance, instance->foregroundBand, value, callback, kind)) return g;
    for (BandDefinition* b = instance->headerBands; b != nullptr; b = b->next)
        if (GobDefinition* g = WalkBand(instance, b, value, callback, kind)) return g;
    for (BandDefinition* b : {instance->detailBand, instance->footerBand, instance->summaryBand})
        if (GobDefinition* g = WalkBand(instance, b, value, callback, kind)) return g;
    for (GroupDefinition* group = instance->groups; group != nullptr; group = group->next) {
        if (GobDefinition* g = WalkBand(instance, group->header, value, callback, kind)) return g;
        if (GobDefinition* g = WalkBand(instance, group->trailer, value, callback, kind)) return g;
    }
    return WalkBand(instance, instance->backgroundBand, value, callback, kind);
}

GobDefinition* FindDefinitionObject(LXInstance* instance, void* value, BandObjectCallback callback, int kind) {
    return ForEachBandObject(instance, value, callback, kind);
}

// ---- Iterators -----------------------------------------------------------------------

void LXIterator::Reset() {
    // The two flags are both true only for an empty list, and then neither StepForward nor
    // StepBackward moves. Otherwise a reset iterator stands before the first object, and the next
    // StepForward lands on that object.
    beforeStart_ = true;
    atEnd_ = IsEmpty();
}

bool LXIterator::MoveFirst() {
    bool ok = First();
    beforeStart_ = atEnd_ = !ok;
    return ok;
}

bool LXIterator::MoveLast() {
    bool ok = Last();
    beforeStart_ = atEnd_ = !ok;
    return ok;
}

// Running off the end leaves the position on the last object and sets only the end flag. With
// objects A and B, a reset iterator steps to A, then B, then returns false; a StepBackward after
// that gives B again, through MoveLast.
bool LXIterator::StepForward() {
    if (atEnd_) return false;
    if (beforeStart_) return MoveFirst();
    if (Next()) return true;
    atEnd_ = true;
    beforeStart_ = IsEmpty();
    return false;
}

// Mirror of StepForward: stepping back from the first object returns false and puts the iterator
// before the start, from where StepForward returns to the first object.
bool LXIterator::StepBackward() {
    if (beforeStart_) return false;
    if (atEnd_) return MoveLast();
    if (Previous()) return true;
    beforeStart_ = true;
    atEnd_ = IsEmpty();
    return false;
}

bool LXRegionGobIterator::First() {
    current_ = band_ != nullptr ? band_->firstGob : nullptr;
    return current_ != nullptr;
}

bool LXRegionGobIterator::Last() {
    current_ = band_ != nullptr ? band_->lastGob : nullptr;
    return current_ != nullptr;
}

// A failed step leaves current_ where it is; the flags in LXIterator record that the walk has
// passed the end.
bool LXRegionGobIterator::Next() {
    if (current_ == nullptr || current_->next == nullptr) return false;
    current_ = current_->next;
    return true;
}

bool LXRegionGobIterator::Previous() {
    if (current_ == nullptr || current_->previous == nullptr) return false;
    current_ = current_->previous;
    return true;
}

bool LXRegionGobIterator::IsEmpty() const { return band_ == nullptr || band_->firstGob == nullptr; }
bool LXRegionGobIterator::HasPrevious() const { return current_ == nullptr || current_->previous != nullptr; }
bool LXRegionGobIterator::HasNext() const { return current_ == nullptr || current_->next != nullptr; }

// ---- Report width and horizontal pages ----------------------------------------------

namespace {

// A position value in report units for the current row (no conversion).
int32_t UnitsValue(LXInstance* instance, const AttrExpr* holder) {
    // A missing attribute gives 0, and one without an expression gives its constant. The constant
    // also serves as the fallback when the expression evaluates to null.
    if (holder == nullptr) return 0;
    if (holder->tree == nullptr) return holder->longConstant;
    EvalContext ctx{instance, instance->tableData, AttrEvalRow(instance)};
    double v = EvalExprDouble(holder->tree, ctx);
    if (IsNullNumber(v)) return holder->longConstant;
    // Clamped before the cast, since converting a double outside the int32_t range is undefined in
    // C++. The fraction is cut off toward zero, so 10.9 becomes 10.
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
}

// An object without a visible attribute counts as visible; with one, any nonzero result does.
bool IsVisible(LXInstance* instance, GobDefinition* object) {
    if (object->visible == nullptr) return true;
    return EvalAttrLong(instance, object->visible) != 0;
}

// The right edge of a kind placed by x and width.
template <typename Record>
int64_t XWidthEdge(LXInstance* instance, const Record* r) {
    return int64_t(UnitsValue(instance, r->x)) + UnitsValue(instance, r->width);
}

// Callback for ForEachBandObject; value points to the widest edge found so far. It returns 0 on
// every path, because a nonzero result would end the walk before the remaining objects were
// measured.
int RightEdge(LXInstance* instance, GobDefinition* object, void* value) {
    auto* widest = static_cast<int32_t*>(value);
    if (!IsVisible(instance, object)) return 0;
    int64_t edge = 0;
    switch (object->kind) {
    case gobColumn: {
        auto* r = static_cast<ColumnDefinition*>(object);
        edge = int64_t(UnitsValue(instance, r->x)) + UnitsValue(instance, r->width);
        break;
    }
    case gobCompute: {
        auto* r = static_cast<ComputeDefinition*>(object);
        edge = int64_t(UnitsValue(instance, r->x)) + UnitsValue(instance, r->width);
        break;
    }
    case gobText: {
        auto* r = static_cast<TextDefinition*>(object);
        edge = int64_t(UnitsValue(instance, r->x)) + UnitsValue(instance, r->width);
        break;
    }
    case gobRectangle:
    case gobRoundRectangle: {
        auto* r = static_cast<RectDefinition*>(object);
        edge = int64_t(UnitsValue(instance, r->x)) + UnitsValue(instance, r->width);
        break;
    }
    case gobButton: {
        auto* r = static_cast<ButtonDefinition*>(object);
        edge = int64_t(UnitsValue(instance, r->x)) + UnitsValue(instance, r->width);
        break;
    }
    case gobBitmap: edge = XWidthEdge(instance, static_cast<BitmapDefinition*>(object)); break;
    case gobEllipse: edge = XWidthEdge(instance, static_cast<EllipseDefinition*>(object)); break;
    case gobGroupBox: edge = XWidthEdge(instance, static_cast<GroupBoxDefinition*>(object)); break;
    case gobTableBlob: edge = XWidthEdge(instance, static_cast<TableBlobDefinition*>(object)); break;
    case gobInkPicture: edge = XWidthEdge(instance, static_cast<InkPicDefinition*>(object)); break;
    case gobLine: {
        auto* r = static_cast<LineDefinition*>(object);
        // A line may run in either direction, so the larger of its two x values is its right edge.
        edge = std::max(UnitsValue(instance, r->x1), UnitsValue(instance, r->x2));
        break;
    }
    default:
        break;  // a crosstab counts 0; other kinds keep their own geometry records
    }
    // The sums are made in 64 bits and cut here: x 2,000,000,000 plus width 500,000,000 gives
    // 2,500,000,000, which is stored as 2,147,483,647 and not as a wrapped negative number.
    if (edge > INT32_MAX) edge = INT32_MAX;
    if (edge > *widest) *widest = int32_t(edge);
    return 0;
}

// A nested report is measured against its parent. Without a parent pointer the instance stands for
// itself.
LXInstance* DrawingInstance(LXInstance* instance) {
    return instance->HasNestedParent() && instance->parentInstance != nullptr ? instance->parentInstance : instance;
}

// The layout width stands in when there is no window or its client rectangle can't be read.
int32_t ClientWidth(const LXInstance* instance) {
    RECT rc{};
    if (instance->window != nullptr && GetClientRect(instance->window, &rc)) return rc.right - rc.left;
    return instance->layoutWidth;
}

int32_t ClientHeight(const LXInstance* instance) {
    RECT rc{};
    if (instance->window != nullptr && GetClientRect(instance->window, &rc)) return rc.bottom - rc.top;
    return instance->layoutHeight;
}

}  // namespace

// Stores the largest right edge among the visible objects, in report units. The start value 0 is
// also the lower limit, so a report with no objects, or only negative edges, gets width 0.
// Positions may be expressions, so the result can depend on the row they are evaluated for.
void ComputeReportWidth(LXInstance* instance) {
    if (instance == nullptr) return;
    int32_t widest = 0;
    ForEachBandObject(instance, &widest, RightEdge, 0);
    instance->reportWidth = widest;
}

// Reads the reportWidth that ComputeReportWidth stored, so that must be current. Each output
// pointer may be null. A null instance returns 1 and leaves the outputs untouched.
int32_t GetHorizontalPageCount(LXInstance* instance, int32_t* widthPixels, int32_t* visibleWidth, int32_t* count) {
    if (instance == nullptr) return 1;
    LXInstance* in = DrawingInstance(instance);
    const LXPagingState& paging = PagingOf(in);
    int32_t width = UnitsToPixelsX(in, in->reportWidth);
    int32_t visible;
    if (in->Flag2(lxFlag2PrintPreview))
        visible = paging.previewPageWidth - paging.pageRightOffset - in->pageLeftOffset;
    else
        visible = ClientWidth(in) - (in->Flag2(lxFlag2Printing) ? in->pageLeftOffset : 0);
    int32_t pages = 1;
    // Rounds up: width 1000 over 400 visible pixels is (1000 + 399) / 400 = 3 pages. Reports with
    // several print columns, labels and a zero or negative width stay at one page, and the test on
    // visible also prevents a division by zero.
    if (in->printColumns <= 1 && visible > 0 && in->presentationStyle != lxStyleLabel && width > 0)
        pages = int32_t((int64_t(width) + visible - 1) / visible);
    if (widthPixels != nullptr) *widthPixels = width;
    if (visibleWidth != nullptr) *visibleWidth = visible;
    if (count != nullptr) *count = pages;
    return pages;
}

// ---- Pages ---------------------------------------------------------------------------

namespace {

// Returns null for a missing table or buffer and for a row out of range, so callers may pass row +
// 1 past the last row and must test the result.
RowGeometry* Geometry(LXInstance* instance, int32_t row) {
    TableData* table = instance->tableData;
    if (table == nullptr || table->primaryBuffer == nullptr || row < 0 || row >= table->primaryBuffer->rowCount)
        return nullptr;
    return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot);
}

// The page a record starts on is taken from the geometry of its first row; 0 if that row has none.
int32_t RecordPage(LXInstance* instance, const PageRecord& record) {
    RowGeometry* g = Geometry(instance, record.firstRow);
    return g != nullptr ? g->pageNumber : 0;
}

}  // namespace

// Returns a 1-based page, or -1 when there is no instance or no page table. A nested report uses
// its parent's scroll position and screen pages, but its own column count and page records.
int32_t GetCurrentPageNumber(LXInstance* instance) {
    if (instance == nullptr || PagingOf(instance).pages == nullptr) return -1;
    bool printing = instance->Flag2(lxFlag2Printing);
    // Out-of-date pages can't be matched to a position, so page 1 is reported; while printing the
    // flag is disregarded.
    if (instance->Flag2(lxFlag2PagesOutOfDate) && !printing) return 1;
    bool nested = instance->HasNestedParent() && instance->parentInstance != nullptr;
    LXInstance* q = nested ? instance->parentInstance : instance;
    const LXPagingState& own = PagingOf(instance);
    int32_t columns = instance->printColumns;
    int32_t d = nested ? 1 : 0;
    // With several print columns, d becomes the page number of this report's first row. The nested
    // cases below use it to hold the answer at that page until the parent has moved past it.
    if (columns > 1 && own.pageCount > 0) {
        RowGeometry* g = Geometry(instance, own.pages[0].firstRow);
        d = g != nullptr ? g->pageNumber : 0;
    }
    const LXPagingState& pq = PagingOf(q);
    if (q->Flag2(lxFlag2Printing)) {
        // The height of one print column, because the columns share the page height. The check for
        // zero or less guards the divisions that follow.
        int32_t h = pq.printablePageHeight;
        if (q->printColumns > 1) h /= q->printColumns;
        if (h <= 0) return 1;
        // With a height of 1000, a scroll position of 2000 and a column offset of 500, f is 2 and
        // a single-column report is on page 3.
        int32_t f = (q->vScrollPosition + q->vColumnOffset) / h;
        if (columns <= 1) return f + 1;
        if (nested && (f < d - 1 || f + 1 == d)) return d;
        // The column offset counts once per column. For two columns, a height of 500, an offset of
        // 500 and a scroll position of 500, this is (1000 + 500) / 500 + 1 = 4.
        return (columns * q->vColumnOffset + q->vScrollPosition) / h + 1;
    }
    int32_t c1 = pq.screenPage1, c2 = pq.screenPage2;
    if (columns > 1 && c1 != 0) {
        if (nested && (c1 < d - 1 || c1 + 1 == d)) return d;
        // For example, 3 columns with c1 = 2 and c2 = 1 give 3 * 2 + 1 + 1 = page 8.
        return columns * c1 + c2 + 1;
    }
    return c1 + c2 + 1;
}

// Finds the record that covers the current page and makes it current. When no record covers it,
// the result is null and the stored page position, visible rows and scroll position stay as they
// were.
PageRecord* SelectCurrentPage(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    LXPagingState* paging = instance->paging;
    if (paging == nullptr || paging->pages == nullptr || paging->pageCount <= 0) return nullptr;
    // Must be read before vScrollPosition is changed further down, since the page number depends
    // on that position while printing.
    int32_t page = GetCurrentPageNumber(instance);
    int32_t lo = 0, hi = paging->pageCount - 1;
    PageRecord* found = nullptr;
    // The binary search relies on records sorted by the page number of their first row. A span
    // below 1 counts as 1; a record that starts on page 4 with span 3 matches pages 4, 5 and 6.
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        PageRecord& r = paging->pages[mid];
        int32_t g = RecordPage(instance, r);
        int32_t span = r.span > 0 ? r.span : 1;
        if (page < g) {
            hi = mid - 1;
        } else if (page >= g + span) {
            lo = mid + 1;
        } else {
            found = &r;
            break;
        }
    }
    if (found == nullptr) return nullptr;
    paging->currentPagePosition = found->position;
    TableData* table = instance->tableData;
    if (table != nullptr) {
        table->firstVisibleRow = found->firstRow;
        table->lastVisibleRow = found->lastRow;
    }
    // Only a report that isn't nested sets its own scroll position, as a nested one is placed by
    // its parent's.
    if (!instance->HasNestedParent()) {
        RowGeometry* first = Geometry(instance, found->firstRow);
        int32_t y = first != nullptr ? first->y : 0;
        if (instance->groups != nullptr) {
            if (instance->Flag2(lxFlag2Printing)) {
                y -= first != nullptr ? first->height : 0;
            } else {
                // Converts printY from pixelsPerInchY to the screen resolution, with 96 in place
                // of an unset value. At 600 and 96 per inch, printY 1200 becomes 192, and a
                // preview zoom of 50 makes it 96. Zoom 0 means no scaling.
                double v = double(found->printY) * (instance->screenPixelsPerInchY > 0 ? instance->screenPixelsPerInchY : 96) /
                           (instance->pixelsPerInchY > 0 ? instance->pixelsPerInchY : 96);
                if (instance->previewZoom != 0) v *= instance->previewZoom * 0.01;
                y = int32_t(v);
            }
        }
        instance->vScrollPosition = y;
    }
    return found;
}

// ---- The row at a point --------------------------------------------------------------

namespace {

int32_t BandPixels(const LXInstance* instance, const BandDefinition* band) {
    return band != nullptr ? UnitsToPixelsY(instance, band->height) : 0;
}

// Group breaks between two rows, from the group key the layout keeps.
bool BreaksAfter(LXInstance* instance, int32_t row) {
    RowGeometry* a = Geometry(instance, row);
    RowGeometry* b = Geometry(instance, row + 1);
    return a == nullptr || b == nullptr || a->groupKey != b->groupKey;
}

// Adds up the headers or trailers of all groups, whichever level actually changed, so the height
// is that of a break at the outermost group.
int32_t GroupBandsPixels(LXInstance* instance, bool headers) {
    int32_t sum = 0;
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next)
        sum += BandPixels(instance, headers ? g->header : g->trailer);
    return sum;
}

}  // namespace

// Returns a 0-based row, or -1 when there are no rows or the stored visible range doesn't fit the
// row count. The x coordinate has no influence. Points over the header bands or above the window
// give the first visible row, points over the footer or below it the last.
int32_t RowAtPoint(LXInstance* instance, int32_t, int32_t y) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    int32_t count = table != nullptr ? GetRowCount(table, bufferPrimary) : 0;
    if (count <= 0) return -1;
    int32_t first = table->firstVisibleRow, last = table->lastVisibleRow;
    if (first < 0 || last < first || last >= count) return -1;
    int32_t height = ClientHeight(instance);
    if (y < 0) return first;
    if (y > height) return last;
    int32_t headers = 0;
    for (BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) headers += BandPixels(instance, b);
    if (y < headers) return first;
    if (y >= height - BandPixels(instance, instance->footerBand)) return last;
    int32_t detail = BandPixels(instance, instance->detailBand);
    // Runs from the bottom up, skipping rows that start below the point, so it settles on the
    // lowest row whose top is at or above y, or on the first visible row. Rows without geometry
    // are passed over.
    for (int32_t r = last; r >= first; --r) {
        RowGeometry* g = Geometry(instance, r);
        if (g == nullptr) continue;
        int32_t top = ObjectYToWindow(instance, instance->detailBand, g->y, true);
        if (top > y && r > first) continue;
        int32_t bottom = ObjectYToWindow(instance, instance->detailBand, g->y + detail, true);
        if (y <= bottom && y >= top) return r;
        if (y < top) {
            // Above the first visible row: the group headers shown above it.
            return first;
        }
        int32_t edge = bottom;
        // The point is below row r. At a group break, the trailers belong to r and the headers
        // after them to r + 1: with bottom 300, trailers 40 and headers 60, y up to 340 gives r
        // and 341 to 400 gives r + 1.
        if (BreaksAfter(instance, r)) {
            edge += GroupBandsPixels(instance, false);
            if (y <= edge) return r;
            if (r + 1 < count) {
                edge += GroupBandsPixels(instance, true);
                if (y <= edge) return r + 1;
            }
        }
        if (last == count - 1 && r == last) {
            edge += BandPixels(instance, instance->summaryBand);
            if (y <= edge) return last;
        }
        return last;
    }
    return last;
}

// ---- N-up column copies --------------------------------------------------------------

namespace {

// The column object at an index among the detail band's column objects.
const ColumnDefinition* DetailColumnAt(const LXInstance* instance, int32_t index) {
    // Only column objects are counted, from 0 and in list order; texts and other kinds between
    // them don't shift the index. An index out of range gives null.
    int32_t i = 0;
    for (const GobDefinition* g = instance->detailBand != nullptr ? instance->detailBand->firstGob : nullptr; g != nullptr;
         g = g->next) {
        if (g->kind != gobColumn) continue;
        if (i++ == index) return static_cast<const ColumnDefinition*>(g);
    }
    return nullptr;
}

}  // namespace

void MapRowToColumnOffset(LXInstance* instance, int32_t row, int32_t column, int32_t* outRow, int32_t* outColumn) {
    *outRow = row;
    *outColumn = column;
    // The inputs are already copied to the outputs, so a report with one row per detail, a column
    // of -1 or an unknown index passes through unchanged. Otherwise row is the first row of the
    // detail: row 6 and a copy with rowInDetail 2 give row 8.
    if (instance == nullptr || instance->rowsPerDetail <= 1 || column == -1) return;
    const ColumnDefinition* copy = DetailColumnAt(instance, column);
    if (copy == nullptr) return;
    *outRow = row + copy->rowInDetail;
    *outColumn = copy->column;
}

// The reverse of MapRowToColumnOffset: it takes a data row and a column number, and gives the
// first row of the detail and the index of the column object.
int RowToNupPosition(LXInstance* instance, int32_t row, int32_t column, int32_t* outRow, int32_t* outColumn) {
    *outRow = row;
    *outColumn = column;
    if (instance == nullptr || instance->rowsPerDetail <= 1 || column == -1) return 1;
    int32_t n = instance->rowsPerDetail;
    // With 3 rows per detail, row 8 has offset 2 and its detail starts at row 6. The copy sought
    // must match both this offset and the column.
    int32_t offset = row % n;
    *outRow = row - offset;
    int32_t i = 0;
    for (const GobDefinition* g = instance->detailBand != nullptr ? instance->detailBand->firstGob : nullptr; g != nullptr;
         g = g->next) {
        if (g->kind != gobColumn) continue;
        auto* c = static_cast<const ColumnDefinition*>(g);
        if (c->rowInDetail == offset && c->column == column) {
            *outColumn = i;
            return 1;
        }
        ++i;
    }
    *outColumn = 0;
    // No copy shows this column at this offset. The output row has already been moved to the start
    // of the detail, so callers should check the result before using the pair.
    return 0;
}

// ---- Small helpers -------------------------------------------------------------------

int32_t GetObjectBandIndex(LXInstance* instance, const GobDefinition* object) {
    // The detail band ranks as groupCount and a group's header and trailer as that group's level.
    // Other bands, and objects without a band, give -1.
    if (instance == nullptr || object == nullptr) return -1;
    if (object->band != nullptr && object->band == instance->detailBand) return instance->groupCount;
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next)
        if (object->band != nullptr && (object->band == g->header || object->band == g->trailer)) return g->level;
    return -1;
}

int RectsIntersect(const RECT& a, const RECT& b) {
    // Edges are inclusive, so rectangles that only touch count as intersecting: a right edge of 10
    // meets a left edge of 10.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom ? 1 : 0;
}

void InvalidateReportRect(LXInstance* instance, const RECT* rect, bool erase) {
    if (instance == nullptr) return;
    // A windowless report has no window of its own to repaint, and this return comes before the
    // parent is considered.
    if (instance->window == nullptr && (instance->creationStyle & lxCreateWindowless) != 0) return;
    HWND window = instance->window;
    if (instance->HasNestedParent() && instance->parentInstance != nullptr) window = instance->parentInstance->window;
    // A null rect makes Windows invalidate the whole client area.
    if (window != nullptr) InvalidateRect(window, rect, erase ? TRUE : FALSE);
}

// ---- Column status -------------------------------------------------------------------

namespace {

// The sort row is row 0 in query mode with querySort set.
bool InSortRow(const LXInstance* instance) {
    const TableData* table = instance->tableData;
    return table != nullptr && table->currentRow == 0 && instance->querySort != 0 &&
           instance->Flag2(lxFlag2QueryMode);
}

// Only column objects can be protected here; a column without a protect attribute is not.
bool ProtectBit(LXInstance* instance, const GobDefinition* object) {
    if (object == nullptr || object->kind != gobColumn) return false;
    AttrExpr* protect = static_cast<const ColumnDefinition*>(object)->protect;
    return protect != nullptr && EvalAttrLong(instance, protect) != 0;
}

uint32_t StatusWord(const LXInstance* instance, const GobDefinition* object) {
    const TableData* table = instance->tableData;
    if (table == nullptr || object == nullptr || object->kind != gobColumn) return 0;
    int column = static_cast<const ColumnDefinition*>(object)->column;
    // Slot 0 is never a valid column, so the accepted range is 1 to slotCount - 1. Only the low 16
    // bits of the value are returned.
    if (column < 1 || column >= table->slotCount) return 0;
    return uint16_t(table->columns[column].runtimeValue);
}

}  // namespace

// The order of the tests is the priority: the sort row hides protection, and protection hides the
// column's own status word.
uint32_t GetObjectRowStatusFlags(LXInstance* instance, const GobDefinition* object) {
    if (instance == nullptr) return 0;
    if (InSortRow(instance)) return columnStatusSortRow;
    if (ProtectBit(instance, object)) return columnStatusProtected;
    return StatusWord(instance, object);
}

uint32_t GetColumnStatusFlags(LXInstance* instance, bool editing, int column, const GobDefinition* object) {
    if (instance == nullptr) return 0;
    const TableData* table = instance->tableData;
    bool hasCurrent = table != nullptr && table->currentColumn >= 1;
    bool query = instance->Flag2(lxFlag2QueryMode);
    if (hasCurrent && query) {
        // While editing, the sort row is left out and the object's protection or status word
        // decides. Otherwise just the current column reports the sort row and the others report
        // that they are not current.
        bool sortRow = instance->querySort != 0 && !editing;
        if (sortRow)
            return column == table->currentColumn ? columnStatusSortRow : columnStatusNotCurrent;
        if (ProtectBit(instance, object) && !sortRow) return columnStatusProtected;
        return StatusWord(instance, object);
    }
    // Outside query mode, or with no current column, the answer doesn't depend on column or
    // editing.
    return GetObjectRowStatusFlags(instance, object);
}

int IsObjectProtected(LXInstance* instance, const GobDefinition* object) {
    if (instance == nullptr) return 0;
    // In the sort row everything counts as protected, even objects that aren't columns.
    if (InSortRow(instance)) return 1;
    return ProtectBit(instance, object) ? 1 : 0;
}
