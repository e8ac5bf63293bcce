// Item access under the nested context guard: a read on a report in query
// mode reads the data rows and leaves query mode on; a nested child answers
// for parent row 0 and -5 while it is busy for another row; a setter
// changes the active row's data and the change stays with that row; the
// formatted read; a set recomputes the report's values.
#include "styles/nested_fixture.h"

#include "data/group_compute.h"
#include "data/items.h"
#include "data/nested_items.h"
#include "data/query_mode.h"

namespace {

class NestedItemsTest : public NestedDbTest {};

TEST_F(NestedItemsTest, AReadInQueryModeReadsTheDataRowsAndLeavesQueryModeOn) {
    Fill(3);
    LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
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
    Destroy destroy{parent};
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

// Inline rows: n with a number format, s without a column object, d with
// a date format, and the sum of n in the summary (computed field 1001).
const char* kFormattedSource = R"lx(release 10;
lorvantine(units=1 processing=0)
detail(height=18)
summary(height=18)
table(column=(type=long name=n dbname="t.n")
 column=(type=char(10) name=s dbname="t.s")
 column=(type=datetime name=d dbname="t.d"))
column(band=detail id=1 name=n x="0" y="0" height="16" width="80" format="#,##0.00")
column(band=detail id=3 name=d x="90" y="0" height="16" width="80" format="yyyy/mm/dd")
compute(band=summary name=total expression="sum(n for all)" x="0" y="0" height="16" width="80" format="0")
data(1, "a", 2006-03-05 14:07:09:000000, 2, null, null)
)lx";

TEST_F(NestedItemsTest, AFormattedReadShowsTheItemAsTheReportDoes) {
    LXInstance* in = RetrievedParent(kFormattedSource, nullptr);
    ASSERT_NE(in, nullptr);
    Destroy destroy{in};
    struct Case {
        int32_t row;
        int column;
        int result;
        const char16_t* text;
    } cases[] = {
        {1, 1, 0, u"1.00"},          // the object's format
        {1, 3, 0, u"2006/03/05"},
        {1, 2, 0, u"a"},             // no object: as it stands
        {2, 2, -6, u""},             // null
        {2, 3, -6, u""},
        {3, 1, -1, u""},             // no such row
        {1, 9, -2, u""},             // no such column
        {1, 1001, 0, u"3"},          // the computed field with its format
    };
    for (const Case& c : cases) {
        std::u16string text = u"old";
        EXPECT_EQ(NestedGetItemFormatted(in, c.row, c.column, 0, &text), c.result) << c.row << " " << c.column;
        EXPECT_EQ(text, c.text) << c.row << " " << c.column;
    }
    std::u16string none;
    EXPECT_EQ(NestedGetItemFormatted(nullptr, 1, 1, 0, &none), -5);
}

TEST_F(NestedItemsTest, ASetRecomputesTheReportsValues) {
    LXInstance* in = RetrievedParent(kFormattedSource, nullptr);
    ASSERT_NE(in, nullptr);
    Destroy destroy{in};
    std::u16string text;
    ASSERT_EQ(NestedGetItemFormatted(in, 1, 1001, 0, &text), 0);
    ASSERT_EQ(text, u"3");
    int32_t ten = 10;
    ASSERT_EQ(NestedSetItem(in, 1, 1, 12, 0, &ten), 0);
    ASSERT_EQ(NestedGetItemFormatted(in, 1, 1001, 0, &text), 0);
    EXPECT_EQ(text, u"12");
    EXPECT_EQ(NestedSetItemFromText(in, 2, 1, u"30", 0), 0);
    ASSERT_EQ(NestedGetItemFormatted(in, 1, 1001, 0, &text), 0);
    EXPECT_EQ(text, u"40");
    // A refused set changes nothing.
    EXPECT_EQ(NestedSetItemFromText(in, 5, 1, u"7", 0), -1);
    ASSERT_EQ(NestedGetItemFormatted(in, 1, 1001, 0, &text), 0);
    EXPECT_EQ(text, u"40");
}

TEST_F(NestedItemsTest, ASetRegroupsTheRows) {
    LXInstance* in = RetrievedParent(R"lx(release 10;
lorvantine(units=1 processing=0)
detail(height=18)
table(column=(type=long name=n dbname="t.n")
 column=(type=char(10) name=s dbname="t.s"))
group(level=1 header.height=10 trailer.height=18 by=("s"))
column(band=detail id=1 name=n x="0" y="0" height="16" width="80")
compute(band=trailer.1 name=part expression="sum(n for group 1)" x="0" y="0" height="16" width="80")
data(1, "a", 2, "b", 3, "b")
)lx",
                                     nullptr);
    ASSERT_NE(in, nullptr);
    Destroy destroy{in};
    auto begins = [in](int32_t row) {
        GroupBreakRecord* record = RowGroupBreaks(in, row);
        return record != nullptr && record->firstBegins != nullptr;
    };
    ASSERT_TRUE(begins(1));
    ASSERT_FALSE(begins(2));
    // Row 2 joins group "a": the group of "b" now begins at row 3.
    EXPECT_EQ(NestedSetItemFromText(in, 2, 2, u"a", 0), 0);
    EXPECT_FALSE(begins(1));
    EXPECT_TRUE(begins(2));
}

}  // namespace
