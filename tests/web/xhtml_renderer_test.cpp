// The XHTML page: the page root's style and the band tops, the side files
// each paging method writes, the context the page carries (quotes in
// values, date-times), controls of columns, and pages that xmllint reads
// as well-formed and xsltproc transforms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/instance.h"
#include "data/items.h"
#include "platform/shr/text16.h"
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
