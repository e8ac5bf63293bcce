// The report root's forwarders to the scroll manager and the control
// object: each reaches its service's operation only while the report has
// that service, and answers 0 otherwise; the move messages map to their
// move actions; the page of a row comes from the page records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/compiled_report.h"

#include "control/control_services.h"
#include "control/report_window.h"
#include "core/report_workers.h"
#include "control/root_forwarders.h"
#include "data/paging.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "lorvantine.h"
#include "lorvantine_interfaces.h"

namespace {

// Stands in for the report's workers and notes the calls it receives as text, so a test can tell a
// forwarder that reached its operation from one that merely returned a value. The operations it
// doesn't override keep the base class's behaviour.
class ScrollRecorder : public ReportWorkers {
public:
    std::vector<std::string> calls;
    int ScrollToRow(LXInstance*, int32_t row) override {
        calls.push_back("ScrollToRow(" + std::to_string(row) + ")");
        // The answer depends on the row, so row 3 gives 43: one value shows both that the row went
        // in and that the result came back.
        return 40 + row;
    }
    int MoveAction(LXInstance*, int action, int column) override {
        calls.push_back("MoveAction(" + std::to_string(action) + "," + std::to_string(column) + ")");
        // A fixed non-zero answer; a 0 from a forwarder then means the move was not passed on.
        return 7;
    }
    void SetHorizontalSplit(LXInstance*, int position) override {
        calls.push_back("SetHorizontalSplit(" + std::to_string(position) + ")");
    }
    int SetSelectionList(LXInstance*, const char16_t* text) override {
        // Reads the first character, so the text must not be null. Only whether it is empty is
        // noted, not its content.
        calls.push_back(std::string("SetSelectionList(") + (text[0] == 0 ? "" : "text") + ")");
        return 1;
    }
};

// Runs the forwarders on a compiled report that has no window: it has a scroll manager from the
// start but no control object, which gives the tests both the present and the absent service.
class RootForwardersTest : public ::testing::Test {
protected:
    void SetUp() override {
        report = CompiledReport(u"column=(type=long name=id dbname=\"t.id\")");
        ASSERT_NE(report, nullptr);
        ASSERT_NE(report->root->scrollManager, nullptr);
        previous = SetReportWorkers(&recorder);
    }
    void TearDown() override {
        // The recorder is a member of the fixture and must be out of use before it goes away. The
        // report is therefore destroyed under the earlier workers. TearDown also runs after a
        // failed SetUp, hence the null check below.
        SetReportWorkers(previous);
        if (report != nullptr) lxDestroyInstance(report);
    }
    // Joins the noted calls with semicolons and empties the list, so each check sees just the
    // calls made since the one before.
    std::string Calls() {
        std::string out;
        for (const std::string& c : recorder.calls) out += (out.empty() ? "" : ";") + c;
        recorder.calls.clear();
        return out;
    }
    ScrollRecorder recorder;
    ReportWorkers* previous = nullptr;
    LXInstance* report = nullptr;
};

TEST_F(RootForwardersTest, MoveMessagesMapToTheirMoveActions) {
    struct Case {
        UINT message;
        const char* call;  // null: not a move message
    };
    const Case cases[] = {
        {LXM_SCROLLNEXTROW, "MoveAction(2,0)"},  {LXM_SCROLLPRIORROW, "MoveAction(1,0)"},
        {LXM_SCROLLNEXTPAGE, "MoveAction(10,0)"}, {LXM_SCROLLPRIORPAGE, "MoveAction(9,0)"},
        {LXM_MOVEFIRSTROW, "MoveAction(6,0)"},    {LXM_MOVELASTROW, "MoveAction(8,0)"},
        {LXM_SCROLLTOROW, nullptr},               {LXM_MOVEFIRSTCOLUMN, nullptr},
        {LXM_MOVELASTCOLUMN, nullptr},            {LXM_ROWCOUNT, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(RootMoveByMessage(report, c.message), c.call != nullptr ? 7 : 0);
        EXPECT_EQ(Calls(), c.call != nullptr ? c.call : "");
    }
}

TEST_F(RootForwardersTest, WithoutTheServiceObjectNothingIsForwarded) {
    // With the scroll manager in place the calls go through; this makes the zeros further down
    // attributable to its removal.
    EXPECT_EQ(RootScrollToRow(report, 3), 43);
    RootSetHorizontalSplit(report, 120);
    EXPECT_EQ(Calls(), "ScrollToRow(3);SetHorizontalSplit(120)");
    // A report without a control object keeps no selection list.
    EXPECT_EQ(RootSetSelectionList(report, u"x"), 0);
    RootResetSelectionList(report);
    RootRedrawControl(report);
    EXPECT_EQ(Calls(), "");

    // Takes the scroll manager away while the report itself lives on. The same calls must now
    // answer 0 and leave the recorder's list empty.
    DestroyControlRuntimeObjects(report->root);
    EXPECT_EQ(RootScrollToRow(report, 3), 0);
    EXPECT_EQ(RootMoveByMessage(report, LXM_SCROLLNEXTROW), 0);
    EXPECT_EQ(RootMoveFocus(report, 2, 0), 0);
    RootSetHorizontalSplit(report, 120);
    RootOnVScroll(report, nullptr, 0, 0);
    EXPECT_EQ(RootGetPageOfCurrentRow(report), 0);
    EXPECT_EQ(Calls(), "");
    // No report at all.
    EXPECT_EQ(RootScrollToRow(nullptr, 1), 0);
    EXPECT_EQ(RootFindPageOfRow(nullptr, 0), nullptr);
    EXPECT_EQ(Calls(), "");
}

TEST_F(RootForwardersTest, ThePageOfARowComesFromThePageRecords) {
    EXPECT_EQ(RootFindPageOfRow(report, 0), nullptr);  // no page records
    LXPagingState* paging = EnsurePagingState(report);
    ASSERT_NE(paging, nullptr);
    // Rows 0-4 on page 1, 5-5 on page 2 (a tall row spanning two pages),
    // 6-9 on page 4.
    PageRecord pages[3] = {};
    pages[0] = {0, 4, 1, 0, 0, 0, 0, 0, 0};
    pages[1] = {5, 5, 2, 100, 1, 1, 1, 0, 0};
    // Fields six and seven hold 3, counting pages from zero, so this third record is page 4: the
    // tall row before it used up pages 2 and 3.
    pages[2] = {6, 9, 1, 300, 2, 3, 3, 0, 0};
    paging->pages = pages;
    paging->pageCount = 3;
    struct Case {
        int32_t row;
        int page;  // index of the record, -1 none
    };
    // Tries both sides of each boundary: rows 4 and 5 fall in different records, while 10 and -1
    // lie just outside the recorded rows and find none.
    for (Case c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{6, 2}, Case{9, 2}, Case{10, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(RootFindPageOfRow(report, c.row), c.page < 0 ? nullptr : &pages[c.page]);
    }
    report->tableData->currentRow = 7;
    // Row 7 lies in the record at index 2, yet the answer is 4, so the page number cannot be the
    // record's position plus one.
    EXPECT_EQ(RootGetPageOfCurrentRow(report), 4);
    report->tableData->currentRow = 5;
    EXPECT_EQ(RootGetPageOfCurrentRow(report), 2);
    report->tableData->currentRow = -1;
    EXPECT_EQ(RootGetPageOfCurrentRow(report), 0);
    // The records are a local array, while the report lives until TearDown; it must not be left
    // pointing at them.
    paging->pages = nullptr;
    paging->pageCount = 0;
}

TEST_F(RootForwardersTest, TheScrollSlotReachesTheScrollManager) {
    lvSemanticFunctions* sem = CreateSemanticFunctions();
    ASSERT_NE(sem, nullptr);
    int32_t out = -99;
    EXPECT_EQ(sem->slots->Scroll(sem, report, LXM_SCROLLTOROW, 5, &out), 1);
    EXPECT_EQ(out, 45);
    EXPECT_EQ(sem->slots->Scroll(sem, report, LXM_MOVELASTROW, 0, &out), 1);
    EXPECT_EQ(out, 7);
    // The marker goes back in because this message maps to no move: the slot still returns 1 but
    // leaves the output as it was.
    out = -99;
    EXPECT_EQ(sem->slots->Scroll(sem, report, LXM_MOVELASTCOLUMN, 0, &out), 1);
    EXPECT_EQ(out, -99);
    EXPECT_EQ(Calls(), "ScrollToRow(5);MoveAction(8,0)");
    sem->slots->Release(sem);
}

TEST_F(RootForwardersTest, MessageOneThreeFourZeroIsTheReservedDataRequest) {
    // Called on the recorder directly, which has no override, so the base class answers: -1 with a
    // report and -5 without one.
    EXPECT_EQ(recorder.SyncNested(report), -1);
    EXPECT_EQ(recorder.SyncNested(nullptr), -5);
}

}  // namespace
