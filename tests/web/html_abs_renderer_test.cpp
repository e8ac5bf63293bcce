// The absolute-position layout: band boxes stacked by their heights (a band
// of height 0 adds nothing), objects of zero-height bands written or left
// out by the settings, and the wrapper division sized to the content.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "core/instance.h"
#include "definition/web_settings.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/html_abs_renderer.h"
#include "web/html_gen_args.h"
#include "web/html_generate.h"
#include "web/html_grid_renderer.h"
#include "web/html_writer.h"
#include "web/text_render_pass.h"
#include "xml/xml_test_support.h"

namespace {

const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\n"
    "header(height=20)\nheader[2](height=0)\nheader[3](height=30)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
    "text(band=header text=\"First\" x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=a_t)\n"
    "text(band=header[2] text=\"Hidden\" x=\"1\" y=\"0\" height=\"10\" width=\"60\" name=b_t)\n"
    "text(band=header[3] text=\"Third\" x=\"1\" y=\"1\" height=\"10\" width=\"300\" name=c_t)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name)\n"
    "htmlgen(htmlVersion=\"4.0\")\n"
    "data(1, \"Ann\", 2, \"Bob\")\n";

struct Rendered {
    std::string page;
    int32_t height = 0;
    int32_t width = 0;
};

Rendered Render(LXInstance* instance) {
    LXHTMLAbsPositionRenderer renderer(nullptr);
    shTextBuffer out{};
    TextRenderPass(&renderer, instance).Run(&out, 0);
    Rendered r{text16::ToUtf8(shTextBufferView(&out)), renderer.GetContentHeight(), renderer.GetContentWidth()};
    shTextBufferFree(&out);
    return r;
}

int Run(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The page read by tidy, then loaded in headless Chromium: the expression's
// value after the layout.
std::string Layout(const std::string& body, const std::string& expression) {
    xml_test::TempFile file("abs.html");
    xml_test::WriteFile(file.path, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                                   "<HTML><HEAD><TITLE>abs</TITLE></HEAD><BODY STYLE=\"margin:0\">\n" + body +
                                       "</BODY></HTML>\n");
    std::string report;
    const int tidy = Run("tidy -q -e -utf8 '" + file.path + "' 2>&1", &report);
    EXPECT_LT(tidy, 2) << report << body;
    std::string out;
    if (Run(std::string("node tests/web/page_check.js '") + file.path + "' \"" + expression + "\" 2>&1", &out) != 0)
        return "failed: " + out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    return out;
}

class HtmlAbsPosition : public ::testing::Test {
protected:
    void SetUp() override { InstallHtmlWriters(); }
};

TEST_F(HtmlAbsPosition, BandsStackByTheirHeights) {
    xml_test::Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    const Rendered r = Render(report.instance);
    EXPECT_EQ(r.height, 20 + 0 + 30 + 2 * 20);
    EXPECT_GE(r.width, 300);
    EXPECT_NE(r.page.find("<DIV STYLE=\"position:relative; height:90px; width:"), std::string::npos) << r.page;
    const size_t first = r.page.find("First"), hidden = r.page.find("Hidden"), third = r.page.find("Third");
    EXPECT_LT(first, hidden);
    EXPECT_LT(hidden, third);
    EXPECT_NE(r.page.find("Bob"), std::string::npos);
    EXPECT_EQ(r.page.rfind("</DIV>"), r.page.size() - std::string("</DIV>\r\n\r\n").size()) << r.page;
}

TEST_F(HtmlAbsPosition, ZeroHeightBandsLeftOutWhenAsked) {
    xml_test::Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    report.instance->htmlGen->runtime->skipZeroHeightBandObjects = 1;
    const Rendered r = Render(report.instance);
    EXPECT_EQ(r.page.find("Hidden"), std::string::npos);
    EXPECT_NE(r.page.find("Third"), std::string::npos);
    EXPECT_EQ(r.height, 90);
}

TEST_F(HtmlAbsPosition, AnEmptyReportIsAsWideAsThePage) {
    xml_test::Report report(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=0)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\nhtmlgen(htmlVersion=\"4.0\")\n");
    ASSERT_NE(report.instance, nullptr);
    const Rendered r = Render(report.instance);
    EXPECT_EQ(r.height, 0);
    EXPECT_NE(r.page.find("height:0px; width:100%"), std::string::npos) << r.page;
}

// Objects are written through the object presentation: each at its own
// place in its band's box, a text clipped to its box. Chromium lays the
// page out: the second row's value sits one detail band below the first.
TEST_F(HtmlAbsPosition, ObjectsArePlacedByTheirPresentation) {
    xml_test::Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    const Rendered r = Render(report.instance);
    EXPECT_NE(r.page.find("OVERFLOW:hidden"), std::string::npos) << r.page;
    const std::string places =
        Layout(r.page,
               "JSON.stringify([...document.querySelectorAll('span span, input')].map(e => "
               "[e.value || e.innerText.trim(), Math.round(e.getBoundingClientRect().top - "
               "document.querySelector('div').getBoundingClientRect().top)]))");
    // Header boxes at 0, 20 (the zero-height band adds nothing) and 20,
    // objects 1 pixel into their boxes (Hidden at 0); detail rows at 50, 70.
    EXPECT_NE(places.find("[[\\\"First\\\",1],[\\\"Hidden\\\",20],[\\\"Third\\\",21],[\\\"Ann\\\",51],"
                          "[\\\"Bob\\\",71]]"),
              std::string::npos)
        << places << "\n" << r.page;
}

// Two rows per detail line: the last line of three rows has no second
// row, so its second-row column is left out.
TEST_F(HtmlAbsPosition, SecondRowOfTheLastDetailLineLeftOutPastTheEnd) {
    xml_test::Report report(
        "release 10;\nlorvantine(units=1 processing=0 rows_per_detail=2)\ndetail(height=40)\n"
        "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"16\" width=\"80\" name=first row_in_detail=1)\n"
        "column(band=detail id=2 x=\"1\" y=\"20\" height=\"16\" width=\"80\" name=second row_in_detail=2)\n"
        "htmlgen(htmlVersion=\"4.0\")\n"
        "data(1, \"Ann\", 2, \"Bob\", 3, \"Cid\")\n");
    ASSERT_NE(report.instance, nullptr);
    const Rendered r = Render(report.instance);
    for (const char* name : {"Ann", "Bob", "Cid"}) {
        const size_t at = r.page.find(name);
        EXPECT_NE(at, std::string::npos) << name << "\n" << r.page;
        if (at != std::string::npos) {
            EXPECT_EQ(r.page.find(name, at + 1), std::string::npos) << name << "\n" << r.page;
        }
    }
    EXPECT_EQ(r.height, 2 * 40);
}

// An auto-sizing column of an auto-sizing detail band whose text wraps to
// three lines makes its row two lines taller.
TEST_F(HtmlAbsPosition, WrappedTextMakesItsRowTaller) {
    auto source = [](const char* text) {
        return std::string("release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20 height.autosize=yes)\n"
                           "table(column=(type=char(80) name=name dbname=\"t.name\"))\n"
                           "column(band=detail id=1 x=\"1\" y=\"1\" height=\"16\" width=\"60\" name=name "
                           "height.autosize=yes)\nhtmlgen(htmlVersion=\"4.0\")\ndata(\"") +
               text + "\")\n";
    };
    xml_test::Report shortText(source("Ann"));
    xml_test::Report longText(source("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj"));
    ASSERT_NE(shortText.instance, nullptr);
    ASSERT_NE(longText.instance, nullptr);
    const int32_t plain = Render(shortText.instance).height;
    EXPECT_EQ(plain, 20);
    const int32_t grown = Render(longText.instance).height;
    EXPECT_GT(grown, plain);
    EXPECT_EQ((grown - plain) % 16, 0) << grown;
}

}  // namespace

// The layout a generated page gets: grid, crosstab and grid-tree reports
// the grid layout whatever the page; other reports absolute positions on
// HTML 4.0 pages (by the version asked for or by the browser) and the
// table layout on older ones.
TEST_F(HtmlAbsPosition, GeneratedPagesChooseTheirLayout) {
    enum Layout { kTable, kGrid, kAbsolute };
    const struct {
        const char* processing;
        const char* htmlgen;
        Layout layout;
    } cases[] = {
        {"0", "htmlVersion=\"4.0\"", kAbsolute},
        {"0", "browser=\"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\"", kAbsolute},
        {"0", "browser=\"Mozilla/4.0 (compatible; MSIE 3.0; Windows 95)\"", kTable},
        {"0", "htmlVersion=\"3.2\"", kTable},
        {"0", "pageSize=\"5\"", kTable},
        {"1", "htmlVersion=\"4.0\"", kGrid},
        {"1", "htmlVersion=\"3.2\"", kGrid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.processing) + " " + c.htmlgen);
        xml_test::Report r(std::string("release 10;\nlorvantine(units=1 processing=") + c.processing +
                           ")\nheader(height=20)\ndetail(height=20)\n"
                           "table(column=(type=long name=id dbname=\"t.id\"))\n"
                           "text(band=header text=\"Id\" x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=id_t)\n"
                           "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=id)\n"
                           "htmlgen(" + c.htmlgen + ")\ndata(1, 2)\n");
        ASSERT_NE(r.instance, nullptr);
        std::unique_ptr<LXHTMLRenderer> renderer = ChooseHtmlRenderer(new LXHTMLGenArgs(r.instance));
        const Layout got = dynamic_cast<LXHTMLGridRenderer*>(renderer.get()) != nullptr          ? kGrid
                           : dynamic_cast<LXHTMLAbsPositionRenderer*>(renderer.get()) != nullptr ? kAbsolute
                                                                                                 : kTable;
        EXPECT_EQ(got, c.layout);
        // The generated page is the chosen layout's.
        std::u16string title, body;
        ASSERT_TRUE(GenerateHTMLTable(r.instance, true, false, &title, &body));
        const std::string page = text16::ToUtf8(body);
        EXPECT_EQ(page.find("<DIV STYLE=\"position:relative;") != std::string::npos, c.layout == kAbsolute) << page;
    }
}
