// The XSLT step over a page the XHTML writer built from a report's rows:
// the band rows and cells named as the XHTML page names them, the style
// sheet and data written to files, and xsltproc giving the rows back as a
// well-formed page.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "data/items.h"
#include "platform/shr/text16.h"
#include "web/page_writers.h"
#include "web/text_renderer.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_writer.h"
#include "web/xslt_page.h"
#include "xml/xml_document.h"
#include "xml/xml_test_support.h"

namespace {

// Runs the XSLT step on a small real report and looks at both results: the data it produces and
// the page xsltproc makes from it. ReportPage replays the report's rows through an XHTML writer,
// and the root of that page goes to RunXsltStep; the ids set on the page later serve as XPath
// handles on the output. The placeholder rule is tested apart, from settings alone. In kReport,
// six data values over two columns make three rows, and the second name holds & and < so that lost
// or doubled escaping shows.
const char* kReport =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\nsummary(height=0)\n"
    "footer(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=id)\n"
    "column(band=detail id=2 x=\"50\" y=\"1\" height=\"10\" width=\"90\" name=name)\n"
    "data(1, \"Ann\", 2, \"Bo & <Co>\", 3, \"Cy\")\n";

std::u16string Item(LXInstance* instance, int32_t row, int column) {
    // Zero-filled and one unit longer than the 127 passed below, so the text is terminated even at
    // full length.
    char16_t buffer[128] = {};
    char16_t* text = buffer;
    int32_t length = 0;
    if (GetItemString(instance, 0, row, column, &text, 0, 127, &length, nullptr, nullptr) < 0) return {};
    return buffer;
}

// The page as the XHTML renderer writes it: the outer division, a header
// band row, one detail band row per report row (class and id numbered by
// the row's place on the page, "row" the report row) with one cell per
// column, and a footer.
struct ReportPage {
    // The two documents are created before the first band, and each Band call is closed by a
    // BandEnd after its cells. Checks are EXPECT because gtest's ASSERT macros return and cannot
    // stand in a constructor.
    explicit ReportPage(LXInstance* instance) {
        XhtmlWriterArgs a;
        a.instance = instance;
        a.document = &engine;
        a.objectName = u"htmllx";
        a.shortName = u"htmllx";
        writer = std::make_unique<LXXHTML10>(a);
        EXPECT_EQ(writer->CreatePageDocument(false, false, nullptr), xhOk);
        EXPECT_EQ(writer->CreateStyleDocument(), xhOk);
        CellStyle style;
        style.Reset();
        Band(0, u"header", u"htmllx_header", u"row=\"0\"", &style);
        Cell(u"t_title", u"Staff", &style);
        EXPECT_EQ(writer->BandEnd(), xhOk);
        // Must agree with the data in kReport and with the rowCount the tests set.
        rows = 3;
        for (int32_t row = 0; row < rows; ++row) {
            const std::u16string n = text16::FromUtf8(std::to_string(row));
            Band(row, u"detail", u"htmllx_detail_" + n, u"row=\"" + n + u"\"", &style);
            // Page rows count from 0 and report rows from 1: id_1 and name_1 hold report row 2,
            // "Bo & <Co>".
            Cell(u"id_" + n, Item(instance, row + 1, 1), &style);
            Cell(u"name_" + n, Item(instance, row + 1, 2), &style);
            EXPECT_EQ(writer->BandEnd(), xhOk);
        }
        Band(0, u"footer", u"htmllx_footer", u"row=\"2\"", &style);
        Cell(u"t_end", u"End", &style);
        EXPECT_EQ(writer->BandEnd(), xhOk);
    }
    void Band(int32_t number, const char16_t* name, const std::u16string& id, const std::u16string& attrs,
              CellStyle* style) {
        EXPECT_EQ(writer->BandBegin(number, attrs.c_str(), style, name, id.c_str(), 0), xhOk);
    }
    // The value is handed over unescaped; call this between Band and the matching BandEnd.
    void Cell(const std::u16string& id, const std::u16string& value, CellStyle* style) {
        EXPECT_EQ(writer->SpanBegin(nullptr, style, nullptr, id.c_str()), xhOk);
        EXPECT_EQ(writer->AddText(value.c_str()), xhOk);
        EXPECT_EQ(writer->SpanEnd(), xhOk);
    }
    xmlNode* Root() { return writer->PageDocument()->Root(); }
    // Declared before the writer, which is given its address, so that it is destroyed after the
    // writer.
    LXXML engine;
    std::unique_ptr<LXXHTML10> writer;
    int32_t rows = 0;
};

}  // namespace

TEST(XsltPage, PlaceholderRowRule) {
    struct Case {
        int32_t paging, perDetail, rows;
        bool separated;
    } cases[] = {
        {xsPagingXmlClient, 2, 4, true},  {xsPagingXmlClient, 2, 5, false}, {xsPagingXmlClient, 1, 4, false},
        {xsPagingCallback, 2, 4, false},  {xsPagingXmlClient, 3, 0, true},
    };
    for (const Case& c : cases) {
        XsltGeneratorSettings s;
        s.pagingMethod = c.paging;
        s.rowsPerDetail = c.perDetail;
        s.rowCount = c.rows;
        EXPECT_EQ(XsltSeparatesPlaceholder(s), c.separated) << c.paging << " " << c.perDetail << " " << c.rows;
    }
}

TEST(XsltPage, ReportRowsComeBackFromXsltproc) {
    xml_test::Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    // Each paging method must give the same finished page.
    for (int32_t paging : {xsPagingPostBack, xsPagingCallback, xsPagingXmlClient}) {
        ReportPage page(report.instance);
        xml_test::TempFile folder("page.xsl");
        XsltPageFiles files;
        files.stylesheetPath = text16::FromUtf8(folder.path);
        files.dataPath = text16::FromUtf8(folder.folder + "/page.xml");
        XsltGeneratorSettings s;
        s.pagingMethod = paging;
        s.rowCount = 3;
        s.dataRoot = u"htmllx";
        s.controlName = u"htmllx";
        // A relative address is resolved against the data file, so the two files have to lie side
        // by side.
        s.stylesheetUrl = u"page.xsl";
        ASSERT_EQ(RunXsltStep(s, page.Root(), files, nullptr), xsOk);
        const std::string data = folder.folder + "/page.xml", out = folder.folder + "/page.xhtml";
        // XPath counts from 1, so detail[2] is the row numbered 1 on the page; the data element is
        // plain "name", without the row number of the cell's id.
        EXPECT_EQ(xml_test::XPath(data, "string(/htmllx/detail[2]/name)"), "Bo & <Co>");
        EXPECT_EQ(xml_test::XPath(data, "count(/htmllx/detail)"), "3");
        // xsltproc follows the data's own xml-stylesheet instruction.
        const std::string command = "xsltproc --nonet -o '" + out + "' '" + data + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(xml_test::WellFormed(out)) << xml_test::ReadFile(out);
        EXPECT_EQ(xml_test::XPath(out, "string(//span[@id=\"name_1\"])"), "Bo & <Co>");
        EXPECT_EQ(xml_test::XPath(out, "string(//div[@id=\"htmllx_detail_2\"]/span[@id=\"id_2\"])"), "3");
        EXPECT_EQ(xml_test::XPath(out, "string(//div[@id=\"htmllx_header\"]/span)"), "Staff");
        EXPECT_EQ(xml_test::XPath(out, "string(//div[@id=\"htmllx_footer\"]/span)"), "End");
        // One header cell, three rows of two cells and one footer cell: 1 + 6 + 1 = 8.
        EXPECT_EQ(xml_test::XPath(out, "count(/div//span)"), "8");
    }
}

TEST(XsltPage, InlineDataIsText) {
    xml_test::Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    ReportPage page(report.instance);
    XsltPageFiles files;
    files.inlineData = true;
    XsltGeneratorSettings s;
    s.rowCount = 3;
    s.dataRoot = u"htmllx";
    std::u16string text;
    ASSERT_EQ(RunXsltStep(s, page.Root(), files, &text), xsOk);
    // This searches the raw text, not a parsed value, so the escapes themselves must be there.
    EXPECT_NE(text.find(u"<name>Bo &amp; &lt;Co&gt;</name>"), std::u16string::npos) << text16::ToUtf8(text);
    ReportPage again(report.instance);
    // Inline data needs a string to go to, so null fails here, though the file run above accepts
    // it. The page is built anew so that the earlier run cannot be the cause.
    EXPECT_EQ(RunXsltStep(s, again.Root(), files, nullptr), xsFail);
}
