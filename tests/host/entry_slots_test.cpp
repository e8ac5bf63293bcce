// The semantic interface's data slots run through the report's entries: a
// report that shows another's rows changes the owner's rows, refused styles
// and reports that went away get the entries' answers.
#include <gtest/gtest.h>

#include <string>

#include "data/compiled_report.h"

#include "data/buffer.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "lorvantine.h"
#include "lorvantine_interfaces.h"
#include "platform/shr/text16.h"

namespace {

// Two reports with the same two columns are compiled, the owner is filled with ids 1 to 3, and its
// rows are shared to the view. The tests then call the semantic slots on the view and read the
// result back from the owner. A slot's return value tells whether the call was served, while the
// operation's own answer arrives through the out parameter, so both are checked.
LXInstance* Report() {
    return CompiledReport(u"column=(type=long name=id dbname=\"t.id\") column=(type=char(10) name=n dbname=\"t.n\")");
}

class EntrySlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sem = CreateSemanticFunctions();
        owner = Report();
        view = Report();
        ASSERT_TRUE(sem && owner && view);
        // Row 0 appends, so the new row's number equals the id written into it. The tests rely on
        // row n holding id n at the start.
        for (int32_t id = 1; id <= 3; ++id) {
            ASSERT_EQ(InsertRowWorker(owner, 0, bufferPrimary), id);
            ASSERT_EQ(SetItemLong(owner, bufferPrimary, id, 1, &id), 0);
        }
        ASSERT_EQ(ShareData(owner, view), 0);
    }
    // Runs even when an assertion in SetUp failed, so each pointer may still be null. The view
    // goes before the owner whose rows it shows.
    void TearDown() override {
        if (view != nullptr) lxDestroyInstance(view);
        if (owner != nullptr) lxDestroyInstance(owner);
        if (sem != nullptr) sem->slots->Release(sem);
    }
    int32_t Rows(LXInstance* report) {
        // The value -99 comes back if the slot stores nothing, which no expected row count can
        // match.
        int32_t out = -99;
        EXPECT_EQ(sem->slots->GetRowCount(sem, report, &out), 1);
        return out;
    }
    lvSemanticFunctions* sem = nullptr;
    LXInstance* owner = nullptr;
    LXInstance* view = nullptr;
};

TEST_F(EntrySlotsTest, DeleteAndInsertThroughAViewChangeTheOwnersRows) {
    const lvSemanticFunctionsSlots& s = *sem->slots;
    int32_t out = -99;
    // Makes row 3 current in the view, because the delete below passes row 0 and thereby takes the
    // current row.
    ASSERT_EQ(SetRowColumn(view, 3, 0), 0);
    ASSERT_EQ(s.DeleteRow(sem, view, 0, 0, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(Rows(owner), 2);
    EXPECT_EQ(Rows(view), 2);
    double id = 0;
    EXPECT_EQ(GetItemTyped(owner, bufferPrimary, 2, 2, 1, &id, 0), 0);
    EXPECT_EQ(id, 2);  // row 3 (id 3) went

    // Row 0 appends here: two rows are left, so the new one is row 3. Discarding rows 1 to 2
    // afterwards leaves just that one.
    ASSERT_EQ(s.InsertRow(sem, view, 0, 0, &out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(Rows(owner), 3);

    ASSERT_EQ(s.RowsDiscard(sem, view, 1, 2, 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Rows(owner), 1);
    EXPECT_EQ(Rows(view), 1);
}

TEST_F(EntrySlotsTest, SortAndFilterThroughAViewKeepTheirTextsWithTheOwner) {
    const lvSemanticFunctionsSlots& s = *sem->slots;
    int32_t out = -99;
    ASSERT_EQ(s.SetSort(sem, view, u"id D", &out), 1);
    // The descending sort moves id 3 to row 1, which the read through the owner confirms.
    EXPECT_EQ(out, 1);
    ASSERT_EQ(s.Sort(sem, view, &out), 1);
    EXPECT_EQ(out, 1);
    double first = 0;
    EXPECT_EQ(GetItemTyped(owner, bufferPrimary, 2, 1, 1, &first, 0), 0);
    EXPECT_EQ(first, 3);
    // Of ids 3, 2 and 1 one passes the filter, so the owner shows one row and two are counted as
    // filtered.
    ASSERT_EQ(s.SetFilter(sem, view, u"id = 2", &out), 1);
    ASSERT_EQ(s.Filter(sem, view), 1);
    EXPECT_EQ(Rows(owner), 1);
    ASSERT_EQ(s.GetFilteredCount(sem, view, &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(owner->tableData->filterExpression != nullptr, true);
    EXPECT_EQ(view->tableData->filterExpression, nullptr);
}

TEST_F(EntrySlotsTest, RefusedStylesAndMissingReportsGetTheEntriesAnswers) {
    const lvSemanticFunctionsSlots& s = *sem->slots;
    int32_t out = -99;
    // The style is switched in place on a finished report. Both slots still return 1, because the
    // call was served, and the refusal shows as 0 in out. The owner's three rows prove that
    // nothing was changed.
    view->presentationStyle = lxStyleCrosstab;
    ASSERT_EQ(s.DeleteRow(sem, view, 1, 0, &out), 1);
    EXPECT_EQ(out, 0);
    ASSERT_EQ(s.InsertRow(sem, view, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    view->presentationStyle = lxStyleTabular;
    EXPECT_EQ(Rows(owner), 3);
    // No report: the slot's frame answers before any entry runs.
    out = -99;
    EXPECT_EQ(s.DeleteRow(sem, nullptr, 1, 0, &out), 0);
    EXPECT_EQ(out, LV_NO_INSTANCE);
    // Slots whose operation became an entry: AcceptText and GroupCalc.
    ASSERT_EQ(s.AcceptText(sem, view, &out), 1);
    EXPECT_EQ(out, 1);
    ASSERT_EQ(s.GroupCalc(sem, owner, &out), 1);
    EXPECT_EQ(out, 0);
    // GetSQLSelect: the owner reads from no SQL select.
    char16_t* text = reinterpret_cast<char16_t*>(&out);
    // text starts as a non-null address that is not read, so the null found afterwards must have
    // been stored by the slot.
    ASSERT_EQ(s.GetSQLSelect(sem, view, &text, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(text, nullptr);
}

}  // namespace
