// The report, row, page and crosstab functions over a retrieved report:
// row numbers and row state, the page functions in every paging mode,
// rowheight(), describe(), lookupdisplay(), the profile functions and the
// crosstab summaries.
#include <cstdlib>
#include <fstream>
#include <string>

#include "report_fixture.h"

#include "data/buffer.h"
#include "data/paging.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/report_syntax.h"
#include "expression/report_functions.h"
#include "expression/report_state.h"
#include "platform/shr/settings.h"

namespace {

// Evaluates report expressions for the rows of a four-row report and compares the answers as text.
// A test writes straight into the state the functions read (row headers, row geometry, paging
// state, report flags) and then calls Value(text, row). That state lasts for the whole test, so a
// mode left set would change the answers after it, and the order of steps matters. Row arguments
// in C++ count from 0, while rows named inside an expression count from 1.
class ReportFunctionsTest : public ReportTest {
protected:
    // The group on id gives the tests a group whose page count reset they can switch on. The
    // fields loop and again both ask describe() about themselves, loop by its bare name and again
    // through an evaluate request. char(39) is the single quote, which lets a quoted text be built
    // inside an expression that is itself in single quotes.
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"lorvantine(units=1 processing=0)\ndetail(height=24)\n",
             u"group(level=1 header.height=16 trailer.height=8 by=(\"id\"))\n"
             u"compute(name=loop band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\""
             u" expression=\"describe('loop')\")\n"
             u"compute(name=again band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\""
             u" expression=\"describe('evaluate(' + char(39) + 'again' + char(39) + ', 1)')\")\n");
    }

    // The pointer leads into the row's live data, so a write through it changes what the next
    // expression reads. The row must exist, because the index is not checked here.
    RowGeometry* Geometry(int32_t row) { return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot); }

    // The answers of a text for the four rows, joined by blanks.
    std::string Rows(const char16_t* text) {
        std::string out;
        for (int32_t r = 0; r < 4; ++r) out += (r ? " " : "") + Value(text, r);
        return out;
    }
};

TEST_F(ReportFunctionsTest, RowNumbersAndRowState) {
    // Index 2 is row 3 in an expression, so isrownew(3) is true even when evaluated for row 0. The
    // bit is added with |= to keep the row's other status bits.
    RowHeaderOf(table->primaryBuffer->rows[2])->status |= rowStatusNew;
    RowHeaderOf(table->primaryBuffer->rows[1])->status |= rowStatusModified;
    Geometry(3)->flags |= rowGeometrySelected;
    table->currentRow = -1;
    const Case cases[] = {
        {u"getrow()", 2, "3"},
        {u"getrow()", 0, "1"},
        {u"rowcount()", 0, "4"},
        {u"currentrow()", 0, "null"},  // no current row
        {u"isrownew()", 2, "true"},
        {u"isrownew()", 1, "false"},
        {u"isrownew(3)", 0, "true"},
        {u"isrownew(0)", 2, "false"},  // row 0 does not exist
        {u"isrownew(5)", 2, "false"},  // past the last row
        {u"isrownew(-3)", 2, "false"},
        {u"isrowmodified(2)", 0, "true"},
        {u"isrowmodified()", 2, "false"},
        {u"isselected()", 3, "true"},
        {u"isselected(4)", 0, "true"},
        {u"isselected(1)", 3, "false"},
        {u"isexpanded(1, 1)", 0, "false"},  // no tree presentation
        {u"gettext()", 0, "null"},          // no editor, nothing validated
    };
    Check(cases);
    // currentrow() follows the report and not the evaluated row: index 1 reads as 2 although the
    // expression runs for index 3.
    table->currentRow = 1;
    EXPECT_EQ(Value(u"currentrow()", 3), "2");
}

class EmptyReportTest : public ReportTest {};

TEST_F(EmptyReportTest, AnEmptyReportHasNoRows) {
    // The expressions below still run for row index 0, which does not exist. Page and page count
    // then stay at 1, while rowheight() has no row to measure and gives null.
    Open(u"lorvantine(units=1 processing=0)\ndetail(height=24)\n", u"", 0);
    EXPECT_EQ(Value(u"rowcount()", 0), "0");
    EXPECT_EQ(Value(u"page()", 0), "1");
    EXPECT_EQ(Value(u"pagecount()", 0), "1");
    EXPECT_EQ(Value(u"rowheight()", 0), "null");
    EXPECT_EQ(Value(u"isrownew(1)", 0), "false");
}

TEST_F(ReportFunctionsTest, ScreenPagesComeFromTheRowPositions) {
    LXPagingState* paging = EnsurePagingState(report);
    ASSERT_NE(paging, nullptr);
    EXPECT_EQ(Rows(u"page()"), "1 1 1 1");  // no page height yet
    paging->pageHeight = 100;
    // Divided by the page height of 100, these positions give 0, 0, 1 and 2 in whole numbers.
    // Adding 1 makes pages 1 1 2 3, and the highest of them is the page count.
    int32_t ys[] = {0, 60, 120, 250};
    for (int r = 0; r < 4; ++r) Geometry(r)->y = ys[r];
    EXPECT_EQ(Rows(u"page()"), "1 1 2 3");
    EXPECT_EQ(Rows(u"pagecount()"), "3 3 3 3");
    Geometry(1)->pageNumber = 2;  // a stored page number wins
    EXPECT_EQ(Value(u"page()", 1), "2");
    // page() never goes past pagecount() nor below 1.
    report->SetFlag2(lxFlag2RowPerPage, true);
    // With one page for each row the count is 4. The counter starts from 0, so 10 would be page 11
    // and is cut to 4, while 1 is page 2.
    paging->rowPageCounter = 10;
    EXPECT_EQ(Value(u"pagecount()", 0), "4");
    EXPECT_EQ(Value(u"page()", 0), "4");
    paging->rowPageCounter = 1;
    EXPECT_EQ(Value(u"page()", 0), "2");
    report->SetFlag2(lxFlag2RowPerPage, false);
    EXPECT_EQ(Value(u"page()", 99), "1");
}

TEST_F(ReportFunctionsTest, GroupsThatResetThePageCountRestartPageButNotPageAbs) {
    ASSERT_NE(report->groups, nullptr);
    report->groups->resetPageCount = 1;
    LXPagingState* paging = EnsurePagingState(report);
    paging->pageHeight = 100;
    // Two segments of two pages each: rows 0-1 and rows 2-3.
    struct {
        // page counts within a segment, and segmentStart is the segment's first page in the whole
        // report. The expected pageabs() is segmentStart + page - 1, which for the last row is 3 +
        // 2 - 1 = 4. pagecount() is the length of the segment, 2 in both.
        int32_t page, segmentStart;
        bool starts;
    } rows[] = {{1, 1, true}, {2, 1, false}, {1, 3, true}, {2, 3, false}};
    for (int r = 0; r < 4; ++r) {
        Geometry(r)->pageNumber = rows[r].page;
        Geometry(r)->segmentPageNumber = rows[r].segmentStart;
        if (rows[r].starts) Geometry(r)->flags |= rowGeometryStartsPageCount;
    }
    EXPECT_EQ(Rows(u"page()"), "1 2 1 2");
    EXPECT_EQ(Rows(u"pageabs()"), "1 2 3 4");
    EXPECT_EQ(Rows(u"pagecount()"), "2 2 2 2");
}

TEST_F(ReportFunctionsTest, OutputModesPageTheirOwnWay) {
    LXPagingState* paging = EnsurePagingState(report);
    paging->pageHeight = 100;
    // Plain screen paging would put one row on each page and give 1 2 3 4, so a different answer
    // below shows that the output mode took over.
    for (int r = 0; r < 4; ++r) Geometry(r)->y = r * 100;
    // A save-as output: every page function gives 1.
    paging->singlePage = true;
    for (const char16_t* f : {u"page()", u"pagecount()", u"pageabs()", u"pageacross()", u"pagecountacross()"})
        EXPECT_EQ(Rows(f), "1 1 1 1") << text16::ToUtf8(f);
    paging->singlePage = false;
    // Web generation pages the rows in blocks.
    report->SetFlag4(lxFlag4WebPaging, true);
    // Rows 0 to 2 fill the first block and row 3 opens the second, so 4 rows make 2 pages.
    paging->blockPageRows = 3;
    EXPECT_EQ(Rows(u"page()"), "1 1 1 2");
    EXPECT_EQ(Rows(u"pagecount()"), "2 2 2 2");
    report->rowsPerDetail = 2;  // blocks of 6 rows
    EXPECT_EQ(Rows(u"pagecount()"), "1 1 1 1");
    // A block size of 0 must not be used as a divisor; the answer is one page for all the rows.
    paging->blockPageRows = 0;
    EXPECT_EQ(Rows(u"page()"), "1 1 1 1");
    report->rowsPerDetail = 1;
    report->SetFlag4(lxFlag4WebPaging, false);
    // XSL-FO: the page count is the last row's stored page.
    report->SetFlag4(lxFlag4XslFoOutput, true);
    EXPECT_EQ(Value(u"pagecount()", 0), "1");
    Geometry(3)->pageNumber = 7;
    EXPECT_EQ(Value(u"pagecount()", 0), "7");
    // page() and pagecount() as the marks of the writer's elements.
    EXPECT_EQ(Value(u"string(page())", 0), "\xEF\xB7\x90");
    // Inside text, page() and pagecount() each leave their own mark instead of a number, whether
    // string() is called or the value is joined directly. A bare pagecount() still gave the number
    // 7 above.
    EXPECT_EQ(Value(u"'Page ' + string(page()) + ' of ' + pagecount()", 0), "Page \xEF\xB7\x90 of \xEF\xB7\x91");
    report->SetFlag4(lxFlag4XslFoOutput, false);
    // Printing: the print job's pages, by newspaper columns.
    report->SetFlag2(lxFlag2Printing, true);
    // Both print fields count from 0, so last page 4 means 5 pages and page 2 is the third.
    paging->printLastPage = 4;
    paging->printPage = 2;
    EXPECT_EQ(Value(u"pagecount()", 0), "5");
    EXPECT_EQ(Value(u"page()", 0), "3");
    // Two newspaper columns put two pages on one sheet: 5 pages round up to 3 sheets, and page
    // index 2 falls on sheet index 1, shown as 2.
    report->printColumns = 2;
    EXPECT_EQ(Value(u"pagecount()", 0), "3");
    EXPECT_EQ(Value(u"page()", 0), "2");
    report->printColumns = 0;
    report->SetFlag2(lxFlag2Printing, false);
}

TEST_F(ReportFunctionsTest, PagesAcrossFollowTheReportWidthWhilePreviewing) {
    LXPagingState* paging = EnsurePagingState(report);
    report->reportWidth = 1000;  // units=1: pixels
    paging->printableWidth = 400;
    EXPECT_EQ(Value(u"pagecountacross()", 0), "1");  // on screen
    report->SetFlag2(lxFlag2PrintPreview, true);
    EXPECT_EQ(Value(u"pagecountacross()", 0), "3");
    // The width of 1000 over 400 rounds up to 3 pages across. Position 850 / 400 is 2 in whole
    // numbers, which counted from 1 is page 3, the last one.
    paging->previewHScroll = 850;
    EXPECT_EQ(Value(u"pageacross()", 0), "3");
    // Newspaper columns keep the report to one page across whatever its width. The scroll position
    // is still 850, so pageacross() has to come back to 1 as well.
    report->printColumns = 2;
    EXPECT_EQ(Value(u"pagecountacross()", 0), "1");
    EXPECT_EQ(Value(u"pageacross()", 0), "1");
    report->printColumns = 0;
    report->presentationStyle = lxStyleLabel;
    EXPECT_EQ(Value(u"pagecountacross()", 0), "1");
    report->presentationStyle = lxStyleTabular;
    paging->printableWidth = 0;
    EXPECT_EQ(Value(u"pagecountacross()", 0), "1");
    report->SetFlag2(lxFlag2PrintPreview, false);
    report->SetFlag2(lxFlag2Printing, true);
    paging->printPageAcross = 1;
    EXPECT_EQ(Value(u"pageacross()", 0), "2");
    report->SetFlag2(lxFlag2Printing, false);
}

TEST_F(ReportFunctionsTest, RowHeightLeavesTheScreenResolutionAndPrintingStateAsTheyWere) {
    // A detail band of fixed height answers its height.
    EXPECT_EQ(Value(u"rowheight()", 0), "24");
    EXPECT_EQ(Value(u"rowheight()", 4), "null");
    // With autosize on, the height comes from the row's geometry and not from the band. Row index
    // 2 carries a flagged explicit height, so its answer is 55.
    report->detailBand->autosize = 1;
    Geometry(1)->height = 30;
    Geometry(2)->flags |= rowGeometryExplicitHeight;
    Geometry(2)->explicitHeight = 55;
    EXPECT_EQ(Value(u"rowheight()", 2), "55");
    for (bool printing : {false, true}) {
        // The cast gives both entries one type; a plain nullptr beside a string literal would
        // leave the type of the list undeducible.
        for (const char16_t* printer : {static_cast<const char16_t*>(nullptr), u"Test Printer"}) {
            report->currentPrinterName = printer != nullptr ? shPoolStrDup(report->pool, printer) : nullptr;
            report->SetFlag2(lxFlag2Printing, printing);
            // Read before the call, so that the checks after it can tell whether measuring the row
            // left the resolution changed.
            int16_t screenX = report->screenPixelsPerInchX, screenY = report->screenPixelsPerInchY;
            std::string h = Value(u"rowheight()", 1);
            EXPECT_NE(h, "null");
            EXPECT_EQ(report->Flag2(lxFlag2Printing), printing);
            EXPECT_EQ(report->screenPixelsPerInchX, screenX);
            EXPECT_EQ(report->screenPixelsPerInchY, screenY);
            if (!printing && printer == nullptr) {
                EXPECT_EQ(h, "30");  // pixels are the units here
            }
        }
    }
    report->SetFlag2(lxFlag2Printing, false);
    EnsurePagingState(report)->zeroHeight = true;
    EXPECT_EQ(Value(u"rowheight()", 1), "0");
}

TEST_F(ReportFunctionsTest, DescribeAsksTheReport) {
    // Starts as 1 so that a call which never sets it cannot pass the check for 0.
    int result = 1;
    std::string units = text16::ToUtf8(DescribeReportAttribute(report, u"units", &result));
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Value(u"describe('lorvantine.units')", 0), units);
    EXPECT_EQ(Value(u"describe('lorvantine.units lorvantine.units')", 0), units + "\n" + units);
    EXPECT_EQ(Value(u"describe('nosuch.thing')", 0), "!");
    // The row inside the request decides, not the row the expression runs for: row 2 has id 2, so
    // the answer is 2 * 2 = 4 although the evaluation is for index 0.
    EXPECT_EQ(Value(u"describe('evaluate(' + char(39) + 'id * 2' + char(39) + ', 2)')", 0), "4");
    EXPECT_EQ(Value(u"describe(name)", 1), "null");  // a null request
}

TEST_F(ReportFunctionsTest, AComputedFieldThatDescribesAnEvaluateOfItselfEnds) {
    // "again" asks Describe to evaluate "again" for row 1, which asks again.
    std::string value = Value(u"again", 0);
    // The value itself is left open. What matters is that the evaluation returned and that the
    // field compiled; asking for the same thing directly must then give the same answer.
    EXPECT_NE(value, "compile error");
    EXPECT_EQ(Value(u"describe('evaluate(' + char(39) + 'again' + char(39) + ', 1)')", 0), value);
}

// A Describe that evaluates a computed field, as a Describe "evaluate"
// request does.
class EvaluatingDescribe final : public ReportStateSource {
public:
    // Compiles the request as an expression, evaluates it for row index 0 and copies the text into
    // answer. A request that does not compile, or whose result is null, returns false, so a null
    // at the deepest level travels back up through the nested calls.
    bool Describe(LXInstance* instance, const char16_t* request, std::u16string* answer) override {
        ++calls;
        AttrExpr* holder = CompileReportExpression(instance, request, opHolderAny);
        if (holder == nullptr || holder->tree == nullptr) return false;
        EvalContext ctx{instance, instance->tableData, 0};
        ExprString* s = EvalExprString(holder->tree, ctx);
        if (s == nullptr) return false;
        *answer = ExprStringText(s);
        // The text has to be copied before this release, after which s must not be used.
        ReleaseEvalString(ctx, s);
        return true;
    }
    int calls = 0;
};

TEST_F(ReportFunctionsTest, ADescribeThatEvaluatesItselfEndsAsNull) {
    EvaluatingDescribe describing;
    // describing is a local object, so the earlier source must be back in place before this test
    // returns.
    ReportStateSource* previous = SetReportStateSource(&describing);
    // The computed field "loop" is describe('loop'): each Describe evaluates
    // it again.
    std::string value = Value(u"loop", 0);
    std::string direct = Value(u"describe('loop')", 0);
    SetReportStateSource(previous);
    EXPECT_EQ(value, "null");
    EXPECT_EQ(direct, "null");
    EXPECT_GT(describing.calls, 0);
    // Two expressions were evaluated and each may nest up to kDescribeDepthLimit calls, hence the
    // factor 2.
    EXPECT_LE(describing.calls, 2 * kDescribeDepthLimit);
}

TEST_F(ReportFunctionsTest, LookupDisplayMapsThroughTheCodeTable) {
    // Column 2 is name. In each pair the text to show comes first, then a tab and the stored data,
    // and a slash closes the pair.
    table->columns[2].values = shPoolStrDup(report->pool, u"Person A\tAnna/Person C\tCy/");
    // The index in name[1] is an offset from the evaluated row: index 1 plus 1 reaches row index
    // 2, while index 3 plus 1 and index 0 minus 1 lie outside the rows and give null.
    const Case cases[] = {
        {u"lookupdisplay(name)", 0, "Person A"},
        {u"lookupdisplay(name)", 2, "Person C"},
        {u"lookupdisplay(name)", 3, "Bo"},      // not in the code table: the display text
        {u"lookupdisplay(name)", 1, ""},        // a null item
        {u"lookupdisplay(name[1])", 1, "Person C"},
        {u"lookupdisplay(name[1])", 3, "null"},  // past the last row
        {u"lookupdisplay(name[-1])", 0, "null"},
        {u"lookupdisplay(amount)", 0, "12.5"},
    };
    Check(cases);
}

class ProfileTest : public ReportFunctionsTest {
protected:
    void SetUp() override {
        ReportFunctionsTest::SetUp();
        allowed = Path(u"allowed");
        outside = Path(u"outside");
        ASSERT_EQ(std::system(("mkdir -p '" + text16::ToUtf8(allowed) + "' '" + text16::ToUtf8(outside) + "'").c_str()),
                  0);
        Write(allowed + u"/app.ini", "[main]\nname=Lorvantine\ncount=42\n");
        Write(outside + u"/app.ini", "[main]\nname=Secret\ncount=7\n");
        const char* old = std::getenv("LORVANTINE_INI");
        savedIni = old != nullptr ? old : "";
        settings = text16::ToUtf8(Path(u"settings.ini"));
        setenv("LORVANTINE_INI", settings.c_str(), 1);
    }
    void TearDown() override {
        // The variable is put back before the reload, so that the reload reads the earlier
        // settings again.
        setenv("LORVANTINE_INI", savedIni.c_str(), 1);
        shSettingsReload();
        ReportFunctionsTest::TearDown();
    }
    void Allow(const std::u16string& folders) {
        // The unnamed stream closes at the end of this statement, so the reload on the next line
        // finds the complete file.
        std::ofstream(settings) << "[Lorvantine]\nProfileFolders=" << text16::ToUtf8(folders) << "\n";
        shSettingsReload();
    }
    static void Write(const std::u16string& path, const char* text) { std::ofstream(text16::ToUtf8(path)) << text; }
    // Puts file and key in single quotes but inserts fallback exactly as passed. A text fallback
    // must therefore bring its own quotes, as 'none' does, while profileint gets a bare -1.
    std::u16string Call(const char16_t* function, const std::u16string& file, const char16_t* key,
                        const char16_t* fallback) {
        return std::u16string(function) + u"('" + file + u"', 'main', '" + key + u"', " + fallback + u")";
    }

    std::u16string allowed, outside;
    std::string settings, savedIni;
};

TEST_F(ProfileTest, ProfileFilesAreReadOnlyFromAllowedFolders) {
    std::u16string inside = allowed + u"/app.ini";
    std::u16string other = outside + u"/app.ini";
    Allow(u"");
    // Nothing is allowed by default.
    EXPECT_EQ(Value(Call(u"profilestring", inside, u"name", u"'none'").c_str(), 0), "none");
    EXPECT_EQ(Value(Call(u"profileint", inside, u"count", u"-1").c_str(), 0), "-1");
    Allow(allowed);
    // text owns its string because Call() returns a temporary, and a bare pointer would outlive
    // it. The path with /../ begins with the allowed folder but leads out of it, so it has to give
    // the fallback like the outside file itself.
    struct {
        std::u16string text;
        const char* expected;
    } cases[] = {
        {Call(u"profilestring", inside, u"name", u"'none'"), "Lorvantine"},
        {Call(u"profileint", inside, u"count", u"-1"), "42"},
        {Call(u"profileint", inside, u"name", u"5"), "5"},  // no number
        {Call(u"profilestring", inside, u"missing", u"'none'"), "none"},
        {Call(u"profilestring", allowed + u"/nofile.ini", u"name", u"'none'"), "none"},
        {Call(u"profilestring", other, u"name", u"'none'"), "none"},
        {Call(u"profilestring", allowed + u"/../outside/app.ini", u"name", u"'none'"), "none"},
        {Call(u"profilestring", u"app.ini", u"name", u"'none'"), "none"},  // never searched for
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.text.c_str(), 0), c.expected) << text16::ToUtf8(c.text);
    // A null argument gives null.
    EXPECT_EQ(Value((u"profilestring('" + inside + u"', 'main', 'name', name)").c_str(), 1), "null");
    EXPECT_EQ(Value(u"profilestring(name, 'main', 'name', 'x')", 1), "null");
    EXPECT_EQ(Value((u"profileint('" + inside + u"', name, 'count', 1)").c_str(), 1), "null");
}

// Value groups of a pretend crosstab: group 1 holds id and amount, group 3
// holds price; headers match for amount only.
class PretendCrosstab final : public ReportStateSource {
public:
    bool CrosstabColumnInGroup(LXInstance*, int column, int group) override {
        return (group == 1 && (column == 1 || column == 3)) || (group == 3 && column == 5);
    }
    bool CrosstabColumnMatches(LXInstance*, int column, int group, int m, const char16_t* s) override {
        return group == 1 && column == 3 && m == 2 && std::u16string_view(s) == u"amount";
    }
};

TEST_F(ReportFunctionsTest, CrosstabFunctionsSummariseTheValueColumnsOfARow) {
    PretendCrosstab crosstab;
    ReportStateSource* previous = SetReportStateSource(&crosstab);
    // Nulls do not count: row index 1 has id 2 and no amount, so the count is 1 and the average 2
    // / 1 = 2. Row 0 sums 1 + 12.5 = 13.5. Where no column takes part the sum is 0, while maximum
    // and average are null. The functions ending in dec use price and pass over id and amount.
    const Case cases[] = {
        {u"crosstabcount(1)", 0, "2"},
        {u"crosstabcount(1)", 1, "1"},  // amount has no value
        {u"crosstabsum(1)", 0, "13.5"},
        {u"crosstabavg(1)", 1, "2"},
        {u"crosstabmin(1)", 2, "-4"},
        {u"crosstabmax(1)", 3, "100"},
        {u"crosstabsum(2)", 0, "0"},  // no columns of group 2
        {u"crosstabmax(2)", 0, "null"},
        {u"crosstabavg(2)", 0, "null"},
        {u"crosstabsum(1)", 9, "null"},  // outside the rows
        {u"crosstabsum(1, 2, 'amount')", 0, "12.5"},
        {u"crosstabsum(1, 2, 'other')", 0, "0"},
        {u"crosstabsum(3, 2, 'amount')", 0, "0"},  // the header matches, the group does not
        {u"crosstabsumdec(3)", 0, "1234.5"},
        {u"crosstabsumdec(1)", 0, "0"},  // decimal columns only
        {u"crosstabmaxdec(3)", 1, "null"},
        {u"crosstabavgdec(3)", 2, "0.05"},
    };
    Check(cases);
    SetReportStateSource(previous);
    // Without a crosstab no column takes part.
    EXPECT_EQ(Value(u"crosstabcount(1)", 0), "0");
}

}  // namespace
