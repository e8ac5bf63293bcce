// The settings of a generation run read from compiled reports: HTML switches
// from the browser and the htmltable element, script includes written once
// through the installed writer, and XHTML runs that number their side files,
// remove the previous run's, find the page template and take a crosstab's
// bases from the report its data comes from.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/instance.h"
#include "definition/template_lists.h"
#include "definition/web_settings.h"
#include "platform/shr/services.h"
#include "platform/shr/text16.h"
#include "xml/xml_test_support.h"
#include "web/html_gen_args.h"
#include "web/page_writers.h"
#include "web/publish_folder.h"
#include "web/xhtml_gen_args.h"

namespace {

// Builds one-column reports whose settings text varies, constructs the run arguments from them and
// checks the resulting fields, file names and writer calls. The settings are inserted before the
// data clause, and the constructors do the reading, so flags set by hand on an instance must be in
// place first. RecordingWriters stands in for the writer modules and collects calls in a trace
// string; it has to be created before the arguments and outlive them, because their destruction is
// traced too. The XHTML tests add a publish folder, and the last one a recording warning service.
struct Report : xml_test::Report {
    explicit Report(const std::string& settings)
        : xml_test::Report("release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=0)\n"
                         "table(column=(type=long name=id dbname=\"t.id\"))\n"
                         "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=id)\n" +
                         settings + "data(1, 2, 3)\n") {}
};

// A null string becomes visible text, which lets a trace tell a script element without a source
// from one that has a source.
std::string U8(const char16_t* s) { return s != nullptr ? text16::ToUtf8(s) : "(null)"; }

// A writer module that records what the settings ask of it.
struct RecordingWriters final : HtmlWriterFactory, XhtmlWriterFactory {
    // The current factories are read in the initializers, before the body replaces them. Read any
    // later, they would be this object, and the destructor would leave a dangling pointer
    // installed.
    RecordingWriters() : previousHtml(GetHtmlWriterFactory()), previousXhtml(GetXhtmlWriterFactory()) {
        SetHtmlWriterFactory(this);
        SetXhtmlWriterFactory(this);
    }
    // The writers installed at start-up come back for the later tests.
    ~RecordingWriters() {
        SetHtmlWriterFactory(previousHtml);
        SetXhtmlWriterFactory(previousXhtml);
    }
    HtmlWriterFactory* previousHtml;
    XhtmlWriterFactory* previousXhtml;
    LXHTML32* Create(const HtmlWriterArgs& a) override {
        // The arguments are copied for later inspection. The returned pointer is merely a non-null
        // handle to that copy; the other methods here ignore it.
        html = a;
        trace += "html" + std::to_string(int(a.dialect)) + " ";
        return reinterpret_cast<LXHTML32*>(&html);
    }
    void Destroy(LXHTML32*) override { trace += "~html "; }
    void ScriptBegin(LXHTML32*, const char16_t* language, const char16_t* src) override {
        // An element is recorded as its language and source in angle brackets, and its end as </>,
        // so a trace reads like the markup in the order of the calls.
        trace += "<" + U8(language) + " " + U8(src) + "> ";
    }
    void ScriptEnd(LXHTML32*) override { trace += "</> "; }
    LXXHTML10* Create(const XhtmlWriterArgs& a) override {
        xhtml = a;
        trace += "xhtml ";
        return reinterpret_cast<LXXHTML10*>(&xhtml);
    }
    void Destroy(LXXHTML10*) override { trace += "~xhtml "; }
    void ScriptBegin(LXXHTML10*, const char16_t* type, const char16_t* src, int32_t xmlWeb) override {
        // The x marks an include written for an XML-web run.
        trace += "<" + U8(type) + " " + U8(src) + (xmlWeb ? " x" : "") + "> ";
    }
    void ScriptEnd(LXXHTML10*) override { trace += "</> "; }
    LXXHTMLTemplateParser* CreateParser(LXInstance*, LXXML*, CLX_ExportDataXHTMLTemplate* t) override {
        // Keeps the template's address, so a test can check that the parser was created for the
        // template the run selected.
        parsedTemplate = t;
        return reinterpret_cast<LXXHTMLTemplateParser*>(this);
    }
    void DestroyParser(LXXHTMLTemplateParser*) override { trace += "~parser "; }

    HtmlWriterArgs html;
    XhtmlWriterArgs xhtml;
    CLX_ExportDataXHTMLTemplate* parsedTemplate = nullptr;
    std::string trace;
};

TEST(HtmlGenArgs, ReportWithoutSettingsGetsTheDefaults) {
    Report r("");
    ASSERT_NE(r.instance, nullptr);
    // Without a writer module the run has no writer.
    HtmlWriterFactory* installed = GetHtmlWriterFactory();
    // The factory is removed just for the construction and put back before the first check. The
    // assertion on the instance comes earlier, so its early return cannot leave the later tests
    // without a writer module.
    SetHtmlWriterFactory(nullptr);
    LXHTMLGenArgs a(r.instance);
    SetHtmlWriterFactory(installed);
    EXPECT_EQ(a.generateJavaScript, 1);
    EXPECT_EQ(a.clientEvents, 1);
    EXPECT_EQ(a.clientScriptable, 0);
    EXPECT_EQ(a.inputForm, 1);
    // With no table attributes given, border and padding hold -1; a border that is given and read
    // holds its number, as in the next test.
    EXPECT_EQ(a.border, -1);
    EXPECT_EQ(a.cellPadding, -1);
    EXPECT_EQ(a.html40, 0);
    EXPECT_EQ(a.pageSize, 0);
    EXPECT_EQ(a.firstRowOnPage, 0);
    EXPECT_EQ(U8(a.objectName), "htmllx");
    EXPECT_EQ(a.writer, nullptr);  // no writer module installed
    EXPECT_NE(a.state, nullptr);
    // The run's stamp is passed on to its state, so both name the same generation.
    EXPECT_EQ(a.state->generationStamp, a.generationStamp);
}

TEST(HtmlGenArgs, SettingsAndBrowserDecideTheSwitchesAndTheDialect) {
    struct Case {
        const char* settings;
        // An input, copied to the instance before the run; the fields after it are the expected
        // results, in the order of the initializers.
        int htmlLx;
        int html40, useStyleSheet, javaScript40, generateJavaScript, inputForm, border;
        HtmlDialect dialect;
    };
    const Case cases[] = {
        // MSIE 5: every switch on, whatever the table says.
        {"htmltable(border=\"2\" generateCSS=\"no\")\n"
         "htmlgen(browser=\"Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)\" generateJavaScript=\"no\")\n",
         0, 1, 1, 1, 1, 1, 2, HtmlDialect::Html40},
        // No browser: htmlVersion 4.0 decides.
        {"htmlgen(htmlVersion=\"4.0\")\n", 0, 1, 1, 1, 1, 1, -1, HtmlDialect::Html40},
        // Netscape 3: no style sheet even when asked; 4.0 ignored with a browser.
        {"htmltable(generateCSS=\"yes\")\nhtmlgen(browser=\"Mozilla/3.0 (X11)\" htmlVersion=\"4.0\")\n", 0, 0, 0, 0,
         1, 1, -1, HtmlDialect::Html32},
        // No browser: the table's style sheet.
        {"htmltable(generateCSS=\"yes\" border=\"4\")\n", 0, 0, 1, 0, 1, 1, 4, HtmlDialect::Html32WithStyleSheet},
        // htmllx without script: no input form; the border is not read.
        {"htmltable(border=\"3\")\nhtmlgen(generateJavaScript=\"no\")\n", 1, 0, 0, 0, 0, 0, -1,
         HtmlDialect::Html32},
        // MSIE 2: no script, but the form stays without htmllx.
        {"htmlgen(browser=\"Mozilla/2.0 (compatible; MSIE 2.0; Windows 95)\")\n", 0, 0, 0, 0, 0, 1, -1,
         HtmlDialect::Html32},
    };
    for (const Case& c : cases) {
        // Adds the settings text to each failure message, since the checks in the loop are the
        // same for every case.
        SCOPED_TRACE(c.settings);
        Report r(c.settings);
        ASSERT_NE(r.instance, nullptr);
        // Must be set before the arguments are constructed: together with the script switch it
        // decides inputForm. Without script the form is 0 when this is 1 and stays 1 when this is
        // 0, as the last two cases show.
        r.instance->htmlLx = int16_t(c.htmlLx);
        RecordingWriters writers;
        {
            // The inner block ends the run while the recorder still exists, so the trace checked
            // after it includes the writer's destruction.
            LXHTMLGenArgs a(r.instance);
            EXPECT_EQ(a.html40, c.html40);
            EXPECT_EQ(a.useStyleSheet, c.useStyleSheet);
            EXPECT_EQ(a.javaScript40, c.javaScript40);
            EXPECT_EQ(a.generateJavaScript, c.generateJavaScript);
            EXPECT_EQ(a.inputForm, c.inputForm);
            EXPECT_EQ(a.border, c.border);
            ASSERT_NE(a.writer, nullptr);
            EXPECT_EQ(writers.html.dialect, c.dialect);
            EXPECT_EQ(writers.html.browserVersion, a.browser.version);
        }
        EXPECT_NE(writers.trace.find("~html"), std::string::npos);
    }
}

TEST(HtmlGenArgs, AttributesAndThePageSizeCache) {
    Report r("htmltable(noWrap=\"yes\" cellSpacing=\"5\" cellPadding=\"6\" width=\"500\")\n"
             "htmlgen(pageSize=\"25\" tabIndexBase=\"10\" objectName=\"grid1\" clientEvents=\"no\" "
             "clientScriptable=\"yes\" pagingMethod=1 resourceBase=\"/res\" commonJSFile=\"js/common.js\")\n");
    ASSERT_NE(r.instance, nullptr);
    LXHTMLGenArgs a(r.instance);
    EXPECT_EQ(a.noWrap, 1);
    EXPECT_EQ(a.cellSpacing, 5);
    EXPECT_EQ(a.cellPadding, 6);
    EXPECT_EQ(a.tableWidth, 500);
    EXPECT_EQ(a.pageSize, 25);
    EXPECT_EQ(r.instance->htmlGen->runtime->pageRows, 25);  // cached in the report
    EXPECT_EQ(a.tabIndexBase, 10);
    EXPECT_EQ(U8(a.objectName), "grid1");
    EXPECT_EQ(a.clientEvents, 0);
    EXPECT_EQ(a.clientScriptable, 1);
    EXPECT_EQ(a.pagingMethod, 1);
    std::u16string url;
    // The name is relative, so the base and one slash are put in front: /res and js/common.js give
    // /res/js/common.js. Zero means success.
    EXPECT_EQ(a.ComposeJSURL(WebScriptFile::Common, &url), 0);
    EXPECT_EQ(text16::ToUtf8(url), "/res/js/common.js");
}

TEST(HtmlGenArgs, ScriptFilesAreIncludedOncePerRun) {
    // Three forms of name are covered: a bare one, one with a leading slash and a full URL.
    Report r("htmlgen(resourceBase=\"/res\" commonJSFile=\"common.js\" dateJSFile=\"/date.js\" "
             "userJSFile=\"http://elsewhere/u.js\")\n");
    ASSERT_NE(r.instance, nullptr);
    RecordingWriters writers;
    LXHTMLGenArgs a(r.instance);
    // Construction has already recorded the writer's creation; clearing leaves just the includes
    // to compare.
    writers.trace.clear();
    // An open inline block is closed around the include and opened again.
    EXPECT_EQ(a.WriteJSInclude(WebScriptFile::Common, 1), 0);
    // The first </> ends the caller's inline block, the next pair is the include itself, and the
    // last element, which has no source, is the inline block opened again.
    EXPECT_EQ(writers.trace, "</> <JavaScript /res/common.js> </> <JavaScript (null)> ");
    writers.trace.clear();
    EXPECT_EQ(a.WriteJSInclude(WebScriptFile::Common, 0), 0);  // already written
    EXPECT_EQ(a.WriteJSInclude(WebScriptFile::Date, 0), 0);
    // One trace covers two calls. The repeated common file returned 0 without writing, and the
    // date file's leading slash was not doubled after the base.
    EXPECT_EQ(writers.trace, "<JavaScript /res/date.js> </> ");
    writers.trace.clear();
    EXPECT_EQ(a.WriteJSInclude(WebScriptFile::Number, 0), kNoScriptName);  // no name
    EXPECT_EQ(a.WriteJSInclude(WebScriptFile::User, 0), kNoScriptName);    // another host
    // A file without a usable name is refused before anything is written, so no empty or half-open
    // element reaches the page.
    EXPECT_EQ(writers.trace, "");
}

class XhtmlGenArgs : public PublishFolderTest {
protected:
    // The kinds of side file share one folder but have different resource bases, so a URL shows
    // which base was applied. The page size of 0 makes styles belong to a single run, which the
    // file removal test depends on. The extra settings go last.
    std::string Settings(const std::string& extra = "") const {
        const std::string pub = dir + "/pub";
        return "htmlgen(pageSize=\"0\" resourceBase=\"/res\" commonJSFile=\"c.js\")\n"
               "xhtmlgen(browser=\"Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)\")\n"
               "cssgen(publishPath=\"" + pub + "\" resourceBase=\"/css\")\n"
               "xmlgen(publishPath=\"" + pub + "\" resourceBase=\"/xml\")\n"
               "xsltgen(publishPath=\"" + pub + "\" resourceBase=\"/xsl\")\n"
               "jsgen(publishPath=\"" + pub + "\" resourceBase=\"/js\")\n" + extra;
    }
    // A failed stat counts as absent, whatever the reason.
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

TEST_F(XhtmlGenArgs, RunsNumberTheirFilesAndRemoveThePreviousRunsFiles) {
    Report r(Settings());
    ASSERT_NE(r.instance, nullptr);
    XhtmlRunRequest request;
    // Makes the XML data file part of the run; without it that file has no path, as the template
    // test shows.
    request.xmlWeb = 1;
    std::string first[6];
    int32_t number = 0;
    {
        LXXHTMLGenArgs a(r.instance, request);
        EXPECT_EQ(a.javaScript40, 1);
        EXPECT_EQ(a.transforms.oldXslDialect, 1);  // MSIE 5
        EXPECT_EQ(a.firstGeneration, 1);
        EXPECT_EQ(a.perPageStyles, 1);  // no page size
        number = a.number;
        ASSERT_GT(number, 0);
        // The number is also stored in the report's runtime data, which outlives the run.
        EXPECT_EQ(r.instance->htmlGen->runtime->styleStamp, number);
        const std::string n = std::to_string(number);
        EXPECT_EQ(text16::ToUtf8(a.files[int(WebSideFile::StyleSheet)].url), "/css/webLX" + n + ".css");
        // The 2 belongs to the file's name and is not part of the number: run 7 would write
        // webLX27.xsl next to webLX7.css.
        EXPECT_EQ(a.files[int(WebSideFile::Xslt)].path, dir + "/pub/webLX2" + n + ".xsl");
        EXPECT_EQ(text16::ToUtf8(a.files[int(WebSideFile::RowsScript)].url), "/js/webLX_rows" + n + ".js");
        // The control script carries no number, so its name is the same in each run; that is why
        // the second run below leaves it in place.
        EXPECT_EQ(text16::ToUtf8(a.files[int(WebSideFile::ControlScript)].url), "/js/webLX_control.js");
        EXPECT_EQ(U8(a.objectName), "webLX");
        EXPECT_EQ(a.shortName, u"webLX");
        for (int i = 0; i < 6; ++i) {
            first[i] = a.files[i].path;
            ASSERT_FALSE(first[i].empty()) << i;
            // The test creates the files itself, so the second run has something to remove. The
            // temporary stream closes at the end of the statement.
            std::ofstream(first[i]) << "x";
        }
    }
    // Construction alone performs the cleanup checked below; no write method is called on b.
    LXXHTMLGenArgs b(r.instance, request);
    EXPECT_EQ(b.firstGeneration, 0);
    EXPECT_EQ(b.number, number + 1);
    EXPECT_EQ(r.instance->htmlGen->runtime->pageCounter, 1);
    // Styles regenerate (no page size): the style sheets, XSLT, XML and rows
    // script of the first run are gone; its control script stays.
    for (WebSideFile f : {WebSideFile::StyleSheet, WebSideFile::SecondStyleSheet, WebSideFile::XmlData,
                          WebSideFile::Xslt, WebSideFile::RowsScript})
        EXPECT_FALSE(Exists(first[int(f)])) << first[int(f)];
    EXPECT_TRUE(Exists(first[int(WebSideFile::ControlScript)]));
}

TEST_F(XhtmlGenArgs, PageTemplateAndWriterOfARun) {
    Report r(Settings("export.xhtml(useTemplate=\"x2\" template=(name=\"x1\" xhtml=\"<p/>\") "
                      "template=(name=\"x2\" xhtml=\"<div/>\"))\n"));
    ASSERT_NE(r.instance, nullptr);
    RecordingWriters writers;
    {
        LXXHTMLGenArgs a(r.instance, XhtmlRunRequest{});
        ASSERT_NE(a.pageTemplate, nullptr);
        // The template named by useTemplate is chosen, not the first one listed.
        EXPECT_EQ(U8(a.pageTemplate->GetText(xhName)->Text()), "x2");
        // The selected template goes to the parser, and the parser and the run's document then go
        // to the writer, so these three checks follow one chain.
        EXPECT_EQ(writers.parsedTemplate, a.pageTemplate);
        EXPECT_EQ(writers.xhtml.parser, a.parser);
        EXPECT_EQ(writers.xhtml.document, a.document.get());
        EXPECT_EQ(a.files[int(WebSideFile::XmlData)].path, "");  // not an XML-web run
        writers.trace.clear();
        EXPECT_EQ(a.WriteJSInclude(WebScriptFile::Common, 1), 0);
        // The caller's open element is closed, and the include's element is left open in its
        // place. An element is thus open both before and after the call, without the extra empty
        // one that the HTML writer starts.
        EXPECT_EQ(writers.trace, "</> <text/javascript /res/c.js> ");
    }
    // The writer received the parser in its arguments, so it is destroyed first and the parser
    // after it.
    EXPECT_NE(writers.trace.find("~xhtml ~parser"), std::string::npos) << writers.trace;
    // A nested run takes neither template nor parser, although the same report names a template.
    XhtmlRunRequest nested;
    nested.nestedRun = 1;
    LXXHTMLGenArgs n(r.instance, nested);
    EXPECT_EQ(n.pageTemplate, nullptr);
    EXPECT_EQ(n.parser, nullptr);
}

TEST_F(XhtmlGenArgs, CrosstabWithoutPublishFolderTakesItsSourceReportsBases) {
    Report source(Settings());
    Report crosstab("htmlgen(pageSize=\"0\")\n");
    ASSERT_NE(source.instance, nullptr);
    ASSERT_NE(crosstab.instance, nullptr);
    // The report is loaded as a plain one and turned into a crosstab by hand. Its own settings
    // give no folders or bases, so those found below must come from the source.
    crosstab.instance->presentationStyle = lxStyleCrosstab;
    crosstab.instance->crosstabSource = source.instance;
    LXXHTMLGenArgs a(crosstab.instance, XhtmlRunRequest{});
    EXPECT_EQ(U8(a.cssResourceBase), "/css");
    EXPECT_EQ(U8(a.jsPublishPath), dir + "/pub");
    // Compares just the beginning of the path, because the run number that follows is not fixed
    // here.
    EXPECT_EQ(a.files[int(WebSideFile::StyleSheet)].path.rfind(dir + "/pub/webLX", 0), 0u);
    // Undone before the reports are destroyed, so the crosstab's teardown meets neither the
    // crosstab style nor a pointer to a report it does not own.
    crosstab.instance->crosstabSource = nullptr;
    crosstab.instance->presentationStyle = lxStyleTabular;
}

// A host diagnostic service that keeps what it was shown.
struct RecordingDiagnostics final : shDiagnosticService {
    // The service is installed for the object's lifetime. Nothing earlier is remembered: after
    // destruction there is no service at all, which is the state the cases without one need.
    RecordingDiagnostics() { shSetService(shServiceDiagnostic, this); }
    ~RecordingDiagnostics() { shSetService(shServiceDiagnostic, nullptr); }
    int32_t Active() override { return state; }
    void ShowWarning(const char16_t* caption, const char16_t* text) override {
        shown.push_back(text16::ToUtf8(caption) + " / " + text16::ToUtf8(text));
    }
    int32_t state = 0;
    std::vector<std::string> shown;
};

TEST_F(XhtmlGenArgs, MissingBaseIsWarnedOnlyToAnActiveServiceOfANoisyRun) {
    // The style sheets have a folder but no resource base: each of the two
    // names is worth a warning; the scripts have both and are not.
    const std::string pub = dir + "/pub";
    Report r("htmlgen(pageSize=\"0\")\ncssgen(publishPath=\"" + pub + "\")\n"
             "jsgen(publishPath=\"" + pub + "\" resourceBase=\"/js\")\n");
    ASSERT_NE(r.instance, nullptr);
    // ShowWarning joins caption and text with a slash, so message 133 is the caption and 135 the
    // text.
    const std::string warning = "Message 133 not in resource file. / Message 135 not in resource file.";
    // Of the six combinations, just an active service in a run that is not quiet is warned, once
    // for each of the two style sheet names.
    const struct {
        int service;  // -1 none installed, else what its first operation answers
        int32_t quiet;
        size_t warnings;
    } cases[] = {{-1, 0, 0}, {-1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 2}, {1, 1, 0}};
    // One report serves all six runs. The fifth still warns twice after four silent ones, so the
    // silent runs do not use the warnings up.
    for (const auto& c : cases) {
        SCOPED_TRACE("service " + std::to_string(c.service) + " quiet " + std::to_string(c.quiet));
        std::vector<std::string> shown;
        XhtmlRunRequest request;
        request.quiet = c.quiet;
        if (c.service < 0) {
            LXXHTMLGenArgs a(r.instance, request);
        } else {
            RecordingDiagnostics diagnostics;
            // The answer must be set before the arguments are constructed, since the warnings are
            // raised during construction. They are copied out before the service is destroyed.
            diagnostics.state = c.service;
            LXXHTMLGenArgs a(r.instance, request);
            shown = diagnostics.shown;
        }
        // Builds the expected list by repetition, which checks the number of warnings and that
        // both have the same text.
        EXPECT_EQ(shown, std::vector<std::string>(c.warnings, warning));
    }
    // Every base and folder given: nothing to warn about.
    Report complete(Settings());
    ASSERT_NE(complete.instance, nullptr);
    RecordingDiagnostics diagnostics;
    diagnostics.state = 1;
    XhtmlRunRequest request;
    // Brings the XML data file into the run as well, so its folder and base are needed along with
    // those for styles and scripts.
    request.xmlWeb = 1;
    LXXHTMLGenArgs a(complete.instance, request);
    EXPECT_TRUE(diagnostics.shown.empty());
}

}  // namespace
