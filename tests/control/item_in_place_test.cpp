// A report window's item in place: a changed item invalidates its row and
// the next one (nothing while redraw is off), and the editor's rectangle is
// the item's rectangle one pixel larger on every side, only for an item that
// can be edited here.
#include <gtest/gtest.h>

#include <string>

#include "control/report_window.h"
#include "paint/item_geometry.h"
#include "control_fixture.h"
#include "data/item_activate.h"
#include "data/buffer.h"
#include "data/item_changed.h"
#include "data/row_geometry.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "objects/column.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

// Checks two things a report window does for its items: which area a changed item marks for
// painting, and when and where an editor may be placed over the current item. The source built
// here has two number columns, a and b, and takes the presentation style as a number, so the same
// report can be opened plain (0) or as a grid (1). Tests open it with three rows, set flags and
// edit styles directly on the instance, and read back rectangles or a 1 or 0 answer.
std::u16string Source(int style) {
    return u"release 10;\nlorvantine(units=1 processing=" + text16::FromUtf8(std::to_string(style)) +
           u")\nheader(height=20)\ndetail(height=20)\n"
           u"table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
           u"column(band=detail id=1 x=\"2\" y=\"1\" width=\"50\" height=\"16\" name=a tabsequence=10)\n"
           u"column(band=detail id=2 x=\"60\" y=\"1\" width=\"50\" height=\"16\" name=b tabsequence=20)\n";
}

class ItemInPlaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(owner_.window, nullptr); }
    // The window is destroyed before the runtime it shows, and IsLiveInstance is asked afterwards,
    // so an instance that has already gone is not destroyed twice.
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
    }
    void Open(int style) {
        char16_t error[256] = {};
        in_ = lxCompile(Source(style).c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        // The rows are added before the window is created, so it opens with all three: a holds 1,
        // 2, 3 and b holds 9 in each.
        for (const char16_t* row : {u"1", u"2", u"3"}) {
            const char16_t* texts[2] = {row, u"9"};
            ASSERT_TRUE(AddInitialRow(in_, texts, 2));
        }
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                        owner_.window, nullptr, nullptr, in_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
        ASSERT_EQ(in_->tableData->primaryBuffer->rowCount, 3);
    }
    // GetUpdateRect answers zero when nothing is waiting to be painted; that becomes an empty
    // rectangle, so callers can test its height. FALSE keeps the query from erasing the
    // background.
    RECT Pending() {
        RECT r{};
        if (!GetUpdateRect(window_, &r, FALSE)) return RECT{};
        return r;
    }

    OwnerWindow owner_{u"lvItemInPlaceOwner"};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(ItemInPlaceTest, ChangedItemInvalidatesItsRowsWhileRedrawIsOn) {
    Open(0);
    RECT row1{}, row2{};
    ASSERT_EQ(GetRowRect(in_, &row1, 1), 1);
    ASSERT_EQ(GetRowRect(in_, &row2, 2), 1);
    // Clears what opening the window left to paint, so the pending area afterwards comes from
    // OnItemChanged alone. The messages are not pumped in between, since painting would empty it
    // again.
    ValidateRect(window_, nullptr);
    OnItemChanged(in_, 1, 2);
    RECT pending = Pending();
    EXPECT_LE(pending.top, row1.top);
    EXPECT_GE(pending.bottom, row2.bottom);
    EXPECT_GT(pending.right, pending.left);
    // The row above stays (the item's frame may reach a pixel into it).
    RECT row0{};
    ASSERT_EQ(GetRowRect(in_, &row0, 0), 1);
    EXPECT_GE(pending.top, row0.bottom - 2);
    // Redraw off: nothing is invalidated.
    ValidateRect(window_, nullptr);
    in_->SetFlag2(lxFlag2RedrawOff, true);
    OnItemChanged(in_, 1, 2);
    pending = Pending();
    EXPECT_EQ(pending.bottom - pending.top, 0);
    in_->SetFlag2(lxFlag2RedrawOff, false);
}

TEST_F(ItemInPlaceTest, EditorRectangleOnlyForItemsEditableHere) {
    Open(0);
    ASSERT_EQ(SetRowColumn(in_, 2, 2), 0);
    in_->SetFlag2(lxState2HasFocus, true);
    RECT item{};
    // The same item as in SetRowColumn above: that call counts rows and columns from 1, this one
    // from 0, so 2, 2 becomes 1, 1.
    ASSERT_EQ(GetItemScreenRect(in_, &item, 1, 1, false), 1);
    RECT rect{};
    ASSERT_EQ(GetEditControlRect(in_, &rect), 1);
    // One pixel on each side makes the editor two larger both ways: an item 50 wide gets an editor
    // 52 wide.
    EXPECT_EQ(rect.left, item.left - 1);
    EXPECT_EQ(rect.top, item.top - 1);
    EXPECT_EQ(rect.right, item.right + 1);
    EXPECT_EQ(rect.bottom, item.bottom + 1);
    // Entries of columns are counted from 1, so 2 is b, the current column.
    auto* b = static_cast<ColumnDefinition*>(in_->tableData->columns[2].object);
    const uint32_t style = b->editStyle;
    struct Case {
        const char* what;
        uint32_t setFlags2;
        uint32_t clearFlags2;
        uint32_t editStyle;
        int answer;
    } cases[] = {
        {"edit", 0, 0, style, 1},
        {"no focus", 0, lxState2HasFocus, style, 0},
        {"print preview", lxFlag2PrintPreview, 0, style, 0},
        {"printing", lxFlag2Printing, 0, style, 0},
        {"display only", 0, 0, style | 0x00200000, 0},
        {"edit mask", 0, 0, colStyleEditMask, 1},
        {"read-only edit mask", 0, 0, colStyleEditMask | 0x10000000, 0},
        {"ink edit", 0, 0, colStyleInkEdit, 1},
        {"check box", 0, 0, colStyleCheckbox, 0},
        {"radio buttons", 0, 0, colStyleRadioButtons, 0},
        {"drop-down list", 0, 0, colStyleDdlb, 0},
        {"drop-down report", 0, 0, colStyleDdlx, 0},
    };
    for (const Case& c : cases) {
        uint32_t saved = in_->flags2;
        // Bits are set first and cleared second. Each case changes one condition from a state that
        // answers 1, so a 0 can only come from that condition; the flags are put back after every
        // case.
        in_->flags2 = (in_->flags2 | c.setFlags2) & ~c.clearFlags2;
        b->editStyle = c.editStyle;
        rect = RECT{};
        EXPECT_EQ(GetEditControlRect(in_, &rect), c.answer) << c.what;
        in_->flags2 = saved;
    }
    // The original style comes back first, so that the zeros below are due to the null arguments
    // and the missing column, not to the last case's drop-down style.
    b->editStyle = style;
    EXPECT_EQ(GetEditControlRect(in_, nullptr), 0);
    EXPECT_EQ(GetEditControlRect(nullptr, &rect), 0);
    // No current item.
    in_->tableData->currentColumn = 0;
    EXPECT_EQ(GetEditControlRect(in_, &rect), 0);
}

// The plain edit column that gets an editor in style 0 gets none in style 1, while an edit mask
// still does.
TEST_F(ItemInPlaceTest, GridStylesPlaceNoPlainEditor) {
    Open(1);
    ASSERT_EQ(SetRowColumn(in_, 1, 1), 0);
    in_->SetFlag2(lxState2HasFocus, true);
    RECT rect{};
    EXPECT_EQ(GetEditControlRect(in_, &rect), 0);
    auto* a = static_cast<ColumnDefinition*>(in_->tableData->columns[1].object);
    a->editStyle = colStyleEditMask;
    EXPECT_EQ(GetEditControlRect(in_, &rect), 1);
}

}  // namespace
