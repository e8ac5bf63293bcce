/*
 * Lets the user drag row edges and objects with the mouse and writes the outcome into row geometry
 * or position attributes. FindSizingTarget records a sizing code, an object and a row for the
 * point under the mouse; BeginSizing reads these back without a hit test of its own and opens the
 * gesture; the Track functions move the feedback and the End functions apply the change. The
 * pointer state holds the code, the object and the drag flag, while the input state holds the row
 * and the details of the gesture. Feedback is drawn straight on the window with an inverting pen,
 * so each shape must be drawn a second time, unchanged, to remove it.
 */
#include "control/sizing_drag.h"

#include <string>

#include "control/input_state.h"
#include "control/report_input.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/notify.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "expression/position_value.h"
#include "objects/bitmap.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/line.h"
#include "objects/report_gob.h"
#include "paint/hit_test.h"
#include "platform/shr/image_cache.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// The report's pointer state (a spare one when memory is short).
LXPointerState& Target(LXInstance* in) {
    // Static, so that the reference handed out stays valid after the return.
    static LXPointerState spare{};
    LXPointerState* p = EnsurePointerState(in);
    if (p == nullptr) {
        // Zeroed on each failing call: what one caller wrote into the spare does not reach the
        // next one.
        spare = LXPointerState{};
        return spare;
    }
    return *p;
}

// Answers null without a table or primary buffer and for a row outside 0 to rowCount - 1, so a row
// of -1 ("no row") can be passed in. Callers have to test the result.
RowGeometry* GeometryOfRow(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    if (t == nullptr || t->primaryBuffer == nullptr || row < 0 || row >= t->primaryBuffer->rowCount) return nullptr;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

// Repaints the whole client area at once instead of waiting for the next paint message. The
// background is erased too, which also wipes any inverted feedback still on the window.
void Refresh(LXInstance* in) {
    if (in->window == nullptr) return;
    InvalidateRect(in->window, nullptr, TRUE);
    UpdateWindow(in->window);
}

// A horizontal line across the client area in NOT-XOR mode.
void InvertLine(LXInstance* in, int32_t y) {
    if (in->window == nullptr) return;
    HDC dc = GetDC(in->window);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(in->window, &client);
    // NOT-XOR undoes itself: the same line drawn twice gives the old pixels back, which is how
    // TrackRowResize removes its previous line.
    int old = SetROP2(dc, R2_NOTXORPEN);
    MoveToEx(dc, 0, y, nullptr);
    // LineTo leaves out its end point, so ending at client.right still covers the last pixel
    // column.
    LineTo(dc, client.right, y);
    SetROP2(dc, old);
    ReleaseDC(in->window, dc);
}

// The object kinds whose height follows the row: computed fields, and
// columns edited as edit, check box, radio buttons or ink edit.
bool FollowsRowHeight(const GobDefinition* object) {
    if (object->kind == gobCompute) return true;
    if (object->kind != gobColumn) return false;
    // The mask leaves the edit style bits alone; a column with none of the four styles tested
    // below keeps its fixed height.
    uint32_t style = static_cast<const ColumnDefinition*>(object)->editStyle & colStyleMask;
    return (style & (colStyleEdit | colStyleCheckbox | colStyleRadioButtons | colStyleInkEdit)) != 0;
}

// The first row resized: the objects of the detail band keep their
// distance from the row's bottom from now on.
void MakeHeightsFollowRows(LXInstance* in) {
    BandDefinition* band = in->detailBand;
    LXLorvantine* root = in->root;
    if (band == nullptr || root == nullptr) return;
    for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
        if (!FollowsRowHeight(r)) continue;
        LXGob* gob = root->FindGob(r);
        if (gob == nullptr) continue;
        GobAttrSlots slots = gob->Slots();
        // An object without a height attribute has nothing to replace.
        if (slots.height == nullptr) continue;
        // The row's height less the band's room around the object (above
        // and below it) keeps the object's gaps to the row's top and bottom.
        int32_t height = PositionUnits(in, *slots.height);
        // Example: an object 60 high in a band 80 high gets "60", a tab and "rowheight()-(20)".
        // Once rowheight() gives 120 for a row, the object is 100 high there and still 20 short of
        // the row.
        std::u16string text = RowHeightExpression(height, band->height - height);
        AttrExpr* holder = CompileReportExpression(in, text.c_str(), opHolderLong);
        // When the text does not compile, the object keeps the height it had.
        if (holder == nullptr) continue;
        holder->unitKind = exprUnitY;
        // The new holder goes into the slot before the old tree is freed, so the slot does not
        // point at freed memory in between.
        AttrExpr* old = *slots.height;
        *slots.height = holder;
        // Only a tree whose sharedMark is 0 is freed here; a marked one is left alone.
        if (old != nullptr && old->sharedMark == 0) FreeExprTree(in, old);
    }
}

// The object's rectangle in the window at the start of a drag.
RECT ObjectWindowRect(LXInstance* in, GobDefinition* object, int32_t row, int32_t startX) {
    // Stays all zero when the object has no gob in the report.
    RECT rc{};
    LXGob* gob = in->root != nullptr ? in->root->FindGob(object) : nullptr;
    if (gob == nullptr) return rc;
    // The four values are not used alike: the third is converted as a right edge, but the fourth
    // is added to the top as a height.
    int32_t bounds[4];
    gob->GetBounds(in, bounds);
    // The pane the drag began in (a split report's right pane lies right
    // of the split).
    bool rightPane = in->hSplitPosition > 0 && startX > in->hSplitPosition;
    rc.left = ObjectXToWindow(in, rightPane, bounds[0], false);
    rc.right = ObjectXToWindow(in, rightPane, bounds[2], false);
    int32_t top = bounds[1];
    // A detail object's top counts from the top of its row, so the row's own y is added. A row
    // without geometry adds nothing.
    if (object->band == in->detailBand) {
        const RowGeometry* g = GeometryOfRow(in, row);
        top += g != nullptr ? g->y : 0;
    }
    if (object->band == in->summaryBand) {
        rc.top = top;
    } else {
        rc.top = ObjectYToWindow(in, object->band, top, false);
    }
    rc.bottom = rc.top + bounds[3];
    return rc;
}

// Walks the band's chain and compares addresses. A null band holds no object, so callers need not
// check for bands the report does not have.
bool InBand(const BandDefinition* band, const GobDefinition* object) {
    for (const GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next)
        if (r == object) return true;
    return false;
}

// The object is still one of the report's (an object destroyed, or a label
// copy made again, during the drag is not touched: only addresses are
// compared).
bool ObjectStillThere(LXInstance* in, const GobDefinition* object) {
    // Without a root the answer is false, and ApplyDrag depends on that because it uses the root
    // unchecked.
    if (object == nullptr || in->root == nullptr) return false;
    // Header bands form a chain, the next five are single bands, and each group brings a header
    // and a trailer of its own.
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next)
        if (InBand(b, object)) return true;
    for (const BandDefinition* b :
         {in->detailBand, in->summaryBand, in->footerBand, in->backgroundBand, in->foregroundBand})
        if (InBand(b, object)) return true;
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next)
        if (InBand(g->header, object) || InBand(g->trailer, object)) return true;
    return false;
}

void DrawFeedback(LXInstance* in, const RECT& rc) {
    if (in->window == nullptr) return;
    HDC dc = GetDC(in->window);
    if (dc == nullptr) return;
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // The pen is drawn inside a rectangle that is larger than the object by the frame size. With a
    // frame of 8 and a border of 1, an object from x 100 to 200 gets a rectangle from 92 to 208
    // and a pen 7 wide, so the frame runs around the object and does not cover it.
    HPEN pen = CreatePen(PS_INSIDEFRAME, frame - GetSystemMetrics(SM_CXBORDER), RGB(0xC1, 0xC1, 0xC1));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush leaves the inside of the rectangle as it is; only the frame is inverted.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int old = SetROP2(dc, R2_NOTXORPEN);
    Rectangle(dc, rc.left - frame, rc.top - GetSystemMetrics(SM_CYFRAME), rc.right + frame,
              rc.bottom + GetSystemMetrics(SM_CYFRAME));
    SetROP2(dc, old);
    SelectObject(dc, oldBrush);
    // The pen has to be out of the device context before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(in->window, dc);
}

// Writes the moved edges into the object's position attributes.
void ApplyDrag(LXInstance* in, GobDefinition* object, const ObjectDragRecord& d) {
    // The distances in the record are start minus current, so each edge below is moved by
    // subtracting. The object must have passed ObjectStillThere, as it is read and written here.
    LXGob* gob = in->root->FindGob(object);
    if (gob == nullptr) return;
    // 1. The definition changed.
    in->stateFlags |= lxStateDefinitionModified;
    if (object->kind == gobBitmap) {
        auto* b = static_cast<BitmapDefinition*>(object);
        // The loaded image and its name are given up, and both pointers are cleared so that
        // nothing releases them a second time.
        shImageRelease(b->image);
        b->image = nullptr;
        if (b->imageName != nullptr) shPoolFree(in->pool, b->imageName);
        b->imageName = nullptr;
    } else if (object->kind == gobButton) {
        auto* b = static_cast<ButtonDefinition*>(object);
        shImageRelease(static_cast<shImageHandle>(b->cachedPicture));
        b->cachedPicture = nullptr;
    } else if (object->kind == gobCrosstab) {
        return;
    }
    // The record holds pixels, the position attributes hold report units. Signs are kept: a drag
    // to the right gives negative distances.
    const int32_t dl = PixelsToUnitsX(in, d.left), dr = PixelsToUnitsX(in, d.right);
    const int32_t dt = PixelsToUnitsY(in, d.top), db = PixelsToUnitsY(in, d.bottom);
    // 2 and 3. The new edges.
    if (object->kind == gobLine) {
        auto* line = static_cast<LineDefinition*>(object);
        // All four coordinates are read before one is written. Point 1 takes the left and top
        // distances, point 2 the right and bottom ones; in a move these are equal in pairs, so the
        // line keeps its length and slope.
        int32_t x1 = PositionUnits(in, line->x1), y1 = PositionUnits(in, line->y1);
        int32_t x2 = PositionUnits(in, line->x2), y2 = PositionUnits(in, line->y2);
        SetPositionUnits(in, &line->x1, x1 - dl);
        SetPositionUnits(in, &line->y1, y1 - dt);
        SetPositionUnits(in, &line->x2, x2 - dr);
        SetPositionUnits(in, &line->y2, y2 - db);
    } else {
        GobAttrSlots s = gob->Slots();
        // All four attributes are needed before the first is written, so an object is not left
        // half moved.
        if (s.x == nullptr || s.y == nullptr || s.width == nullptr || s.height == nullptr) return;
        int32_t x = PositionUnits(in, *s.x), y = PositionUnits(in, *s.y);
        int32_t w = PositionUnits(in, *s.width), h = PositionUnits(in, *s.height);
        // Works on edges and turns them back into a size afterwards. Example with x 100 and width
        // 50: the right handle pulled 20 to the right gives dr = -20, a right edge of 170 and a
        // width of 70. The left handle pulled 20 to the right gives dl = -20, x 120, the right
        // edge still 150 and a width of 30.
        int32_t newX = x - dl, newY = y - dt, newRight = x + w - dr, newBottom = y + h - db;
        bool keepsHeight = false;
        if (object->kind == gobReport) {
            // 4. A nested report that sizes itself keeps its y and height.
            keepsHeight = (object->flags & gobFlagHeightAutosize) != 0;
        }
        SetPositionUnits(in, s.x, newX);
        SetPositionUnits(in, s.width, newRight - newX);
        if (!keepsHeight) {
            SetPositionUnits(in, s.y, newY);
            SetPositionUnits(in, s.height, newBottom - newY);
        }
    }
    gob->InvalidateGeometry();
    // A nested report that sizes itself kept its y and height above, so only one with a fixed
    // height asks for the rows to be laid out again.
    if (object->kind == gobReport && (object->flags & gobFlagHeightAutosize) == 0)
        CurrentReportWorkers().ComputeRowLayout(in, true);
}

}  // namespace

// A tab parts the plain value from the expression. The brackets around the rest keep the text
// valid when it is negative: an object 90 high in a band of 80 gives "rowheight()-(-10)".
std::u16string RowHeightExpression(int32_t height, int32_t rest) {
    return text16::FromUtf8(std::to_string(height) + "\trowheight()-(" + std::to_string(rest) + ")");
}

// Clears the old target first, so every way out that finds nothing leaves no target behind.
// Objects are tried before row edges: where both lie under the pointer, the object wins.
HCURSOR FindSizingTarget(LXInstance* in, int32_t x, int32_t y) {
    ReportInputState& state = InputStateOf(in);
    LXPointerState& target = Target(in);
    target.sizingState = sizingNone;
    target.objectUnderMouse = nullptr;
    state.sizingRow = -1;
    TableData* t = in->tableData;
    // Without data there are no rows to measure, and in print preview nothing can be sized.
    if (t == nullptr || t->primaryBuffer == nullptr || in->Flag2(lxFlag2PrintPreview)) return nullptr;
    // A handle or the body of an object the report lets the user move or size.
    ObjectHit hit;
    // (A label copy is made again from its source: it is not sized itself.)
    if (HitTestObjectAtPoint(in, x, y, &hit) == hitObject && hit.object != nullptr &&
        (hit.object->flags & (gobFlagMoveable | gobFlagResizeable)) != 0 &&
        (hit.object->flags & gobFlagLabelCopy) == 0) {
        RECT rc = ObjectWindowRect(in, hit.object, hit.row, x);
        int code = sizingNone;
        if ((hit.object->flags & gobFlagResizeable) != 0) {
            // The grip is 4 pixels deep inside each edge: for an object from x 100 to 200, x 100
            // to 103 is the left grip and 196 to 199 the right one. Corners come out where two
            // grips meet. In an object too small for separate grips, top wins over bottom and left
            // over right.
            constexpr int kGrip = 4;
            bool left = x < rc.left + kGrip, right = x >= rc.right - kGrip;
            bool top = y < rc.top + kGrip, bottom = y >= rc.bottom - kGrip;
            code = top ? (left ? sizingTopLeft : right ? sizingTopRight : sizingTop)
                   : bottom ? (left ? sizingBottomLeft : right ? sizingBottomRight : sizingBottom)
                   : left ? sizingLeft
                   : right ? sizingRight
                           : sizingNone;
        }
        // The body counts only when no grip was hit. An object that is moveable but not resizeable
        // therefore moves from any point, and one that is only resizeable gives no code in its
        // middle, so the search goes on to the row edges.
        if (code == sizingNone && (hit.object->flags & gobFlagMoveable) != 0) code = sizingMove;
        if (code != sizingNone) {
            target.sizingState = int16_t(code);
            target.objectUnderMouse = hit.object;
            state.sizingRow = hit.row;
            // Indexed by the sizing code, so the order has to follow the code values: 1 to 8 for
            // the handles, 9 for the body. Entry 0 only fills the place of no target.
            static const LPCWSTR kCursors[] = {nullptr,       IDC_SIZENS,   IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                                               IDC_SIZEWE,    IDC_SIZENS,   IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZEALL};
            return LoadCursorW(nullptr, kCursors[code]);
        }
    }
    // A detail row's bottom edge, when rows may be resized.
    if (in->rowResize != 0 && t->firstVisibleRow >= 0 && in->detailBand != nullptr) {
        // The last visible row may lie beyond the data, so the row count limits the loop as well.
        for (int32_t r = t->firstVisibleRow; r <= t->lastVisibleRow && r < t->primaryBuffer->rowCount; ++r) {
            const RowGeometry* g = GeometryOfRow(in, r);
            if (g == nullptr) continue;
            int32_t bottom = ObjectYToWindow(in, in->detailBand, g->y + g->height, false);
            // The edge can be caught over four pixels: with a bottom at 200, y 198 to 201. The
            // first row that matches is taken, which is the upper one when edges lie close
            // together.
            if (y >= bottom - 2 && y <= bottom + 1) {
                target.sizingState = sizingRowEdge;
                state.sizingRow = r;
                return LoadCursorW(nullptr, IDC_SIZENS);
            }
        }
    }
    return nullptr;
}

// Works only from what was recorded before the press, so the target has to be set before this is
// called. With no target it answers none and changes nothing.
ReportDrag BeginSizing(LXInstance* in, int32_t x, int32_t y) {
    ReportInputState& state = InputStateOf(in);
    LXPointerState& target = Target(in);
    if (target.sizingState == sizingRowEdge && state.sizingRow >= 0) {
        BeginRowResize(in, y, state.sizingRow);
        target.dragInProgress = true;
        return ReportDrag::rowHeight;
    }
    // The range test needs the handle codes and the body code to be consecutive, from sizingTop to
    // sizingMove. The row edge code was dealt with above.
    if (target.sizingState >= sizingTop && target.sizingState <= sizingMove && target.objectUnderMouse != nullptr) {
        BeginObjectDrag(in, x, y, state.sizingRow);
        target.dragInProgress = true;
        return ReportDrag::object;
    }
    return ReportDrag::none;
}

// Drops the drag record and clears the code, the object and the flag. sizingRow may keep its
// value, as BeginSizing starts nothing while the code is sizingNone.
void CancelSizing(LXInstance* in) {
    ReportInputState& state = InputStateOf(in);
    LXPointerState& target = Target(in);
    state.objectDrag.reset();
    state.rowResize.row = -1;
    target.sizingState = sizingNone;
    target.objectUnderMouse = nullptr;
    target.dragInProgress = false;
}

// Sets the code and the object only; sizingRow keeps the value it had.
void SetSizingTarget(LXInstance* in, int hit, GobDefinition* object) {
    LXPointerState& target = Target(in);
    target.sizingState = int16_t(hit);
    target.objectUnderMouse = object;
}

void BeginRowResize(LXInstance* in, int32_t y, int32_t row) {
    RowResizeState& r = InputStateOf(in).rowResize;
    r.row = row;
    r.startY = y;
    r.feedbackY = y;
    // Tells the first TrackRowResize that no line is on the window yet. Without it that call would
    // "erase" a line that was never drawn and so leave one behind at the start position.
    r.noLineYet = true;
}

void TrackRowResize(LXInstance* in, int32_t y) {
    RowResizeState& r = InputStateOf(in).rowResize;
    const RowGeometry* g = GeometryOfRow(in, r.row);
    const int32_t height = g != nullptr ? g->height : 0;
    // The edge cannot be dragged above the top of its row. With a row 20 high and a start at y
    // 100, y 80 is still taken and y 79 is ignored; the line then stays at the last position
    // taken.
    if (int64_t(height) + (y - r.startY) < 0) return;
    // Removes the previous line by inverting it again, and has to use the y it was drawn at.
    if (!r.noLineYet) InvertLine(in, r.feedbackY);
    r.noLineYet = false;
    InvertLine(in, y);
    r.feedbackY = y;
}

void EndRowResize(LXInstance* in, int32_t y) {
    ReportInputState& state = InputStateOf(in);
    LXPointerState& target = Target(in);
    RowResizeState& r = state.rowResize;
    target.sizingState = sizingNone;
    target.dragInProgress = false;
    RowGeometry* g = GeometryOfRow(in, r.row);
    // A release at the height of the press changes nothing, so a mere click on the edge does not
    // give the row a height of its own.
    if (g != nullptr && y != r.startY) {
        // 1. The row gets a height of its own, starting from the band's.
        if ((g->flags & rowGeometryExplicitHeight) == 0) {
            g->flags |= rowGeometryExplicitHeight;
            g->explicitHeight = in->detailBand != nullptr ? in->detailBand->height : 0;
        }
        // 2. The first row resized: heights follow the rows.
        if (!in->Flag3(lxFlag3ExplicitRowHeights)) {
            // The flag makes this a one-time step for the report: later resizes find it set and
            // leave the height expressions alone.
            in->SetFlag3(lxFlag3ExplicitRowHeights, true);
            MakeHeightsFollowRows(in);
        }
        // 3. The drag distance.
        g->explicitHeight += PixelsToUnitsY(in, y - r.startY);
        // The height in report units is the one that is kept; the pixel height is worked out from
        // it again after each drag.
        g->height = UnitsToPixelsY(in, g->explicitHeight);
        // 4. Rows, scroll bars and visible rows again.
        ReportWorkers& workers = CurrentReportWorkers();
        workers.ComputeRowLayout(in, false);
        workers.UpdateScrollBars(in);
        workers.UpdateVisibleRowRange(in);
    }
    // -1 means no row is being resized, and GeometryOfRow answers null for it.
    r.row = -1;
    // Runs even when no height changed, because the inverted line may still be on the window.
    Refresh(in);
}

void BeginObjectDrag(LXInstance* in, int32_t x, int32_t y, int32_t row) {
    ReportInputState& state = InputStateOf(in);
    LXPointerState& target = Target(in);
    auto d = std::make_shared<ObjectDragRecord>();
    d->startX = x;
    d->startY = y;
    d->row = row;
    // The rectangle is taken once, at the press. Tracking measures from it each time, not from the
    // previous feedback, so errors cannot add up over many mouse moves.
    if (target.objectUnderMouse != nullptr) d->rect = ObjectWindowRect(in, target.objectUnderMouse, row, x);
    state.objectDrag = d;
}

void TrackObjectDrag(LXInstance* in, int32_t x, int32_t y) {
    ReportInputState& state = InputStateOf(in);
    LXPointerState& target = Target(in);
    ObjectDragRecord* d = state.objectDrag.get();
    if (d == nullptr) return;
    // Start minus current: a press at x 100 and the mouse at 130 give dx = -30. Subtracting that
    // moves an edge 30 to the right.
    const int32_t dx = d->startX - x, dy = d->startY - y;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Chooses which edges follow the mouse. A handle moves one or two of them, a move shifts all
    // four by the same distances, and any other code leaves the record untouched.
    switch (target.sizingState) {
    case sizingTop: top = dy; break;
    case sizingTopLeft: left = dx; top = dy; break;
    case sizingTopRight: right = dx; top = dy; break;
    case sizingLeft: left = dx; break;
    case sizingRight: right = dx; break;
    case sizingBottom: bottom = dy; break;
    case sizingBottomLeft: left = dx; bottom = dy; break;
    case sizingBottomRight: right = dx; bottom = dy; break;
    case sizingMove: left = right = dx; top = bottom = dy; break;
    default: return;
    }
    RECT now{d->rect.left - left, d->rect.top - top, d->rect.right - right, d->rect.bottom - bottom};
    const bool move = target.sizingState == sizingMove;
    // Sizing must leave at least one pixel each way. A move keeps the size, so there only a
    // reversed rectangle is refused; an object with no width or no height can still be moved.
    if (move ? (now.right < now.left || now.bottom < now.top) : (now.left >= now.right || now.top >= now.bottom))
        return;
    // The left and top edges may not go further out past 0. An object already outside can be
    // brought back: a left edge going from -5 to -3 is accepted, one going from -5 to -7 is not.
    if ((now.left < 0 && now.left < d->rect.left) || (now.top < 0 && now.top < d->rect.top)) return;
    // Written only after the checks above. EndObjectDrag applies these distances, so a release at
    // a refused point gives the last position that was accepted.
    d->left = int16_t(left);
    d->top = int16_t(top);
    d->right = int16_t(right);
    d->bottom = int16_t(bottom);
    // The old frame is removed first, with the very rectangle it was drawn with; then the new one
    // is drawn and remembered.
    if (d->drawn) DrawFeedback(in, d->feedback);
    DrawFeedback(in, now);
    d->feedback = now;
    d->drawn = true;
}

void EndObjectDrag(LXInstance* in) {
    ReportInputState& state = InputStateOf(in);
    LXPointerState& target = Target(in);
    // Moved out of the shared state first: the report no longer has a drag while the change is
    // applied, and the local pointer keeps the record alive until the end.
    std::shared_ptr<ObjectDragRecord> d = std::move(state.objectDrag);
    if (d == nullptr) return;
    GobDefinition* object = target.objectUnderMouse;
    // With all distances at zero nothing is applied, so a click without a drag does not mark the
    // definition as modified.
    if (ObjectStillThere(in, object) && (d->left != 0 || d->top != 0 || d->right != 0 || d->bottom != 0))
        ApplyDrag(in, object, *d);
    // The instance may be gone after the change was applied. Its pointer state would go with it,
    // so nothing below may run in that case.
    if (!IsLiveInstance(in)) return;
    // 5. Always: the drag ends and the owner hears of it.
    target.objectUnderMouse = nullptr;
    target.sizingState = sizingNone;
    target.dragInProgress = false;
    Refresh(in);
    // Comes last, once the drag state is cleared: the owner sees a finished gesture, and the
    // instance is not used again after its handler has run.
    NotifyOwner(in, evLayoutChanged);
}
