// The tree style's node store: inserting nodes row by row (accepted and
// refused), expanding and collapsing, visibility, the visible order, node
// hits and the level indents.
#include <gtest/gtest.h>

#include <string>

#include "definition/band_definition.h"
#include "definition/syntax_fixture.h"
#include "core/instance.h"
#include "styles/tree.h"

namespace {

// Two group levels: levels 0 and 1 are groups, 2 the leaves. Pixels.
const char* kTwoGroups =
    "release 10;\nlorvantine(units=1 processing=8)\nheader(height=20) detail(height=20) footer(height=0)\n"
    "table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
    "group(level=1 header.height=20 trailer.height=0 by=(\"a\"))\n"
    "group(level=2 header.height=20 trailer.height=0 by=(\"b\"))\n";

// GoogleTest builds a new fixture for each test, so the report is compiled afresh and changes to
// the tree settings or the zoom do not reach the next test.
class TreeTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test's body, so the tests can use in_ without a null
    // check. TearDown still runs after such a failure.
    void SetUp() override {
        ASSERT_TRUE(report_.ok()) << report_.Error();
        in_ = report_.instance;
        ASSERT_EQ(2, in_->groupCount);
        def_.indent = 20;
        def_.type = 1;
        def_.defaultExpandLevel = 5;  // everything starts expanded
    }
    void TearDown() override {
        // Some tests point the instance at def_, which is destroyed before report_ because it is
        // declared after it. Resetting the pointer keeps the instance from holding a dangling one
        // while it is destroyed. in_ is null when the report did not compile.
        if (in_ != nullptr) in_->tree = nullptr;
    }
    // Rows: 0 a1 b1 leaf, 1 leaf, 2 b2 leaf, 3 a2 b3 leaf.
    void BuildFourRows(LXTree& tree) {
        int32_t y = 0;
        // Each pair is a row and the level its first node starts at; the row then gets a node on
        // each level down to 2. The nine nodes stand 20 pixels apart: row 0 at 0, 20 and 40, row 1
        // at 60, row 2 at 80 and 100, row 3 at 120, 140 and 160.
        const int rows[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 0}};
        for (const auto& r : rows) {
            for (int level = r[1]; level <= 2; ++level) {
                // A failure returns from this helper only; the calling test goes on with a partly
                // built tree.
                ASSERT_NE(nullptr, tree.InsertNode(r[0], level, y, 20)) << r[0] << "/" << level;
                y += 20;
            }
        }
    }

    Compiled report_{Source(kTwoGroups)};
    LXInstance* in_ = nullptr;
    TreeDefinition def_{};
};

struct InsertCase {
    const char* name;
    int32_t row, level;
    bool accepted;
};

TEST_F(TreeTest, InsertAcceptsAndRefuses) {
    LXTree tree(in_, &def_);
    BuildFourRows(tree);
    // The order matters, since accepted cases change the tree for the later ones. Row 5 at level 0
    // is refused while the tree has four rows and accepted once row 4 exists.
    const InsertCase cases[] = {
        {"a level the row already has", 0, 0, false},
        {"the leaf level again", 1, 2, false},
        {"two levels below the row's last node", 3, 0, false},
        {"deeper than the leaves", 4, 3, false},
        {"a negative row", -1, 0, false},
        {"two rows past the end", 5, 0, false},
        {"one past the end, continuing the last group", 4, 2, true},
        {"then nothing deeper than a leaf", 4, 3, false},
        {"a new top-level group", 5, 0, true},
        {"one deeper in the same row", 5, 1, true},
        {"skipping a level in the same row", 5, 3, false},
    };
    for (const InsertCase& c : cases) {
        TreeLevelNode* node = tree.InsertNode(c.row, c.level, 0, 20);
        EXPECT_EQ(c.accepted, node != nullptr) << c.name;
    }
    // Four rows built plus the accepted rows 4 and 5; a refused insert must not leave an empty row
    // behind.
    EXPECT_EQ(6, tree.RowCount());

    // The links: row 1's leaf is a second child of b1; b2 is b1's sibling;
    // a2 is a1's sibling.
    TreeLevelNode* b1 = tree.FindNode(0, 1);
    ASSERT_NE(nullptr, b1);
    EXPECT_EQ(tree.FindNode(0, 2), b1->firstChild);
    EXPECT_EQ(tree.FindNode(1, 2), tree.FindNode(0, 2)->nextSibling);
    EXPECT_EQ(b1, tree.FindNode(1, 2)->parent);
    EXPECT_EQ(tree.FindNode(2, 1), b1->nextSibling);
    EXPECT_EQ(tree.FindNode(0, 0), tree.FindNode(2, 1)->parent);
    EXPECT_EQ(tree.FindNode(3, 0), tree.FindNode(0, 0)->nextSibling);
    EXPECT_EQ(nullptr, tree.FindNode(1, 1));  // row 1 starts no group
    EXPECT_EQ(b1, tree.NodeOfRow(1, 1));      // but belongs to b1
}

// A row may start one level below the last node of the row before it. Row 0 ends at level 0 here,
// so row 1's level 1 node becomes its first child, not a sibling.
TEST_F(TreeTest, FirstChildOfAPreviousRowsOnlyNode) {
    LXTree tree(in_, &def_);
    ASSERT_NE(nullptr, tree.InsertNode(0, 0, 0, 20));
    TreeLevelNode* child = tree.InsertNode(1, 1, 20, 20);
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(tree.FindNode(0, 0), child->parent);
    EXPECT_EQ(child, tree.FindNode(0, 0)->firstChild);
}

TEST_F(TreeTest, DefaultExpansionLevel) {
    // A group starts collapsed when its level is not below the stored value: with 1, level 0 is
    // expanded and level 1 collapsed. Leaves report 0 throughout.
    struct Case {
        int32_t stored;  // defaultexpandtolevel - 1
        int16_t level0, level1, leaf;
    } cases[] = {{0, 1, 1, 0}, {1, 0, 1, 0}, {2, 0, 0, 0}};
    for (const Case& c : cases) {
        def_.defaultExpandLevel = c.stored;
        LXTree tree(in_, &def_);
        BuildFourRows(tree);
        EXPECT_EQ(c.level0, tree.GetCollapsed(0, 0)) << c.stored;
        EXPECT_EQ(c.level1, tree.GetCollapsed(0, 1)) << c.stored;
        EXPECT_EQ(c.leaf, tree.GetCollapsed(0, 2)) << c.stored;
    }
    // Without tree settings every node starts expanded.
    LXTree plain(in_, nullptr);
    BuildFourRows(plain);
    EXPECT_EQ(0, plain.GetCollapsed(0, 0));
}

TEST_F(TreeTest, CollapsingHidesDescendantsAndStopsTheVisibleHeight) {
    LXTree tree(in_, &def_);
    BuildFourRows(tree);
    EXPECT_EQ(60, tree.GetVisibleHeight(0, true));
    // The flag decides whether the leaf counts: a1, b1 and the leaf make 60, the two groups alone
    // 40.
    EXPECT_EQ(40, tree.GetVisibleHeight(0, false));
    EXPECT_EQ(0, tree.GetVisibleHeight(1, false));  // only a leaf
    // Row 1 has no node of its own at level 1, so the call acts on the group the row belongs to.
    // The steps below build on the state left by the earlier ones.
    EXPECT_EQ(1, tree.Collapse(1, 1));              // b1, through row 1's leaf
    EXPECT_EQ(1, tree.GetCollapsed(0, 1));
    EXPECT_EQ(40, tree.GetVisibleHeight(0, true));  // a1 and the collapsed b1
    EXPECT_EQ(0, tree.IsNodeVisible(1, 2));
    EXPECT_EQ(0, tree.GetVisibleHeight(1, true));
    // b2 is a sibling of the collapsed b1, not a descendant, so it stays visible.
    EXPECT_EQ(1, tree.IsNodeVisible(2, 1));
    EXPECT_EQ(1, tree.IsShownAtLevel(0, 1));
    EXPECT_EQ(0, tree.IsShownAtLevel(0, 2));
    EXPECT_EQ(0, tree.Collapse(0, 2));  // leaves do not collapse
    EXPECT_EQ(0, tree.Expand(9, 0));
    // Starts at a value that is neither state, so an output left unwritten would fail the check.
    // The return value tells whether the node exists, the output whether it is expanded.
    int expanded = -1;
    EXPECT_EQ(1, tree.IsExpanded(0, 1, &expanded));
    EXPECT_EQ(0, expanded);
    EXPECT_EQ(0, tree.IsExpanded(9, 0, &expanded));

    EXPECT_EQ(1, tree.CollapseAll());
    EXPECT_EQ(1, tree.GetCollapsed(3, 0));
    EXPECT_EQ(0, tree.GetCollapsed(3, 2));
    // Only a1's subtree opens: b2 is expanded again, while b3 under a2 stays collapsed.
    EXPECT_EQ(1, tree.ExpandAllChildren(0, 0));
    EXPECT_EQ(0, tree.GetCollapsed(2, 1));
    EXPECT_EQ(1, tree.GetCollapsed(3, 1));
    EXPECT_EQ(1, tree.ExpandLevel(0));
    EXPECT_EQ(0, tree.ExpandLevel(2));
    EXPECT_EQ(0, tree.GetCollapsed(3, 0));
    EXPECT_EQ(1, tree.CollapseLevel(1));
    EXPECT_EQ(1, tree.GetCollapsed(2, 1));
    EXPECT_EQ(1, tree.ExpandAll());
    EXPECT_EQ(0, tree.GetCollapsed(2, 1));
}

TEST_F(TreeTest, VisibleOrderAndKeyboardMoves) {
    LXTree tree(in_, &def_);
    BuildFourRows(tree);
    std::vector<std::pair<int, int>> order;
    // The walk goes depth first, a parent before its children, which here equals the order by row
    // and then by level.
    for (const TreeLevelNode* n = tree.FindNode(0, 0); n != nullptr; n = tree.NextVisibleNode(n)) {
        order.emplace_back(n->row, n->level);
    }
    std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}};
    EXPECT_EQ(expected, order);
    std::vector<std::pair<int, int>> backwards;
    for (const TreeLevelNode* n = tree.FindNode(3, 2); n != nullptr; n = tree.PrevVisibleNode(n)) {
        backwards.emplace_back(n->row, n->level);
    }
    std::vector<std::pair<int, int>> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(reversed, backwards);

    tree.Collapse(0, 1);
    // With b1 collapsed, both its leaves, in rows 0 and 1, are skipped in either direction.
    EXPECT_EQ(tree.FindNode(2, 1), tree.NextVisibleNode(tree.FindNode(0, 1)));
    EXPECT_EQ(tree.FindNode(0, 1), tree.PrevVisibleNode(tree.FindNode(2, 1)));
    EXPECT_EQ(nullptr, tree.NextVisibleNode(tree.FindNode(1, 2)));  // hidden

    EXPECT_EQ(0, tree.MoveNext());  // no current node
    EXPECT_EQ(1, tree.SetCurrentNode(3, 2, true));
    EXPECT_EQ(1, tree.MoveNext());  // the last visible node stays current
    EXPECT_EQ(tree.FindNode(3, 2), tree.CurrentNode());
    EXPECT_EQ(1, tree.MovePrev());
    EXPECT_EQ(tree.FindNode(3, 1), tree.CurrentNode());
    // Passing false for the node that is current leaves no current node.
    EXPECT_EQ(1, tree.SetCurrentNode(3, 1, false));
    EXPECT_EQ(nullptr, tree.CurrentNode());
    EXPECT_EQ(0, tree.SetCurrentNode(3, 3, true));
}

TEST_F(TreeTest, NodeAtAPointAndItsExpandBox) {
    // The expand box and indent functions take the instance and not the tree, so the settings must
    // be reachable through it.
    in_->tree = &def_;
    LXTree tree(in_, &def_);
    BuildFourRows(tree);  // headers 20 pixels high, one after another
    struct Case {
        int32_t y;
        int row, level;
    } nodes[] = {{0, 0, 0}, {25, 0, 1}, {45, 0, 2}, {65, 1, 2}, {-5, 0, 0}, {500, 3, 2}};
    // With nodes 20 pixels high, 25 falls into b1 at 20 to 39 and 65 into row 1's leaf at 60 to
    // 79. A point above the first node or below the last, which ends at 180, gives the nearest
    // one.
    for (const auto& c : nodes) {
        TreeLevelNode* n = tree.NodeAtY(c.y);
        ASSERT_NE(nullptr, n) << c.y;
        EXPECT_EQ(c.row, n->row) << c.y;
        EXPECT_EQ(c.level, n->level) << c.y;
    }
    // Level 0's box: centre x 16, centre y 10, 9 pixels from 12 to 21.
    struct Hit {
        int32_t x, y;
        // Both edges count as hits: x 12 to 21 and y 6 to 15. Level 1's box lies one indent
        // further right, at x 36, in the header starting at 20.
        bool hit;
    } hits[] = {{16, 10, true}, {12, 6, true}, {21, 15, true}, {22, 10, false}, {16, 16, false}, {36, 30, true},
                {36, 50, false}};
    for (const Hit& h : hits) {
        int32_t row = -1, level = -1;
        EXPECT_EQ(h.hit ? 1 : 0, tree.HitTestExpandBox(h.x, h.y, &row, &level)) << h.x << "," << h.y;
    }
    def_.stateIconAlignMode = 1;  // top: 4 + 9 / 2 below the header's top
    EXPECT_EQ(8, TreeExpandBoxPosition(in_, tree.FindNode(0, 0)).y);
    def_.stateIconAlignMode = 2;  // bottom
    // Measured from the lower edge: 20 - 4 - 9 / 2 = 12 in whole pixels.
    EXPECT_EQ(12, TreeExpandBoxPosition(in_, tree.FindNode(0, 0)).y);
    // A header whose margin is at least half the room the box leaves
    // centres it whatever the setting.
    TreeLevelNode* node = tree.FindNode(0, 0);
    def_.stateIconAlignMode = 1;
    node->height = 19;  // (19 - 9) / 2 = 5 > 4
    EXPECT_EQ(8, TreeExpandBoxPosition(in_, node).y);
    // The halved room is rounded down to 4, which no longer exceeds the margin of 4, so the box
    // moves to the middle, 18 / 2 = 9, though the setting is still top.
    node->height = 18;  // (18 - 9) / 2 = 4
    EXPECT_EQ(9, TreeExpandBoxPosition(in_, node).y);
    // The next level's line starts one indent further right, level with the box.
    POINT next = TreeNextLevelPosition(in_, node);
    EXPECT_EQ(TreeExpandBoxPosition(in_, node).x + 20, next.x);
    EXPECT_EQ(9, next.y);
}

TEST_F(TreeTest, LevelIndents) {
    EXPECT_EQ(0, TreeLevelIndentX(in_, 1));  // no tree settings
    in_->tree = &def_;
    EXPECT_EQ(16, TreeIndentPixels(in_, 16));
    EXPECT_EQ(20 + 32, TreeLevelIndentX(in_, 1));
    def_.showNodeIcon = 1;
    EXPECT_EQ(40 + 32, TreeLevelIndentX(in_, 1));
    EXPECT_EQ(72, TreeLevelIndentUnits(in_, 1));  // the report is in pixels
    // Zoom scales the whole indent: 40 + 32 = 72 becomes 80 + 64 = 144.
    in_->zoom = 200;
    EXPECT_EQ(32, TreeIndentPixels(in_, 16));
    EXPECT_EQ(80 + 64, TreeLevelIndentX(in_, 1));
}

TEST_F(TreeTest, ClearForgetsEverything) {
    LXTree tree(in_, &def_);
    BuildFourRows(tree);
    // Sets a current node first, so that the check after Clear can tell that it was dropped.
    tree.SetCurrentNode(0, 0, true);
    tree.Clear();
    EXPECT_EQ(0, tree.RowCount());
    EXPECT_EQ(nullptr, tree.CurrentNode());
    EXPECT_EQ(nullptr, tree.FindNode(0, 0));
    // Row 0 can be filled again from level 0; a node left over there would make this insert a
    // refused duplicate.
    EXPECT_NE(nullptr, tree.InsertNode(0, 0, 0, 20));
}

}  // namespace
