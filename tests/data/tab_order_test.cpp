// The tab order of the column objects: the sorted list after a change (ties
// keep their order, 0 takes an object out and sorts it last), the previous
// order as the answer, refused inputs that change nothing, and the current
// item leaving an object that stops being a tab stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../definition/request_text.h"
#include "aggregate_report.h"
#include "data/band_moves.h"
#include "definition/band_definition.h"
#include "data/row_select.h"
#include "data/tab_order.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "objects/column.h"

namespace {

const std::u16string kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=25)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=char(10) name=b dbname=\"t.b\")\n"
    u" column=(type=char(10) name=c dbname=\"t.c\") column=(type=char(10) name=d dbname=\"t.d\")\n"
    u" column=(type=char(10) name=e dbname=\"t.e\"))\n"
    u"column(band=detail id=1 x=\"1\" y=\"1\" width=\"50\" height=\"20\" name=a tabsequence=10)\n"
    u"column(band=detail id=2 x=\"60\" y=\"1\" width=\"50\" height=\"20\" name=b tabsequence=20)\n"
    u"column(band=detail id=3 x=\"120\" y=\"1\" width=\"50\" height=\"20\" name=c tabsequence=0)\n"
    u"column(band=detail id=4 x=\"180\" y=\"1\" width=\"50\" height=\"20\" name=d tabsequence=20)\n"
    u"text(band=detail x=\"240\" y=\"1\" width=\"50\" height=\"20\" text=\"x\" name=t)\n";

const std::vector<InlineRowsReport::Row> kRows = {{u"1", u"2", u"3", u"4", u"5"}, {u"6", u"7", u"8", u"9", u"0"}};

// The tab list as "name:order" in list order.
std::string TabList(LXInstance* in) {
    std::string s;
    TableData* t = in->tableData;
    for (int16_t i = 0; i < t->tabObjectCount; ++i) {
        auto* c = static_cast<ColumnDefinition*>(t->tabObjects[i]);
        if (!s.empty()) s += " ";
        s += text16::ToUtf8(c->name) + ":" + std::to_string(c->tabSequence);
    }
    return s;
}

TEST(TabOrder, ChangesAndTheSortedList) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    // Equal orders keep the column order; an object out of the order sorts last.
    EXPECT_EQ(TabList(in), "a:10 b:20 d:20 c:32766");
    struct Step {
        int32_t column;
        int32_t order;
        int answer;
        const char* list;
    } steps[] = {
        {4, 5, 20, "d:5 a:10 b:20 c:32766"},
        {2, 5, 20, "d:5 b:5 a:10 c:32766"},       // a tie: the earlier entry stays first
        {1, 0, 10, "d:5 b:5 a:32766 c:32766"},    // 0: out of the order, ties in their list order
        {3, 0, 0, "d:5 b:5 a:32766 c:32766"},     // not a tab stop: answers 0, nothing moves
        {2, 5, 5, "d:5 b:5 a:32766 c:32766"},     // the order it has: answered, nothing changes
        {1, 40000, 0, "d:5 b:5 a:32766 c:32766"}, // beyond the largest order: out of the order
        {3, 1, 0, "c:1 d:5 b:5 a:32766"},
        {1, 32765, 0, "c:1 d:5 b:5 a:32765"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SetTabOrder(in, s.column, s.order), s.answer) << s.column << " " << s.order;
        EXPECT_EQ(TabList(in), s.list) << s.column << " " << s.order;
    }
    EXPECT_EQ(Describe(in, u"a.tabsequence b.tabsequence c.tabsequence"), "32765\n5\n1");
    // Taken out: written as 0.
    EXPECT_EQ(SetTabOrder(in, 4, 0), 5);
    EXPECT_EQ(Describe(in, u"d.tabsequence"), "0");
}

TEST(TabOrder, RefusedInputsChangeNothing) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    const std::string before = TabList(in);
    GobDefinition* text = nullptr;
    for (GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next)
        if (g->kind != gobColumn) text = g;
    ASSERT_NE(text, nullptr);
    struct Case {
        int32_t column;
        int32_t order;
        GobDefinition* object;
        int answer;
    } cases[] = {
        {1, -1, nullptr, -5},  // a negative order
        {0, 3, nullptr, -2},   // bad columns
        {6, 3, nullptr, -2},
        {-1, 3, nullptr, -2},
        {1, 3, text, -2},      // not a column object
        {5, 3, nullptr, -1},   // the column has no object
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetObjectTabOrder(in, c.column, c.order, c.object), c.answer) << c.column << " " << c.order;
        EXPECT_EQ(TabList(in), before);
    }
    EXPECT_EQ(SetTabOrder(nullptr, 1, 3), -5);
    in->SetFlag3(lxFlag3NestedInstance, true);
    EXPECT_EQ(SetTabOrder(in, 1, 3), -5);
    in->SetFlag3(lxFlag3NestedInstance, false);
    int16_t style = in->presentationStyle;
    in->presentationStyle = lxStyleCrosstab;
    EXPECT_EQ(SetTabOrder(in, 1, 3), -2);
    in->presentationStyle = style;
    // An object moved out of the detail band is refused.
    ASSERT_EQ(MoveObjectToBand(in, u"a", u"footer", false), 0);
    EXPECT_EQ(SetTabOrder(in, 1, 3), -2);
    EXPECT_EQ(TabList(in), before);
}

TEST(TabOrder, CurrentItemLeavesAnObjectThatStopsBeingATabStop) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    TableData* t = in->tableData;
    ASSERT_EQ(SetRowColumn(in, 2, 2), 0);
    ASSERT_EQ(t->currentRow, 1);
    ASSERT_EQ(t->currentColumn, 2);
    // Another object changes: the current item stays.
    EXPECT_EQ(SetTabOrder(in, 4, 1), 20);
    EXPECT_EQ(t->currentColumn, 2);
    // The current one leaves the order: the first tab stop of the same row.
    EXPECT_EQ(SetTabOrder(in, 2, 0), 20);
    EXPECT_EQ(t->currentRow, 1);
    EXPECT_EQ(t->currentColumn, 4);
    // Still a tab stop with a new place: it stays current.
    EXPECT_EQ(SetTabOrder(in, 4, 30), 1);
    EXPECT_EQ(t->currentColumn, 4);
    // No tab stop left: no current item.
    EXPECT_EQ(SetTabOrder(in, 1, 0), 10);
    EXPECT_EQ(SetTabOrder(in, 4, 0), 30);
    EXPECT_LT(t->currentColumn, 1);
    EXPECT_EQ(t->currentRow, 1);
    // A tab stop again while there is no current item: it becomes current.
    EXPECT_EQ(SetTabOrder(in, 3, 7), 0);
    EXPECT_EQ(t->currentColumn, 3);
    EXPECT_EQ(t->currentRow, 1);
}

TEST(TabOrder, WithoutRowsNoItemBecomesCurrent) {
    InlineRowsReport r(kSource, {});
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(SetTabOrder(r.instance, 3, 7), 0);
    EXPECT_LT(r.instance->tableData->currentColumn, 1);
    EXPECT_EQ(TabList(r.instance), "c:7 a:10 b:20 d:20");
}

}  // namespace
