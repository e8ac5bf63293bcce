// The report's tree entries: the events around expanding, collapsing and
// selecting, the host's refusals, and the results without tree settings or
// without the node.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/notify.h"
#include "definition/lorvantine.h"
#include "definition/syntax_fixture.h"
#include "expression/report_state.h"
#include "core/instance.h"
#include "styles/style_services.h"
#include "styles/tree.h"
#include "styles/tree_entries.h"

namespace {

// One group makes a tree of two levels: level 0 for the group node and level 1 for the detail rows
// beneath it. The source has no tree element, so the instance starts without tree settings.
const char* kOneGroup =
    "release 10;\nlorvantine(units=1 processing=8)\nheader(height=20) detail(height=20) footer(height=0)\n"
    "table(column=(type=long name=a dbname=\"t.a\"))\n"
    "group(level=1 header.height=20 trailer.height=0 by=(\"a\"))\n";

struct Heard {
    uint16_t code;
    intptr_t row, level;
};

// Host is a plain function and cannot reach the fixture, so what it hears and which event it
// refuses travel through these globals. SetUp resets them before each test.
std::vector<Heard> heard;
LXInstance* listening = nullptr;
uint16_t refuse = 0;

LRESULT Host(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    uint16_t code = HIWORD(wParam);
    heard.push_back({code, listening->eventArgs.words[0], listening->eventArgs.words[1]});
    // Action code 1 refuses the event. The code is written for every event, so a refusal does not
    // carry over to the next one; with refuse at 0 none of the tree events is refused.
    SetActionCode(listening, code == refuse ? 1 : 0);
    return 0;
}

class TreeEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(report_.ok()) << report_.Error();
        in_ = report_.instance;
        def_.indent = 20;
        def_.type = 1;
        // 5 is deeper than the two levels present, so the nodes start expanded.
        def_.defaultExpandLevel = 5;
        heard.clear();
        refuse = 0;
        listening = in_;
        in_->notifyCallback = Host;
        in_->eventMask1 = in_->eventMask2 = 0xFFFFFFFFu;
    }
    void TearDown() override {
        listening = nullptr;
        // MakeTree points the instance at def_, which is destroyed before report_ because it is
        // declared later. The pointer has to go first, or the instance would be torn down with a
        // dangling one.
        if (in_ != nullptr) in_->tree = nullptr;
    }
    LXTree* MakeTree() {
        in_->tree = &def_;
        in_->root->SetTree(CreateTreeObject(in_, &def_, in_->units));
        LXTree* tree = in_->root->tree;
        // Rows 0 and 1 in one group, row 2 in the next.
        tree->InsertNode(0, 0, 0, 20);
        // Row 1 gets no level 0 node of its own, so a group lookup for row 1 has to resolve to the
        // node of row 0.
        tree->InsertNode(0, 1, 20, 20);
        tree->InsertNode(1, 1, 40, 20);
        tree->InsertNode(2, 0, 60, 20);
        tree->InsertNode(2, 1, 80, 20);
        return tree;
    }
    std::string Codes() const {
        std::string s;
        for (const Heard& h : heard) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%x(%ld,%ld) ", h.code, long(h.row), long(h.level));
            s += buf;
        }
        return s;
    }

    Compiled report_{Source(kOneGroup)};
    LXInstance* in_ = nullptr;
    TreeDefinition def_{};
};

TEST_F(TreeEntriesTest, WithoutTreeSettings) {
    // MakeTree has not run, so each entry gives -16 before it raises an event.
    EXPECT_EQ(-16, ExpandTreeNode(in_, 1, 1));
    EXPECT_EQ(-16, SelectTreeNode(in_, 1, 1, true));
    int expanded = 0;
    EXPECT_EQ(-16, IsTreeNodeExpanded(in_, 1, 1, &expanded));
    EXPECT_EQ("", Codes());
}

TEST_F(TreeEntriesTest, CollapseAndExpandRaiseTheirEvents) {
    LXTree* tree = MakeTree();
    // The entries count rows and levels from 1, the tree from 0: row 2, level 1 is tree row 1,
    // level 0, which resolves to the group node (0, 0). The events carry the caller's numbers, not
    // those of the node found.
    EXPECT_EQ(1, CollapseTreeNode(in_, 2, 1));
    EXPECT_EQ(1, tree->GetCollapsed(0, 0));
    EXPECT_EQ("c02(2,1) c04(2,1) ", Codes());
    int expanded = 1;
    EXPECT_EQ(1, IsTreeNodeExpanded(in_, 1, 1, &expanded));
    EXPECT_EQ(0, expanded);
    heard.clear();
    EXPECT_EQ(1, ExpandAllTreeNodes(in_));
    // -1 stands where an event has no single row or level.
    EXPECT_EQ("c01(-1,-1) c03(-1,-1) ", Codes());
    heard.clear();
    EXPECT_EQ(1, CollapseTreeLevel(in_, 1));
    EXPECT_EQ("c02(-1,1) c04(-1,1) ", Codes());
    EXPECT_EQ(1, tree->GetCollapsed(2, 0));
    EXPECT_EQ(-5, CollapseTreeNode(in_, 9, 1));
    EXPECT_EQ(-5, IsTreeNodeExpanded(in_, 9, 1, &expanded));
}

// isexpanded() of the expression language reads the tree through the
// answers the styles install.
TEST_F(TreeEntriesTest, TheReportFunctionsReadTheTree) {
    bool expanded = true;
    EXPECT_FALSE(GetReportStateSource().TreeExpanded(in_, 0, 0, &expanded));  // no tree settings
    EXPECT_FALSE(expanded);
    MakeTree();
    ASSERT_EQ(1, CollapseTreeNode(in_, 1, 1));
    struct Case {
        int32_t row, level;
        bool expanded;
    };
    // Rows and levels count from 0 here. Row 1 shares the collapsed group of row 0; the detail
    // node (0, 1) answers for itself although its parent is collapsed; level 5 has no node and
    // reads as not expanded.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {0, 1, true}, {2, 5, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(GetReportStateSource().TreeExpanded(in_, c.row, c.level, &expanded)) << c.row;
        EXPECT_EQ(expanded, c.expanded) << c.row << " " << c.level;
    }
}

TEST_F(TreeEntriesTest, TheHostMayRefuse) {
    LXTree* tree = MakeTree();
    refuse = evTreeNodeCollapsing;
    EXPECT_EQ(0, CollapseTreeNode(in_, 1, 1));
    EXPECT_EQ(0, tree->GetCollapsed(0, 0));
    // The refused first event ends the call: the second, c04, is not raised and the node stays
    // open.
    EXPECT_EQ("c02(1,1) ", Codes());
    heard.clear();
    refuse = evTreeLevelChanging;
    EXPECT_EQ(0, SelectTreeNode(in_, 1, 2, true));
    EXPECT_EQ(nullptr, tree->CurrentNode());
    // Events the host did not enable are not raised and refuse nothing.
    in_->eventMask2 = 0;
    heard.clear();
    EXPECT_EQ(1, SelectTreeNode(in_, 1, 2, true));
    EXPECT_EQ("", Codes());
}

TEST_F(TreeEntriesTest, SelectingAndMovingTheSelection) {
    LXTree* tree = MakeTree();
    EXPECT_EQ(0, SelectNextTreeNode(in_));  // no current node yet
    EXPECT_EQ(1, SelectTreeNode(in_, 1, 1, true));
    EXPECT_EQ("c05(1,1) c06(1,1) ", Codes());
    heard.clear();
    // The next node after the group (0, 0) is its first detail (0, 1), reported as row 1, level 2.
    EXPECT_EQ(1, SelectNextTreeNode(in_));
    EXPECT_EQ(tree->FindNode(0, 1), tree->CurrentNode());
    EXPECT_EQ("c05(1,2) c06(1,2) ", Codes());
    EXPECT_EQ(1, SelectPreviousTreeNode(in_));
    EXPECT_EQ(tree->FindNode(0, 0), tree->CurrentNode());
    // Passing false takes the selection away and leaves no current node.
    EXPECT_EQ(1, SelectTreeNode(in_, 1, 1, false));
    EXPECT_EQ(nullptr, tree->CurrentNode());
    EXPECT_EQ(-5, SelectTreeNode(in_, 7, 1, true));
}

}  // namespace
