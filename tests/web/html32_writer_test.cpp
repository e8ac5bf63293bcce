// The HTML 3.2 dialect writer: tag text, disabled controls, script blocks
// and their merging, and the order in which the page is assembled.
#include <gtest/gtest.h>

#include <string>

#include "platform/shr/text16.h"
#include "web/html_writer_support.h"
#include "web/html32_writer.h"
#include "web/text_renderer.h"

namespace {

std::string Page(HtmlDialectWriter& w) { return AssembledPage(w); }

CellStyle Fresh() {
    CellStyle s;
    s.Reset();
    return s;
}

TEST(Html32Writer, ScriptBlocksOfOneTagMerge) {
    LXHTML32 w(1, 0, 0);
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"a();");
    w.ScriptEnd();
    // Language and placement match the block just ended, so the text joins the same element.
    // Nothing is put between the texts: "a();" and "b();" come out as "a();b();", so each script
    // has to bring its own separator.
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"b();");
    w.ScriptEnd();
    w.WriteMarkup(u"<P>body</P>");
    EXPECT_EQ(Page(w), "<SCRIPT LANGUAGE=\"JavaScript\">\r\na();b();</SCRIPT>\r\n<P>body</P>");
}

TEST(Html32Writer, ScriptTagsOfOtherCaseShareOneElement) {
    LXHTML32 w(1, 0, 0);
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"a();");
    w.ScriptEnd();
    // Language names are compared without regard to case, and the element keeps the first
    // spelling. VBScript differs in more than case and so gets an element of its own.
    w.ScriptBegin(u"javascript", nullptr);
    w.WriteScript(u"b();");
    w.ScriptEnd();
    w.ScriptBegin(u"VBScript", nullptr);
    w.WriteScript(u"c");
    w.ScriptEnd();
    EXPECT_EQ(Page(w),
              "<SCRIPT LANGUAGE=\"JavaScript\">\r\na();b();</SCRIPT>\r\n"
              "<SCRIPT LANGUAGE=\"VBScript\">\r\nc</SCRIPT>\r\n");
}

TEST(Html32Writer, PlacementChangeStartsANewBlock) {
    LXHTML32 w(1, 0, 0);
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"head1;");
    w.ScriptEnd();
    // The setter returns the placement it replaces; kScriptHead here shows where a new writer puts
    // its scripts until told otherwise.
    EXPECT_EQ(w.SetScriptPlacement(kScriptTail), kScriptHead);
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"tail;");
    w.ScriptEnd();
    EXPECT_EQ(w.SetScriptPlacement(kScriptHead), kScriptTail);
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"head2;");
    w.ScriptEnd();
    w.SetScriptPlacement(kScriptInline);
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"inline;");
    w.ScriptEnd();
    // The second head block is a block of its own, written in the same
    // element as the first because the tags are equal.
    EXPECT_EQ(Page(w),
              "<SCRIPT LANGUAGE=\"JavaScript\">\r\nhead1;head2;</SCRIPT>\r\n"
              "<SCRIPT LANGUAGE=\"JavaScript\">\r\ninline;</SCRIPT>\r\n"
              "<SCRIPT LANGUAGE=\"JavaScript\">\r\ntail;</SCRIPT>\r\n");
}

TEST(Html32Writer, AssembleOrderAndPrefixes) {
    LXHTML32 empty(0, 0, 0);
    empty.WriteMarkup(u"<P>only</P>");
    EXPECT_EQ(Page(empty), "<P>only</P>");

    LXHTML32 w(0, 0, 0);
    // With true the text goes in front of what the prefix already holds: A, then B with true,
    // gives "BA". Suffix texts added with false follow one another as "YZ", and a null text adds
    // nothing.
    w.AddToPrefix(u"A", false);
    w.AddToPrefix(u"B", true);
    w.AddToSuffix(u"Y", false);
    w.AddToSuffix(u"Z", false);
    w.AddToPrefix(nullptr, true);
    // The tail script is begun before the head script to show that placement, not call order,
    // decides: head scripts, prefix, body, suffix, tail scripts.
    w.SetScriptPlacement(kScriptTail);
    w.ScriptBegin(u"JavaScript", u"lib.js");
    w.ScriptEnd();
    w.SetScriptPlacement(kScriptHead);
    w.ScriptBegin(u"JavaScript", nullptr);
    w.WriteScript(u"h");
    w.ScriptEnd();
    w.LineBreak();
    EXPECT_EQ(Page(w),
              "<SCRIPT LANGUAGE=\"JavaScript\">\r\nh</SCRIPT>\r\nBA<BR>YZ"
              "<SCRIPT LANGUAGE=\"JavaScript\" SRC=\"lib.js\">\r\n</SCRIPT>\r\n");
}

TEST(Html32Writer, TablesAndCells) {
    LXHTML32 w(1, 0, 0);
    CellStyle s = Fresh();
    // A spacing, padding or width of -1 leaves its attribute out, while a spacing of 0 is a value:
    // this table gets CELLSPACING=0, the next one, with -1, none.
    w.TableBegin(true, &s, -1, 0, 0, 2, -1, 5, nullptr);
    w.TableBegin(false, nullptr, 1, 0, -1, -1, 300, 0, nullptr);
    s.alignment = 1;
    s.verticalAlign = 3;
    // Spans of 1 and widths of 0 are left out, so this cell writes COLSPAN=2 but no ROWSPAN. The
    // style also reports back: widthSet is 1 after this width of 40, but 0 for t, used with width
    // 0.
    w.CellBegin(nullptr, &s, 2, 1, 40, true);
    w.CellEnd();
    CellStyle t = Fresh();
    w.CellBegin(u" X", &t, 1, 3, 0, false);
    // Browsers centre TH and make it bold by default, so the header cell spells out left alignment
    // and normal weight where the plain cell with the same style writes neither.
    w.HeaderCellBegin(nullptr, &t, 1, 1, 0);
    EXPECT_EQ(t.widthSet, 0);
    EXPECT_EQ(s.widthSet, 1);
    EXPECT_EQ(Page(w),
              "<TABLE CELLSPACING=0 CELLPADDING=2 BORDER>\r\n"
              "<TABLE BORDER=1 RULES=ALL WIDTH=300>\r\n"
              "<TD NOWRAP STYLE=\"text-align:right\" VALIGN=TOP COLSPAN=2 WIDTH=40></TD>"
              "<TD ROWSPAN=3 X><TH STYLE=\"text-align:left;font-weight:normal\">");
}

TEST(Html32Writer, DisabledButtonsByBrowser) {
    struct Case {
        int msie, netscape, version;
        const char* page;
        bool eventsKept;
    } cases[] = {
        {1, 0, 3, "<INPUT TYPE=\"button\" NAME=\"b\"  VALUE=\"Go &amp; see\">", false},
        {1, 0, 4, "<INPUT TYPE=\"button\" NAME=\"b\"  VALUE=\"Go &amp; see\" DISABLED onClick=\"f()\">", true},
        {0, 1, 4, "<INPUT TYPE=\"button\" NAME=\"b\"  VALUE=\"Go &amp; see\">", false},
        {0, 1, 6, "<INPUT TYPE=\"button\" NAME=\"b\"  VALUE=\"Go &amp; see\" DISABLED onClick=\"f()\">", true},
    };
    for (const Case& c : cases) {
        LXHTML32 w(c.msie, c.netscape, 0);
        w.SetBrowserVersion(c.version);
        CellStyle s = Fresh();
        s.enabled = 0;
        // InputButton empties this buffer in place where the page gets no DISABLED attribute, here
        // for MSIE 3 and Netscape 4, so the button loses its handler instead. The array must be
        // writable and is filled anew for each case.
        char16_t events[] = u" onClick=\"f()\"";
        w.InputButton(u"b", u"Go & see", events, &s, nullptr);
        EXPECT_EQ(Page(w), c.page);
        EXPECT_EQ(events[0] != 0, c.eventsKept);
    }
}

TEST(Html32Writer, ControlsEscapeTheirValues) {
    LXHTML32 w(1, 0, 0);
    w.InputHidden(u"ctl_context", u"\"><script>x</script>\\", nullptr, nullptr, false, nullptr);
    // This disabled checkbox carries DISABLED but not the onClick text passed in, unlike the
    // button above, which keeps its events beside DISABLED.
    w.InputCheckbox(u"c", u"Y", true, u" onClick=\"g()\"", 3, true, u"X", nullptr);
    w.Option(u"a\"b", true);
    w.SelectBegin(u"s", nullptr, nullptr, nullptr, nullptr);
    w.TextAreaBegin(u"t", 2, 0, false, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Page(w),
              "<INPUT TYPE=\"hidden\" NAME=\"ctl_context\"  VALUE=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\\\">"
              "<INPUT TYPE=\"checkbox\" NAME=\"c\"  CHECKED VALUE=\"Y\" TABINDEX=3"
              " DISABLED X>"
              "<OPTION VALUE=\"a&quot;b\" SELECTED><SELECT NAME=\"s\"  >"
              "    <TEXTAREA NAME=\"t\"  ROWS=2 WRAP=\"off\">");
}

TEST(Html32Writer, LinksFromDataStayWebLinks) {
    LXHTML32 w(1, 0, 0);
    w.AnchorBegin(u"n\"x", u"javascript:alert(1)", u"_top", nullptr, nullptr);
    w.AnchorEnd();
    w.AnchorBegin(u"m", u"list.html?a=\"1\"", nullptr, nullptr, u"CLASS=k");
    // The scheme is matched whatever its case. A javascript: address becomes "#" in a link but an
    // empty string in ACTION and SRC, while a relative one such as list.html is kept with its
    // quotes escaped.
    w.FormBegin(u"f", u"POST", u"JAVASCRIPT:evil()", nullptr);
    CellStyle s = Fresh();
    char16_t events[] = u"";
    w.PictureButton(u"p", u"javascript:x()", u"alt", events, &s, nullptr);
    EXPECT_EQ(Page(w),
              "<A HREF=\"#\" NAME=\"n&quot;x\" TARGET= \"_top\"></A>"
              "<A HREF=\"list.html?a=&quot;1&quot;\" NAME=\"m\"  CLASS=k>"
              "<FORM  NAME=\"f\" METHOD=\"POST\" ACTION=\"\">\r\n"
              "<INPUT TYPE=\"image\" NAME=\"p\"  SRC=\"\" ALT=\"alt\">");
    EXPECT_EQ(s.borderStyle, 7);
}

}  // namespace
