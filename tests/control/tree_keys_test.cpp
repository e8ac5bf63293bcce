// A tree-style report window driven by its keys: with a current node the
// arrow keys move through the visible nodes, expand and collapse them and
// go up to the parent, raising the tree events; without one they move as
// in any report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/report_window.h"
#include "control_fixture.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "definition/lorvantine.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "styles/tree.h"
#include "styles/tree_entries.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvTreeKeysOwner";
std::vector<uint16_t>* gEvents = nullptr;

LRESULT RecordEvent(HWND, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    if (message == WM_COMMAND && gEvents != nullptr) gEvents->push_back(HIWORD(wParam));
    return 0;
}

// Two departments (rows 1-2 and row 3), each a node over its rows.
constexpr char16_t kTree[] =
    u"release 10;\nlorvantine(units=1 processing=8)\n"
    u"table(column=(type=char(10) name=dept dbname=\"t.dept\") column=(type=char(10) name=n dbname=\"t.n\"))\n"
    u"tree(type=1 showconnectlines=yes showleafnodeconnectLines=yes showtreenodeicon=no indent=20 "
    u"defaultexpandtolevel=2 stateiconalignmode=0 selectnodebymouse=yes)\n"
    u"header(height=0)\n"
    u"group(level=1 header.height=20 trailer.height=0 by=(\"dept\"))\n"
    u"detail(height=20)\n"
    u"column(band=header.1 id=1 x=\"40\" y=\"2\" height=\"16\" width=\"60\")\n"
    u"column(band=detail id=2 x=\"60\" y=\"2\" height=\"16\" width=\"60\")\n"
    u"data(\"east\", \"a\", \"east\", \"b\", \"west\", \"c\")\n";

class TreeKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events_;
        ASSERT_NE(owner_.window, nullptr);
        char16_t error[256] = {};
        in_ = lxCompile(kTree, error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        in_->notifyCallback = RecordEvent;
        in_->eventMask1 = in_->eventMask2 = 0xFFFFFFFFu;
        lvPumpMessages();
        ASSERT_NE(in_->root->tree, nullptr);
        ASSERT_GT(in_->root->tree->RowCount(), 0);
        events_.clear();
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        gEvents = nullptr;
    }
    void Key(WPARAM key) {
        SendMessageW(window_, WM_KEYDOWN, key, 0);
        lvPumpMessages();
    }
    // "row/level" of the current node (1-based), "none" without one.
    std::string Current() const {
        const TreeLevelNode* node = in_->root->tree->CurrentNode();
        return node == nullptr ? "none" : std::to_string(node->row + 1) + "/" + std::to_string(node->level + 1);
    }
    bool Expanded(int32_t row, int32_t level) {
        int expanded = -1;
        EXPECT_EQ(IsTreeNodeExpanded(in_, row, level, &expanded), 1);
        return expanded == 1;
    }

    std::vector<uint16_t> events_;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(TreeKeysTest, ArrowsWalkTheNodes) {
    ASSERT_EQ(SelectTreeNode(in_, 1, 1, true), 1);
    ASSERT_EQ(Current(), "1/1");
    events_.clear();
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "1/2");
    std::vector<uint16_t> treeEvents;
    for (uint16_t e : events_)
        if ((e & 0xFF00) == 0x0C00) treeEvents.push_back(e);
    EXPECT_EQ(treeEvents, (std::vector<uint16_t>{evTreeLevelChanging, evTreeLevelChanged}));
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "2/2");
    Key(VK_UP);
    EXPECT_EQ(Current(), "1/2");
    // Left on a leaf goes up to its department; Left again collapses it.
    Key(VK_LEFT);
    EXPECT_EQ(Current(), "1/1");
    ASSERT_TRUE(Expanded(1, 1));
    Key(VK_LEFT);
    EXPECT_FALSE(Expanded(1, 1));
    EXPECT_EQ(Current(), "1/1");
    // Down now skips the hidden rows to the next department.
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "3/1");
    Key(VK_UP);
    EXPECT_EQ(Current(), "1/1");
    // Right expands it again, then moves into it.
    Key(VK_RIGHT);
    EXPECT_TRUE(Expanded(1, 1));
    EXPECT_EQ(Current(), "1/1");
    Key(VK_RIGHT);
    EXPECT_EQ(Current(), "1/2");
    // At the last node Down stays.
    ASSERT_EQ(SelectTreeNode(in_, 3, 2, true), 1);
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "3/2");
}

TEST_F(TreeKeysTest, WithoutACurrentNodeTheKeysMoveTheRow) {
    ASSERT_EQ(Current(), "none");
    int32_t before = in_->tableData->currentRow;
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "none");
    EXPECT_NE(in_->tableData->currentRow, before);
}

}  // namespace
