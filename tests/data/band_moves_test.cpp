// Moving an object of a running report into another band: Describe and the
// written syntax name the new band, the painter draws it there (once per row
// in the detail band, once in a header), the list end it goes to sets the
// painting order, and names that match nothing change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../definition/request_text.h"
#include "aggregate_report.h"
#include "data/band_moves.h"
#include "definition/report_syntax.h"
#include "core/instance.h"
#include "host/render_pages.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

const std::u16string kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=25)\nsummary(height=20)\n"
    u"footer(height=20)\n"
    u"table(column=(type=char(10) name=n dbname=\"t.n\") column=(type=char(5) name=g dbname=\"t.g\"))\n"
    u"group(level=1 header.height=20 trailer.height=20 by=(\"g\"))\n"
    u"text(band=header x=\"100\" y=\"1\" width=\"60\" height=\"18\" text=\"Title\" name=title)\n"
    u"column(band=detail id=1 x=\"3\" y=\"2\" width=\"80\" height=\"20\" name=n)\n";

const std::vector<InlineRowsReport::Row> kRows = {{u"r1", u"A"}, {u"r2", u"A"}, {u"r3", u"B"}};

// The "band=" the written syntax gives the title object.
std::string WrittenBand(LXInstance* in) {
    std::string syntax = text16::ToUtf8(WriteReportSyntax(in));
    size_t at = syntax.find("text(name=title band=");
    if (at == std::string::npos) return "<none>";
    at += 21;
    return syntax.substr(at, syntax.find(' ', at) - at);
}

// The texts drawn on the first screen page, in drawing order.
std::vector<std::u16string> DrawnTexts(LXInstance* in) {
    LayOutScreenPages(in, 0);
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    HDC dc = lvCreateRecordingDC(kRenderPageWidth, kRenderPageHeight, false);
    PaintScreenPage(in, dc, 0);
    std::vector<std::u16string> texts;
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
        if (!op.text.empty()) texts.push_back(op.text);
    }
    DeleteDC(dc);
    lvGdiSetTestFont(TestFontConfig{});
    return texts;
}

int Count(const std::vector<std::u16string>& texts, const std::u16string& text) {
    int n = 0;
    for (const auto& t : texts) n += t == text ? 1 : 0;
    return n;
}

TEST(MoveObjectToBand, DescribeAndWrittenSyntaxNameTheNewBand) {
    struct Case {
        const char16_t* band;
        const char* described;
        const char* written;
    } cases[] = {
        {u"detail", "detail", "detail"},
        {u"FOOTER", "footer", "footer"},
        {u"Summary", "summary", "summary"},
        {u"header.1", "header.1", "header.1"},
        {u"trailer.1", "trailer.1", "trailer.1"},
        {u"foreground", "foreground", "foreground"},  // made when the report has none
        {u"background", "background", "background"},
        {u"header[1]", "header", "header"},  // the header numbered 1: the one it is in
        // Names that match no band leave the object where it is.
        {u"detail[1]", "header", "header"},
        {u"header[7]", "header", "header"},
        {u"header.2", "header", "header"},
        {u"trailer.0", "header", "header"},
        {u"nosuch", "header", "header"},
        {u"", "header", "header"},
        {u"header[", "header", "header"},
        {u"header[x]", "header", "header"},
    };
    for (const Case& c : cases) {
        InlineRowsReport r(kSource, kRows);
        ASSERT_NE(r.instance, nullptr);
        EXPECT_EQ(MoveObjectToBand(r.instance, u"title", c.band, false), 0) << text16::ToUtf8(c.band);
        EXPECT_EQ(Describe(r.instance, u"title.band"), c.described) << text16::ToUtf8(c.band);
        EXPECT_EQ(WrittenBand(r.instance), c.written) << text16::ToUtf8(c.band);
        // The written syntax compiles again to the same text.
        InlineRowsReport again(WriteReportSyntax(r.instance), kRows);
        ASSERT_NE(again.instance, nullptr) << text16::ToUtf8(c.band);
        EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(again.instance)), text16::ToUtf8(WriteReportSyntax(r.instance)));
    }
}

TEST(MoveObjectToBand, RefusedObjectsChangeNothing) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    std::u16string before = WriteReportSyntax(r.instance);
    EXPECT_EQ(MoveObjectToBand(r.instance, u"nosuch", u"detail", true), -5);
    EXPECT_EQ(MoveObjectToBand(r.instance, nullptr, u"detail", true), -5);
    EXPECT_EQ(MoveObjectToBand(r.instance, u"", u"detail", true), -5);
    EXPECT_EQ(MoveObjectToBand(nullptr, u"title", u"detail", true), -5);
    EXPECT_EQ(MoveObjectToBand(r.instance, u"title", nullptr, true), 0);
    EXPECT_EQ(WriteReportSyntax(r.instance), before);
    EXPECT_EQ(r.instance->foregroundBand, nullptr);
    // A nested child report moves nothing.
    r.instance->SetFlag3(lxFlag3NestedInstance, true);
    EXPECT_EQ(MoveObjectToBand(r.instance, u"title", u"detail", true), -5);
    r.instance->SetFlag3(lxFlag3NestedInstance, false);
    EXPECT_EQ(WriteReportSyntax(r.instance), before);
}

TEST(MoveObjectToBand, NameIsFoundWithoutRegardToCase) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(MoveObjectToBand(r.instance, u"TiTlE", u"footer", false), 0);
    EXPECT_EQ(Describe(r.instance, u"title.band"), "footer");
}

TEST(MoveObjectToBand, PaintsInTheNewBand) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    std::vector<std::u16string> drawn = DrawnTexts(r.instance);
    EXPECT_EQ(Count(drawn, u"Title"), 1);  // the page header
    ASSERT_EQ(MoveObjectToBand(r.instance, u"title", u"detail", false), 0);
    drawn = DrawnTexts(r.instance);
    EXPECT_EQ(Count(drawn, u"Title"), 3);  // once on every row
    // Last in the detail band: drawn after the row's column.
    ASSERT_GE(drawn.size(), 2u);
    auto title = std::find(drawn.begin(), drawn.end(), u"Title");
    auto row1 = std::find(drawn.begin(), drawn.end(), u"r1");
    EXPECT_LT(row1, title);
    // First in the list: drawn before it.
    ASSERT_EQ(MoveObjectToBand(r.instance, u"title", u"detail", true), 0);
    drawn = DrawnTexts(r.instance);
    EXPECT_EQ(Count(drawn, u"Title"), 3);
    title = std::find(drawn.begin(), drawn.end(), u"Title");
    row1 = std::find(drawn.begin(), drawn.end(), u"r1");
    EXPECT_LT(title, row1);
    // Into the group trailer: once per group on the page.
    ASSERT_EQ(MoveObjectToBand(r.instance, u"title", u"trailer.1", false), 0);
    drawn = DrawnTexts(r.instance);
    EXPECT_EQ(Count(drawn, u"Title"), 2);
}

TEST(MoveObjectToBand, ListEndSetsTheWrittenOrder) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    ASSERT_EQ(MoveObjectToBand(r.instance, u"title", u"detail", true), 0);
    std::string syntax = text16::ToUtf8(WriteReportSyntax(r.instance));
    EXPECT_LT(syntax.find("text(name=title"), syntax.find("column(name=n "));
    ASSERT_EQ(MoveObjectToBand(r.instance, u"title", u"detail", false), 0);
    syntax = text16::ToUtf8(WriteReportSyntax(r.instance));
    EXPECT_GT(syntax.find("text(name=title"), syntax.find("column(name=n "));
}

}  // namespace
