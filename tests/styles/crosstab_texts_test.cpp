// Crosstab texts and list changes: the header data written and read back
// through Modify, sort and sparse texts, source names, dynamic header texts,
// placeholder filling and the matching of new lists against a template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/table_data.h"
#include "definition/request_text.h"
#include "definition/syntax_fixture.h"
#include "expression/attr_expr.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_lists.h"
#include "styles/crosstab_texts.h"

namespace {

// A calculation record over fixed result columns, kept in a pool of its own.
class CalcFixture {
public:
    // calc is declared before pool_ and so initialised first; its pool pointer is therefore set in
    // the body, once both members exist.
    CalcFixture() : pool_(shPoolCreateSized("crosstab test")) { calc.pool = pool_; }
    // Frees the columns, header arrays and texts in one go, so pointers taken from calc must not
    // be used after the fixture ends.
    ~CalcFixture() { shPoolDestroy(pool_); }
    // A copy would share the pool and destroy it a second time.
    CalcFixture(const CalcFixture&) = delete;
    CalcFixture& operator=(const CalcFixture&) = delete;

    char16_t* Text(std::u16string_view t) { return shPoolStrDup(pool_, t); }
    // A column with its header texts (outermost first) and subtotal levels.
    void Add(std::u16string_view name, std::vector<std::u16string_view> headers = {}, int16_t subtotals = 0) {
        // The zeroed block stands in for construction: a field not set below stays 0 or null.
        auto* c = static_cast<CrosstabColumn*>(shPoolAllocZero(pool_, sizeof(CrosstabColumn)));
        c->name = Text(name);
        c->type = 2;
        c->subtotalLevels = subtotals;
        // A column without header texts, such as a row key, keeps headers null instead of pointing
        // at an empty array.
        if (!headers.empty()) {
            c->headers =
                static_cast<CrosstabHeaderValue*>(shPoolAllocZero(pool_, sizeof(CrosstabHeaderValue) * headers.size()));
            for (size_t i = 0; i < headers.size(); ++i) {
                c->headers[i].text = Text(headers[i]);
                c->headers[i].joined = Text(u"");
                // The level is the index in the list, so 0 is the outermost header.
                c->headers[i].level = int16_t(i);
            }
        }
        // The position is read before the count goes up, so it equals the column's index in
        // calc.columns.
        c->position = int16_t(calc.columnCount);
        calc.columns[calc.columnCount++] = c;
    }

    CrosstabCalc calc{};

private:
    shPool* pool_;
};

std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

// Two column keys: three value columns, the first two under "East".
void EastWest(CalcFixture& f) {
    // Column 0, region, is the row key and the value columns start at 1. The subtotal level sits
    // on y and z, the last columns of the East and West groups.
    f.calc.firstValueColumn = 1;
    f.calc.columnKeyCount = 2;
    f.Add(u"region");
    f.Add(u"x", {u"East", u"x"});
    f.Add(u"y", {u"East", u"y"}, 1);
    f.Add(u"z", {u"West", u"z"}, 1);
}

// Builds the smallest report the tests need: the column entries go inside the table element ahead
// of its retrieve text, and further objects such as a crosstab follow the closed table element.
std::u16string ReportOf(const char* columns, const char* objects = "") {
    std::string s = "release 10;\nlorvantine(units=1)\nheader(height=20)\ndetail(height=20)\ntable(";
    s += columns;
    s += " retrieve=\"SELECT * FROM t\")\n";
    s += objects;
    return text16::FromUtf8(s + "\n");
}

// Despite the name, region is a char column and x, y and z are the numbers. The names and their
// order match EastWest. Compiled columns are counted from 1, so region is tableData column 1 and
// x, y and z are columns 2 to 4.
const char* const kFourNumbers =
    "column=(type=char(10) name=region dbname=\"t.region\") column=(type=number name=x dbname=\"t.x\") "
    "column=(type=number name=y dbname=\"t.y\") column=(type=number name=z dbname=\"t.z\")";

TEST(CrosstabTexts, HeaderDataIsWrittenAndReadBackThroughModify) {
    CalcFixture f;
    EastWest(f);
    // Level 0 of the written data is the innermost header, the reverse of the order in
    // CrosstabColumn::headers. It lists one text per value column, while level 1 adds the number
    // of columns each text spans: "East 2" covers x and y, "West 1" covers z.
    std::u16string text = CrosstabHeaderDataText(f.calc);
    EXPECT_EQ(U8(text),
              "\r\n\tlorvantine.table.crosstabdata(0)=\"x\ty\tz\" "
              "\r\n\tlorvantine.table.crosstabdata(1)=\"East 2\tWest 1\" ");

    Compiled report(ReportOf(kFourNumbers));
    ASSERT_TRUE(report.ok()) << report.Error();
    // Modify answers with an error text, so an empty string means the whole request was applied.
    ASSERT_EQ(Modify(report.instance, text), "");
    // A result of 0 means the data was accepted. The spans are spread out again here: "East 2"
    // becomes one East entry on column 2 and one on column 3.
    ASSERT_EQ(ParseCrosstabHeaderData(report.instance, f.calc), 0);
    TableData* t = report.instance->tableData;
    const char* expected[3][2] = {{"East", "x"}, {"East", "y"}, {"West", "z"}};
    // Table columns 2 to 4 are the value columns, hence the c - 2 into expected. Read back, the
    // header texts are outermost first again.
    for (int c = 2; c <= 4; ++c) {
        ASSERT_EQ(t->columns[c].crosstabHeaderCount, 2) << c;
        for (int level = 0; level < 2; ++level)
            EXPECT_EQ(text16::ToUtf8(t->columns[c].crosstabHeaders[level]), expected[c - 2][level]) << c;
    }
    // One key: the innermost texts only.
    CalcFixture one;
    // Column 0 is still a row key and does not appear in the text. With a single level there are
    // no spans, so crosstabdata(1) is not written.
    one.calc.firstValueColumn = 1;
    one.calc.columnKeyCount = 1;
    one.Add(u"region");
    one.Add(u"a", {u"a"}, 0);
    EXPECT_EQ(U8(CrosstabHeaderDataText(one.calc)), "\r\n\tlorvantine.table.crosstabdata(0)=\"a\" ");
}

// The spans of level 1 have to cover the three value columns exactly: 2 + 1 fits, 2 + 2 runs past
// them and 1 + 1 falls short. "East -1" with "West 4" also adds up to 3 but is refused, so a
// matching sum is not enough. In "Big East 3" the number is what follows the last blank.
TEST(CrosstabTexts, HeaderDataWithBadSpansIsRefused) {
    struct Case {
        const char16_t* level1;
        int result;
    } cases[] = {
        {u"East 2\tWest 1", 0},
        {u"East 2\tnoblank\tWest 1", 0},  // a piece without a blank is skipped
        {u"East two\tWest 1", 1},          // not a number
        {u"East 2\tWest 2", 1},            // past the columns
        {u"East 1\tWest 1", 1},            // does not cover them
        {u"East -1\tWest 4", 1},
        {u"Big East 3", 0},                // the text keeps its blanks
    };
    CalcFixture f;
    EastWest(f);
    for (const Case& c : cases) {
        // Each case gets a fresh report, so header data set by an earlier case cannot influence
        // the result.
        Compiled report(ReportOf(kFourNumbers));
        ASSERT_TRUE(report.ok()) << report.Error();
        // Level 0 is the same valid list in each request, which leaves the level 1 text as the one
        // cause of a refusal.
        std::u16string request = u"lorvantine.table.crosstabdata(0)='x\ty\tz' lorvantine.table.crosstabdata(1)='" + std::u16string(c.level1) + u"'";
        // Modify takes even the bad spans without an error; they are refused later, when the
        // header data is parsed.
        ASSERT_EQ(Modify(report.instance, request), "");
        EXPECT_EQ(ParseCrosstabHeaderData(report.instance, f.calc), c.result) << text16::ToUtf8(c.level1);
    }
    Compiled bare(ReportOf(kFourNumbers));
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(ParseCrosstabHeaderData(bare.instance, f.calc), 1);  // no header data at all
}

TEST(CrosstabTexts, SortAndSparseTextsOfTheRowKeys) {
    CalcFixture f;
    // Two row keys, region and year, come before the value column amount. The sort names both
    // keys, ascending, while the sparse list leaves out the last one, year.
    f.calc.firstValueColumn = 2;
    f.Add(u"region");
    f.Add(u"year");
    f.Add(u"amount");
    EXPECT_EQ(U8(CrosstabSortText(f.calc)), " lorvantine.table.sort = \"region A, year A\"");
    EXPECT_EQ(U8(CrosstabSparseText(f.calc)), " lorvantine.sparse = \"region\"");

    // Both apply to a report of those columns.
    Compiled report(ReportOf("column=(type=char(10) name=region dbname=\"t.region\") "
                             "column=(type=long name=year dbname=\"t.year\") "
                             "column=(type=number name=amount dbname=\"t.amount\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    // Each text starts with a blank, which is why the two can be joined into one Modify request
    // without a separator.
    EXPECT_EQ(Modify(report.instance, CrosstabSparseText(f.calc) + CrosstabSortText(f.calc)), "");
    EXPECT_EQ(report.Describe(u"sparse"), "region");
    EXPECT_EQ(report.Describe(u"table.sort"), "region A, year A");

    CalcFixture single;
    // With one row key, leaving out the last key leaves nothing, so the sparse text is empty
    // altogether, while the sort still names region.
    single.calc.firstValueColumn = 1;
    single.Add(u"region");
    EXPECT_EQ(U8(CrosstabSparseText(single.calc)), "");
    EXPECT_EQ(U8(CrosstabSortText(single.calc)), " lorvantine.table.sort = \"region A\"");
}

// One bad name refuses the whole list and leaves the result empty. Accepted names keep their case,
// yet names that differ only in case count as repeated. Blanks after a comma are skipped, and an
// empty piece, as in "id,", is refused.
TEST(CrosstabTexts, SourceNamesAreCheckedAsAWhole) {
    struct Case {
        const char* names;
        std::vector<std::string> expected;  // empty: refused
    } cases[] = {
        {"id, name", {"id", "name"}},
        {"id,  Name", {"id", "Name"}},
        {"a$_9,b", {"a$_9", "b"}},
        {"Id, ID", {}},       // repeated in another case
        {"a-b", {}},
        {"id ,name", {}},     // a blank before the comma belongs to the name
        {"column", {}},
        {"Data", {}},
        {"lorvantine", {}},
        {"1a", {}},
        {"id,", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::string element = std::string("crosstab(band=foreground columns=\"x\" rows=\"region\" values=\"y\" "
                                          "sourcenames=\"") + c.names + "\")";
        Compiled report(ReportOf(kFourNumbers, element.c_str()));
        // The report compiles even with a list that is refused below, so the names are checked by
        // CollectCrosstabSourceNames and not by the compiler.
        ASSERT_TRUE(report.ok()) << report.Error();
        std::vector<std::u16string> names;
        bool ok = CollectCrosstabSourceNames(report.instance, &names);
        // No accepted case expects an empty list, which is why an empty expected vector can stand
        // for a refusal.
        EXPECT_EQ(ok, !c.expected.empty()) << c.names;
        std::vector<std::string> got;
        for (const auto& n : names) got.push_back(text16::ToUtf8(n));
        EXPECT_EQ(got, c.expected) << c.names;
    }
    Compiled none(ReportOf(kFourNumbers, "crosstab(band=foreground columns=\"x\" rows=\"region\" values=\"y\")"));
    ASSERT_TRUE(none.ok());
    // The vector starts filled to show that a failing call clears it, here for a crosstab without
    // source names.
    std::vector<std::u16string> names{u"left over"};
    EXPECT_FALSE(CollectCrosstabSourceNames(none.instance, &names));
    EXPECT_TRUE(names.empty());
}

TEST(CrosstabTexts, DynamicHeadersNamePlaceholdersAndFillingUsesTheListInOrder) {
    Compiled report(ReportOf(kFourNumbers, "crosstab(band=foreground columns=\"region, x + 1\" rows=\"region\" "
                                           "values=\"y\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    CrosstabCalc calc{};
    calc.firstValueColumn = 1;
    // The keys come from the compiled crosstab, here region and x + 1, so ListHolderCount gives 2
    // and each value column gets two header levels.
    calc.columnKeys_ = FindCrosstabObject(report.instance)->columns;
    ASSERT_EQ(ListHolderCount(calc.columnKeys_), 2);
    SetDynamicHeaderTexts(report.instance, calc);
    TableData* t = report.instance->tableData;
    // The headers depend on the keys and not on the column, so the three value columns get the
    // same pair. A key that is a plain name gives "@" and the name, any other expression "@col".
    for (int c = 2; c <= 4; ++c) {
        ASSERT_EQ(t->columns[c].crosstabHeaderCount, 2);
        EXPECT_EQ(text16::ToUtf8(t->columns[c].crosstabHeaders[0]), "@region");
        EXPECT_EQ(text16::ToUtf8(t->columns[c].crosstabHeaders[1]), "@col");  // "x + 1" is no name
    }
    EXPECT_EQ(t->columns[1].crosstabHeaders, nullptr);  // the row key keeps none

    // Each \1 marks a place to fill. An octal escape ends at the letter after it, whereas a hex
    // escape would take in the b and the c. X and Y fill the first two marks; the third has no
    // text left and becomes empty.
    std::u16string marked = u"a\1b\1c\1";
    EXPECT_EQ(U8(FillCrosstabPlaceholders(marked, {u"X", u"Y"})), "aXbYc");
    EXPECT_EQ(U8(FillCrosstabPlaceholders(u"plain", {})), "plain");
}

TEST(CrosstabLists, NewListsAreMatchedAgainstTheTemplate) {
    Compiled templ(ReportOf(kFourNumbers, "crosstab(band=foreground columns=\"x, y\" rows=\"region\" values=\"z\")"));
    ASSERT_TRUE(templ.ok()) << templ.Error();
    TableData* t = templ.instance->tableData;

    // Same columns, one more row key, the value kept.
    CrosstabListChange* change =
        SetCrosstabLists(templ.instance, u"x, y", u"z, region", u"z", t, nullptr);
    // A null result means the lists were refused, so the record must be checked before its fields
    // are read.
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->oldRowCount, 1);
    EXPECT_EQ(change->oldColumnCount, 2);
    EXPECT_EQ(change->oldValueCount, 1);
    EXPECT_EQ(change->columnsChanged, 0);
    EXPECT_EQ(change->rowsChanged, 1);  // more keys, and region moved
    EXPECT_EQ(change->valuesChanged, 0);
    // There is one mapping entry per new column key. Entry 1 is y, which was also at index 1 in
    // the old list, so it is found there.
    ASSERT_EQ(change->mappingCount, 2);
    EXPECT_EQ(change->columnMapping[1].found, 1);
    EXPECT_EQ(change->columnMapping[1].oldIndex, 1);
    EXPECT_EQ(t->columns[1].crosstabValue, 2);  // region is the second row key now
    EXPECT_EQ(t->columns[2].crosstabValue, 3);  // the value: 0 + 2 rows + 1
    // The change record has to be released by the caller, and before the pointer is reused for the
    // next call.
    FreeCrosstabListChange(templ.instance, change);

    // Nothing in common: no mapping.
    change = SetCrosstabLists(templ.instance, u"z", u"x", u"y", t, nullptr);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->columnMapping, nullptr);
    // The flags are 0 or 1, so an OR of 1 shows that at least one list changed, without saying
    // which.
    EXPECT_EQ(change->columnsChanged | change->rowsChanged | change->valuesChanged, 1);
    FreeCrosstabListChange(templ.instance, change);

    // A list that does not compile or is empty, or no crosstab at all.
    EXPECT_EQ(SetCrosstabLists(templ.instance, u"nosuch", u"x", u"y", t, nullptr), nullptr);
    EXPECT_EQ(SetCrosstabLists(templ.instance, u"x", u"", u"y", t, nullptr), nullptr);
    Compiled plain(ReportOf(kFourNumbers));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(SetCrosstabLists(plain.instance, u"x", u"region", u"y", plain.instance->tableData, nullptr), nullptr);
}

}  // namespace
