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
#include <tuple>

#include "core/instance.h"
#include "lorvantine.h"
#include "data/items.h"
#include "data/row_select.h"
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
#include "xhtml_test_support.h"

namespace {

// Builds the report source most tests here share. The rows argument is a flat list of values, two
// a row (id, then name), so "1, \"Ann\", 2, \"Bob\"" is two rows. The settings go in ahead of the
// data clause and must end with a line break of their own. Several tests check the heights and
// positions below as exact numbers, so changing one means recomputing what they expect.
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

// What one rendering leaves behind, copied out while the renderer is at hand, so that a test can
// look at the page, its style rules, its side files and its context after GenerateXHTML has
// returned.
struct Page {
    std::string text;
    std::string styles;  // the style document
    std::string rootStyle;
    XhtmlSideFiles files;
    std::string context;
};

// Renders once and collects the results through the hook that GenerateXHTML is given for the
// renderer. The prepare function can change the generation arguments; an empty one is passed on as
// a null pointer. Tests may call this repeatedly on one instance, and what an earlier call or a
// SetItem call left in the instance then shows in the next page.
Page RenderPage(LXInstance* instance, int32_t xmlWeb,
         const std::function<void(LXXHTMLGenArgs&)>& prepare = std::function<void(LXXHTMLGenArgs&)>()) {
    Page page;
    XhtmlRunRequest request;
    request.xmlWeb = xmlWeb;
    // The hook is a named variable because GenerateXHTML takes its address. It fills the local
    // page by reference, so it has to run before this function returns.
    std::function<void(LXXHTMLAbsPositionRenderer&)> after = [&](LXXHTMLAbsPositionRenderer& r) {
        page.files = r.SideFiles();
        std::u16string context;
        r.WriteContext(&context);
        page.context = text16::ToUtf8(context);
        std::u16string styles;
        // Without a style document the string stays empty, and a query over page.styles then finds
        // nothing.
        if (r.Writer()->StyleDocument() != nullptr) r.Writer()->StyleDocument()->SaveToText(false, u"", &styles);
        page.styles = text16::ToUtf8(styles);
    };
    std::u16string text;
    // An EXPECT and not an ASSERT, because the fatal macros need a function that returns void.
    // After a failure the tests go on with whatever was written.
    EXPECT_TRUE(GenerateXHTML(instance, request, &text, prepare ? &prepare : nullptr, &after));
    page.text = text16::ToUtf8(text);
    return page;
}

using xhtml_test::QueryPage;
// xmllint's answer over a text wrapped in one root.
std::string Query(const std::string& text, const std::string& expression) { return QueryPage(text, expression); }

class XhtmlRenderer : public PublishFolderTest {
protected:
    // The base class sets up first, then the XHTML writers are installed, so that each test of
    // this fixture can render without doing it itself.
    void SetUp() override {
        PublishFolderTest::SetUp();
        InstallXhtmlWriters();
    }
    // The generator clauses for a test that publishes. All of them write to the same pub folder,
    // so one listing of it shows each side file. The xmlgen argument is put straight after a
    // closing quote and so has to start with a blank, as " inline=\"yes\"" does.
    std::string Settings(const std::string& htmlgen, const std::string& xmlgen = "") {
        const std::string pub = dir + "/pub";
        return "htmlgen(" + htmlgen + ")\ncssgen(publishPath=\"" + pub + "\" resourceBase=\"/r\")\n" +
               "xmlgen(publishPath=\"" + pub + "\" resourceBase=\"/r\"" + xmlgen + ")\n" +
               "xsltgen(publishPath=\"" + pub + "\" resourceBase=\"/r\")\n" +
               "jsgen(publishPath=\"" + pub + "\" resourceBase=\"/r\")\n";
    }
};

// The expected numbers follow from Report(). The height is 100 + 200 + 0 + 50 = 350 thousandths,
// 0.350in. The width is the right edge of the control that reaches farthest, the name column at
// 500 + 900 = 1400, or 1.400in; the header text ends at 910.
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
        // The class attribute ties a band to its rule in the style document, so the position is
        // looked up in two steps: the class from the page, then the top from the rule.
        const std::string cls = Query(page.text, "string(//div[@id=\"" + id + "\"]/@class)");
        ASSERT_FALSE(cls.empty()) << id << "\n" << page.text;
        // The attribute may list several classes, and the first one has the position. With a
        // single class find returns npos, and substr then takes the whole string.
        const std::string first = cls.substr(0, cls.find(' '));
        // The style document is itself XML, with a selector and its declarations as elements,
        // which is why the same XPath helper can read it.
        EXPECT_EQ(Query(page.styles, "string(//rule[selector=\"." + first + "\"]/declarations/top)"), top)
            << id << "\n" << page.styles;
    }
    // "&&" in a text is one ampersand.
    EXPECT_EQ(Query(page.text, "string(//div[starts-with(@id,\"webLX_name_t\")])"), "Name & Co");
    EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_detail_0\"]//input[@name=\"webLX_name_0\"]/@value)"), "Ann");
}
}  // namespace

namespace {

// Collects extensions, dot included, and not whole names, so the tests do not depend on how the
// files are named. Two files of one kind count once, and subfolders are passed over.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) names.insert(e.path().extension().string());
    return names;
}

TEST_F(XhtmlRenderer, SideFilesByPagingMethod) {
    // Each case gives the settings, the flags SideFiles() should report and the kinds of files
    // that should then be on disk. Paging method 2 goes without a style sheet and XSLT. Inline
    // data stays in the page, so that case has no .xml file and names another transform function.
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
        // The cases share one folder, so it is emptied first; otherwise a file of the case before
        // would be counted in this one. The site folder goes by remove_all because the plain
        // remove of the next line throws on a folder that is not empty.
        std::filesystem::remove_all(dir + "/pub/site");
        for (const auto& e : std::filesystem::directory_iterator(dir + "/pub")) std::filesystem::remove(e.path());
        // Three rows against a page size of two, so the report does not fit on one page.
        xml_test::Report r(Report(Settings(c.htmlgen, c.xmlgen), "1, \"Ann\", 2, \"Bob\", 3, \"Cy\""));
        ASSERT_NE(r.instance, nullptr);
        const Page page = RenderPage(r.instance, 1);
        SCOPED_TRACE(c.htmlgen + c.xmlgen);
        EXPECT_EQ(page.files.styleSheet, c.css);
        EXPECT_EQ(page.files.xslt, c.xslt);
        EXPECT_EQ(page.files.xmlData, c.xml);
        EXPECT_EQ(page.files.inlineData, c.inlineData);
        EXPECT_EQ(page.files.controlScript, true);
        // Fatal, because the next line converts the string this pointer leads to.
        ASSERT_NE(page.files.transform, nullptr);
        EXPECT_EQ(text16::ToUtf8(page.files.transform), c.transform);
        // The sets are compared whole, so a file too many fails the case just as one too few does.
        EXPECT_EQ(FilesIn(dir + "/pub"), c.extensions);
        // The page (its text section and its document) reads as XML.
        EXPECT_EQ(Query(page.text, "count(//form[@name=\"webLX_submitForm\"])"), "1") << page.text;
    }
}

// Both renderings use the same instance and the same request; only the state the first one leaves
// makes the second a continuation. It has no transform to run, and it carries two detail elements
// out of three rows because the page size is two.
TEST_F(XhtmlRenderer, CallbackPageOfAContinuingSeriesIsTheDataWithTheRowsScript) {
    xml_test::Report r(Report(Settings("pagingMethod=1 pageSize=\"2\""), "1, \"Ann\", 2, \"Bob\", 3, \"Cy\""));
    ASSERT_NE(r.instance, nullptr);
    // The result is dropped on purpose: this call starts the series. Without it the next call
    // would be the first page, which does name a transform, as the paging method 1 case above
    // shows.
    RenderPage(r.instance, 1);
    const Page next = RenderPage(r.instance, 1);
    EXPECT_EQ(next.files.transform, nullptr);
    EXPECT_EQ(Query(next.text, "count(/page/webLX/detail)"), "2") << next.text;
    EXPECT_NE(next.text.find("<![CDATA["), std::string::npos);
}

}  // namespace

namespace {

// Both rows come from the data clause and start unmodified. The id is the key column, which is how
// the context can identify a changed row.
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
    // SetItem calls count rows and columns from 1, so this is the name of the second row, "Bob". A
    // return of 0 means the value was stored.
    ASSERT_EQ(SetItemString(r.instance, 0, 2, 2, u"O'Neil"), 0);
    // The fraction comes first, then the year counted from 1900 and the month counted from 0: 106
    // and 2 stand for March 2006. The day and the time follow as they are, giving 2006-03-04
    // 05:06:07 with a fraction of 8.
    const shDateTime at{8, 106, 2, 4, 5, 6, 7, 0};
    ASSERT_EQ(SetItemDateTime(r.instance, 0, 2, 3, &at), 0);
    const Page page = RenderPage(r.instance, 1);
    // The server part in its XHTML form: "xsl", the style stamp, the page
    // counter and the generation stamp, then the modified row with its key
    // and the two changed values.
    EXPECT_NE(page.context.find("(webLX 0)(xsl "), std::string::npos) << page.context;
    // Row 2 is written as 1, since the context counts rows from 0, while columns keep their
    // numbers from 1. The key column has the stored id 2. The quote in O'Neil is written with a
    // tilde before it so that it does not end the value, and the fraction 8 is padded to six
    // digits.
    EXPECT_NE(page.context.find("(ModifyRow 1 ((1 0 '2')) ((2 0 'O~'Neil')(3 0 '2006-03-04 05:06:07:000008')))"),
              std::string::npos)
        << page.context;
    // The same values as script literals.
    std::u16string literal;
    // The script form keeps the raw year and month, 106 and 2, and moves the fraction from the
    // first place to the last; the context form above has them as a calendar date.
    WriteScriptValue(&literal, 3, &at);
    EXPECT_EQ(text16::ToUtf8(literal), "new LX_DatetimeClass(106,2,4,5,6,7,8)");
    // A value that tries to end the script element stays text.
    ASSERT_EQ(SetItemString(r.instance, 0, 1, 2, u"</script><script>alert(1)</script>]]>"), 0);
    // Rendered with xmlWeb 0, so that the value stands in the page's own markup, where an
    // unescaped one would change the structure.
    const Page hostile = RenderPage(r.instance, 0);
    // The page has two script elements of its own. If the value were written without escaping, its
    // script tag would be counted as well.
    EXPECT_EQ(Query(hostile.text, "count(//script)"), "2") << hostile.text;
    // The parser undoes the escaping, so getting the same text back shows that nothing was dropped
    // or escaped twice.
    EXPECT_EQ(Query(hostile.text, "string(//input[@name=\"webLX_name_0\"]/@value)"),
              "</script><script>alert(1)</script>]]>");
}

}  // namespace

namespace {

// Runs the published style sheet over the published data outside the library, to show that the two
// files fit together and give the page by themselves.
TEST_F(XhtmlRenderer, XsltprocMakesThePageFromItsStyleSheetAndData) {
    xml_test::Report r(Report(Settings("pagingMethod=0 pageSize=\"2\""), "1, \"Ann\", 2, \"Bo & <Co>\", 3, \"Cy\""));
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 1);
    // Fatal, because the rest of the test needs both files.
    ASSERT_TRUE(page.files.xslt && page.files.xmlData);
    std::string xsl, xml;
    // The files are found by extension. If one is not there its path stays empty, xsltproc fails
    // and the assertion on its status stops the test.
    for (const auto& e : std::filesystem::directory_iterator(dir + "/pub")) {
        if (e.path().extension() == ".xsl") xsl = e.path().string();
        if (e.path().extension() == ".xml") xml = e.path().string();
    }
    const std::string out = dir + "/page.xhtml";
    // The --nonet option keeps xsltproc from fetching anything over the network, and the single
    // quotes keep a path with blanks in one piece. The status is 0 only when the shell ran the
    // command and it succeeded. The output goes beside the pub folder, not into it.
    ASSERT_EQ(std::system(("xsltproc --nonet -o '" + out + "' '" + xsl + "' '" + xml + "'").c_str()), 0);
    ASSERT_TRUE(xml_test::WellFormed(out)) << xml_test::ReadFile(out);
    // The first page: the two rows of the page, the header and the footer.
    EXPECT_EQ(xml_test::XPath(out, "string(//input[@name=\"webLX_name_1\"]/@value)"), "Bo & <Co>")
        << xml_test::ReadFile(out);
    // Two id inputs and not three: the data are cut to the page size.
    EXPECT_EQ(xml_test::XPath(out, "count(//input[starts-with(@name,\"webLX_id_\")])"), "2");
    EXPECT_EQ(xml_test::XPath(out, "string(//div[@id=\"webLX_footer\"])"), "End");
}

TEST_F(XhtmlRenderer, RadioButtonsWithNoColumnsAcrossPutOneOptionALine) {
    // In the values list a tab parts the shown text from the stored value and a slash parts the
    // options, so "Medium" is shown for M. COLS is a mark that the loop replaces with the number
    // of columns.
    const std::string report =
        "release 10;\nlorvantine(units=2 processing=0)\ndetail(height=700)\n"
        "table(column=(type=char(1) name=size dbname=\"t.size\" values=\"Small\tS/Medium\tM/Large\tL\"))\n"
        "column(band=detail id=1 x=\"10\" y=\"10\" height=\"600\" width=\"900\" name=size radiobuttons.columns=COLS)\n"
        "data(\"M\")\n";
    // There are three options. With 2 across they take two lines, so one break; with 3 across one
    // line, so none. 0 behaves like one across: three lines and two breaks.
    for (const auto& [columns, breaks] : {std::pair<std::string, std::string>{"0", "2"}, {"2", "1"}, {"3", "0"}}) {
        // A fresh copy each time round, because the replacement uses up the mark.
        std::string source = report;
        // The search minds case, so it passes over the "columns" of the property name and stops at
        // the mark itself.
        source.replace(source.find("COLS"), 4, columns);
        xml_test::Report r(source);
        ASSERT_NE(r.instance, nullptr) << columns;
        const Page page = RenderPage(r.instance, 0);
        EXPECT_EQ(Query(page.text, "count(//div[@id=\"webLX_size_0\"]/br)"), breaks) << columns << page.text;
        EXPECT_EQ(Query(page.text, "count(//input[@type=\"radio\"])"), "3");
        // The checked button is found by the stored value M, not by its label.
        EXPECT_EQ(Query(page.text, "string(//input[@checked]/@value)"), "M");
    }
}

// The events that name a row are made once a page and given each row's
// number, also where a value in them holds the character that stands for
// the row meanwhile (the row's number does not go there).
TEST_F(XhtmlRenderer, RowEventsNameEachRow) {
    // The second value is Y followed by one character, given as its three UTF-8 bytes. It is used
    // both as the checkbox's on value and in the data, so it ends up inside the event text of each
    // row.
    for (const std::string on : {"Y", "Y\xEF\xB7\x90"}) {
        const std::string source =
            "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
            "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(4) name=flag dbname=\"t.flag\"))\n"
            "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id)\n"
            "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"20\" name=flag tabsequence=10"
            " checkbox.text=\"On\" checkbox.on=\"" + on + "\" checkbox.off=\"N\")\n"
            "data(1, \"" + on + "\", 2, \"N\", 3, \"" + on + "\")\n";
        xml_test::Report r(source);
        ASSERT_NE(r.instance, nullptr);
        const Page page = RenderPage(r.instance, 0);
        for (int row = 0; row < 3; ++row) {
            const std::string n = std::to_string(row);
            // A click on the band itself passes -1 and 'lorvantine' where a click on the checkbox
            // passes its column number and name.
            EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_detail_" + n + "\"]/@onclick)"),
                      "webLX.itemClicked(" + n + ", -1, 'lorvantine', 0);")
                << page.text;
            // Both things are checked in one string: the on value must come through unchanged in
            // each row, while the row number in itemClicked must be that of the row.
            EXPECT_EQ(Query(page.text, "string(//input[@name=\"webLX_flag_" + n + "\"]/@onclick)"),
                      "this.bChanged = true; webLX.setCheckboxValue(this, '" + on +
                          "', 'N'); webLX.AcceptText(); return webLX.itemClicked(" + n + ", 2, 'flag', 0);");
            EXPECT_EQ(Query(page.text, "string(//input[@name=\"webLX_flag_" + n + "\"]/@onfocus)"),
                      "webLX.itemGainFocus(" + n + ", 2, this, webLX.gobs['flag']);");
        }
    }
}

}  // namespace

namespace {

// Runs a shell command, appends its standard output to out and returns its exit code, or -1 when
// it could not be started or did not exit normally. Standard error is not captured, so callers add
// 2>&1 to have it in their failure messages. The path to page_check.js in those calls is relative,
// so the tests need the folder that holds tests as their working directory.
int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    // Only closed once fread has returned 0; closing earlier could cut off a command that is still
    // writing.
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
    // The message buffer, the line and the column take the details of a failure; the message is
    // printed if the result is not 0.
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
    // The backslashes pass through two layers: C++ turns the four into two, and the shell's double
    // quotes turn those into one, so the script sees \s+. It folds runs of white space, which
    // keeps the result free of layout. The part before the bar is the page's data-transform mark.
    ASSERT_EQ(RunCommand("node tests/web/page_check.js '" + page +
                             "' \"document.getElementById('lv-xhtml').getAttribute('data-transform') + '|' + "
                             "document.getElementById('lv-xhtml').innerText.replace(/\\\\s+/g, ' ')\" 2>&1",
                         &out),
              0)
        << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    // An alert from the third row's value would be listed here.
    EXPECT_NE(out.find("\"dialogs\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"value\":\"server|"), std::string::npos) << out;
    EXPECT_NE(out.find("Bo & <Co>"), std::string::npos) << out;
    EXPECT_NE(out.find("</script><script>alert(1)</script>"), std::string::npos) << out;
    EXPECT_NE(out.find("End"), std::string::npos) << out;
}

}  // namespace

namespace {

// The totals to expect are 2.5 * 4 = 10 and 3 * 3 = 9. The name must have at least two characters,
// and the message for a shorter one is itself an expression that includes the rejected value.
const char kComputedReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\" update=yes validation=\"len(name) >= 2\""
    " validationmsg=\"'too short: ' + name\")"
    " column=(type=number name=price dbname=\"t.price\" update=yes)"
    " column=(type=number name=qty dbname=\"t.qty\" update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"16\" width=\"30\" name=id tabsequence=10)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"16\" width=\"60\" name=name tabsequence=20)\n"
    "column(band=detail id=3 x=\"110\" y=\"1\" height=\"16\" width=\"40\" name=price tabsequence=30)\n"
    "column(band=detail id=4 x=\"160\" y=\"1\" height=\"16\" width=\"40\" name=qty tabsequence=40)\n"
    "compute(band=detail x=\"210\" y=\"1\" height=\"16\" width=\"60\" name=total expression=\"price * qty\")\n"
    "data(1, \"Ann\", 2.5, 4, 2, \"Bob\", 3, 3)\n";

// The control script defines the page's columns with their validation and
// the objects that show them; the computed field is computed in the page
// (an input it fills), and changing a column it depends on computes it
// again in headless Chromium.
TEST_F(XhtmlRenderer, ClientModelDefinesColumnsAndComputedFields) {
    // Works in two stages: first the generated script is searched for its definitions, then the
    // page is loaded and driven. In the script the total depends on qty through cols[4], and that
    // link is what the browser part exercises.
    xml_test::Report r(kComputedReport);
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 0);
    for (const char* piece : {"webLX.cols[2] = new HTLX_ColumnClass(2, 'name',LX_StringParse,LX_IsString,"
                              "webLX_name_validate,webLX_name_validateMsg,null,'name');",
                              "function webLX_total_compute(exprCtx)",
                              "webLX.gobs[\"total\"] = new HTLX_ComputeGob(\"total\", 0, webLX_total_compute,",
                              "webLX.cols[4].addDepend(new HTLX_DependCompute(webLX.gobs[\"total\"]));",
                              "webLX.gobs[\"qty\"] = new HTLX_ColumnGob(\"qty\", 4,"})
        EXPECT_NE(page.text.find(piece), std::string::npos) << piece << "\n" << page.text;
    // Each library section once.
    const size_t parse = page.text.find("function LX_StringParse(");
    ASSERT_NE(parse, std::string::npos);
    EXPECT_EQ(page.text.find("function LX_StringParse(", parse + 1), std::string::npos);
    // The computed field is an input the page fills.
    EXPECT_EQ(Query(page.text, "string(//input[@name=\"webLX_total_0\"]/@value)"), "10") << page.text;

    // The rendered text is a fragment, so it is wrapped into a whole document. The namespace is
    // needed for the elements to be HTML elements, as the .xhtml file is read as XML.
    xml_test::TempFile file("computed.xhtml");
    xml_test::WriteFile(file.path, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
                                       page.text + "</body></html>");
    // Checked before the browser runs, since a browser stops at an XML error and the script
    // results would say little about the cause.
    ASSERT_TRUE(xml_test::WellFormed(file.path));
    // Setting value from a script fires no events, so the handlers are called by hand in the order
    // a user would cause them. The script uses only single quotes, because it is passed to the
    // shell in double quotes. The last expression is the result.
    const std::string check =
        "var q = document.getElementsByName('webLX_qty_1')[0]; q.onfocus(); q.value = '5'; q.onchange(); q.onblur();"
        "Object.keys(webLX.gobs).sort().join(',') + '|' + webLX_name_validate({lx: webLX, row: 0}) + '|' + "
        "document.getElementsByName('webLX_total_1')[0].value";
    std::string out;
    ASSERT_EQ(RunCommand("node tests/web/page_check.js '" + file.path + "' \"" + check + "\" 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"dialogs\":[]"), std::string::npos) << out;
    // Five objects in sorted order, then true because the name is long enough, then the second
    // row's new total: 3 * 5 = 15 instead of 9.
    EXPECT_NE(out.find("\"value\":\"id,name,price,qty,total|true|15\""), std::string::npos) << out;
}

// A page after the first names its rows' controls by their place on the
// page while the page's script knows rows by their number in the report:
// on the second page of two rows, changing the quantity of row 3 (place 1)
// computes that row's total again and no other; the row focus indicator
// stands at row 3's band, and the scripting methods focus row 2's control
// (the indicator following); a name the column's rule rejects on row 3
// keeps row 3's stored name, shows the rule's message and takes the focus
// back to that row's control.
TEST_F(XhtmlRenderer, SecondPageFindsItsRowsControls) {
    std::string source = kComputedReport;
    // Everything from the data clause to the end is replaced, giving five rows and a page size of
    // two.
    source.replace(source.rfind("data("), std::string::npos,
                   "htmlgen(pageSize=\"2\" clientScriptable=\"yes\")\n"
                   "data(1, \"Ann\", 2.5, 4, 2, \"Bob\", 3, 3, 3, \"Cy\", 1.5, 2, 4, \"Di\", 7, 1, 5, \"Ed\", 1, 1)\n");
    xml_test::Report r(source);
    ASSERT_NE(r.instance, nullptr);
    ASSERT_EQ(SetRowFocusIndicator(r.instance, 1, 0, 0, nullptr), 1);
    // The first row is counted from 0, so 2 starts the page at the third data row, "Cy", with "Di"
    // after it. Their totals are 1.5 * 2 = 3 and 7 * 1 = 7.
    const Page page = RenderPage(r.instance, 0, [](LXXHTMLGenArgs& s) { s.firstRowOnPage = 2; });
    // Rows 2 and 3 are places 0 and 1.
    EXPECT_EQ(Query(page.text, "string(//input[@name=\"webLX_total_1\"]/@value)"), "7") << page.text;

    xml_test::TempFile file("second_page.xhtml");
    xml_test::WriteFile(file.path, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
                                       page.text + "</body></html>");
    ASSERT_TRUE(xml_test::WellFormed(file.path));
    // Three ways of counting meet here. Control names use the place on the page, band ids and
    // indicatorRow the report row from 0, and GetItem and SetRow the report row from 1. "Di" is
    // thus qty_1, webLX_detail_3 and row 4. The values in the array are read before the closing
    // function runs, so the rejected name cannot affect them.
    const std::string check =
        "var e = function (n) { return document.getElementsByName('webLX_' + n)[0]; };"
        "var q = e('qty_1'); q.onfocus(); q.value = '5'; q.onchange(); q.onblur();"
        "var band = document.getElementById('webLX_detail_3'), line = document.getElementById('webLX_rowfocusindicator_top');"
        "var at = band && line && line.style.visibility == 'visible' && parseInt(line.style.top, 10) == band.offsetTop;"
        "var before = webLX.indicatorRow, moved = webLX.SetRow(3);"
        "[e('total_0').value, e('total_1').value, webLX.GetItem(4, 'qty'), before, at, moved,"
        " document.activeElement ? document.activeElement.name : '', webLX.indicatorRow].join('|') + '|' + "
        "(function () { document.activeElement.blur(); var n = e('name_1'); n.onfocus(); n.value = 'Z';"
        " n.onchange(); n.onblur(); return webLX.GetItem(4, 'name') + '|' + (document.activeElement == n); })()";
    std::string out;
    ASSERT_EQ(RunCommand("node tests/web/page_check.js '" + file.path + "' \"" + check + "\" 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    // Exactly one message: Z has one character where the rule asks for two, and the quantity
    // change raises none.
    EXPECT_NE(out.find("\"dialogs\":[\"too short: Z\"]"), std::string::npos) << out;
    // In order: total 3 left alone, total 7 * 5 = 35, the stored quantity 5, the indicator at row
    // 3 and its line at that band. Then SetRow(3) gives 1, the focus is on qty_0 and the indicator
    // at row 2. Last, the name is still Di and its control has the focus; calling onfocus by hand
    // does not move it, so the page's script did.
    EXPECT_NE(out.find("\"value\":\"3|35|5|3|true|1|webLX_qty_0|2|Di|true\""), std::string::npos) << out;
}

}  // namespace

namespace {

// A text's link carries its arguments with the row's values: after a "?",
// or after an "&" when the link already holds a query.
TEST_F(XhtmlRenderer, LinksCarryTheirArguments) {
    // Each argument is a name and an expression in quotes, with a bar between arguments. The first
    // row's name holds blanks and an ampersand to test the encoding.
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
        "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "text(band=detail text=\"who\" x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=t0 html.link=\"detail.html\""
        " html.linkargs=\"id='id' | who='name'\")\n"
        "text(band=detail text=\"more\" x=\"70\" y=\"1\" height=\"10\" width=\"40\" name=t1"
        " html.link=\"list.html?x=1\" html.linkargs=\"id='id'\")\n"
        "data(1, \"Ann & Bo\", 2, \"Cy\")\n");
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 0);
    // A blank may be written as %20 or as a plus sign, and both are accepted. The ampersand of the
    // value has to be %26, or it would start another argument. XPath gives the attribute already
    // unescaped, so the separator reads as a bare ampersand.
    const std::string first = Query(page.text, "string(//div[@id=\"webLX_t0_0\"]/a/@href)");
    EXPECT_TRUE(first == "detail.html?id=1&who=Ann%20%26%20Bo" || first == "detail.html?id=1&who=Ann+%26+Bo")
        << first << "\n" << page.text;
    EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_t0_1\"]/a/@href)"), "detail.html?id=2&who=Cy");
    EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_t1_1\"]/a/@href)"), "list.html?x=1&id=2");
}

}  // namespace

namespace {

// Buttons: the action's own picture under the resource base, the button's
// picture file, or a plain button; a button not enabled is disabled.
TEST_F(XhtmlRenderer, PictureButtons) {
    // One button for each outcome: b_next has the picture of its action, b_go a file of its own,
    // b_back neither, and b_off is not enabled.
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\n"
        "button(band=detail text=\"Next\" action=\"4\" defaultpicture=yes x=\"1\" y=\"1\" height=\"20\""
        " width=\"40\" name=b_next)\n"
        "button(band=detail text=\"Go\" action=\"1\" defaultpicture=no filename=\"go.gif\" x=\"50\" y=\"1\""
        " height=\"20\" width=\"40\" name=b_go)\n"
        "button(band=detail text=\"Back\" action=\"5\" defaultpicture=no x=\"100\" y=\"1\" height=\"20\""
        " width=\"40\" name=b_back)\n"
        "button(band=detail text=\"Off\" action=\"6\" defaultpicture=no enabled=no x=\"150\" y=\"1\""
        " height=\"20\" width=\"40\" name=b_off)\n"
        "htmlgen(resourceBase=\"img/\" generateJavaScript=\"1\")\ndata(1)\n");
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 0);
    EXPECT_EQ(Query(page.text, "string(//input[@id=\"webLX_b_next_0\"]/@src)"), "img/PageNext.gif") << page.text;
    EXPECT_EQ(Query(page.text, "string(//input[@id=\"webLX_b_next_0\"]/@type)"), "image");
    EXPECT_EQ(Query(page.text, "string(//input[@id=\"webLX_b_go_0\"]/@src)"), "img/go.gif");
    EXPECT_EQ(Query(page.text, "string(//input[@id=\"webLX_b_back_0\"]/@type)"), "button");
    // Counts the button only if it has the disabled attribute, whatever its value.
    EXPECT_EQ(Query(page.text, "count(//input[@id=\"webLX_b_off_0\"][@disabled])"), "1") << page.text;
}

}  // namespace

namespace {

// An edit mask shows the value through its mask.
TEST_F(XhtmlRenderer, EditMasksShowTheMaskedValue) {
    // The first mask puts a fixed dash between the characters of a text. The second groups
    // thousands and always shows two decimals, so 1234.5 gains a zero.
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
        "table(column=(type=char(10) name=code dbname=\"t.code\") column=(type=number name=amount dbname=\"t.amount\"))\n"
        "column(band=detail id=1 x=\"1\" y=\"1\" height=\"16\" width=\"80\" name=code editmask.mask=\"###-###\")\n"
        "column(band=detail id=2 x=\"90\" y=\"1\" height=\"16\" width=\"80\" name=amount editmask.mask=\"#,##0.00\")\n"
        "data(\"123456\", 1234.5)\n");
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 0);
    EXPECT_EQ(Query(page.text, "string(//input[@id=\"webLX_code_0\"]/@value)"), "123-456") << page.text;
    EXPECT_EQ(Query(page.text, "string(//input[@id=\"webLX_amount_0\"]/@value)"), "1,234.50");
}

}  // namespace

namespace {

// A declaration of the position rule an element is placed by (its id's).
std::string Declaration(const Page& page, const std::string& id, const std::string& property) {
    return Query(page.styles, "string(//rule[selector=\"#" + id + "\"]/declarations/" + property + ")");
}

// Labels two across: each label's computed field and visible text show its
// own row, are named by it and sit at the label's place; the second block
// starts a band of its own.
TEST_F(XhtmlRenderer, LabelObjectsShowTheirLabelsRows) {
    // Labels are 100 wide with 10 between them, so the second one starts at 110. Three rows at two
    // across fill one block and start another. The text's visible property is an expression that
    // hides it on the first row, where n is 1.
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=2 label.width=100 label.height=50 label.rows=1"
        " label.rows.spacing=0 label.columns=2 label.columns.spacing=10 label.shape=rectangle)\n"
        "detail(height=50)\n"
        "table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=n dbname=\"t.n\"))\n"
        "column(band=detail id=1 x=\"2\" y=\"2\" width=\"80\" height=\"16\" name=a)\n"
        "compute(band=detail name=c expression=\"n * 10\" x=\"2\" y=\"20\" width=\"40\" height=\"16\")\n"
        "text(band=detail name=t text=\"To:\" x=\"50\" y=\"20\" width=\"30\" height=\"16\" "
        "visible=\"1\tif(n > 1, 1, 0)\")\n"
        "data(\"r1\", 1, \"r2\", 2, \"r3\", 3)\n");
    ASSERT_NE(r.instance, nullptr);
    const Page page = RenderPage(r.instance, 0);
    // Row, the band that holds it, and the left edge. Row 1 sits at 110 + 2 = 112px. Row 2 is back
    // at 2px in a new band, which is numbered by its first row and so is webLX_detail_2.
    for (const auto& [row, band, left] : {std::tuple<std::string, std::string, std::string>{"0", "0", "2px"},
                                          {"1", "0", "112px"},
                                          {"2", "2", "2px"}}) {
        SCOPED_TRACE(row);
        const std::string block = "//div[@id=\"webLX_detail_" + band + "\"]";
        // The row index counts from 0 and n from 1, so row 2 has n = 3 and shows 30.
        EXPECT_EQ(Query(page.text, "string(" + block + "//*[@id=\"webLX_c_" + row + "\"])"),
                  std::to_string((std::stoi(row) + 1) * 10))
            << page.text;
        EXPECT_EQ(Query(page.text, "string(" + block + "//*[@id=\"webLX_a_" + row + "\"])"),
                  "r" + std::to_string(std::stoi(row) + 1));
        EXPECT_EQ(Declaration(page, "webLX_c_" + row, "left"), left) << page.styles;
        // The same for each label, also in the second block, because the place is measured from
        // the label's own band and not from the top of the page.
        EXPECT_EQ(Declaration(page, "webLX_c_" + row, "top"), "20px");
    }
    // The text shows on the labels whose rows make it visible.
    EXPECT_EQ(Query(page.text, "count(//*[starts-with(@id,\"webLX_t_\")])"), "2");
    EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_detail_0\"]//*[@id=\"webLX_t_1\"])"), "To:");
    // The second label's start plus the text's own x: 110 + 50 = 160.
    EXPECT_EQ(Declaration(page, "webLX_t_1", "left"), "160px");
    EXPECT_EQ(Query(page.text, "string(//div[@id=\"webLX_detail_2\"]//*[@id=\"webLX_t_2\"])"), "To:");
}

}  // namespace
