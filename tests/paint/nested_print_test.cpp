// Nested reports printed: a child taller than a page continues on the next
// pages with its header repeated at their top and every child row printed
// once (the PDF read back with pdftotext); page breaks for nested reports
// switched off by the environment; a composite report's footer without
// trail_footer at the bottom of the page; a child in newspaper columns; the
// same pages in the report window's print preview; a growing child inside
// a middle level of fixed height; a grid child wider than the paper whose
// column that would cross the sheet's end starts the sheet beside, with
// its grid lines (the sheets read as pictures).
#include "styles/nested_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "core/keyword.h"
#include "data/paging.h"
#include "definition/describe_entry.h"
#include "paint/nested_paint.h"
#include "paint/print_manager.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "styles/grid_columns.h"
#include "styles/grid_interaction.h"
#include "command_support.h"

namespace {

// The child: a header, rows of 18 pixels, a summary with the count and a
// footer; COLUMNS goes into the report element, EXTRA after its objects.
std::string ChildSource(const std::string& columns, const std::string& extra = "") {
    return "release 10;\nlorvantine(units=1 processing=0 " + columns + R"lx()
header(height=20)
detail(height=18)
summary(height=18)
footer(height=18)
table(column=(type=long name=emp_id dbname="employees.emp_id")
 column=(type=char(40) name=name dbname="employees.name")
 retrieve="SELECT emp_id, name FROM employees WHERE dept_id = :dept ORDER BY emp_id"
 arguments=(("dept", number)))
text(band=header name=h text="Staff of" x="2" y="2" height="16" width="100")
column(band=detail id=2 x="2" y="1" height="16" width="200")
compute(band=summary name=n expression="'count ' + string(count(emp_id for all))" x="2" y="1" height="16" width="200")
text(band=footer name=f text="end of staff" x="2" y="1" height="16" width="150")
)lx" + extra;
}

// The parent: departments with their staff below each; processing 5 makes
// it a composite report; OBJECT adds to the report object.
std::string ParentSource(int processing, const std::string& object, const std::string& where = "") {
    return "release 10;\nlorvantine(units=1 processing=" + std::to_string(processing) +
           R"( print.printername="Nested Printer" print.documentname="Staff")
header(height=20)
detail(height=40 height.autosize=yes)
footer(height=20)
table(column=(type=long name=dept_id dbname="departments.dept_id")
 column=(type=char(40) name=name dbname="departments.name")
 retrieve="SELECT dept_id, name FROM departments )" + where + R"( ORDER BY dept_id")
text(band=header name=t text="Departments" x="2" y="2" height="16" width="200")
column(band=detail id=2 x="2" y="2" height="16" width="200")
report(band=detail name=staff dataobject="pstaff" x="10" y="20" height="20" width="560" height.autosize=yes )" +
           object + R"lx( nest_arguments=(("dept_id")))
compute(band=footer name=pg expression="'page ' + string(page())" x="2" y="2" height="16" width="200")
)lx";
}

class NestedPrintTest : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        AddSixByFourPrinter(u"Nested Printer");
        // Department 1 has 2 employees, 2 has 40 (taller than a page), 3 has 1.
        Exec(db, u"CREATE TABLE departments (dept_id INTEGER PRIMARY KEY, name VARCHAR(40))");
        Exec(db, u"CREATE TABLE employees (emp_id INTEGER PRIMARY KEY, dept_id INTEGER, name VARCHAR(40))");
        Exec(db, u"INSERT INTO departments VALUES (1,'dept1'),(2,'dept2'),(3,'dept3')");
        std::string rows = "INSERT INTO employees VALUES ";
        int id = 1;
        for (auto [dept, count] : std::map<int, int>{{1, 2}, {2, 40}, {3, 1}})
            for (int k = 0; k < count; ++k) {
                char name[16];
                std::snprintf(name, sizeof name, "e%d_%02d", dept, k);
                rows += (id > 1 ? ",(" : "(") + std::to_string(id) + "," + std::to_string(dept) + ",'" + name + "')";
                ++id;
            }
        Exec(db, text16::FromUtf8(rows).c_str());
    }
    void TearDown() override {
        unsetenv("QV_NoPageBreakForNestedReport");
        ResetNestedReportPageBreaks();
        NestedDbTest::TearDown();
    }

    // Prints the parent to a PDF; its sheets' text as pdftotext lays it out.
    std::vector<std::string> Print(const std::string& parentSource, const std::string& childColumns,
                                   std::string* pdfOut = nullptr, const std::string& childExtra = "") {
        WriteReportFile(dir, "pstaff", childSource_.empty() ? ChildSource(childColumns, childExtra) : childSource_);
        LXInstance* parent = RetrievedParent(parentSource, db);
        EXPECT_NE(parent, nullptr);
        if (parent == nullptr) return {};
        std::string pdf = text16::ToUtf8(dir) + "/staff" + std::to_string(++printed_) + ".pdf";
        {
            PrintManager manager(parent);
            manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
            EXPECT_EQ(manager.PrintReport(false, nullptr, false), 0);
        }
        lxDestroyInstance(parent);
        if (pdfOut != nullptr) *pdfOut = pdf;
        std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
        std::vector<std::string> sheets;
        std::stringstream all(text);
        std::string sheet;
        while (std::getline(all, sheet, '\f')) sheets.push_back(sheet);
        if (!sheets.empty() && sheets.back().find_first_not_of(" \n") == std::string::npos) sheets.pop_back();
        int pages = std::atoi(
            CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p'").c_str());
        EXPECT_EQ(size_t(pages), sheets.size());
        return sheets;
    }

    // Each child row printed exactly once over all sheets; the sheet
    // (0-based) of every row.
    static std::map<std::string, size_t> RowSheets(const std::vector<std::string>& sheets) {
        std::map<std::string, size_t> where;
        std::map<std::string, int> seen;
        const std::regex name("e[0-9]_[0-9][0-9]");
        for (size_t s = 0; s < sheets.size(); ++s)
            for (auto it = std::sregex_iterator(sheets[s].begin(), sheets[s].end(), name); it != std::sregex_iterator();
                 ++it) {
                ++seen[it->str()];
                where[it->str()] = s;
            }
        EXPECT_EQ(seen.size(), 43u);
        for (const auto& [row, times] : seen) EXPECT_EQ(times, 1) << row << " printed " << times << " times";
        return where;
    }

    int printed_ = 0;
    std::string childSource_;  // in place of ChildSource when given
};

TEST_F(NestedPrintTest, ATallChildContinuesOnTheNextPagesWithItsHeaderAndEveryRowOnce) {
    std::vector<std::string> sheets = Print(ParentSource(0, ""), "");
    ASSERT_GE(sheets.size(), 3u);
    std::map<std::string, size_t> where = RowSheets(sheets);
    // Department 2 does not fit below department 1: it starts a page.
    size_t first = where["e2_00"], last = where["e2_39"];
    EXPECT_EQ(where["e1_00"], 0u);
    EXPECT_EQ(first, 1u);
    EXPECT_GT(last, first);
    for (size_t s = first; s <= last; ++s) {
        const std::string& text = sheets[s];
        // The child's header above the page's first row of the child, the
        // parent's page header and footer on every page.
        size_t row = text.find("e2_");
        ASSERT_NE(row, std::string::npos) << s;
        EXPECT_LT(text.find("Staff of"), row) << s;
        EXPECT_LT(text.find("Departments"), text.find("Staff of")) << s;
        EXPECT_NE(text.find("page " + std::to_string(s + 1)), std::string::npos) << s;
        // The footer trails the rows: only on the child's last page.
        EXPECT_EQ(text.find("end of staff") != std::string::npos && text.find("count 40") != std::string::npos,
                  s == last)
            << text;
    }
    // The summary and the footer follow the last row; department 3 after them.
    const std::string& end = sheets[last];
    EXPECT_LT(end.find("e2_39"), end.find("count 40"));
    EXPECT_LT(end.find("count 40"), end.find("end of staff"));
    EXPECT_LT(end.find("end of staff"), end.find("dept3"));
}

TEST_F(NestedPrintTest, AChildThatSlidesUpRunsOverThePagesFromWhereItIsDrawn) {
    // A tall note above the report object only for department 1: for the
    // others the object slides up below a one-line note, and its rows are
    // laid out over the pages from there.
    std::string parent = ParentSource(0, "slideup=allabove");
    const std::string object = "report(band=detail name=staff dataobject=\"pstaff\" x=\"10\" y=\"20\"";
    size_t at = parent.find(object);
    ASSERT_NE(at, std::string::npos);
    parent.replace(at, object.size(),
                   "compute(band=detail name=note expression=\"if(dept_id = 1, 'n1~r~nn2~r~nn3~r~nn4~r~nn5~r~nn6', "
                   "'note')\" x=\"2\" y=\"20\" height=\"100\" width=\"200\" height.autosize=yes)\n"
                   "report(band=detail name=staff dataobject=\"pstaff\" x=\"10\" y=\"122\"");
    std::vector<std::string> sheets = Print(parent, "");
    ASSERT_GE(sheets.size(), 3u);
    std::map<std::string, size_t> where = RowSheets(sheets);
    for (size_t s = where["e2_00"] + 1; s <= where["e2_39"]; ++s) {
        // Each continuation page: the parent's page header, then the
        // child's repeated header, then its rows.
        const std::string& text = sheets[s];
        size_t row = text.find("e2_");
        ASSERT_NE(row, std::string::npos) << s;
        EXPECT_LT(text.find("Departments"), text.find("Staff of")) << text;
        EXPECT_LT(text.find("Staff of"), row) << text;
    }
    // Department 2's staff directly below its one-line note.
    const std::string& first = sheets[where["e2_00"]];
    EXPECT_LT(first.find("note"), first.find("Staff of")) << first;
}

// A child whose header or footer alone is taller than a page (360 pixels
// between the parent's header and footer): the band is not repeated on the
// pages the child continues on, it stands once (the header at the object's
// top, its rows from the page where it ends; the footer below the last
// row), and every row of the child is printed once.
TEST_F(NestedPrintTest, AChildHeaderOrFooterTallerThanThePageStandsOnce) {
    struct Case {
        const char* band;
        const char* taller;
        const char* once;  // the text of the band that stands once
    } cases[] = {{"header(height=20)", "header(height=460)", "Staff of"},
                 {"footer(height=18)", "footer(height=460)", "end of staff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        childSource_ = ChildSource("");
        size_t at = childSource_.find(c.band);
        ASSERT_NE(at, std::string::npos);
        childSource_.replace(at, std::string(c.band).size(), c.taller);
        std::vector<std::string> sheets = Print(ParentSource(0, ""), "");
        ASSERT_GE(sheets.size(), 6u);
        std::map<std::string, size_t> where = RowSheets(sheets);
        // Once per department.
        size_t times = 0;
        for (const std::string& sheet : sheets)
            for (size_t p = sheet.find(c.once); p != std::string::npos; p = sheet.find(c.once, p + 1)) ++times;
        EXPECT_EQ(times, 3u);
        // Department 2's 40 rows run over more than one page.
        EXPECT_GT(where["e2_39"], where["e2_00"]);
    }
}

// A footer taller than the page (460 pixels, its last line 440 pixels
// below its first) runs on from the last row's page to the next, before
// the next department.
TEST_F(NestedPrintTest, AFooterTooTallToRepeatRunsOnToTheNextPage) {
    childSource_ = ChildSource("", "text(band=footer name=tail text=\"staff ends\" x=\"2\" y=\"440\" height=\"16\" width=\"150\")\n");
    childSource_.replace(childSource_.find("footer(height=18)"), 17, "footer(height=460)");
    std::vector<std::string> sheets = Print(ParentSource(0, ""), "");
    RowSheets(sheets);
    // Each department's footer: its first line, then its last on a later
    // sheet, then the next department.
    size_t sheet = 0, at = 0;
    auto next = [&](const std::string& text) {
        for (; sheet < sheets.size(); ++sheet, at = 0) {
            size_t found = sheets[sheet].find(text, at);
            if (found != std::string::npos) {
                at = found + text.size();
                return sheet;
            }
        }
        ADD_FAILURE() << text << " not found in order";
        return sheet;
    };
    for (int dept = 1; dept <= 3; ++dept) {
        SCOPED_TRACE(dept);
        next("dept" + std::to_string(dept));
        size_t head = next("end of staff");
        EXPECT_GT(next("staff ends"), head);
    }
    size_t tails = 0;
    for (const std::string& text : sheets)
        for (size_t p = text.find("staff ends"); p != std::string::npos; p = text.find("staff ends", p + 1)) ++tails;
    EXPECT_EQ(tails, 3u);
}

TEST_F(NestedPrintTest, PageFunctionsInsideTheChildAnswerTheParentsPage) {
    // The child's header repeats on every page it runs over; its page()
    // and pagecount() are the printed sheet's, not the child's own pages.
    std::vector<std::string> sheets = Print(
        ParentSource(0, ""), "", nullptr,
        "compute(band=header name=cp expression=\"'sheet ' + string(page()) + ' of ' + string(pagecount()) + "
        "' abs ' + string(pageabs())\" x=\"110\" y=\"2\" height=\"16\" width=\"250\")\n");
    ASSERT_GE(sheets.size(), 3u);
    std::map<std::string, size_t> where = RowSheets(sheets);
    const std::string total = std::to_string(sheets.size());
    for (size_t s = where["e2_00"]; s <= where["e2_39"]; ++s) {
        const std::string n = std::to_string(s + 1);
        EXPECT_NE(sheets[s].find("sheet " + n + " of " + total + " abs " + n), std::string::npos) << sheets[s];
    }
    // Department 1's child on the first sheet.
    EXPECT_NE(sheets[0].find("sheet 1 of " + total), std::string::npos) << sheets[0];
}

TEST_F(NestedPrintTest, AChildInTheSummaryRunsOverThePagesWithEveryRowOnce) {
    // Department 2's 40 staff in the parent's summary band, below its row.
    std::string source = ParentSource(0, "", "WHERE dept_id = 2");
    source.replace(source.find("detail(height=40 height.autosize=yes)"), 37,
                   "detail(height=20)\nsummary(height=30 height.autosize=yes)");
    source.replace(source.find("report(band=detail"), 18, "report(band=summary");
    std::vector<std::string> sheets = Print(source, "");
    ASSERT_GE(sheets.size(), 2u);
    std::map<std::string, int> seen;
    std::map<std::string, size_t> where;
    const std::regex name("e2_[0-9][0-9]");
    for (size_t s = 0; s < sheets.size(); ++s)
        for (auto it = std::sregex_iterator(sheets[s].begin(), sheets[s].end(), name); it != std::sregex_iterator();
             ++it) {
            ++seen[it->str()];
            where[it->str()] = s;
        }
    EXPECT_EQ(seen.size(), 40u);
    for (const auto& [row, times] : seen) EXPECT_EQ(times, 1) << row << " printed " << times << " times";
    for (size_t s = where["e2_00"]; s <= where["e2_39"]; ++s) {
        size_t row = sheets[s].find("e2_");
        ASSERT_NE(row, std::string::npos) << s;
        EXPECT_LT(sheets[s].find("Staff of"), row) << sheets[s];
    }
    EXPECT_LT(sheets[where["e2_39"]].find("e2_39"), sheets[where["e2_39"]].find("end of staff"));
}

// A report object in a group header or trailer band grows with its child
// as a detail row's does: the child runs over the pages from where its band
// starts, each of its rows printed once, its header above each page's rows.
TEST_F(NestedPrintTest, AChildInAGroupBandRunsOverThePagesWithEveryRowOnce) {
    for (const char* band : {"header.1", "trailer.1"}) {
        std::string source = ParentSource(0, "");
        source.replace(source.find("detail(height=40 height.autosize=yes)"), 37, "detail(height=20)");
        source.replace(source.find("text(band=header name=t"), 0,
                       std::string("group(level=1 header.height=") +
                           (std::string(band) == "header.1" ? "30 header.height.autosize=yes trailer.height=4"
                                                            : "4 trailer.height=30 trailer.height.autosize=yes") +
                           " by=(\"dept_id\"))\n");
        source.replace(source.find("report(band=detail"), 18, std::string("report(band=") + band);
        std::vector<std::string> sheets = Print(source, "");
        ASSERT_GE(sheets.size(), 3u) << band;
        std::map<std::string, size_t> where = RowSheets(sheets);
        for (size_t s = where["e2_00"]; s <= where["e2_39"]; ++s) {
            size_t row = sheets[s].find("e2_");
            ASSERT_NE(row, std::string::npos) << band << " " << s;
            EXPECT_LT(sheets[s].find("Staff of"), row) << band << "\n" << sheets[s];
            EXPECT_LT(sheets[s].find("Departments"), sheets[s].find("Staff of")) << band << "\n" << sheets[s];
        }
        // The department's row above its trailer's child, below its header's.
        const std::string& last = sheets[where["e2_39"]];
        EXPECT_LT(last.find("e2_39"), last.find("end of staff")) << band << "\n" << last;
        const size_t rowSheet = std::string(band) == "header.1" ? where["e2_39"] : where["e2_00"];
        const std::string& mine = sheets[rowSheet];
        if (std::string(band) == "header.1")
            EXPECT_LT(mine.find("end of staff"), mine.find("dept2")) << mine;
        else
            EXPECT_LT(mine.find("dept2"), mine.find("e2_00")) << mine;
    }
}

// A child taller than its object's band (the parent's page header or
// footer) shows what fits in the band: its first rows, never drawn over the
// parent's rows or off the page.
TEST_F(NestedPrintTest, AChildInThePageHeaderOrFooterStaysInsideTheBand) {
    for (const std::string band : {"header", "footer"}) {
        std::string source = ParentSource(0, "", "WHERE dept_id >= 2");
        source.replace(source.find("detail(height=40 height.autosize=yes)"), 37, "detail(height=20)");
        source.replace(source.find(band + "(height=20)"), band.size() + 11, band + "(height=80)");
        source.replace(source.find("report(band=detail"), 18, "report(band=" + band);
        std::vector<std::string> sheets = Print(source, "");
        ASSERT_EQ(sheets.size(), 1u) << band;
        const std::string& page = sheets[0];
        std::smatch m;
        // The header shows the first row's staff, the footer the last's.
        const std::regex row(band == "header" ? "e2_([0-9][0-9])" : "e3_([0-9][0-9])");
        int rows = 0;
        for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it, ++rows)
            EXPECT_LT(std::stoi((*it)[1]), 4) << band << "\n" << page;
        EXPECT_GE(rows, 1) << band << "\n" << page;
        // The parent's rows stand alone on their lines.
        for (const char* dept : {"dept2", "dept3"}) {
            size_t at = page.find(dept);
            ASSERT_NE(at, std::string::npos) << band;
            size_t begin = page.rfind('\n', at) + 1, end = page.find('\n', at);
            EXPECT_EQ(page.substr(begin, end - begin).find("_0"), std::string::npos) << band << "\n" << page;
        }
    }
}

TEST_F(NestedPrintTest, WithoutPageBreaksForNestedReportsTheChildStartsBelowTheRowBefore) {
    setenv("QV_NoPageBreakForNestedReport", "1", 1);
    ResetNestedReportPageBreaks();
    std::vector<std::string> sheets = Print(ParentSource(0, ""), "");
    std::map<std::string, size_t> where = RowSheets(sheets);
    // Department 2 starts on the first page and runs on.
    EXPECT_EQ(where["e2_00"], 0u);
    EXPECT_GT(where["e2_39"], 0u);
    EXPECT_LT(sheets[0].find("e1_01"), sheets[0].find("dept2"));
}

// The y (points from the page's top) of the first word of text on the
// page (from 1), from pdftotext's word boxes; -1 when not there.
double WordTop(const std::string& pdf, const std::string& word, int page = 1) {
    const std::string p = std::to_string(page);
    std::string box = CommandOutput("pdftotext -bbox -f " + p + " -l " + p + " '" + pdf + "' - 2>/dev/null");
    std::smatch m;
    std::regex re("yMin=\"([0-9.]+)\"[^>]*>" + word + "<");
    return std::regex_search(box, m, re) ? std::stod(m[1]) : -1;
}

TEST_F(NestedPrintTest, ACompositeFooterWithoutTrailFooterStandsAtThePageBottom) {
    // 4 inches = 288 points; the parent's footer takes its last 20 pixels.
    struct Case {
        const char* trail;
        bool atBottom;
    } cases[] = {{"trail_footer=no", true}, {"trail_footer=yes", false}};
    for (const Case& c : cases) {
        std::string pdf;
        std::vector<std::string> sheets = Print(ParentSource(5, c.trail, "WHERE dept_id = 1"), "", &pdf);
        ASSERT_EQ(sheets.size(), 1u) << c.trail;
        double count = WordTop(pdf, "count"), end = WordTop(pdf, "end"), page = WordTop(pdf, "page");
        ASSERT_GT(count, 0) << c.trail;
        ASSERT_GT(end, count) << c.trail;
        if (c.atBottom) {
            // Right above the parent's footer: 18 pixels of child footer.
            EXPECT_NEAR(page - end, 13.0, 2.0) << c.trail;
        } else {
            // Right below the summary.
            EXPECT_NEAR(end - count, 13.0, 2.0) << c.trail;
        }
    }
}

// Three levels: each department's team (a middle report of fixed height
// 200, one row, with its own header "Team" and footer "closing") shows the
// department's staff in an auto-sizing object of its detail band.
TEST_F(NestedPrintTest, AGrowingChildInsideALevelOfFixedHeightEndsAboveThatLevelsFooter) {
    WriteReportFile(dir, "pteam", R"(release 10;
lorvantine(units=1 processing=0)
header(height=18)
detail(height=30 height.autosize=yes)
footer(height=18)
table(column=(type=long name=dept_id dbname="departments.dept_id")
 retrieve="SELECT dept_id FROM departments WHERE dept_id = :dept"
 arguments=(("dept", number)))
text(band=header name=th text="Team" x="2" y="1" height="16" width="100")
report(band=detail name=staff dataobject="pstaff" x="10" y="2" height="20" width="500" height.autosize=yes nest_arguments=(("dept_id")))
text(band=footer name=tf text="closing" x="2" y="1" height="16" width="150")
)");
    std::string parent = ParentSource(0, "", "WHERE dept_id <= 2");
    const std::string object = "report(band=detail name=staff dataobject=\"pstaff\" x=\"10\" y=\"20\" height=\"20\"";
    size_t at = parent.find(object);
    ASSERT_NE(at, std::string::npos);
    parent.replace(at, object.size(), "report(band=detail name=team dataobject=\"pteam\" x=\"10\" y=\"20\" height=\"200\"");
    at = parent.find("height=\"200\" width=\"560\" height.autosize=yes");
    ASSERT_NE(at, std::string::npos);
    parent.erase(parent.find(" height.autosize=yes", at), 20);
    parent.replace(parent.find("detail(height=40 height.autosize=yes)"), 37, "detail(height=230)");
    std::string pdf;
    std::vector<std::string> sheets = Print(parent, "", &pdf);
    ASSERT_EQ(sheets.size(), 2u);
    // 18 pixels at 100 dpi: 13 points.
    constexpr double kFooter = 13.0;
    // Department 1's two employees fit: the staff's footer trails its rows,
    // well above the team's footer at the object's bottom.
    double count = WordTop(pdf, "count", 1), end = WordTop(pdf, "end", 1), closing = WordTop(pdf, "closing", 1);
    ASSERT_GT(count, 0);
    EXPECT_NEAR(end - count, kFooter, 2.0);
    EXPECT_GT(closing - end, 3 * kFooter);
    // Department 2's forty do not: the staff's footer stands right above the
    // team's footer, and the rows that do not fit above it are cut.
    end = WordTop(pdf, "end", 2);
    closing = WordTop(pdf, "closing", 2);
    ASSERT_GT(end, 0) << sheets[1];
    EXPECT_NEAR(closing - end, kFooter, 2.0);
    EXPECT_NE(sheets[1].find("e2_00"), std::string::npos);
    EXPECT_EQ(sheets[1].find("e2_39"), std::string::npos);
    EXPECT_EQ(sheets[1].find("count 40"), std::string::npos);
    // Every row shown lies above the staff's footer.
    double lowest = 0;
    std::string box = CommandOutput("pdftotext -bbox -f 2 -l 2 '" + pdf + "' - 2>/dev/null");
    const std::regex row("yMax=\"([0-9.]+)\"[^>]*>e2_");
    for (auto it = std::sregex_iterator(box.begin(), box.end(), row);
         it != std::sregex_iterator(); ++it)
        lowest = std::max(lowest, std::stod((*it)[1]));
    EXPECT_GT(lowest, 0);
    EXPECT_LE(lowest, end + 1.0);
}

TEST_F(NestedPrintTest, AChildInNewspaperColumnsFillsTheSecondColumnWithTheNextRows) {
    std::map<std::string, size_t> one = RowSheets(Print(ParentSource(0, ""), ""));
    std::vector<std::string> sheets = Print(ParentSource(0, ""), "print.columns=2 print.columns.width=270");
    std::map<std::string, size_t> where = RowSheets(sheets);
    // Two columns a page: department 2 takes fewer pages, and its first page
    // shows two rows side by side, the second column continuing the first.
    EXPECT_EQ(where["e2_00"], 1u);
    EXPECT_LT(where["e2_39"], one["e2_39"]);
    std::smatch m;
    const std::string& page = sheets[1];
    ASSERT_TRUE(std::regex_search(page, m, std::regex("e2_00 +e2_([0-9][0-9])"))) << page;
    int second = std::stoi(m[1]);
    EXPECT_GT(second, 1);
    EXPECT_NE(page.find("e2_" + std::string(second - 1 < 10 ? "0" : "") + std::to_string(second - 1)),
              std::string::npos);
}

TEST_F(NestedPrintTest, PrintPreviewShowsEachPagesPartOfTheChild) {
    WriteReportFile(dir, "pstaff", ChildSource(""));
    // Departments 1 and 2: the child instance paints department 2 last and
    // keeps its pages.
    std::u16string source = text16::FromUtf8(ParentSource(0, "", "WHERE dept_id <= 2"));
    char16_t error[256] = {};
    LXInstance* parent = lxCompile(source.c_str(), error, nullptr, 0);
    ASSERT_NE(parent, nullptr) << text16::ToUtf8(error);
    parent->flags3 |= lxFlag3NoUserPrompts;
    // The window shows the report it is given; the report stays ours.
    struct Close {
        LXInstance* report;
        HWND window = nullptr;
        ~Close() {
            if (window != nullptr && IsWindow(window)) DestroyWindow(window);
            lvResetQueue();
            lxDestroyInstance(report);
        }
    } close{parent};
    HWND window = lxCreateControlWindow(nullptr, u"report", WS_POPUP | WS_VISIBLE, 0, 0, 700, 900, nullptr, nullptr,
                                        nullptr, parent);
    ASSERT_NE(window, nullptr);
    close.window = window;
    SetTransObject(parent, db);
    ASSERT_GE(RetrieveDriver(parent, 0, nullptr), 0);
    char16_t* refused = ModifyInstance(parent, u"lorvantine.print.preview=yes");
    ASSERT_EQ(refused, nullptr) << text16::ToUtf8(refused);
    ReportGobDefinition* object = FirstReportObject(parent);
    ASSERT_NE(object, nullptr);
    // Department 2 (row 1) starts the second page and runs over the third.
    struct Case {
        int32_t page;       // previewed page, 0-based
        bool rowsFromTop;   // the page shows department 2's first rows
        bool headerAtTop;   // the child's header stands at the page's top
    } cases[] = {{1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        parent->paging->printPage = c.page;
        ASSERT_TRUE(ShowPreviewPageRows(parent));
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        lvPumpMessages();
        NestedChildRecord* record = NestedRecordOf(parent, object, 1);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->child, nullptr);
        LXInstance* child = record->child;
        EXPECT_EQ(record->firstPage, 1);
        const LXPagingState& paging = PagingOf(child);
        ASSERT_GE(paging.pageCount, 2) << c.page;
        EXPECT_EQ(paging.printPage, c.page - 1);
        const PageRecord& entry = paging.pages[c.page - 1];
        EXPECT_EQ(entry.firstRow == 0, c.rowsFromTop) << c.page;
        // The header and the rows lie in the parent's row area on the sheet,
        // the header above the page's first row.
        int32_t detailTop = parent->detailBand->windowTop + parent->pageTopOffset;
        int32_t headerTop = child->headerBands->windowTop;
        EXPECT_GE(headerTop, detailTop - 1) << c.page;
        if (c.headerAtTop) {
            EXPECT_NEAR(headerTop, detailTop, 3) << c.page;
        } else {
            EXPECT_GT(headerTop, detailTop + 5) << c.page;  // below department 2's name
        }
        EXPECT_GE(child->detailBand->windowTop, child->headerBands->windowBottom) << c.page;
    }
}

TEST_F(NestedPrintTest, TheReportWidensForAChildWiderThanItsObject) {
    WriteReportFile(dir, "pstaff", ChildSource(""));  // its widest object ends at 202
    struct Case {
        const char* object;  // the report object's place
        const char* extra;   // more of the parent
        int32_t width;       // the report's width afterwards (pixels)
    } cases[] = {
        {"x=\"400\" width=\"100\"", "", 602},
        {"x=\"10\" width=\"560\"", "", 570},  // the object is wider: unchanged
        {"x=\"400\" width=\"100\"", "text(band=detail name=wide text=\"w\" x=\"0\" y=\"0\" height=\"16\" width=\"900\")\n", 900},
    };
    for (const Case& c : cases) {
        std::string source = ParentSource(0, "");
        source.replace(source.find("x=\"10\" y=\"20\" height=\"20\" width=\"560\""), 37,
                       std::string(c.object) + " y=\"20\" height=\"20\"");
        source += c.extra;
        LXInstance* parent = RetrievedParent(source, db);
        ASSERT_NE(parent, nullptr) << c.object;
        Destroy destroy{parent};
        ReportGobDefinition* object = FirstReportObject(parent);
        ASSERT_EQ(RetrieveNestedChild(parent, object, 0, true), 1);
        ComputeNestedReportWidth(parent);
        EXPECT_EQ(parent->reportWidth, c.width) << c.object << c.extra;
    }
}

// A sheet of a printed PDF as a grey picture, at the test printer's 100
// dots an inch unless said otherwise, one byte a pixel (pdftoppm's PGM).
struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool Dark(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] < 128; }
};

Sheet Rasterize(const std::string& pdf, int page, const std::string& dir, int dpi = 100) {
    std::string out = dir + "/sheet" + std::to_string(page);
    CommandOutput("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                  std::to_string(page) + " -singlefile '" + pdf + "' '" + out + "' 2>/dev/null");
    Sheet sheet;
    std::ifstream in(out + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> sheet.width >> sheet.height >> maxValue;
    in.get();
    if (magic != "P5" || sheet.width <= 0 || sheet.height <= 0) return {};
    sheet.pixels.resize(size_t(sheet.width) * size_t(sheet.height));
    in.read(reinterpret_cast<char*>(sheet.pixels.data()), std::streamsize(sheet.pixels.size()));
    if (!in) return {};
    return sheet;
}

// A line of a sheet: at (x of a vertical, y of a horizontal) from .. to.
struct SheetLine {
    int at, from, to;
};

// The lines of a sheet at least `least` pixels long, vertical or
// horizontal: the longest run of dark pixels of each pixel column or row.
std::vector<SheetLine> Lines(const Sheet& sheet, bool vertical, int least) {
    std::vector<SheetLine> lines;
    const int across = vertical ? sheet.width : sheet.height;
    const int along = vertical ? sheet.height : sheet.width;
    for (int a = 0; a < across; ++a) {
        int best = 0, bestStart = 0, run = 0;
        for (int b = 0; b <= along; ++b) {
            bool dark = b < along && (vertical ? sheet.Dark(a, b) : sheet.Dark(b, a));
            if (dark) {
                ++run;
                continue;
            }
            if (run > best) {
                best = run;
                bestStart = b - run;
            }
            run = 0;
        }
        if (best >= least) lines.push_back({a, bestStart, bestStart + best - 1});
    }
    return lines;
}

std::string Describe(const std::vector<SheetLine>& lines) {
    std::string out;
    for (const SheetLine& l : lines)
        out += std::to_string(l.at) + ":" + std::to_string(l.from) + "-" + std::to_string(l.to) + " ";
    return out;
}

// A grid child of two columns, Number and Name, of the given widths side
// by side 2 pixels apart; nameExtra adds attributes to the Name column.
std::string GridChild(int numberWidth, int nameWidth, const std::string& nameExtra) {
    const std::string w1 = std::to_string(numberWidth), w2 = std::to_string(nameWidth);
    const std::string x2 = std::to_string(2 + numberWidth + 2);
    return R"lx(release 10;
lorvantine(units=1 processing=1 grid.lines=0)
header(height=20)
detail(height=18)
table(column=(type=long name=emp_id dbname="employees.emp_id")
 column=(type=char(40) name=name dbname="employees.name")
 retrieve="SELECT emp_id, name FROM employees WHERE dept_id = :dept ORDER BY emp_id"
 arguments=(("dept", number)))
text(band=header name=emp_id_t text="Number" x="2" y="2" height="16" width=")lx" +
           w1 + R"lx(")
text(band=header name=name_t text="Name" x=")lx" + x2 + R"lx(" y="2" height="16" width=")lx" + w2 + R"lx(")
column(band=detail id=1 x="2" y="1" height="16" width=")lx" +
           w1 + R"lx(" name=emp_id)
column(band=detail id=2 x=")lx" + x2 + R"lx(" y="1" height="16" width=")lx" + w2 + R"lx(" name=name)lx" + nameExtra +
           ")\n";
}

TEST_F(NestedPrintTest, AGridChildWiderThanThePageStartsTheColumnThatWouldCrossTheSheetOnTheSheetBeside) {
    // Two grid columns 200 and 500 pixels wide, the second's values set to
    // its right: the child, at x 10 in an object 560 wide, would end past
    // the sheet, so its second column starts the sheet beside, whole, with
    // the grid lines.
    childSource_ = GridChild(200, 500, " alignment=\"1\"");
    std::string pdf;
    std::vector<std::string> sheets = Print(ParentSource(0, "", "WHERE dept_id = 1"), "", &pdf);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_NE(sheets[0].find("Number"), std::string::npos) << sheets[0];
    EXPECT_EQ(sheets[0].find("Name"), std::string::npos) << sheets[0];
    EXPECT_EQ(sheets[0].find("e1_0"), std::string::npos) << sheets[0];
    EXPECT_NE(sheets[1].find("Name"), std::string::npos) << sheets[1];
    EXPECT_NE(sheets[1].find("e1_00"), std::string::npos) << sheets[1];
    EXPECT_NE(sheets[1].find("e1_01"), std::string::npos) << sheets[1];
    const std::string work = text16::ToUtf8(dir);
    Sheet first = Rasterize(pdf, 1, work), second = Rasterize(pdf, 2, work);
    ASSERT_GT(first.width, 0);
    ASSERT_GT(second.width, 0);
    // Sheet 1: the child's left edge and the first column's right edge run
    // from the heading's top to the last row; the line above the heading,
    // under it and under each row run from the child's left edge to the
    // first column's right edge: nothing of the second column is there.
    std::vector<SheetLine> v1 = Lines(first, true, 15), h1 = Lines(first, false, 40);
    std::vector<SheetLine> v2 = Lines(second, true, 15), h2 = Lines(second, false, 40);
    ASSERT_EQ(v1.size(), 2u) << Describe(v1);
    ASSERT_EQ(h1.size(), 4u) << Describe(h1);
    EXPECT_NEAR(v1[0].at, 10, 2);
    for (const SheetLine& l : h1) {
        EXPECT_NEAR(l.from, v1[0].at, 1) << Describe(h1);
        EXPECT_NEAR(l.to, v1[1].at, 1) << Describe(h1);
    }
    EXPECT_LT(v1[1].at, first.width / 2);
    // Sheet 2: the second column whole, 2 pixels into the sheet, its right
    // edge its 500 pixels (521 at the printer's 100 dpi) on; the same rows'
    // lines from the sheet's left edge up to it.
    ASSERT_EQ(v2.size(), 1u) << Describe(v2);
    ASSERT_EQ(h2.size(), 4u) << Describe(h2);
    EXPECT_NEAR(v2[0].at, 2 + 521, 5);
    EXPECT_EQ(v2[0].from, v1[1].from);
    EXPECT_EQ(v2[0].to, v1[1].to);
    for (size_t i = 0; i < h2.size(); ++i) {
        EXPECT_EQ(h2[i].at, h1[i].at);
        EXPECT_EQ(h2[i].from, 0) << Describe(h2);
        EXPECT_NEAR(h2[i].to, v2[0].at, 1) << Describe(h2);
    }
}

TEST_F(NestedPrintTest, AGridChildWhoseFirstColumnWouldCrossTheSheetStartsTheSheetBeside) {
    // The child's object stands at x 450: its 300-pixel first column would
    // end past the sheet, so the child itself starts the sheet beside, its
    // columns from that sheet's left edge; nothing of it is on the first.
    childSource_ = GridChild(300, 100, "");
    std::string parent = ParentSource(0, "", "WHERE dept_id = 1");
    const std::string at = "name=staff dataobject=\"pstaff\" x=\"10\"";
    ASSERT_NE(parent.find(at), std::string::npos);
    parent.replace(parent.find(at), at.size(), "name=staff dataobject=\"pstaff\" x=\"450\"");
    std::string pdf;
    std::vector<std::string> sheets = Print(parent, "", &pdf);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_NE(sheets[0].find("dept1"), std::string::npos) << sheets[0];
    EXPECT_EQ(sheets[0].find("Number"), std::string::npos) << sheets[0];
    EXPECT_EQ(sheets[0].find("e1_0"), std::string::npos) << sheets[0];
    EXPECT_NE(sheets[1].find("Number"), std::string::npos) << sheets[1];
    EXPECT_NE(sheets[1].find("Name"), std::string::npos) << sheets[1];
    EXPECT_NE(sheets[1].find("e1_00"), std::string::npos) << sheets[1];
    EXPECT_NE(sheets[1].find("e1_01"), std::string::npos) << sheets[1];
    // Sheet 2: the child's left edge at the sheet's left edge, the first
    // column's 300 pixels (312 at the printer's 100 dpi) on.
    Sheet second = Rasterize(pdf, 2, text16::ToUtf8(dir));
    ASSERT_GT(second.width, 0);
    std::vector<SheetLine> v2 = Lines(second, true, 15);
    ASSERT_GE(v2.size(), 2u) << Describe(v2);
    EXPECT_LE(v2[0].at, 4) << Describe(v2);
    EXPECT_NEAR(v2[1].at - v2[0].at, 312, 6) << Describe(v2);
}

// Each of the words is on the sheet, and none of the others.
void ExpectWords(const std::string& sheet, std::initializer_list<const char*> held,
                 std::initializer_list<const char*> absent) {
    for (const char* word : held) EXPECT_NE(sheet.find(word), std::string::npos) << word << " in\n" << sheet;
    for (const char* word : absent) EXPECT_EQ(sheet.find(word), std::string::npos) << word << " in\n" << sheet;
}

// The report shown in print preview in a window of its own, painted.
struct PreviewedReport {
    LXInstance* report = nullptr;
    HWND window = nullptr;
    PreviewedReport(const std::string& source, shTransaction* db) {
        std::u16string text = text16::FromUtf8(source);
        char16_t error[256] = {};
        report = lxCompile(text.c_str(), error, nullptr, 0);
        EXPECT_NE(report, nullptr) << text16::ToUtf8(error);
        if (report == nullptr) return;
        report->flags3 |= lxFlag3NoUserPrompts;
        window = lxCreateControlWindow(nullptr, u"report", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                                       nullptr, report);
        EXPECT_NE(window, nullptr);
        SetTransObject(report, db);
        EXPECT_GE(RetrieveDriver(report, 0, nullptr), 0);
        char16_t* refused = ModifyInstance(report, u"lorvantine.print.preview=yes");
        EXPECT_EQ(refused, nullptr) << text16::ToUtf8(refused);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        lvPumpMessages();
    }
    ~PreviewedReport() {
        if (window != nullptr && IsWindow(window)) DestroyWindow(window);
        lvResetQueue();
        if (report != nullptr) lxDestroyInstance(report);
    }
    PreviewedReport(const PreviewedReport&) = delete;
    PreviewedReport& operator=(const PreviewedReport&) = delete;
};

TEST_F(NestedPrintTest, AGridChildOnTheSheetsShowsNothingPastItsFirstColumnOnTheFirstSheetPrintedOrPreviewed) {
    // The child's 200- and 500-pixel columns at x 10: the second starts the
    // sheet beside. On the first sheet, printed and previewed alike,
    // nothing of it shows past the first column (no letter, no grid line);
    // the second printed sheet shows it whole.
    // A second test printer: the same paper at 600 dots an inch with the
    // 4.2 mm unprintable strips of most printers, whose printable width is
    // no whole number of report pixels.
    AddSixByFourPrinter(u"Strip Printer", 600, 42);
    childSource_ = GridChild(200, 500, "");
    struct Case {
        const char* printer;
        int dpi;
    } cases[] = {{"Nested Printer", 100}, {"Strip Printer", 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        std::string parent = ParentSource(0, "", "WHERE dept_id = 1");
        parent.replace(parent.find("Nested Printer"), 14, c.printer);
        std::string pdf;
        std::vector<std::string> sheets = Print(parent, "", &pdf);
        ASSERT_EQ(sheets.size(), 2u);
        ExpectWords(sheets[0], {"Number"}, {"Na", "e1_0"});
        ExpectWords(sheets[1], {"Name", "e1_00", "e1_01"}, {});
        // The first sheet as a picture at the printer's resolution: the
        // child's left edge and its first column's right edge, the lines
        // across up to that edge and nothing right of it.
        const int scale = c.dpi / 100;
        Sheet first = Rasterize(pdf, 1, text16::ToUtf8(dir), c.dpi);
        ASSERT_GT(first.width, 0);
        std::vector<SheetLine> v1 = Lines(first, true, 15 * scale), h1 = Lines(first, false, 40 * scale);
        ASSERT_EQ(v1.size(), 2u) << Describe(v1);
        ASSERT_EQ(h1.size(), 4u) << Describe(h1);
        for (const SheetLine& l : h1) EXPECT_NEAR(l.to, v1[1].at, scale) << Describe(h1);
        int dark = 0;
        for (int y = h1.front().at - 2 * scale; y <= h1.back().at + 2 * scale; ++y)
            for (int x = v1[1].at + 2 * scale; x < first.width; ++x) dark += first.Dark(x, y) ? 1 : 0;
        EXPECT_EQ(dark, 0) << "dark pixels right of the first column on the first sheet";
        // The preview's sheet: the second column past its printable area,
        // and the area white right of the first column.
        PreviewedReport shown(parent, db);
        ASSERT_NE(shown.report, nullptr);
        PrintManager* preview = PreviewManagerOf(shown.report);
        ASSERT_NE(preview, nullptr);
        NestedChildRecord* record = NestedRecordOf(shown.report, FirstReportObject(shown.report), 0);
        ASSERT_TRUE(record != nullptr && record->child != nullptr && record->child->gridColumns != nullptr);
        LXInstance* child = record->child;
        const int32_t columnEnd =
            GridColumnWindowX(child, 0, false) + GetGridColumnWidth(child, child->gridColumns->At(0));
        const PreviewGeometry& g = preview->Preview();
        const int32_t right = g.pageWidth - g.margins.right - shown.report->hScrollPosition;
        const int32_t top = g.margins.top - shown.report->vScrollPosition;
        const int32_t bottom = g.pageHeight - g.margins.bottom - shown.report->vScrollPosition;
        EXPECT_GT(columnEnd, 100);
        EXPECT_GE(GridColumnWindowX(child, 1, false), right);
        int painted = 0;
        for (int y = top + 2; y < bottom - 2; ++y)
            for (int x = columnEnd + 3; x < right - 2; ++x) painted += lvWindowPixel(shown.window, x, y) != RGB(255, 255, 255);
        EXPECT_EQ(painted, 0) << "pixels right of the first column on the preview's sheet";
    }
}

TEST_F(NestedPrintTest, AGridChildOfANestedChildGoesOnTheSheetsOfThePrintedReport) {
    // The grid child inside a child of its own (the department's name over
    // it): its second column starts the sheet beside, whole, as a grid
    // child's of the printed report does.
    childSource_ = GridChild(200, 500, "");
    WriteReportFile(dir, "pmiddle", R"lx(release 10;
lorvantine(units=1 processing=0)
header(height=0)
detail(height=40 height.autosize=yes)
table(column=(type=long name=dept_id dbname="departments.dept_id")
 column=(type=char(40) name=name dbname="departments.name")
 retrieve="SELECT dept_id, name FROM departments WHERE dept_id = :dept"
 arguments=(("dept", number)))
column(band=detail id=2 x="2" y="2" height="16" width="200")
report(band=detail name=grid dataobject="pstaff" x="20" y="20" height="20" width="400" height.autosize=yes nest_arguments=(("dept_id")))
)lx");
    std::string parent = ParentSource(0, "", "WHERE dept_id = 1");
    parent.replace(parent.find("dataobject=\"pstaff\""), 20, "dataobject=\"pmiddle\"");
    std::vector<std::string> sheets = Print(parent, "");
    ASSERT_EQ(sheets.size(), 2u);
    ExpectWords(sheets[0], {"Number"}, {"Na", "e1_0"});
    ExpectWords(sheets[1], {"Name", "e1_00", "e1_01"}, {});
}

}  // namespace
