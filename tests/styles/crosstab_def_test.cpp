// Crosstab definition to report: value names and headings, the generated
// columns with their totals, the style string and the arguments; the
// generated columns compiled into a crosstab report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/syntax_escape.h"
#include "data/table_data.h"
#include "definition/request_text.h"
#include "definition/syntax_fixture.h"
#include "expression/attr_expr.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_compute.h"
#include "styles/crosstab_def.h"

namespace {

// Builds calculation records by hand, turns them into described columns and compares each name,
// heading, length and total expression with a table. Calc fills the record that
// BuildCrosstabDescription reads, and ExpectColumns does the comparing. The style string, the
// arguments and the source lookups are checked from literal input, without a Calc. The last test
// goes the whole way: it writes the described columns as report source, compiles it, and compiles
// what that report writes out again. Texts are UTF-16 and pass through U8 so that they compare
// with plain literals.
std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

// An aggregate yields its column's name only with the "for crosstab" part, so sum(amount) falls
// back to val, as a calculated expression does; "unit price" is cut at the blank. Heading and
// aggregate flag are decided apart: min() is headed "Min Of Val" although it does not count as an
// aggregate. A plain value's heading is one blank, not an empty text.
TEST(CrosstabDef, ValueNamesAndHeadings) {
    struct Case {
        const char16_t* value;
        const char* name;
        const char* heading;
        bool aggregate;
    } cases[] = {
        {u"sum(amount for crosstab)", "amount", "Sum Of Amount", true},
        {u"count(amount for crosstab)", "amount", "Count Of Amount", true},
        {u"SUM(Amount FOR CROSSTAB)", "Amount", "Sum Of Amount", true},
        {u"sum(price * qty for crosstab)", "val", "Sum Of Val", true},
        {u"sum(  unit price for crosstab)", "unit", "Sum Of Unit", true},
        {u"sum(amount)", "val", "Sum Of Val", true},
        {u"avg(amount_due for crosstab)", "amount_due", "Avg Of Amount Due", true},
        {u"amount", "amount", " ", false},
        {u"amount + 1", "val", " ", false},
        {u"max(x)", "val", "Max Of Val", true},  // six characters: an aggregate
        {u"min()", "val", "Min Of Val", false},  // five: not counted as one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U8(CrosstabValueName(c.value)), c.name) << U8(c.value);
        EXPECT_EQ(U8(CrosstabValueHeading(c.value)), c.heading) << U8(c.value);
        EXPECT_EQ(IsCrosstabAggregateValue(c.value), c.aggregate) << U8(c.value);
    }
    // A quote gets a tilde in front and a tilde is doubled, so the text can stand inside a quoted
    // attribute and be read back unchanged.
    EXPECT_EQ(U8(EscapeCrosstabText(u"a \"b\" ~c")), "a ~\"b~\" ~~c");
}

// A calculation record with result columns made by hand, as the
// calculation makes them: the row keys, then the value columns of each
// column group.
class Calc {
public:
    // The record and everything the helpers hang on it come from this one pool, which the object
    // owns.
    explicit Calc(uint16_t columnKeys) : pool_(shPoolCreateSized("crosstab def test")) {
        calc.pool = pool_;
        calc.columnKeyCount = columnKeys;
    }
    // Frees the columns, names and header arrays together, so nothing taken from calc may be used
    // after the object is gone.
    ~Calc() { shPoolDestroy(pool_); }
    // A copy would destroy the same pool a second time.
    Calc(const Calc&) = delete;
    Calc& operator=(const Calc&) = delete;

    // Add every row key before the first Value: each key moves firstValueColumn on, and Value
    // derives its positions from it. The first key gets position 0, the second 1.
    void RowKey(std::u16string_view name, uint8_t type, bool identifier) {
        CrosstabColumn* c = Column(name, type);
        c->nameIsIdentifier = identifier ? 1 : 0;
        c->position = int16_t(calc.firstValueColumn);
        ++calc.firstValueColumn;
    }
    // value: 0-based; headers outermost first.
    void Value(std::u16string_view name, int value, std::vector<std::u16string_view> headers, int16_t subtotals = 0) {
        CrosstabColumn* c = Column(name, 2);
        // The position tells which value a column shows, not which group it is in. With one row
        // key firstValueColumn is 1, so value 0 is at position 2 and value 1 at 3, and both repeat
        // in every column group.
        c->position = int16_t(calc.firstValueColumn + 1 + value);
        // The number of subtotal levels that close after this column; 1 on the last column of an
        // upper group puts one subtotal column behind it.
        c->subtotalLevels = subtotals;
        // Room for four header levels, so a caller may pass at most four; those not filled stay
        // zeroed.
        c->headers = static_cast<CrosstabHeaderValue*>(shPoolAllocZero(pool_, sizeof(CrosstabHeaderValue) * 4));
        for (size_t i = 0; i < headers.size(); ++i) c->headers[i].text = shPoolStrDup(pool_, headers[i]);
    }

    // Starts zeroed, because RowKey and Column count its members up from there.
    CrosstabCalc calc{};

private:
    // Appends in call order, so a test must add its columns in the order the report shows them.
    // The zeroed memory leaves a row key without headers or subtotals.
    CrosstabColumn* Column(std::u16string_view name, uint8_t type) {
        auto* c = static_cast<CrosstabColumn*>(shPoolAllocZero(pool_, sizeof(CrosstabColumn)));
        c->name = shPoolStrDup(pool_, name);
        c->type = type;
        calc.columns[calc.columnCount++] = c;
        return c;
    }
    shPool* pool_;
};

// An empty compute marks a column read from the data; a total carries its expression there.
struct Expected {
    const char* name;
    const char* heading;
    int length;
    const char* compute;
};

void ExpectColumns(const std::vector<CrosstabDescColumn>& got, const std::vector<Expected>& expected) {
    // Stops before the loop could index past the shorter list. The assertion leaves only this
    // function; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(U8(got[i].name), expected[i].name);
        EXPECT_EQ(U8(got[i].heading), expected[i].heading);
        EXPECT_EQ(got[i].length, expected[i].length);
        EXPECT_EQ(U8(got[i].compute), expected[i].compute);
    }
}

// Both values are named after amount, so one running number keeps the columns apart across the
// groups. With two columns a group, each is headed by its value rather than by East or West. There
// is one grand total per value, numbered from 1, and the count's total is a crosstabsum too, since
// it adds up the counts.
TEST(CrosstabDef, TwoValuesOfOneColumnNameTheirColumnsApart) {
    Calc c(1);
    c.RowKey(u"year", 2, true);
    c.Value(u"East", 0, {u"East"});
    c.Value(u"East", 1, {u"East"});
    c.Value(u"West", 0, {u"West"});
    c.Value(u"West", 1, {u"West"});
    std::vector<std::u16string> values{u"sum(amount for crosstab)", u"count(amount for crosstab)"};
    ExpectColumns(BuildCrosstabDescription(c.calc, {u"year"}, values, nullptr),
                  {{"year", "Year", 15, ""},
                   {"amount", "Sum Of Amount", 15, ""},
                   {"amount_1", "Count Of Amount", 15, ""},
                   {"amount_2", "Sum Of Amount", 15, ""},
                   {"amount_3", "Count Of Amount", 15, ""},
                   {"grand_sum_amount", " ", 30, "crosstabsum(1)"},
                   {"grand_count_amount", " ", 30, "crosstabsum(2)"}});
}

// With a single value the column key's text becomes the heading, and the grand total gets a
// heading of its own. A row key that is no identifier is headed by its text in the row list, here
// upper(region).
TEST(CrosstabDef, OneValueHasAGrandTotalAndPlainValuesNone) {
    Calc c(1);
    c.RowKey(u"row_column", 1, false);
    c.Value(u"East", 0, {u"East"});
    c.Value(u"West", 0, {u"West"});
    ExpectColumns(BuildCrosstabDescription(c.calc, {u"upper(region)"}, {u"sum(amount for crosstab)"}, nullptr),
                  {{"row_column", "upper(region)", 20, ""},
                   {"amount", "East", 15, ""},
                   {"amount_1", "West", 15, ""},
                   {"grand_sum_amount", "Grand Total ", 30, "crosstabsum(1)"}});

    // A value without an aggregate gives nothing to add up, so no total column follows.
    Calc plain(1);
    plain.RowKey(u"year", 2, true);
    plain.Value(u"East", 0, {u"East"});
    ExpectColumns(BuildCrosstabDescription(plain.calc, {u"year"}, {u"amount"}, nullptr),
                  {{"year", "Year", 15, ""}, {"amount", "East", 15, ""}});
}

// The subtotal stands directly behind the column that closes its group and names value 1, level 2
// and the upper key's text. Subtotals are numbered apart from the value columns: amount_2 follows
// sum_amount. Quotes in a key are escaped, as the key sits in a quoted string of the expression.
TEST(CrosstabDef, SubtotalsCloseEachUpperColumnGroup) {
    Calc c(2);
    c.RowKey(u"year", 2, true);
    c.Value(u"Q1", 0, {u"East", u"Q1"});
    c.Value(u"Q2", 0, {u"East", u"Q2"}, 1);
    c.Value(u"Q1", 0, {u"Say \"hi\"", u"Q1"});
    c.Value(u"Q2", 0, {u"Say \"hi\"", u"Q2"}, 1);
    ExpectColumns(BuildCrosstabDescription(c.calc, {u"year"}, {u"sum(amount for crosstab)"}, nullptr),
                  {{"year", "Year", 15, ""},
                   {"amount", "Q1", 15, ""},
                   {"amount_1", "Q2", 15, ""},
                   {"sum_amount", " ", 30, "crosstabsum(1, 2, \"East\")"},
                   {"amount_2", "Q1", 15, ""},
                   {"amount_3", "Q2", 15, ""},
                   {"sum_amount_1", " ", 30, "crosstabsum(1, 2, \"Say ~\"hi~\"\")"},
                   {"grand_sum_amount", "Grand Total ", 30, "crosstabsum(1)"}});

    // A count subtotal sums the counts; names too long become comp<n>.
    Calc l(2);
    l.RowKey(u"year", 2, true);
    l.Value(u"A", 0, {u"X", u"A"});
    l.Value(u"B", 0, {u"X", u"B"}, 1);
    // Forty letters still fit as a column name, but a prefix does not: grand_count_ would make it
    // 52 characters long.
    std::u16string longName = u"count(" + std::u16string(40, u'a') + u" for crosstab)";
    auto got = BuildCrosstabDescription(l.calc, {u"year"}, {longName}, nullptr);
    // The year, two values, the subtotal and the grand total; the indexes below rely on it.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(U8(got[1].name), std::string(40, 'a'));
    EXPECT_EQ(U8(got[2].name), "val_1");  // the name plus four passes 40
    EXPECT_EQ(U8(got[3].name), "comp1");
    EXPECT_EQ(U8(got[3].compute), "crosstabsum(1, 2, \"X\")");
    EXPECT_EQ(U8(got[4].name), "comp2");
}

TEST(CrosstabDef, StyleStringForTheGenerator) {
    CrosstabStyle s{1, 1, 2, false, 1, u"region", u"year", u"sum(amount for crosstab), count(amount for crosstab)",
                    {u"region", u"year", u"amount"},
                    {u"sum(amount for crosstab)", u"count(amount for crosstab)"}};
    // The text is compared whole, so blanks count as well. Each aggregate adds its function name
    // in quotes of its own, with no comma between them.
    EXPECT_EQ(U8(CrosstabStyleString(s)),
              " style(type=crosstab headers = 3) lorvantine(crosstab.dynamic = no units=1)  crosstab(crosstabonly = "
              "yes numrows = 1  numcolumns = 1 numvalues = 2 columns = \"region\" rows = \"year\" values = "
              "\"sum(amount for crosstab), count(amount for crosstab)\" sourcenames = \"region, year, amount\" "
              "computations = \"sum\" \"count\" ) ");

    // Different counts show which member is which: the first is numcolumns, the second numrows. A
    // plain value leaves the computations as one empty pair of quotes, and quotes within the
    // column list are escaped.
    CrosstabStyle plain{2, 1, 1, true, 0, u"region, \"q\"", u"year", u"amount", {}, {u"amount"}};
    EXPECT_EQ(U8(CrosstabStyleString(plain)),
              " style(type=crosstab headers = 3) lorvantine(crosstab.dynamic = yes units=0)  crosstab(crosstabonly = "
              "yes numrows = 1  numcolumns = 2 numvalues = 1 columns = \"region, ~\"q~\"\" rows = \"year\" values = "
              "\"amount\" sourcenames = \"\" computations = \"\") ");

    // The computations stop at a short value.
    CrosstabStyle shortOne{1, 1, 3, false, 1, u"r", u"y", u"v", {}, {u"sum(a for crosstab)", u"a", u"max(b)"}};
    std::string text = U8(CrosstabStyleString(shortOne));
    // The closing bracket right after "sum" proves that the one-character value ended the list:
    // max(b), long enough to be an aggregate, is not reached.
    EXPECT_NE(text.find("computations = \"sum\" ) "), std::string::npos) << text;
}

TEST(CrosstabDef, ArgumentsTakeTheirTypeCodes) {
    // The name member is a pointer to writable text, hence the casts; nothing may write through
    // these literals.
    TableArgument items[] = {{const_cast<char16_t*>(u"s"), 1, 0},  {const_cast<char16_t*>(u"n"), 2, 1},
                             {const_cast<char16_t*>(u"dt"), 3, 0}, {const_cast<char16_t*>(u"d"), 4, 1},
                             {const_cast<char16_t*>(u"t"), 5, 0},  {const_cast<char16_t*>(u"dec"), 10, 1}};
    TableArgumentList list{6, items};
    std::vector<CrosstabArgument> got = CrosstabArguments(list);
    std::vector<int> codes;
    for (const auto& a : got) codes.push_back(a.type);
    // The codes come back in the order of the arguments: 1 becomes 3, 2 stays 2, and 10 becomes
    // 12.
    EXPECT_EQ(codes, (std::vector<int>{3, 2, 5, 8, 9, 12}));
    EXPECT_EQ(U8(got[5].name), "dec");
}

TEST(CrosstabDef, SourceColumnsAndTypesOfTheKeys) {
    std::u16string source =
        u"release 10;\nlorvantine(units=1)\ndetail(height=20)\n"
        u"table(column=(type=char(10) name=region dbname=\"t.region\") column=(type=date name=day dbname=\"t.day\") "
        u"column=(type=decimal(2) name=amount dbname=\"t.amount\") column=(type=long name=qty dbname=\"t.qty\") "
        u"retrieve=\"SELECT * FROM t\")\n"
        u"crosstab(band=foreground columns=\"region, day\" rows=\"qty\" values=\"sum(amount for crosstab), "
        u"count(region for crosstab), amount * qty\")\n";
    Compiled report(source);
    ASSERT_TRUE(report.ok()) << report.Error();
    CrosstabDefinition* x = FindCrosstabObject(report.instance);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(ListHolderCount(x->values), 3);
    // Columns count from 1 in table order, so region is 1 and qty is 4. An item that is an
    // expression rather than a bare column gives 0.
    EXPECT_EQ(CrosstabSourceColumn(report.instance, ListHolderItem(x->columns, 0)), 1);
    EXPECT_EQ(CrosstabSourceColumn(report.instance, ListHolderItem(x->rows, 0)), 4);
    EXPECT_EQ(CrosstabSourceColumn(report.instance, ListHolderItem(x->values, 1)), 0);  // count(...)
    // The char key gives 1 and the long key 2, the same codes the hand-made row keys use above.
    EXPECT_EQ(CrosstabTypeOfHolder(report.instance, ListHolderItem(x->columns, 0)), 1);
    EXPECT_EQ(CrosstabTypeOfHolder(report.instance, ListHolderItem(x->rows, 0)), 2);
    std::vector<std::u16string> texts = CrosstabListTexts(x->values);
    ASSERT_EQ(texts.size(), 3u);
    // An item keeps its inner blanks but not the one after the separating comma.
    EXPECT_EQ(U8(texts[2]), "amount * qty");
}

// The generated columns make a report: the names are column names, the
// total expressions compile as crosstab functions.
TEST(CrosstabDef, GeneratedColumnsCompileIntoAReport) {
    Calc c(2);
    c.RowKey(u"year", 2, true);
    c.Value(u"Q1", 0, {u"East", u"Q1"});
    c.Value(u"Q2", 0, {u"East", u"Q2"}, 1);
    c.Value(u"Q1", 0, {u"Say \"hi\"", u"Q1"});
    c.Value(u"Q2", 0, {u"Say \"hi\"", u"Q2"}, 1);
    std::vector<CrosstabDescColumn> columns =
        BuildCrosstabDescription(c.calc, {u"year"}, {u"sum(amount for crosstab)"}, nullptr);
    std::u16string table = u"table(";
    // Collected apart because the totals are objects of their own, which must follow the closed
    // table(...) block.
    std::u16string computes;
    for (const CrosstabDescColumn& d : columns) {
        if (!d.compute.empty()) {
            // Written as the generator writes it: the expression escaped.
            std::u16string expression;
            // The key's quotes were already escaped for the expression; this second layer lets the
            // expression itself stand in quotes. Without it the first quote before Say would end
            // the attribute.
            EscapeSyntaxText(&expression, d.compute);
            computes += u"compute(band=detail name=" + d.name + u" expression=\"" + expression +
                        u"\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n";
            continue;
        }
        table += u"column=(type=number name=" + d.name + u" dbname=\"t." + d.name + u"\") ";
    }
    table += u"retrieve=\"SELECT * FROM t\")\n";
    std::u16string source = u"release 10;\nlorvantine(units=1 processing=4)\nheader(height=20)\ndetail(height=20)\n" +
                            table + computes;
    Compiled report(source);
    ASSERT_TRUE(report.ok()) << report.Error() << "\n" << U8(source);
    // Compiling has taken off just the outer layer: the expression reads as it was described, its
    // own escapes still in place.
    EXPECT_EQ(Describe(report.instance, u"sum_amount_1.expression"), "crosstabsum(1, 2, \"Say ~\"hi~\"\")");
    EXPECT_EQ(Describe(report.instance, u"grand_sum_amount.expression"), "crosstabsum(1)");
    Compiled again(report.Syntax());
    ASSERT_TRUE(again.ok()) << again.Error();
    // Compared with the first report's own output, not with the source above, whose layout the
    // writer need not keep.
    EXPECT_EQ(U8(again.Syntax()), U8(report.Syntax()));
}

}  // namespace
