/*
 * Answers where a report's rows lie and which of them its window shows. The base is the geometry
 * kept with each primary buffer row (y, height, group key); rows with the same y form one line,
 * and the searches by y rely on rows being in y order. UpdateVisibleRowRange turns the scroll
 * position into a first and last row and stores both in the table. GetRowRect and GetLabelCellRect
 * read that stored range, so it has to be current before a rectangle is asked for.
 */
#include "data/row_geometry.h"

#include <algorithm>

#include "data/buffer.h"
#include "data/paging.h"
#include "data/eval_row_scope.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/gob.h"
#include "styles/label_layout.h"

namespace {

constexpr int32_t kCoordinateLimit = 32767;

}  // namespace

// Takes 64 bits so that callers can add a height to a top first and limit the sum afterwards; a
// top of 40000 becomes 32767.
int32_t ClampWindowCoordinate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -kCoordinateLimit, kCoordinateLimit));
}

namespace {

int32_t Clamp(int64_t v) { return ClampWindowCoordinate(v); }

int32_t Count(LXInstance* instance) {
    TableData* table = instance->tableData;
    return table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
}

// Indexes the row array unchecked: the caller must have tested row against Count, which is 0
// without a table or primary buffer. DetailRowGeometry is the checked way in.
const RowGeometry* Geometry(LXInstance* instance, int32_t row) {
    TableData* table = instance->tableData;
    return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot);
}

int32_t RowY(LXInstance* instance, int32_t row) { return DetailRowY(instance, row); }

int32_t RowHeight(LXInstance* instance, int32_t row) { return DetailRowHeight(instance, row); }

bool IsTree(const LXInstance* instance) {
    return instance->presentationStyle == lxStyleTree || instance->presentationStyle == lxStyleGridTree;
}

// The visible-range test of the rectangles: the row between the first
// visible row and one past the last (with rows across, its line's first row).
bool RowInVisibleRange(LXInstance* instance, int32_t row) {
    TableData* table = instance->tableData;
    int32_t across = RowsAcrossOf(instance);
    int32_t first = table->firstVisibleRow;
    int32_t last = table->lastVisibleRow + 1;
    // Widens the range to whole lines. With 3 across and visible rows 4 to 7, first becomes 3 and
    // last 7 - 1 + 3 = 9, the start of the following line; row 11 rounds to 9 and passes, row 12
    // does not.
    if (across > 1) {
        row -= row % across;
        first -= first % across;
        last = table->lastVisibleRow - table->lastVisibleRow % across + across;
    }
    return first >= 0 && row >= first && row <= last;
}

}  // namespace

const RowGeometry* DetailRowGeometry(LXInstance* instance, int32_t row) {
    return row >= 0 && row < Count(instance) ? Geometry(instance, row) : nullptr;
}

bool IsRowInVisibleRange(LXInstance* instance, int32_t row) { return RowInVisibleRange(instance, row); }

// Yields 0 for a row out of range or without geometry, which can't be told from a row that really
// starts at 0.
int32_t DetailRowY(LXInstance* instance, int32_t row) {
    const RowGeometry* g = DetailRowGeometry(instance, row);
    return g != nullptr ? g->y : 0;
}

int32_t DetailRowHeight(LXInstance* instance, int32_t row) {
    const RowGeometry* g = DetailRowGeometry(instance, row);
    return g != nullptr ? g->height : 0;
}

// Walks from row towards bound, which may lie on either side, and gives the farthest row with the
// same y. positiveOut gets the farthest row of that stretch with a height, or -1. The caller
// passes the row's own y and a bound inside the buffer.
void FindRowLineBounds(LXInstance* instance, int32_t y, int32_t row, int32_t bound, int32_t* boundOut,
                       int32_t* positiveOut) {
    *boundOut = row;
    *positiveOut = RowHeight(instance, row) > 0 ? row : -1;
    if (bound == row) return;
    int32_t step = bound > row ? 1 : -1;
    if (RowY(instance, row + step) != y) return;
    int32_t end;
    if (RowY(instance, bound) == y) {
        end = bound;
    } else {
        // Rows are in y order: the last row with the same y lies between.
        int32_t lo = row, hi = bound;  // lo has y, hi has not
        while ((hi - lo) * step > 1) {
            // The division rounds towards zero, so mid falls strictly between the ends in both
            // directions: lo 7 and hi 2 give 5.
            int32_t mid = lo + (hi - lo) / 2;
            (RowY(instance, mid) == y ? lo : hi) = mid;
        }
        end = lo;
    }
    *boundOut = end;
    // Goes outward and overwrites on each hit, so the row nearest to end wins.
    for (int32_t r = row + step;; r += step) {
        if (RowHeight(instance, r) > 0) *positiveOut = r;
        if (r == end) break;
    }
}

// Returns the y at which the row's line begins including group headers above it, or -1 for a row
// out of range. p may be null; when given, it is reset first, so it holds defaults even on
// failure.
int32_t GetRowPlacement(LXInstance* instance, int32_t row, RowPlacement* p) {
    if (p != nullptr) {
        *p = RowPlacement{row, -1, -1, -1, -1, -1, 0, 0, 0, -1};
    }
    int32_t count = Count(instance);
    if (row < 0 || row >= count) return -1;
    int32_t y = RowY(instance, row);
    bool groups = instance->groupCount > 0;
    if (p != nullptr) p->y = y;
    if (!groups && p == nullptr) return y;
    int32_t first = row, firstPositive = -1;
    FindRowLineBounds(instance, y, row, 0, &first, &firstPositive);
    if (p != nullptr) {
        p->lineFirst = first;
        p->firstPositive = firstPositive;
        FindRowLineBounds(instance, y, row, count - 1, &p->lineLast, &p->lastPositive);
    }
    // The line's first row decides for the whole line: its group key is compared with that of the
    // row before it. A line starting at row 0 is no group break.
    const RowGeometry* g = Geometry(instance, first);
    bool groupBreak = first > 0 && g != nullptr && Geometry(instance, first - 1) != nullptr &&
                      g->groupKey != Geometry(instance, first - 1)->groupKey;
    if (p != nullptr) p->groupBreak = groupBreak ? 1 : 0;
    if (!groups) {
        if (p != nullptr) p->placementY = y;
        return y;
    }
    int32_t result = y;
    const auto* record = g != nullptr ? static_cast<const int32_t*>(g->placement) : nullptr;
    // A stored placement takes precedence over the one computed from the header extent.
    if (record != nullptr && record[0] != 0) {
        result = record[1];
        if (p != nullptr) p->override = 1;
    } else if (groupBreak && !IsTree(instance) && instance->root != nullptr) {
        result = y - instance->root->GetRowHeaderExtent(row);
    }
    if (p != nullptr) {
        p->placementY = result;
        p->movedUp = result < y ? 1 : 0;
    }
    return result;
}

// Searches by placement, not by y, so a position inside a group's header finds the row below that
// header. -1 only when there are no rows.
int32_t FindRowAtY(LXInstance* instance, int32_t y) {
    int32_t count = Count(instance);
    if (count <= 0) return -1;
    if (y < 0) y = 0;
    int32_t lo = 0, hi = count - 1, found = -1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t at = GetRowPlacement(instance, mid, nullptr);
        if (at < y) {
            lo = mid + 1;
        } else if (at > y) {
            hi = mid - 1;
        } else {
            found = mid;
            break;
        }
    }
    // Without an exact hit, hi is the last row placed above y: placements 0, 20, 40 and y 30 end
    // with hi 1. It is -1 when even row 0 is placed lower, hence the clamp.
    int32_t row = std::clamp(found >= 0 ? found : hi, 0, count - 1);
    // The line's first row, or its first row that has a height.
    int32_t rowY = RowY(instance, row);
    int32_t first = row, positive = -1, last = row, lastPositive = -1;
    FindRowLineBounds(instance, rowY, row, 0, &first, &positive);
    FindRowLineBounds(instance, rowY, first, count - 1, &last, &lastPositive);
    for (int32_t r = first; r <= last; ++r) {
        if (RowHeight(instance, r) > 0) return r;
    }
    return first;
}

// Returns the first row that starts below y, or the row count if none does. For rows at 0, 20, 40
// and y 20 that is 2, so the result less one is the last row starting at or above y.
int32_t FindRowAtYBinary(LXInstance* instance, int32_t y) {
    int32_t lo = 0, hi = Count(instance);
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (RowY(instance, mid) <= y) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void UpdateVisibleRowRange(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) return;
    int32_t count = Count(instance);
    if (count <= 0) {
        table->firstVisibleRow = table->lastVisibleRow = -1;
        return;
    }
    // A nested report keeps the range it has.
    if (instance->Flag3(lxFlag3NestedInstance)) return;
    // Print preview shows the rows of one page.
    if (ShowPreviewPageRows(instance)) return;
    int32_t first = FindRowAtY(instance, instance->vScrollPosition);
    int32_t last;
    int32_t detail = RowDetailHeightPixels(instance);
    int32_t across = RowsAcrossOf(instance);
    // Rows show in the detail area a report window lays out under its
    // header bands and above its footer; a report without a window counts
    // its whole client height.
    int32_t area = instance->window != nullptr ? instance->detailAreaHeight : instance->clientHeight;
    int32_t bottom = instance->vScrollPosition + area;
    if (first >= count) {
        first = last = count - 1;
    } else if (detail <= 0) {
        last = count - 1;
    } else if (IsTree(instance)) {
        last = FindRowAtYBinary(instance, bottom) - 1;
    } else {
        // An estimate that errs on the long side: area 200 and detail 30 with one across give
        // first + 7. The loop below trims what doesn't fit.
        last = first + (area / detail) * across + 1;
    }
    last = std::clamp(last, first, count - 1);
    // Rows whose bottom lies below the detail area are not shown.
    while (last > first && RowY(instance, last) + RowHeight(instance, last) > bottom && last - first >= across) {
        // Stops while one line's worth of rows is left, so a row taller than the area still shows.
        --last;
    }
    table->firstVisibleRow = first;
    table->lastVisibleRow = last;
}

// Returns 0 and leaves rect untouched for a row outside the visible range. The rectangle spans the
// client width, even with several rows across.
int GetRowRect(LXInstance* instance, RECT* rect, int32_t row) {
    int32_t count = Count(instance);
    if (count <= 0 || row < 0 || row >= count || !RowInVisibleRange(instance, row)) return 0;
    int64_t top = ObjectYToWindow(instance, instance->detailBand, RowY(instance, row), false);
    int32_t height = RowHeight(instance, row);
    // A row ends where the next line of its group run starts.
    int32_t last = row, positive = -1;
    FindRowLineBounds(instance, RowY(instance, row), row, count - 1, &last, &positive);
    if (last + 1 < count) {
        int32_t gap = RowY(instance, last + 1) - RowY(instance, row);
        // At y 100 with height 30 and the next line at 120, the height is cut to 20. Across a
        // group change the row keeps its full height.
        if (gap >= 0 && gap < height && Geometry(instance, last + 1)->groupKey == Geometry(instance, row)->groupKey) {
            height = gap;
        }
    }
    rect->left = 0;
    rect->right = Clamp(instance->clientWidth);
    rect->top = Clamp(top);
    rect->bottom = Clamp(top + height);
    return 1;
}

// Computes the cell from the row's distance to the first visible row, not from stored row
// geometry. The grid needs at least one column and one row, as they serve as divisors.
int GetLabelCellRect(LXInstance* instance, RECT* rect, int32_t row) {
    TableData* table = instance->tableData;
    int32_t count = Count(instance);
    int32_t position = row - std::max(table != nullptr ? table->firstVisibleRow : 0, 0);
    if (row < 0 || row >= count || position < 0) return 0;
    const LabelGrid grid = LabelBlockGrid(instance);
    int32_t across = grid.columns;
    int32_t down = grid.rows;
    int32_t column = instance->labelTopDown != 0 ? position / down : position % across;
    int32_t line = instance->labelTopDown != 0 ? position % down : position / across;
    int64_t width = UnitsToPixelsX(instance, instance->labelWidth);
    int64_t height = UnitsToPixelsY(instance, instance->labelHeight);
    int64_t stepX = width + UnitsToPixelsX(instance, instance->labelColumnSpacing);
    int64_t stepY = height + UnitsToPixelsY(instance, instance->labelRowSpacing);
    // The label page's own offset and printable bottom come with the label
    // layout; the cells here start at the detail area's top.
    int64_t top = ObjectYToWindow(instance, instance->detailBand, int32_t(std::clamp<int64_t>(line * stepY, 0, INT32_MAX)),
                                  false);
    // Limited to 32 bits because the conversion to window coordinates takes an int32_t; the window
    // limit is applied after it.
    int32_t x = int32_t(std::clamp<int64_t>(column * stepX, 0, INT32_MAX));
    rect->left = Clamp(ObjectXToWindow(instance, false, x, false));
    rect->right = Clamp(ObjectXToWindow(instance, false, int32_t(std::min<int64_t>(x + width, INT32_MAX)), false));
    rect->top = Clamp(top);
    rect->bottom = Clamp(top + height);
    return 1;
}
