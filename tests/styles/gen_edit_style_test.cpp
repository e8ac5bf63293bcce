// Edit styles, code tables and validation rules of generated columns: the
// text written for each kind of edit style (and its query-style form), and
// rules translated so that they read back as the expression they mean.
#include <gtest/gtest.h>

#include "gen_fake_db.h"
#include "gen_test_support.h"
#include "expression/attr_expr.h"
#include "styles/gen_edit_style.h"
#include "styles/gen_validation.h"

namespace {

// Shifting an unsigned one keeps Bit(31) well defined; n has to stay between 0 and 31.
constexpr uint32_t Bit(int n) { return uint32_t(1) << n; }

std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

// A report with one text column shown with the attributes.
std::u16string ColumnReport(const std::u16string& tableAttributes, const std::u16string& attributes) {
    // tableAttributes follows dbname directly and so has to bring its own leading blank, while
    // attributes comes after one already written here. The column is the first of the table, found
    // as tableData->columns[1].
    return u"release 10.5;\r\nlorvantine(units=0)\r\nheader(height=20)\r\ndetail(height=20)\r\n"
           u"table(column=(type=char(10) name=a dbname=\"t.a\"" + tableAttributes + u"))\r\n"
           u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"10\" width=\"100\" " + attributes + u")\r\n";
}

// A context over a database that keeps one edit style "s".
struct StyleContext {
    // ctx keeps the address of this object's own db, so a copied StyleContext would still point at
    // the database of the one it was copied from.
    StyleContext(const GenEditStyle& style, bool query) {
        db.editStyles[u"s"] = style;
        ctx.database = &db;
        ctx.style.query = query;
    }
    // Declared before ctx, so it is destroyed after the context that points to it.
    FakeGenDatabase db;
    SyntaxGenContext ctx;
};

GenEditStyle Style(uint32_t flags) {
    GenEditStyle e;
    e.flags = flags;
    return e;
}

TEST(GenEditStyle, KindsAndTheirSettings) {
    // The flag bits are read according to the kind: Bit(31) alone gives the coded edit below upper
    // case, while for the check box, which has no case setting, bits 31 and 29 switch on lefttext
    // and 3d.
    GenEditStyle edit = Style(genEditKind | Bit(31) | Bit(29) | Bit(28) | Bit(19) | Bit(20) | Bit(27) | Bit(21) |
                              Bit(23));
    edit.limit = 10;
    // Holds a tilde and a quote. Each gets a tilde in front, so ##~\"x is written as ##~~~\"x.
    edit.format = u"##~\"x";
    edit.focusRectangle = 0;
    // As an accelerator the tilde has to be doubled inside the quotes. The list below uses a
    // double quote, which is written between single quotes instead.
    edit.accelerator = u'~';
    GenEditStyle coded = Style(genEditKind | Bit(31));
    // Having code values changes the query form of this edit: it is written with ddlb settings,
    // while the edit without values keeps its edit settings.
    coded.values = u"Yes\ty/No\tn/";
    GenEditStyle list = Style(genDropDownListKind | Bit(31) | Bit(25) | Bit(22) | Bit(23) | Bit(28) | Bit(27) | Bit(26));
    list.limit = 5;
    list.accelerator = u'"';
    GenEditStyle check = Style(genCheckBoxKind | Bit(31) | Bit(29));
    // The leading slash is dropped, the tab ends the label, and the values are split at single
    // slashes. The double slash stands for a slash within a value, so the third value is a/b and
    // is written as checkbox.other.
    check.values = u"/Paid\tY/N/a//b";
    GenEditStyle report = Style(genDropDownReportKind | Bit(31) | Bit(26) | Bit(22) | Bit(30) | Bit(21));
    report.reportName = u"dd_items";
    report.displayColumn = u"name";
    report.dataColumn = u"id";
    report.percentWidth = 150;
    report.lines = 8;
    report.limit = 3;
    GenEditStyle oddReport = report;
    // The blank and the parenthesis keep these from being single words. The names of a drop-down
    // report are written without quotes, so such a text would break up the element.
    oddReport.displayColumn = u"na me";
    oddReport.dataColumn = u"id)";
    GenEditStyle radio = Style(genRadioButtonsKind | Bit(31) | Bit(30) | Bit(29));
    radio.limit = 3;
    GenEditStyle mask = Style(genEditMaskKind | Bit(30) | Bit(29) | Bit(28) | Bit(25));
    mask.format = u"###-##";
    // An edit mask keeps its spin range in displayColumn and its spin increment in limit. The
    // tilde of the range is doubled when written.
    mask.displayColumn = u"1~9";
    mask.limit = 2;
    mask.focusRectangle = 0;
    GenEditStyle ink = Style(genInkEditKind | Bit(29));
    // The limit and the transparency are left unset and come out as 0.
    ink.inkEditFlags = 4;
    ink.inkFlags = 1 | 4;
    ink.factoid = u"NUMBER";
    ink.inkMode = 2;
    ink.recognitionTimer = 500;
    ink.penTip = 1;
    ink.rasterOperation = 13;
    ink.inkColor = 255;
    ink.inkHeight = 53;
    ink.inkWidth = 53;

    // The query form loosens a style so that criteria can be typed into it. The limit becomes 0,
    // and password, required, displayonly and codetable are no longer written. Check boxes and
    // radio buttons turn into editable drop-down lists, and an edit mask turns into a plain edit
    // that uses the mask as its format.
    struct Case {
        const char* what;
        GenEditStyle style;
        bool query;
        const char* text;
    } cases[] = {
        {"edit", edit, false,
         "edit.name=\"s\" accelerator=\"~~\" edit.limit=10 edit.case=upper edit.format=\"##~~~\"x\" "
         "edit.focusrectangle=no edit.autoselect=yes edit.password=yes edit.required=yes edit.nilisnull=yes "
         "edit.autohscroll=yes edit.displayonly=yes edit.codetable=yes "},
        {"edit, query", edit, true,
         "edit.name=\"s\" accelerator=\"~~\" edit.limit=0 edit.case=upper edit.format=\"##~~~\"x\" "
         "edit.focusrectangle=no edit.autoselect=yes edit.nilisnull=yes edit.autohscroll=yes "},
        {"edit with a code table, query", coded, true,
         "edit.name=\"s\" ddlb.limit=0 ddlb.allowedit=yes ddlb.case=upper ddlb.autohscroll=yes "},
        {"drop-down list", list, false,
         "edit.name=\"s\" accelerator='\"' ddlb.limit=5 ddlb.sorted=yes ddlb.allowedit=no ddlb.case=upper "
         "ddlb.required=yes ddlb.nilisnull=yes ddlb.vscrollbar=yes ddlb.showlist=yes ddlb.useasborder=yes "},
        {"empty check box", Style(genCheckBoxKind), false,
         "edit.name=\"s\" checkbox.text=\" \" checkbox.on=\" \" checkbox.off=\" \" checkbox.scale=no "
         "checkbox.3d=no "},
        {"check box", check, false,
         "edit.name=\"s\" checkbox.text=\"Paid\" checkbox.on=\"Y\" checkbox.off=\"N\" checkbox.other=\"a/b\" "
         "checkbox.lefttext=yes checkbox.scale=no checkbox.3d=yes "},
        {"check box, query", check, true,
         "edit.name=\"s\" ddlb.limit=0 ddlb.allowedit=yes ddlb.case=any ddlb.autohscroll=yes "},
        {"drop-down report", report, false,
         "edit.name=\"s\" ddlx.name=dd_items ddlx.displaycolumn=name ddlx.datacolumn=id "
         "ddlx.percentwidth=150 ddlx.lines=8 ddlx.limit=3 ddlx.allowedit=yes ddlx.case=lower ddlx.required=yes "
         "ddlx.autohscroll=yes ddlx.useasborder=yes "},
        {"radio buttons", radio, false,
         "edit.name=\"s\" radiobuttons.columns=3 radiobuttons.lefttext=yes radiobuttons.3d=yes "
         "radiobuttons.scale=yes "},
        {"radio buttons, query", radio, true,
         "edit.name=\"s\" ddlb.limit=0 ddlb.allowedit=yes ddlb.case=any ddlb.autohscroll=yes ddlb.useasborder=no "},
        {"edit mask", mask, false,
         "edit.name=\"s\" editmask.mask=\"###-##\" editmask.focusrectangle=no editmask.autoskip=yes "
         "editmask.spin=yes editmask.readonly=yes editmask.ddcalendar=yes editmask.spinrange=\"1~~9\" "
         "editmask.spinincr=2 "},
        {"edit mask, query", mask, true,
         "edit.name=\"s\" edit.limit=0 edit.case=any edit.format=\"###-##\" edit.focusrectangle=no "
         "edit.autoselect=no edit.autohscroll=yes "},
        {"ink edit", ink, false,
         "edit.name=\"s\" inkedit.limit=0 inkedit.autoselect=yes inkedit.insertastext=no "
         "inkedit.usemouseforinput=yes inkedit.factoid=\"NUMBER\" inkedit.inkmode=2 inkedit.recognitiontimer=500 "
         "ink.ignorepressure=yes ink.pentip=1 ink.transparency=0 ink.rasteroperation=13 ink.color=255 "
         "ink.height=53 ink.width=53 "},
    };
    for (const Case& c : cases) {
        // The edit style belongs to the column object and the code table to the column entry of
        // the table element, so each is collected in an output of its own.
        StyleContext style(c.style, c.query), table(c.style, c.query);
        EXPECT_EQ(WriteEditStyle(style.ctx, u"s"), 1) << c.what;
        EXPECT_EQ(U8(style.ctx.out), c.text) << c.what;
        WriteCodeTable(table.ctx, u"s");
        // Puts both texts where they belong in a report, which shows that the exact strings
        // compared above are also valid source.
        Compiled compiled(ColumnReport(table.ctx.out, style.ctx.out));
        EXPECT_TRUE(compiled.ok()) << c.what << ": " << compiled.Error() << "\n" << U8(style.ctx.out);
    }
    // A name the database does not know writes nothing.
    FakeGenDatabase db;
    // The same context serves the four refused calls, so the final check that its output is empty
    // covers them together.
    SyntaxGenContext ctx;
    ctx.database = &db;
    EXPECT_EQ(WriteEditStyle(ctx, u"none"), 0);
    EXPECT_EQ(WriteEditStyle(ctx, u""), 0);
    // Nor does a drop-down report whose names would not read back as words.
    db.editStyles[u"odd"] = oddReport;
    EXPECT_EQ(WriteEditStyle(ctx, u"odd"), 0);
    // Starts again from the valid style so that the report name is the one bad part. Written as it
    // stands, its quote and the x=1 would be read as further source.
    oddReport = report;
    oddReport.reportName = u"dd items\" x=1";
    db.editStyles[u"odd"] = oddReport;
    EXPECT_EQ(WriteEditStyle(ctx, u"odd"), 0);
    EXPECT_TRUE(ctx.out.empty());
}

// WriteCodeTable returns 1 only when it wrote something. A plain check box writes no values, since
// they are part of its edit style, but its query form needs them as the list to choose from.
TEST(GenEditStyle, CodeTables) {
    GenEditStyle coded = Style(genDropDownListKind);
    // Only the quotes are escaped for the source. The double slash is left as it is and is still
    // double in the compiled column.
    coded.values = u"Open \"A\"\ta/Closed\tb//c/";
    GenEditStyle check = Style(genCheckBoxKind);
    // In the query form the label Paid is dropped, Y, N and a//b remain, and a closing slash is
    // added.
    check.values = u"Paid\tY/N/a//b";
    struct Case {
        const char* what;
        GenEditStyle style;
        bool query;
        const char* text;     // written
        const char* values;   // as the compiled column keeps them
    } cases[] = {
        {"drop-down list", coded, false, " values=\"Open ~\"A~\"\ta/Closed\tb//c/\" ", "Open \"A\"\ta/Closed\tb//c/"},
        {"check box", check, false, "", nullptr},
        {"check box, query", check, true, " values=\"Y/N/a//b/\" ", "Y/N/a//b/"},
        {"edit without values", Style(genEditKind), false, "", nullptr},
    };
    for (const Case& c : cases) {
        StyleContext table(c.style, c.query);
        EXPECT_EQ(WriteCodeTable(table.ctx, u"s"), c.values != nullptr ? 1 : 0) << c.what;
        EXPECT_EQ(U8(table.ctx.out), c.text) << c.what;
        // Without a written table there is nothing to compile and read back.
        if (c.values == nullptr) continue;
        Compiled report(ColumnReport(table.ctx.out, u""));
        ASSERT_TRUE(report.ok()) << c.what << ": " << report.Error();
        EXPECT_EQ(U8(report.instance->tableData->columns[1].values), c.values) << c.what;
    }
}

// The label ends at the tab, and without a tab there are no values. A leading slash is skipped,
// and a slash at the very end adds no further value. Three values are kept at the most:
// 1//2/0/x/extra gives 1/2, 0 and x. A tab followed by a slash gives one empty value.
TEST(GenEditStyle, CheckBoxValues) {
    struct Case {
        const char16_t* text;
        const char* box;
        std::vector<std::string> values;
    } cases[] = {
        {u"Paid\tY/N", "Paid", {"Y", "N"}},
        {u"/Paid\tY/N/", "Paid", {"Y", "N"}},
        {u"Paid\t1//2/0/x/extra", "Paid", {"1/2", "0", "x"}},
        {u"Paid", "Paid", {}},
        {u"\t/", "", {""}},
    };
    for (const Case& c : cases) {
        GenCheckBoxValues v = SplitCheckBoxValues(c.text);
        EXPECT_EQ(U8(v.text), c.box) << U8(c.text);
        std::vector<std::string> values;
        for (const std::u16string& s : v.values) values.push_back(U8(s));
        EXPECT_EQ(values, c.values) << U8(c.text);
    }
}

// A rule translated, written as a quoted value and compiled reads back as
// the rule with its place holder replaced.
TEST(GenValidation, TranslatedRulesReadBack) {
    // A placeholder is @ followed by a name that starts with a letter, so @1x and @_y stay as they
    // are. Both kinds of quote and the tilde get a tilde in front, because the rule is written
    // inside a quoted value: it~'s becomes it~~~'s, and reading the value takes one layer off
    // again.
    struct Case {
        const char16_t* rule;
        const char* written;
        const char* meant;
    } cases[] = {
        {u"@a > 0", " gettext()  > 0", " gettext()  > 0"},
        {u"@a = 'x'", " gettext()  = ~'x~'", " gettext()  = 'x'"},
        {u"len(@name) > 2 and @name <> \"n/a\"", "len( gettext() ) > 2 and  gettext()  <> ~\"n/a~\"",
         "len( gettext() ) > 2 and  gettext()  <> \"n/a\""},
        {u"match(@c, 'it~'s')", "match( gettext() , ~'it~~~'s~')", "match( gettext() , 'it~'s')"},
        {u"@c = \"a'b\" or @c = 'say \"hi\"'", " gettext()  = ~\"a~'b~\" or  gettext()  = ~'say ~\"hi~\"~'",
         " gettext()  = \"a'b\" or  gettext()  = 'say \"hi\"'"},
        {u"@c <> '~~'", " gettext()  <> ~'~~~~~'", " gettext()  <> '~~'"},
        {u"@1x + @_y", "@1x + @_y", "@1x + @_y"},
        {u"@c = ~'", " gettext()  = ~~~'", " gettext()  = ~'"},
    };
    for (const Case& c : cases) {
        // The blanks in the replacement are kept as given, which is where the double blanks in the
        // expected texts come from.
        std::u16string written = TranslateValidationText(c.rule, u" gettext() ");
        EXPECT_EQ(U8(written), c.written) << U8(c.rule);
        Compiled report(ColumnReport(u" validation=\"" + written + u"\"", u""));
        // This asks only for an instance and not for ok(), since a rule such as a lone ~' after
        // the equals sign is no complete expression.
        ASSERT_NE(report.instance, nullptr) << U8(c.rule);
        const ColumnDesc& column = report.instance->tableData->columns[1];
        // A rule held as an expression is compared through that expression's text, otherwise
        // through the text kept on the column.
        const char16_t* text = column.validation != nullptr ? column.validation->text : column.validationText;
        EXPECT_EQ(U8(text != nullptr ? text : u"(none)"), c.meant) << U8(c.rule);
    }
}

TEST(GenValidation, ReplacementByColumnType) {
    FakeGenDatabase db;
    // The first text is the rule and the second its message. In the message the ~' is an escaped
    // quote inside a literal, which is written as ~~~'.
    db.rules[u"positive"] = {u"@v > 0", u"'~'' + @v + ' is not positive'"};
    struct Case {
        int32_t type;
        const char* text;
    } cases[] = {
        {2, " validation=\" gettext()  > 0\" validationmsg=\"~'~~~'~' +  gettext()  + ~' is not positive~'\""},
        {3, " validation=\" real(gettext())  > 0\" validationmsg=\"~'~~~'~' +  gettext()  + ~' is not positive~'\""},
        {7, " validation=\" date(gettext())  > 0\" validationmsg=\"~'~~~'~' +  gettext()  + ~' is not positive~'\""},
        {8, " validation=\" time(gettext())  > 0\" validationmsg=\"~'~~~'~' +  gettext()  + ~' is not positive~'\""},
        {9, " validation=\" datetime(gettext())  > 0\" validationmsg=\"~'~~~'~' +  gettext()  + ~' is not "
            "positive~'\""},
        {18, ""},
    };
    for (const Case& c : cases) {
        DbResultColumn column = GenColumn(u"v", c.type, 10);
        column.validationKey = u"positive";
        // The context is new for each type because WriteValidation adds to its output.
        SyntaxGenContext ctx;
        ctx.database = &db;
        WriteValidation(ctx, column);
        EXPECT_EQ(U8(ctx.out), c.text) << c.type;
    }
    DbResultColumn unknown = GenColumn(u"v", 2, 10);
    // The database has no rule under this key, so nothing is written, not even an empty validation
    // attribute.
    unknown.validationKey = u"other";
    SyntaxGenContext ctx;
    ctx.database = &db;
    WriteValidation(ctx, unknown);
    EXPECT_TRUE(ctx.out.empty());
}

// A column with a validation key is written with its rule in the table
// element, and the rule compiles.
TEST(GenValidation, RuleInTheTableElement) {
    FakeGenDatabase db;
    // Type 3 brings in the real() conversion, so the rule @price >= 0 is expected as
    // real(gettext()) >= 0 with the blanks of the replacement around it.
    DbResultColumn price = GenColumn(u"price", 3, 8);
    price.validationKey = u"positive";
    db.columns = {price};
    db.rules[u"positive"] = {u"@price >= 0", u"'Price must not be negative'"};
    GenOutcome g = GenerateSql(&db, u"SELECT price FROM t");
    ASSERT_TRUE(g.ok) << U8(g.error);
    // The validation texts have to come inside the column entry, between its type and its name.
    // The message has no placeholder, so only its quotes change.
    EXPECT_NE(g.text.find(u"column=(type=number validation=\" real(gettext())  >= 0\" validationmsg=\"~'Price must "
                          u"not be negative~'\" updatewhereclause = yes name=price"),
              std::u16string::npos)
        << U8(g.text);
    EXPECT_TRUE(Compiled(g.text).ok());
}

}  // namespace
