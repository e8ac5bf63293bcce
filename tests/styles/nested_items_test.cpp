// Item access under the nested context guard: a read on a report in query
// mode reads the data rows and leaves query mode on; a nested child answers
// for parent row 0 and -5 while it is busy for another row; a setter
// changes the active row's data and the change stays with that row.
#include "styles/nested_fixture.h"

#include "data/items.h"
#include "data/nested_items.h"
#include "data/query_mode.h"

namespace {

class NestedItemsTest : public NestedDbTest {};

TEST_F(NestedItemsTest, AReadInQueryModeReadsTheDataRowsAndLeavesQueryModeOn) {
    Fill(3);
    LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
    ASSERT_NE(parent, nullptr);
    struct Destroy {
        LXInstance* in;
        ~Destroy() { lxDestroyInstance(in); }
    } destroy{parent};
    ASSERT_EQ(ToggleQueryMode(parent, 0), 1);
    ASSERT_TRUE(parent->Flag2(lxFlag2QueryMode));
    std::u16string text;
    EXPECT_EQ(NestedGetItemString(parent, 2, 2, 0, 0, &text), 0);
    EXPECT_EQ(text, u"d2");
    EXPECT_EQ(NestedGetItemValue(parent, 2, 2, 0, 0), 2);
    EXPECT_EQ(NestedGetColumnType(parent, 1), 12);  // long
    EXPECT_EQ(NestedGetItemString(parent, 9, 2, 0, 0, &text), -1);
    EXPECT_EQ(NestedGetItemString(parent, 1, 9, 0, 0, &text), -2);
    EXPECT_TRUE(parent->Flag2(lxFlag2QueryMode));
    EXPECT_EQ(NestedGetItemString(nullptr, 1, 1, 0, 0, &text), -5);
}

TEST_F(NestedItemsTest, AChildAnswersForParentRowZeroAndNotWhileBusyForAnother) {
    Fill(3);
    LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
    ASSERT_NE(parent, nullptr);
    struct Destroy {
        LXInstance* in;
        ~Destroy() { lxDestroyInstance(in); }
    } destroy{parent};
    ReportGobDefinition* object = FirstReportObject(parent);
    for (int32_t row = 0; row < 3; ++row) ASSERT_EQ(RetrieveNestedChild(parent, object, row, true), 1);
    LXInstance* child = NestedRecordOf(parent, object, 0)->child;
    std::u16string text;
    EXPECT_EQ(NestedGetItemString(child, 1, 2, 0, 0, &text), 0);
    EXPECT_EQ(text, u"e1_0");
    // A change goes into row 0's rows and stays there.
    EXPECT_EQ(NestedSetItemFromText(child, 1, 2, u"renamed", 0), 0);
    EXPECT_EQ(NestedGetItemString(child, 1, 2, 0, 0, &text), 0);
    EXPECT_EQ(text, u"renamed");
    EXPECT_EQ(NestedGetItemStatus(child, 1, 2, 0), 1);
    {
        LXNestedReport busy(true);
        ASSERT_NE(busy.Activate(parent, 0, 2, object->band, object), nullptr);
        EXPECT_EQ(NestedGetItemString(child, 1, 2, 0, 0, &text), -5);
        EXPECT_EQ(NestedSetItemFromText(child, 1, 2, u"lost", 0), -5);
        EXPECT_EQ(ChildRowText(child, 0).find("renamed"), std::string::npos);
    }
    EXPECT_EQ(NestedGetItemString(child, 1, 2, 0, 0, &text), 0);
    EXPECT_EQ(text, u"renamed");
}

}  // namespace
