// XSL-FO output: the writer's lengths, page masters, escaping and
// attributes (every document well-formed for xmllint), the renderer's page
// breaks, fresh page sequences after 30 breaks and page counts, pictures
// only from the picture folders; save-as type 18 behind its byte-order mark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/instance.h"
#include "platform/shr/text16.h"
#include "web/text_renderer.h"
#include "xml/xslfo_renderer.h"
#include "xml/xslfo_writer.h"
#include "xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::Report;
using xml_test::TempFile;
using xml_test::WellFormed;
using xml_test::WriteFile;
using xml_test::XPath;

std::string Utf8(const std::u16string& text) { return text16::ToUtf8(text); }

// A text written as UTF-8 with its declaration saying so, for xmllint.
void WriteUtf8Document(const std::string& path, const std::u16string& text) {
    std::string bytes = Utf8(text);
    const std::string declared = "encoding=\"UTF-16LE\"";
    const size_t at = bytes.find(declared);
    if (at != std::string::npos) bytes.replace(at, declared.size(), "encoding=\"UTF-8\"");
    WriteFile(path, bytes);
}

const char kInches[] =
    "release 10;\n"
    "lorvantine(units=2 processing=0 color=16777215)\n"
    "header(height=1000)\n"
    "detail(height=300)\n"
    "summary(height=0)\n"
    "footer(height=500)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=name dbname=\"t.name\")\n"
    " column=(type=char(4) name=dept dbname=\"t.dept\"))\n"
    "text(band=header text=\"Staff && <friends>\" x=\"100\" y=\"100\" height=\"200\" width=\"3000\" name=title"
    " font.height=\"-12\" font.face=\"Arial\" font.underline=\"1\" font.strikethrough=\"1\")\n"
    "compute(band=footer expression=\"'Page ' + page() + ' of ' + pagecount()\" x=\"100\" y=\"50\" height=\"200\""
    " width=\"3000\" name=pages font.height=\"-10\" font.face=\"Arial\")\n"
    "column(band=detail id=2 x=\"100\" y=\"10\" height=\"250\" width=\"3000\" name=name font.height=\"-10\")\n";

std::string Rows(int count) {
    std::string rows = "data(";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) rows += ", ";
        rows += std::to_string(i) + ", \"Name " + std::to_string(i) + "\", \"D" + std::to_string((i - 1) / 10) + "\"";
    }
    return rows + ")\n";
}

TEST(XslFoWriter, FormatLength) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {8500, "8.500in"}, {250, "0.250in"}, {5, "0.005in"}, {0, "0.000in"}, {12345, "12.345in"}, {-250, "-0.250in"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(LXXSLFO::FormatLength(c.value)), c.text) << c.value;
}

TEST(XslFoWriter, PageMastersBySizeAndFooter) {
    Report report(std::string(kInches) + Rows(1));
    LXXSLFO writer(report.instance, false);
    std::u16string small, wide;
    writer.WriteProlog(&small, 7000, 9000, 0);
    writer.WriteProlog(&wide, 9000, 12000, 500);
    const std::string s = Utf8(small), w = Utf8(wide);
    EXPECT_NE(s.find("page-width=\"8.5in\" page-height=\"11in\""), std::string::npos) << s;
    EXPECT_NE(s.find(" margin-bottom=\"0.25in\""), std::string::npos);
    EXPECT_EQ(s.find("region-after"), std::string::npos);
    EXPECT_NE(w.find("page-width=\"9.500in\" page-height=\"13.000in\""), std::string::npos) << w;
    EXPECT_NE(w.find("<fo:region-body background-color=\"#ffffff\" margin-bottom=\"0.500in\"/>"), std::string::npos) << w;
    EXPECT_NE(w.find("<fo:region-after extent=\"0.500in\"/>"), std::string::npos);
    EXPECT_NE(s.find("<fo:region-before/>"), std::string::npos);
    // A page header's region lies above the body's, so that the body's
    // background does not cover it.
    std::u16string headed;
    writer.WriteProlog(&headed, 7000, 9000, 0, 1000);
    const std::string h = Utf8(headed);
    EXPECT_NE(h.find("<fo:region-body background-color=\"#ffffff\" margin-top=\"1.000in\"/>"), std::string::npos) << h;
    EXPECT_NE(h.find("<fo:region-before extent=\"1.000in\"/>"), std::string::npos) << h;
}

TEST(XslFoWriter, EscapingKeepsTheDocumentWellFormed) {
    const struct {
        const char16_t* text;
        const char* written;
    } cases[] = {
        {u"a < b & c", "a &lt; b &amp; c"},
        // Text that looks like markup is text.
        {u"&amp; &#65; &nbsp;", "&amp;amp; &amp;#65; &amp;nbsp;"},
        {u"p <fo:page-number/> of <fo:page-count/>", "p &lt;fo:page-number/&gt; of &lt;fo:page-count/&gt;"},
        {u"<>&\"' ]]>", "&lt;&gt;&amp;&quot;' ]]&gt;"},
        // The marks of page() and pagecount() are the elements.
        {u"p \uFDD0 of \uFDD1", "p <fo:page-number/> of <fo:page-count/>"},
        {u"say \"hi\" >", "say &quot;hi&quot; &gt;"},
        {u"cr\r\nlf", "cr\nlf"},
        {u"bell\x07", "bell\xEF\xBF\xBD"},
        {u"\x80", "&#x20AC;"},
    };
    for (const auto& c : cases) {
        std::u16string out;
        LXXSLFO::AppendEscaped(&out, c.text);
        EXPECT_EQ(Utf8(out), c.written) << Utf8(c.text);
    }
}

// Underline with strike-out makes one text-decoration; a style's height is
// raised to the font's line and written once.
TEST(XslFoWriter, OneAttributeOfEachName) {
    Report report(std::string(kInches) + Rows(1));
    LXXSLFO writer(report.instance, false);
    CellStyle style;
    style.Reset();
    style.x = 0;
    style.y = 0;
    style.width = 1000;
    style.height = 100;
    style.underline = style.strikeOut = 1;
    style.borderStyle = 2;
    std::u16string font = u"10pt Helvetica";
    std::copy(font.begin(), font.end(), style.font);
    writer.BeginBlockContainer(&style);
    writer.Block(u"x", &style, 0);
    writer.EndBlockContainer();
    writer.BeginTextContainer(u"t", 400, true, &style);
    writer.WriteEscapedText(u"wrapped", 1252, 0);
    writer.EndTextContainer();
    writer.EditField(u"e", u"edit", &style);
    writer.Button(u"b", u"Go", &style);
    const std::string body = Utf8(writer.Body());
    EXPECT_NE(body.find("height=\"0.167in\""), std::string::npos) << body;
    EXPECT_NE(body.find("text-decoration=\"underline line-through\""), std::string::npos) << body;
    EXPECT_NE(body.find("height=\"0.400in\""), std::string::npos) << body;
    TempFile file("attrs.xml");
    WriteUtf8Document(file.path, u"<r xmlns:fo=\"http://www.w3.org/1999/XSL/Format\">" + writer.Body() + u"</r>");
    EXPECT_TRUE(WellFormed(file.path)) << body;
}

TEST(XslFoWriter, TheThirtyFirstPageBreakStartsAFreshPageSequence) {
    Report report(std::string(kInches) + Rows(1));
    LXXSLFO writer(report.instance, false);
    writer.BeginBody();
    for (int i = 0; i < 30; ++i) writer.PageBreak();
    EXPECT_EQ(Utf8(writer.Body()).find("<fo:freshpage/>"), std::string::npos);
    writer.PageBreak();
    EXPECT_NE(Utf8(writer.Body()).find("<fo:freshpage/>"), std::string::npos);
    EXPECT_EQ(writer.PageBreaks(), 0);
    // Inside static content the 31st break stays a plain one.
    LXXSLFO header(report.instance, false);
    header.BeginHeader();
    for (int i = 0; i < 31; ++i) header.PageBreak();
    std::u16string out;
    header.AppendStaticContent(&out);
    EXPECT_EQ(Utf8(out).find("<fo:freshpage/>"), std::string::npos);
}

TEST(XslFoWriter, PicturesArePlacedInATableOnlyWithAPlacement) {
    Report report(std::string(kInches) + Rows(1));
    LXXSLFO writer(report.instance, false);
    CellStyle at;
    at.Reset();
    at.x = 0;
    at.y = 500;
    writer.Picture(u"/pictures/a.png", 300, 400, &at);
    writer.Picture(u"/pictures/b.png", -1, -1, nullptr);
    const std::string body = Utf8(writer.Body());
    EXPECT_EQ(body.rfind("<fo:table>", 0), 0u) << body;
    EXPECT_NE(body.find("</fo:table>\r\n<fo:block><fo:external-graphic src=\"/pictures/b.png\"/>"), std::string::npos)
        << body;
}

// A report in pixels: every length is written in inches, converted at the
// screen's 96 pixels per inch (the page takes the last column, 800 pixels
// and a half inch), and its pages break by those lengths (20
// pixels a row under a 96-pixel header: (10001 - 1000) / 208 = 43 rows a
// page, 7 pages for 300 rows, every row there).
TEST(XslFoRenderer, PixelReportsAreWrittenAndPagedInInches) {
    std::string rows = "data(";
    for (int i = 1; i <= 300; ++i) rows += (i > 1 ? ", " : "") + std::to_string(i) + ", \"Name " + std::to_string(i) + "\"";
    Report report(
        "release 10;\nlorvantine(units=1 processing=0 color=16777215)\nheader(height=96)\ndetail(height=20)\n"
        "table(column=(type=long name=id dbname=\"t.id\")\n column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "text(band=header text=\"Pages\" x=\"0\" y=\"0\" height=\"20\" width=\"96\" name=title)\n"
        "compute(band=header expression=\"'Page ' + page() + ' of ' + pagecount()\" x=\"100\" y=\"0\" height=\"20\""
        " width=\"200\" name=pages)\n"
        "column(band=detail id=1 x=\"8\" y=\"2\" height=\"16\" width=\"60\" name=id)\n"
        "column(band=detail id=2 x=\"700\" y=\"2\" height=\"16\" width=\"100\" name=name)\n" + rows + ")\n");
    std::u16string text;
    ASSERT_TRUE(GenerateXSLFOText(report.instance, &text));
    TempFile file("pixels.fo");
    WriteUtf8Document(file.path, text);
    ASSERT_TRUE(WellFormed(file.path));
    const std::string lengths = "//@*[local-name()=\"left\" or local-name()=\"top\" or local-name()=\"width\""
                                " or local-name()=\"height\" or local-name()=\"page-width\" or local-name()=\"page-height\"]";
    EXPECT_NE(XPath(file.path, "count(" + lengths + ")"), "0");
    EXPECT_EQ(XPath(file.path, "count(" + lengths + "[not(substring(., string-length(.) - 1) = \"in\")])"), "0");
    EXPECT_EQ(XPath(file.path, "string((//*[@left][.//text()=\"Name 1\"])[1]/@left)"), "7.292in");
    EXPECT_EQ(XPath(file.path, "string((//*[@width][.//text()=\"Name 1\"])[1]/@width)"), "1.042in");
    // Wider than 8 inches with its last column: the page takes it.
    EXPECT_EQ(XPath(file.path, "string((//*[local-name()=\"simple-page-master\"])[1]/@page-width)"), "8.834in");
    EXPECT_EQ(XPath(file.path, "count(//*[local-name()=\"block\"][@break-before=\"page\"])"), "6");
    EXPECT_NE(Utf8(text).find(">Name 300</fo:block>"), std::string::npos);
    EXPECT_NE(Utf8(text).find(" of 7</fo:block>"), std::string::npos);
}

// 40 rows of 0.3 inch under a 1 inch header: the page breaks before the row
// that would reach 10 inches, the page count counts the breaks.
TEST(XslFoRenderer, PagesBreakAndThePageCountIsReplaced) {
    Report report(std::string(kInches) + Rows(40));
    std::u16string text;
    ASSERT_TRUE(GenerateXSLFOText(report.instance, &text));
    TempFile file("report.fo");
    WriteUtf8Document(file.path, text);
    ASSERT_TRUE(WellFormed(file.path)) << Utf8(text).substr(0, 2000);
    const std::string fo = "namespace-uri()=\"http://www.w3.org/1999/XSL/Format\"";
    // (10001 - 1000) / 300 = 30 rows on the first page, 10 on the second.
    EXPECT_EQ(XPath(file.path, "count(//*[local-name()=\"block\"][@break-before=\"page\"])"), "1");
    EXPECT_EQ(Utf8(text).find("<fo:page-count/>"), std::string::npos);
    EXPECT_NE(Utf8(text).find(" of 2</fo:block>"), std::string::npos);
    EXPECT_NE(Utf8(text).find("<fo:page-number/>"), std::string::npos);
    EXPECT_EQ(XPath(file.path, "count(//*[local-name()=\"static-content\"])"), "2");
    EXPECT_NE(Utf8(text).find("Staff &amp; &lt;friends&gt;"), std::string::npos);
    EXPECT_NE(Utf8(text).find("Name 40"), std::string::npos);
    EXPECT_FALSE(report.instance->Flag4(lxFlag4XslFoOutput));
}

// Groups that start a new page: 35 page breaks, so the body's 31st break
// starts a second page sequence that repeats the static content.
TEST(XslFoRenderer, AFreshPageSequenceFollowsThirtyPageBreaks) {
    Report report(std::string(kInches) +
                  "group(level=1 header.height=0 trailer.height=0 by=(\"id\") newpage=yes)\n" + Rows(36));
    std::u16string text;
    ASSERT_TRUE(GenerateXSLFOText(report.instance, &text));
    TempFile file("groups.fo");
    WriteUtf8Document(file.path, text);
    ASSERT_TRUE(WellFormed(file.path));
    EXPECT_EQ(XPath(file.path, "count(//*[local-name()=\"page-sequence\"])"), "2");
    EXPECT_EQ(XPath(file.path, "count(//*[local-name()=\"page-sequence\"][2]/*[local-name()=\"static-content\"])"), "2");
    EXPECT_EQ(Utf8(text).find("<fo:freshpage/>"), std::string::npos);
    EXPECT_NE(Utf8(text).find(" of 36</fo:block>"), std::string::npos);
}

// Check boxes and radio buttons drawn in SVG, the checked ones filled; with
// two columns across, the second and fourth values end their lines.
TEST(XslFoRenderer, CheckBoxesAndRadioButtons) {
    Report report(
        "release 10;\nlorvantine(units=2 processing=0)\ndetail(height=1000)\n"
        "table(column=(type=char(1) name=flag dbname=\"t.flag\")\n"
        " column=(type=char(1) name=size dbname=\"t.size\" values=\"Small\tS/Medium\tM/Large\tL/Huge\tH\"))\n"
        "column(band=detail id=1 x=\"100\" y=\"100\" height=\"200\" width=\"1500\" checkbox.text=\"F&&lag\""
        " checkbox.on=\"Y\" checkbox.off=\"N\" font.height=\"-10\")\n"
        "column(band=detail id=2 x=\"2000\" y=\"100\" height=\"600\" width=\"3000\" radiobuttons.columns=2"
        " font.height=\"-10\")\n"
        "data(\"Y\", \"M\", \"N\", \"H\")\n");
    std::u16string text;
    ASSERT_TRUE(GenerateXSLFOText(report.instance, &text));
    TempFile file("marks.fo");
    WriteUtf8Document(file.path, text);
    ASSERT_TRUE(WellFormed(file.path));
    const std::string svg = "//*[local-name()=\"svg\"]";
    EXPECT_EQ(XPath(file.path, "count(" + svg + "/*/*[local-name()=\"rect\"])"), "2");  // a box per row
    // The one checked row gets the tick, drawn at the font's size.
    EXPECT_EQ(XPath(file.path, "count(" + svg + "/*/*[local-name()=\"polyline\"])"), "1");
    EXPECT_EQ(XPath(file.path, "string(" + svg + "/*/*[local-name()=\"polyline\"]/@points)"), "2,5 3,7 8,1");
    EXPECT_EQ(XPath(file.path, "count(" + svg + "/*/*[local-name()=\"circle\"][not(@fill)])"), "8");
    EXPECT_EQ(XPath(file.path, "count(" + svg + "/*/*[local-name()=\"circle\"][@fill=\"black\"])"), "2");
    EXPECT_NE(Utf8(text).find(">F&amp;lag</fo:block>"), std::string::npos);
    EXPECT_NE(Utf8(text).find(">Medium\r\n</fo:block>"), std::string::npos);  // the second value ends its line
    EXPECT_NE(Utf8(text).find(">Small</fo:block>"), std::string::npos);
}

// Objects at the edges of the coordinate range: the page grows to the
// largest length it can name and no length turns negative.
TEST(XslFoRenderer, ObjectsAtTheEdgeOfTheRangeKeepTheirLengths) {
    Report report(
        "release 10;\nlorvantine(units=2 processing=0)\nheader(height=2147483647)\ndetail(height=300)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\n"
        "text(band=header name=t_far text=\"far\" x=\"2147483647\" y=\"2147483647\" height=\"240\" width=\"200\")\n"
        "text(band=detail name=t_low text=\"low\" x=\"100\" y=\"2147483600\" height=\"240\" width=\"200\")\n"
        "data(1, 2)\n");
    std::u16string text;
    ASSERT_TRUE(GenerateXSLFOText(report.instance, &text));
    TempFile file("edges.fo");
    WriteUtf8Document(file.path, text);
    ASSERT_TRUE(WellFormed(file.path));
    const std::string master = "//*[local-name()=\"simple-page-master\"][1]";
    EXPECT_EQ(XPath(file.path, "string(" + master + "/@page-width)"), "2147483.647in");
    EXPECT_EQ(XPath(file.path, "count(//@*[starts-with(., \"-\")])"), "0") << Utf8(text).substr(0, 3000);
}

// Font heights at the ends of the range are held to the largest size.
TEST(XslFoRenderer, FontHeightsAtTheEdgeOfTheRangeAreHeldToTheLargestSize) {
    for (const char* height : {"-2147483648", "2147483647"}) {
        SCOPED_TRACE(height);
        Report report(std::string("release 10;\nlorvantine(units=2 processing=0)\nheader(height=20)\ndetail(height=300)\n"
                                  "table(column=(type=long name=id dbname=\"t.id\"))\n"
                                  "text(band=header name=t_big text=\"big\" x=\"1\" y=\"1\" height=\"240\" width=\"200\" "
                                  "font.height=\"") + height + "\")\ndata(1)\n");
        std::u16string text;
        ASSERT_TRUE(GenerateXSLFOText(report.instance, &text));
        TempFile file("font.fo");
        WriteUtf8Document(file.path, text);
        ASSERT_TRUE(WellFormed(file.path));
        EXPECT_NE(Utf8(text).find("32767pt"), std::string::npos) << Utf8(text).substr(0, 3000);
    }
}

TEST(XslFoRenderer, SaveAsWritesUtf16BehindItsMark) {
    Report report(std::string(kInches) + Rows(3));
    TempFile file("rows.fo");
    EXPECT_EQ(SaveAsXSLFO(report.instance, text16::FromUtf8(file.path)), 3);
    const std::string bytes = ReadFile(file.path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    EXPECT_TRUE(WellFormed(file.path));
}

}  // namespace
