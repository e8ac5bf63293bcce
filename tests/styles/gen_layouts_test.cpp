// The layouts of generated reports, one golden text per presentation style
// (the generator's fixed metrics keep them stable; each compiles), and the
// edge cases of the form, group, label, graph, tree and crosstab writers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gen_fake_db.h"
#include "gen_test_support.h"

namespace {

std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

using Strings = std::vector<std::string>;

// Staff of departments: a key, the group column, a name with a heading of
// the database, a date and a formatted amount.
FakeGenDatabase& Staff() {
    static FakeGenDatabase db;
    if (db.columns.empty()) {
        DbResultColumn salary = GenColumn(u"salary", 4, 13);
        salary.decimals = 2;
        salary.format = u"#,##0.00";
        DbResultColumn name = GenColumn(u"last_name", 2, 31);
        name.heading = u"Family\r\nname";
        db.columns = {GenColumn(u"emp_id", 6, 4), GenColumn(u"dept", 2, 21), name, GenColumn(u"hired", 7), salary};
        db.keys = {u"emp_id"};
    }
    return db;
}

constexpr char16_t kStaffSelect[] = u"SELECT emp_id, dept, last_name, hired, salary FROM staff";

// Sales by region and year, as a crosstab's definition describes them.
ResultSetDescription Sales() {
    ResultSetDescription d;
    ResultSetDescEntry amount = GenDescEntry(u"amount", 10, 12);
    amount.decimals = 2;
    d.entries = {GenDescEntry(u"region", 1, 20), GenDescEntry(u"year", 12, 4), amount, GenDescEntry(u"units", 12, 6)};
    return d;
}

// The text with its line ends as "\n" (no other line end may occur).
std::string Lines(const std::u16string& text) {
    std::string s = U8(text), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if ((s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) || s[i] == '\r') return "(a lone line end)";
        out.push_back(s[i]);
    }
    return out;
}

// Compares with tests/styles/golden/NAME.lxs (LV_UPDATE_GOLDEN=1 rewrites
// the file instead).
void ExpectGolden(const std::u16string& text, const std::string& name) {
    std::string path = "tests/styles/golden/" + name + ".lxs", got = Lines(text);
    if (std::getenv("LV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << got;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden text " << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name;
}

struct GoldenCase {
    const char* name;
    const char16_t* style;
    bool compiles;
};

TEST(GenLayouts, GoldenTextFromASelectPerStyle) {
    const GoldenCase cases[] = {
        {"tabular", u"style(type=tabular)", true},
        {"grid", u"style(type=grid)", true},
        {"query", u"style(type=query)", true},
        {"form", u"style(type=form)", true},
        {"group", u"style(type=group) group(2 newpage) title(\"Staff ~~ by ~\"dept~\"\")", true},
        {"label", u"style(type=label)", true},
        {"graph", u"style(type=graph)", true},
        {"ole", u"style(type=ole)", true},
        {"tree", u"style(type=tree) group(2)", true},
        {"gridtree", u"style(type=gridtree) group(2)", true},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        GenOutcome g = GenerateSql(&Staff(), kStaffSelect, c.style);
        ASSERT_TRUE(g.ok) << U8(g.error);
        EXPECT_EQ(U8(g.error), "");
        ExpectGolden(g.text, c.name);
        if (!c.compiles) continue;
        Compiled report(g.text);
        EXPECT_TRUE(report.ok()) << report.Error() << "\n" << U8(g.text);
    }
}

TEST(GenLayouts, GoldenTextFromADescriptionPerStyle) {
    const GoldenCase cases[] = {
        {"desc_crosstab", u"style(type=crosstab) crosstab(numrows=2 numvalues=2 computations=\"sum\" \"count\")", true},
        {"desc_form", u"style(type=form)", true},
        {"desc_group", u"style(type=group) group(1)", true},
        {"desc_tree", u"style(type=tree) group(1)", true},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResultSetDescription d = Sales();
        GenOutcome g = GenerateDesc(&d, u"SELECT region, year, amount, units FROM sales", c.style);
        ASSERT_TRUE(g.ok) << U8(g.error);
        ExpectGolden(g.text, c.name);
        Compiled report(g.text);
        EXPECT_TRUE(report.ok()) << report.Error() << "\n" << U8(g.text);
    }
}

// Form blocks: a vertical size of 0 keeps every column in one block; a
// small one gives a block per column, each to the right of the one before;
// a label at position 24 goes right of its block's widest column.
TEST(GenLayouts, FormBlocksAndRightLabels) {
    FakeGenDatabase db;
    DbResultColumn b = GenColumn(u"b", 6, 4);
    b.labelPosition = 24;
    b.label = u"Bee";
    db.columns = {GenColumn(u"a", 2, 11), b, GenColumn(u"c", 7)};
    GenOutcome one = GenerateSql(&db, u"SELECT a, b, c FROM t", u"style(type=form)");
    ASSERT_TRUE(one.ok) << U8(one.error);
    EXPECT_EQ(GenValues(one.text, "column", "x"), (Strings{"110", "110", "110"}));
    EXPECT_EQ(GenValues(one.text, "column", "y"), (Strings{"4", "128", "252"}));
    // Left labels at the margin (37), the columns after the widest left
    // label ("A:", 12 pixels: 55 units) and half a spread (18); the right
    // label after the widest column (274) and two spreads: 37 + 55 + 274 +
    // 2 x 37.
    EXPECT_EQ(GenValues(one.text, "text", "x"), (Strings{"37", "440", "37"}));
    EXPECT_EQ(GenValues(one.text, "text", "text"), (Strings{"A:", "Bee", "C:"}));
    EXPECT_NE(one.text.find(u"\r\ndetail(height=380)"), std::u16string::npos);

    GenOutcome blocks = GenerateSql(&db, u"SELECT a, b, c FROM t", u"style(type=form vertical_size=10)");
    ASSERT_TRUE(blocks.ok) << U8(blocks.error);
    EXPECT_EQ(GenValues(blocks.text, "column", "y"), (Strings{"4", "4", "4"}));
    // Each block moves on by a spread, its widest column, right label and
    // left label: 37 + 251 + 0 + 55, then 37 + 274 + 82 + 0.
    EXPECT_EQ(GenValues(blocks.text, "column", "x"), (Strings{"110", "398", "846"}));
    EXPECT_EQ(GenValues(blocks.text, "column", "id"), (Strings{"1", "2", "3"}));
    EXPECT_TRUE(Compiled(blocks.text).ok());
}

// Rows across a form: the column ids stay the result column numbers; the
// labels of the second row get names of their own.
TEST(GenLayouts, FormRowsAcrossKeepColumnIds) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"a", 2, 11), GenColumn(u"b", 6, 4)};
    GenOutcome g = GenerateSql(&db, u"SELECT a, b FROM t", u"style(type=form) lorvantine(rows_per_detail=2)");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(GenValues(g.text, "column", "id"), (Strings{"1", "2", "1", "2"}));
    EXPECT_EQ(GenValues(g.text, "text", "name"), (Strings{"a_t_1", "b_t_1", "a_t_1_1_t", "b_t_1_1_t"}));
    Compiled report(g.text);
    EXPECT_TRUE(report.ok()) << report.Error();
}

// A group style without a numeric column outside the group and without a
// title: no summary band, a trailer of height 0, the date on the first
// line and the first rule one text line down.
TEST(GenLayouts, GroupWithoutTotalsOrTitle) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"n", 6, 4), GenColumn(u"s", 2, 11)};
    GenOutcome g = GenerateSql(&db, u"SELECT n, s FROM t", u"style(type=group) group(1 resetpagecount)");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(g.text.find(u"summary("), std::u16string::npos);
    EXPECT_EQ(GenValues(g.text, "group", "trailer.height"), (Strings{"0"}));
    EXPECT_EQ(GenValues(g.text, "group", "resetpagecount"), (Strings{"yes"}));
    EXPECT_EQ(GenValues(g.text, "compute", "band"), (Strings{"footer", "header"}));
    EXPECT_EQ(GenValues(g.text, "compute", "y"), (Strings{"4", "4"}));
    EXPECT_EQ(GenValues(g.text, "rectangle", "y"), (Strings{"57", "144"}));
    Compiled report(g.text);
    EXPECT_TRUE(report.ok()) << report.Error();
}

// A label style over three columns: three stacked columns in a detail band
// as high as three rows and three spreads.
TEST(GenLayouts, LabelStacksItsColumns) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"a", 2, 11), GenColumn(u"b", 2, 11), GenColumn(u"c", 2, 11)};
    GenOutcome g = GenerateSql(&db, u"SELECT a, b, c FROM t", u"style(type=label vertical_spread=7)");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(GenValues(g.text, "column", "y"), (Strings{"4", "177", "350"}));
    EXPECT_EQ(GenValues(g.text, "column", "height"), (Strings{"166", "166", "166"}));
    EXPECT_NE(g.text.find(u"\r\ndetail(height=519)"), std::u16string::npos);
}

// The graph and OLE reports have a detail band of height 0 in every unit
// system; the graph's title and axis labels come from the string table.
TEST(GenLayouts, GraphAndOleDetailBandIsEmpty) {
    for (const char16_t* style : {u"style(type=graph) lorvantine(units=0)", u"style(type=graph) lorvantine(units=1)",
                                  u"style(type=graph) lorvantine(units=2)", u"style(type=ole) lorvantine(units=3)"}) {
        GenOutcome g = GenerateSql(&Staff(), kStaffSelect, style);
        ASSERT_TRUE(g.ok) << U8(g.error);
        EXPECT_NE(g.text.find(u"\r\ndetail(height=0)"), std::u16string::npos) << U8(style);
    }
    GenOutcome g = GenerateSql(&Staff(), kStaffSelect, u"style(type=graph)");
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(GenDescribe(report, u"gr_1.title gr_1.category.label gr_1.values.labeldispattr.font.escapement"),
              "Title\n(None)\n900");
}

// The tree's indent is horizontal: converted with the horizontal unit
// conversion (32 pixels: 146 report units, 32 pixels, 333 thousandths of
// an inch); a tree style without group columns is tabular.
TEST(GenLayouts, TreeIndentAndTreeWithoutGroups) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"style(type=tree) group(2)", "146"},
        {u"style(type=tree) group(2) lorvantine(units=1)", "32"},
        {u"style(type=gridtree) group(2) lorvantine(units=2)", "333"},
    };
    for (const auto& [style, indent] : cases) {
        GenOutcome g = GenerateSql(&Staff(), kStaffSelect, style);
        ASSERT_TRUE(g.ok) << U8(g.error);
        EXPECT_EQ(GenValues(g.text, "tree", "indent"), (Strings{indent})) << U8(style);
        Compiled report(g.text);
        ASSERT_TRUE(report.ok()) << report.Error();
        EXPECT_EQ(GenDescribe(report, u"lorvantine.tree.indent"), indent);
    }
    GenOutcome plain = GenerateSql(&Staff(), kStaffSelect, u"style(type=tree)");
    ASSERT_TRUE(plain.ok) << U8(plain.error);
    EXPECT_EQ(plain.text.find(u"tree("), std::u16string::npos);
    EXPECT_EQ(GenValues(plain.text, "text", "band"), (Strings(5, "header")));
}

// Crosstab totals: one row key writes no group and no subtotal; a count
// is a sum; a computation of no known name writes nothing but keeps its
// place in the cycle; a source report's summary band keeps its height.
TEST(GenLayouts, CrosstabTotals) {
    ResultSetDescription d = Sales();
    GenOutcome g = GenerateDesc(&d, nullptr,
                                u"style(type=crosstab) crosstab(numrows=1 numvalues=3 computations=\"median\" "
                                u"\"count\" \"max\")");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(g.text.find(u"group("), std::u16string::npos);
    EXPECT_EQ(GenValues(g.text, "compute", "band"), (Strings{"summary", "summary", "summary"}));
    EXPECT_EQ(GenValues(g.text, "compute", "expression"), (Strings{"~", "sum(amount", "max(units"}));

    Compiled source(u"release 10.5;\r\n" + kOneColumnTable + u"summary(height=200)\r\n");
    ASSERT_TRUE(source.ok()) << source.Error();
    DescAttributeSet attributes;
    attributes.source = source.instance;
    d.attributes = &attributes;
    g = GenerateDesc(&d, nullptr, u"style(type=crosstab) crosstab(numrows=1 numvalues=1 computations=\"sum\")");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_NE(g.text.find(u"\r\nsummary(height=200)"), std::u16string::npos);
}

// Description entries with a compute expression are computed fields in
// every layout (they have no table column), and the group and tree
// elements name their columns by the names the table element gave them.
TEST(GenLayouts, DescriptionComputesAndGroupNames) {
    ResultSetDescription d;
    ResultSetDescEntry total = GenDescEntry(u"total", 2);
    total.compute = u"amount * 2";
    d.entries = {GenDescEntry(u"Sales Region", 1, 20), total, GenDescEntry(u"amount", 2)};
    for (const char16_t* style : {u"style(type=form)", u"style(type=label)", u"style(type=group) group(1)",
                                  u"style(type=tree) group(1)", u"style(type=gridtree) group(1)"}) {
        SCOPED_TRACE(U8(style));
        ResultSetDescription copy = d;
        GenOutcome g = GenerateDesc(&copy, u"SELECT region, amount FROM sales", style);
        ASSERT_TRUE(g.ok) << U8(g.error);
        EXPECT_EQ(GenValues(g.text, "column", "id"), (Strings{"1", "2"}));
        EXPECT_NE(g.text.find(u"expression=\"amount * 2\""), std::u16string::npos);
        EXPECT_NE(g.text.find(u"name=total )"), std::u16string::npos);
        Compiled report(g.text);
        ASSERT_TRUE(report.ok()) << report.Error() << "\n" << U8(g.text);
        if (style[11] == u'f' || style[11] == u'l') continue;
        EXPECT_NE(g.text.find(u"by=( \"sales_region\")"), std::u16string::npos);
    }
}

}  // namespace
