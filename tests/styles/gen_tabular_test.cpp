// The tabular layout of generated reports: columns side by side under
// their headings, rows repeated across, the grid and query styles, and the
// attributes a column takes from the database's description.
#include <gtest/gtest.h>

#include "gen_fake_db.h"
#include "gen_test_support.h"

namespace {

std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

TEST(GenTabular, RowsAcrossTheDetailBand) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"id", 6, 4), GenColumn(u"name", 2, 21)};
    db.keys = {u"id"};
    GenOutcome g = GenerateSql(&db, u"SELECT id, name FROM t", u"lorvantine(rows_per_detail=3)");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(GenValues(g.text, "column", "row_in_detail"), (std::vector<std::string>{"1", "1", "2", "2", "3", "3"}));
    EXPECT_EQ(GenValues(g.text, "column", "tabsequence"),
              (std::vector<std::string>{"10", "20", "30", "40", "50", "60"}));
    // Each pass starts one left margin (5) further right: 5 + 274 + 5 +
    // 480 + 5 + 5 for the second.
    EXPECT_EQ(GenValues(g.text, "column", "x"), (std::vector<std::string>{"5", "284", "774", "1053", "1543", "1822"}));
    EXPECT_EQ(GenValues(g.text, "column", "name"),
              (std::vector<std::string>{"id_1", "name_1", "id_2", "name_2", "id_3", "name_3"}));
    EXPECT_EQ(GenValues(g.text, "text", "name"),
              (std::vector<std::string>{"id_t_1", "name_t_1", "id_t_2", "name_t_2", "id_t_3", "name_t_3"}));
    EXPECT_NE(g.text.find(u" rows_per_detail=3)\r\n"), std::u16string::npos);
    Compiled report(g.text);
    EXPECT_TRUE(report.ok()) << report.Error();
}

// A heading wider than its column: the grid widens the column, the tabular
// style widens only the heading; x advances by the wider in both.
TEST(GenTabular, HeadingWiderThanItsColumn) {
    FakeGenDatabase db;
    DbResultColumn flag = GenColumn(u"is_a_very_long_heading", 2, 2);
    db.columns = {flag, GenColumn(u"b", 6, 4)};
    GenOutcome tabular = GenerateSql(&db, u"SELECT is_a_very_long_heading, b FROM t");
    GenOutcome grid = GenerateSql(&db, u"SELECT is_a_very_long_heading, b FROM t", u"style(type=grid)");
    // 22 characters of heading at 6 pixels: 603 units; 2 characters of
    // column at 5 pixels: 46 units.
    EXPECT_EQ(GenValues(tabular.text, "column", "width"), (std::vector<std::string>{"46", "274"}));
    EXPECT_EQ(GenValues(tabular.text, "text", "width"), (std::vector<std::string>{"603", "274"}));
    EXPECT_EQ(GenValues(grid.text, "column", "width"), (std::vector<std::string>{"603", "274"}));
    EXPECT_EQ(GenValues(tabular.text, "column", "x"), (std::vector<std::string>{"5", "613"}));
    EXPECT_EQ(GenValues(grid.text, "column", "x"), (std::vector<std::string>{"14", "631"}));
}

// The query style: no formats or bitmaps, no limits, alignment 0, a tab
// order for every column but timestamps, identity columns included.
TEST(GenTabular, QueryStyle) {
    FakeGenDatabase db;
    DbResultColumn id = GenColumn(u"id", 6, 4);
    id.identity = true;
    DbResultColumn price = GenColumn(u"price", 3, 8);
    price.format = u"#,##0.00";
    price.justify = 24;
    DbResultColumn picture = GenColumn(u"picture", 2, 41);
    picture.bitmap = true;
    db.columns = {id, price, picture, GenColumn(u"stamp", 18, 26)};
    GenOutcome plain = GenerateSql(&db, u"SELECT id, price, picture, stamp FROM t");
    GenOutcome query = GenerateSql(&db, u"SELECT id, price, picture, stamp FROM t", u"style(type=query)");
    ASSERT_TRUE(query.ok) << U8(query.error);
    EXPECT_EQ(GenValues(plain.text, "column", "tabsequence"), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_EQ(GenValues(query.text, "column", "tabsequence"), (std::vector<std::string>{"10", "20", "30", "-"}));
    EXPECT_EQ(GenValues(plain.text, "column", "format"), (std::vector<std::string>{"-", "#,##0.00", "-", "-"}));
    EXPECT_EQ(GenValues(query.text, "column", "format"), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_EQ(GenValues(plain.text, "column", "bitmapname"), (std::vector<std::string>{"-", "-", "yes", "-"}));
    EXPECT_EQ(GenValues(query.text, "column", "bitmapname"), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_EQ(GenValues(plain.text, "column", "alignment"), (std::vector<std::string>{"1", "1", "0", "0"}));
    EXPECT_EQ(GenValues(query.text, "column", "alignment"), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(GenValues(plain.text, "column", "edit.limit"), (std::vector<std::string>{"-", "-", "40", "-"}));
    EXPECT_EQ(GenValues(query.text, "column", "edit.limit"), (std::vector<std::string>{"-", "-", "0", "-"}));
    // Every column at least an inch wide.
    EXPECT_EQ(GenValues(query.text, "column", "width"), (std::vector<std::string>{"439", "439", "937", "594"}));
    EXPECT_TRUE(Compiled(query.text).ok());
    EXPECT_TRUE(Compiled(plain.text).ok());
}

// What the database says about a column: its heading (with its place
// holders filled), heading justification, case, height and edit style.
TEST(GenTabular, ColumnAttributesFromTheDatabase) {
    class Expanding : public FakeGenDatabase {
    public:
        std::u16string ExpandText(std::u16string_view text) override {
            std::u16string out(text);
            size_t at = out.find(u"~year");
            if (at != std::u16string::npos) out.replace(at, 5, u"2024");
            return out;
        }
    } db;
    DbResultColumn code = GenColumn(u"code", 2, 6);
    code.heading = u"Code ~year\r\n\"new\"";
    code.headingJustify = 24;
    code.caseCode = 27;
    code.height = 20;
    code.tag = u"~year tag";
    DbResultColumn status = GenColumn(u"status", 2, 2);
    status.editStyle = u"yes_no";
    GenEditStyle check;
    check.flags = genCheckBoxKind;
    check.values = u"Active\tY/N";
    db.editStyles[u"yes_no"] = check;
    db.columns = {code, status};
    GenOutcome g = GenerateSql(&db, u"SELECT code, status FROM t");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_NE(g.text.find(u"text(band=header text=\"Code 2024~r~n~\"new~\"\" x=\"5\" y=\"4\" height=\"104\" "),
              std::u16string::npos)
        << U8(g.text);
    EXPECT_EQ(GenValues(g.text, "text", "alignment"), (std::vector<std::string>{"1", "2"}));
    EXPECT_NE(g.text.find(u"header(height=112)"), std::u16string::npos);  // two heading lines
    // The column's own height (20 units of the database at 16 pixels a
    // character): 5 pixels, less than the default row.
    EXPECT_EQ(GenValues(g.text, "column", "height"), (std::vector<std::string>{"20", "64"}));
    EXPECT_NE(g.text.find(u"edit.limit=5 edit.case=upper alignment=\"0\" tag=\"2024 tag\"font.face"),
              std::u16string::npos);
    // A column with an edit style writes no edit flags of its own.
    EXPECT_NE(g.text.find(u"edit.name=\"yes_no\" checkbox.text=\"Active\" checkbox.on=\"Y\" checkbox.off=\"N\" "
                          u"checkbox.scale=no checkbox.3d=no alignment=\"0\" font.face"),
              std::u16string::npos);
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(GenDescribe(report, u"#2.checkbox.on #1.tag"), "Y\n2024 tag");
}

}  // namespace
