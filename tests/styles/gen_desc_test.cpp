// Report source generated from a result-set description: the table element
// (types, identifiers, retrieve or procedure), the crosstab element, the
// columns copied from an existing report's attributes, and the bands taken
// over from the described report.
#include <gtest/gtest.h>

#include "gen_test_support.h"
#include "platform/shr/pool.h"
#include "styles/gen_desc_objects.h"
#include "styles/gen_table.h"

namespace {

std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

// The default length of 10 serves tests in which the length plays no part.
ResultSetDescEntry Entry(const char16_t* dbName, uint8_t type, int32_t length = 10) {
    return GenDescEntry(dbName, type, length);
}

// Runs an entry of each type number from 1 to 13 through the generator. Type 1 takes its length,
// char(30), and type 10 its decimals, decimal(2), while types 6 and 9 also become char columns of
// their length and types 7 and 8 both become blob.
TEST(GenDesc, TableElement) {
    ResultSetDescription d;
    ResultSetDescEntry id = Entry(u"Order Id", 12, 4);
    id.key = 1;
    // The quotes inside the alias are written as ~\" in the element. Entries without an alias
    // repeat their database name as dbalias.
    id.dbAlias = u"o.\"id\"";
    ResultSetDescEntry customer = Entry(u"customer", 1, 30);
    customer.heading = u"Client";
    ResultSetDescEntry amount = Entry(u"amount", 10);
    amount.decimals = 2;
    ResultSetDescEntry total = Entry(u"total", 2);
    // A compute text keeps the entry out of the table element: no column named total is expected
    // there, and the field is looked up as an object at the end of the test.
    total.compute = u"sum(amount for all)";
    d.entries = {id, customer, amount, total, Entry(u"stamp", 6, 26), Entry(u"flag", 9, 1), Entry(u"doc", 8, 0),
                 Entry(u"when", 3), Entry(u"day", 4), Entry(u"at", 5), Entry(u"photo", 7), Entry(u"r", 11),
                 Entry(u"u", 13)};
    // The leading blanks and the parenthesis do not stop the text from being taken as a SELECT,
    // and they are kept in the retrieve text. The argument low, passed with type 2, is listed as
    // numberlist.
    GenOutcome g = GenerateDesc(&d, u"  (SELECT * FROM orders WHERE id > :low)", nullptr, {{u"low", 2}});
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(GenElement(g.text, u"table(", u"header("),
              "table(\r\n"
              "\tcolumn=(type=long key=yes name=order_id dbname=\"Order Id\" dbalias=\"o.~\"id~\"\")\r\n"
              "\tcolumn=(type=char(30) name=customer dbname=\"customer\" dbalias=\"customer\")\r\n"
              "\tcolumn=(type=decimal(2) name=amount dbname=\"amount\" dbalias=\"amount\")\r\n"
              "\tcolumn=(type=char(26) name=stamp dbname=\"stamp\" dbalias=\"stamp\")\r\n"
              "\tcolumn=(type=char(1) name=flag dbname=\"flag\" dbalias=\"flag\")\r\n"
              "\tcolumn=(type=blob name=doc dbname=\"doc\" dbalias=\"doc\")\r\n"
              "\tcolumn=(type=datetime name=when dbname=\"when\" dbalias=\"when\")\r\n"
              "\tcolumn=(type=date name=day dbname=\"day\" dbalias=\"day\")\r\n"
              "\tcolumn=(type=time name=at dbname=\"at\" dbalias=\"at\")\r\n"
              "\tcolumn=(type=blob name=photo dbname=\"photo\" dbalias=\"photo\")\r\n"
              "\tcolumn=(type=real name=r dbname=\"r\" dbalias=\"r\")\r\n"
              "\tcolumn=(type=ulong name=u dbname=\"u\" dbalias=\"u\")\r\n"
              "\tretrieve=\"  (SELECT * FROM orders WHERE id > :low)\"\r\n"
              "arguments=((\"low\", numberlist)))");
    // The caller's description gets the identifiers.
    EXPECT_EQ(U8(d.entries[0].identifier), "order_id");
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error() << "\n" << U8(g.text);
    // The computed field is an object of the detail band, bold.
    EXPECT_EQ(GenDescribe(report, u"total.expression total.font.weight"), "sum(amount for all)\n700");
}

// Letters are lowered and characters that do not fit become underscores. A leading digit is
// replaced by c, so 1st gives cst, and the reserved word column gets _c appended. An empty name
// becomes column_0001. The name with blanks is cut to 40 characters, while the one that already is
// an identifier keeps its 46.
TEST(GenDesc, Identifiers) {
    struct Case {
        const char16_t* dbName;
        const char* identifier;
    } cases[] = {
        {u"amount", "amount"},
        {u"Order Id", "order_id"},
        {u"1st", "cst"},
        {u"column", "column_c"},
        {u"x\"y~z", "x_y_z"},
        {u"a_name_that_is_long_enough_to_pass_forty_chars", "a_name_that_is_long_enough_to_pass_forty_chars"},
        {u"A name that is long enough to pass forty chars", "a_name_that_is_long_enough_to_pass_forty"},
        {u"", "column_0001"},
    };
    for (const Case& c : cases) {
        // GenerateDesc writes the identifier into the description, so each case needs one of its
        // own.
        ResultSetDescription d;
        d.entries = {Entry(c.dbName, 1)};
        GenOutcome g = GenerateDesc(&d, nullptr);
        ASSERT_TRUE(g.ok) << U8(g.error);
        EXPECT_EQ(U8(d.entries[0].identifier), c.identifier) << U8(c.dbName);
        Compiled report(g.text);
        EXPECT_TRUE(report.ok()) << U8(c.dbName) << ": " << report.Error();
        // Whatever the identifier became, the compiled column must keep the database name
        // unchanged, quotes, tildes and the empty name included.
        EXPECT_EQ(U8(GenTableColumns(report).at(0).dbName), U8(c.dbName));
    }
}

// A source that starts with select in either case, or with qvselect(, becomes the retrieve text;
// blanks, tabs and parentheses before select make no difference. Other text, such as exec list_a,
// is written as a procedure. Without a source, the nested style gives unbound and the default
// style writes nothing.
TEST(GenDesc, RetrieveOrProcedure) {
    struct Case {
        const char16_t* source;
        const char16_t* style;
        const char* written;  // the element's last line, or "" for none
    } cases[] = {
        {u"SELECT a FROM t", nullptr, "\tretrieve=\"SELECT a FROM t\")"},
        {u" \t((select a from t))", nullptr, "\tretrieve=\" \t((select a from t))\")"},
        {u"qvselect(table(name=\"t\"))", nullptr, "\tretrieve=\"qvselect(table(name=~\"t~\"))\")"},
        {u"exec list_a", nullptr, "\tprocedure=\"exec list_a\")"},
        {nullptr, u"style(type=nested)", "\tunbound=\"yes\")"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        ResultSetDescription d;
        d.entries = {Entry(u"a", 2)};
        GenOutcome g = GenerateDesc(&d, c.source, c.style);
        ASSERT_TRUE(g.ok) << U8(g.error);
        // The nested style ends right after the table element.
        std::string table = GenElement(g.text, u"table(", c.style != nullptr ? u"htmltable(" : u"header(");
        // Skips the two characters of the last line end, leaving the line that holds the source
        // attribute.
        std::string last = table.substr(table.rfind("\r\n") + 2);
        // With nothing written for the source, the column entry is the last line and its second
        // parenthesis closes the table element.
        EXPECT_EQ(last, *c.written != 0 ? c.written : "\tcolumn=(type=number name=a dbname=\"a\" dbalias=\"a\"))");
        EXPECT_TRUE(Compiled(g.text).ok()) << table;
    }
}

// The lists come from the style text and not from the result columns: year is a column key though
// the description has no such entry. The quotes escaped in sourcenames are still escaped in the
// element.
TEST(GenDesc, CrosstabOnlyElement) {
    ResultSetDescription d;
    d.entries = {Entry(u"region", 1), Entry(u"amount", 2)};
    GenOutcome g = GenerateDesc(&d, u"SELECT region, amount FROM sales",
                                u"crosstab(crosstabonly=yes columns=\"year\" rows=\"region\" "
                                u"values=\"sum(amount for crosstab)\" sourcenames=\"region, ~\"amt~\"\")");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(GenElement(g.text, u"crosstab(", u"header("),
              "crosstab(crosstabonly = yes band = foreground columns = \"year\" rows = \"region\" values = "
              "\"sum(amount for crosstab)\" sourcenames = \"region, ~\"amt~\"\")");
    // Without a list the text is empty.
    g = GenerateDesc(&d, nullptr, u"crosstab(crosstabonly=yes rows=\"r\")");
    EXPECT_NE(g.text.find(u"columns = \"\" rows = \"r\" values = \"\" sourcenames = \"\")"), std::u16string::npos);
}

// A failure has to leave an error text and no partial report source, as the pivot style shows.
TEST(GenDesc, StyleFailureStops) {
    ResultSetDescription d;
    d.entries = {Entry(u"a", 2)};
    GenOutcome g = GenerateDesc(&d, nullptr, u"style(type=pivot)");
    EXPECT_FALSE(g.ok);
    EXPECT_TRUE(g.text.empty());
    EXPECT_EQ(U8(g.error), "Style string 'style(type=pivot)' is not valid.");
    // 1001 entries are one more than the limit named in the message.
    d.entries.assign(1001, Entry(u"a", 2));
    g = GenerateDesc(&d, nullptr);
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(U8(g.error), "Cannot generate a Lorvantine with more than 1000 columns.");
}

// Hostile database names, headings and expressions: the report compiles
// and every text reads back.
TEST(GenDesc, HostileTextsReadBack) {
    ResultSetDescription d;
    // The name holds a quote, a blank, a tilde and a line feed. Each turns into an underscore,
    // which gives the identifier sa_y__hi_ used by the compute expression below.
    ResultSetDescEntry odd = Entry(u"sa\"y ~hi\n", 1, 20);
    odd.heading = u"Quote \" tilde ~ line\r\nend";
    ResultSetDescEntry compute = Entry(u"flag", 2);
    // The ~\" belongs to the expression's own string literal. Generation has to escape it once
    // more, and compiling takes that layer off again, so Describe returns the text as it stands
    // here.
    compute.compute = u"if(sa_y__hi_ = \"a~\"b\", 1, 0)";
    d.entries = {odd, compute};
    GenOutcome g = GenerateDesc(&d, u"SELECT \"sa\"\"y ~hi\n\" FROM t");
    ASSERT_TRUE(g.ok) << U8(g.error);
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error() << "\n" << U8(g.text);
    EXPECT_EQ(U8(GenTableColumns(report).at(0).dbName), "sa\"y ~hi\n");
    // The doubled quotes and the line feed inside the SQL name must reach the stored select text
    // unchanged.
    EXPECT_EQ(U8(report.instance->tableData->selectText), "SELECT \"sa\"\"y ~hi\n\" FROM t");
    EXPECT_EQ(GenDescribe(report, u"flag.expression"), "if(sa_y__hi_ = \"a~\"b\", 1, 0)");
    // Describe quotes a text with line ends, a quote in it escaped.
    EXPECT_EQ(GenDescribe(report, u"sa_y__hi__t.text"), "\"Quote ~\" tilde ~ line\r\nend\"");
}

// Columns and computed fields that carry the attributes of an existing
// report's objects.
TEST(GenDesc, CopiedObjects) {
    // No x is set, because the generator places the objects itself: the first is at 5 and the
    // second at 310, which is 5 plus the width of 300 plus a gap of 5.
    DescObjectAttributes maskAttributes;
    maskAttributes.y = u"4";
    maskAttributes.height = u"64";
    maskAttributes.width = u"300";
    maskAttributes.format = u"#,##0.00 \"EUR\"";
    maskAttributes.font = {u"-9", u"0", u"400", u"0", u"1", u"0", u"0", u"2", u"2", u"Arial"};
    maskAttributes.border = u"0";
    maskAttributes.alignment = u"1";
    maskAttributes.color = u"0";
    maskAttributes.backgroundMode = u"1";
    maskAttributes.backgroundColor = u"536870912";
    maskAttributes.editFlags = genEditMaskKind | (1u << 30) | (1u << 29);
    // For an edit mask the shared fields take on other roles: limit is written as the spin
    // increment, and displayColumn, further down, as the spin range.
    maskAttributes.limit = 5;
    maskAttributes.editFormat = u"#,##0.00";
    // This is a tilde followed by a t, not a tab. The tilde is doubled in the generated source,
    // giving 0~~t100.
    maskAttributes.displayColumn = u"0~t100";
    // The computed field differs from the column only in its width, its edit flags and the bold
    // mark.
    DescObjectAttributes totalAttributes = maskAttributes;
    // Too narrow for the entry's length, so the generated width is 229 and not 100.
    totalAttributes.width = u"100";  // less than its length needs
    totalAttributes.editFlags = 0;
    // Bold overrides the weight of 400 in the copied font, so the compute object is written with
    // 700.
    totalAttributes.bold = true;
    ResultSetDescription d;
    ResultSetDescEntry amount = Entry(u"amount", 2);
    // The entry holds a pointer, so the attribute objects have to live until GenerateDesc has
    // returned.
    amount.attributes = &maskAttributes;
    ResultSetDescEntry total = Entry(u"total", 2);
    total.compute = u"sum(amount for all)";
    total.attributes = &totalAttributes;
    d.entries = {amount, total};
    GenOutcome g = GenerateDesc(&d, u"SELECT amount FROM t");
    ASSERT_TRUE(g.ok) << U8(g.error);
    // The comparison is exact down to the spacing, including the missing blank before border and
    // the double blank before name. A change to the spacing in the generator has to be made here
    // too.
    EXPECT_EQ(GenElement(g.text, u"column(", u"text("),
              "column(band=detail id=1 x=\"5\" y=\"4\" height=\"64\" width=\"300\" format=\"#,##0.00 ~\"EUR~\"\" "
              "editmask.autoskip=yes editmask.spin=yes editmask.mask=\"#,##0.00\" editmask.spinrange=\"0~~t100\" "
              "editmask.spinincr=5 editmask.focusrectangle=no font.face=\"Arial\" font.height=\"-9\" "
              "font.weight=\"400\" font.charset=\"0\" font.pitch=\"2\" font.family=\"2\" font.underline=\"1\""
              "border=\"0\" alignment=\"1\" color=\"0\" background.mode=\"1\" background.color=\"536870912\"  "
              "name=amount )");
    // With the edit flags at 0 no editmask settings are written, although the mask and the spin
    // range are still set in the copied attributes.
    EXPECT_EQ(GenElement(g.text, u"compute(", u"text("),
              "compute(band=detail expression = \"sum(amount for all)\" x=\"310\" y=\"4\" height=\"64\"  "
              "width= \"229\" format=\"#,##0.00 ~\"EUR~\"\" font.face=\"Arial\" font.height=\"-9\" "
              "font.weight=\"700\" font.charset=\"0\" font.pitch=\"2\" font.family=\"2\" font.underline=\"1\""
              "border=\"0\" alignment=\"1\" color=\"0\" background.mode=\"1\" background.color=\"536870912\"  "
              "name=total )");
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error() << "\n" << U8(g.text);
    // (Describe writes the range as report source does.)
    EXPECT_EQ(GenDescribe(report, u"#1.editmask.spinrange total.font.weight"), "0~~t100\n700");
}

// With a heading font the copied objects are at least as wide as their
// headings, and the first column as wide as a grand-total label.
TEST(GenDesc, WidthsFromTheHeadingFont) {
    DescFontRecord font{u"-8", u"0", u"400", u"0", u"0", u"0", u"0", u"2", u"2", u"Tahoma"};
    DescAttributeSet set;
    // The set belongs to the description as a whole, while each entry points to its own
    // attributes; the widths below need both.
    set.headingFont = &font;
    DescObjectAttributes narrow;
    // A width of 10 is below what either heading needs, so the widths found in the text must come
    // from the font and not from the attributes.
    narrow.width = u"10";
    ResultSetDescription d;
    d.attributes = &set;
    ResultSetDescEntry first = Entry(u"a", 2);
    first.attributes = &narrow;
    ResultSetDescEntry second = Entry(u"b", 2);
    second.heading = u"A long heading";
    second.attributes = &narrow;
    d.entries = {first, second};
    GenOutcome g = GenerateDesc(&d, nullptr);
    ASSERT_TRUE(g.ok) << U8(g.error);
    // 13 characters of "GrandWWWTotal" and 14 of the heading at 6 pixels
    // each, in report units.
    EXPECT_NE(g.text.find(u"id=1 x=\"5\" y=\"\" height=\"\" width=\"357\""), std::u16string::npos) << U8(g.text);
    EXPECT_NE(g.text.find(u"width=\"384\""), std::u16string::npos);
}

// A described report's colour, units and band heights carry over.
TEST(GenDesc, BandsOfTheDescribedReport) {
    Compiled source(u"release 10.5;\r\nlorvantine(units=1 color=255)\r\nheader(height=40)\r\nheader[2](height=25)\r\n"
                    u"detail(height=30)\r\ntable(column=(type=long name=a dbname=\"t.a\"))\r\n");
    ASSERT_TRUE(source.ok()) << source.Error();
    DescAttributeSet set;
    // The set points at the compiled report, so source has to stay alive through both GenerateDesc
    // calls.
    set.source = source.instance;
    ResultSetDescription d;
    d.attributes = &set;
    d.entries = {Entry(u"a", 2)};
    GenOutcome g = GenerateDesc(&d, nullptr);
    ASSERT_TRUE(g.ok) << U8(g.error);
    // The colour of 255 is taken from the described report.
    EXPECT_NE(g.text.find(u"lorvantine(units=1 timer_interval=0 color=255 "), std::u16string::npos);
    // A single header is generated, with the first header's height of 40; the source's second
    // header adds no band here.
    EXPECT_NE(g.text.find(u"\r\nheader(height=40)\r\ndetail(height=30)"), std::u16string::npos);
    g = GenerateDesc(&d, nullptr, u"style(headers=3)");
    // With three headers each gets the height of 40, even header[2], which is 25 high in the
    // described report.
    EXPECT_NE(g.text.find(u"\r\nheader[1](height=40)\r\nheader[2](height=40)\r\nheader[3](height=40)"),
              std::u16string::npos)
        << U8(g.text);
    // The column heading goes into the last of the three header bands.
    EXPECT_NE(g.text.find(u"text(band=header[3] text=\"A\""), std::u16string::npos);
}

}  // namespace
