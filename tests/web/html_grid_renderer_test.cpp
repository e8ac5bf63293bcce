// The grid layout of a grid report: one outer cell per grid column holding
// that column's objects, the footer in a table of its own, the grid lines
// as table rules; the plain table layout for an HTML 3.2 page and for a
// header that does not line up with its column. Pages are read by tidy and
// by headless Chromium, whose DOM gives the structure that is checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "core/instance.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "objects/text.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "styles/grid_columns.h"
#include "web/html_generate.h"
#include "web/html_grid_renderer.h"
#include "web/html_writer.h"
#include "web/text_render_pass.h"
#include "xml/xml_test_support.h"

namespace {

std::string GridReport(const std::string& lines, const std::string& version) {
    return "release 10;\nlorvantine(units=1 processing=1" + lines +
           ")\nheader(height=20)\ndetail(height=20)\nfooter(height=20)\n"
           "table(column=(type=long name=id dbname=\"t.id\" key=yes)"
           " column=(type=char(20) name=name dbname=\"t.name\"))\n"
           "text(band=header text=\"Id\" x=\"2\" y=\"2\" height=\"14\" width=\"40\" name=id_t)\n"
           "text(band=header text=\"Name\" x=\"50\" y=\"2\" height=\"14\" width=\"80\" name=name_t)\n"
           "column(band=detail id=1 x=\"2\" y=\"2\" height=\"14\" width=\"40\" name=id)\n"
           "column(band=detail id=2 x=\"50\" y=\"2\" height=\"14\" width=\"80\" name=name)\n"
           "text(band=footer text=\"Total\" x=\"2\" y=\"2\" height=\"14\" width=\"60\" name=total_t)\n" +
           version + "data(1, \"Ann\", 2, \"Bob & Co\")\n";
}

const char kHtml40[] = "htmlgen(htmlVersion=\"4.0\")\n";

struct Page {
    std::string html;
    bool enhanced = false;
};

Page Render(LXInstance* instance) {
    LXHTMLGridRenderer renderer(nullptr);
    shTextBuffer out{};
    TextRenderPass(&renderer, instance).Run(&out, 0);
    Page page{text16::ToUtf8(shTextBufferView(&out)), renderer.Enhanced()};
    shTextBufferFree(&out);
    return page;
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

// The page's tables as Chromium parsed them: for each table that is not
// inside another, its rows, and for each row its cells' direct tables and
// texts: a cell is its inner text and the values of its inputs, after "T:"
// when it holds a table.
const char kStructure[] =
    "JSON.stringify([...document.querySelectorAll('body > table, form > table')].map(t => "
    "[...t.rows].map(r => [...r.cells].map(c => (c.querySelector(':scope > table') ? 'T:' : '') + "
    "[c.innerText, ...[...c.querySelectorAll('input')].map(i => i.value)].join(' ')"
    ".replace(/\\\\s+/g, ' ').trim()))))";

std::string Structure(const std::string& body, const std::string& expression = kStructure) {
    xml_test::TempFile file("grid.html");
    xml_test::WriteFile(file.path, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                                   "<HTML><HEAD><TITLE>grid</TITLE></HEAD><BODY>\n" + body + "</BODY></HTML>\n");
    std::string report;
    const int tidy = Run("tidy -q -e -utf8 '" + file.path + "' 2>&1", &report);
    EXPECT_LT(tidy, 2) << report << body;
    std::string out;
    if (Run(std::string("node tests/web/page_check.js '") + file.path + "' \"" + expression + "\" 2>&1", &out) != 0)
        return "failed: " + out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    return out;
}

class HtmlGrid : public ::testing::Test {
protected:
    void SetUp() override { InstallHtmlWriters(); }
};

TEST_F(HtmlGrid, OuterCellsPerGridColumnAndAFooterTable) {
    xml_test::Report r(GridReport("", kHtml40));
    ASSERT_NE(r.instance, nullptr);
    ASSERT_NE(r.instance->gridColumns, nullptr);
    const Page page = Render(r.instance);
    EXPECT_TRUE(page.enhanced);
    // Grid lines are shown on the screen by default: rules on all cells.
    EXPECT_NE(page.html.find("BORDER=1 RULES=ALL"), std::string::npos) << page.html;
    EXPECT_NE(page.html.find("<TD HEIGHT=100%><TABLE HEIGHT=100% CELLSPACING=1>"), std::string::npos);
    // The grid table: the header row and two rows, each two outer cells
    // holding a table; then the footer's table with its sizing row.
    const std::string structure = Structure(page.html);
    EXPECT_NE(structure.find("\"value\":\"[[[\\\"T:Id\\\",\\\"T:Name\\\"],[\\\"T:1\\\",\\\"T:Ann\\\"],"
                             "[\\\"T:2\\\",\\\"T:Bob & Co\\\"]],[[\\\"\\\",\\\"\\\"],[\\\"Total\\\",\\\"\\\"]]]\""),
              std::string::npos)
        << structure << "\n" << page.html;
}

TEST_F(HtmlGrid, GridLinesBecomeTableRules) {
    struct Case {
        const char* lines;
        const char* table;
    };
    for (const Case& c : {Case{" grid.lines=0", " BORDER=1 RULES=ALL"}, Case{" grid.lines=2", " BORDER=1 RULES=ALL"},
                          Case{" grid.lines=1", " BORDER=0 WIDTH="}, Case{" grid.lines=3", " BORDER=0 WIDTH="}}) {
        SCOPED_TRACE(c.lines);
        xml_test::Report r(GridReport(c.lines, kHtml40));
        ASSERT_NE(r.instance, nullptr);
        const Page page = Render(r.instance);
        ASSERT_TRUE(page.enhanced);
        const size_t table = page.html.find("<TABLE");
        ASSERT_NE(table, std::string::npos);
        EXPECT_NE(page.html.substr(table, page.html.find('>', table) - table).find(c.table), std::string::npos)
            << page.html.substr(table, 200);
    }
}

TEST_F(HtmlGrid, PlainTableLayoutForHtml32AndForAMisalignedHeader) {
    {
        xml_test::Report r(GridReport("", ""));
        ASSERT_NE(r.instance, nullptr);
        const Page page = Render(r.instance);
        EXPECT_FALSE(page.enhanced);
        EXPECT_EQ(page.html.find("HEIGHT=100%"), std::string::npos) << page.html;
        // One table row per band row, one cell per object.
        EXPECT_NE(Structure(page.html).find("[\\\"Id\\\",\\\"Name\\\"],[\\\"1\\\",\\\"Ann\\\"]"), std::string::npos);
    }
    {
        xml_test::Report r(GridReport("", kHtml40));
        ASSERT_NE(r.instance, nullptr);
        // The first column's header moved right past the column's edge.
        GobDefinition* header = r.instance->gridColumns->entries[0].members[0];
        ASSERT_EQ(header->kind, gobText);
        SetGridConstant(r.instance, &static_cast<TextDefinition*>(header)->x, 10);
        const Page page = Render(r.instance);
        EXPECT_FALSE(page.enhanced);
        EXPECT_EQ(page.html.find("HEIGHT=100%"), std::string::npos) << page.html;
    }
}

TEST_F(HtmlGrid, GeneratedPagesOfGridReportsUseTheGridLayout) {
    xml_test::Report r(GridReport("", kHtml40));
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlLx = 1;
    std::u16string title, body;
    ASSERT_TRUE(GenerateHTMLTable(r.instance, false, false, &title, &body));
    const std::string page = text16::ToUtf8(body);
    EXPECT_NE(page.find("<TD HEIGHT=100%><TABLE HEIGHT=100% CELLSPACING=1>"), std::string::npos) << page;
    EXPECT_NE(page.find("Bob &amp; Co"), std::string::npos) << page;
}

// A crosstab's header text over the three value columns (a header row
// above the columns' own headers keeps its width): its outer cell spans
// their three grid columns, and the two it covers get no cell of their own;
// the other rows keep one outer cell per grid column.
TEST_F(HtmlGrid, CrosstabHeaderSpansItsValueColumns) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=4)\nheader[1](height=20)\nheader[2](height=20)\n"
        "detail(height=20)\n"
        "table(column=(type=char(10) name=dept dbname=\"t.dept\") column=(type=long name=a dbname=\"t.a\")"
        " column=(type=long name=b dbname=\"t.b\") column=(type=long name=c dbname=\"t.c\"))\n"
        "text(band=header[1] text=\"Years\" x=\"64\" y=\"2\" height=\"14\" width=\"184\" name=years_t)\n"
        "text(band=header[2] text=\"Dept\" x=\"2\" y=\"2\" height=\"14\" width=\"60\" name=dept_t)\n"
        "text(band=header[2] text=\"2001\" x=\"64\" y=\"2\" height=\"14\" width=\"60\" name=a_t)\n"
        "text(band=header[2] text=\"2002\" x=\"126\" y=\"2\" height=\"14\" width=\"60\" name=b_t)\n"
        "text(band=header[2] text=\"2003\" x=\"188\" y=\"2\" height=\"14\" width=\"60\" name=c_t)\n"
        "column(band=detail id=1 x=\"2\" y=\"2\" height=\"14\" width=\"60\" name=dept)\n"
        "column(band=detail id=2 x=\"64\" y=\"2\" height=\"14\" width=\"60\" name=a)\n"
        "column(band=detail id=3 x=\"126\" y=\"2\" height=\"14\" width=\"60\" name=b)\n"
        "column(band=detail id=4 x=\"188\" y=\"2\" height=\"14\" width=\"60\" name=c)\n" +
        std::string(kHtml40) + "data(\"North\", 1, 2, 3, \"South\", 4, 5, 6)\n");
    ASSERT_NE(r.instance, nullptr);
    ASSERT_EQ(r.instance->presentationStyle, lxStyleCrosstab);
    ASSERT_NE(r.instance->gridColumns, nullptr);
    ASSERT_EQ(r.instance->gridColumns->LastIndex(), 3);
    const Page page = Render(r.instance);
    ASSERT_TRUE(page.enhanced);
    EXPECT_NE(page.html.find("<TD HEIGHT=100% COLSPAN=3>"), std::string::npos) << page.html;
    // Per row of the grid table: the texts of its outer cells.
    const std::string structure = Structure(page.html);
    EXPECT_NE(structure.find("[[[\\\"T:\\\",\\\"T:Years\\\"],[\\\"T:Dept\\\",\\\"T:2001\\\",\\\"T:2002\\\","
                             "\\\"T:2003\\\"],[\\\"T:North\\\",\\\"T:1\\\",\\\"T:2\\\",\\\"T:3\\\"],"
                             "[\\\"T:South\\\",\\\"T:4\\\",\\\"T:5\\\",\\\"T:6\\\"]]"),
              std::string::npos)
        << structure << "\n" << page.html;
    const std::string spans = Structure(page.html, "JSON.stringify([...document.querySelector('table').rows]"
                                                   ".map(r => [...r.cells].filter(c => c.parentElement === r)"
                                                   ".map(c => c.colSpan).join()))");
    EXPECT_NE(spans.find("\"value\":\"[\\\"1,3\\\",\\\"1,1,1,1\\\",\\\"1,1,1,1\\\",\\\"1,1,1,1\\\"]\""),
              std::string::npos)
        << spans;
}

}  // namespace
