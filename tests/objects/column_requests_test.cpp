// The column object through the Describe and Modify entries: the answers of
// every edit style and of a table column without an object, Modify's
// conversions between edit styles, and the written element as a fixed point
// for each style with every attribute set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/aggregate_report.h"
#include "data/table_data.h"
#include "definition/request_text.h"
#include "objects/column.h"
#include "objects/column_keywords.h"
#include "objects_fixture.h"

namespace {

// Returns an element that is still open and ends in a space, so callers append attributes and the
// closing parenthesis themselves. The name goes in unescaped, and the id chooses the table column
// the object shows. The fixed width of 80 is what the auto width test measures against.
std::string Geometry(const char* name, int id) {
    return "column(band=detail name=" + std::string(name) + " id=" + std::to_string(id) +
           " x=\"1\" y=\"2\" height=\"16\" width=\"80\" ";
}

// One column object of each edit style; table columns 4 and 5 have none.
std::u16string EveryStyleReport() {
    std::string s;
    // The limit of 40000 is deliberately above what the column keeps: Describe answers 32000.
    s += Geometry("c_edit", 2) +
         "edit.case=upper edit.limit=40000 edit.password=yes edit.format=\"@@@\" edit.focusrectangle=no "
         "edit.imemode=3)\n";
    s += Geometry("c_ddlb", 2) + "ddlb.case=lower ddlb.sorted=yes ddlb.limit=9 ddlb.imemode=2)\n";
    s += Geometry("c_ddlx", 2) +
         "ddlx.name=d_dept ddlx.datacolumn=id ddlx.displaycolumn=name ddlx.lines=5 ddlx.percentwidth=50 "
         "ddlx.allowedit=yes ddlx.case=upper)\n";
    // The slash in the text matters for the values answer, where a slash ends an entry. It comes
    // back doubled there, as On//Off, while checkbox.text answers it unchanged.
    s += Geometry("c_cb", 1) + "checkbox.text=\"On/Off\" checkbox.on=\"1\" checkbox.off=\"0\" checkbox.threed=yes)\n";
    s += Geometry("c_rb", 1) + "radiobuttons.columns=3 radiobuttons.lefttext=yes)\n";
    // Calendar and spin range stand together here, and both are answered after parsing. It is
    // Modify that makes them exclude each other.
    s += Geometry("c_em", 3) +
         "editmask.mask=\"##0.00\" editmask.ddcalendar=yes editmask.spinrange=\"1~~9\" editmask.ddcal_backcolor=7)\n";
    // A second masked edit without a calendar, to show that the calendar colors then answer a
    // question mark instead of a default.
    s += Geometry("c_em2", 3) + "editmask.spin=yes editmask.spinincr=2)\n";
    // The tilde escapes the quote inside the factoid, and Describe answers it with the tilde still
    // there. The ink settings share the element with the edit style but are asked for under their
    // own prefix.
    s += Geometry("c_ie", 2) +
         "inkedit.factoid=\"a~\"b\" inkedit.zoomfactor=3 inkedit.editbar=yes inkedit.case=lower ink.color=255 "
         "ink.pentip=7 accelerator=\"k\" tabsequence=4)\n";
    return ObjectsReport(s.c_str());
}

// Two tables use this type. In the Describe test the answer is compared as it stands; in the
// Modify test it holds a second request and the expected answer, parted by a colon.
struct Answer {
    const char16_t* request;
    const char* answer;  // "!" marks an unknown attribute
};

// The answers tell apart an unknown attribute, marked by an exclamation mark, and a known one with
// nothing to show for this column, marked by a question mark. So ddlb.allowedit on an edit column
// gives a question mark, but inkedit.password, which exists for no style here, gives an
// exclamation mark. A few requests answer with empty text instead.
TEST(ColumnDescribe, EveryEditStyleAnswers) {
    Compiled report(EveryStyleReport());
    ASSERT_TRUE(report.ok()) << report.Error();
    // Some fields belong to the column and not to one style, so they answer through a foreign
    // prefix: edit.limit on the ddlb column gives the 9 set as ddlb.limit. Others are tied to the
    // style, so edit.case on that same column gives a question mark although ddlb.case is lower.
    const Answer cases[] = {
        // edit
        {u"c_edit.edit.style", "edit"},
        {u"c_edit.edit.case", "upper"},
        {u"c_edit.edit.password", "yes"},
        {u"c_edit.edit.autoselect", "yes"},
        {u"c_edit.edit.limit", "32000"},
        {u"c_edit.edit.format", "@@@"},
        {u"c_edit.edit.focusrectangle", "no"},
        {u"c_edit.edit.imemode", "3"},
        {u"c_edit.ddlb.allowedit", "?"},
        {u"c_edit.ddlb.limit", "32000"},  // the limit field is shared by the styles
        {u"c_edit.checkbox.text", "?"},
        {u"c_edit.inkedit.factoid", "DEFAULT"},
        {u"c_edit.editmask.useformat", "no"},
        {u"c_edit.inkedit.password", "!"},
        {u"c_edit.ink.color", "?"},
        // ddlb
        {u"c_ddlb.edit.style", "ddlb"},
        {u"c_ddlb.ddlb.case", "lower"},
        {u"c_ddlb.ddlb.sorted", "yes"},
        {u"c_ddlb.ddlb.allowedit", "no"},
        {u"c_ddlb.edit.limit", "9"},
        {u"c_ddlb.ddlb.imemode", "2"},
        {u"c_ddlb.edit.imemode", "?"},
        {u"c_ddlb.edit.case", "?"},
        // ddlx
        {u"c_ddlx.edit.style", "ddlx"},
        {u"c_ddlx.ddlx.name", "d_dept"},
        {u"c_ddlx.ddlx.datacolumn", "id"},
        {u"c_ddlx.ddlx.displaycolumn", "name"},
        {u"c_ddlx.ddlx.lines", "5"},
        {u"c_ddlx.ddlx.percentwidth", "50"},
        {u"c_ddlx.ddlx.allowedit", "yes"},
        {u"c_ddlx.ddlx.autoretrieve", "yes"},
        {u"c_ddlx.ddlx.case", "upper"},
        {u"c_ddlx.ddlx.imemode", "0"},
        {u"c_ddlx.ddlb.case", "?"},
        // checkbox
        {u"c_cb.edit.style", "checkbox"},
        {u"c_cb.checkbox.text", "On/Off"},
        {u"c_cb.checkbox.other", ""},
        {u"c_cb.checkbox.3d", "yes"},
        {u"c_cb.checkbox.scale", "yes"},
        {u"c_cb.checkbox.lefttext", "no"},
        {u"c_cb.values", "On//Off\t1/On//Off\t0/"},
        {u"c_cb.radiobuttons.columns", "?"},
        // radiobuttons
        {u"c_rb.edit.style", "radiobuttons"},
        {u"c_rb.radiobuttons.columns", "3"},
        {u"c_rb.radiobuttons.lefttext", "yes"},
        {u"c_rb.radiobuttons.scale", "yes"},
        {u"c_rb.radiobuttons.threed", "no"},
        // editmask with a drop-down calendar, and with spin only
        {u"c_em.edit.style", "editmask"},
        {u"c_em.editmask.mask", "##0.00"},
        {u"c_em.editmask.ddcalendar", "yes"},
        {u"c_em.editmask.ddcal_textcolor", "33554432"},
        {u"c_em.editmask.ddcal_backcolor", "7"},
        {u"c_em.editmask.ddcal_alignright", "no"},
        {u"c_em.editmask.spinrange", "1~~9"},
        {u"c_em.editmask.focusrectangle", "yes"},
        {u"c_em.editmask.imemode", "0"},
        {u"c_em2.editmask.ddcal_textcolor", "?"},
        {u"c_em2.editmask.spin", "yes"},
        {u"c_em2.editmask.spinincr", "2"},
        {u"c_em2.editmask.spinrange", "?"},
        // inkedit and the ink settings
        {u"c_ie.edit.style", "inkedit"},
        {u"c_ie.inkedit.factoid", "a~\"b"},
        {u"c_ie.inkedit.zoomfactor", "3"},
        {u"c_ie.inkedit.editbar", "yes"},
        {u"c_ie.inkedit.insertastext", "yes"},
        {u"c_ie.inkedit.focusrectangle", "yes"},
        {u"c_ie.inkedit.case", "lower"},
        {u"c_ie.inkedit.autoselect", "yes"},
        {u"c_ie.inkedit.status", "0"},
        {u"c_ie.inkedit.codetable", "!"},
        {u"c_ie.ink.color", "255"},
        {u"c_ie.ink.pentip", "7"},
        {u"c_ie.ink.antialiased", "yes"},
        {u"c_ie.accelerator", "k"},
        {u"c_ie.tabsequence", "4"},
        // object attributes
        {u"c_edit.tabsequence", "0"},
        {u"c_edit.visible", "1"},
        {u"c_edit.protect", "0"},
        {u"c_edit.accelerator", "?"},
        {u"c_edit.html.linkargs", "?"},
        {u"c_edit.height.autosize", "no"},
        {u"c_edit.moveable", "0"},
        {u"c_edit.id", "2"},
        {u"c_edit.type", "column"},
        {u"c_edit.lineremove", "!"},  // rich-text style only
        {u"c_edit.width.autosize", "!"},
        {u"c_edit.crosstab.repeat", "!"},
        {u"c_edit.row_in_detail", "!"},
        {u"c_edit.criteria.required", "no"},
        {u"c_edit.font.face", "?"},
        // table column attributes through an object
        {u"c_edit.coltype", "char(30)"},
        {u"c_em.coltype", "decimal(2)"},
        {u"c_edit.dbname", "emp.name"},
        {u"c_cb.key", "yes"},
        // a table column that no column object shows, by number and by name
        {u"#4.dbname", "emp.hired"},
        {u"#4.x", "?"},
        {u"#4.visible", "0"},
        {u"#4.name", "hired"},
        {u"#4.id", "4"},
        {u"#4.coltype", "datetime"},
        {u"#4.edit.style", "?"},
        {u"#4.edit.limit", "?"},
        {u"#4.criteria.required", ""},  // nothing to answer, and no error
        {u"#4.editmask.useformat", ""},
        {u"#4.inkedit.factoid", "DEFAULT"},
        {u"#4.font.face", "!"},
        {u"#4.initial", "null"},
        {u"#4.updatewhereclause", "yes"},
        {u"#4.values", "?"},
        {u"start.dbalias", "?"},
        {u"start.coltype", "time"},
        {u"start.x", "?"},
        {u"#5.lineremove", "!"},
    };
    for (const Answer& c : cases) {
        // Each request is described on its own, so one unknown attribute cannot disturb the answer
        // to another.
        EXPECT_EQ(Describe(report.instance, c.request), c.answer) << text16::ToUtf8(c.request);
    }
}

TEST(ColumnDescribe, AttributeListStartsOnItsOwnLine) {
    Compiled report(EveryStyleReport());
    ASSERT_TRUE(report.ok()) << report.Error();
    // The id comes first so that there is an answer before the list. Its 2 must be followed by a
    // line break and not by a tab.
    std::string answer = Describe(report.instance, u"c_edit.id c_edit.attributes");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // message shows just the first 80 characters, since the list is long.
    ASSERT_EQ(answer.rfind("2\naccelerator\taccessibledescription\t", 0), 0u) << answer.substr(0, 80);
    // The tabs on both sides make sure a whole name is matched and not part of a longer one.
    EXPECT_NE(answer.find("\tedit.style\t"), std::string::npos);
    EXPECT_EQ(answer.find("\taccent\t"), std::string::npos);  // not listed
    EXPECT_NE(answer.find("\tbackground.color"), std::string::npos);
    EXPECT_NE(answer.find("\tfont.face"), std::string::npos);
}

TEST(ColumnDescribe, RichTextStyleAnswersItsFlags) {
    // With processing=7 a column without band or geometry compiles, and multiline, lineremove and
    // width.autosize become known attributes. In the other reports Describe rejects lineremove and
    // width.autosize as unknown.
    Compiled report(ObjectsReport("column(id=2 name=f multiline=yes width.autosize=yes)", "units=1 processing=7"));
    ASSERT_TRUE(report.ok()) << report.Error();
    // The flags do not share one form: multiline and lineremove answer yes or no, while
    // width.autosize answers 1.
    EXPECT_EQ(Describe(report.instance, u"#2.multiline #2.lineremove #2.width.autosize"), "yes\nno\n1");
    // Table column 3 has no object here. The attribute is known in this report, so the answer is a
    // question mark and not the mark for an unknown name.
    EXPECT_EQ(Describe(report.instance, u"#3.multiline"), "?");
}

// Modify of an edit-style attribute: the style the column ends with and a
// Describe of the converted column.
struct Conversion {
    // Empty text gives a plain edit column, the starting point for many rows.
    const char* element;  // style attributes of the column before
    const char16_t* request;
    // False means Modify returned an error, not that the column is unchanged. The row with
    // case=mixed is refused, yet the column has already become an edit column.
    bool ok;
    const char* style;
    // May name several attributes; their answers arrive joined by line breaks, in the order asked.
    const char16_t* check;
    const char* answer;
};

// A converted column starts from zeroed settings and not from the parser's defaults. A parsed ddlx
// column answers autoretrieve with yes, a converted one with no; checkbox.scale behaves the same
// way. Fields outside the styles survive, so a limit of 30 is still there after the change to
// ddlb. Setting radiobuttons.columns to 4 on an edit column converts nothing and shows up as
// edit.limit 4, because both use one field.
const Conversion kConversions[] = {
    // edit to every other style: the new style alone, with zeroed settings
    {"edit.limit=30 edit.autoselect=yes", u"c.ddlb.allowedit=yes", true, "ddlb", u"c.ddlb.allowedit c.edit.limit",
     "yes\n30"},
    {"edit.autoselect=yes", u"c.checkbox.text='X'", true, "checkbox",
     u"c.checkbox.text c.checkbox.on c.checkbox.scale", "X\n\nno"},
    {"", u"c.radiobuttons.lefttext=yes", true, "radiobuttons", u"c.radiobuttons.columns", "1"},
    {"", u"c.ddlx.name=d2", true, "ddlx", u"c.ddlx.name c.ddlx.percentwidth c.ddlx.autoretrieve", "d2\n0\nno"},
    {"", u"c.editmask.mask='##'", true, "editmask", u"c.editmask.mask c.editmask.focusrectangle", "##\nno"},
    {"", u"c.inkedit.zoomfactor=4", true, "inkedit", u"c.inkedit.zoomfactor c.inkedit.autoselect", "4\nno"},
    {"", u"c.editmask.useformat=yes", true, "editmask", u"c.editmask.useformat", "yes"},
    {"", u"c.ddlb.imemode=5", true, "ddlb", u"c.ddlb.imemode", "5"},
    // back to edit
    {"ddlb.allowedit=yes", u"c.edit.case=upper", true, "edit", u"c.edit.case c.edit.focusrectangle c.edit.format",
     "upper\nno\n?"},
    {"ddlb.allowedit=yes", u"c.edit.case=2", true, "edit", u"c.edit.case", "lower"},
    {"ddlb.allowedit=yes", u"c.edit.format='0.00'", true, "edit", u"c.edit.format", "0.00"},
    // the same style: settings kept
    {"edit.format=\"@@\"", u"c.edit.password=yes", true, "edit", u"c.edit.format c.edit.password", "@@\nyes"},
    {"ddlx.name=d ddlx.datacolumn=id ddlx.displaycolumn=name", u"c.ddlx.datacolumn=ID", true, "ddlx",
     u"c.ddlx.datacolumn c.ddlx.name", "id\nd"},
    // the limit belongs to no style: nothing converts
    {"ddlb.allowedit=yes", u"c.edit.limit=12", true, "ddlb", u"c.ddlb.limit", "12"},
    {"", u"c.radiobuttons.columns=4", true, "edit", u"c.edit.limit", "4"},
    // refusals: an unknown case word keeps the conversion, an unreadable
    // flag does not convert
    {"ddlb.allowedit=yes", u"c.edit.case=mixed", false, "edit", u"c.edit.case", "any"},
    {"ddlb.allowedit=yes", u"c.edit.autoselect=maybe", false, "ddlb", u"c.ddlb.allowedit", "yes"},
    {"", u"c.inkedit.imemode=1", false, "edit", u"c.edit.imemode", "0"},
    {"", u"c.inkedit.format='x'", false, "edit", u"c.edit.style", "edit"},
    {"ddlx.name=d ddlx.datacolumn=id ddlx.displaycolumn=name", u"c.ddlx.datacolumn='two words'", false, "ddlx",
     u"c.ddlx.datacolumn", "id"},
    // calendar and spin exclude each other
    {"editmask.spin=yes editmask.spinincr=2", u"c.editmask.ddcalendar=yes", true, "editmask",
     u"c.editmask.spin c.editmask.ddcalendar", "no\nyes"},
    {"editmask.ddcalendar=yes", u"c.editmask.spinrange='1~~5'", true, "editmask",
     u"c.editmask.spin c.editmask.spinrange", "yes\n1~~5"},
    // ink settings belong to no style
    {"", u"c.ink.color=5", true, "edit", u"c.ink.color c.ink.antialiased", "5\nno"},
    {"", u"c.inkedit.status=9", true, "edit", u"c.edit.style", "edit"},
    // checkbox.other sets the other flag
    {"checkbox.text=\"A\" checkbox.on=\"1\" checkbox.off=\"0\"", u"c.checkbox.other='2'", true, "checkbox",
     u"c.checkbox.other c.checkbox.text", "2\nA"},
};

// Each row compiles its own report, since a conversion would otherwise become the starting style
// of the next row.
TEST(ColumnModify, StyleConversionTable) {
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        std::string element = Geometry("c", 2) + c.element + ")";
        Compiled report(ObjectsReport(element.c_str()));
        ASSERT_TRUE(report.ok()) << report.Error();
        // Modify returns an empty string on success and an error text otherwise.
        EXPECT_EQ(Modify(report.instance, c.request).empty(), c.ok);
        // Checked for refused requests too, because whether a refusal leaves the old style is part
        // of what the table pins down.
        EXPECT_EQ(Describe(report.instance, u"c.edit.style"), c.style);
        EXPECT_EQ(Describe(report.instance, c.check), c.answer);
        // Whatever the style, the written report reads back (a drop-down
        // report without its names as an edit column).
        Compiled again(report.Syntax());
        // The new report is dereferenced next, so a failed compile has to stop here. The message
        // includes the written text, which shows what could not be read.
        ASSERT_TRUE(again.ok()) << again.Error() << "\n" << text16::ToUtf8(report.Syntax());
        std::string style = Describe(again.instance, u"c.edit.style");
        // The row that sets only ddlx.name writes a drop-down report without its column names, and
        // this is where edit is a valid result.
        EXPECT_TRUE(style == c.style || style == "edit") << style;
    }
}

// All rows work on one report, so their order counts: tabsequence is set to 7 and then back to 0,
// and the last validation row clears the rule that an earlier one set. The final check after the
// refusals relies on that.
TEST(ColumnModify, ObjectAndTableColumnAttributes) {
    Compiled report(ObjectsReport((Geometry("c", 2) + "tag=\"t\")").c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* instance = report.instance;
    // Before the colon stands the request that reads the value back, after it the expected answer.
    // Reading back may use another form of the name: hired.initial is set by name and read as
    // #4.initial, which shows that both reach the same table column.
    const Answer cases[] = {
        {u"c.x=30 c.width=200", "c.x c.width:30\n200"},
        {u"c.border=5", "c.border:5"},
        {u"c.format='0.0'", "c.format:0.0"},
        {u"c.protect=1", "c.protect:1"},
        {u"c.tabsequence=7", "c.tabsequence:7"},
        {u"c.tabsequence=0", "c.tabsequence:0"},
        {u"c.accelerator='q'", "c.accelerator:q"},
        {u"c.edit.name='e~\"1'", "c.edit.name:e\"1"},
        {u"c.html.link='a.html' c.html.linkargs='k=\"1\"'", "c.html.link c.html.linkargs:a.html\nk=\"1\""},
        {u"c.accessiblerole=9 c.accessiblename='who'", "c.accessiblerole c.accessiblename:9\nwho"},
        {u"c.criteria.override_edit=yes", "c.criteria.override_edit:yes"},
        {u"c.bitmapname=yes", "c.bitmapname:yes"},
        {u"c.moveable=1 c.righttoleft=1", "c.moveable c.righttoleft:1\n1"},
        {u"c.font.face='Tahoma'", "c.font.face:Tahoma"},
        {u"#4.dbname='emp.start_date'", "#4.dbname:emp.start_date"},
        {u"hired.initial='today'", "#4.initial:today"},
        {u"#4.update=no #4.updatewhereclause=no", "#4.update #4.updatewhereclause:no\nno"},
        {u"#4.criteria.dialog=yes", "#4.criteria.dialog:yes"},
        {u"#4.validation='hired > 2000-01-01'", "#4.validation:hired > 2000-01-01"},
        {u"#4.validationmsg='Too early'", "#4.validationmsg:Too early"},
        {u"#4.validation=''", "#4.validation:?"},
        {u"#4.values='A~tX/B~tY/'", "#4.values:A\tX/B\tY/"},
    };
    for (const Answer& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        EXPECT_EQ(Modify(instance, c.request), "");
        std::string spec = c.answer;
        // Splits at the first colon, so an expected answer may hold colons but the request before
        // it may not. The first row splits into the request c.x c.width and the answer 30, line
        // break, 200.
        size_t colon = spec.find(':');
        EXPECT_EQ(Describe(instance, text16::FromUtf8(spec.substr(0, colon))), spec.substr(colon + 1));
    }
    // Refused: attributes that cannot change, values of the wrong type,
    // object attributes of a table column without an object.
    for (const char16_t* refused : {u"c.id=3", u"c.name=z", u"c.band=header", u"c.edit.style=ddlb",
                                    u"c.coltype=long", u"c.binaryhex=yes", u"c.row_in_detail=1",
                                    u"c.lineremove=yes", u"#4.validation='1 + 1'", u"#4.x=5", u"hired.tag='t'",
                                    u"c.nosuch=1"}) {
        // Only a non-empty error is required here; its wording is left open.
        EXPECT_NE(Modify(instance, refused), "") << text16::ToUtf8(refused);
    }
    // The refusals must leave no trace. Column 4 still has no object to place, and the rejected
    // expression 1 + 1, which gives a number and no yes or no, was not stored.
    EXPECT_EQ(Describe(instance, u"#4.x #4.validation"), "?\n?");
}

TEST(ColumnModify, KeyColumnsAreListedAgain) {
    Compiled report(EveryStyleReport());
    ASSERT_TRUE(report.ok()) << report.Error();
    // Points into the live instance, so the counts below show the effect of each Modify without
    // fetching the table again.
    const TableData* t = report.instance->tableData;
    ASSERT_EQ(t->keyCount, 1);
    EXPECT_EQ(Modify(report.instance, u"#3.key=yes #4.key=yes"), "");
    // Has to hold before the array is indexed below.
    ASSERT_EQ(t->keyCount, 3);
    // The list holds column numbers counted from 1, in table order. Column 1 was a key before the
    // request and stays first.
    EXPECT_EQ(t->keyColumns[0], 1);
    EXPECT_EQ(t->keyColumns[1], 3);
    EXPECT_EQ(t->keyColumns[2], 4);
    EXPECT_EQ(Modify(report.instance, u"#1.key=no #3.key=no #4.key=no"), "");
    EXPECT_EQ(t->keyCount, 0);
    // Without keys the array pointer is null as well as the count being 0, so a reader must go by
    // the count.
    EXPECT_EQ(t->keyColumns, nullptr);
}

// Every attribute the element reads, per edit style, away from its default;
// texts that need escaping.
const char* const kCommon =
    "color=\"255\" border=\"2\" alignment=\"1\" format=\"#,##0\" protect=\"1\" visible=\"1\" tag=\"t~\"ag\" "
    "pointer=\"HyperLink!\" moveable=1 resizeable=1 hidesnaked=1 righttoleft=1 slideleft=yes slideup=allabove "
    "height.autosize=yes width.autosize=yes multiline=yes lineremove=yes bitmapname=yes accelerator=\"~\"\" "
    "html.link=\"a.html?x=1\" html.linktarget=\"_top\" html.linkargs=\"k='v'\" html.valueishtml=\"1=1\" "
    "html.appendedhtml=\"<b>~\"</b>\" edit.name=\"n~~1\" criteria.required=yes criteria.override_edit=yes "
    "crosstab.repeat=yes font.face=\"Tahoma\" font.height=\"-9\" font.weight=\"700\" background.mode=\"0\" "
    "background.color=\"65535\" tabsequence=12 accessibledescription=\"d~\"e\" accessiblename=\"nm\" "
    "accessiblerole=5 ink.ignorepressure=yes ink.fittocurve=yes ink.antialiased=no ink.color=9 ink.width=3 "
    "ink.height=4 ink.pentip=1 ink.transparency=200 ink.rasteroperation=13 ";

// Each entry is joined to the common attributes and compiled as one column. The masked edit
// appears twice, once with the calendar and once with the spin control, because setting one
// through Modify switches the other off.
const char* const kStyles[] = {
    "edit.format=\"@@~\"@\" edit.focusrectangle=no edit.autohscroll=yes edit.autoselect=no edit.case=lower "
    "edit.codetable=yes edit.displayonly=yes edit.hscrollbar=yes edit.imemode=2 edit.limit=20 edit.password=yes "
    "edit.vscrollbar=yes edit.validatecode=yes edit.nilisnull=yes edit.required=yes edit.autovscroll=yes",
    "inkedit.focusrectangle=no inkedit.autoselect=no inkedit.displayonly=yes inkedit.hscrollbar=yes "
    "inkedit.imemode=1 inkedit.limit=8 inkedit.vscrollbar=yes inkedit.nilisnull=yes inkedit.required=yes "
    "inkedit.factoid=\"Fa~\"ct\" inkedit.usemouseforinput=yes inkedit.recognitiontimer=300 inkedit.inkmode=2 "
    "inkedit.editbar=yes inkedit.zoomfactor=3 inkedit.autohscroll=yes inkedit.autovscroll=yes inkedit.case=upper",
    "ddlb.allowedit=yes ddlb.autohscroll=yes ddlb.imemode=4 ddlb.limit=10 ddlb.showlist=yes ddlb.sorted=yes "
    "ddlb.useasborder=yes ddlb.vscrollbar=yes ddlb.case=lower ddlb.nilisnull=yes ddlb.required=yes",
    "checkbox.lefttext=yes checkbox.scale=no checkbox.threed=yes checkbox.text=\"Ye/s ~\"q~\"\" "
    "checkbox.on=\"Y\" checkbox.off=\"N\" checkbox.other=\"?\"",
    "radiobuttons.columns=3 radiobuttons.lefttext=yes radiobuttons.scale=no radiobuttons.threed=yes",
    "ddlx.allowedit=yes ddlx.autohscroll=yes ddlx.autoretrieve=no ddlx.useasborder=no ddlx.case=upper "
    "ddlx.datacolumn=id ddlx.displaycolumn=name ddlx.hscrollbar=yes ddlx.hsplitscroll=yes ddlx.imemode=5 "
    "ddlx.limit=6 ddlx.name=d_emp ddlx.nilisnull=yes ddlx.percentwidth=150 ddlx.lines=7 ddlx.required=yes "
    "ddlx.showlist=yes ddlx.vscrollbar=yes",
    "editmask.focusrectangle=no editmask.autoskip=yes editmask.required=yes editmask.readonly=yes "
    "editmask.codetable=yes editmask.ddcalendar=yes editmask.ddcal_alignright=yes editmask.ddcal_textcolor=1 "
    "editmask.ddcal_backcolor=2 editmask.ddcal_titletextcolor=3 editmask.ddcal_titlebackcolor=4 "
    "editmask.ddcal_trailingtextcolor=5 editmask.useformat=yes editmask.mask=\"##~\"#\" editmask.imemode=6",
    "editmask.spin=yes editmask.spinincr=3 editmask.spinrange=\"1~~~\"9\" editmask.mask=\"###\"",
};

// Every listed attribute of the column table, and the font and background
// values, as Describe answers them.
std::vector<std::string> AllAnswers(LXInstance* instance) {
    uint16_t count = 0;
    // Taking the names from the column's own keyword table means that a newly listed attribute is
    // compared without a change here.
    const KeywordEntry* table = ColumnKeywords(&count);
    std::vector<std::string> answers;
    for (uint16_t i = 0; i < count; ++i) {
        // The object must be named c, as in each report passed to this helper.
        std::u16string request = u"c." + text16::ToLower(table[i].name);
        // The request goes into the text along with its answer, so a mismatch between two lists
        // names the attribute that differs.
        answers.push_back(text16::ToUtf8(request) + "=" + Describe(instance, request));
    }
    // The font and background values are asked for separately, as they are not taken from the
    // column table.
    for (const char16_t* group : {u"c.font.face", u"c.font.height", u"c.font.weight", u"c.background.mode",
                                  u"c.background.color"}) {
        answers.push_back(Describe(instance, group));
    }
    return answers;
}

// The report written, compiled and written again gives the same text, and
// the compiled copy answers every attribute as the original does.
void ExpectFixedPoint(const Compiled& first) {
    // The caller must have checked that the first report compiled. The text is taken from the live
    // instance, so it also reflects changes made by Modify.
    std::u16string written = first.Syntax();
    Compiled second(written);
    // A failure here leaves only this helper; the caller's loop goes on with its next style or
    // request.
    ASSERT_TRUE(second.ok()) << second.Error() << "\n" << text16::ToUtf8(written);
    // Converted to UTF-8 so that a failure prints readable text.
    EXPECT_EQ(text16::ToUtf8(second.Syntax()), text16::ToUtf8(written));
    // Equal text alone is not enough. If the writer dropped an attribute, the second report would
    // lack it and write the same text again; only the answers would show the loss.
    EXPECT_EQ(AllAnswers(second.instance), AllAnswers(first.instance));
}

TEST(ColumnSyntax, EveryAttributeOfEveryStyleIsAFixedPoint) {
    for (const char* style : kStyles) {
        SCOPED_TRACE(style);
        // The common attributes end in a space, so the style can follow directly. Table column 3
        // is the decimal one.
        std::string element = Geometry("c", 3) + kCommon + style + ")";
        Compiled first(ObjectsReport(element.c_str(), "units=1"));
        ASSERT_TRUE(first.ok()) << first.Error();
        ExpectFixedPoint(first);
    }
}

// Each request starts from a plain edit column and converts it. The ddlx request sets the report
// name and both column names, because without them the written element reads back as an edit
// column and the answers would differ.
TEST(ColumnSyntax, ModifiedColumnsWriteWhatTheyHold) {
    // Every style reached through Modify writes an element that compiles to
    // the same answers.
    const char16_t* const requests[] = {
        u"c.ddlx.name=d c.ddlx.datacolumn=id c.ddlx.displaycolumn=name c.ddlx.lines=3",
        u"c.checkbox.text='a\"b' c.checkbox.on='1' c.checkbox.off='0'",
        u"c.inkedit.factoid='x\"y' c.inkedit.editbar=yes c.inkedit.zoomfactor=2",
        u"c.editmask.mask='##' c.editmask.ddcalendar=yes c.editmask.ddcal_textcolor=3",
        u"c.radiobuttons.columns=2 c.ink.pentip=40000",
        u"c.ddlb.case=lower c.ddlb.limit=4",
    };
    for (const char16_t* request : requests) {
        SCOPED_TRACE(text16::ToUtf8(request));
        Compiled first(ObjectsReport((Geometry("c", 2) + ")").c_str()));
        ASSERT_TRUE(first.ok()) << first.Error();
        // Asserted, since a refused request would leave the edit column in place and the fixed
        // point check would then prove nothing about the new style.
        ASSERT_EQ(Modify(first.instance, request), "");
        ExpectFixedPoint(first);
    }
}

TEST(ColumnSyntax, RowInDetailIsWrittenForSeveralRows) {
    Compiled one(ObjectsReport((Geometry("c", 2) + ")").c_str()));
    ASSERT_TRUE(one.ok()) << one.Error();
    // With a single row per detail the attribute says nothing, so the writer leaves it out.
    EXPECT_EQ(text16::ToUtf8(one.Syntax()).find("row_in_detail"), std::string::npos);
    // Both settings are needed: rows_per_detail in the report makes room for three rows, and
    // row_in_detail puts the column in the last of them.
    Compiled three(ObjectsReport((Geometry("c", 2) + "row_in_detail=3)").c_str(), "units=1 rows_per_detail=3"));
    ASSERT_TRUE(three.ok()) << three.Error();
    std::u16string written = three.Syntax();
    EXPECT_NE(text16::ToUtf8(written).find("row_in_detail=3 "), std::string::npos);
    Compiled again(written);
    ASSERT_TRUE(again.ok()) << again.Error();
    // The syntax counts rows from 1 and the record from 0, so a written 3 is held as 2. Reading it
    // from the recompiled report shows that the shift is undone on writing and applied again on
    // parsing.
    EXPECT_EQ(static_cast<ColumnDefinition*>(again.instance->detailBand->firstGob)->rowInDetail, 2);
}

TEST(ColumnGeometry, AutoWidthByStyleAndRow) {
    // Supplies one row with a value for each of the five table columns, the last two being null.
    // The text column shows the second value, chosen to be wider than its 80 units, and the check
    // box shows the first.
    InlineRowsReport report(ObjectsReport((Geometry("t", 2) + ")\n" + Geometry("b", 1) +
                                           "checkbox.text=\"A\" checkbox.on=\"1\" checkbox.off=\"0\")")
                                              .c_str()),
                            {{u"1", u"a much longer name than eighty units", u"1.5", nullptr, nullptr}});
    ASSERT_NE(report.instance, nullptr);
    LXColumnGob text(report.instance, report.instance->detailBand->firstGob);
    // Objects follow each other in the order they were written, so the one after the text column
    // is the check box.
    LXColumnGob box(report.instance, report.instance->detailBand->firstGob->next);
    // Row numbers start at 0 here, so this measures the only row there is.
    EXPECT_GT(text.GetAutoWidth(report.instance, nullptr, 0), text.GetWidth());  // the text's width
    // Row 1 is past the end, and the answer falls back to the width given in the element instead
    // of failing.
    EXPECT_EQ(text.GetAutoWidth(report.instance, nullptr, 1), text.GetWidth());  // no such row
    // A check box does not measure its text: it answers its own width in pixels.
    EXPECT_EQ(box.GetAutoWidth(report.instance, nullptr, 0), box.GetPixelWidth());
}

}  // namespace
