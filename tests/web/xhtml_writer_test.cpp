// The XHTML writer's page document: attribute text, the elements of the page
// constructs, scripts inline, the text section, markup fragments, and values
// that must show as themselves (read back by xmllint from the written page).
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "platform/shr/services.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/page_writers.h"
#include "web/text_renderer.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"
#include "web/xhtml_test_support.h"
#include "xml/xml_test_support.h"

namespace {

using xml_test::TempFile;
using xml_test::WellFormed;
using xml_test::XPath;
using xhtml_test::Writer;

// Installs itself as the diagnostic service for as long as it lives, so a test can read what would
// have been shown. The destructor sets the service back to null; without that, the service pointer
// would outlast this stack object. Active answers 1, and ShowWarning drops its first argument and
// keeps the text as UTF-8.
struct Diagnostics final : shDiagnosticService {
    Diagnostics() { shSetService(shServiceDiagnostic, this); }
    ~Diagnostics() { shSetService(shServiceDiagnostic, nullptr); }
    int32_t Active() override { return 1; }
    void ShowWarning(const char16_t*, const char16_t* text) override { shown.push_back(text16::ToUtf8(text)); }
    std::vector<std::string> shown;
};

// Goes through Reset first, so a test sets just the fields it is about and the rest have defined
// values.
CellStyle Plain() {
    CellStyle s;
    s.Reset();
    return s;
}

// The rules shown by the cases: names come out in lower case, a name without "=" gets itself as
// its value, and a quote inside an unquoted value belongs to the value. A name that XML does not
// allow is dropped together with its value, so "a<b=1 ok=2" leaves ok alone. A name given twice
// keeps the later value: "x=1 X=2" gives x="2".
TEST(XhtmlAttributeText, NamesValuesAndQuotes) {
    struct Case {
        const char16_t* text;
        const char* expected;  // the element as serialised
    } cases[] = {
        {u"a=1 B='x y' readonly", "<e a=\"1\" b=\"x y\" readonly=\"readonly\"/>"},
        {u"  x =  \"q r\"  y", "<e x=\"q r\" y=\"y\"/>"},
        {u"onclick=\"{f('a');}\"", "<e onclick=\"{f('a');}\"/>"},
        {u"c=d\"e", "<e c=\"d&quot;e\"/>"},
        {u"t=\"open", "<e t=\"open\"/>"},
        {u"a<b=1 ok=2", "<e ok=\"2\"/>"},
        {u"=5 k=v", "<e k=\"v\"/>"},
        {u"v='a & b <c>'", "<e v=\"a &amp; b &lt;c&gt;\"/>"},
        {u"", "<e/>"},
        // Names and values beyond ASCII, control characters, values longer
        // than the room of the one before.
        {u"\u00C9t\u00C9=\u00E9 \u00C4", "<e \u00e9t\u00e9=\"\u00e9\" \u00e4=\"\u00e4\"/>"},
        {u"a\u0001=1 b=x\u0002y", "<e b=\"x\uFFFDy\"/>"},
        {u"LONG='0123456789012345678901234567890123456789' s=1 l='\U0001F600 and more text after it'",
         "<e long=\"0123456789012345678901234567890123456789\" s=\"1\" l=\"\U0001F600 and more text after it\"/>"},
        {u"x=1 X=2", "<e x=\"2\"/>"},
    };
    // Quoted values of every length up to twice four characters with the
    // other quote inside, so that the closing quote falls anywhere in a
    // group of four; and one left open to the end.
    std::vector<std::pair<std::u16string, std::string>> quoted;
    // Lengths 0 to 8 put the closing quote at each offset in a group of four, twice over. From
    // length 3 on, the other quote stands in the middle: length 5 gives vv"vv for the
    // single-quoted value and ww'ww for the double-quoted one.
    for (size_t length = 0; length < 9; ++length) {
        std::u16string single(length, u'v'), twice(length, u'w');
        std::string twiceOut(length, 'w');
        if (length > 2) {
            single[length / 2] = u'"';
            twice[length / 2] = u'\'';
            twiceOut[length / 2] = '\'';
        }
        std::string singleOut = text16::ToUtf8(single);
        // The search starts again from the front after each replacement; it ends because &quot;
        // holds no quote character itself.
        for (size_t at; (at = singleOut.find('"')) != std::string::npos;) singleOut.replace(at, 1, "&quot;");
        // z=1 after the second quoted value shows that reading resumed just behind the closing
        // quote. The value of c has no closing quote, so it must run to the end of the text.
        quoted.push_back({u"a=\"" + twice + u"\" b='" + single + u"' z=1 c=\"open" + twice,
                          "<e a=\"" + twiceOut + "\" b=\"" + singleOut + "\" z=\"1\" c=\"open" + twiceOut + "\"/>"});
    }
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The cases hold bare pointers into the strings of quoted. That vector must not grow or change
    // from here on, and the loop must bind by reference: a copied pair would die at the end of its
    // turn and leave the pointers dangling.
    for (const auto& [text, expected] : quoted) all.push_back({text.c_str(), expected.c_str()});
    for (const Case& c : all) {
        SCOPED_TRACE(text16::ToUtf8(c.text));
        // Set as read, and read into pairs that are then set: the same.
        std::string made[2];
        // Way 0 sets the attributes while reading the text; way 1 reads them into pairs first and
        // sets those. Both start from a new document with a bare root, so attributes of one way
        // cannot hide a miss in the other.
        for (int way = 0; way < 2; ++way) {
            LXXML doc;
            xmlNode* root = nullptr;
            ASSERT_EQ(doc.CreateDocument(u"", u"e", u"", u"", u"", &root), xmlOk);
            if (way == 0) {
                EXPECT_EQ(ParseAttributeText(root, c.text), xhOk);
            } else {
                XhtmlAttributePairs pairs;
                ParseAttributePairs(c.text, &pairs);
                EXPECT_EQ(SetAttributePairs(root, pairs), xhOk);
            }
            std::u16string text;
            ASSERT_EQ(doc.SaveToText(false, u"", &text), xmlOk);
            made[way] = text16::ToUtf8(text);
        }
        // The saved text ends in a line feed after the root element, which the expected strings
        // leave out.
        EXPECT_EQ(made[0], text16::ToUtf8(text16::FromUtf8(std::string(c.expected))) + "\n");
        EXPECT_EQ(made[1], made[0]);
    }
}

// Making the page document again on a writer that has one replaces it: the constructor's plain div
// is gone from the form's text. The first flag asks for the form attributes, the second puts them
// on a div instead of a form, and a null name is written as an empty one.
TEST(XhtmlWriter, RootsAnchorsAndTables) {
    Writer form;
    ASSERT_EQ(form.w->CreatePageDocument(true, false, u"f1"), xhOk);
    EXPECT_EQ(form.Page(), "<form name=\"f1\" method=\"\" action=\"\" onsubmit=\"{return false;}\"/>\n");
    ASSERT_EQ(form.w->CreatePageDocument(true, true, nullptr), xhOk);
    EXPECT_EQ(form.Page(), "<div name=\"\" method=\"\" action=\"\" onsubmit=\"{return false;}\"/>\n");

    Writer x;
    x.w->AnchorBegin(u"ctl", u"page.html?a=1&b=2", u"_top", u"title=t", nullptr);
    x.w->AnchorEnd();
    // The leading blank and the mixed case are the point here: the script address must still be
    // recognised, and its href becomes "#". The null name gives name="", without the "_a" that
    // "ctl" got above.
    x.w->AnchorBegin(nullptr, u" JavaScript:alert(1)", nullptr, nullptr, nullptr);
    x.w->AnchorEnd();
    // The border comes from two arguments. True gives border="border" even though the number is 0;
    // with false, 0 gives border="0" and -1 gives no border at all. Likewise -1 for spacing,
    // padding and width leaves those attributes out.
    x.w->TableBegin(true, nullptr, 0, 0, -1, -1, -1, nullptr);
    x.w->TableEnd();
    x.w->TableBegin(false, nullptr, 0, 0, 2, 3, 500, u"t2");
    x.w->TableEnd();
    x.w->TableBegin(false, nullptr, -1, 0, -1, -1, -1, nullptr);
    x.w->TableEnd();
    EXPECT_EQ(x.Page(),
              "<div><a href=\"page.html?a=1&amp;b=2\" name=\"ctl_a\" target=\"_top\" title=\"t\"/>"
              "<a href=\"#\" name=\"\"/>"
              "<table border=\"border\"/>"
              "<table id=\"t2\" cellspacing=\"2\" cellpadding=\"3\" border=\"0\" width=\"500\"/>"
              "<table/></div>\n");
}

TEST(XhtmlWriter, InputsAndSelects) {
    Writer x;
    x.w->InputCheckbox(u"cb", u"Y", true, u"onclick=go()", 3, false, nullptr);
    // The true flag replaces the caller's onclick with one that returns false, so go() must not
    // appear. A null value is still written as value="", while tab index -1 is left out.
    x.w->InputRadio(u"rb", nullptr, false, u"onclick=go()", -1, true, u"class=r");
    x.w->InputHidden(u"h", nullptr, nullptr, nullptr);
    x.w->InputPassword(u"p", 10, 0, nullptr, nullptr, nullptr, nullptr);
    x.w->SelectBegin(u"s", nullptr, nullptr, nullptr);
    // Options have separate flags: the first marks the option as selected, the second marks it
    // with notinoption="true", which the XSLT generator reads for values outside the list. Begin
    // and End calls must pair up, or the next element would land inside the open one.
    x.w->OptionBegin(u"1", true, false);
    x.w->AddText(u"one");
    x.w->OptionEnd();
    x.w->OptionBegin(u"9", false, true);
    x.w->OptionEnd();
    x.w->SelectEnd();
    x.w->TextAreaBegin(u"ta", 3, 20, false, nullptr, nullptr, nullptr);
    x.w->TextAreaEnd();
    x.w->LineBreak();
    EXPECT_EQ(x.Page(),
              "<div><input type=\"checkbox\" name=\"cb\" checked=\"checked\" value=\"Y\" tabindex=\"3\""
              " onclick=\"go()\"/>"
              "<input type=\"radio\" name=\"rb\" value=\"\" onclick=\"{return false;}\" class=\"r\"/>"
              "<input type=\"hidden\" name=\"h\" value=\"\"/>"
              "<input type=\"password\" name=\"p\" size=\"10\"/>"
              "<select name=\"s\"><option value=\"1\" selected=\"selected\">one</option>"
              "<option value=\"9\" notinoption=\"true\"/></select>"
              "<textarea name=\"ta\" rows=\"3\" cols=\"20\" wrap=\"off\"/><br/></div>\n");
}

TEST(XhtmlWriter, InlineScriptIsCommentedCdataThatNothingBreaks) {
    Writer x;
    x.w->ScriptBegin(u"text/javascript", nullptr, u"s1");
    const std::u16string script = u"var a = ']]>'; var b = '</script><b>&amp;';";
    x.w->ScriptEnd(script.c_str(), nullptr, false);
    xmlNode* element = x.w->GetLastWritten();
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->children, nullptr);
    EXPECT_EQ(element->children->type, XML_TEXT_NODE);
    EXPECT_EQ(DomValue(element->children), u"/*");
    EXPECT_EQ(element->children->next->type, XML_CDATA_SECTION_NODE);
    EXPECT_EQ(element->last->type, XML_CDATA_SECTION_NODE);
    EXPECT_TRUE(DomValue(element->last).ends_with(u"//"));
    // Read back by a real parser: the script text is the text written, with
    // the closing tag's slash escaped as JavaScript reads it alike.
    EXPECT_EQ(x.Query("string(//script)"),
              "/**/var a = ']]>'; var b = '<\\/script><b>&amp;';//");
    EXPECT_EQ(x.Query("count(//b)"), "0");
    // Had the script gone into one section as it is, the page would hold its "]]>'" in one piece
    // and the XML would end the section there.
    EXPECT_EQ(x.Page().find("]]>'"), std::string::npos);
}

TEST(XhtmlWriter, ValuesShowAsThemselves) {
    // One value with the characters that matter in text, attributes, CDATA and scripts. Its
    // "&amp;" must come back as those five characters, which shows that existing escapes are
    // escaped again and not taken as done.
    const std::u16string value = u"R&D ]]> </script> &amp; <b>x</b> \"q\"";
    Writer x;
    CellStyle style = Plain();
    x.w->DivBegin(u"c1", u"title='t'", &style, nullptr, u"d1");
    x.w->AddText(value.c_str());
    x.w->DivEnd();
    x.w->InputText(0, u"t1", 0, 0, value.c_str(), nullptr, nullptr, nullptr);
    x.w->OptionBegin(value.c_str(), false, false);
    x.w->OptionEnd();
    // XML forbids "--" inside a comment. Query first expects the page to be well-formed, so the
    // queries below also fail if this comment is written as given.
    x.w->Comment(u"a -- b");
    // XML 1.0 has no way to write the character 7, not even as a reference, so U+FFFD takes its
    // place; its UTF-8 bytes are EF BF BD.
    x.w->AddText(u"bell\x07 here");
    const std::string v = text16::ToUtf8(value);
    EXPECT_EQ(x.Query("string(//div[@id=\"d1\"])"), v);
    EXPECT_EQ(x.Query("string(//input/@value)"), v);
    EXPECT_EQ(x.Query("string(//option/@value)"), v);
    EXPECT_EQ(x.Query("count(//b)"), "0");
    EXPECT_EQ(x.Query("string(/div/text()[last()])"), "bell\xEF\xBF\xBD here");

    // The text section, wrapped in a root, reads back the same.
    x.w->HiddenInputText(u"n\"x", value.c_str(), false);
    x.w->FormBeginText(u"f", u"post", u"javascript:alert(1)");
    x.w->FormEndText();
    shTextBuffer out{};
    ASSERT_EQ(x.w->Assemble(&out, true), xhOk);
    // The copy must be made before the buffer is freed on the next line, since the view points
    // into the buffer. It also fixes the section as it was before the script below is added.
    const std::string section = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    // A script of the text section cannot be ended by its text.
    x.w->ScriptBeginText(u"text/javascript", nullptr, nullptr);
    // The end tag is found whatever its case and with a blank before ">". Just the slash gets a
    // backslash, so the spelling "SCRIPT >" is kept.
    x.w->ScriptEndText(u"var s = '</script>'; var t = '</SCRIPT >';", nullptr, false);
    EXPECT_TRUE(text16::ToUtf8(x.w->TextSection())
                    .ends_with("<script type=\"text/javascript\">\r\nvar s = '<\\/script>'; var t = '<\\/SCRIPT >';"
                               "\r\n</script>\r\n"));
    TempFile file("text.xml");
    xml_test::WriteFile(file.path, "<root>" + section + "</root>");
    ASSERT_TRUE(WellFormed(file.path)) << section;
    EXPECT_EQ(XPath(file.path, "string(//input/@value)"), v);
    EXPECT_EQ(XPath(file.path, "string(//input/@name)"), "n\"x");
    EXPECT_EQ(XPath(file.path, "string(//form/@action)"), "");
}

TEST(XhtmlWriter, MarkupFragmentsLinksAndClimbingOut) {
    Writer x;
    x.w->SpanBegin(nullptr, nullptr, nullptr, u"s1");
    // With true the text is parsed and its elements become children of the span, which is marked
    // valueishtml="1". With false it is plain text and "<" is escaped. A null text fails and, as
    // the page text below shows, adds nothing.
    x.w->WriteMarkupText(u"<b>bold &amp; <i>it</i></b>", true);
    x.w->SpanEnd();
    x.w->SpanBegin(nullptr, nullptr, nullptr, u"s2");
    x.w->WriteMarkupText(u"a < b", false);
    x.w->SpanEnd();
    EXPECT_EQ(x.w->WriteMarkupText(nullptr, false), xhFail);
    EXPECT_EQ(x.Page(),
              "<div><span id=\"s1\" valueishtml=\"1\"><b>bold &amp; <i>it</i></b></span>"
              "<span id=\"s2\">a &lt; b</span></div>\n");

    // A link goes before the first child; into an empty element only the
    // text section gets it.
    Writer empty;
    empty.w->StyleSheetLink(u"a.css", u"L", true);
    EXPECT_EQ(empty.Page(), "<div/>\n");
    EXPECT_EQ(text16::ToUtf8(empty.w->TextSection()),
              "<link id=\"L\" rel=\"Stylesheet\" href=\"a.css\" type=\"text/css\" media=\"all\" />");
    x.w->StyleSheetLink(u"b.css", nullptr, true);
    EXPECT_EQ(x.Query("name(/div/*[1])"), "link");
    // Outside the page tree (an XML page's text section holds it) the link
    // stands in the text section alone.
    Writer outside;
    outside.w->DivBegin(nullptr, nullptr, nullptr, nullptr, nullptr);
    outside.w->SpanBegin(nullptr, nullptr, nullptr, nullptr);
    outside.w->SpanEnd();
    outside.w->StyleSheetLink(u"c.css", u"M", false);
    EXPECT_EQ(outside.Query("count(//link)"), "0");
    EXPECT_EQ(text16::ToUtf8(outside.w->TextSection()),
              "<link id=\"M\" rel=\"Stylesheet\" href=\"c.css\" type=\"text/css\" media=\"all\" />");

    // Declared before the writer so that the service is in place for both DivEnd calls and is
    // removed after the writer is gone.
    Diagnostics diagnostics;
    Writer y;
    y.w->DivBegin(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(y.w->DivEnd(), xhOk);
    EXPECT_TRUE(diagnostics.shown.empty());
    // The first DivEnd closed the one open div, so the second would climb above the page's root.
    // It fails and gives exactly one warning.
    EXPECT_EQ(y.w->DivEnd(), xhFail);
    ASSERT_EQ(diagnostics.shown.size(), 1u);
    EXPECT_EQ(diagnostics.shown[0], "Message 142 not in resource file.");
}

TEST(XhtmlWriter, ButtonsAndPictureButtons) {
    Writer x;
    CellStyle style = Plain();
    style.enabled = 0;
    style.width = 100;
    style.height = 40;
    // An enabled value of 0 becomes disabled="disabled". The caption sits in a div inside the
    // button, which is why the query below goes one level down.
    x.w->Button(u"b1", nullptr, u"Go & see", nullptr, &style, 0);
    CellStyle picture = Plain();
    picture.enabled = 1;
    x.w->PictureButton(u"p1", u"javascript:evil()", u"alt", u"onclick=go()", &picture);
    EXPECT_EQ(x.Query("string(//button/@disabled)"), "disabled");
    EXPECT_EQ(x.Query("string(//button/div)"), "Go & see");
    // XPath's string() gives "" for an empty src and for a missing one, so this holds for either.
    EXPECT_EQ(x.Query("string(//input[@type=\"image\"]/@src)"), "");
    EXPECT_EQ(x.Query("string(//input[@type=\"image\"]/@onclick)"), "go()");
}

TEST(XhtmlDom, MarkupTextForTextNodes) {
    // Entities are replaced in a single pass: "&amp;amp;" becomes "&amp;" and is not reduced
    // further to "&". An ampersand that starts no entity stays.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"a &amp; b", u"a & b"},  {u"x&nbsp;y", u"x\u00A0y"}, {u"&lt;t&gt;", u"<t>"},
        {u"&quot;", u"\""},        {u"& alone", u"& alone"},   {u"&amp;amp;", u"&amp;"},
    };
    for (const auto& c : cases) EXPECT_EQ(DomTextFromMarkup(c.in), c.out) << text16::ToUtf8(c.in);
}

// Text appended as UTF-8 in place is what XmlUtf8 makes of it, whatever
// stands where in the text (the plain run is read four characters at a
// time).
TEST(XhtmlDom, TextAppendedAsUtf8IsXmlUtf8) {
    std::vector<std::u16string> texts = {u"", u"a", u"abcd", u"webLX_amount_12345", u"~ !\"#&<>\x7F"};
    const char16_t odd[] = {u'\t', u'\n', u'\r', 0x1, 0x1F, 0x7F, 0x80, 0xE9, 0x20AC, 0xFFFE, 0xD83D, 0xDE00};
    // Nine characters make two groups of four and one left over, so each odd character is tried at
    // each place in a group and in the remainder. 0xD83D and 0xDE00 stand alone here, as halves of
    // a surrogate pair without their partner.
    for (char16_t c : odd) {
        for (size_t at = 0; at < 9; ++at) {
            std::u16string text(9, u'x');
            text[at] = c;
            texts.push_back(text);
        }
    }
    texts.push_back(u"pair \U0001F600 and a lone \xD83D end");
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(text16::ToUtf8(text));
        // The second prefix shows that the text is appended and what the string held before is
        // kept.
        for (const std::string prefix : {"", "kept before "}) {
            std::string out = prefix;
            AppendXmlUtf8(&out, text);
            EXPECT_EQ(out, prefix + XmlUtf8(text));
        }
    }
}

TEST(XhtmlWriter, InstalledFactoryMakesTheWriterAndItsIncludes) {
    InstallXhtmlWriters();
    XhtmlWriterFactory* factory = GetXhtmlWriterFactory();
    ASSERT_NE(factory, nullptr);
    LXXML engine;
    XhtmlWriterArgs a;
    a.document = &engine;
    a.shortName = u"s";
    // The caller holds this bare pointer until it goes back through the factory's Destroy. The
    // writer was given the address of engine, which is declared earlier and so outlives it.
    LXXHTML10* w = factory->Create(a);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CreatePageDocument(false, false, nullptr), xhOk);
    // The last argument picks the target: 0 writes the script into the page document, 1 into the
    // text section. Assemble with false returns the page alone, so the second script must not show
    // up there.
    factory->ScriptBegin(w, u"text/javascript", u"lib.js", 0);
    factory->ScriptEnd(w);
    factory->ScriptBegin(w, u"text/javascript", u"lib.js", 1);
    factory->ScriptEnd(w);
    shTextBuffer out{};
    w->Assemble(&out, false);
    EXPECT_EQ(text16::ToUtf8(shTextBufferView(&out)), "<div><script type=\"text/javascript\" src=\"lib.js\"/></div>\n");
    shTextBufferFree(&out);
    EXPECT_EQ(text16::ToUtf8(w->TextSection()), "<script type=\"text/javascript\" src=\"lib.js\">\r\n</script>\r\n");
    factory->Destroy(w);
}

}  // namespace
