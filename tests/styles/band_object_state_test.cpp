// Per-row state of band objects: which objects a tree report draws as
// active for a row, the row's band slots of nested children, and marking
// the children for measuring again when a report object's geometry
// changes.
#include <gtest/gtest.h>

#include "definition/group.h"
#include "definition/lorvantine.h"
#include "definition/syntax_fixture.h"
#include "definition/describe_entry.h"
#include "core/instance.h"
#include "nested_fixture.h"
#include "paint/hit_test.h"
#include "styles/style_services.h"
#include "styles/tree.h"
#include "styles/tree_activity.h"

namespace {

const char16_t* kTwoGroups =
    u"release 10;\nlorvantine(units=1 processing=8)\nheader(height=20) detail(height=20) footer(height=0)\n"
    u"table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
    u"group(level=1 header.height=20 trailer.height=0 by=(\"a\"))\n"
    u"group(level=2 header.height=20 trailer.height=0 by=(\"b\"))\n"
    u"text(band=detail text=\"d\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=d_t)\n"
    u"text(band=header.1 text=\"g\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=g1_t)\n"
    u"text(band=header.2 text=\"h\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=g2_t)\n"
    u"text(band=header text=\"t\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=top_t)\n";

GobDefinition* Named(BandDefinition* band) { return band != nullptr ? band->firstGob : nullptr; }

TEST(TreeActivityTest, DetailRowsUnderOpenNodesAndTheCurrentNodesHeaderAreActive) {
    Compiled report{kTwoGroups};
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    GobDefinition* detail = Named(in->detailBand);
    GobDefinition* outer = Named(in->groups->header);
    GobDefinition* inner = Named(in->groups->next->header);
    GobDefinition* top = Named(in->headerBands);
    ASSERT_TRUE(detail && outer && inner && top);
    // Without tree nodes nothing is active.
    EXPECT_EQ(IsObjectVisibleInRow(in, detail, 0), 0);

    TreeDefinition def{};
    def.indent = 20;
    def.type = 1;
    def.defaultExpandLevel = 5;  // nodes start open
    in->tree = &def;
    in->root->SetTree(CreateTreeObject(in, &def, in->units));
    LXTree* tree = in->root->tree;
    // Rows 0 and 1 under one outer node, row 2 under the next; each row its
    // own inner node and leaf.
    for (int32_t row = 0; row < 3; ++row) {
        if (row != 1) tree->InsertNode(row, 0, row * 60, 20);
        tree->InsertNode(row, 1, row * 60 + 20, 20);
        tree->InsertNode(row, 2, row * 60 + 40, 20);
    }
    ASSERT_EQ(tree->Collapse(2, 0), 1);  // the second outer node is closed
    ASSERT_EQ(tree->SetCurrentNode(1, 1, true), 1);

    struct Case {
        GobDefinition* object;
        int32_t row;
        int active;
    } cases[] = {
        {detail, 0, 1}, {detail, 1, 1}, {detail, 2, 0},  // under the closed node
        {detail, -1, 0},
        {inner, 1, 1},  // the current node's group, on its row
        {inner, 0, 0},  // same group, another row
        {outer, 1, 0},  // another group's header
        {top, 1, 0},    // not a group header
    };
    for (const Case& c : cases) EXPECT_EQ(IsObjectVisibleInRow(in, c.object, c.row), c.active) << c.row;

    // Nothing is active while printing.
    in->SetFlag2(lxFlag2Printing, true);
    EXPECT_EQ(IsObjectVisibleInRow(in, detail, 0), 0);
    in->SetFlag2(lxFlag2Printing, false);
    in->tree = nullptr;
}

class CellStateTest : public NestedDbTest {};

TEST_F(CellStateTest, RowsKeepOneSlotPerBandKindAndRefuseOtherReportsBands) {
    Fill(3);
    Destroy parent{RetrievedParent(kDepartmentsParent, db)};
    ASSERT_NE(parent.in, nullptr);
    Compiled other{kTwoGroups};
    ASSERT_TRUE(other.ok());
    NestedChildList* list = reinterpret_cast<NestedChildList*>(1);
    // Nothing is made without create; with it the detail slot is.
    EXPECT_EQ(GetCellState(parent.in, parent.in->detailBand, 1, &list, false), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(GetCellState(parent.in, parent.in->detailBand, 1, &list, true), 1);
    ASSERT_NE(list, nullptr);
    NestedChildList* again = nullptr;
    EXPECT_EQ(GetCellState(parent.in, parent.in->detailBand, 1, &again, false), 1);
    EXPECT_EQ(again, list);
    // A band of another report, or a row outside the rows: no slot.
    EXPECT_EQ(GetCellState(parent.in, other.instance->detailBand, 1, &again, true), 0);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(GetCellState(parent.in, parent.in->detailBand, 3, &again, true), 0);
    EXPECT_EQ(GetCellState(parent.in, parent.in->detailBand, -1, &again, true), 0);
}

TEST_F(CellStateTest, AWidthChangeMarksTheChildrenAndTheNextLookMeasuresThemAgain) {
    Fill(3);
    Destroy parent{RetrievedParent(kDepartmentsParent, db)};
    ASSERT_NE(parent.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(parent.in);
    ASSERT_NE(object, nullptr);
    // Rows 0 and 2 have children; row 1 has none yet and gets none.
    ASSERT_EQ(RetrieveNestedChild(parent.in, object, 0, true), 1);
    ASSERT_EQ(RetrieveNestedChild(parent.in, object, 2, true), 1);
    auto marked = [&](int32_t row) {
        NestedChildRecord* record = NestedRecordOf(parent.in, object, row);
        return record != nullptr && (record->flags & nestedRecordRemeasure) != 0;
    };
    auto clear = [&] {
        for (int32_t row : {0, 2}) NestedRecordOf(parent.in, object, row)->flags &= uint16_t(~nestedRecordRemeasure);
    };
    clear();
    InvalidateBandObjects(parent.in);
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(NestedRecordOf(parent.in, object, 1), nullptr);

    // The hit test's look at a child's height measures a marked one first.
    NestedChildRecord* record = NestedRecordOf(parent.in, object, 2);
    record->height = -7;
    int32_t height = 0;
    ASSERT_NE(NestedChildHeightLookupOf(), nullptr);
    ASSERT_TRUE(NestedChildHeightLookupOf()(parent.in, object, 2, &height));
    EXPECT_GT(height, 0);
    EXPECT_FALSE(marked(2));
    EXPECT_TRUE(marked(0));

    // Modify: a new width marks them; criteria and height do not.
    struct Case {
        const char16_t* request;
        bool marks;
    } cases[] = {
        {u"staff.width=\"150\"", true}, {u"staff.x=\"12\"", true},
        {u"staff.criteria=\"\"", false}, {u"staff.height=\"30\"", false},
    };
    for (const Case& c : cases) {
        clear();
        char16_t* error = ModifyInstance(parent.in, c.request);
        EXPECT_EQ(error, nullptr) << text16::ToUtf8(c.request);
        EXPECT_EQ(marked(0), c.marks) << text16::ToUtf8(c.request);
    }
}

}  // namespace
