/*
 * Turns mouse input over the header bands into column moves and resizes, and answers geometry
 * questions about the grid columns for drawing, hit testing and scrolling. Hovering stores the
 * column and the kind of drag in the instance's GridColumnList; a press starts tracking, mouse
 * moves redraw inverted feedback, and the release erases it and applies the result.
 * GridHeaderCursor must therefore run before GridMouseDown, which starts from the stored
 * dragIndex. Columns are kept in report pixels and converted to window pixels per pane.
 */
#include "styles/grid_interaction.h"

#include <algorithm>

#include "core/window_codes.h"
#include "core/report_workers.h"
#include "core/wait_cursor.h"
#include "data/buffer.h"
#include "data/notify.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/units.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/text.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "styles/grid_columns.h"
#include "styles/grid_header_select.h"

namespace {


bool Printing(const LXInstance* in) {
    return in->Flag2(lxFlag2Printing);
}

bool Previewing(const LXInstance* in) {
    return in->Flag2(lxFlag2PrintPreview);
}

GridColumnList* ListOf(const LXInstance* in) {
    return in != nullptr ? in->gridColumns : nullptr;
}

int32_t Pixels(LXInstance* in, AttrExpr** slot) {
    return slot != nullptr && *slot != nullptr ? EvalAttrLong(in, *slot) : 0;
}

int32_t ColumnWidth(LXInstance* in, const GridColumnList* list, int index) {
    return GetGridColumnWidth(in, list->At(index));
}

bool InRightPane(const LXInstance* in, int x) {
    return in->hSplitPosition > 0 && x > in->hSplitPosition;
}

// The window x of a report x in a pane, and back.
int32_t ToWindow(const LXInstance* in, bool rightPane, int32_t x) {
    return ObjectXToWindow(in, rightPane, x, false);
}

int32_t ToReport(const LXInstance* in, bool rightPane, int32_t windowX) {
    return windowX - ObjectXToWindow(in, rightPane, 0, false);
}

// The header bands' extent in the window.
bool InHeaderArea(LXInstance* in, int y) {
    if (in->root == nullptr || in->root->firstHeader == nullptr || in->headerBands == nullptr) {
        return false;
    }
    int32_t top = ObjectYToWindow(in, in->headerBands, 0, false);
    int32_t height = in->root->firstHeader->SumListHeights(in);
    return y >= top && y < top + height;
}

bool IsHeaderBand(const LXInstance* in, const BandDefinition* band) {
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        if (b == band) return true;
    }
    return false;
}

bool MultiRowHeader(const LXInstance* in) {
    return in->headerBands != nullptr && in->headerBands->next != nullptr;
}

void DrawVertical(HDC dc, int32_t x, int32_t top, int32_t bottom) {
    MoveToEx(dc, x, top, nullptr);
    LineTo(dc, x, bottom);
}

// The drop marker: a vertical line with a short stroke across each end.
void DrawMarker(HDC dc, int32_t x, int32_t height, int32_t penWidth) {
    DrawVertical(dc, x, 0, height);
    int32_t half = GetSystemMetrics(SM_CXSIZE) / 2;
    MoveToEx(dc, x - half, penWidth / 2, nullptr);
    LineTo(dc, x + half, penWidth / 2);
    MoveToEx(dc, x - half, height - penWidth / 2, nullptr);
    LineTo(dc, x + half, height - penWidth / 2);
}

bool TreeStyle(const LXInstance* in) {
    return in->presentationStyle == lxStyleTree || in->presentationStyle == lxStyleGridTree;
}

void Repaint(LXInstance* in) {
    if (in->window != nullptr && !in->IsWindowless()) {
        InvalidateRect(in->window, nullptr, TRUE);
        UpdateWindow(in->window);
    }
}

// Resizes the drag column to the feedback x.
void ResizeDragColumn(LXInstance* in, GridColumnList* list) {
    LXCursor wait;
    int index = list->dragIndex;
    GobDefinition* column = list->At(index);
    if (column == nullptr) return;
    int32_t newX = ToReport(in, list->rightPane != 0, list->feedbackX);
    int32_t x = GetGridColumnX(in, column);
    int32_t width = GetGridColumnWidth(in, column);
    int32_t delta = 0;
    if (newX < x) {
        // Dragged left of its start: the column closes.
        if (index > 0) {
            // Closing pulls the right edge back to the previous column's, gap included: previous
            // ends at 102, this one is at 104 and 50 wide, so delta is 102 - 154 = -52 and a next
            // column at 156 lands at 104.
            GobDefinition* previous = list->At(index - 1);
            delta = GetGridColumnX(in, previous) + GetGridColumnWidth(in, previous) - (x + width);
        } else {
            // The first column has no left neighbour. At x 2 and width 50 delta is -52 and the
            // next column moves from 54 to 2; in the tree styles it is -48, which leaves the
            // column 2 wide.
            delta = TreeStyle(in) ? 2 - width : -(x + width);
        }
    } else {
        delta = newX - (x + width);
    }
    if (delta < 0 && width == 0) return;
    in->stateFlags |= lxStateDefinitionModified;
    bool headerRows = MultiRowHeader(in);
    int32_t memberDelta = delta;
    for (GobDefinition* m : list->entries[size_t(index)].members) {
        // With several header rows a text may span columns, so the overlap test below resizes it;
        // changing it here as well would apply delta twice.
        if (headerRows && m->kind == gobText && IsHeaderBand(in, m->band)) continue;
        GridMemberSlots slots = GridSlotsOf(m);
        if (slots.width == nullptr || *slots.width == nullptr) continue;
        int32_t old = Pixels(in, slots.width);
        int32_t fresh = old + memberDelta;
        // Widths stop at 0. The reduced memberDelta also applies to the members after this one,
        // while delta stays as it was for the shift: width 50 with -52 becomes 0 and the later
        // columns still move 52.
        if (fresh < 0) {
            memberDelta = -old;
            fresh = 0;
        }
        SetGridConstant(in, slots.width, fresh);
    }
    if (headerRows) {
        // Header texts stand over the columns they span: each one over the
        // column's range takes the change.
        for (BandDefinition* band = in->headerBands; band != nullptr; band = band->next) {
            for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
                GridMemberSlots slots = GridSlotsOf(o);
                if (o->kind != gobText || slots.x == nullptr || slots.width == nullptr) continue;
                // Nothing has been shifted yet, so x and width still give the column's old range.
                // Touching edges do not count: over a column from 104 to 154, a text from 20 to
                // 104 is left alone and one from 20 to 154 takes delta.
                int32_t ox = Pixels(in, slots.x), ow = Pixels(in, slots.width);
                if (ox < x + width && ox + ow > x) {
                    SetGridConstant(in, slots.width, std::max<int32_t>(ow + delta, 0));
                }
            }
        }
    }
    ShiftGridColumns(in, delta, index + 1, list->total());
    if (Previewing(in)) list->Arrange(false);
    in->reportWidth += PixelsToUnitsX(in, delta);
    CurrentReportWorkers().LayoutBands(in, in->clientWidth, in->clientHeight);
    NotifyOwner(in, evLayoutChanged);
    NotifyOwner(in, evGridLayoutChanged);
    Repaint(in);
}

}  // namespace

int AreGridLinesVisible(const LXInstance* in) {
    if (ListOf(in) == nullptr) return 0;
    bool paged = Printing(in) || Previewing(in);
    switch (in->gridLines) {
    case 0: return 1;
    case 2: return paged ? 0 : 1;
    case 3: return paged ? 1 : 0;
    default: return 0;
    }
}

COLORREF GridLineColor(const LXInstance* in, COLORREF background) {
    if (Printing(in)) return 0;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    return background == face ? GetSysColor(COLOR_BTNSHADOW) : face;
}

int32_t GridLineInset(const LXInstance* in) {
    return Previewing(in) ? 1 : Printing(in) ? 5 : 2;
}

int IsFreeFormProcessing(const LXInstance* in) {
    return in->IsGridLikeStyle() ? 0 : 1;
}

int32_t GetGridColumnX(LXInstance* in, GobDefinition* object) {
    return object != nullptr ? Pixels(in, GridSlotsOf(object).x) : 0;
}

int32_t GetGridColumnWidth(LXInstance* in, GobDefinition* object) {
    return object != nullptr ? Pixels(in, GridSlotsOf(object).width) : 0;
}

int32_t GridColumnWindowX(LXInstance* in, int index, bool rightPane) {
    GridColumnList* list = ListOf(in);
    return list != nullptr ? ToWindow(in, rightPane, GetGridColumnX(in, list->At(index))) : 0;
}

int32_t GridRightEdge(LXInstance* in, bool rightPane) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || list->count == 0 || AreGridLinesVisible(in) == 0) return 0;
    bool paged = Printing(in) || Previewing(in);
    int last = list->count - 1;
    if (paged) {
        // The last column that starts on the page.
        int32_t pageRight = GetPrintableWidth(in);
        while (last > 0 && GridColumnWindowX(in, last, rightPane) >= pageRight) --last;
    }
    int32_t right = GridColumnWindowX(in, last, rightPane) + ColumnWidth(in, list, last);
    right = std::min<int32_t>(right, in->clientWidth);
    if (right < 0) right = paged ? 0 : in->clientWidth;
    return right;
}

GobDefinition* GridColumnAtPoint(LXInstance* in, int32_t row, int x, int y) {
    GridColumnList* list = ListOf(in);
    TableData* table = in != nullptr ? in->tableData : nullptr;
    if (list == nullptr || table == nullptr || row < 0 || row >= GetRowCount(table, bufferPrimary)) return nullptr;
    RECT rc{};
    if (GetRowRect(in, &rc, row) == 0) return nullptr;
    int32_t tolerance = in->Flag2(lxFlag2SelectedMouse) ? 3 : 0;
    if (y < rc.top + tolerance || y > rc.bottom - tolerance) return nullptr;
    bool rightPane = InRightPane(in, x);
    GobDefinition* hit = nullptr;
    for (int i = 0; i < list->count && hit == nullptr; ++i) {
        int32_t left = GridColumnWindowX(in, i, rightPane);
        int32_t width = ColumnWidth(in, list, i);
        if (width - 2 * tolerance < 0 && i != 0) continue;
        if (left + tolerance <= x && x <= left + width - tolerance) hit = list->At(i);
    }
    if (hit == nullptr) return nullptr;
    GobDefinition* clicked = in->clickedObject;
    // The geometry alone does not decide: the clicked object must be a column that is a tab stop,
    // unless the instance is a drop-down child, or nothing was clicked and the hit is a compute.
    bool inTabOrder = clicked != nullptr && clicked->kind == gobColumn &&
                      static_cast<ColumnDefinition*>(clicked)->tabSequence != colNoTabStop;
    bool dropDownChild = (in->creationStyle & LXS_DROPDOWNCHILD) != 0;
    if (inTabOrder || dropDownChild || (clicked == nullptr && hit->kind == gobCompute)) return hit;
    return nullptr;
}

// Besides choosing the cursor this prepares the drag: it stores pane, kind and column for
// GridMouseDown. During tracking it must leave them alone, or the drag would switch columns under
// the mouse.
HCURSOR GridHeaderCursor(LXInstance* in, int x, int y) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || AreGridLinesVisible(in) == 0) return nullptr;
    if (list->tracking != 0) return list->moving != 0 ? nullptr : in->resizeCursor;
    if (!InHeaderArea(in, y)) {
        list->dragIndex = -1;
        return nullptr;
    }
    bool rightPane = InRightPane(in, x);
    list->rightPane = rightPane ? 1 : 0;
    list->moving = 0;
    int32_t tolerance = GetSystemMetrics(SM_CXFRAME);
    int boundary = -1;
    int32_t boundaryRight = 0;
    for (int i = 0; i < list->count; ++i) {
        int32_t width = ColumnWidth(in, list, i);
        // The first column stays reachable at width 0, so that its right edge can be pulled open.
        if (width <= 0 && i != 0) continue;
        int32_t left = GridColumnWindowX(in, i, rightPane);
        int32_t right = left + width;
        // With a tolerance of 4, a column from 100 to 180 has its inside from 104 to 175 and its
        // right boundary from 176 to 183. A column no wider than two tolerances has no inside and
        // can only be resized.
        if (width > 2 * tolerance && x >= left + tolerance && x < right - tolerance) {
            if (in->Flag3(lxFlag3GridColumnsMovable)) {
                list->dragIndex = int16_t(i);
                list->dropSlot = int16_t(i);
                list->moving = 1;
            } else {
                list->dragIndex = -1;
            }
            return nullptr;
        }
        if (x >= right - tolerance && x < right + tolerance) {
            boundary = i;
            boundaryRight = right;
            break;
        }
    }
    if (boundary < 0) {
        list->dragIndex = -1;
        return nullptr;
    }
    if (x >= boundaryRight) {
        // Right of the line the hidden columns that follow it come first,
        // so that the last of them can be pulled open again.
        while (boundary + 1 < list->count && ColumnWidth(in, list, boundary + 1) == 0) ++boundary;
    }
    list->dragIndex = int16_t(boundary);
    return in->resizeCursor;
}

// Answers the slot before which a moved column goes, split at each column's middle: for column 3
// from 100 to 180, x 139 gives 3 and x 140 gives 4. Closed columns are skipped, and right of the
// last open one the answer is count. Without keepPane the drag may cross into the other pane.
int GridDropSlotAtX(LXInstance* in, int x, bool keepPane) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr) return 0;
    if (!keepPane) list->rightPane = InRightPane(in, x) ? 1 : 0;
    bool rightPane = list->rightPane != 0;
    for (int i = 0; i < list->count; ++i) {
        int32_t width = ColumnWidth(in, list, i);
        if (width <= 0) continue;
        int32_t left = GridColumnWindowX(in, i, rightPane);
        if (left + width >= x) return x >= left + width / 2 ? i + 1 : i;
    }
    return list->count;
}

// Slot s lies at the right edge of column s - 1 in the pane stored in the list, so that pane must
// not change between drawing a marker and erasing it.
int32_t GridBoundaryX(LXInstance* in, int slot) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || slot <= 0 || list->count == 0) return 0;
    int index = std::min(slot - 1, list->count - 1);
    return GridColumnWindowX(in, index, list->rightPane != 0) + ColumnWidth(in, list, index);
}

// Both raster modes undo themselves when the same shape is drawn twice, so feedback is erased by
// drawing it again at the same place. A feedbackX below 0 means there is none to erase. With
// eraseOnly the stored position stays, because ApplyGridColumnChanges reads it afterwards.
void TrackGridColumnDrag(LXInstance* in, int x, bool eraseOnly) {
    GridColumnList* list = ListOf(in);
    if (x < 0 || list == nullptr) return;
    bool moving = list->moving != 0;
    // The press on a column's header (nothing drawn yet) selects the whole
    // column.
    if (moving && list->feedbackX < 0) {
        if (GobDefinition* column = list->DragColumnObject()) {
            SelectGridColumnOfHeader(in, column);
            // The installed callback may destroy the instance, so this test comes before any
            // further use of it.
            if (!IsLiveInstance(in)) return;
        }
    }
    // keepPane is true here because the old marker still has to be erased in its own pane. An
    // unchanged slot needs no redraw.
    if (moving && !eraseOnly && GridDropSlotAtX(in, x, true) == list->dropSlot) return;
    HWND window = in->window;
    HDC dc = window != nullptr ? GetDC(window) : nullptr;
    if (dc == nullptr) {
        if (!eraseOnly) {
            if (moving) list->dropSlot = int16_t(GridDropSlotAtX(in, x, false));
            list->feedbackX = x;
        }
        return;
    }
    int32_t height = in->clientHeight;
    int32_t penWidth = GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXBORDER);
    HPEN pen = nullptr;
    HGDIOBJ oldPen = nullptr;
    int oldMode = 0;
    if (moving) {
        pen = CreatePen(PS_INSIDEFRAME, penWidth, RGB(0xC1, 0xC1, 0xC1));
        oldPen = SelectObject(dc, pen);
        oldMode = SetROP2(dc, R2_NOTXORPEN);
    } else {
        oldMode = SetROP2(dc, R2_NOT);
    }
    if (list->feedbackX >= 0) {
        if (moving) {
            // Must come before dropSlot and the pane change below, since the marker's place is
            // worked out from both.
            DrawMarker(dc, GridBoundaryX(in, list->dropSlot), height, penWidth);
        } else {
            DrawVertical(dc, list->feedbackX, 0, height);
        }
    }
    if (!eraseOnly) {
        if (moving) {
            list->dropSlot = int16_t(GridDropSlotAtX(in, x, false));
            DrawMarker(dc, GridBoundaryX(in, list->dropSlot), height, penWidth);
        } else {
            DrawVertical(dc, x, 0, height);
        }
        list->feedbackX = x;
    }
    SetROP2(dc, oldMode);
    if (pen != nullptr) {
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    ReleaseDC(window, dc);
}

// A move needs only dropSlot; a resize also needs a recorded feedback position and changes nothing
// without one.
void ApplyGridColumnChanges(LXInstance* in) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || !list->HasDragColumn()) return;
    if (list->moving != 0) {
        if (list->MoveColumn() != 0) {
            in->stateFlags |= lxStateDefinitionModified;
            NotifyOwner(in, evLayoutChanged);
        }
        return;
    }
    if (list->feedbackX < 0) return;
    ResizeDragColumn(in, list);
}

// Moves the entries from first up to but not including end, cut to those that exist. It uses
// SetGridAttribute because SetGridConstant would drop an expression behind an x.
void ShiftGridColumns(LXInstance* in, int32_t delta, int first, int end) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || delta == 0) return;
    end = std::min<int>(end, list->total());
    for (int i = std::max(first, 0); i < end; ++i) {
        for (GobDefinition* m : list->entries[size_t(i)].members) {
            GridMemberSlots slots = GridSlotsOf(m);
            if (slots.x == nullptr || *slots.x == nullptr) continue;
            SetGridAttribute(in, slots.x, Pixels(in, slots.x) + delta);
            // A line's width slot is its x2; without moving it too the line would stretch or
            // shrink by delta.
            if (slots.isLine && slots.width != nullptr && *slots.width != nullptr) {
                SetGridAttribute(in, slots.width, Pixels(in, slots.width) + delta);
            }
        }
    }
}

// Answers how far to scroll from the present position, negative to the left, preferring a column
// start at the pane's left edge; amount is the caller's own step, used when no column start suits.
// The searches go by index, so the entries must be in the order of x.
int32_t GridColumnScrollDelta(LXInstance* in, int code, bool rightPane, int32_t amount) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr) return 0;
    int32_t pos = rightPane ? in->hScrollPosition2 : in->hScrollPosition;
    int32_t width = rightPane ? in->clientWidth - in->hSplitPosition : (in->hSplitPosition > 0 ? in->hSplitPosition
                                                                                                : in->clientWidth);
    int32_t unit = std::max<int32_t>(in->hScrollStep, 1);
    int count = list->count;
    auto x = [&](int i) { return GetGridColumnX(in, list->At(i)); };
    auto w = [&](int i) { return ColumnWidth(in, list, i); };
    // Puts column i at the pane's left edge with its 2-pixel gap: at pos 300 a column at 402 gives
    // 100. Column 0 goes right back to position 0.
    auto target = [&](int i) { return i == 0 ? -pos : x(i) - pos - 2; };
    switch (code) {
    case 0: {  // line left
        if (pos == 0) return 0;
        int found = -1;
        for (int i = 0; i < count; ++i) {
            if (w(i) > 0 && x(i) < pos) found = i;
        }
        // Snaps only when the column start is near: with unit 10 and pos 300, a column at 290 is
        // 12 away and gives -12, one at 250 is 52 away and gives amount.
        if (found < 0 || pos - (x(found) - 2) > 2 * unit) return amount;
        return target(found);
    }
    case 1: {  // line right
        for (int i = 0; i < count; ++i) {
            if (w(i) > 0 && x(i) - 2 > pos) return x(i) - 2 - pos <= 2 * unit ? target(i) : amount;
        }
        int last = count - 1;
        if (last < 0) return 0;
        int32_t right = x(last) + w(last);
        if (right <= pos + width) return 0;
        return std::min(amount, right + 2 - (pos + width));
    }
    case 2: {  // page left
        if (pos == 0) return 0;
        int32_t goal = std::max(pos - width, 0);
        for (int i = 0; i < count; ++i) {
            if (w(i) <= 0 || x(i) + w(i) <= goal) continue;
            // A column that reaches from the goal up to the present position fills the page, so
            // the plain step moves within it.
            if (x(i) + w(i) + 2 >= pos) return amount;
            if (x(i) == goal + 2) return target(i);
            // The column is cut at the goal, so the next one is taken: pos 500, width 300, goal
            // 200, column 150 to 250 and next at 252 give -250.
            return i + 1 < count ? target(i + 1) : target(i);
        }
        return amount;
    }
    case 3: {  // page right
        int found = -1;
        for (int i = 0; i < count; ++i) {
            if (w(i) > 0 && x(i) < pos + width) found = i;
        }
        if (found < 0) return 0;
        int32_t right = x(found) + w(found);
        bool inside = right <= pos + width;
        if (found == count - 1 && inside) return 0;
        // The last column to start in view becomes the first one if it is cut, otherwise its
        // successor does: at pos 0 and width 300 a column from 202 to 342 gives 200.
        if (x(found) > pos + 2) {
            return inside && found + 1 < count ? target(found + 1) : target(found);
        }
        if (right + 2 >= pos + 2 * width) return amount;
        if (right > pos + width || right < pos + width - 2) return right - (pos + width) + 2;
        return found + 1 < count ? target(found + 1) : target(found);
    }
    case 6:  // leftmost
        for (int i = 0; i < count; ++i) {
            if (w(i) > 0) return target(i);
        }
        return 0;
    case 7: {  // rightmost
        for (int i = count - 1; i >= 0; --i) {
            // Puts the right edge of the last open column 2 pixels inside the pane.
            if (w(i) > 0) return x(i) + w(i) + 2 - (pos + width);
        }
        return -width + 2;
    }
    default: return 0;
    }
}

// Claims the press only if GridHeaderCursor left a column in dragIndex. Feedback is reset before
// the first TrackGridColumnDrag, because a stale position would make that call erase a line that
// is not there and skip selecting the column.
bool GridMouseDown(LXInstance* in, int x, int) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || !list->HasDragColumn() || CanResizeGridColumns(in) == 0) return false;
    list->BeginTracking();
    if (in->window != nullptr) {
        SetCapture(in->window);
        in->SetFlag2(lxState2MouseCaptured, true);
    }
    list->ResetFeedback();
    TrackGridColumnDrag(in, x, false);
    return true;
}

bool GridMouseMove(LXInstance* in, int x, int y, bool buttonDown) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || list->tracking == 0) return false;
    if (buttonDown) {
        TrackGridColumnDrag(in, x, false);
        return true;
    }
    // The button came up outside the window: the drag ends where it was.
    return GridMouseUp(in, x, y);
}

bool GridMouseUp(LXInstance* in, int x, int) {
    GridColumnList* list = ListOf(in);
    if (list == nullptr || list->tracking == 0) return false;
    if (in->Flag2(lxState2MouseCaptured)) {
        ReleaseCapture();
        in->SetFlag2(lxState2MouseCaptured, false);
    }
    list->ClearDragFlag();
    // Erasing comes before applying, since the marker's place follows from column positions that
    // the change alters. The applied position is the last one tracked, not the release point.
    TrackGridColumnDrag(in, x, true);
    ApplyGridColumnChanges(in);
    return true;
}
