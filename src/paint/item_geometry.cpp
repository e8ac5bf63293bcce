/*
 * Computes window rectangles for objects and items in the report's rows, and answers mouse hit
 * tests by testing points against such rectangles. A row's window y is combined with the object's
 * slide offsets, width and height, and the results are clamped to window coordinates. Attributes
 * that depend on a row are evaluated inside an EvalRowScope for it, so the scope has to exist
 * before sizes or visibility are asked for. The row hit tests settle the row first and then search
 * the tab objects in it; HitTestRowAndObject goes on to the detail band's object list and leaves
 * its answer in clickedRow and clickedObject. The editor rectangle is the current item's
 * rectangle, given only after checks on print state, focus, style and edit bits.
 */
#include "paint/item_geometry.h"

#include <algorithm>

#include "core/instance.h"
#include "core/units.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/current_item.h"
#include "data/eval_row_scope.h"
#include "data/row_geometry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/ole_gob.h"
#include "paint/report_geometry.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {


int32_t Clamp(int64_t v) { return ClampWindowCoordinate(v); }

// Answers 0 without a table or primary buffer, so callers that return on count <= 0 may use
// instance->tableData afterwards without a null check of their own.
int32_t Count(LXInstance* instance) {
    TableData* table = instance->tableData;
    return table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
}

const RowGeometry* Geometry(LXInstance* instance, int32_t row) { return DetailRowGeometry(instance, row); }

int32_t RowY(LXInstance* instance, int32_t row) { return DetailRowY(instance, row); }

int32_t RowHeight(LXInstance* instance, int32_t row) { return DetailRowHeight(instance, row); }

bool RowInVisibleRange(LXInstance* instance, int32_t row) { return IsRowInVisibleRange(instance, row); }

// The kinds GetObjectRectInRow can place. HitTestRowAndObject works out the rectangle of other
// detail objects itself.
bool IsItemObjectKind(const GobDefinition* object) {
    return object->kind == gobColumn || object->kind == gobTableBlob || object->kind == gobInkPicture;
}

// Shapes, lines and group boxes: drawn, never edited.
bool IsDrawingKind(const GobDefinition* object) {
    switch (object->kind) {
    case gobEllipse: case gobLine: case gobRectangle: case gobRoundRectangle: case gobGroupBox: return true;
    default: return false;
    }
}

// How many rows below the detail's first row a column takes its data from. With rowInDetail 2, the
// item shown in the detail at row 10 belongs to row 12. Negative values and other kinds count as
// 0.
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
        if (static_cast<const ColumnDefinition*>(object)->tabSequence == colNoTabStop) continue;
        RECT r{};
        if (GetObjectRectInRow(instance, &r, row, object, rightPane) == 0 || !PtInRect(&r, POINT{x, y})) continue;
        // The test runs only after the point matched, so the visible expression is evaluated for
        // few objects. A null attribute means shown, and the scope uses the item's own data row,
        // not the detail's first row.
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
    // Without a protect attribute the item is open in all rows; otherwise the expression is
    // evaluated for the item's data row, and zero means unprotected there.
    if (column->protect == nullptr) return true;
    EvalRowScope evaluation(instance, row + RowOffsetOf(column));
    if (EvalAttrLong(instance, column->protect) == 0) return true;
    const TableData* table = instance->tableData;
    // currentRow is compared with the detail's row, without the column's row offset.
    return table->currentRow == row && table->currentColumn == column->column;
}

// Style bits that keep an item from being edited in place.
constexpr uint32_t kEditDisplayOnly = 0x00200000;  // edit and ink edit
constexpr uint32_t kEditMaskReadOnly = 0x10000000;

// The style decides which bit counts: edit masks are tested for 0x10000000, anything else for
// 0x00200000. The caller lets only edit, ink edit and edit mask through to here.
bool EditableHere(const ColumnDefinition* object, uint32_t style) {
    if (style == colStyleEditMask) return (object->editStyle & kEditMaskReadOnly) == 0;
    return (object->editStyle & kEditDisplayOnly) == 0;
}

// The -1 for an object missing from the tab list needs no check by the caller, because
// GetItemScreenRect refuses negative indexes.
int TabIndexOf(const TableData* table, const GobDefinition* object) {
    for (int16_t i = 0; table->tabObjects != nullptr && i < table->tabObjectCount; ++i) {
        if (table->tabObjects[i] == object) return i;
    }
    return -1;
}

}  // namespace

// Sums are kept in 64 bits and each edge is clamped separately, so a rectangle far off the window
// shrinks instead of wrapping: left 32700 with width 200 gives right 32767, and left 40000 gives
// an empty rectangle. On a 0 return for an object, rect is not written.
int GetObjectRectInRow(LXInstance* instance, RECT* rect, int32_t row, const GobDefinition* object, bool rightPane) {
    if (object == nullptr) return GetRowRect(instance, rect, row);
    if (!IsItemObjectKind(object)) return 0;
    int32_t count = Count(instance);
    if (count <= 0 || row < 0 || row >= count || !RowInVisibleRange(instance, row)) return 0;
    // Has to stay alive until the slide offsets and the height below are computed, since they can
    // differ from row to row.
    EvalRowScope evaluation(instance, row);
    bool detail = object->band == instance->detailBand;
    // Only detail band objects start from the row's window y; objects of other bands start from 0.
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

// Uses the left pane's x conversion and row 0 for the height, as these objects do not repeat with
// the rows.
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

// Works like GetObjectRectInRow but by tab index, with the item's visibility checked and the
// result cut to the pane it lies in. The pane comes from the instance's split state, not from the
// caller.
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
    // The last detail can reach past the data: with 10 rows, row 8 and offset 2 give item row 10,
    // which does not exist.
    if (itemRow >= count) return 0;
    EvalRowScope evaluation(instance, itemRow);
    if (object->visible != nullptr && EvalAttrLong(instance, object->visible) == 0) return 0;
    bool rightPane = instance->hSplitPosition > 0 && (instance->flags3 & 0x8000000u) != 0;
    // The y comes from the detail's row, while sliding, height and visibility are taken for
    // itemRow; the two differ for columns with a row offset.
    int64_t top = ObjectYToWindow(instance, instance->detailBand, RowY(instance, row), false) +
                  ObjectSlideUpY(instance, object, nullptr, itemRow);
    int64_t height = ObjectHeight(instance, object, nullptr, itemRow, true);
    int64_t left = ObjectXToWindow(instance, rightPane, ObjectSlideLeftX(instance, object, nullptr, itemRow), false);
    int64_t right = left + ObjectWidth(instance, object);
    // Keeps a collapsed item from giving a rectangle without height; the return value below tests
    // only the width.
    if (height == 0) height = 2;
    if (rightPane) {
        right = std::min<int64_t>(right, instance->clientWidth);
        // An item scrolled partly under the split bar starts just right of it. With the split at
        // 200 and a frame width of 4, left 150 becomes 200 + 4 * 5 / 4 = 205.
        if (left < instance->hSplitPosition) {
            left = instance->hSplitPosition + GetSystemMetrics(SM_CXFRAME) * 5 / 4;
        }
    } else if (instance->hSplitPosition > 0 && instance->hSplitPosition < right) {
        right = instance->hSplitPosition;
    }
    rect->left = Clamp(left);
    // Cutting can put right before left, for example left 320 with the split at 300. Both edges
    // then become 320, and the empty width makes the function return 0, although rect has been
    // written.
    rect->right = Clamp(std::max(left, right));
    rect->top = Clamp(top);
    rect->bottom = Clamp(top + height);
    return rect->right > rect->left ? 1 : 0;
}

// Writes row and tabIndex only on success. The row returned is the detail's row, without the
// column's row offset.
int HitTestItem(LXInstance* instance, int32_t x, int32_t y, int32_t* row, int* tabIndex) {
    TableData* table = instance->tableData;
    int32_t count = Count(instance);
    if (count <= 0 || table->firstVisibleRow < 0 || table->tabObjects == nullptr) return 0;
    int32_t hit = -1;
    RECT band{};
    // lastVisibleRow is capped at the last existing row. Top is inside and bottom outside, so a y
    // on the border of two adjoining rows belongs to the lower one.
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
    // Only the first tab stop under the point is considered: when it is protected or its data row
    // does not exist, the answer is 0 even if another item lies beneath.
    if (hit + RowOffsetOf(column) >= count || !ItemTakesFocus(instance, column, hit)) return 0;
    *row = hit;
    *tabIndex = i;
    return 1;
}

// clickedRow and clickedObject are reset first, so an early return leaves no earlier click behind.
// A null result with a nonzero clickedRow means that a row was hit but no object in it.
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
        // Labels can stand side by side, so the whole cell is tested; in other styles y alone
        // decides the row.
        if (labels) {
            if (GetLabelCellRect(instance, &cell, r) != 0 && PtInRect(&cell, POINT{x, y})) hit = r;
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
    // GetObjectRectInRow refuses rows outside the visible range, so the range is stretched to take
    // in a partly shown row. It must be put back before leaving; do not add a return in between.
    table->lastVisibleRow = std::max(savedLast, hit);
    // An item that can take the focus wins, the first in tab order; then
    // any object in band order, drawing objects (which never take the
    // focus) after all others.
    GobDefinition* found = nullptr;
    int tab = TabStopAt(instance, hit, x, y, false, true);
    if (tab >= 0 && ItemTakesFocus(instance, static_cast<const ColumnDefinition*>(table->tabObjects[tab]), hit))
        found = table->tabObjects[tab];
    BandDefinition* band = instance->detailBand;
    // A protected column refused above can still be found here, because this walk does not ask
    // about focus. Pass 0 takes the non-drawing objects and pass 1 the drawing ones.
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
            if (PtInRect(&r, POINT{x, y})) found = g;
        }
    }
    table->lastVisibleRow = savedLast;
    // Moves the 1-based row to the item's data row: hit 4 with a row offset of 2 gives 5 + 2 = 7.
    // Label reports keep the label's own row.
    if (found != nullptr && instance->presentationStyle != lxStyleLabel) instance->clickedRow += RowOffsetOf(found);
    instance->clickedObject = found;
    return found;
}

// Leaves clickedObject as it was; only clickedRow is cleared.
OleGobDefinition* HitTestBandOleObject(LXInstance* instance, int32_t x, int32_t y) {
    instance->clickedRow = 0;
    // The foreground is drawn over the background: its objects come first.
    for (BandDefinition* band : {instance->foregroundBand, instance->backgroundBand}) {
        for (GobDefinition* g = band != nullptr ? band->firstGob : nullptr; g != nullptr; g = g->next) {
            if (g->kind != gobOle) continue;
            auto* object = static_cast<OleGobDefinition*>(g);
            // Either a site or nonempty stored data is enough; an empty OLE object is passed over,
            // so one behind it can still be found.
            const bool holdsObject =
                object->siteCount > 0 || (object->objectData != nullptr && object->objectData->count > 0);
            if (!holdsObject || (object->oleFlags & oleGobClosing) != 0) continue;
            if (object->visible != nullptr && EvalAttrLong(instance, object->visible) == 0) continue;
            RECT r{};
            GetBandObjectRect(instance, object, &r);
            if (PtInRect(&r, POINT{x, y})) return object;
        }
    }
    return nullptr;
}

int GetEditControlRect(LXInstance* instance, RECT* rect) {
    if (instance == nullptr || rect == nullptr || instance->Flag2(lxFlag2Printing)) return 0;
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    if (object == nullptr || instance->Flag2(lxFlag2PrintPreview) || !HasColumnObjects(instance) ||
        !instance->Flag2(lxState2HasFocus)) {
        return 0;
    }
    uint32_t style = object->editStyle & colStyleMask;
    bool gridLike = instance->presentationStyle == lxStyleGrid || instance->presentationStyle == lxStyleCrosstab ||
                    instance->presentationStyle == lxStyleGridTree;
    // In grid-like styles only edit masks get past this point and the style test after it.
    if (gridLike && (style == colStyleEdit || style == colStyleInkEdit)) return 0;
    // Check boxes, radio buttons and the drop-down styles place their own
    // editor through their presenters, which this build does not carry.
    if (style != colStyleEdit && style != colStyleInkEdit && style != colStyleEditMask) return 0;
    if (!EditableHere(object, style)) return 0;
    TableData* table = instance->tableData;
    RECT item{};
    // visibleOnly is false, so a current row scrolled out of the visible range still gets its
    // rectangle. The caller's rect stays untouched when this fails.
    if (GetItemScreenRect(instance, &item, table->currentRow, TabIndexOf(table, object), false) == 0) return 0;
    *rect = {item.left - 1, item.top - 1, item.right + 1, item.bottom + 1};
    return 1;
}
