// The mouse gestures that make the object selection: a press starts or
// adds a range, a move extends it over the objects its rectangle meets, the
// release keeps it, and a grid header click selects a whole column.
#include "control/selection_gestures.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/instance.h"
#include "data/eval_row_scope.h"
#include "definition/band_definition.h"
#include "definition/object_names.h"
#include "definition/report_walk.h"
#include "definition/selection_list.h"
#include "expression/attr_eval.h"
#include "objects/gob.h"
#include "paint/hit_test.h"
#include "paint/report_geometry.h"
#include "platform/shr/pool.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "styles/grid_columns.h"

namespace {

int32_t HeaderPixels(const LXInstance* instance) {
    return instance->detailBand != nullptr ? instance->detailBand->windowTop : 0;
}

// The pane's horizontal offset that turns a window x into a report x.
int32_t PaneOffsetX(const LXInstance* instance, bool rightPane) {
    if (!rightPane) return instance->hScrollPosition;
    // The right pane starts past the split bar, so the split and the frame allowance come off its
    // own scroll position. With a position of 500, a split at 200 and a frame of 4, the offset is
    // 500 - 5 - 200 = 295, and window x 205 becomes 500.
    return instance->hScrollPosition2 - GetSystemMetrics(SM_CXFRAME) * 5 / 4 - instance->hSplitPosition;
}

// Offers each column and computed field of the detail band to the range:
// the first row of the range whose rectangle of the object meets the
// range's rectangle selects it.
void SelectObjectsInRange(LXInstance* instance, SelectionRange* range) {
    if (instance->detailBand == nullptr) return;
    // A drag may run up or to the left of its anchor, so the corners are sorted before rectangles
    // are compared.
    RECT area{std::min(range->anchorX, range->currentX), std::min(range->anchorY, range->currentY),
              std::max(range->anchorX, range->currentX), std::max(range->anchorY, range->currentY)};
    const int32_t low = RangeLowRow(*range);
    const int32_t high = RangeHighRow(*range);
    if (instance->gridColumns != nullptr) {
        // A grid gathers its columns by their cells.
        std::vector<GobDefinition*> columns;
        GridColumnsInRect(instance, area, &columns, low, high);
        for (GobDefinition* o : columns) {
            if (IsSelectableObject(o)) AppendSelectionObject(instance->pool, range, o);
        }
        return;
    }
    for (GobDefinition* o = instance->detailBand->firstGob; o != nullptr; o = o->next) {
        if (!IsSelectableObject(o)) continue;
        {
            // Visibility is evaluated once, in the range's first row, and decides for the object
            // in every row of the range.
            EvalRowScope scope(instance, range->firstRow);
            if (o->visible != nullptr && EvalAttrLong(instance, o->visible) == 0) continue;
        }
        for (int32_t row = low; row <= high; ++row) {
            // ObjectRect takes no row, so the scope has to be set for this row before the
            // rectangle is asked for.
            EvalRowScope scope(instance, row);
            RECT r = ObjectRect(instance, o, 0);
            // Rectangles that only touch do not meet: a click selects nothing.
            if (std::max(r.left, area.left) < std::min(r.right, area.right) &&
                std::max(r.top, area.top) < std::min(r.bottom, area.bottom)) {
                AppendSelectionObject(instance->pool, range, o);
                break;
            }
        }
    }
}

void UpdateReportWindow(LXInstance* instance) {
    if (instance->window != nullptr) ::UpdateWindow(instance->window);
}

}  // namespace

int StartSelection(LXInstance* instance, int32_t x, int32_t y) {
    if (instance == nullptr) return 1;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Shift alone extends the last range. Shift together with Ctrl falls through and adds a new
    // range, as Ctrl alone does.
    if (instance->selection != nullptr && instance->selection->count > 0 && shift && !ctrl) {
        ExtendSelection(instance, x, y);
        return 1;
    }
    if (!ctrl) ResetSelectionList(instance);
    shPool* pool = instance->pool;
    bool madeList = false;
    if (instance->selection == nullptr) {
        instance->selection = NewSelectionList(pool);
        if (instance->selection == nullptr) return 1;
        // Remembers that the list was made here, so that a failure below removes this list but
        // leaves one that held earlier ranges.
        madeList = true;
    }
    auto* range = static_cast<SelectionRange*>(shPoolAllocZero(pool, sizeof(SelectionRange)));
    // The list takes over the range only when the append succeeds; until then it has to be freed
    // here.
    if (range == nullptr || !AppendSelectionRange(pool, instance->selection, range)) {
        FreeSelectionRange(pool, range);
        if (madeList) {
            FreeSelectionList(pool, instance->selection);
            instance->selection = nullptr;
        }
        return 1;
    }
    const bool split = (instance->creationStyle & lxCreateSplit) != 0 && instance->hSplitPosition > 0;
    range->rightPane = split && x >= instance->hSplitPosition ? 1 : 0;
    range->anchorX = range->currentX = x + PaneOffsetX(instance, range->rightPane != 0);
    // Window y becomes a y counted from the top of the detail rows: y 100, scrolled by 200, with
    // the band at 40 gives 260.
    range->anchorY = range->currentY = y + instance->vScrollPosition - HeaderPixels(instance);
    int32_t row = RowAtPoint(instance, x, y);
    // A press on no row starts from the first visible row, or from row 0 when there is none, so
    // the range begins with a usable row.
    if (row < 0 || row >= SelectionRowCount(instance)) {
        row = instance->tableData != nullptr ? std::max(instance->tableData->firstVisibleRow, 0) : 0;
    }
    range->firstRow = range->currentRow = row;
    // Earlier ranges take the pane of the newest one, so the selection never mixes both sides of
    // the split.
    for (int32_t i = 0; i < instance->selection->count; ++i) instance->selection->ranges[i]->rightPane = range->rightPane;
    // Anchor and current point are still equal here. Outside a grid the rectangle is therefore
    // empty, and objects are gathered only once the mouse moves.
    ExtendSelection(instance, x, y);
    return 1;
}

void ExtendSelection(LXInstance* instance, int32_t x, int32_t y) {
    if (instance == nullptr || instance->selection == nullptr || instance->selection->count == 0) return;
    SelectionRange* range = instance->selection->ranges[instance->selection->count - 1];
    // The range is repainted before the change and again after it; without the first call the
    // marks of objects that drop out could stay on the screen.
    RepaintSelectionRange(instance, *range);
    // The objects are gathered afresh on each move, so a rectangle that shrinks also loses
    // objects.
    DropSelectionObjects(instance->pool, range);
    range->currentX = x + PaneOffsetX(instance, range->rightPane != 0);
    range->currentY = y + instance->vScrollPosition - HeaderPixels(instance);
    int32_t row = RowAtPoint(instance, x, y);
    // Off the rows the last valid row is kept, while the rectangle still follows the pointer.
    if (row >= 0 && row < SelectionRowCount(instance)) range->currentRow = row;
    SelectObjectsInRange(instance, range);
    RepaintSelectionRange(instance, *range);
    UpdateReportWindow(instance);
}

void EndSelection(LXInstance* instance) {
    if (instance == nullptr || instance->selection == nullptr) return;
    const SelectionList* list = instance->selection;
    bool any = false;
    // One range with objects is enough to keep the list; only when all are empty is the selection
    // reset.
    for (int32_t i = 0; i < list->count && !any; ++i) any = list->ranges[i]->objectCount > 0;
    if (any) {
        NormaliseSelection(instance);
    } else {
        ResetSelectionList(instance);
    }
}

// Builds the wanted selection as text and hands it to SetSelectionListText, instead of editing the
// ranges one by one. Entries are joined with semicolons, and each holds first row, last row and
// names.
void SelectGridColumnByHeader(LXInstance* instance, GobDefinition* column) {
    GridColumnList* list = instance != nullptr ? instance->gridColumns : nullptr;
    if (list == nullptr || column == nullptr) return;
    // The entry refers to the column by name, so nothing is selected if no name can be made.
    if (column->name == nullptr && MakeObjectName(instance, column, nullptr) == nullptr) return;
    const int32_t rows = SelectionRowCount(instance);
    auto indexOf = [list](const GobDefinition* o) {
        for (int i = 0; i < list->count; ++i)
            if (list->At(i) == o) return i;
        return -1;
    };
    // Rows count from 1 in the text: 25 rows give "1/25/" followed by the column's name.
    std::u16string entry = u"1/";
    for (char c : std::to_string(rows)) entry.push_back(char16_t(c));
    entry += u"/";
    AppendSelectionObjectName(&entry, column);
    SelectionList* current = instance->selection;
    std::u16string text;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (current == nullptr || current->count == 0 || rows == 0) {
        text = entry;
    } else if (shift) {
        // The first range spans every row; its first column anchors the
        // run of columns up to the clicked one.
        SelectionRange* first = current->ranges[0];
        // The first range is widened before the list is turned into text below, so the text
        // already carries the full span of rows.
        first->firstRow = 0;
        first->currentRow = rows - 1;
        int anchor = first->objectCount > 0 ? indexOf(first->objects[0]) : -1;
        int clicked = indexOf(column);
        // If the first selected object is not a column of this grid, the run shrinks to the
        // clicked column alone.
        if (anchor < 0) anchor = clicked;
        text = GetSelectionListText(instance) + u";" + entry;
        // The run goes from the lower to the higher index, so the click may lie on either side:
        // anchor 4 and clicked 2 add columns 2, 3 and 4. The test of i ends the loop at once when
        // neither was found and both are -1.
        for (int i = std::min(anchor, clicked); i <= std::max(anchor, clicked) && i >= 0; ++i) {
            if (GobDefinition* o = list->At(i)) {
                text += u"/";
                AppendSelectionObjectName(&text, o);
            }
        }
    } else if (ctrl) {
        // The present ranges are kept by writing them out ahead of the new entry, since the text
        // passed below describes the whole selection.
        text = GetSelectionListText(instance) + u";" + entry;
    } else {
        text = entry;
    }
    SetSelectionListText(instance, text.c_str());
    UpdateReportWindow(instance);
}
