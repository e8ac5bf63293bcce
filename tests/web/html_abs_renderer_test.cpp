// The absolute-position layout: band boxes stacked by their heights (a band
// of height 0 adds nothing), objects of zero-height bands written or left
// out by the settings, and the wrapper division sized to the content.
#include <gtest/gtest.h>

#include <string>

#include "core/instance.h"
#include "definition/web_settings.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/html_abs_renderer.h"
#include "web/html_gen_args.h"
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

}  // namespace
