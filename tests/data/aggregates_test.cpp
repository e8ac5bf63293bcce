// Aggregates over all rows, pages and groups of a running report: every
// function with its null rules, distinct keys, cumulative sums, deferral
// while redraw is off, group breaks and values, and groups after a re-sort.
#include <string>
#include <vector>

#include "aggregate_report.h"
#include "data/buffer.h"
#include "data/row_delete.h"
#include "data/row_search.h"
#include "definition/group.h"
#include "expression/eval_items.h"

namespace {

const std::u16string kTable =
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=number name=x dbname=\"t.x\")\n"
    u" column=(type=char(10) name=s dbname=\"t.s\")\n"
    u" column=(type=number name=y dbname=\"t.y\")\n"
    u" column=(type=decimal(2) name=d dbname=\"t.d\")\n"
    u" column=(type=char(5) name=g dbname=\"t.g\")\n"
    u" column=(type=char(5) name=h dbname=\"t.h\")\n"
    u" column=(type=number name=n dbname=\"t.n\"))\n";

// id, x, s, y, d, g, h, n (n is null everywhere).
const std::vector<InlineRowsReport::Row> kRows = {
    {u"1", u"1", u"b", u"10", u"1.50", u"A", u"p", nullptr},
    {u"2", nullptr, u"B", u"10", nullptr, u"A", u"p", nullptr},
    {u"3", u"3", u"a", u"20", u"2.25", u"A", u"q", nullptr},
    {u"4", u"7", nullptr, u"20", u"3.00", u"B", u"q", nullptr},
};

std::u16string Source(const std::u16string& groups = u"", const std::u16string& objects = u"") {
    return u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n" + kTable + groups + objects;
}

struct Case {
    const char16_t* text;
    int32_t row;
    const char* expected;
};

TEST(Aggregates, EveryFunctionOverAllRows) {
    InlineRowsReport r(Source(), kRows);
    ASSERT_NE(r.instance, nullptr);
    const Case cases[] = {
        {u"sum(x for all)", 0, "11"},
        {u"count(x for all)", 0, "3"},
        {u"count(s for all)", 0, "3"},
        {u"avg(x for all)", 0, "3.666666667"},
        {u"min(x for all)", 0, "1"},
        {u"max(x for all)", 0, "7"},
        {u"first(x for all)", 3, "1"},
        {u"last(x for all)", 0, "7"},
        {u"first(s for all)", 0, "b"},
        {u"last(s for all)", 0, "a"},  // the last row's null is passed over
        // Strings by code unit, not by the locale: "b" > "a" > "B".
        {u"max(s for all)", 0, "b"},
        {u"min(s for all)", 0, "B"},
        {u"median(x for all)", 0, "3"},  // 1, null, 3, 7
        {u"median(y for all)", 0, "15"},
        {u"mode(y for all)", 0, "10"},   // two runs of two: the smaller value
        {u"mode(x for all)", 0, "null"}, // no value repeats
        {u"stdev(x for all)", 0, "3.055050463"},
        {u"stdevp(x for all)", 0, "2.494438258"},
        {u"var(x for all)", 0, "9.333333333"},
        {u"varp(x for all)", 0, "6.222222222"},
        {u"large(id, x, 1 for all)", 0, "4"},
        {u"large(id, x, 2 for all)", 0, "3"},
        {u"small(id, x, 1 for all)", 0, "1"},
        {u"small(s, x, 2 for all)", 0, "a"},
        {u"large(id, x, 0 for all)", 0, "null"},
        {u"large(id, x, 5 for all)", 0, "null"},
        {u"large(id, x, n for all)", 0, "null"},
        {u"sum(d for all)", 0, "6.75"},
        {u"avg(d for all)", 0, "2.25"},
        {u"max(d for all)", 0, "3.00"},
        {u"count(d for all)", 0, "3"},
        // Over values that are all null.
        {u"sum(n for all)", 0, "0"},
        {u"count(n for all)", 0, "0"},
        {u"avg(n for all)", 0, "null"},
        {u"max(n for all)", 0, "null"},
        {u"stdev(n for all)", 0, "null"},
        {u"var(id for all) * 0 + var(x for all distinct)", 0, "9.333333333"},
        // One value: the spreads are 0.
        {u"stdev(x for all distinct y)", 0, "1.414213562"},  // x 1 and 3
        {u"var(id * 0 + 5 for all distinct 1)", 0, "0"},
        // Distinct keys.
        {u"count(y for all distinct)", 0, "2"},
        {u"sum(x for all distinct y)", 0, "4"},      // x of the first row of each y
        {u"count(x for all distinct g, h)", 0, "3"}, // (A,p) (A,q) (B,q)
        {u"count(id for all distinct g + h)", 0, "3"},
        // Key parts never run together: ("ab","c") and ("a","bc") are two keys.
        {u"count(id for all distinct if(id = 1, 'ab', 'a'), if(id = 1, 'c', 'bc'))", 0, "2"},
        // Running totals by row; a null value keeps the total.
        {u"cumulativesum(x for all)", 0, "1"},
        {u"cumulativesum(x for all)", 1, "1"},
        {u"cumulativesum(x for all)", 3, "11"},
        {u"percent(x for all)", 2, "0.2727272727"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Eval(c.text, c.row), c.expected) << text16::ToUtf8(c.text) << " at row " << c.row;
}

TEST(Aggregates, CountOfDistinctWithANullRow) {
    // 1, 1, 2, null: the null row is accepted but has no value.
    InlineRowsReport r(Source(), {{u"1", u"1"}, {u"2", u"1"}, {u"3", u"2"}, {u"4", nullptr}});
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(r.Eval(u"count(x for all distinct)", 0), "2");
    EXPECT_EQ(r.Eval(u"sum(x for all distinct)", 0), "3");
    EXPECT_EQ(r.Eval(u"median(x for all)", 0), "1");
}

TEST(Aggregates, EmptyReportGivesZeroSumsAndNullOthers) {
    InlineRowsReport r(Source(), {});
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(r.Eval(u"sum(x for all)", 0), "0");
    EXPECT_EQ(r.Eval(u"count(x for all)", 0), "0");
    EXPECT_EQ(r.Eval(u"avg(x for all)", 0), "null");
    EXPECT_EQ(r.Eval(u"median(x for all)", 0), "null");
    EXPECT_EQ(r.Eval(u"large(id, x, 1 for all)", 0), "null");
}

TEST(Aggregates, PageRangeIsTheVisibleRows) {
    InlineRowsReport r(Source(), kRows);
    ASSERT_NE(r.instance, nullptr);
    TableData* table = r.instance->tableData;
    table->firstVisibleRow = 2;
    table->lastVisibleRow = 3;
    EXPECT_EQ(r.Eval(u"sum(x for page)", 0), "10");
    table->lastVisibleRow = -1;  // no visible rows
    RecalcPageAggregates(r.instance);
    EXPECT_EQ(r.Eval(u"sum(x for page)", 0), "0");
}

TEST(Aggregates, DeferredWhileRedrawIsOffAndComputedWhenRead) {
    InlineRowsReport r(Source(u"", u"compute(name=total band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\""
                                   u" expression=\"sum(x for all)\")\n"),
                       kRows);
    ASSERT_NE(r.instance, nullptr);
    TableData* table = r.instance->tableData;
    ASSERT_NE(table->aggregateValues, nullptr);  // computed by the set-up
    EXPECT_EQ(*static_cast<const double*>(AggregateSlotValue(table->aggregateValues, 0)), 11);

    r.instance->SetFlag2(lxFlag2RedrawOff, true);
    ASSERT_EQ(DeleteRowAt(r.instance, 4, bufferPrimary), 1);  // x = 7
    EXPECT_TRUE(r.instance->Flag2(lxFlag2AggregatesPending));
    EXPECT_EQ(*static_cast<const double*>(AggregateSlotValue(table->aggregateValues, 0)), 11);
    // Reading the value computes the report range first.
    EXPECT_EQ(r.Eval(u"sum(x for all)", 0), "4");
    EXPECT_FALSE(r.instance->Flag2(lxFlag2AggregatesPending));

    // Printing computes even with redraw off.
    r.instance->SetFlag2(lxFlag2Printing, true);
    ASSERT_EQ(DeleteRowAt(r.instance, 1, bufferPrimary), 1);  // x = 1
    EXPECT_FALSE(r.instance->Flag2(lxFlag2AggregatesPending));
    EXPECT_EQ(*static_cast<const double*>(AggregateSlotValue(table->aggregateValues, 0)), 3);
}

TEST(Aggregates, DeletedRowsTakeNoPart) {
    InlineRowsReport r(Source(), kRows);
    ASSERT_NE(r.instance, nullptr);
    LXDataBuffer* b = r.instance->tableData->primaryBuffer;
    RowHeaderOf(b->rows[2])->status |= rowStatusDeleted;  // x = 3
    EXPECT_EQ(r.Eval(u"sum(x for all)", 0), "8");
    EXPECT_EQ(r.Eval(u"cumulativesum(x for all)", 2), "1");
    EXPECT_EQ(r.Eval(u"cumulativesum(x for all)", 3), "8");
    EXPECT_EQ(r.Eval(u"median(x for all)", 0), "4");
}

TEST(Aggregates, EvaluateOnlyAggregatesKeepTheirFirstValue) {
    InlineRowsReport r(Source(), kRows);
    ASSERT_NE(r.instance, nullptr);
    r.instance->SetFlag4(lxFlag4DescribeEvaluate, true);
    EXPECT_EQ(r.Eval(u"sum(x for all)", 0), "11");
    r.instance->SetFlag4(lxFlag4DescribeEvaluate, false);
    ASSERT_EQ(DeleteRowAt(r.instance, 4, bufferPrimary), 1);
    TableData* table = r.instance->tableData;
    EXPECT_EQ(*static_cast<const double*>(AggregateSlotValue(table->aggregateValues, 0)), 11);
    // An equal aggregate of the report itself is computed every time.
    EXPECT_EQ(r.Eval(u"sum(x for all)", 0), "4");
}

// Groups: outer by g, inner by h.
const std::u16string kTwoGroups = u"group(level=1 header.height=10 trailer.height=10 by=(\"g\"))\n"
                                  u"group(level=2 header.height=10 trailer.height=10 by=(\"h\"))\n";

TEST(Groups, AggregatesOfEachGroupAreHeldByItsRows) {
    InlineRowsReport r(Source(kTwoGroups), kRows);
    ASSERT_NE(r.instance, nullptr);
    const Case cases[] = {
        {u"sum(x for group 1)", 0, "4"},
        {u"sum(x for group 1)", 2, "4"},
        {u"sum(x for group 1)", 3, "7"},
        {u"count(x for group 2)", 0, "1"},
        {u"count(id for group 2)", 1, "2"},
        {u"count(id for group 2)", 2, "1"},
        // The outer break at row 3 breaks the inner group although h is equal.
        {u"count(id for group 2)", 3, "1"},
        {u"avg(x for group 2)", 1, "1"},  // the null is not counted
        {u"avg(d for group 2)", 0, "1.5"},
        {u"first(x for group 1)", 2, "1"},
        {u"last(x for group 1)", 0, "3"},
        {u"last(s for group 1)", 1, "a"},
        {u"first(s for group 1)", 3, "null"},
        {u"max(s for group 1)", 2, "b"},
        {u"cumulativesum(x for group 1)", 2, "4"},
        {u"cumulativesum(x for group 1)", 3, "7"},
        {u"sum(x for group 1) / sum(x for all)", 3, "0.6363636364"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Eval(c.text, c.row), c.expected) << text16::ToUtf8(c.text) << " at row " << c.row;
}

// The level position of the group that begins or ends at a row; -1 for none.
int Level(const GroupDefinition* g) { return g != nullptr ? g->level : -1; }

TEST(Groups, BreakRecordsMarkWhereGroupsBeginAndEnd) {
    struct Expect {
        int begins;
        int ends;
    };
    auto check = [](InlineRowsReport& r, const std::vector<Expect>& expected) {
        for (size_t i = 0; i < expected.size(); ++i) {
            GroupBreakRecord* record = RowGroupBreaks(r.instance, int32_t(i));
            int begins = record != nullptr ? Level(record->firstBegins) : -1;
            int ends = record != nullptr ? Level(record->firstEnds) : -1;
            EXPECT_EQ(begins, expected[i].begins) << "row " << i;
            EXPECT_EQ(ends, expected[i].ends) << "row " << i;
        }
    };
    {
        InlineRowsReport r(Source(kTwoGroups), kRows);
        ASSERT_NE(r.instance, nullptr);
        check(r, {{0, -1}, {-1, 1}, {1, 0}, {0, 0}});
    }
    {
        // One row: every group begins and ends there.
        InlineRowsReport r(Source(kTwoGroups), {kRows[0]});
        ASSERT_NE(r.instance, nullptr);
        check(r, {{0, 0}});
        EXPECT_EQ(r.Eval(u"sum(x for group 2)", 0), "1");
    }
    {
        // Values 1, 1, 2 of one group: row 1 ends it, row 2 begins and ends.
        InlineRowsReport r(Source(u"group(level=1 header.height=10 by=(\"x\"))\n"),
                           {{u"1", u"1"}, {u"2", u"1"}, {u"3", u"2"}});
        ASSERT_NE(r.instance, nullptr);
        check(r, {{0, -1}, {-1, 0}, {0, 0}});
    }
    {
        // Two nulls side by side do not break; null then a value does.
        InlineRowsReport r(Source(u"group(level=1 header.height=10 by=(\"x\"))\n"),
                           {{u"1", nullptr}, {u"2", nullptr}, {u"3", u"2"}});
        ASSERT_NE(r.instance, nullptr);
        check(r, {{0, -1}, {-1, 0}, {0, 0}});
    }
    {
        // A boolean by-expression never breaks.
        InlineRowsReport r(Source(u"group(level=1 header.height=10 by=(\"x > 2\"))\n"), kRows);
        ASSERT_NE(r.instance, nullptr);
        check(r, {{0, -1}, {-1, -1}, {-1, -1}, {-1, 0}});
    }
}

std::string Ids(InlineRowsReport& r) {
    std::string ids;
    LXDataBuffer* b = r.instance->tableData->primaryBuffer;
    for (int32_t i = 0; i < b->rowCount; ++i) ids += r.Eval(u"string(id)", i) + (i + 1 < b->rowCount ? " " : "");
    return ids;
}

TEST(Groups, SortListReordersWholeGroups) {
    // Sums: A 4, B 7, C 4, D 0 (all null): descending, equal sums keep their
    // order, the rows inside each group keep theirs.
    std::vector<InlineRowsReport::Row> rows = kRows;
    rows.push_back({u"5", u"4", u"c", u"30", nullptr, u"C", u"r"});
    rows.push_back({u"6", nullptr, u"d", u"30", nullptr, u"D", u"r"});
    InlineRowsReport r(Source(u"group(level=1 header.height=10 by=(\"g\") sort=\"sum(x for group 1) D\")\n"
                              u"group(level=2 header.height=10 by=(\"h\"))\n"),
                       rows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(Ids(r), "4 1 2 3 5 6");
    // The group values follow the new order.
    EXPECT_EQ(r.Eval(u"sum(x for group 1)", 0), "7");
    EXPECT_EQ(r.Eval(u"sum(x for group 1)", 1), "4");
    EXPECT_EQ(r.Eval(u"count(id for group 2)", 1), "2");
    EXPECT_EQ(r.Eval(u"first(id for group 1)", 4), "5");
    // Computing again keeps the order: the sort is stable.
    RecalcGroups(r.instance);
    EXPECT_EQ(Ids(r), "4 1 2 3 5 6");
}

TEST(Groups, InnerGroupsWithoutSortKeepTheirOrderInsideSortedOuterGroups) {
    InlineRowsReport r(Source(u"group(level=1 header.height=10 by=(\"y\") sort=\"y D\")\n"
                              u"group(level=2 header.height=10 by=(\"h\"))\n"),
                       kRows);
    ASSERT_NE(r.instance, nullptr);
    // y 20 (rows 3, 4) then y 10 (rows 1, 2); inner groups keep their order.
    EXPECT_EQ(Ids(r), "3 4 1 2");
    EXPECT_EQ(r.Eval(u"sum(x for group 1)", 0), "10");
    EXPECT_EQ(r.Eval(u"sum(x for group 1)", 3), "1");
}

TEST(Groups, StringSortKeysCompareByCodeUnit) {
    InlineRowsReport r(Source(u"group(level=1 header.height=10 by=(\"s\") sort=\"s A\")\n"),
                       {{u"1", nullptr, u"a"}, {u"2", nullptr, u"B"}, {u"3", nullptr, u"b"}});
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(Ids(r), "2 1 3");  // "B" < "a" < "b"
}

TEST(Groups, RegroupAfterAnItemChangeIsPendingWhileRedrawIsOff) {
    InlineRowsReport r(Source(kTwoGroups, u"compute(name=total band=summary x=\"0\" y=\"0\" height=\"16\""
                                          u" width=\"40\" expression=\"sum(x for all)\")\n"),
                       kRows);
    ASSERT_NE(r.instance, nullptr);
    r.instance->SetFlag2(lxFlag2RedrawOff, true);
    RegroupAndRefresh(r.instance);
    EXPECT_TRUE(r.instance->Flag2(lxFlag2AggregatesPending));
    r.instance->SetFlag2(lxFlag2RedrawOff, false);
    RegroupAndRefresh(r.instance);
    EXPECT_FALSE(r.instance->Flag2(lxFlag2AggregatesPending));
    EXPECT_EQ(r.Eval(u"sum(x for group 1)", 3), "7");
}

}  // namespace

// The group-break search: a row where a group of the asked level or an
// outer one begins (g breaks at rows 1 and 4, h also at row 3).
TEST(Groups, FindGroupChangeByLevel) {
    InlineRowsReport r(Source(kTwoGroups), kRows);
    ASSERT_NE(r.instance, nullptr);
    struct Probe {
        int32_t start, level, found;
    };
    const Probe probes[] = {
        {1, 1, 1}, {2, 1, 4}, {2, 0, 4}, {2, 2, 3}, {4, 2, 4}, {5, 1, 0}, {0, 2, 1},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(FindGroupChange(r.instance, p.start, p.level), p.found) << p.start << " level " << p.level;
}

// Group breaks over three levels whose by-expressions are a number column
// with nulls, a text and a decimal, and a number expression and a date-time:
// each row breaks at the first level where a by-expression differs from the
// row before, as the two rows compare one pair at a time.
TEST(Groups, BreaksFollowThePairwiseComparisonOfEveryLevel) {
    std::vector<std::vector<std::u16string>> texts;
    const char16_t* xs[] = {u"1", u"1", nullptr, nullptr, u"2", u"2", u"2", u"-0", u"0", u"2.5"};
    const char16_t* ss[] = {u"a", u"a", u"A", u"a ", u"b", nullptr, nullptr, u"b", u"b", u"b"};
    const char16_t* ds[] = {u"1.50", u"1.5", u"1.25", nullptr, nullptr, u"2", u"2.00", u"3", u"3", u"3"};
    std::vector<InlineRowsReport::Row> rows;
    for (int i = 0; i < 40; ++i) {
        texts.push_back({std::u16string(u"") + char16_t(u'1' + i % 9), i % 5 < 2 ? u"7" : u"8"});
        const std::vector<std::u16string>& t = texts.back();
        rows.push_back({t[0].c_str(), xs[i / 4 % 10], ss[i / 2 % 10], t[1].c_str(), ds[i / 3 % 10], u"A", u"p", nullptr});
    }
    InlineRowsReport r(Source(u"group(level=1 header.height=10 by=(\"x\"))\n"
                              u"group(level=2 header.height=10 by=(\"s\", \"d\"))\n"
                              u"group(level=3 header.height=10 by=(\"y * 2\", "
                              u"\"relativedate(date('2024-01-01'), int(id / 4))\"))\n"),
                       rows);
    ASSERT_NE(r.instance, nullptr);
    EvalContext ctx{r.instance, r.instance->tableData, 0};
    std::vector<GroupDefinition*> groups;
    for (GroupDefinition* g = r.instance->groups; g != nullptr; g = g->next) groups.push_back(g);
    ASSERT_EQ(groups.size(), 3u);
    int breaks = 0;
    for (int32_t row = 1; row < int32_t(rows.size()); ++row) {
        int expected = -1;
        for (size_t level = 0; level < groups.size() && expected < 0; ++level) {
            for (uint16_t k = 0; k < groups[level]->byCount; ++k)
                if (GroupKeyDiffers(row, groups[level]->by[k], ctx, row - 1) != 0) expected = int(level);
        }
        GroupBreakRecord* here = RowGroupBreaks(r.instance, row);
        GroupBreakRecord* before = RowGroupBreaks(r.instance, row - 1);
        EXPECT_EQ(here != nullptr ? Level(here->firstBegins) : -1, expected) << "row " << row;
        if (expected >= 0) {
            ++breaks;
            EXPECT_EQ(before != nullptr ? Level(before->firstEnds) : -1, expected) << "row " << row;
        }
    }
    EXPECT_GT(breaks, 10);
}
