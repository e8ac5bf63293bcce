// Sizing by mouse: a row's bottom edge dragged gives the row a height of
// its own and, the first time, turns the heights of the detail's computed
// fields and edit columns into rowheight() expressions; objects moved and
// sized by their handles, refused rectangles, and the layout-changed event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/input_state.h"
#include "control/report_input.h"
#include "control/sizing_drag.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/buffer.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/text.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// These tests compile a small in-memory report, host it in a control window and resize it in two
// ways. Most tests call the begin, track and end functions directly with coordinates, while the
// last one injects mouse messages so that the window itself has to choose the gesture. Results are
// read back from the row geometry, the objects' attribute expressions and the input state. A
// notify callback counts layout-changed events in a file-wide counter, which the fixture clears
// after each window is opened. The table tests keep one report throughout, so every case starts
// from what the previous one left.
constexpr const char16_t* kOwnerClass = u"SizingDragTestOwner";

int gLayoutEvents = 0;

LRESULT CountEvents(HWND, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    // The event code travels in the high word of wParam, so other notifications are ignored. The
    // callback has no access to the fixture, hence the global counter.
    if (message == WM_COMMAND && HIWORD(wParam) == evLayoutChanged) ++gLayoutEvents;
    return 0;
}

// The expected numbers depend on this layout. With a detail height of 20, column a (height 16)
// leaves a remainder of 4 and compute c (height 12) leaves 8; these become the amounts subtracted
// from rowheight(). The data line fills three rows of two columns.
std::u16string SizingReport() {
    return u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=30)\ndetail(height=20)\n"
           u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=n dbname=\"t.n\"))\n"
           u"text(band=header name=h x=\"20\" y=\"4\" width=\"60\" height=\"16\" text=\"Head\")\n"
           u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
           u"compute(band=detail name=c expression=\"n * 2\" x=\"70\" y=\"3\" width=\"40\" height=\"12\")\n"
           u"text(band=detail name=t text=\"t\" x=\"120\" y=\"2\" width=\"30\" height=\"16\")\n"
           u"data(\"one\", 1, \"two\", 2, \"three\", 3)\n";
}

class SizingDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(owner_.window, nullptr);
        char16_t error[256] = {};
        in_ = lxCompile(SizingReport().c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        // The callback is attached only once the window exists, and the counter is cleared after
        // pending messages are pumped, so a test counts only events from its own actions.
        in_->notifyCallback = CountEvents;
        lvPumpMessages();
        gLayoutEvents = 0;
    }
    // Opens the report again with other report settings.
    void Reopen(const std::u16string& source) {
        DestroyWindow(window_);
        DestroyRuntime(in_);
        char16_t error[256] = {};
        in_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        in_->notifyCallback = CountEvents;
        lvPumpMessages();
        gLayoutEvents = 0;
    }
    // Takes client coordinates and pumps the queue, so the effect of the message can be checked as
    // soon as this returns.
    void Mouse(UINT message, int x, int y) {
        lvInjectMouseClient(window_, message, x, y);
        lvPumpMessages();
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
    }
    // Walks the band's object list and skips unnamed objects. Callers cast the result to the type
    // that name has in SizingReport, so a changed name or kind there must be changed in the casts
    // too.
    GobDefinition* Object(BandDefinition* band, const char* name) {
        for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next)
            if (r->name != nullptr && text16::ToUtf8(r->name) == name) return r;
        return nullptr;
    }
    // Takes a zero-based index, so "row 1" in the case names is row 0 here.
    RowGeometry* Row(int32_t row) {
        TableData* t = in_->tableData;
        return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
    }
    // A height for a row (evaluated for it).
    int32_t HeightIn(AttrExpr* height, int32_t row) {
        // rowheight() is evaluated for the current row, so that is set first. It is not restored
        // afterwards.
        in_->tableData->currentRow = row;
        return EvalAttrLong(in_, height);
    }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace

TEST(RowHeightExpressionTest, Text) {
    // The design height comes before the tab and the expression after it. The parentheses keep a
    // negative amount valid: subtracting (-5) adds 5.
    EXPECT_EQ(text16::ToUtf8(RowHeightExpression(16, 2)), "16\trowheight()-(2)");
    EXPECT_EQ(text16::ToUtf8(RowHeightExpression(40, -5)), "40\trowheight()-(-5)");
}

// Row resizes in turn: where the drag ends, the row's own height after it,
// and the heights of the objects that follow the row.
TEST_F(SizingDragTest, RowResizeTable) {
    auto* column = static_cast<ColumnDefinition*>(Object(in_->detailBand, "a"));
    auto* compute = static_cast<ComputeDefinition*>(Object(in_->detailBand, "c"));
    auto* text = static_cast<TextDefinition*>(Object(in_->detailBand, "t"));
    ASSERT_NE(column, nullptr);
    const int32_t bottom0 = Row(0)->y + Row(0)->height;
    // The cases build on each other. Row 0 grows from 20 to 30, which puts the bottom of row 1 at
    // 50; dragging that to 45 gives 15, and the column there becomes 15 - 4 = 11. The last case
    // starts from row 0's new bottom, and 30 + 4 gives 34. The undragged case must stay first,
    // because it expects the heights to be plain constants still.
    struct Case {
        const char* name;
        int32_t row, startY, endY;
        int32_t ownHeight;  // -1: none
        int32_t columnHeight;  // of the column in that row
    } cases[] = {
        {"released where it began", 0, bottom0, bottom0, -1, 16},
        {"row 1 taller by 10", 0, bottom0, bottom0 + 10, 30, 26},
        {"row 2 lower by 5", 1, 50, 45, 15, 11},
        {"row 1 taller again", 0, bottom0 + 10, bottom0 + 14, 34, 30},
    };
    AttrExpr* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginRowResize(in_, c.startY, c.row);
        TrackRowResize(in_, c.endY);
        EndRowResize(in_, c.endY);
        RowGeometry* g = Row(c.row);
        if (c.ownHeight < 0) {
            EXPECT_EQ(g->flags & rowGeometryExplicitHeight, 0);
            EXPECT_FALSE(in_->Flag3(lxFlag3ExplicitRowHeights));
            EXPECT_EQ(text16::ToUtf8(column->height->text), "16");
            continue;
        }
        EXPECT_NE(g->flags & rowGeometryExplicitHeight, 0);
        EXPECT_EQ(g->explicitHeight, c.ownHeight);
        EXPECT_EQ(g->height, c.ownHeight);
        EXPECT_TRUE(in_->Flag3(lxFlag3ExplicitRowHeights));
        EXPECT_EQ(text16::ToUtf8(column->height->text), "16\trowheight()-(4)");
        EXPECT_EQ(text16::ToUtf8(compute->height->text), "12\trowheight()-(8)");
        EXPECT_EQ(text16::ToUtf8(text->height->text), "16");
        EXPECT_EQ(HeightIn(column->height, c.row), c.columnHeight);
        // Later resizes keep the expression the first one made.
        if (first == nullptr) first = column->height;
        // Compares pointers, not text, so a resize that rebuilt an identical expression would fail
        // too.
        EXPECT_EQ(column->height, first);
    }
    // A row that keeps the band's height still shows the design height.
    EXPECT_EQ(HeightIn(column->height, 2), 16);
    EXPECT_EQ(gLayoutEvents, 0);
}

// Dragging a row's edge above the row's top draws nothing.
TEST_F(SizingDragTest, RowResizeAboveTheRowIsIgnored) {
    const int32_t bottom = Row(0)->y + Row(0)->height;
    BeginRowResize(in_, bottom, 0);
    // The row is 20 high, so 25 above its bottom is 5 above its top. The feedback position stays
    // at the start and no line counts as drawn.
    TrackRowResize(in_, bottom - 25);
    EXPECT_EQ(InputStateOf(in_).rowResize.feedbackY, bottom);
    EXPECT_TRUE(InputStateOf(in_).rowResize.noLineYet);
    TrackRowResize(in_, bottom - 5);
    EXPECT_EQ(InputStateOf(in_).rowResize.feedbackY, bottom - 5);
    // The end position decides the height, not the last tracked one: ending at the starting edge
    // leaves the row without its own height although the line had moved.
    EndRowResize(in_, bottom);
    EXPECT_EQ(Row(0)->flags & rowGeometryExplicitHeight, 0);
}

// Object drags: the handle, the moves in turn (the last accepted one
// counts), and the header text's rectangle afterwards.
TEST_F(SizingDragTest, ObjectDragTable) {
    auto* head = static_cast<TextDefinition*>(Object(in_->headerBands, "h"));
    ASSERT_NE(head, nullptr);
    // Offsets are taken from (40, 10) and apply to the rectangle the previous case left. For the
    // bottom-left corner, (30, 20) is -10 and +10: x goes from 30 to 20, width from 80 to 90 and
    // height from 16 to 26. For the left edge, the move to x 50 is accepted, but 200 would make
    // the width negative, so the first result stands.
    struct Case {
        const char* name;
        int hit;
        std::vector<std::pair<int, int>> moves;  // pointer positions from (40, 10)
        int x, y, width, height;
        bool modified;
    } cases[] = {
        {"dropped where it began", sizingMove, {{40, 10}}, 20, 4, 60, 16, false},
        {"moved", sizingMove, {{50, 15}}, 30, 9, 60, 16, true},
        {"right edge pulled", sizingRight, {{60, 10}}, 30, 9, 80, 16, true},
        {"bottom-left corner", sizingBottomLeft, {{30, 20}}, 20, 9, 90, 26, true},
        {"left edge past the right one", sizingLeft, {{50, 10}, {200, 10}}, 30, 9, 80, 26, true},
        {"moved left of the window", sizingMove, {{30, 10}, {0, 10}}, 20, 9, 80, 26, true},
        {"top edge", sizingTop, {{40, 5}}, 20, 4, 80, 31, true},
    };
    int events = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, since the flag set by an earlier drag would hide a case that
        // changes nothing.
        in_->stateFlags &= ~uint32_t(lxStateDefinitionModified);
        SetSizingTarget(in_, c.hit, head);
        BeginObjectDrag(in_, 40, 10, 0);
        for (auto [x, y] : c.moves) TrackObjectDrag(in_, x, y);
        EndObjectDrag(in_);
        EXPECT_EQ(head->x->longConstant, c.x);
        EXPECT_EQ(head->y->longConstant, c.y);
        EXPECT_EQ(head->width->longConstant, c.width);
        EXPECT_EQ(head->height->longConstant, c.height);
        EXPECT_EQ((in_->stateFlags & lxStateDefinitionModified) != 0, c.modified);
        // Each drop sends exactly one event, even the one that ends where it began and leaves the
        // definition unmodified.
        EXPECT_EQ(gLayoutEvents, ++events);
        EXPECT_EQ(InputStateOf(in_).objectDrag, nullptr);
        EXPECT_EQ(EnsurePointerState(in_)->sizingState, sizingNone);
    }
    EXPECT_EQ(text16::ToUtf8(head->x->text), "20");
}

// The gestures through the window's mouse messages: a report that lets
// rows be resized takes a drag of a row's bottom edge; a moveable object is
// moved by dragging its body.
TEST_F(SizingDragTest, GesturesByMouse) {
    std::u16string source = SizingReport();
    // The replaced lengths, 12 and 11, must equal the lengths of the searched strings, or the
    // report source is cut wrongly.
    source.replace(source.find(u"processing=0"), 12, u"processing=0 row.resize=1");
    source.replace(source.find(u"text=\"Head\""), 11, u"text=\"Head\" moveable=1");
    Reopen(source);
    // Row geometry is relative to the detail band, while mouse messages need window coordinates,
    // which also include the header above it.
    const int32_t bottom = ObjectYToWindow(in_, in_->detailBand, Row(0)->y + Row(0)->height, false);
    Mouse(WM_MOUSEMOVE, 150, bottom);
    Mouse(WM_LBUTTONDOWN, 150, bottom);
    EXPECT_EQ(InputStateOf(in_).drag, ReportDrag::rowHeight);
    Mouse(WM_MOUSEMOVE, 150, bottom + 6);
    Mouse(WM_LBUTTONUP, 150, bottom + 6);
    EXPECT_EQ(InputStateOf(in_).drag, ReportDrag::none);
    EXPECT_EQ(Row(0)->explicitHeight, 26);
    EXPECT_TRUE(in_->Flag3(lxFlag3ExplicitRowHeights));

    auto* head = static_cast<TextDefinition*>(Object(in_->headerBands, "h"));
    ASSERT_NE(head, nullptr);
    // The point (40, 10) lies inside the header text, which spans 20 to 80 by 4 to 20, away from
    // its edges. The drag to (52, 13) adds 12 and 3, giving x 32 and y 7.
    Mouse(WM_MOUSEMOVE, 40, 10);
    Mouse(WM_LBUTTONDOWN, 40, 10);
    EXPECT_EQ(InputStateOf(in_).drag, ReportDrag::object);
    Mouse(WM_MOUSEMOVE, 52, 13);
    Mouse(WM_LBUTTONUP, 52, 13);
    EXPECT_EQ(head->x->longConstant, 32);
    EXPECT_EQ(head->y->longConstant, 7);
    // Only the object drag is counted; the row resize before it sent no layout event.
    EXPECT_EQ(gLayoutEvents, 1);
}
