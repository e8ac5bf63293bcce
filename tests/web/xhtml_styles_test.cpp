// The XHTML writer's style document: rules shared by looks with one selector
// per class, declarations of a cell style, position rules, the vertical
// lines of grid-like reports, template declarations, and pages that reuse
// the previous page's rules. Read back by xmllint.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/shr/text16.h"
#include "web/css_writer.h"
#include "web/page_writers.h"
#include "web/text_renderer.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_template_parser.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"
#include "web/xhtml_test_support.h"
#include "xml/xml_test_support.h"

namespace {

using xml_test::TempFile;
using xml_test::WellFormed;
using xml_test::XPath;
using xhtml_test::Save;
using xhtml_test::Writer;

// Builds the shared starting look, in which only the id varies, so a test changes one field to get
// a different look. copy() writes no terminating zero, so the end of the font text depends on what
// Reset() left in the buffer.
CellStyle Look(uint32_t id) {
    CellStyle s;
    s.Reset();
    s.styleId = id;
    std::u16string_view font(u"10pt Arial");
    font.copy(s.font, font.size());
    // The low byte is red: this value is printed as #ff0000 in DeclarationsAndPositions.
    s.textColor = 0x0000FF;
    s.backColor = 0xFFFFFFFFu;
    s.x = 10;
    s.y = 20;
    return s;
}

TEST(XhtmlStyles, CellsOfOneLookShareOneRule) {
    Writer x;
    // The ids differ on purpose. a, b and c still end up in one rule, so the id is not part of
    // what makes two looks equal; the italic flag on d is.
    CellStyle a = Look(1), b = Look(2), c = Look(3), d = Look(4);
    d.italic = 1;
    x.w->DivBegin(u"c1", nullptr, &a, nullptr, nullptr);
    x.w->DivEnd();
    x.w->DivBegin(u"c2", nullptr, &b, nullptr, nullptr);
    x.w->DivEnd();
    // The class c1 comes back with an equal look and must not be listed again, which is why the
    // first rule still has two selectors after three cells.
    x.w->DivBegin(u"c1", nullptr, &c, nullptr, nullptr);
    x.w->DivEnd();
    x.w->DivBegin(u"c3", nullptr, &d, nullptr, nullptr);
    x.w->DivEnd();
    // Look rules carry a key attribute and position rules do not, so the @key filter keeps
    // position rules out of these counts.
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[@key])"), "2");
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[@key][1]/selector)"), "2");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[@key][1]/selector[1])"), ".c1");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[@key][1]/selector[2])"), ".c2");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[@key][2]/selector)"), ".c3");
    // Selectors come before the declarations.
    EXPECT_EQ(x.QueryStyles("name(/Stylesheet/rule[@key][1]/*[3])"), "declarations");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[@key][1]/declarations/font-style)"), "normal");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[@key][2]/declarations/font-style)"), "italic");
    EXPECT_EQ(x.Page(), "<div><div class=\"c1\"/><div class=\"c2\"/><div class=\"c1\"/><div class=\"c3\"/></div>\n");

    // Without a class name, the look names the class: the first style id.
    Writer y;
    // The generated class name is "htmllx" followed by the style id in hex, so 0x1A gives
    // htmllx1A.
    CellStyle e = Look(0x1A), f = Look(0x2B);
    y.w->SpanBegin(nullptr, &e, nullptr, nullptr);
    y.w->SpanEnd();
    y.w->SpanBegin(nullptr, &f, nullptr, nullptr);
    y.w->SpanEnd();
    // The style passed in is also written to: the second span's style takes over the class name
    // and the id of the first equal look, so 0x2B becomes 0x1A. A caller that reuses a style
    // object sees these values.
    EXPECT_EQ(text16::ToUtf8(f.className), "htmllx1A");
    EXPECT_EQ(f.styleId, 0x1Au);
    EXPECT_EQ(y.QueryStyles("count(/Stylesheet/rule[@key]/selector)"), "1");
    EXPECT_EQ(y.Page(), "<div><span class=\"htmllx1A\"/><span class=\"htmllx1A\"/></div>\n");

    // Looks told apart by a font that only begins the same, by a colour,
    // and a look met again after others.
    Writer z;
    CellStyle g = Look(1), h = Look(2), i = Look(3), j = Look(4);
    // The first ten characters equal the font of Look(), so a comparison that stops at the end of
    // the shorter name would wrongly merge g and h.
    std::u16string_view longer(u"10pt Arial Black");
    longer.copy(h.font, longer.size());
    i.textColor = 0x00FF00;
    // j equals g but arrives after h and i, so the search has to reach back past the latest look.
    // Four cells therefore give three rules, with .g and .j in the first.
    for (auto [name, style] : {std::pair{u"g", &g}, {u"h", &h}, {u"i", &i}, {u"j", &j}}) {
        z.w->DivBegin(name, nullptr, style, nullptr, nullptr);
        z.w->DivEnd();
    }
    EXPECT_EQ(z.QueryStyles("count(/Stylesheet/rule[@key])"), "3");
    EXPECT_EQ(z.QueryStyles("string(/Stylesheet/rule[@key][1]/selector[2])"), ".j");
    EXPECT_EQ(z.QueryStyles("string(/Stylesheet/rule[@key][2]/declarations/font)"), "10pt Arial Black");
    EXPECT_EQ(z.QueryStyles("string(/Stylesheet/rule[@key][3]/declarations/color)"), "#00ff00");
}

// One input field sends its style down two paths: the look goes into a rule with a key, and place
// and width go into a rule without one that is selected by the control's own class.
TEST(XhtmlStyles, DeclarationsAndPositions) {
    Writer x;
    CellStyle s = Look(1);
    s.backColor = 0x00FF00;
    s.fontWeight = 700;
    s.underline = s.strikeOut = 1;
    s.alignment = 2;
    s.borderStyle = 2;
    // This width and kind come out as two border-width declarations, "thin" and then "0.01in".
    // Their order matters, because in CSS the later valid declaration of a property wins.
    s.borderWidth = -1;
    s.borderWidthKind = 1;
    s.cursor = 5;
    s.overflow = 2;
    s.tabIndex = 32766;
    s.displayOnly = 1;
    // With widthPercent set the number is printed as it stands with a percent sign, so 250 becomes
    // 250% and is not cut to 100.
    s.width = 250;
    s.widthPercent = 1;
    // Without absolute placement the position is "relative", and left and top are still written
    // from x and y.
    s.absolute = 0;
    x.w->InputText(0, u"t1", 0, 0, u"v", nullptr, &s, nullptr);
    const std::string rule = "/Stylesheet/rule[@key]/declarations/";
    EXPECT_EQ(x.QueryStyles("string(" + rule + "background-color)"), "#00ff00");
    // The width belongs to the position rule. In the look rule it would keep cells that differ
    // only in width from sharing that rule.
    EXPECT_EQ(x.QueryStyles("count(" + rule + "width)"), "0");  // width set
    EXPECT_EQ(x.QueryStyles("string(" + rule + "overflow)"), "hidden");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "color)"), "#ff0000");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "font)"), "10pt Arial");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "font-weight)"), "bold");
    // Underline and strike-out each add a text-decoration declaration of their own.
    EXPECT_EQ(x.QueryStyles("count(" + rule + "text-decoration)"), "2");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "text-align)"), "center");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "border-style)"), "solid");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "border-width[1])"), "thin");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "border-width[2])"), "0.01in");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "cursor)"), "hand");
    const std::string position = "/Stylesheet/rule[not(@key)]";
    EXPECT_EQ(x.QueryStyles("string(" + position + "/selector)"), ".t1");
    EXPECT_EQ(x.QueryStyles("string(" + position + "/declarations/position)"), "relative");
    EXPECT_EQ(x.QueryStyles("string(" + position + "/declarations/left)"), "10px");
    EXPECT_EQ(x.QueryStyles("string(" + position + "/declarations/top)"), "20px");
    EXPECT_EQ(x.QueryStyles("string(" + position + "/declarations/width)"), "250%");
    EXPECT_EQ(x.Page(),
              "<div><input type=\"text\" name=\"t1\" value=\"v\" class=\"t1\" tabindex=\"-32766\""
              " readonly=\"readonly\"/></div>\n");
}

// The second Writer argument turns on the grid style. The style document then starts with one rule
// that has no selector yet, and the vertical lines drawn later attach their selectors to it.
TEST(XhtmlStyles, GridReportsDrawVerticalLinesThroughTheFirstRule) {
    Writer x(0, 1);
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule)"), "1");
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule/selector)"), "0");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule/declarations/*[last()])"), "1px");
    CellStyle at0 = Look(1), at5 = Look(2);
    at0.x = 0;
    at5.x = 5;
    x.w->VerticalRule(1, &at0, 0);
    x.w->VerticalRule(2, &at5, 0);
    // Completes the shared rule once the lines are drawn: the 40 passed here comes out as a height
    // of 39px.
    x.w->VerticalRuleSelectors(40, 2, 0);
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[1]/selector)"), "2");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[1]/selector[2])"), ".htmllx_vr2_0");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[1]/declarations/height)"), "39px");
    // Pixel report: a line at 0 stays there; one at 5 moves to 4.
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[selector=\".htmllx_vr1_0\"][2]/declarations/left)"), "0px");
    // Each line's selector stands in two rules, the shared first one and the line's own position
    // rule, so the [2] picks the position rule.
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[selector=\".htmllx_vr2_0\"][2]/declarations/left)"), "4px");
    EXPECT_EQ(x.Page(), "<div><div class=\"htmllx_vr1_0\"/><div class=\"htmllx_vr2_0\"/></div>\n");
    // A band of a grid report gets the groove border.
    CellStyle band = Look(9);
    // The band's class is made of the band name and the number, here htmllx_detail_1. The last
    // border-width is read because a band may hold more than one.
    x.w->BandBegin(1, nullptr, &band, u"detail", nullptr, 0);
    x.w->BandEnd();
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[selector=\".htmllx_detail_1\"]/declarations/border-width[last()])"),
              "1px");
}

// With the first Writer argument set there is no style document at all. Elements must still be
// written with their class names and tab index, and drawing a vertical line must work without a
// first rule to attach to.
TEST(XhtmlStyles, OmittedItemScriptWritesNoRules) {
    Writer x(1);
    EXPECT_EQ(x.w->StyleDocument(), nullptr);
    CellStyle s = Look(1);
    s.tabIndex = 4;
    x.w->InputText(0, u"t1", 0, 0, nullptr, nullptr, &s, nullptr);
    x.w->VerticalRule(1, &s, 0);
    EXPECT_EQ(x.Page(), "<div><input type=\"text\" name=\"t1\" class=\"t1\" tabindex=\"4\"/><div class=\"htmllx_vr1_0\"/></div>\n");
}

// The nested writer gets the outer document together with its keys, so an equal look met inside
// joins the rule made outside instead of starting a new one.
TEST(XhtmlStyles, NestedRunSharesTheOuterDocument) {
    Writer outer(0, 1);
    CellStyle a = Look(1);
    outer.w->DivBegin(u"c1", nullptr, &a, nullptr, nullptr);
    LXXML engine;
    XhtmlWriterArgs args;
    args.document = &engine;
    args.shortName = u"in";
    args.gridStyle = 1;
    // The outer document and its keys are handed over before the inner writer is built, and the
    // outer writer has to outlive the inner one because both are passed as pointers.
    args.outerStyles = outer.w->StyleDocument();
    args.outerStyleKeys = outer.w->StyleKeys();
    LXXHTML10 inner(args);
    ASSERT_EQ(inner.CreatePageDocument(false, false, nullptr), xhOk);
    ASSERT_EQ(inner.CreateStyleDocument(), xhOk);
    CellStyle b = Look(2);
    inner.DivBegin(u"c1", nullptr, &b, nullptr, nullptr);  // present already: no second position rule
    inner.DivBegin(u"c9", nullptr, &b, nullptr, nullptr);
    // Both writers have the grid style on, yet the second one must not add another rule for
    // vertical lines to a document that already starts with one.
    EXPECT_EQ(outer.QueryStyles("count(/Stylesheet/rule[1]/declarations)"), "1");  // one vertical-rule rule
    EXPECT_EQ(outer.QueryStyles("count(/Stylesheet/rule[@key])"), "1");
    EXPECT_EQ(outer.QueryStyles("count(/Stylesheet/rule[selector=\".c1\"])"), "2");
    // The two rules for .c9 are the shared look rule, which gained a selector, and a new position
    // rule. For .c1 both were there from the outer run.
    EXPECT_EQ(outer.QueryStyles("count(/Stylesheet/rule[selector=\".c9\"])"), "2");
}

// What the writer keeps as text (the selectors a rule gains, the position
// rules) prints as the document made from it, before and after the document
// is asked for; a vertical line's selector follows the ones its rule holds
// as text, and a nested run adds to the same rules.
TEST(XhtmlStyles, RulesKeptAsTextPrintAsTheDocumentMadeOfThem) {
    Writer x;
    // The order of calls is the point here. The text is taken first, while some rules may still be
    // held as text; asking for the document then moves them into it, and the second call prints
    // from there. The printed text is returned for further checks.
    auto expectSame = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::string printed = x.w->StyleRulesText();
        EXPECT_EQ(printed, CssRulesText(x.w->StyleDocument()));
        EXPECT_EQ(x.w->StyleRulesText(), printed);  // all of it in the document now
        return printed;
    };
    auto number = [](int n) { return text16::FromUtf8(std::to_string(n)); };
    // Declared before the inner writer, which keeps a pointer to it, so that the writer is
    // destroyed first.
    LXXML engine;
    std::unique_ptr<LXXHTML10> inner;
    for (int row = 0; row < 40; ++row) {
        // Styles are built anew in each row because the writer may fill in the class name and id
        // of the one it is given.
        CellStyle band = Look(10), a = Look(1), b = Look(2), c = Look(3);
        // Only the position changes from row to row, so the 40 bands share one look rule while
        // each has its own place.
        band.y = 20 * row;
        band.backColor = 0xEEEEEE;
        b.italic = 1;
        c.underline = 1;
        const std::u16string events = u"onclick=\"f(" + number(row) + u")\" row=\"" + number(row) + u"\"";
        x.w->BandBegin(row, events.c_str(), &band, u"detail", nullptr, 0);
        x.w->DivBegin((u"c" + number(row % 7)).c_str(), nullptr, &a, nullptr, nullptr);
        x.w->DivEnd();
        // Alternates a plain and a non-ASCII class on one look, so the text form and the document
        // form must agree on the encoding too.
        x.w->DivBegin(row % 2 != 0 ? u"c\u00E9" : u"d", nullptr, &b, nullptr, nullptr);
        x.w->DivEnd();
        x.w->SpanBegin(nullptr, &c, nullptr, (u"s_" + number(row)).c_str());
        x.w->SpanEnd();
        x.w->BandEnd();
        // Checked in the middle so that later rows add to rules which are already in the document.
        if (row == 10) expectSame("part way");
        if (row == 20) {
            // Drawn after the band of row 20, when the first rule holds the bands 0 to 20. That is
            // where the 21 preceding selectors checked below come from.
            CellStyle line = Look(4);
            x.w->VerticalRule(1, &line, 0);
        }
        if (row == 30) {
            XhtmlWriterArgs args;
            args.document = &engine;
            args.shortName = u"in";
            args.outerStyles = x.w->StyleDocument();
            args.outerStyleKeys = x.w->StyleKeys();
            inner = std::make_unique<LXXHTML10>(args);
            ASSERT_EQ(inner->CreatePageDocument(false, false, nullptr), xhOk);
            ASSERT_EQ(inner->CreateStyleDocument(), xhOk);
        }
        if (row >= 30) {
            CellStyle d = Look(1);
            // Rows 30 to 39 cycle through c90, c91 and c92. The look equals that of the c0 to c6
            // cells, so these three selectors join the rule the outer writer made.
            inner->DivBegin((u"c" + number(row % 3 + 90)).c_str(), nullptr, &d, nullptr, nullptr);
            inner->DivEnd();
        }
    }
    const std::string printed = expectSame("at the end");
    // The comma before and the brace after show that the last band's selector closes the list of a
    // shared rule.
    EXPECT_NE(printed.find(",.htmllx_detail_39{"), std::string::npos);
    // 40 bands and a vertical line, 7 + 3 classes of one look, 2 of another,
    // a look's own class.
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[@key]/selector)"), "54");
    // c3 is written in rows 3, 10, 17, 24, 31 and 38 but listed once, also when it returns after
    // the rules have moved into the document.
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[@key]/selector[.=\".c3\"])"), "1");
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[@key]/selector[.=\".c\u00E9\"])"), "1");
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[1]/selector[.=\".htmllx_vr1_0\"]/preceding-sibling::selector)"),
              "21");
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule[1]/selector[last()])"), ".htmllx_detail_39");
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[selector=\".c91\"])"), "2");  // its look's and its place
}

// Each declaration on c1 tests one effect: the empty color drops the generated one, cursor
// replaces it, and letter-spacing is added. The form name supplies the prefix "orders".
const char16_t* const kTemplate =
    u"<form name=\"orders_dataForm\">"
    u"<input name=\"c1\" type=\"text\" style=\"color:;cursor:wait;letter-spacing:2px\"/>"
    u"<div id=\"placed\" style=\"left:0\"/>"
    u"</form>";

TEST(XhtmlStyles, TemplateDeclarationsOverrideSuppressAndExtend) {
    LXXML engine;
    LXXHTMLTemplateParser parser(&engine);
    ASSERT_EQ(parser.LoadText(kTemplate), xhOk);
    Writer x(0, 0, &parser);
    CellStyle s = Look(1);
    s.cursor = 4;
    // The parser remembers which control is current, and the writer takes template data for that
    // one, so this call must come before the control is written.
    parser.SetCurrentControl(u"c1", true, 0);
    x.w->InputText(0, u"c1", 0, 0, nullptr, nullptr, &s, nullptr);
    // The look rule of this control is keyed by the control's name, so the changes from the
    // template stay with c1.
    const std::string rule = "/Stylesheet/rule[@key=\"c1\"]/declarations/";
    EXPECT_EQ(x.QueryStyles("count(" + rule + "color)"), "0");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "cursor)"), "wait");
    // Declarations the template adds come after the generated ones.
    EXPECT_EQ(x.QueryStyles("name(" + rule + "*[last()])"), "letter-spacing");
    EXPECT_EQ(x.QueryStyles("string(" + rule + "font)"), "10pt Arial");

    // A control the template places is named by id, its rule found by id.
    parser.SetCurrentControl(u"placed", false, 0);
    CellStyle p = Look(2);
    x.w->DivBegin(u"placed", nullptr, &p, nullptr, nullptr);
    EXPECT_EQ(x.QueryStyles("string(/Stylesheet/rule/selector[.=\"#placed\"])"), "#placed");
    EXPECT_EQ(x.QueryStyles("count(/Stylesheet/rule[@key=\"placed\"])"), "0");
    EXPECT_EQ(x.Page(), "<div><input type=\"text\" name=\"c1\" class=\"c1\"/><div id=\"placed\"/></div>\n");
    // Band names carry the template's prefix.
    x.w->BandBegin(3, nullptr, nullptr, u"header", nullptr, 0);
    // BandBegin itself makes the band the parser's current control, joining the prefix, the band
    // name and the number.
    EXPECT_EQ(parser.CurrentName(), u"orders_header_3");
}

}  // namespace
