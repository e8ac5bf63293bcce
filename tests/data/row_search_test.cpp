// Row searches, selection and the current row over a report with inline
// rows: the search direction and range rules, the selection per row and for
// every row, row ids, required values and the vetoable row focus.
#include "inline_report.h"
#include "update_fixture.h"

#include "data/modified_rows.h"
#include "data/row_delete.h"
#include "data/row_search.h"
#include "data/row_select.h"
#include "data/data_services.h"
#include "data/filter_text.h"
#include "data/sort_spec.h"
#include "expression/match_pass.h"

namespace {

constexpr const char16_t* kSearchSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)\n"
    u" column=(type=char(20) name=name dbname=\"t.name\" update=yes)\n"
    u" column=(type=char(5) name=code dbname=\"t.code\" update=yes)\n"
    u" update=\"t\")\n"
    u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\" tabsequence=10)\n"
    u"column(band=detail id=2 name=name_obj x=\"50\" y=\"0\" height=\"16\" width=\"40\" edit.required=yes"
    u" tabsequence=20)\n"
    u"column(band=detail id=3 name=code_obj x=\"100\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"data(1, \"a\", \"x\", 2, \"b\", \"x\", 3, \"a\", null, 4, \"c\", \"x\", 5, \"a\", \"x\", 6, \"b\", \"x\")\n";

class RowSearchTest : public InlineReportTest {
protected:
    RowSearchTest() : InlineReportTest(kSearchSource) {}
    void SetUp() override {
        InlineReportTest::SetUp();
        ASSERT_EQ(GetRowCount(table, bufferPrimary), 6);
    }
    void TearDown() override {
        InlineReportTest::TearDown();
        gUpdateHost = nullptr;
    }
    void Listen(std::initializer_list<uint16_t> codes) {
        events.report = report;
        gUpdateHost = &events;
        report->notifyCallback = UpdateHostCallback;
        EnableEvents(report, codes);
    }

    UpdateHost events;
};

TEST_F(RowSearchTest, FindRowDirectionAndRange) {
    struct Case {
        const char16_t* expression;
        int32_t start, end, found;
    };
    // Rows: 1 a, 2 b, 3 a, 4 c, 5 a, 6 b.
    const Case cases[] = {
        {u"name = 'a'", 1, 6, 1},
        {u"name = 'a'", 2, 6, 3},
        {u"name = 'a'", 6, 1, 5},     // backwards: 6, 5, ...
        {u"name = 'a'", 5, 2, 5},     // start included
        {u"name = 'b'", 5, 2, 2},     // 5, 4, 3, 2: end included
        {u"name = 'b'", 5, 3, 0},
        {u"name = 'c'", 4, 4, 4},     // one row
        {u"name = 'c'", 5, 5, 0},
        {u"name = 'a'", 99, 1, 5},    // a start past the last row begins at the last
        {u"name = 'b'", 99, 99, 6},
        {u"id > 4", 0, 99, 5},        // a start before the first begins at the first
        {u"id = 1", -5, -1, 1},       // both clamped to the first row
        {u"id > 100", 1, 6, 0},
        {u"isnull(code)", 6, 1, 3},   // a null item
        {u"code = 'x'", 3, 3, 0},     // null is not true
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindRow(report, c.expression, c.start, c.end), c.found)
            << text16::ToUtf8(c.expression) << " " << c.start << ".." << c.end;
    }
}

TEST_F(RowSearchTest, FindRowKeepsTheCompiledTextAndRefusesBadOnes) {
    ASSERT_EQ(FindRow(report, u"name = 'b'", 1, 6), 2);
    const AttrExpr* kept = table->findExpression;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(FindRow(report, u"name = 'b'", 3, 6), 6);
    EXPECT_EQ(table->findExpression, kept);  // not compiled again
    EXPECT_EQ(FindRow(report, u"id +", 1, 6), -5);
    EXPECT_EQ(FindRow(report, nullptr, 1, 6), -5);
    EXPECT_EQ(table->findExpression, kept);  // a failed text keeps the last one
    EXPECT_EQ(FindRow(report, u"name = 'c'", 1, 6), 4);
    // Without rows nothing is found, but the text is still checked.
    ASSERT_EQ(ResetRows(report), 1);
    EXPECT_EQ(FindRow(report, u"name = 'c'", 1, 6), 0);
    EXPECT_EQ(FindRow(report, u"name = ", 1, 6), -5);
}

TEST_F(RowSearchTest, SelectionOfOneRowAndOfEveryRow) {
    EXPECT_EQ(GetSelectedRow(report, 0), 0);
    ASSERT_EQ(SelectRow(report, 0, true, false), 0);
    for (int32_t r = 1; r <= 6; ++r) EXPECT_EQ(IsRowSelected(report, r), 1) << r;
    EXPECT_EQ(IsRowSelected(report, 7), -1);
    EXPECT_EQ(IsRowSelected(report, 0), -1);
    ASSERT_EQ(SelectRow(report, 2, false, true), 0);
    EXPECT_EQ(GetSelectedRow(report, 1), 3);  // after row 1, row 2 is not selected
    ASSERT_EQ(SelectRow(report, 0, false, false), 0);
    ASSERT_EQ(SelectRow(report, 4, true, false), 0);
    EXPECT_EQ(GetSelectedRow(report, 0), 4);
    EXPECT_EQ(GetSelectedRow(report, 4), 0);
    EXPECT_EQ(SelectRow(report, 7, true, false), -1);
    EXPECT_EQ(GetSelectedRow(report, 99), 0);
    EXPECT_TRUE(TableFlag(table, tableFlagSelectionChanged));
}

TEST_F(RowSearchTest, RowIdsFollowRowsIntoTheDeleteBuffer) {
    int32_t id3 = GetRowIdFromRow(report, 3, bufferPrimary);
    ASSERT_GT(id3, 0);
    EXPECT_EQ(GetRowFromRowId(report, id3, bufferPrimary), 3);
    EXPECT_EQ(GetRowIdFromRow(report, 7, bufferPrimary), -1);
    EXPECT_EQ(GetRowIdFromRow(report, 1, 3), -5);
    EXPECT_EQ(GetRowFromRowId(report, 0, bufferPrimary), -1);
    EXPECT_EQ(GetRowFromRowId(report, table->lastRowId + 1, bufferPrimary), -1);
    int32_t id6 = GetRowIdFromRow(report, 6, bufferPrimary);
    EXPECT_EQ(GetRowFromRowId(report, id6, bufferPrimary), 6);  // searched from the end
    ASSERT_EQ(DeleteRowAt(report, 3, 0), 1);
    EXPECT_EQ(GetRowFromRowId(report, id3, bufferPrimary), 0);
    EXPECT_EQ(GetRowFromRowId(report, id3, bufferDelete), 1);
    EXPECT_EQ(GetRowFromRowId(report, id6, bufferPrimary), 5);
}

TEST_F(RowSearchTest, NextModifiedAndRequired) {
    ASSERT_EQ(SetItemString(report, bufferPrimary, 2, 3, u"y"), 0);
    ASSERT_EQ(SetItemString(report, bufferPrimary, 5, 3, u"y"), 0);
    EXPECT_EQ(NextModifiedRow(report, 0, bufferPrimary), 2);
    EXPECT_EQ(NextModifiedRow(report, 2, bufferPrimary), 5);
    EXPECT_EQ(NextModifiedRow(report, 5, bufferPrimary), 0);
    EXPECT_EQ(NextModifiedRow(report, -1, bufferPrimary), -5);
    EXPECT_EQ(NextModifiedRow(report, 0, 7), -5);

    // Column 2 requires a value; column 3 does not.
    ASSERT_EQ(SetItemString(report, bufferPrimary, 4, 2, nullptr), 0);
    ASSERT_EQ(SetItemString(report, bufferPrimary, 6, 2, nullptr), 0);
    int32_t row = 1, column = 1;
    std::u16string name;
    ASSERT_EQ(FindRequired(report, bufferPrimary, &row, &column, &name, false), 0);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(name, u"name_obj");
    // A column past the last continues at column 1 of the next row.
    row = 4;
    column = 9;
    ASSERT_EQ(FindRequired(report, bufferPrimary, &row, &column, &name, false), 0);
    EXPECT_EQ(row, 6);
    // Only modified rows: row 4 and 6 are modified through the null setting.
    row = 5;
    column = 1;
    ASSERT_EQ(FindRequired(report, bufferPrimary, &row, &column, &name, true), 0);
    EXPECT_EQ(row, 6);
    row = 7;
    ASSERT_EQ(FindRequired(report, bufferPrimary, &row, &column, &name, false), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(name, u"");
    row = 1;
    ASSERT_EQ(FindRequired(report, bufferDelete, &row, &column, &name, false), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(FindRequired(report, bufferPrimary, &row, nullptr, &name, false), -5);
}

TEST_F(RowSearchTest, RowFocusAsksTheHostAndTellsIt) {
    Listen({evRowFocusChanging, evRowFocusChanged, evItemFocusChanged});
    table->currentRow = 0;
    // The same row with column 0: no event.
    ASSERT_EQ(SetRowColumn(report, 1, 0), 0);
    EXPECT_TRUE(events.events.empty());
    ASSERT_EQ(SetRowColumn(report, 4, 0), 0);
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0].code, evRowFocusChanging);
    EXPECT_EQ(events.events[0].words[0], 1);
    EXPECT_EQ(events.events[0].words[1], 4);
    EXPECT_EQ(events.events[1].code, evRowFocusChanged);
    EXPECT_EQ(events.events[1].words[0], 4);
    EXPECT_EQ(GetCurrentRowNumber(report), 4);
    // A refusal leaves the row where it was and still answers 0.
    events.events.clear();
    events.answer = [](uint16_t code) { return code == evRowFocusChanging ? 1 : 0; };
    EXPECT_EQ(SetRowColumn(report, 2, 0), 0);
    EXPECT_EQ(GetCurrentRowNumber(report), 4);
    ASSERT_EQ(events.events.size(), 1u);
    events.answer = [](uint16_t) { return 0; };
    // Columns: a tab stop becomes the current item; others are refused.
    events.events.clear();
    EXPECT_EQ(SetRowColumn(report, 4, 2), 0);
    EXPECT_EQ(GetCurrentColumnNumber(report), 2);
    EXPECT_EQ(GetCurrentColumnName(report), u"name_obj");
    ASSERT_EQ(events.Of(evItemFocusChanged).size(), 1u);
    EXPECT_EQ(events.Of(evItemFocusChanged)[0].words[2], 2);
    EXPECT_EQ(SetRowColumn(report, 4, 3), -4);  // no tab stop
    EXPECT_EQ(SetRowColumn(report, 4, 9), -2);
    EXPECT_EQ(SetRowColumn(report, 7, 0), -1);
    EXPECT_EQ(SetRowColumn(report, 0, 0), -1);
    int32_t row = 0, column = 0;
    ASSERT_EQ(GetCurrentRowColumn(report, &row, &column), 0);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 2);
}

TEST_F(RowSearchTest, SelectionFollowsTheFocusWhenTheStyleAsks) {
    report->creationStyle |= 0x04;
    table->currentRow = 0;
    ASSERT_EQ(SetRowColumn(report, 3, 0), 0);
    EXPECT_EQ(IsRowSelected(report, 3), 1);
    ASSERT_EQ(SetRowColumn(report, 5, 0), 0);
    EXPECT_EQ(IsRowSelected(report, 3), 0);
    EXPECT_EQ(IsRowSelected(report, 5), 1);
}

}  // namespace

namespace {

LXInstance* gDestroyOnEvent = nullptr;

LRESULT DestroyingHost(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if (uint16_t(wParam >> 16) == evRowFocusChanged && gDestroyOnEvent != nullptr) {
        lxDestroyInstance(gDestroyOnEvent);
        gDestroyOnEvent = nullptr;
    }
    return 0;
}

// A host that ends the report while it hears of the row change: the call
// answers -1 and touches the report no more.
TEST_F(RowSearchTest, HostEndsTheReportDuringTheFocusEvent) {
    report->notifyCallback = DestroyingHost;
    EnableEvents(report, {evRowFocusChanged});
    table->currentRow = 0;
    gDestroyOnEvent = report;
    EXPECT_EQ(SetRowColumn(report, 3, 0), -1);
    EXPECT_EQ(gDestroyOnEvent, nullptr);
    report = nullptr;  // gone
}

}  // namespace

namespace {

// A filter, a sort and a find each get one budget of matching steps for
// all their rows; a pass that runs out tells which expression it was, once.
TEST_F(RowSearchTest, APassThatRunsOutOfMatchingStepsNamesItsExpression) {
    TakeMatchOverrun();
    const uint64_t saved = shPatternSetPassSteps(3);  // fewer steps than the six rows need
    ASSERT_EQ(SetSortSpec(report, u"if(match(name, '^[ab]'), 0, 1) A"), 1);
    SortPrimaryRows(report, nullptr);
    EXPECT_EQ(TakeMatchOverrun(), "matching ran out of steps in the sort if(match(name, '^[ab]'), 0, 1)");
    EXPECT_EQ(FindRow(report, u"match(code, 'y$')", 1, 6), 0);
    EXPECT_EQ(TakeMatchOverrun(), "matching ran out of steps in the find match(code, 'y$')");
    ASSERT_EQ(SetFilterText(report, u"match(name, '[bc]')"), 1);
    ApplyFilter(report, 0, 0);
    EXPECT_EQ(TakeMatchOverrun(), "matching ran out of steps in the filter match(name, '[bc]')");
    EXPECT_EQ(TakeMatchOverrun(), "");
    // With the budget back, the same filter keeps the rows it should.
    shPatternSetPassSteps(saved);
    ASSERT_EQ(SetFilterText(report, u"match(name, '[bc]')"), 1);
    ApplyFilter(report, 0, 0);
    EXPECT_EQ(TakeMatchOverrun(), "");
    EXPECT_EQ(GetRowCount(table, bufferPrimary), 3);
}

// Aggregates in a find get values over the rows held, as a Describe
// evaluate does; a filter refuses them (their values depend on the rows it
// keeps).
TEST_F(RowSearchTest, AggregatesInFindsAndFilters) {
    EXPECT_EQ(FindRow(report, u"id = max(id for all)", 1, 6), 6);
    EXPECT_EQ(FindRow(report, u"id = min(id for all) + count(id for all) - 4", 1, 6), 3);
    EXPECT_EQ(SetFilterText(report, u"id < max(id for all)"), filterHasAggregate);
    EXPECT_EQ(SetFilterText(report, u"id < 6"), 1);
    EXPECT_EQ(FilterRefusal(filterHasAggregate), "the filter cannot contain an aggregate function");
}

}  // namespace
