// Client-side XML paging in headless Chromium over local HTTP: a page built
// from the library's sections loads its data and style sheet with the
// browser's XSLT processor, pages on the client (the first, prior, next and
// last pages, nothing past either end), sorts, and inserts and deletes rows
// in the data document; the context it posts then reads in the web host's
// parser.
#include <gtest/gtest.h>

#include <string>

#include "command_support.h"
#include "platform/shr/text16.h"
#include "web/client_library.h"
#include "web/template_args.h"
#include "web/template_expander.h"
#include "web/web_context.h"
#include "web/web_gen_args.h"
#include "xml/xml_test_support.h"

namespace {

using xml_test::TempFile;
using xml_test::WriteFile;

// Sections of the built-in library expanded for a control "lx" paged on the
// client.
struct Sections {
    explicit Sections(int rowsPerDetail) : rowsPerDetail(rowsPerDetail), args(&settings) {
        settings.objectName = u"lx";
        settings.xmlWeb = 1;
        settings.inputForm = 1;
        settings.clientScriptable = 1;
        settings.clientEvents = 1;
    }
    std::string Expand(const char16_t* name, void (*fill)(LXHTMLTemplateArgs&, int) = nullptr, int value = 0) {
        args.Init(-1, -1, nullptr, 0);
        if (fill != nullptr) fill(args, value);
        std::u16string out;
        EXPECT_EQ(expander.ExpandSection(ClientScriptLibrary(), name, &out, &args), 0) << text16::ToUtf8(name);
        return text16::ToUtf8(out);
    }
    int rowsPerDetail;
    LXWebGenArgs settings;
    LXHTMLTemplateArgs args;
    SH_TEMPLATE_EXPANDER expander;
};

// The page: the common classes, the control with its state and rows, the
// transform of data.xml through page.xsl, and the test's script.
std::string Page(int rows, int rowsPerDetail, int pageSize) {
    Sections s(rowsPerDetail);
    std::string head = s.Expand(u"CommonClass") + s.Expand(u"ControlCreation");
    head += s.Expand(u"ControlState", [](LXHTMLTemplateArgs& a, int k) {
        a.numbers[0] = 0;
        a.numbers[4] = k;
        a.action = u"";
        a.body = u"true";
        a.displayFormat = u"LX_PAGING_XMLCLIENTSIDE";
        a.text = u"yellow";
    }, rowsPerDetail);
    for (int r = 0; r < rows; ++r) {
        head += s.Expand(u"RowCreation", [](LXHTMLTemplateArgs& a, int row) { a.row = row; }, r);
        head += "\"((1 0 '" + std::to_string(r + 1) + "'))\",0," + std::to_string(r + 1) + ");\n";
    }
    head += s.Expand(u"ClientSideRowCreation") + "'((1 1 ))',2,null);\";\n";
    std::string body = s.Expand(u"TransformMozilla", [](LXHTMLTemplateArgs& a, int) {
        a.action = u"page.xsl";
        a.body = u"data.xml";
    });
    body += "<script>" + s.Expand(u"ControlCompletion", [](LXHTMLTemplateArgs& a, int size) {
        a.numbers[0] = 0;
        a.numbers[1] = size;
    }, pageSize) + "</script>";
    return "<html><head><script>" + head + "</script><script src=\"test.js\"></script></head><body>" + body +
           "</body></html>";
}

// The data document as the generator writes it for client paging: one
// "detail" per detail instance with the row of its first row, column
// elements ending in their place, a static text, the template row last.
std::string Data(int rows, int k) {
    std::string xml = "<?xml version=\"1.0\"?>\n<lx><band_header/>";
    int r = 0;
    for (int d = 0; r < rows; ++d) {
        xml += "<detail row=\"" + std::to_string(d * k) + "\">";
        for (int place = 1; place <= k && r < rows; ++place, ++r)
            xml += "<id" + std::to_string(place) + ">" + std::to_string(r + 1) + "</id" + std::to_string(place) + ">";
        xml += "<label gob=\"text\">t</label></detail>";
    }
    // The template row lies outside every page.
    xml += "<detail>";
    for (int place = 1; place <= k; ++place)
        xml += "<id" + std::to_string(place) + "/>";
    xml += "<label gob=\"text\">t</label></detail><band_footer row=\"" + std::to_string(rows - 1) + "\"/></lx>\n";
    return xml;
}

std::string Stylesheet(int pageSize, bool sorted) {
    return "<?xml version=\"1.0\"?>\n"
           "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
           "<xsl:template match=\"/lx\"><div id=\"lx_lorvantine\">"
           "<xsl:apply-templates select=\"band_header\"/>"
           "<xsl:apply-templates select=\"*[not(self::band_header or self::band_footer)][@row &gt;= 0 and @row &lt;= " +
           std::to_string(pageSize - 1) +
           "]\">" + (sorted ? "<xsl:sort select=\"id1\" data-type=\"number\"/>" : "") + "</xsl:apply-templates>"
           "<xsl:apply-templates select=\"band_footer\"/></div></xsl:template>\n"
           "<xsl:template match=\"detail\"><p class=\"row\" id=\"lx_detail_{@row}\">"
           "<xsl:for-each select=\"*[not(@gob)]\"><xsl:value-of select=\".\"/>;</xsl:for-each></p></xsl:template>\n"
           "<xsl:template match=\"band_header\"><h1>header</h1></xsl:template>\n"
           "<xsl:template match=\"band_footer\"><h2>footer</h2></xsl:template>\n"
           "</xsl:stylesheet>\n";
}

// What the page shows and where it is, and how the data document holds the
// rows: each real detail as "row:name=text,..." (texts as "t").
const char kScript[] = R"JS(
function shown() {
    var rows = [], list = document.querySelectorAll("p.row");
    for (var i = 0; i < list.length; i++)
        rows.push(list[i].textContent);
    return rows.join(" ") + "@" + lx.firstRow + "-" + lx.lastRow;
}
function data() {
    var details = lx.xmlRenderer.details(), out = [];
    for (var i = 0; i < details.length - 1; i++) {
        var items = [];
        for (var e = details[i].firstChild; e; e = e.nextSibling)
            items.push(e.getAttribute("gob") ? "t" : e.nodeName + "=" + e.textContent);
        out.push(details[i].getAttribute("row") + ":" + items.join(","));
    }
    return out.join("|");
}
function steps(actions) {
    var out = [shown()];
    for (var i = 0; i < actions.length; i++) {
        lx.performAction(actions[i]);
        out.push(actions[i] + " " + shown());
    }
    return out.join("\n");
}
)JS";

struct Loaded {
    std::string raw, value;
    bool clean = false;
};

Loaded Serve(int rows, int k, int pageSize, const std::string& test, bool sorted = false) {
    TempFile folder("page.html");
    WriteFile(folder.path, Page(rows, k, pageSize));
    WriteFile(folder.folder + "/data.xml", Data(rows, k));
    WriteFile(folder.folder + "/page.xsl", Stylesheet(pageSize, sorted));
    WriteFile(folder.folder + "/test.js", std::string(kScript) + test);
    Loaded l;
    l.raw = CommandOutput("node tests/web/served_check.js '" + folder.folder + "' page.html 'lvTest()' 2>&1");
    const size_t v = l.raw.find("\"value\":\"");
    if (v != std::string::npos) {
        for (size_t i = v + 9; i < l.raw.size() && l.raw[i] != '"'; ++i) {
            if (l.raw[i] == '\\') {
                ++i;
                l.value += l.raw[i] == 'n' ? '\n' : l.raw[i];
            } else {
                l.value += l.raw[i];
            }
        }
    }
    l.clean = l.raw.find("\"errors\":[]") != std::string::npos && l.raw.find("\"dialogs\":[]") != std::string::npos;
    return l;
}

class ClientPaging : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveCommand("node")) GTEST_SKIP() << "node is not installed";
    }
};

TEST_F(ClientPaging, PagesOnTheClientAndStopsAtBothEnds) {
    const Loaded l = Serve(25, 1, 10, R"JS(
function lvTest() {
    return steps(["PagePrior", "PageLast", "PageNext", "PagePrior", "PageFirst", "PageNext"]);
}
)JS");
    ASSERT_TRUE(l.clean) << l.raw;
    EXPECT_EQ(l.value,
              "1; 2; 3; 4; 5; 6; 7; 8; 9; 10;@0-9\n"
              "PagePrior 1; 2; 3; 4; 5; 6; 7; 8; 9; 10;@0-9\n"
              // Rows 20 to 29 of which 20 to 24 exist.
              "PageLast 21; 22; 23; 24; 25;@20-29\n"
              "PageNext 21; 22; 23; 24; 25;@20-29\n"
              "PagePrior 11; 12; 13; 14; 15; 16; 17; 18; 19; 20;@10-19\n"
              "PageFirst 1; 2; 3; 4; 5; 6; 7; 8; 9; 10;@0-9\n"
              "PageNext 11; 12; 13; 14; 15; 16; 17; 18; 19; 20;@10-19")
        << l.raw;
}

TEST_F(ClientPaging, SortingTogglesTheOrderOfTheColumn) {
    const Loaded l = Serve(12, 1, 5, R"JS(
function lvTest() {
    var out = [shown()];
    lx.xmlRenderer.orderBy("id1", "number");
    out.push(shown() + " " + lx.sortAscending);
    lx.xmlRenderer.orderBy("id1", "number");
    out.push(shown() + " " + lx.sortAscending);
    return out.join("\n");
}
)JS", true);
    ASSERT_TRUE(l.clean) << l.raw;
    EXPECT_EQ(l.value, "1; 2; 3; 4; 5;@0-4\n1; 2; 3; 4; 5;@0-4 true\n5; 4; 3; 2; 1;@0-4 false") << l.raw;
}

// One row per detail: a deleted row leaves the data and sends its key, an
// appended row shows on the last page and, once edited, is posted with all
// its columns; the web host's parser reads both.
TEST_F(ClientPaging, InsertAndDeleteOneRowPerDetail) {
    const Loaded l = Serve(12, 1, 5, R"JS(
function lvTest() {
    lx.actionRow = 1;
    lx.performAction("DeleteRow");
    var out = [shown(), data()];
    lx.performAction("AppendRow");
    out.push(shown(), lx.rows.length + " " + lx.rows[11][0].itemStatus);
    lx.SetItem(12, 1, 99);
    lx.actionRow = -1;
    out.push(lx.GetFullContext());
    return out.join("\n");
}
)JS");
    ASSERT_TRUE(l.clean) << l.raw;
    EXPECT_EQ(l.value,
              "1; 3; 4; 5; 6;@0-4\n"
              "0:id1=1,t|1:id1=3,t|2:id1=4,t|3:id1=5,t|4:id1=6,t|5:id1=7,t|6:id1=8,t|7:id1=9,t|8:id1=10,t|"
              "9:id1=11,t|10:id1=12,t\n"
              "12; ;@10-14\n"
              "12 2\n"
              "((DeleteRow ((1 0 '2')))(InsertRow 11 ((1 0 '99'))))")
        << l.raw;
    WebContext parsed;
    ASSERT_EQ(ParseWebContext(u"(lx 0)(xsl 1 1 7)" + text16::FromUtf8(l.value.substr(l.value.rfind('\n') + 1)),
                              &parsed),
              0);
    ASSERT_EQ(parsed.clientActions.size(), 2u);
    EXPECT_EQ(parsed.clientActions[0].kind, webDeleteByKey);
    ASSERT_EQ(parsed.clientActions[0].keys.size(), 1u);
    EXPECT_EQ(*parsed.clientActions[0].keys[0].text, u"2");
    EXPECT_EQ(parsed.clientActions[1].kind, webInsertAndFill);
    EXPECT_EQ(parsed.clientActions[1].row, 11);
    EXPECT_EQ(*parsed.clientActions[1].values[0].text, u"99");
}

// Two rows per detail: rows move between the places of a detail and across
// details, keeping the static texts where they are.
TEST_F(ClientPaging, InsertAndDeleteTwoRowsPerDetail) {
    const Loaded l = Serve(5, 2, 6, R"JS(
function lvTest() {
    var out = [data()];
    lx.actionRow = 1;
    lx.performAction("InsertRow");
    out.push(data(), lx.rows.length + " " + lx.rows[1][0].itemStatus + " " + lx.rows[2][1]);
    lx.actionRow = 0;
    lx.performAction("DeleteRow");
    out.push(data());
    lx.actionRow = 4;
    lx.performAction("DeleteRow");
    out.push(data(), lx.rows.length + " " + lx.GetFullContext());
    return out.join("\n");
}
)JS");
    ASSERT_TRUE(l.clean) << l.raw;
    EXPECT_EQ(l.value,
              "0:id1=1,id2=2,t|2:id1=3,id2=4,t|4:id1=5,t\n"
              "0:id1=1,id2=,t|2:id1=2,id2=3,t|4:id1=4,id2=5,t\n"
              "6 2 2\n"
              "0:id1=,id2=2,t|2:id1=3,id2=4,t|4:id1=5,t\n"
              "0:id1=,id2=2,t|2:id1=3,id2=4,t\n"
              "4 ((DeleteRow ((1 0 '1')))(DeleteRow ((1 0 '5')))(InsertRow 0 ((1 1)))(row 4))")
        << l.raw;
}

}  // namespace
