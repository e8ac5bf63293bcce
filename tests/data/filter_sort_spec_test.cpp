// Setting the table's filter and sort keys from texts.
#include <gtest/gtest.h>

#include "platform/shr/code_table_text.h"
#include "data/filter_text.h"
#include "data/runtime.h"
#include "data/sort_spec.h"
#include "data_fixture.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "platform/shr/text16.h"

namespace {

// The report has two columns, a long and a number, and the expressions name them by number as #1
// and #2. No rows are needed, since only the stored filter and sort keys are checked.
class FilterSortSpec : public ::testing::Test {
protected:
    void SetUp() override {
        report_ = MakeReport({{itemLong}, {itemNumber}});
        ASSERT_EQ(1, RunWindowlessSetup(report_));
        table_ = Table(report_);
        // The tests follow this pointer without checking it, so a missing filter buffer stops them
        // here.
        ASSERT_NE(table_->filterBuffer, nullptr);
    }
    void TearDown() override { DestroyRuntime(report_); }
    // The table keeps the filter as a plain expression node, but it is the holder, so the cast
    // gives access to its source text. Without a filter the result is null.
    const char16_t* FilterText() const {
        return table_->filterExpression != nullptr ? static_cast<AttrExpr*>(table_->filterExpression)->text
                                                   : nullptr;
    }
    LXInstance* report_ = nullptr;
    TableData* table_ = nullptr;
};

TEST_F(FilterSortSpec, FilterGoesToTheTableAndTheFilterBuffer) {
    ASSERT_EQ(1, SetFilterText(report_, u"#1 > 2 and #2 < 5.5"));
    ASSERT_NE(table_->filterExpression, nullptr);
    EXPECT_EQ(static_cast<AttrExpr*>(table_->filterExpression)->opcode, 34);
    // Table and filter buffer share one holder, so both pointers have to change together; refilter
    // tells that the rows have not yet been tested against it.
    EXPECT_EQ(table_->filterBuffer->filterExpression, table_->filterExpression);
    EXPECT_EQ(table_->filterBuffer->refilter, 1);
    EXPECT_EQ(std::u16string(FilterText()), u"#1 > 2 and #2 < 5.5");

    // Texts that do not compile leave the filter as it was.
    table_->filterBuffer->refilter = 0;
    // Keeping the pointer shows that a refused text did not even replace the filter by an equal
    // one.
    ExprNode* kept = table_->filterExpression;
    // In turn: a column number beyond the two that exist, a missing operand, an unclosed
    // parenthesis and an unknown name.
    for (const char16_t* bad : {u"#9 > 1", u"#1 >", u"(#1 = 1", u"nosuch"}) {
        EXPECT_EQ(-1, SetFilterText(report_, bad)) << text16::ToUtf8(bad);
        EXPECT_EQ(table_->filterExpression, kept);
        EXPECT_EQ(table_->filterBuffer->filterExpression, kept);
        EXPECT_EQ(table_->filterBuffer->refilter, 0);
    }

    // A blank text removes it.
    EXPECT_EQ(0, SetFilterText(report_, u" \t"));
    // Removing the filter also sets refilter, since rows filtered out earlier have to come back.
    EXPECT_EQ(table_->filterExpression, nullptr);
    EXPECT_EQ(table_->filterBuffer->filterExpression, nullptr);
    EXPECT_EQ(table_->filterBuffer->refilter, 1);
}

TEST_F(FilterSortSpec, SortSpecReplacesTheListOnlyWhenTheTextIsASortList) {
    ExprSortList* list = nullptr;
    ASSERT_EQ(1, ParseSortSpec(report_, u"#2 D, #1", &list));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    // D gives direction 1, and a key without a letter gives 0. The entries keep the order of the
    // text, so #2 comes first.
    EXPECT_EQ(ExprSortEntries(list)[0].direction, 1);
    EXPECT_EQ(ExprSortEntries(list)[1].direction, 0);
    // A parsed list belongs to the caller, whereas SetSortSpec below puts its list into the table.
    FreeSortSpec(report_, list);

    ExprSortList* untouched = list;
    // A refused text answers 0 and leaves the result pointer alone. A blank text is a valid empty
    // list, so it answers 1 and sets the pointer to null.
    EXPECT_EQ(0, ParseSortSpec(report_, u"#7 A", &untouched));
    EXPECT_EQ(untouched, list);
    EXPECT_EQ(1, ParseSortSpec(report_, u"   ", &untouched));
    EXPECT_EQ(untouched, nullptr);

    ASSERT_EQ(1, SetSortSpec(report_, u"#1 D"));
    ExprSortList* current = table_->sort;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(0, SetSortSpec(report_, u"#1 +"));
    EXPECT_EQ(table_->sort, current);
    // A blank text clears the sort and answers 1, unlike the filter, where removal answers 0.
    EXPECT_EQ(1, SetSortSpec(report_, u""));
    EXPECT_EQ(table_->sort, nullptr);
}

// The failure values differ: the filter uses -1 because 0 already means removed, while the sort
// uses 0.
TEST(FilterSortSpecNoTable, RefusedWithoutATable) {
    EXPECT_EQ(-1, SetFilterText(nullptr, u"1 = 1"));
    EXPECT_EQ(0, SetSortSpec(nullptr, u"#1"));
}

TEST(CodeTableText, ReadsAndWritesEntries) {
    // written is the normal form, which can differ from the text read. In "A\t1/B//C/" the doubled
    // slash is a slash within the value, so the second entry shows B/C. It has no TAB, so writing
    // repeats the display as its data and gives "B//C\tB//C/".
    struct Case {
        const char16_t* text;
        size_t count;
        const char16_t* written;
    } cases[] = {
        {u"A\t1/B//C/", 2, u"A\t1/B//C\tB//C/"},
        {u"A\t1/B\t2", 2, u"A\t1/B\t2/"},          // the last "/" may be missing
        {u"x//y\ta//b/", 1, u"x//y\ta//b/"},
        {u"a\tb\tc/", 1, u"a\tb\tc/"},              // a second TAB belongs to the data value
        {u"\t/", 1, u"\t/"},                        // empty display and data value
        {u"//", 1, u"//\t///"},
        {u"", 0, u""},
        {u"///", 1, u"//\t///"},                    // "//" then the separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.text));
        std::vector<CodeTablePair> pairs = ParseCodeTableText(c.text);
        EXPECT_EQ(pairs.size(), c.count);
        EXPECT_EQ(WriteCodeTableText(pairs), c.written);
    }
    std::vector<CodeTablePair> pairs = ParseCodeTableText(u"B//C/");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].display, u"B/C");
    // The reader records that no data value was given instead of copying the display; the copy
    // appears only on writing.
    EXPECT_FALSE(pairs[0].hasData);
}

}  // namespace
