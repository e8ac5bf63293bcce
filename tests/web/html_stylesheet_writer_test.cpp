// The style-sheet HTML writers: one class per look, class names, colours,
// tab indexes, positions in STYLE attributes or Netscape 4 layers, the
// BUTTON element and the report's fine units while a 4.0 writer lives.
#include <gtest/gtest.h>

#include <string>

#include "core/instance.h"
#include "platform/shr/text16.h"
#include "web/html_writer_support.h"
#include "web/html_stylesheet_writer.h"
#include "web/text_renderer.h"
#include "xml/xml_test_support.h"

namespace {

std::string Page(HtmlDialectWriter& w) { return AssembledPage(w); }

// A colour keeps red in its low byte, so 0x0000FF comes out as COLOR:#ff0000. The view's copy adds
// no terminator, which means Reset must run first and the font must be shorter than the array.
CellStyle Styled(uint32_t id, const char16_t* font) {
    CellStyle s;
    s.Reset();
    s.styleId = id;
    std::u16string_view f(font);
    f.copy(s.font, f.size());
    s.textColor = 0x0000FF;
    s.backColor = 0xFFFFFF;
    return s;
}

// A class is named after the control, with the underscore turned into a hyphen, plus the style id
// in hex: my_ctl and 0x1A give my-ctl1A. The ID of the STYLE element keeps my_ctl unchanged.
TEST(HtmlStyleSheet, OneClassPerLookAndItsName) {
    LXHTML32WithStyleSheet w(nullptr, u"my_ctl", 1, 0, 0);
    CellStyle a = Styled(0x1A, u"10pt Arial");
    CellStyle b = Styled(0x2B, u"10pt Arial");
    b.widthSet = 1;  // not part of the look
    // Written negated as TABINDEX=-32766, whereas the 5 of c below is written as it stands.
    b.tabIndex = 32766;
    CellStyle c = Styled(0x3C, u"10pt Arial");
    c.italic = 1;
    c.tabIndex = 5;
    // The order matters: a is seen first and gives the class its name, so b, which looks the same,
    // takes over a's name.
    w.CellBegin(nullptr, &a, 1, 1, 0, false);
    w.CellBegin(nullptr, &b, 1, 1, 0, false);
    w.InputText(0, nullptr, u"t", 0, 0, nullptr, nullptr, &b, nullptr, nullptr);
    w.HorizontalRule(&c);
    EXPECT_EQ(text16::ToUtf8(a.className), "my-ctl1A");
    EXPECT_EQ(text16::ToUtf8(b.className), "my-ctl1A");
    // The writer changes the caller's style: b came in as 0x2B and leaves with the id of the class
    // it shares.
    EXPECT_EQ(b.styleId, 0x1Au);
    EXPECT_EQ(text16::ToUtf8(c.className), "my-ctl3C");
    // The sheet comes before the tags although its rules are only known once the tags are written.
    // Two rules serve three styles, in order of first use.
    EXPECT_EQ(Page(w),
              "<STYLE ID=\"my_ctl_stylesheet\" TYPE=\"text/css\">\r\n<!--\r\n"
              ".my-ctl1A{;background-color:#ffffff; width:100%;COLOR:#ff0000;FONT:10pt Arial;FONT-STYLE:normal"
              ";FONT-WEIGHT:normal;TEXT-DECORATION:none;TEXT-ALIGN:left}\r\n"
              ".my-ctl3C{;background-color:#ffffff; width:100%;COLOR:#ff0000;FONT:10pt Arial;FONT-STYLE:italic"
              ";FONT-WEIGHT:normal;TEXT-DECORATION:none;TEXT-ALIGN:left}\r\n"
              "-->\r\n</STYLE>\r\n\r\n"
              "<TD CLASS=my-ctl1A><TD CLASS=my-ctl1A>"
              "<INPUT TYPE=\"text\" NAME=\"t\"  CLASS=my-ctl1A TABINDEX=-32766>"
              "<hr CLASS=my-ctl3C TABINDEX=5>\r\n");
}

// Both writers get the same two styles, so differences between the pages come only from the
// browser flags given to the constructor.
TEST(HtmlStyleSheet, FontsBordersAndCursorsByBrowser) {
    LXHTML32WithStyleSheet ie(nullptr, u"c", 1, 0, 0);
    LXHTML32WithStyleSheet ns(nullptr, u"c", 0, 1, 0);
    for (LXHTML32WithStyleSheet* w : {&ie, &ns}) {
        w->SetBrowserVersion(6);
        CellStyle s = Styled(1, u"10pt Arial");
        // Takes precedence over the white backColor set by Styled: the first writer says
        // transparent, the second leaves the background out.
        s.transparent = 1;
        s.fontWeight = 700;
        s.underline = 1;
        s.alignment = 2;
        s.borderStyle = 5;
        s.borderWidthKind = 1;
        s.borderColor = 0x000080;
        s.wordBreak = 1;
        s.overflow = 2;
        s.cursor = 16;
        w->SpanBegin(nullptr, &s, nullptr, nullptr);
        // With colorOnly set the rule shrinks to its colour. The background 0xFFFFFFFF adds no
        // declaration, and the empty font adds none either.
        CellStyle plain = Styled(2, u"");
        plain.colorOnly = 1;
        plain.backColor = 0xFFFFFFFFu;
        plain.textColor = 0x4000000;
        w->SpanBegin(nullptr, &plain, nullptr, nullptr);
    }
    // The part both browsers share, traced from the numbers above: weight 700 is bold, alignment 2
    // center, border style 5 inset, width kind 1 thin, cursor 16 wait, and border colour 0x000080
    // turns into #800000.
    const std::string tail =
        ";FONT-STYLE:normal;FONT-WEIGHT:bold;TEXT-DECORATION:underline;TEXT-ALIGN:center;BORDER-STYLE:inset"
        ";BORDER-WIDTH:thin;BORDER-COLOR:#800000;WORD-BREAK:break-all;cursor:wait}\r\n";
    // The page of this writer is assembled twice, so Assemble must leave the collected rules in
    // place.
    EXPECT_NE(Page(ie).find(".c1{;background-color:transparent;OVERFLOW:hidden;COLOR:#ff0000;FONT:10pt Arial" + tail),
              std::string::npos);
    EXPECT_NE(Page(ie).find(".c2{;COLOR:buttonface}"), std::string::npos);
    const std::string nsPage = Page(ns);
    // This writer splits the font text at the blank after the size: 10pt Arial becomes a font-size
    // and a font-family, where the other one writes a single FONT.
    EXPECT_NE(nsPage.find(".c1{;OVERFLOW:hidden;COLOR:#ff0000;font-size:10pt;font-family:Arial" + tail),
              std::string::npos)
        << nsPage;
    // Other browsers get system colours resolved (button face of the classic scheme).
    EXPECT_NE(nsPage.find(".c2{;COLOR:#d4d0c8}"), std::string::npos) << nsPage;
}

// Plain colours print their three low bytes in reverse, so 0x0A0B0C gives #0c0b0a. Mind the digit
// count: 0x8000000D has eight digits and is treated as plain, giving #0d0000, while 0x800000D has
// seven and names a system colour. System colours are written by name when msie is set and as
// resolved values otherwise.
TEST(HtmlStyleSheet, ColorsAsText) {
    struct Case {
        uint32_t color;
        int msie;
        const char* text;
    } cases[] = {
        {0x0A0B0C, 1, "#0c0b0a"},  {0x8000000D, 1, "#0d0000"}, {0x800000D, 1, "highlight"},
        {0x800000D, 0, "#0a246a"}, {0x40000000, 1, "window"},  {0x40000000, 0, "#ffffff"},
        {0x4000000, 0, "#d4d0c8"}, {0x2000000, 1, "windowtext"},
        {0x8000080, 1, "#0000ff"}, {0x8000081, 0, "#ff0000"},  {0x8000083, 0, "#800080"},
        {0x8000090, 0, "#ffffff"},
    };
    for (const Case& c : cases) {
        LXHTML32WithStyleSheet w(nullptr, u"c", c.msie, !c.msie, 0);
        char16_t out[64];
        w.FormatColor(c.color, out);
        EXPECT_EQ(text16::ToUtf8(out), c.text) << std::hex << c.color;
    }
}

// Unit 1 means pixels. The other units tested here are read as thousandths of an inch and padded
// to three decimals, so 12 becomes 0.012in and 1250 becomes 1.250in.
TEST(Html40, LengthsInPixelsAndInches) {
    EXPECT_EQ(text16::ToUtf8(FormatLength(12, 1)), "12px");
    EXPECT_EQ(text16::ToUtf8(FormatLength(12, 2)), "0.012in");
    EXPECT_EQ(text16::ToUtf8(FormatLength(1250, 0)), "1.250in");
    EXPECT_EQ(text16::ToUtf8(FormatLength(5, 3)), "0.005in");
}

TEST(Html40, PositionsInStyleOrNetscapeLayers) {
    for (int version : {4, 6}) {
        LXHTML40 w(nullptr, u"c", 0, 1, 0);
        w.SetBrowserVersion(version);
        CellStyle s = Styled(1, u"10pt Arial");
        s.x = 12;
        s.y = 3;
        s.width = 50;
        s.height = 20;
        s.collapseBorders = 1;
        // The same style is used twice on purpose: both tags share class c1, but version 4 still
        // needs a separate layer for each of them.
        w.DivBegin(nullptr, &s, u"d1");
        w.DivBegin(nullptr, &s, u"d2");
        const std::string page = Page(w);
        // The declarations are the same in both versions; only the place they are written to
        // differs, a layer rule or the STYLE attribute.
        const std::string decl =
            "position:absolute; left:12px; top:3px; width:50px; height:20px; border-collapse:collapse";
        if (version == 4) {
            // One layer rule per styled tag, its name in an unquoted ID, no STYLE and no ID of the caller.
            size_t first = page.find("#layer");
            ASSERT_NE(first, std::string::npos);
            EXPECT_NE(page.find("#layer", first + 1), std::string::npos);
            EXPECT_NE(page.find(" {" + decl + "}\r\n"), std::string::npos) << page;
            EXPECT_NE(page.find("<DIV CLASS=c1 ID=layer"), std::string::npos) << page;
            EXPECT_EQ(page.find("STYLE=\""), std::string::npos);
            EXPECT_EQ(page.find("d1"), std::string::npos);
        } else {
            EXPECT_NE(page.find("<DIV ID=\"d1\" CLASS=c1 STYLE=\"" + decl + "\">\r\n"), std::string::npos) << page;
            EXPECT_EQ(page.find("#layer"), std::string::npos);
        }
    }
}

// The button is written as a BUTTON around a DIV that holds its text. The text is escaped both in
// VALUE and in the content, and the events text follows DISABLED unchanged.
TEST(Html40, ButtonsAndFieldsets) {
    LXHTML40 w(nullptr, u"c", 1, 0, 0);
    w.SetBrowserVersion(6);
    // No x or y is set, so the button's STYLE has no left or top, while its content is placed at 0
    // explicitly.
    CellStyle s = Styled(7, u"");
    s.enabled = 0;
    s.width = 80;
    s.height = 25;
    char16_t events[] = u" onclick=\"go()\"";
    w.Button(u"b", u"<Save>", nullptr, events, &s, nullptr);
    // A null style gives a bare tag: FIELDSET carries only its ID, and LEGEND has no attributes.
    w.FieldsetBegin(nullptr, nullptr, u"f");
    w.LegendBegin(nullptr, nullptr, nullptr);
    w.LegendEnd();
    w.FieldsetEnd();
    const std::string page = Page(w);
    // The search text stops after CLASS=c because the content has a class of its own whose number
    // is not fixed here. Its size is checked below: 80 by 25 less five gives 75 by 20.
    EXPECT_NE(page.find("<BUTTON TYPE=\"button\" NAME=\"b\"  VALUE=\"&lt;Save&gt;\" CLASS=c7 STYLE=\"position:absolute;"
                        " width:80px; height:25px\" DISABLED onclick=\"go()\"><DIV CLASS=c"),
              std::string::npos)
        << page;
    // The content is five pixels smaller, at the top left, transparent.
    EXPECT_NE(page.find("STYLE=\"position:absolute; left:0px; top:0px; width:75px; height:20px\">\r\n&lt;Save&gt;"
                        "</DIV>\r\n</BUTTON><FIELDSET ID=\"f\">\r\n<LEGEND>\r\n</LEGEND>\r\n</FIELDSET>\r\n"),
              std::string::npos)
        << page;
}

TEST(Html40, FineUnitsWhileTheWriterLives) {
    // This test needs a real report, since the writer changes the resolution stored in its
    // instance. The report is declared outside the inner block and so outlives the writer.
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\n");
    ASSERT_NE(r.instance, nullptr);
    const int16_t x = r.instance->pixelsPerInchX, y = r.instance->pixelsPerInchY;
    {
        // At 1000 pixels per inch one unit is a thousandth of an inch. The constructor switches
        // the report over, for the screen resolution as well.
        LXHTML40 w(r.instance, u"c", 1, 0, 0);
        EXPECT_EQ(r.instance->pixelsPerInchX, 1000);
        EXPECT_EQ(r.instance->screenPixelsPerInchY, 1000);
        w.EndFineUnits();
        EXPECT_EQ(r.instance->pixelsPerInchX, x);
        // Fine units are switched on again so that the writer is destroyed while they are active.
        // The checks after the block then show that the destructor restores the first values and
        // not 1000.
        w.BeginFineUnits();
        EXPECT_EQ(r.instance->pixelsPerInchY, 1000);
    }
    EXPECT_EQ(r.instance->pixelsPerInchX, x);
    EXPECT_EQ(r.instance->pixelsPerInchY, y);
}

}  // namespace
