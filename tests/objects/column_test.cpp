// The column element: every edit style, the claim rules between styles, the
// caps and defaults, the refusals, and the written syntax as a fixed point.
#include <gtest/gtest.h>

#include <string>

#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "objects/column_keywords.h"
#include "objects_fixture.h"

namespace {

// Compiles small report sources made of column elements and checks the ColumnDefinition each one
// leaves in its band: the style code and flag bits packed into editStyle, the limit, the IME mode
// and the settings record behind styleSettings. Single-element cases go through OneColumn, which
// puts the attributes after a fixed geometry. Tests with several elements hand the text to
// ObjectsReport and pick the objects by position with NthGob, so the order of elements in the
// source matters. The syntax tests write a compiled report, compile that text and compare the two
// writings.
constexpr const char* kGeometry = "band=detail x=\"10\" y=\"2\" height=\"16\" width=\"80\" ";

// The attributes follow kGeometry, whose trailing space is the separator. With "id=2" the element
// is column(band=detail x="10" y="2" height="16" width="80" id=2), so a case must not repeat a
// position value.
std::u16string OneColumn(const std::string& attributes, const char* lorvantine = "units=1") {
    std::string element = "column(" + std::string(kGeometry) + attributes + ")";
    return ObjectsReport(element.c_str(), lorvantine);
}

// One row of kCases. When ok is false the remaining fields are filler, because the test moves on
// to the next row after checking the error.
struct ColumnCase {
    const char* attributes;
    bool ok;
    // Compared after masking editStyle with colStyleMask, since the same word also carries the
    // flag bits.
    uint32_t style;      // style code
    // Zero checks nothing, so a row names just the bits it is about.
    uint32_t flagsSet;   // bits that must be set
    uint32_t flagsClear; // bits that must be clear
    // Several attributes share this field. The limit of edit, ddlb and inkedit lands here, but so
    // do radiobuttons.columns and editmask.spinincr, so the number has to be read together with
    // the style.
    int limit;
    int imeMode;
};

// The first row pins the defaults: 0x20000000 set and 0xDFF80000 clear together cover all of
// 0xFFF80000. Limits are capped from above only, so 40000 becomes 32000 while -5 stays. Whether
// two styles clash depends on the attributes that name them: edit.autoselect=yes beside
// ddlb.imemode=3 gives a ddlb without edit's 0x20000000 bit, but beside ddlb.allowedit=yes it is
// refused.
const ColumnCase kCases[] = {
    // edit: defaults autoselect yes, everything else no.
    {"id=2", true, colStyleEdit, 0x20000000, 0xDFF80000, 0, 0},
    {"id=2 edit.limit=40000", true, colStyleEdit, 0, 0, 32000, 0},
    {"id=2 edit.limit=-5", true, colStyleEdit, 0, 0, -5, 0},
    {"id=2 edit.validatecode=yes edit.codetable=no", true, colStyleEdit, 0x00C00000, 0, 0, 0},
    {"id=2 edit.case=lower edit.password=yes edit.required=yes", true, colStyleEdit, 0x50080000, 0x80000000, 0, 0},
    {"id=2 Edit.Limit=12 EDIT.IMEMODE=4", true, colStyleEdit, 0, 0, 12, 4},
    {"id=2 edit.case=mixed", false, 0, 0, 0, 0, 0},
    {"edit.format=\"0.00\" id=3", false, 0, 0, 0, 0, 0},
    // ddlb and the claims against edit.
    {"id=2 ddlb.allowedit=yes ddlb.sorted=yes ddlb.limit=99999", true, colStyleDdlb, 0xC0000000, 0, 32000, 0},
    {"id=2 edit.autoselect=yes ddlb.allowedit=yes", false, 0, 0, 0, 0, 0},
    {"id=2 edit.autoselect=yes ddlb.imemode=3", true, colStyleDdlb, 0, 0x20000000, 0, 3},
    {"id=2 ddlb.case=lower", true, colStyleDdlb, 0x01000000, 0x02000000, 0, 0},
    // ddlx: defaults autoretrieve and useasborder yes; three required words.
    {"id=2 ddlx.name=d_dept ddlx.datacolumn=id ddlx.displaycolumn=name", true, colStyleDdlx, 0x00300000, 0xFFC00000,
     0, 0},
    {"id=2 ddlx.name=d_dept ddlx.datacolumn=id", false, 0, 0, 0, 0, 0},
    {"id=2 ddlx.name=\"d\" ddlx.datacolumn=id ddlx.displaycolumn=name", false, 0, 0, 0, 0, 0},
    // checkbox: scale yes by default; text, on and off required.
    {"id=1 checkbox.text=\"Active\" checkbox.on=\"1\" checkbox.off=\"0\"", true, colStyleCheckbox, 0x10000000,
     0xE0000000, 0, 0},
    {"id=1 checkbox.text=\"A\" checkbox.on=\"1\" checkbox.off=\"0\" checkbox.other=\"2\" checkbox.3d=yes", true,
     colStyleCheckbox, 0x70000000, 0, 0, 0},
    {"id=1 checkbox.text=\"Active\" checkbox.on=\"1\"", false, 0, 0, 0, 0, 0},
    {"id=1 edit.limit=3 checkbox.text=\"A\" checkbox.on=\"1\" checkbox.off=\"0\"", false, 0, 0, 0, 0, 0},
    // radiobuttons: columns in the limit field, default 1; an inkedit claim
    // does not stop it, and radiobuttons wins the order.
    {"id=1 radiobuttons.lefttext=yes", true, colStyleRadioButtons, 0xA0000000, 0x40000000, 1, 0},
    {"id=1 inkedit.autoselect=yes radiobuttons.columns=2", true, colStyleRadioButtons, 0, 0, 2, 0},
    {"id=1 radiobuttons.columns=2 edit.imemode=1", false, 0, 0, 0, 0, 0},
    {"id=1 edit.autoselect=no radiobuttons.columns=2", false, 0, 0, 0, 0, 0},
    // editmask: the spin increment is the limit, not capped.
    {"id=3 editmask.mask=\"###,##0.00\" editmask.spin=yes editmask.spinincr=5", true, colStyleEditMask, 0x20000000,
     0, 5, 0},
    {"id=3 editmask.useformat=yes editmask.required=yes", true, colStyleEditMask, 0x84000000, 0, 0, 0},
    {"id=3 edit.autoselect=yes editmask.ddcal_textcolor=255", true, colStyleEditMask, 0, 0, 0, 0},
    {"id=3 edit.autoselect=yes editmask.spin=yes", false, 0, 0, 0, 0, 0},
    // inkedit: autoselect yes by default.
    {"id=2 inkedit.limit=50000 inkedit.case=upper", true, colStyleInkEdit, 0xA0000000, 0x40000000, 32000, 0},
    {"id=2 inkedit.password=yes", false, 0, 0, 0, 0, 0},
    {"id=2 inkedit.codetable=yes", false, 0, 0, 0, 0, 0},
    // Claims that never fail.
    {"id=2 edit.autoselect=yes inkedit.status=1", true, colStyleInkEdit, 0, 0, 0, 0},
    // Object attributes and refusals.
    {"id=0", false, 0, 0, 0, 0, 0},
    {"id=6", false, 0, 0, 0, 0, 0},
    {"name=x", false, 0, 0, 0, 0, 0},
    {"id=2 dbname=\"emp.name\"", false, 0, 0, 0, 0, 0},
    {"id=2 compute=\"1\"", false, 0, 0, 0, 0, 0},
    {"id=2 type=column", false, 0, 0, 0, 0, 0},
    {"id=2 nosuch=1", false, 0, 0, 0, 0, 0},
    {"id=2 accelerator=\"ab\"", false, 0, 0, 0, 0, 0},
    {"id=2 accelerator=\"\"", false, 0, 0, 0, 0, 0},
    {"id=2 row_in_detail=2", false, 0, 0, 0, 0, 0},
    {"id=2 row_in_detail=0", false, 0, 0, 0, 0, 0},
    {"id=2 row_in_detail=1", true, colStyleEdit, 0, 0, 0, 0},
    {"id=2 edit.name", false, 0, 0, 0, 0, 0},
};

// The ok check is an ASSERT, which leaves the whole test, so rows after the first mismatch are not
// tried. The trace prints the attributes of the row that failed.
TEST(ColumnParse, ElementTable) {
    for (const ColumnCase& c : kCases) {
        SCOPED_TRACE(c.attributes);
        Compiled report(OneColumn(c.attributes));
        ASSERT_EQ(report.ok(), c.ok) << report.Error();
        if (!c.ok) {
            // A refused row must fail as a syntax error. A failure of some other kind, such as a
            // broken fixture source, would not satisfy the row.
            EXPECT_NE(report.Error().find(": incorrect syntax"), std::string::npos) << report.Error();
            continue;
        }
        // The cast is unchecked. It holds because the source has one object in the detail band and
        // that object is a column.
        auto* r = static_cast<ColumnDefinition*>(report.instance->detailBand->firstGob);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->editStyle & colStyleMask, c.style);
        // Comparing with the mask itself demands every bit in it: for 0xA0000000 both 0x80000000
        // and 0x20000000 must be present, where a plain nonzero test would accept either one.
        EXPECT_EQ(r->editStyle & c.flagsSet, c.flagsSet);
        EXPECT_EQ(r->editStyle & c.flagsClear, 0u);
        EXPECT_EQ(r->limit, c.limit);
        EXPECT_EQ(r->imeMode, c.imeMode);
    }
}

// checkbox.text and checkbox.on are given but the required checkbox.off is not, so the element is
// refused even though each attribute in it is valid by itself.
TEST(ColumnParse, FailedElementLeavesNothingLinked) {
    Compiled report(ObjectsReport("column(band=detail id=1 x=\"1\" y=\"1\" height=\"1\" width=\"1\" "
                                  "checkbox.text=\"A\" checkbox.on=\"1\")"));
    ASSERT_FALSE(report.ok());
    // The number counts the fixture's own source as well. A line added there ahead of the objects
    // moves it.
    EXPECT_EQ(report.line, 11);  // the column element's line
}

// Builds four elements, each with one of the position values left out, so a refusal can be traced
// to that single value.
TEST(ColumnParse, RequiresEveryPositionValue) {
    for (const char* missing : {"x", "y", "height", "width"}) {
        std::string element = "column(band=detail id=1";
        for (const char* v : {"x", "y", "height", "width"}) {
            // Wrapping one side in std::string makes this compare the characters. Two const char
            // pointers would compare addresses.
            if (std::string(v) != missing) {
                element += std::string(" ") + v + "=\"5\"";
            }
        }
        element += ")";
        Compiled report(ObjectsReport(element.c_str()));
        EXPECT_FALSE(report.ok()) << missing;
    }
    // The rich-text style needs none of them.
    Compiled rich(ObjectsReport("column(id=1)", "units=1 processing=7"));
    // The element gives nothing but its id, so the band may be left out here as well as the
    // position.
    EXPECT_TRUE(rich.ok()) << rich.Error();
}

// Five columns in one source, checked in source order. Table column 2 is used by two objects,
// which is allowed, and each of the first three styles brings its own type of settings record.
TEST(ColumnParse, SettingsRecordsAndDefaults) {
    Compiled report(ObjectsReport(
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"1\" width=\"1\" ddlx.name=d_dept ddlx.datacolumn=id "
        "ddlx.displaycolumn=name ddlx.lines=40000)\n"
        "column(band=detail id=3 x=\"1\" y=\"1\" height=\"1\" width=\"1\" editmask.mask=\"##0\" "
        "editmask.ddcalendar=yes editmask.spinrange=\"1~~9\")\n"
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"1\" width=\"1\" inkedit.factoid=\"a~\"b\" "
        "ink.color=255 ink.transparency=300)\n"
        "column(band=detail id=4 name=h x=\"1\" y=\"1\" height=\"1\" width=\"1\" tabsequence=0)\n"
        "column(band=detail id=5 x=\"1\" y=\"1\" height=\"1\" width=\"1\" tabsequence=7 accelerator=\"k\" "
        "accent=\"5\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    const BandDefinition* detail = report.instance->detailBand;
    // Guards the NthGob calls below, which rely on exactly these five objects in this order.
    ASSERT_EQ(CountGobs(detail), 5);

    auto* ddlx = static_cast<ColumnDefinition*>(NthGob(detail, 0));
    // styleSettings has a different record type for each style, so the cast must match the style
    // the element asked for: ddlx here, editmask and inkedit further down.
    auto* dd = static_cast<DropDownReportSettings*>(ddlx->styleSettings);
    EXPECT_EQ(text16::ToUtf8(dd->name), "d_dept");
    EXPECT_EQ(dd->percentWidth, 100);
    // ddlx.lines=40000 ends up as 0. It is not cut to 32000 as an edit limit would be.
    EXPECT_EQ(dd->lines, 0);

    auto* mask = static_cast<ColumnDefinition*>(NthGob(detail, 1));
    auto* ms = static_cast<EditMaskSettings*>(mask->styleSettings);
    EXPECT_EQ(ms->focusRectangle, 1);
    // The source gives none of these colours, so the five values are the defaults of a new edit
    // mask record.
    EXPECT_EQ(ms->textColor, 33554432);
    EXPECT_EQ(ms->backColor, 1073741824);
    EXPECT_EQ(ms->titleTextColor, 134217742);
    EXPECT_EQ(ms->titleBackColor, 134217741);
    EXPECT_EQ(ms->trailingTextColor, 134217745);
    // A tilde escapes the next character inside a quoted value, so 1~~9 in the source is stored as
    // 1~9.
    EXPECT_EQ(text16::ToUtf8(ms->spinRange), "1~9");

    auto* ink = static_cast<ColumnDefinition*>(NthGob(detail, 2));
    auto* is = static_cast<InkEditSettings*>(ink->styleSettings);
    EXPECT_EQ(is->zoomFactor, 1);
    EXPECT_EQ(is->flags & 0x0A, 0x0A);  // focusrectangle and insertastext
    // The ink settings hang off the column itself and not off styleSettings. The assertion stops
    // the test before the null pointer would be read.
    ASSERT_NE(ink->ink, nullptr);
    EXPECT_EQ(ink->ink->color, 255);
    // Only the low byte is kept: 300 wraps to 44 and is not capped at 255.
    EXPECT_EQ(ink->ink->transparency, 300 & 0xFF);
    EXPECT_EQ(ink->ink->flags, 0x1);  // antialiased by default

    auto* hired = static_cast<ColumnDefinition*>(NthGob(detail, 3));
    EXPECT_EQ(text16::ToUtf8(hired->format->text), "[shortdate] [time]");
    // A tab sequence of 0 is stored as 32766, while the 7 of the next column is stored unchanged.
    EXPECT_EQ(hired->tabSequence, 32766);
    EXPECT_EQ(text16::ToUtf8(hired->name), "h");

    auto* start = static_cast<ColumnDefinition*>(NthGob(detail, 4));
    EXPECT_EQ(text16::ToUtf8(start->format->text), "[time]");
    EXPECT_EQ(start->tabSequence, 7);
    EXPECT_EQ(start->accelerator, u'k');
    // accent is another word for border, so its value arrives in the border expression.
    EXPECT_EQ(start->border->longConstant, 5);
    EXPECT_EQ(text16::ToUtf8(start->name), "start");  // the table column's name
    // The first column object of a table column becomes its object.
    EXPECT_EQ(report.instance->tableData->columns[5].object, start);
}

// A checkbox has no code table in its syntax. The compile builds one from text, on and off and
// stores it in the values of the table column.
TEST(ColumnParse, CheckboxCodeTableDoublesSlashes) {
    Compiled report(ObjectsReport("column(band=detail id=2 x=\"1\" y=\"1\" height=\"1\" width=\"1\" "
                                  "checkbox.text=\"Yes/No\" checkbox.on=\"Y\" checkbox.off=\"N\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    // The columns array is indexed by the id itself, so id=2 is columns[2]. Each entry is the
    // text, a tab and the data value, and a single slash separates entries. The slash in "Yes/No"
    // is therefore doubled to tell it from a separator.
    EXPECT_EQ(text16::ToUtf8(report.instance->tableData->columns[2].values), "Yes//No\tY/Yes//No\tN");
}

// The two totals are exact, so a new keyword changes 169, and its flag adds to the 166 as well.
// The entry must also go in at its sorted place.
TEST(ColumnParse, KeywordTableIsSortedAndComplete) {
    uint16_t count = 0;
    const KeywordEntry* table = ColumnKeywords(&count);
    EXPECT_EQ(count, 169);
    EXPECT_TRUE(IsKeywordTableSorted(table, count));
    int listed = 0;
    for (uint16_t i = 0; i < count; ++i) {
        listed += table[i].flag;
    }
    EXPECT_EQ(listed, 166);
    // Both words must give the same lookup result, and the capitals show that the search ignores
    // case.
    EXPECT_EQ(FindKeyword(u"accent", table, count), FindKeyword(u"BORDER", table, count));
}

// One element for each edit style and a second edit column in the header band. The slash in a/b,
// the tilde in 0~~9 and the quote in q~"x are there because the writer has to escape them again
// correctly.
const char* const kEveryStyle =
    "column(band=detail id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" edit.case=lower edit.limit=30 "
    "edit.format=\"@@@\" edit.focusrectangle=no font.face=\"Tahoma\" background.mode=\"2\" tag=\"t\")\n"
    "column(band=detail id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" ddlb.case=lower ddlb.sorted=yes)\n"
    "column(band=detail id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" ddlx.name=d ddlx.datacolumn=id "
    "ddlx.displaycolumn=name ddlx.case=lower ddlx.lines=5)\n"
    "column(band=detail id=1 x=\"1\" y=\"2\" height=\"16\" width=\"80\" checkbox.text=\"a/b\" checkbox.on=\"1\" "
    "checkbox.off=\"0\" checkbox.other=\"2\")\n"
    "column(band=detail id=1 x=\"1\" y=\"2\" height=\"16\" width=\"80\" radiobuttons.columns=3)\n"
    "column(band=detail id=3 x=\"1\" y=\"2\" height=\"16\" width=\"80\" editmask.mask=\"##0\" editmask.spin=yes "
    "editmask.spinincr=2 editmask.spinrange=\"0~~9\" editmask.ddcalendar=yes editmask.ddcal_backcolor=7)\n"
    "column(band=detail id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" inkedit.factoid=\"q~\"x\" "
    "inkedit.editbar=yes inkedit.zoomfactor=3 inkedit.case=lower inkedit.autohscroll=yes ink.color=5)\n"
    "column(band=header id=4 x=\"1\" y=\"2\" height=\"16\" width=\"80\" accelerator=\"h\" html.link=\"x.html\" "
    "html.linkArgs=\"a=b\" accessiblerole=-3 edit.name=\"n\")";

// The written text need not equal the source, since defaults and order may differ. What must hold
// is that compiling the written text and writing it again changes nothing.
TEST(ColumnSyntax, EveryStyleIsAFixedPoint) {
    Compiled first(ObjectsReport(kEveryStyle));
    ASSERT_TRUE(first.ok()) << first.Error();
    std::u16string written = first.Syntax();
    Compiled second(written);
    ASSERT_TRUE(second.ok()) << second.Error() << "\n" << text16::ToUtf8(written);
    EXPECT_EQ(text16::ToUtf8(second.Syntax()), text16::ToUtf8(written));
    std::string text = text16::ToUtf8(written);
    // Nothing the element gave is lost on the way.
    for (const char* kept : {"ddlb.case=lower", "ddlx.case=lower", "inkedit.editbar=yes", "inkedit.zoomfactor=3",
                             "inkedit.case=lower", "inkedit.factoid=\"q~\"x\"", "checkbox.other=\"2\"",
                             "editmask.ddcal_backcolor=7", "edit.focusrectangle=no", "accelerator=\"h\"",
                             "accessiblerole=-3", "ink.color=5"}) {
        // An attribute dropped by the first writing would still pass the comparison above, so the
        // text is searched as well. The factoid is looked for in its escaped form.
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    }
}

TEST(ColumnSyntax, TableColumnNameThatIsNoWordStaysOffTheObject) {
    // name=a b could not be read back, so the object stays unnamed.
    Compiled report(Source("release 10;\ndetail(height=20)\ntable(column=(type=long name=\"a b\" dbname=\"t.a\"))\n"
                           "column(band=detail id=1 x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"));
    ASSERT_TRUE(report.ok()) << report.Error();
    // Without a name of its own an object normally takes that of its table column, as "start" does
    // above. Here that would write a name the parser cannot read.
    EXPECT_EQ(report.instance->detailBand->firstGob->name, nullptr);
    Compiled again(report.Syntax());
    EXPECT_TRUE(again.ok()) << again.Error();
}

// The gob and the request are both made on the same instance, and every answer comes back as text,
// the id included.
TEST(ColumnDescribe, StyleAndObjectAnswers) {
    Compiled report(OneColumn("id=2 name=who ddlb.limit=4"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXColumnGob gob(report.instance, report.instance->detailBand->firstGob);
    ObjectRequest request(report.instance);
    // The question is asked under edit, but the answer is the style the column really has.
    EXPECT_EQ(request.Describe(&gob, u"edit.style"), "ddlb");
    EXPECT_EQ(request.Describe(&gob, u"type"), "column");
    EXPECT_EQ(request.Describe(&gob, u"name"), "who");
    EXPECT_EQ(request.Describe(&gob, u"band"), "detail");
    EXPECT_EQ(request.Describe(&gob, u"id"), "2");
    // An exclamation mark is the answer for an attribute the object does not know.
    EXPECT_EQ(request.Describe(&gob, u"no.such"), "!");
}

}  // namespace
