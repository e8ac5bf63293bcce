// What a report window answers a host that asks by message: the current
// item (its column number, or its name), the chart of a graph object by
// name, and the wheel's step over rows shown side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "definition/band_definition.h"
#include "objects/graph.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvWindowQueriesTestOwner";

class WindowQueriesTest : public ::testing::Test {
protected:
    void Open(const std::u16string& source, int width, int height) {
        window_ = OpenReportWindow(owner_.window, source, width, height, &in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        CloseReportWindow(window_, in_);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window_, message, wParam, lParam);
    }

    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(WindowQueriesTest, TheCurrentItemIsAnsweredByColumnNumberOrName) {
    Open(u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
         u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=char(10) name=b dbname=\"t.b\"))\n"
         u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=first tabsequence=10)\n"
         u"column(band=detail id=2 x=\"70\" y=\"2\" width=\"60\" height=\"16\" tabsequence=20)\n"
         u"data(\"one\", \"x\", \"two\", \"y\")\n",
         200, 100);
    struct Case {
        int column;          // made current by its column number
        LRESULT number;      // flag 0
        const char* name;    // flag 1: the object's name, else the column's
    } cases[] = {{1, 1, "first"}, {2, 2, "b"}};
    for (const Case& c : cases) {
        ASSERT_GE(Send(LXM_SETCOLUMN, WPARAM(c.column)), 0);
        EXPECT_EQ(Send(LXM_GETCURRENTITEM, 0), c.number);
        auto* text = reinterpret_cast<char16_t*>(Send(LXM_GETCURRENTITEM, 1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text16::ToUtf8(text), c.name);
        shPoolFree(in_->pool, text);  // handed to the host: it may give it back
    }
}

TEST_F(WindowQueriesTest, WithoutRowsThereIsNoCurrentItem) {
    Open(u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
         u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
         u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=first tabsequence=10)\n",
         200, 100);
    EXPECT_EQ(Send(LXM_GETCURRENTITEM, 0), 0);
    EXPECT_EQ(Send(LXM_GETCURRENTITEM, 1), 0);
}

TEST_F(WindowQueriesTest, AGraphIsFoundByItsNameInAnyCase) {
    Open(u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=90)\n"
         u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(10) name=name dbname=\"t.name\"))\n"
         u"column(band=detail id=2 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=who)\n"
         u"graph(band=summary x=\"2\" y=\"2\" height=\"80\" width=\"120\" name=chart category=\"name\" "
         u"values=\"sum(id for graph)\")\n"
         u"data(1, \"Ann\", 2, \"Bob\")\n",
         300, 200);
    GraphDefinition* graph = nullptr;
    for (GobDefinition* g = in_->summaryBand->firstGob; g != nullptr; g = g->next)
        if (g->kind == gobGraph) graph = static_cast<GraphDefinition*>(g);
    ASSERT_NE(graph, nullptr);
    // The painted summary built the chart.
    ASSERT_GT(graph->chartCount, 0);
    ASSERT_NE(graph->charts[0], nullptr);
    const LRESULT chart = reinterpret_cast<LRESULT>(graph->charts[0]->graph);
    ASSERT_NE(chart, 0);
    const struct {
        const char16_t* name;
        LRESULT found;
    } cases[] = {{u"chart", chart}, {u"CHART", chart}, {u"who", 0}, {u"none", 0}, {u"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Send(LXM_FINDGRAPH, 0, reinterpret_cast<LPARAM>(c.name)), c.found) << text16::ToUtf8(c.name);
    }
    EXPECT_EQ(Send(LXM_FINDGRAPH, 0, 0), 0);
}

void RecordScrolls(void* context, const lvTraceRecord& r) {
    if (r.message == WM_VSCROLL) static_cast<std::vector<WPARAM>*>(context)->push_back(r.wParam);
}

TEST_F(WindowQueriesTest, TheWheelCountsTheRowsShownSideBySide) {
    // Three rows a detail line, one line and a half in the window: the step
    // is 1 x 3 + 1 rows, more than a notch's three lines, so a notch scrolls
    // three lines (one row each would make it a page).
    std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0 rows_per_detail=3)\ndetail(height=40)\n"
        u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n";
    for (int i = 1; i <= 3; ++i) {
        source += u"column(band=detail id=1 x=\"" + text16::FromUtf8(std::to_string(2 + 70 * (i - 1))) +
                  u"\" y=\"2\" width=\"60\" height=\"16\" row_in_detail=" + text16::FromUtf8(std::to_string(i)) +
                  u")\n";
    }
    source += u"data(";
    for (int i = 1; i <= 30; ++i) source += (i > 1 ? u", \"r" : u"\"r") + text16::FromUtf8(std::to_string(i)) + u"\"";
    source += u")\n";
    Open(source, 240, 60);
    std::vector<WPARAM> scrolls;
    lvSetMessageTracer(RecordScrolls, &scrolls);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(int16_t(-120))), 0);
    lvSetMessageTracer(nullptr, nullptr);
    EXPECT_EQ(scrolls, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
}

}  // namespace
