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
#include "objects/column.h"
#include "objects/gob.h"
#include "paint/report_geometry.h"
#include "platform/win/sysmetrics.h"

namespace {

constexpr int32_t kCoordinateLimit = 32767;
constexpr int16_t kNoTabStop = 32766;

int32_t Clamp(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -kCoordinateLimit, kCoordinateLimit));
}

int32_t Count(LXInstance* instance) {
    TableData* table = instance->tableData;
    return table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
}

const RowGeometry* Geometry(LXInstance* instance, int32_t row) {
    TableData* table = instance->tableData;
    return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot);
}

int32_t RowY(LXInstance* instance, int32_t row) {
    const RowGeometry* g = Geometry(instance, row);
    return g != nullptr ? g->y : 0;
}

int32_t RowHeight(LXInstance* instance, int32_t row) {
    const RowGeometry* g = Geometry(instance, row);
    return g != nullptr ? g->height : 0;
}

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
    if (across > 1) {
        row -= row % across;
        first -= first % across;
        last = table->lastVisibleRow - table->lastVisibleRow % across + across;
    }
    return first >= 0 && row >= first && row <= last;
}

bool IsItemObjectKind(const GobDefinition* object) {
    return object->kind == gobColumn || object->kind == gobTableBlob || object->kind == gobInkPicture;
}

bool Contains(const RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Shapes, lines and group boxes: drawn, never edited.
bool IsDrawingKind(const GobDefinition* object) {
    switch (object->kind) {
    case gobEllipse: case gobLine: case gobRectangle: case gobRoundRectangle: case gobGroupBox: return true;
    default: return false;
    }
}

int32_t RowOffsetOf(const GobDefinition* object) {
    if (object->kind != gobColumn) return 0;
    int32_t offset = static_cast<const ColumnDefinition*>(object)->rowInDetail;
    return offset > 0 ? offset : 0;
}

// The first tab stop, in tab order, whose rectangle in the row contains the
// point (with visibleOnly, shown in that row): its tab index, or -1.
int TabStopAt(LXInstance* instance, int32_t row, int32_t x, int32_t y, bool rightPane, bool visibleOnly) {
    TableData* table = instance->tableData;
    for (int i = 0; table->tabObjects != nullptr && i < table->tabObjectCount; ++i) {
        GobDefinition* object = table->tabObjects[i];
        if (object == nullptr || object->kind != gobColumn) continue;
        if (static_cast<const ColumnDefinition*>(object)->tabSequence == kNoTabStop) continue;
        RECT r{};
        if (GetObjectRectInRow(instance, &r, row, object, rightPane) == 0 || !Contains(r, x, y)) continue;
        if (visibleOnly && object->visible != nullptr) {
            EvalRowScope evaluation(instance, row + RowOffsetOf(object));
            if (EvalAttrLong(instance, object->visible) == 0) continue;
        }
        return i;
    }
    return -1;
}

// A protected item takes the focus only where the editor already is.
bool ItemTakesFocus(LXInstance* instance, const ColumnDefinition* column, int32_t row) {
    if (column->protect == nullptr) return true;
    EvalRowScope evaluation(instance, row + RowOffsetOf(column));
    if (EvalAttrLong(instance, column->protect) == 0) return true;
    const TableData* table = instance->tableData;
    return table->currentRow == row && table->currentColumn == column->column;
}

}  // namespace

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
            int32_t mid = lo + (hi - lo) / 2;
            (RowY(instance, mid) == y ? lo : hi) = mid;
        }
        end = lo;
    }
    *boundOut = end;
    for (int32_t r = row + step;; r += step) {
        if (RowHeight(instance, r) > 0) *positiveOut = r;
        if (r == end) break;
    }
}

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
    if (instance->Flag3(lxFlag3NestedInstance)) return;
    // Print preview shows the rows of one page.
    if (ShowPreviewPageRows(instance)) return;
    int32_t first = FindRowAtY(instance, instance->vScrollPosition);
    int32_t last;
    int32_t detail = RowDetailHeightPixels(instance);
    int32_t across = RowsAcrossOf(instance);
    int32_t bottom = instance->vScrollPosition + instance->clientHeight;
    if (first >= count) {
        first = last = count - 1;
    } else if (detail <= 0) {
        last = count - 1;
    } else if (IsTree(instance)) {
        last = FindRowAtYBinary(instance, bottom) - 1;
    } else {
        last = first + (instance->clientHeight / detail) * across + 1;
    }
    last = std::clamp(last, first, count - 1);
    // Rows whose bottom lies below the window bottom are not shown.
    while (last > first && RowY(instance, last) + RowHeight(instance, last) > bottom && last - first >= across) {
        --last;
    }
    table->firstVisibleRow = first;
    table->lastVisibleRow = last;
}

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

int GetObjectRectInRow(LXInstance* instance, RECT* rect, int32_t row, const GobDefinition* object, bool rightPane) {
    if (object == nullptr) return GetRowRect(instance, rect, row);
    if (!IsItemObjectKind(object)) return 0;
    int32_t count = Count(instance);
    if (count <= 0 || row < 0 || row >= count || !RowInVisibleRange(instance, row)) return 0;
    EvalRowScope evaluation(instance, row);
    bool detail = object->band == instance->detailBand;
    int64_t top = detail ? ObjectYToWindow(instance, instance->detailBand, RowY(instance, row), false) : 0;
    top += ObjectSlideUpY(instance, object, nullptr, row);
    int64_t height = ObjectHeight(instance, object, nullptr, row, true);
    int64_t left = ObjectXToWindow(instance, rightPane, ObjectSlideLeftX(instance, object, nullptr, row), false);
    int64_t width = ObjectWidth(instance, object);
    rect->left = Clamp(left);
    rect->right = Clamp(left + width);
    rect->top = Clamp(top);
    rect->bottom = Clamp(top + height);
    return 1;
}

int GetLabelCellRect(LXInstance* instance, RECT* rect, int32_t row) {
    TableData* table = instance->tableData;
    int32_t count = Count(instance);
    int32_t position = row - std::max(table != nullptr ? table->firstVisibleRow : 0, 0);
    if (row < 0 || row >= count || position < 0) return 0;
    int32_t across = std::max<int32_t>(instance->labelColumns, 1);
    int32_t down = std::max<int32_t>(instance->labelRows, 1);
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
    int32_t x = int32_t(std::clamp<int64_t>(column * stepX, 0, INT32_MAX));
    rect->left = Clamp(ObjectXToWindow(instance, false, x, false));
    rect->right = Clamp(ObjectXToWindow(instance, false, int32_t(std::min<int64_t>(x + width, INT32_MAX)), false));
    rect->top = Clamp(top);
    rect->bottom = Clamp(top + height);
    return 1;
}

void GetBandObjectRect(LXInstance* instance, const GobDefinition* object, RECT* rect) {
    if ((object->flags & gobFlagSizeToDisplay) != 0) {
        *rect = ObjectRect(instance, object, 0);
        return;
    }
    int64_t left = ObjectXToWindow(instance, false, ObjectX(instance, object), false);
    int64_t top = ObjectYToWindow(instance, object->band, ObjectY(instance, object), false);
    rect->left = Clamp(left);
    rect->right = Clamp(left + ObjectWidth(instance, object));
    rect->top = Clamp(top);
    rect->bottom = Clamp(top + ObjectHeight(instance, object, nullptr, 0, false));
}

int GetItemScreenRect(LXInstance* instance, RECT* rect, int32_t row, int tabIndex, bool visibleOnly) {
    TableData* table = instance->tableData;
    int32_t count = Count(instance);
    if (count <= 0 || table->tabObjects == nullptr || tabIndex < 0 || tabIndex >= table->tabObjectCount ||
        row < 0 || row >= count) {
        return 0;
    }
    if (visibleOnly && !RowInVisibleRange(instance, row)) return 0;
    GobDefinition* object = table->tabObjects[tabIndex];
    if (object == nullptr) return 0;
    int32_t itemRow = row + RowOffsetOf(object);
    if (itemRow >= count) return 0;
    EvalRowScope evaluation(instance, itemRow);
    if (object->visible != nullptr && EvalAttrLong(instance, object->visible) == 0) return 0;
    bool rightPane = instance->hSplitPosition > 0 && (instance->flags3 & 0x8000000u) != 0;
    int64_t top = ObjectYToWindow(instance, instance->detailBand, RowY(instance, row), false) +
                  ObjectSlideUpY(instance, object, nullptr, itemRow);
    int64_t height = ObjectHeight(instance, object, nullptr, itemRow, true);
    int64_t left = ObjectXToWindow(instance, rightPane, ObjectSlideLeftX(instance, object, nullptr, itemRow), false);
    int64_t right = left + ObjectWidth(instance, object);
    if (height == 0) height = 2;
    if (rightPane) {
        right = std::min<int64_t>(right, instance->clientWidth);
        if (left < instance->hSplitPosition) {
            left = instance->hSplitPosition + GetSystemMetrics(SM_CXFRAME) * 5 / 4;
        }
    } else if (instance->hSplitPosition > 0 && instance->hSplitPosition < right) {
        right = instance->hSplitPosition;
    }
    rect->left = Clamp(left);
    rect->right = Clamp(std::max(left, right));
    rect->top = Clamp(top);
    rect->bottom = Clamp(top + height);
    return rect->right > rect->left ? 1 : 0;
}

int HitTestItem(LXInstance* instance, int32_t x, int32_t y, int32_t* row, int* tabIndex) {
    TableData* table = instance->tableData;
    int32_t count = Count(instance);
    if (count <= 0 || table->firstVisibleRow < 0 || table->tabObjects == nullptr) return 0;
    int32_t hit = -1;
    RECT band{};
    for (int32_t r = table->firstVisibleRow; r <= std::min(table->lastVisibleRow, count - 1); ++r) {
        if (GetRowRect(instance, &band, r) != 0 && y >= band.top && y < band.bottom) {
            hit = r;
            break;
        }
    }
    if (hit < 0) return 0;
    bool rightPane = instance->hSplitPosition > 0 && x >= instance->hSplitPosition;
    int i = TabStopAt(instance, hit, x, y, rightPane, false);
    if (i < 0) return 0;
    const auto* column = static_cast<const ColumnDefinition*>(table->tabObjects[i]);
    if (hit + RowOffsetOf(column) >= count || !ItemTakesFocus(instance, column, hit)) return 0;
    *row = hit;
    *tabIndex = i;
    return 1;
}

GobDefinition* HitTestRowAndObject(LXInstance* instance, int32_t x, int32_t y) {
    TableData* table = instance->tableData;
    instance->clickedRow = 0;
    instance->clickedObject = nullptr;
    int32_t count = Count(instance);
    if (count <= 0 || table->firstVisibleRow < 0 || x > instance->clientWidth || y > instance->clientHeight) {
        return nullptr;
    }
    int32_t last = std::min(table->lastVisibleRow, count - 1);
    int32_t hit = -1;
    bool labels = instance->presentationStyle == lxStyleLabel;
    for (int32_t r = table->firstVisibleRow; r <= last && hit < 0; ++r) {
        RECT cell{};
        if (labels) {
            if (GetLabelCellRect(instance, &cell, r) != 0 && Contains(cell, x, y)) hit = r;
            continue;
        }
        int32_t top = ObjectYToWindow(instance, instance->detailBand, RowY(instance, r), false);
        if (y >= top && y < top + RowHeight(instance, r)) hit = r;
    }
    // A partly shown row after the visible ones, of the same group run.
    if (hit < 0 && last + 1 < count && instance->groupCount > 0 &&
        Geometry(instance, last + 1)->groupKey == Geometry(instance, last)->groupKey) {
        int32_t top = ObjectYToWindow(instance, instance->detailBand, RowY(instance, last + 1), false);
        if (y >= top && y < top + RowHeight(instance, last + 1)) hit = last + 1;
    }
    if (hit < 0) return nullptr;
    instance->clickedRow = hit + 1;
    int32_t savedLast = table->lastVisibleRow;
    table->lastVisibleRow = std::max(savedLast, hit);
    // An item that can take the focus wins, the first in tab order; then
    // any object in band order, drawing objects (which never take the
    // focus) after all others.
    GobDefinition* found = nullptr;
    int tab = TabStopAt(instance, hit, x, y, false, true);
    if (tab >= 0 && ItemTakesFocus(instance, static_cast<const ColumnDefinition*>(table->tabObjects[tab]), hit))
        found = table->tabObjects[tab];
    BandDefinition* band = instance->detailBand;
    for (int pass = 0; pass < 2 && found == nullptr; ++pass) {
        for (GobDefinition* g = band != nullptr ? band->firstGob : nullptr; g != nullptr && found == nullptr;
             g = g->next) {
            if (IsDrawingKind(g) != (pass == 1)) continue;
            RECT r{};
            if (!IsItemObjectKind(g)) {
                EvalRowScope evaluation(instance, hit);
                int32_t top = ObjectYToWindow(instance, band, RowY(instance, hit) + ObjectY(instance, g), false);
                int32_t left = ObjectXToWindow(instance, false, ObjectX(instance, g), false);
                r = RECT{left, top, left + ObjectWidth(instance, g),
                         top + ObjectHeight(instance, g, nullptr, hit, true)};
            } else if (GetObjectRectInRow(instance, &r, hit, g, false) == 0) {
                continue;
            }
            if (Contains(r, x, y)) found = g;
        }
    }
    table->lastVisibleRow = savedLast;
    if (found != nullptr && instance->presentationStyle != lxStyleLabel) instance->clickedRow += RowOffsetOf(found);
    instance->clickedObject = found;
    return found;
}
