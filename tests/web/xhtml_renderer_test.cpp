// The XHTML page: the page root's style and the band tops, the side files
// each paging method writes, the context the page carries (quotes in
// values, date-times), controls of columns, and pages that xmllint reads
// as well-formed and xsltproc transforms.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/instance.h"
#include "lorvantine.h"
#include "data/items.h"
#include "platform/shr/datetime.h"
#include "platform/shr/text16.h"
#include "web/client_script_values.h"
#include "web/html_generate.h"
#include "web/page_context.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"
#include "xml/xml_test_support.h"
#include "publish_folder.h"

namespace {

std::string Report(const std::string& settings, const std::string& rows) {
    return "release 10;\nlorvantine(units=2 processing=0)\nheader(height=100)\ndetail(height=200)\n"
           "summary(height=0)\nfooter(height=50)\n"
           "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
           " column=(type=char(60) name=name dbname=\"t.name\" update=yes) update=\"t\")\n"
           "text(band=header text=\"Name && Co\" x=\"10\" y=\"10\" height=\"60\" width=\"900\" name=name_t)\n"
           "column(band=detail id=1 x=\"10\" y=\"10\" height=\"60\" width=\"400\" name=id)\n"
           "column(band=detail id=2 x=\"500\" y=\"10\" height=\"60\" width=\"900\" name=name)\n"
           "text(band=footer text=\"End\" x=\"10\" y=\"0\" height=\"40\" width=\"300\" name=end_t)\n" +
           settings + "data(" + rows + ")\n";
}

struct Page {
    std::string text;
    std::string styles;  // the style document
    std::string rootStyle;
    XhtmlSideFiles files;
    std::string context;
};

Page RenderPage(LXInstance* instance, int32_t xmlWeb,
         const std::function<void(LXXHTMLGenArgs&)>& prepare = std::function<void(LXXHTMLGenArgs&)>()) {
    Page page;
    XhtmlRunRequest request;
    request.xmlWeb = xmlWeb;
    std::function<void(LXXHTMLAbsPositionRenderer&)> after = [&](LXXHTMLAbsPositionRenderer& r) {
        page.files = r.SideFiles();
        std::u16string context;
        r.WriteContext(&context);
        page.context = text16::ToUtf8(context);
        std::u16string styles;
        if (r.Writer()->StyleDocument() != nullptr) r.Writer()->StyleDocument()->SaveToText(false, u"", &styles);
        page.styles = text16::ToUtf8(styles);
    };
    std::u16string text;
    EXPECT_TRUE(GenerateXHTML(instance, request, &text, prepare ? &prepare : nullptr, &after));
    page.text = text16::ToUtf8(text);
    return page;
}

// xmllint's answer over a text wrapped in one root.
std::string Query(const std::string& text, const std::string& expression) {
    xml_test::TempFile file("page.xml");
    xml_test::WriteFile(file.path, "<page>" + text + "</page>");
    EXPECT_TRUE(xml_test::WellFormed(file.path)) << text;
    return xml_test::XPath(file.path, expression);
}

class XhtmlRenderer : public PublishFolderTest {
protected:
    void SetUp() override {
        PublishFolderTest::SetUp();
        InstallXhtmlWriters();
    }
    std::string Settings(const std::string& htmlgen, const std::string& xmlgen = "") {
        const std::string pub = dir + "/pub";
        return "htmlgen(" + htmlgen + ")\ncssgen(publishPath=\"" + pub + "\" resourceBase=\"/r\")\n" +
               "xmlgen(publishPath=\"" + pub + "\" resourceBase=\"/r\"" + xmlgen + ")\n" +
               "xsltgen(publishPath=\"" + pub + "\" resourceBase=\"/r\")\n" +
               "jsgen(publishPath=\"" + pub + "\" resourceBase=\"/r\")\n";
    }
};

TEST_F(XhtmlRenderer, PageRootStyleAndBandTops) {
    xml_test::Report r(Report("", "1, \"Ann\""));
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 0);
    // The root holds the three bands: 100 + 200 + 50 thousandths of an inch.
    EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_lorvantine\"]/@style)"),
              "position:relative; height:0.350in; width:1.400in;")
        << page.text;
    // The bands' rules place them at 0, 100 and 300.
    for (const auto& [id, top] : {std::pair<std::string, std::string>{"webLX_header", "0.000in"},
                                  {"webLX_detail_0", "0.100in"},
                                  {"webLX_footer", "0.300in"}}) {
        const std::string cls = Query(page.text, "string(//div[@id=\"" + id + "\"]/@class)");
        ASSERT_FALSE(cls.empty()) << id << "\n" << page.text;
        const std::string first = cls.substr(0, cls.find(' '));
        EXPECT_EQ(Query(page.styles, "string(//rule[selector=\"." + first + "\"]/declarations/top)"), top)
            << id << "\n" << page.styles;
    }
    // "&&" in a text is one ampersand.
    EXPECT_EQ(Query(page.text, "string(//div[starts-with(@id,\"webLX_name_t\")])"), "Name & Co");
    EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_detail_0\"]//input[@name=\"webLX_name_0\"]/@value)"), "Ann");
}
}  // namespace

namespace {

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) names.insert(e.path().extension().string());
    return names;
}

TEST_F(XhtmlRenderer, SideFilesByPagingMethod) {
    struct Case {
        std::string htmlgen, xmlgen;
        bool css, xslt, xml, inlineData;
        const char* transform;
        std::set<std::string> extensions;
    } cases[] = {
        {"pagingMethod=0 pageSize=\"2\"", "", true, true, true, false, "TransformMSXML40",
         {".css", ".js", ".xml", ".xsl"}},
        {"pagingMethod=1 pageSize=\"2\"", "", true, true, true, false, "TransformMSXML40",
         {".css", ".js", ".xml", ".xsl"}},
        {"pagingMethod=2 pageSize=\"2\"", "", false, false, true, false, "TransformMSXML40", {".js", ".xml"}},
        {"pagingMethod=0 pageSize=\"2\"", " inline=\"yes\"", true, true, false, true, "TransformInlineMSXML40",
         {".css", ".js", ".xsl"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir + "/pub/site");
        for (const auto& e : std::filesystem::directory_iterator(dir + "/pub")) std::filesystem::remove(e.path());
        xml_test::Report r(Report(Settings(c.htmlgen, c.xmlgen), "1, \"Ann\", 2, \"Bob\", 3, \"Cy\""));
        ASSERT_NE(r.instance, nullptr);
        const Page page = RenderPage(r.instance, 1);
        SCOPED_TRACE(c.htmlgen + c.xmlgen);
        EXPECT_EQ(page.files.styleSheet, c.css);
        EXPECT_EQ(page.files.xslt, c.xslt);
        EXPECT_EQ(page.files.xmlData, c.xml);
        EXPECT_EQ(page.files.inlineData, c.inlineData);
        EXPECT_EQ(page.files.controlScript, true);
        ASSERT_NE(page.files.transform, nullptr);
        EXPECT_EQ(text16::ToUtf8(page.files.transform), c.transform);
        EXPECT_EQ(FilesIn(dir + "/pub"), c.extensions);
        // The page (its text section and its document) reads as XML.
        EXPECT_EQ(Query(page.text, "count(//form[@name=\"webLX_submitForm\"])"), "1") << page.text;
    }
}

TEST_F(XhtmlRenderer, CallbackPageOfAContinuingSeriesIsTheDataWithTheRowsScript) {
    xml_test::Report r(Report(Settings("pagingMethod=1 pageSize=\"2\""), "1, \"Ann\", 2, \"Bob\", 3, \"Cy\""));
    ASSERT_NE(r.instance, nullptr);
    RenderPage(r.instance, 1);
    const Page next = RenderPage(r.instance, 1);
    EXPECT_EQ(next.files.transform, nullptr);
    EXPECT_EQ(Query(next.text, "count(/page/webLX/detail)"), "2") << next.text;
    EXPECT_NE(next.text.find("<![CDATA["), std::string::npos);
}

}  // namespace

namespace {

const char kDatedReport[] =
    "release 10;\nlorvantine(units=2 processing=0)\ndetail(height=200)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(60) name=name dbname=\"t.name\" update=yes)"
    " column=(type=datetime name=at dbname=\"t.at\" update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"10\" y=\"10\" height=\"60\" width=\"400\" name=id)\n"
    "column(band=detail id=2 x=\"500\" y=\"10\" height=\"60\" width=\"900\" name=name)\n"
    "column(band=detail id=3 x=\"1500\" y=\"10\" height=\"60\" width=\"900\" name=at)\n"
    "data(1, \"Ann\", 2006-01-01 00:00:00, 2, \"Bob\", 2006-01-02 00:00:00)\n";

TEST_F(XhtmlRenderer, ContextItemsQuoteTextsAndWriteDatetimes) {
    xml_test::Report r(kDatedReport);
    ASSERT_NE(r.instance, nullptr);
    ASSERT_EQ(SetItemString(r.instance, 0, 2, 2, u"O'Neil"), 0);
    const shDateTime at{8, 106, 2, 4, 5, 6, 7, 0};
    ASSERT_EQ(SetItemDateTime(r.instance, 0, 2, 3, &at), 0);
    const Page page = RenderPage(r.instance, 1);
    // The server part in its XHTML form: "xsl", the style stamp, the page
    // counter and the generation stamp, then the modified row with its key
    // and the two changed values.
    EXPECT_NE(page.context.find("(webLX 0)(xsl "), std::string::npos) << page.context;
    EXPECT_NE(page.context.find("(ModifyRow 1 ((1 0 '2')) ((2 0 'O~'Neil')(3 0 '2006-03-04 05:06:07:000008')))"),
              std::string::npos)
        << page.context;
    // The same values as script literals.
    std::u16string literal;
    WriteScriptValue(&literal, 3, &at);
    EXPECT_EQ(text16::ToUtf8(literal), "new LX_DatetimeClass(106,2,4,5,6,7,8)");
    // A value that tries to end the script element stays text.
    ASSERT_EQ(SetItemString(r.instance, 0, 1, 2, u"</script><script>alert(1)</script>]]>"), 0);
    const Page hostile = RenderPage(r.instance, 0);
    EXPECT_EQ(Query(hostile.text, "count(//script)"), "2") << hostile.text;
    EXPECT_EQ(Query(hostile.text, "string(//input[@name=\"webLX_name_0\"]/@value)"),
              "</script><script>alert(1)</script>]]>");
}

}  // namespace

namespace {

TEST_F(XhtmlRenderer, XsltprocMakesThePageFromItsStyleSheetAndData) {
    xml_test::Report r(Report(Settings("pagingMethod=0 pageSize=\"2\""), "1, \"Ann\", 2, \"Bo & <Co>\", 3, \"Cy\""));
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 1);
    ASSERT_TRUE(page.files.xslt && page.files.xmlData);
    std::string xsl, xml;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/pub")) {
        if (e.path().extension() == ".xsl") xsl = e.path().string();
        if (e.path().extension() == ".xml") xml = e.path().string();
    }
    const std::string out = dir + "/page.xhtml";
    ASSERT_EQ(std::system(("xsltproc --nonet -o '" + out + "' '" + xsl + "' '" + xml + "'").c_str()), 0);
    ASSERT_TRUE(xml_test::WellFormed(out)) << xml_test::ReadFile(out);
    // The first page: the two rows of the page, the header and the footer.
    EXPECT_EQ(xml_test::XPath(out, "string(//input[@name=\"webLX_name_1\"]/@value)"), "Bo & <Co>")
        << xml_test::ReadFile(out);
    EXPECT_EQ(xml_test::XPath(out, "count(//input[starts-with(@name,\"webLX_id_\")])"), "2");
    EXPECT_EQ(xml_test::XPath(out, "string(//div[@id=\"webLX_footer\"])"), "End");
}

TEST_F(XhtmlRenderer, RadioButtonsWithNoColumnsAcrossPutOneOptionALine) {
    const std::string report =
        "release 10;\nlorvantine(units=2 processing=0)\ndetail(height=700)\n"
        "table(column=(type=char(1) name=size dbname=\"t.size\" values=\"Small\tS/Medium\tM/Large\tL\"))\n"
        "column(band=detail id=1 x=\"10\" y=\"10\" height=\"600\" width=\"900\" name=size radiobuttons.columns=COLS)\n"
        "data(\"M\")\n";
    for (const auto& [columns, breaks] : {std::pair<std::string, std::string>{"0", "2"}, {"2", "1"}, {"3", "0"}}) {
        std::string source = report;
        source.replace(source.find("COLS"), 4, columns);
        xml_test::Report r(source);
        ASSERT_NE(r.instance, nullptr) << columns;
        const Page page = RenderPage(r.instance, 0);
        EXPECT_EQ(Query(page.text, "count(//div[@id=\"webLX_size_0\"]/br)"), breaks) << columns << page.text;
        EXPECT_EQ(Query(page.text, "count(//input[@type=\"radio\"])"), "3");
        EXPECT_EQ(Query(page.text, "string(//input[@checked]/@value)"), "M");
    }
}

}  // namespace

namespace {

int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exported folder: the page and its side files. Opened from its file,
// the page cannot load its side files, so it shows the transformation it
// carries and says so; the page loads without script errors.
TEST_F(XhtmlRenderer, ExportedFolderOpensInChromium) {
    const std::string source =
        Report("", "1, \"Ann\", 2, \"Bo & <Co>\", 3, \"</script><script>alert(1)</script>\"");
    const std::string folder = dir + "/out";
    char message[512] = {};
    int line = 0, column = 0;
    int32_t rows = 0;
    ASSERT_EQ(lvExportReport(source.data(), source.size(), nullptr, nullptr, nullptr, 0, "xhtml", folder.c_str(), 0, 4,
                             nullptr, &rows, message, sizeof message, &line, &column),
              0)
        << message;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{".css", ".html", ".js", ".xml", ".xsl"}));
    std::string page;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".html") page = e.path().string();
    std::string out;
    ASSERT_EQ(RunCommand("node tests/web/page_check.js '" + page +
                             "' \"document.getElementById('lv-xhtml').getAttribute('data-transform') + '|' + "
                             "document.getElementById('lv-xhtml').innerText.replace(/\\\\s+/g, ' ')\" 2>&1",
                         &out),
              0)
        << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"dialogs\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"value\":\"server|"), std::string::npos) << out;
    EXPECT_NE(out.find("Bo & <Co>"), std::string::npos) << out;
    EXPECT_NE(out.find("</script><script>alert(1)</script>"), std::string::npos) << out;
    EXPECT_NE(out.find("End"), std::string::npos) << out;
}

}  // namespace
