// The XSLT generator: the two documents' skeletons, the style sheet and
// data made from hand-written XHTML pages (checked by XPath),
// the apply-templates selects of the paging methods, the page-row
// variable, row offsets and braces, the last-page fix-ups, and every
// generated style sheet applied to its data with xsltproc.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>
#include <vector>

#include "platform/shr/services.h"
#include "platform/shr/text16.h"
#include "web/xhtml_dom.h"
#include "web/xslt_generator.h"
#include "web/xslt_test_support.h"
#include "xml/xml_document.h"
#include "xml/xml_test_support.h"

namespace {

using namespace xslt_test;

// Header, three detail rows and a footer, one row per detail.
const char* kThreeRowPage =
    "<div id=\"htmllx\" class=\"htmllx_page\">"
    "<div class=\"htmllx_header\" id=\"htmllx_header\" row=\"0\"><span class=\"t_title\">Employees</span></div>"
    "<div class=\"htmllx_detail_0\" id=\"htmllx_detail_0\" __qvband=\"detail\" row=\"0\">"
    "<span id=\"name_0\">Ann</span><span id=\"salary_0\">10.50</span></div>"
    "<div class=\"htmllx_detail_1\" id=\"htmllx_detail_1\" __qvband=\"detail\" row=\"1\">"
    "<span id=\"name_1\">Bo &amp; Co</span><span id=\"salary_1\">20.00</span></div>"
    "<div class=\"htmllx_detail_2\" id=\"htmllx_detail_2\" __qvband=\"detail\" row=\"2\">"
    "<span id=\"name_2\">Cy</span><span id=\"salary_2\">30.25</span></div>"
    "<div class=\"htmllx_footer\" id=\"htmllx_footer\" row=\"2\"><span class=\"c_page\">Page 1</span></div>"
    "</div>";

// Registers itself as the diagnostic service for as long as it lives, so it has to be declared
// before the generator or PageRun whose warnings it should catch. The destructor sets the service
// to null and does not put back an earlier one, so two of these must not overlap in one test.
struct RecordingDiagnostics final : shDiagnosticService {
    RecordingDiagnostics() { shSetService(shServiceDiagnostic, this); }
    ~RecordingDiagnostics() { shSetService(shServiceDiagnostic, nullptr); }
    int32_t Active() override { return 1; }
    // Keeps just the second argument, converted to UTF-8, so that tests can search it with plain
    // std::string calls. The order of the vector is the order of the warnings.
    void ShowWarning(const char16_t*, const char16_t* text) override { shown.push_back(text16::ToUtf8(text)); }
    std::vector<std::string> shown;
};

}  // namespace

// Nothing is generated here: both documents must already have their skeletons once the constructor
// has run, in the old dialect as well as in the standard one.
TEST(XsltGenerator, SkeletonsNameTheDialectAndTheStyleSheet) {
    for (bool old : {false, true}) {
        XsltGeneratorSettings s = Settings();
        s.oldDialect = old;
        // An ampersand and double quotes in the address show whether it is escaped on its way into
        // the quoted href.
        s.stylesheetUrl = u"x.xsl?a=1&b=\"2\"";
        LXXSLTGenerator gen(s);
        const std::string style = Save(gen.Stylesheet());
        EXPECT_EQ(Query(style, "namespace-uri(/*)"), old ? kOldXslNamespace : kXsltNamespace);
        EXPECT_EQ(Query(style, "name(/*)"), "xsl:stylesheet");
        EXPECT_EQ(Query(style, "string(/*/@version)"), "1.0");
        // node() also counts text and comments, so zero means that the root is empty even of white
        // space.
        EXPECT_EQ(Query(style, "count(/*/node())"), "0");
        const std::string data = Save(gen.Data());
        EXPECT_EQ(Query(data, "name(/node()[1])"), "xml-stylesheet");
        // XML does not expand entities inside a processing instruction, so the query returns its
        // text raw. The escapes seen here were therefore written into that text by the generator
        // itself.
        EXPECT_EQ(Query(data, "string(/processing-instruction())"),
                  "type=\"text/xsl\" href=\"x.xsl?a=1&amp;b=&quot;2&quot;\"");
        EXPECT_EQ(Query(data, "name(/node()[2])"), "htmllx");
    }
}

TEST(XsltGenerator, SavesUtf8FilesAndText) {
    LXXSLTGenerator gen(Settings());
    std::u16string text;
    ASSERT_EQ(gen.SaveDataToText(&text), xmlOk);
    // The text form starts straight with the processing instruction, while the files checked below
    // open with an XML declaration that names UTF-8.
    EXPECT_EQ(text16::ToUtf8(text), "<?xml-stylesheet type=\"text/xsl\" href=\"pages/htmllx.xsl\"?>\n<htmllx/>\n");
    xml_test::TempFile file("d.xml");
    ASSERT_EQ(gen.SaveData(text16::FromUtf8(file.path)), xmlOk);
    // rfind with start position 0 can match only at the beginning, which makes this a "starts
    // with" check.
    EXPECT_EQ(xml_test::ReadFile(file.path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    ASSERT_EQ(gen.SaveStylesheet(text16::FromUtf8(file.path)), xmlOk);
    EXPECT_EQ(xml_test::ReadFile(file.path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
}

// A null node is turned down with xsFail and no warning, unlike a failure during the walk, which
// the next two tests expect to be reported level by level.
TEST(XsltGenerator, NullNodeFailsWithoutDiagnostic) {
    RecordingDiagnostics diagnostics;
    LXXSLTGenerator gen(Settings());
    EXPECT_EQ(gen.Generate(nullptr), xsFail);
    EXPECT_TRUE(diagnostics.shown.empty());
}

TEST(XsltGenerator, FailureIsReportedOnceByEveryEnclosingLevel) {
    RecordingDiagnostics diagnostics;
    XsltGeneratorSettings s = Settings();
    s.dataRoot = u"1 not a name";  // the data document cannot be made
    PageRun run(kThreeRowPage, s);
    EXPECT_LT(run.result, 0);
    // 134 for the document; 136 from the header band row (first data
    // element) and from the outer container.
    ASSERT_EQ(diagnostics.shown.size(), 3u);
    // The size assertion above ends the test if a warning is missing, so these indexes cannot run
    // past the vector. The order goes from the innermost failure outwards.
    EXPECT_NE(diagnostics.shown[0].find("134"), std::string::npos);
    EXPECT_NE(diagnostics.shown[1].find("136"), std::string::npos);
    EXPECT_NE(diagnostics.shown[2].find("136"), std::string::npos);
}

// The id contains a space, which no XML name may have, so the failure starts at the cell and
// climbs through the band row to the outer container, with one warning for each.
TEST(XsltGenerator, FailureInACellIsReportedByTheCellAndEachLevelAboveIt) {
    RecordingDiagnostics diagnostics;
    // A cell key that cannot name a data element.
    const std::string page =
        "<div id=\"htmllx\"><div class=\"htmllx_header\" id=\"htmllx_header\">"
        "<span id=\"bad key\">x</span><span id=\"t_next\">never walked</span></div></div>";
    PageRun run(page, Settings());
    EXPECT_LT(run.result, 0);
    EXPECT_EQ(diagnostics.shown.size(), 3u);  // the cell, the band row, the outer container
    // The first failing cell ends the walk of its siblings, so the cell after it leaves nothing in
    // the data.
    EXPECT_EQ(run.D("count(//t_next)"), "0");
}

TEST(XsltGenerator, PageOfHeaderThreeDetailsAndFooter) {
    // In the checks that follow, S runs an XPath over the style sheet and D runs one over the data
    // document. Both look at the generated trees before any transformation.
    PageRun run(kThreeRowPage, Settings());
    ASSERT_EQ(run.result, xsOk);
    // Top level: root, header, its cell, detail, its two cells, footer, its cell.
    EXPECT_EQ(run.S("count(/*/*)"), "8");
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"htmllx\"])"), "1");
    EXPECT_EQ(run.S("string(/*/xsl:template[1]/@match)"), "htmllx");
    EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/@id)"), "htmllx");
    // Header and footer share the first select and the details have the second, so the output
    // holds the footer before the details. Client paging, tested further down, uses three selects
    // instead.
    EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/xsl:apply-templates[1]/@select)"), "*[not(self::detail)]");
    EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/xsl:apply-templates[2]/@select)"), "detail");
    EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/xsl:apply-templates[2]/xsl:sort/@select)"), "@row");
    // Without the number type the rows would sort as text, and row 10 would come before row 2.
    EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/xsl:apply-templates[2]/xsl:sort/@data-type)"), "number");
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"band_header\"])"), "1");
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"band_header\"]/div/xsl:apply-templates[not(@select)])"), "1");
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"detail\"])"), "1");
    // An XSLT variable is visible only to the siblings after it and their descendants, so it must
    // stand before the div that uses $pagerow in its attributes.
    EXPECT_EQ(run.S("local-name(/*/xsl:template[@match=\"detail\"]/*[1])"), "variable");
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"detail\"]/xsl:variable/@select)"), "position()-1");
    // The class counts places on the page while the id carries the row number of the data. For a
    // page that starts at row 4, the first detail gets class htmllx_detail_0 and id
    // htmllx_detail_4.
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"detail\"]/div/@class)"), "htmllx_detail_{$pagerow}");
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"detail\"]/div/@id)"), "htmllx_detail_{@row}");
    // The __qvband attribute tells the generator that the row is a detail and is not carried into
    // the template.
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"detail\"]/div/@__qvband)"), "0");
    // A variable of one template cannot be seen in another, so the page row has to be handed to
    // the cell templates as a parameter.
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"detail\"]/div/xsl:apply-templates/xsl:with-param/@select)"),
              "$pagerow");
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"band_footer\"])"), "1");
    // Cell templates: one per distinct cell; row-suffixed ones take the param.
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"name\"])"), "1");
    // XSLT accepts xsl:param only at the start of a template, ahead of the span that uses it.
    EXPECT_EQ(run.S("local-name(/*/xsl:template[@match=\"name\"]/*[1])"), "param");
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"name\"]/span/@id)"), "name_{$pagerow}");
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"name\"]/span/xsl:value-of/@select)"), "text()");
    // The part after the underscore in t_title is not a number, so the cell does not depend on the
    // row and takes no parameter.
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"t_title\"]/xsl:param)"), "0");
    // Data: header, three details with their rows, footer.
    EXPECT_EQ(run.D("count(/htmllx/*)"), "5");
    // Bands other than details appear in the data as band_ plus the end of their name, and the
    // templates match on the same names.
    EXPECT_EQ(run.D("name(/htmllx/*[1])"), "band_header");
    EXPECT_EQ(run.D("string(/htmllx/band_header/t_title)"), "Employees");
    EXPECT_EQ(run.D("count(/htmllx/detail)"), "3");
    // XPath counts from 1 and rows count from 0, so the second detail is row 1.
    EXPECT_EQ(run.D("string(/htmllx/detail[2]/@row)"), "1");
    EXPECT_EQ(run.D("string(/htmllx/detail[2]/name)"), "Bo & Co");
    EXPECT_EQ(run.D("string(/htmllx/detail[3]/salary)"), "30.25");
    EXPECT_EQ(run.D("name(/htmllx/*[5])"), "band_footer");
    // Applied, the page comes back with its values in the rows.
    const std::string page = Transform(run.gen);
    // The second detail has position 2, so $pagerow is 1 and name_{$pagerow} gives back the id
    // name_1 of the source page.
    EXPECT_EQ(Query(page, "string(//span[@id=\"name_1\"])"), "Bo & Co");
    EXPECT_EQ(Query(page, "string(//div[@id=\"htmllx_detail_2\"]/span[@id=\"salary_2\"])"), "30.25");
    EXPECT_EQ(Query(page, "string(//div[@class=\"htmllx_header\"]/span)"), "Employees");
    EXPECT_EQ(Query(page, "count(//div[@class=\"htmllx_detail_1\"])"), "1");
}

TEST(XsltGenerator, ApplyTemplatesSelectsOfTheClientPaging) {
    // With a page size above zero the last row is first + pageSize * rowsPerDetail - 1, here 10 +
    // 5 * 2 - 1 = 19. With a size of 0 or -1 it is rows - 1, so 7 rows end at 6, and no rows give
    // -1, a range that matches nothing.
    struct Case {
        int32_t first, pageSize, rowsPerDetail, rows;
        const char* select;
    } cases[] = {
        {10, 5, 2, 40, "*[not(self::band_header or self::band_footer)][@row >= 10 and @row <= 19]"},
        {0, 0, 1, 7, "*[not(self::band_header or self::band_footer)][@row >= 0 and @row <= 6]"},
        {0, -1, 1, 0, "*[not(self::band_header or self::band_footer)][@row >= 0 and @row <= -1]"},
    };
    for (const Case& c : cases) {
        XsltGeneratorSettings s = Settings(xsPagingXmlClient, c.rowsPerDetail, c.rows);
        s.firstRow = c.first;
        s.pageSize = c.pageSize;
        PageRun run(kThreeRowPage, s);
        ASSERT_EQ(run.result, xsOk);
        // Header, rows and footer each have their own select, which writes them in page order and
        // keeps the row range away from the header and footer.
        EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/xsl:apply-templates[1]/@select)"), "band_header");
        EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/xsl:apply-templates[2]/@select)"), c.select);
        EXPECT_EQ(run.S("count(/*/xsl:template[1]/div/xsl:apply-templates[2]/xsl:sort)"), "1");
        EXPECT_EQ(run.S("string(/*/xsl:template[1]/div/xsl:apply-templates[3]/@select)"), "band_footer");
        if (c.pageSize > 0) {
            // Rows 0-2 lie before the page: only header and footer show.
            const std::string page = Transform(run.gen);
            EXPECT_EQ(Query(page, "count(//span[@id=\"name_0\"])"), "0");
            EXPECT_EQ(Query(page, "count(//div[@class=\"htmllx_footer\"])"), "1");
        } else if (c.rows == 7) {
            // The range 0 to 6 takes in rows 0 to 2 of the page, so the three names come back. The
            // case without rows is checked by its selects alone.
            const std::string page = Transform(run.gen);
            EXPECT_EQ(Query(page, "count(//span[starts-with(@id,\"name_\")])"), "3");
        }
    }
}

TEST(XsltGenerator, PageRowVariableCountsRowsPerDetail) {
    // With three rows per detail, the second detail starts at page row (2 - 1) * 3 = 3. With one
    // row the factor is left out.
    for (int32_t rows : {1, 3}) {
        PageRun run(kThreeRowPage, Settings(xsPagingPostBack, rows, 9));
        ASSERT_EQ(run.result, xsOk);
        EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"detail\"]/xsl:variable/@select)"),
                  rows == 1 ? "position()-1" : "(position()-1)*3");
    }
}

TEST(XsltGenerator, RowOffsetsAndBracesOfStaticElements) {
    // A childless div is static; the first one stands where the band's
    // apply-templates will go (copied), the one after the first cell is
    // copied deep into the band's template.
    const std::string page =
        "<div id=\"htmllx\">"
        "<div class=\"htmllx_header\" id=\"htmllx_header\" row=\"7\">"
        "<div class=\"r_1\" title=\"a{@row+2}b\" onclick=\"{return false;}\"/>"
        "<span class=\"t_x\">x</span>"
        "<div class=\"r_2\" title=\"{@row+3}\" onfocus=\"{a{b}c}\"/>"
        "</div></div>";
    PageRun run(page, Settings(xsPagingPostBack, 1, 20));
    ASSERT_EQ(run.result, xsOk);
    // The offset is worked out while generating, from the band's own row: 7 + 2 = 9 here and 7 + 3
    // = 10 for the second div. No expression is left in the style sheet.
    EXPECT_EQ(run.S("string(//div[@class=\"r_1\"]/@title)"), "a9b");
    // XSLT reads single braces in an attribute as an expression, so braces that belong to the
    // page's script must be doubled or the processor would try to evaluate them.
    EXPECT_EQ(run.S("string(//div[@class=\"r_1\"]/@onclick)"), "{{return false;}}");
    EXPECT_EQ(run.S("string(//div[@class=\"r_2\"]/@title)"), "10");
    EXPECT_EQ(run.S("string(//div[@class=\"r_2\"]/@onfocus)"), "{{a{{b}}c}}");
    // Both divs must end up in the header's template, whether they stood before or after the first
    // cell.
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"band_header\"]/div/div)"), "2");
    // XSLT writes the braces back as the page had them.
    const std::string out = Transform(run.gen);
    EXPECT_EQ(Query(out, "string(//div[@class=\"r_1\"]/@onclick)"), "{return false;}");
    EXPECT_EQ(Query(out, "string(//div[@class=\"r_2\"]/@onfocus)"), "{a{b}c}");
}

TEST(XsltGenerator, StaticElementOfADetailRowIsKeptForTheFirstBandOnly) {
    struct Case {
        const char* suffix;
        bool copied;
    } cases[] = {{"4", false}, {"1", true}};
    // With two rows per detail, suffix 1 still belongs to the first band and suffix 4 to a later
    // one. The single detail template serves each band, so just the first band's static elements
    // are copied into it.
    for (const Case& c : cases) {
        const std::string page =
            std::string("<div id=\"htmllx\">"
                        "<div class=\"htmllx_detail_0\" id=\"htmllx_detail_0\" __qvband=\"detail\" row=\"0\">"
                        "<span id=\"v_0\">a</span><span id=\"v_1\">b</span>"
                        "<img class=\"pic_") +
            c.suffix + "\" src=\"p.png\"/></div></div>";
        PageRun run(page, Settings(xsPagingPostBack, 2, 2));
        ASSERT_EQ(run.result, xsOk);
        EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"detail\"]/div/img)"), c.copied ? "1" : "0");
        if (c.copied) {
            // The static element gets the plain page row in its class, while the cell id v_1,
            // checked below, gets an offset of one.
            EXPECT_EQ(run.S("string(//img/@class)"), "pic_{$pagerow}");
        }
        // The second row of the band: "_{$pagerow+1}".
        EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"v\"])"), "2");
        EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"v\"][2]/span/@id)"), "v_{$pagerow+1}");
        // The output is not examined: the call is there to have the style sheet applied to its
        // data.
        Transform(run.gen);
    }
}

TEST(XsltGenerator, ContainersWithoutNumericSuffixOrIdAndImagesAsBandRows) {
    // The first container has a number in its class but neither an id nor the detail marker, so it
    // becomes a band of its own named band_3. The second has no underscore to split at, which
    // leaves it without a name to match on.
    const std::string page =
        "<div id=\"htmllx\">"
        "<div class=\"htmllx_3\"><img src=\"a.png\"/><span class=\"t_z\">z</span></div>"
        "<div class=\"plain\"><img src=\"b.png\"/></div>"
        "</div>";
    PageRun run(page, Settings());
    ASSERT_EQ(run.result, xsOk);
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"band_3\"])"), "1");
    EXPECT_EQ(run.D("count(/htmllx/band_3/t_z)"), "1");
    // Never applied: named only because XSLT wants a match or a name.
    EXPECT_EQ(run.S("count(/*/xsl:template[not(@match)])"), "1");
    Transform(run.gen);
}

// The valueishtml attribute switches a cell from value-of to copy-of, so its child elements
// survive as nodes.
TEST(XsltGenerator, MarkupCellCopiesItsNodes) {
    const std::string page =
        "<div id=\"htmllx\"><div class=\"htmllx_header\" id=\"htmllx_header\">"
        "<div id=\"note\" valueishtml=\"1\"><b>bold</b> text</div></div></div>";
    PageRun run(page, Settings());
    ASSERT_EQ(run.result, xsOk);
    // value-of with text() would give just the first text node of the cell, " text", and lose the
    // bold part.
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"note\"]/div/xsl:copy-of/@select)"), "node()");
    // The attribute steers the generator and must not show up in the style sheet's output
    // elements.
    EXPECT_EQ(run.S("count(//div[@valueishtml])"), "0");
    EXPECT_EQ(run.D("string(/htmllx/band_header/note/b)"), "bold");
    const std::string out = Transform(run.gen);
    EXPECT_EQ(Query(out, "string(//div[@id=\"note\"]/b)"), "bold");
}

TEST(XsltGenerator, LastPageIsPaddedToThePageSize) {
    // Page 2 of pages of 4 rows holds rows 4 and 5 of 6: two empty details
    // follow so that the page keeps its height.
    const std::string page =
        "<div id=\"htmllx\">"
        "<div class=\"htmllx_detail_0\" id=\"htmllx_detail_0\" __qvband=\"detail\" row=\"4\"><span id=\"v_0\">e</span></div>"
        "<div class=\"htmllx_detail_1\" id=\"htmllx_detail_1\" __qvband=\"detail\" row=\"5\"><span id=\"v_1\">f</span></div>"
        "<div class=\"htmllx_footer\" id=\"htmllx_footer\" row=\"5\"><span class=\"t_f\">end</span></div>"
        "</div>";
    XsltGeneratorSettings s = Settings(xsPagingPostBack, 1, 6);
    // Two real rows on a page of four leave 4 - 2 = 2 details to add, which makes the count of 4
    // below.
    s.pageSize = 4;
    PageRun run(page, s);
    ASSERT_EQ(run.result, xsOk);
    EXPECT_EQ(run.D("count(/htmllx/detail)"), "4");
    // The padding repeats the last real row number, 5, and has no cells. Equal sort keys keep
    // document order in XSLT, so where the padding shows depends on its place in the data.
    EXPECT_EQ(run.D("count(/htmllx/detail[@row=\"5\"][not(node())])"), "2");
    s.summaryHasObjects = true;  // the summary comes after: no padding
    PageRun kept(page, s);
    EXPECT_EQ(kept.D("count(/htmllx/detail)"), "2");
}

TEST(XsltGenerator, CallbackPagingDropsTheSummaryBeforeTheLastPage) {
    const std::string page =
        "<div id=\"htmllx\">"
        "<div class=\"htmllx_detail_0\" id=\"htmllx_detail_0\" __qvband=\"detail\" row=\"0\"><span id=\"v_0\">e</span></div>"
        "<div class=\"htmllx_summary\" id=\"htmllx_summary\" row=\"0\"><span class=\"t_s\">sum</span></div>"
        "</div>";
    // The page holds row 0 only. With one row in total it is the last page and keeps its summary;
    // with five more pages follow, and the summary is dropped from the data.
    for (int32_t rows : {1, 5}) {
        XsltGeneratorSettings s = Settings(xsPagingCallback, 1, rows);
        s.summaryHasObjects = true;
        PageRun run(page, s);
        ASSERT_EQ(run.result, xsOk);
        EXPECT_EQ(run.D("count(/htmllx/band_summary)"), rows == 1 ? "1" : "0");
    }
}

TEST(XsltGenerator, PlaceholderRowIsSeparated) {
    // Two rows per detail; the last detail holds the placeholder row's
    // cells (suffix 2) after the real row's (suffix 1), text cells last.
    const std::string page =
        "<div id=\"htmllx\">"
        "<div class=\"htmllx_detail_0\" id=\"htmllx_detail_0\" __qvband=\"detail\" row=\"0\">"
        "<span id=\"a_0\">1</span><span id=\"a_1\">2</span></div>"
        "</div>";
    PageRun run(page, Settings(xsPagingXmlClient, 2, 3));
    ASSERT_EQ(run.result, xsOk);
    // Build the data shape directly: cells named with their place digit.
    LXXML* data = run.gen.Data();
    xmlNode* root = data->Root();
    // The page has no footer, so the root's last child is its only detail. Its generated cells are
    // removed to make room for the hand-made ones.
    xmlNode* last = root->last;
    while (last->children != nullptr) DomRemove(last->children);
    for (const char* name : {"x1", "y1", "x2", "y2", "t2"}) {
        xmlNode* e = data->CreateElement(text16::FromUtf8(name));
        // Each cell holds its own original name as text, so the checks can still tell where a cell
        // came from after it has been renamed.
        data->AppendText(e, text16::FromUtf8(name));
        // The gob attribute marks t2 as a text cell. In spite of its suffix 2 it must stay with
        // the real row.
        if (std::string(name) == "t2") DomSetAttr(e, u"gob", u"text");
        DomAppend(last, e);
    }
    ASSERT_EQ(run.gen.SeparatePlaceholderRow(), xsOk);
    const std::string d = run.Data();
    // The separated row becomes a new last detail with row -1, a number that no real row has.
    EXPECT_EQ(Query(d, "string(/htmllx/detail[last()]/@row)"), "-1");
    EXPECT_EQ(Query(d, "count(/htmllx/detail[last()]/*)"), "2");
    EXPECT_EQ(Query(d, "name(/htmllx/detail[last()]/*[1])"), "x1");
    // The cell named x1 holds the text x2: it was moved out of the shared detail and renamed to
    // the first place digit, with its content unchanged.
    EXPECT_EQ(Query(d, "string(/htmllx/detail[last()]/*[1])"), "x2");
    EXPECT_EQ(Query(d, "string(/htmllx/detail[last()]/y1)"), "y2");
    // The real row keeps x1 and y1 and also the text cell t2, three in all.
    EXPECT_EQ(Query(d, "count(/htmllx/detail[last()-1]/*)"), "3");
    EXPECT_EQ(Query(d, "name(/htmllx/detail[last()-1]/*[3])"), "t2");
}

TEST(XsltGenerator, NameSplitsAndTemplateLookup) {
    LXXSLTGenerator gen(Settings(xsPagingPostBack, 2));
    std::u16string prefix, suffix;
    bool first = false;
    // The split is made at the last underscore, so a_b_0 gives a_b. The result is 1 for a numeric
    // suffix, and the flag says whether that number lies in the first band: with two rows per
    // detail 0 does and 3 does not.
    EXPECT_EQ(gen.SplitClassName(u"a_b_0", &prefix, &first), 1);
    EXPECT_EQ(prefix, u"a_b");
    EXPECT_TRUE(first);
    EXPECT_EQ(gen.SplitClassName(u"a_3", &prefix, &first), 1);
    EXPECT_FALSE(first);
    EXPECT_EQ(gen.SplitClassName(u"a_header", &prefix, &first), 0);
    EXPECT_EQ(gen.SplitClassName(u"plain", &prefix, &first), 0);
    // The result 0 means only that the suffix is not a number; the suffix itself is still filled
    // in.
    EXPECT_EQ(gen.SplitIdName(u"x_footer", &prefix, &suffix), 0);
    EXPECT_EQ(suffix, u"footer");
    EXPECT_EQ(gen.SplitIdName(u"x_12", &prefix, &suffix), 1);
    xmlNode* named = gen.NewXsl("template");
    DomSetAttr(named, u"name", u"v_tabindex");
    DomAppend(gen.StyleRoot(), named);
    xmlNode* found = nullptr;
    // The template has a name and no match, so the lookup must find templates by name as well.
    EXPECT_EQ(gen.FindTemplate(u"v_tabindex", &found), xsOk);
    EXPECT_EQ(found, named);
    // A template that is not there is no error: the call succeeds and resets the pointer, which
    // still held the earlier hit. Callers have to test the pointer, not the result.
    EXPECT_EQ(gen.FindTemplate(u"none", &found), xsOk);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(gen.AddTabIndexCase(named, u"12", true), xsOk);
    EXPECT_EQ(DomAttr(named->last, u"test"), u"$tabrow=");
    EXPECT_EQ(DomText(named->last), u"12");
}

TEST(XsltGenerator, TextAfterTheFirstCellStaysInItsBandRow) {
    // XSLT refuses text at the top level of a style sheet: the text goes
    // into the band row's copy.
    const std::string page =
        "<div id=\"htmllx\"><div class=\"htmllx_header\" id=\"htmllx_header\">"
        "<span class=\"t_a\">a</span>tail</div></div>";
    PageRun run(page, Settings());
    ASSERT_EQ(run.result, xsOk);
    EXPECT_EQ(run.S("count(/*/text())"), "0");
    // The text belongs to the band's div, next to the apply-templates that stands for the cells.
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"band_header\"]/div/text())"), "tail");
    const std::string out = Transform(run.gen);
    // The cell's "a" comes before "tail", so the text must follow the apply-templates in the div
    // to keep the order of the page.
    EXPECT_EQ(Query(out, "string(//div[@id=\"htmllx_header\"])"), "atail");
}
