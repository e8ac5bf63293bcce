// The render pass's calls in order, traced by a recording renderer: an empty
// report, several rows per detail step, a group that starts a new page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/instance.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "platform/shr/text16.h"
#include "xml/xml_test_support.h"
#include "web/text_render_pass.h"
#include "web/text_renderer.h"

namespace {

// Runs TextRenderPass over small compiled reports and compares the calls it makes, in order, as
// one space-separated string. Report compiles the source and its inline rows; its Run gives the
// pass a TraceRenderer with a fixed row range. The renderer and the regions it makes append tokens
// to one shared Trace through raw pointers, so the Trace has to outlive them. Band names come from
// comparing band pointers with those of the attached instance, so Attach must come before the
// first band is rendered.
class Trace {
public:
    void Add(const std::string& s) { calls.push_back(s); }
    std::string Joined() const {
        std::string out;
        for (const std::string& s : calls) out += (out.empty() ? "" : " ") + s;
        return out;
    }
    std::vector<std::string> calls;
};

// Writes one token per Render call: band name, row, then optional marks. Detail rows from 3 up to
// 10 give "D(3,<10)"; a header call at row 0 gives "H0(0,h)".
class TraceRegion : public LXTextRegion {
public:
    TraceRegion(Trace* trace, std::string name, LXInstance* instance)
        : trace_(trace), name_(std::move(name)), instance_(instance) {}
    // A wrong current row adds ",cur!" to the token, so the expected strings also check tableData.
    // Negative rows are exempt: the footer of an empty report comes at -1 and the page-break
    // marker at -99999, and neither is a data row.
    void Render(int32_t row, int headerCell, int32_t endRow) override {
        std::string s = name_ + "(" + std::to_string(row) + (headerCell != 0 ? ",h" : "");
        if (endRow != kNoEndRow) s += ",<" + std::to_string(endRow);
        // The render row the pass set for this step.
        if (row >= 0 && instance_->tableData->currentRow != row) s += ",cur!";
        trace_->Add(s + ")");
    }

private:
    Trace* trace_;
    std::string name_;
    LXInstance* instance_;
};

class TraceRenderer : public LXTextRenderer {
public:
    TraceRenderer(Trace* trace, int32_t first, int32_t end, int32_t step)
        : trace_(trace), first_(first), end_(end), step_(step) {}
    // The instance is kept because Name and the regions read it later.
    void Attach(LXInstance* instance) override {
        instance_ = instance;
        trace_->Add("attach");
    }
    // The end is exclusive: 0, 10, 3 gives steps at 0, 3, 6 and 9.
    void GetRowRange(int32_t* first, int32_t* end, int32_t* step) override {
        *first = first_;
        *end = end_;
        *step = step_;
    }
    void BeginDocument() override { trace_->Add("doc"); }
    // Brackets show nesting: "[0p ... 0p]" encloses page bands such as the header or footer, "[0
    // ... 0]" one detail step.
    void BeginRow(int32_t row, int page) override { trace_->Add("[" + std::to_string(row) + (page ? "p" : "")); }
    void EndRow(int32_t row, int page) override { trace_->Add(std::to_string(row) + (page ? "p" : "") + "]"); }
    bool RendersBackground() override { return true; }
    bool RendersForeground() override { return true; }
    void WriteRegionEvents(shTextBuffer*, BandDefinition*) override {}
    // Goes through a temporary region so that both paths write tokens of the same form; without an
    // end row the "<" part is left out.
    void RenderBand(BandDefinition* band, int32_t row, int headerCell) override {
        TraceRegion(trace_, Name(band), instance_).Render(row, headerCell, kNoEndRow);
    }
    // The renderer keeps no pointer to the new region, so releasing it is up to the caller.
    LXTextRegion* CreateRegion(BandDefinition* band) override { return new TraceRegion(trace_, Name(band), instance_); }
    void EndDocument(shTextBuffer*) override { trace_->Add("end"); }
    void BeginDetailRow() override { trace_->Add("step"); }

private:
    // Headers count from 0 and groups from 1, so the first ones are "H0" and "GH1". A band found
    // nowhere gives "?", which no expected trace contains.
    std::string Name(const BandDefinition* band) const {
        if (band == instance_->detailBand) return "D";
        if (band == instance_->summaryBand) return "S";
        if (band == instance_->footerBand) return "F";
        if (band == instance_->backgroundBand) return "BG";
        if (band == instance_->foregroundBand) return "FG";
        int n = 0;
        for (const BandDefinition* h = instance_->headerBands; h != nullptr; h = h->next, ++n)
            if (h == band) return "H" + std::to_string(n);
        n = 1;
        for (const GroupDefinition* g = instance_->groups; g != nullptr; g = g->next, ++n) {
            if (band == g->header) return "GH" + std::to_string(n);
            if (band == g->trailer) return "GT" + std::to_string(n);
        }
        return "?";
    }
    Trace* trace_;
    LXInstance* instance_ = nullptr;
    int32_t first_, end_, step_;
};

// A report with objects in every band named; rows inline.
struct Report {
    // The options land inside the lorvantine(...) clause, while groups and objects are whole
    // statements placed after the table.
    Report(const std::string& options, const std::string& groups, const std::string& objects, int rows) {
        std::string s = "release 10;\nlorvantine(units=1 processing=0 " + options +
                        ")\nheader(height=20)\ndetail(height=20)\nsummary(height=20)\nfooter(height=20)\n"
                        "table(column=(type=long name=id dbname=\"t.id\") column=(type=long name=g dbname=\"t.g\"))\n" +
                        groups + objects;
        s += "text(band=header text=\"H\" x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=h_t)\n"
             "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=id)\n"
             "text(band=summary text=\"S\" x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=s_t)\n"
             "text(band=footer text=\"F\" x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=f_t)\n";
        // Without rows the data clause is left out altogether.
        if (rows > 0) {
            s += "data(";
            // Row i holds id = i and g = 1 for rows 0 to 4, 2 from row 5 on, so a group by g
            // breaks between rows 4 and 5.
            for (int i = 0; i < rows; ++i) s += (i ? ", " : "") + std::to_string(i) + ", " + std::to_string(i < 5 ? 1 : 2);
            s += ")\n";
        }
        report = std::make_unique<xml_test::Report>(s);
        // Borrowed from the xml_test report, which must stay alive as long as it is used. Tests
        // check it for null before calling Run, which dereferences it.
        instance = report->instance;
    }
    std::string Run(int32_t first, int32_t end, int32_t step, int closing = 0) {
        Trace trace;
        TraceRenderer renderer(&trace, first, end, step);
        // A value outside the rows used here: the pass moves currentRow while rendering and has to
        // put the caller's value back.
        instance->tableData->currentRow = 7777;
        TextRenderPass(&renderer, instance).Run(nullptr, closing);
        EXPECT_EQ(instance->tableData->currentRow, 7777);
        return trace.Joined();
    }
    std::unique_ptr<xml_test::Report> report;
    LXInstance* instance = nullptr;
};

// Both bands are higher than 1 and hold an object; otherwise the pass would skip them.
const char kGroup[] =
    "group(level=1 header.height=10 trailer.height=10 by=(\"g\") newpage=yes)\n"
    "text(band=header.1 text=\"G\" x=\"1\" y=\"1\" height=\"5\" width=\"40\" name=gh_t)\n"
    "text(band=trailer.1 text=\"T\" x=\"1\" y=\"1\" height=\"5\" width=\"40\" name=gt_t)\n";

TEST(TextRenderPass, EmptyReportRendersHeadersAndFooterOnly) {
    Report r("", "", "", 0);
    ASSERT_NE(r.instance, nullptr);
    // The footer at last = first - step; no summary without rows.
    EXPECT_EQ(r.Run(0, 0, 1, 1), "attach doc [0p H0(0,h) 0p] [-1p F(-1,h) -1p] end");
}

TEST(TextRenderPass, RowsPerDetailStepsThroughTheRange) {
    Report r("rows_per_detail=3", "", "", 10);
    ASSERT_NE(r.instance, nullptr);
    // Ten rows in steps of 3 leave a last step with row 9 alone. The end stays 10 in each detail
    // token.
    EXPECT_EQ(r.Run(0, 10, 3),
              "attach doc [0p H0(0,h) 0p] "
              "[0 step D(0,<10) 0] [3 step D(3,<10) 3] [6 step D(6,<10) 6] [9 step D(9,<10) 9] "
              "[9p S(9) F(9) 9p] end");
}

TEST(TextRenderPass, GroupWithNewPageBreaksAfterItsTrailer) {
    Report r("", kGroup, "", 10);
    ASSERT_NE(r.instance, nullptr);
    std::string trace = r.Run(0, 10, 1);
    // The group of rows 0-4 ends at row 4: trailer, then the page-break marker.
    EXPECT_NE(trace.find("[0 step GH1(0) D(0,<10) 0]"), std::string::npos) << trace;
    EXPECT_NE(trace.find("[4 step D(4,<10) GT1(4) D(-99999) 4] [5 step GH1(5) D(5,<10) 5]"), std::string::npos)
        << trace;
    // No marker after the last row of the range.
    EXPECT_NE(trace.find("[9 step D(9,<10) GT1(9) 9] [9p S(9) F(9) 9p]"), std::string::npos) << trace;

    // No markers while a web page is generated.
    r.instance->SetFlag4(lxFlag4WebRendering, true);
    // The report can be run again because each Run starts with its own Trace and renderer.
    trace = r.Run(0, 10, 1);
    r.instance->SetFlag4(lxFlag4WebRendering, false);
    EXPECT_EQ(trace.find("-99999"), std::string::npos) << trace;
}

TEST(TextRenderPass, PageOfRowsSkipsTheSummaryAndOpensEveryGroup) {
    Report r("", kGroup, "", 10);
    ASSERT_NE(r.instance, nullptr);
    // A page starting inside the first group opens it on its first step; the
    // summary is not rendered before the last row.
    EXPECT_EQ(r.Run(2, 6, 1),
              "attach doc [2p H0(2,h) 2p] [2 step GH1(2) D(2,<6) 2] [3 step D(3,<6) 3] "
              "[4 step D(4,<6) GT1(4) D(-99999) 4] [5 step GH1(5) D(5,<6) 5] [5p F(5) 5p] end");
}

TEST(TextRenderPass, LowGroupBandsAndBandsWithoutObjectsAreSkipped) {
    // Starting at row 4 puts the change of g from 1 to 2 inside the range, just where a trailer
    // and a header would otherwise show. Row 5 is the last of six, so the summary does appear.
    Report r("",
             "group(level=1 header.height=1 trailer.height=10 by=(\"g\"))\n"
             "text(band=header.1 text=\"G\" x=\"1\" y=\"0\" height=\"1\" width=\"40\" name=gh_t)\n",
             "", 6);
    ASSERT_NE(r.instance, nullptr);
    // Header of height 1 with an object and a trailer without objects: neither.
    EXPECT_EQ(r.Run(4, 6, 1), "attach doc [4p H0(4,h) 4p] [4 step D(4,<6) 4] [5 step D(5,<6) 5] [5p S(5) F(5) 5p] end");
}

}  // namespace
