// A report that shows another's rows (ShareData) follows the other report's
// sort, filter and reset of its deleted rows when the host runs them through
// the semantic interface: it shows the rows in the new order and never
// keeps rows that were let go.
#include <string>

#include "iface_fixture.h"

#include "control/control_window.h"
#include "definition/compile_report.h"
#include "platform/shr/text16.h"

namespace {

using Sem = lvSemanticFunctions;

class SharedViewsTest : public IfaceTest {
protected:
    void SetUp() override {
        IfaceTest::SetUp();
        sem = CreateSemanticFunctions();
        ASSERT_NE(sem, nullptr);
        std::u16string source = std::u16string(u"release 10;\n") + kReportTable + kObjects;
        char16_t error[256] = {};
        view = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(view, nullptr) << text16::ToUtf8(error);
        ASSERT_NE(RunWindowlessSetup(view), 0);
        int32_t out = 77;
        ASSERT_EQ(S().ShareData(sem, report, view, &out), 1);
        ASSERT_EQ(out, 0);
    }
    void TearDown() override {
        if (view != nullptr) lxDestroyInstance(view);
        if (sem != nullptr) sem->slots->Release(sem);
        IfaceTest::TearDown();
    }
    const lvSemanticFunctionsSlots& S() const { return *sem->slots; }
    int32_t Count(LXInstance* r, int32_t (*lvSemanticFunctionsSlots::*slot)(Sem*, LXInstance*, int32_t*)) {
        int32_t out = -77;
        EXPECT_EQ((S().*slot)(sem, r, &out), 1);
        return out;
    }
    // The names of the primary rows of a report, joined by blanks.
    std::string Names(LXInstance* r) {
        std::string names;
        int32_t rows = Count(r, &lvSemanticFunctionsSlots::GetRowCount);
        for (int32_t row = 1; row <= rows; ++row) {
            char16_t text[32] = {};
            int32_t out = 0;
            S().GetItemString(sem, r, row, 2, text, 32, 0, 0, &out);
            names += (row > 1 ? " " : "") + (out >= 0 ? text16::ToUtf8(text) : std::string("?"));
        }
        return names;
    }

    Sem* sem = nullptr;
    LXInstance* view = nullptr;
};

TEST_F(SharedViewsTest, TheViewFollowsTheOwnersSortAndFilter) {
    ASSERT_EQ(Names(view), Names(report));
    int32_t out = 77;
    ASSERT_EQ(S().SetSort(sem, report, u"id D", &out), 1);
    ASSERT_EQ(S().Sort(sem, report, &out), 1);
    ASSERT_EQ(out, 1);
    EXPECT_EQ(Names(report), "Bo Cy ? Anna");  // row 2's name is null
    EXPECT_EQ(Names(view), Names(report));
    ASSERT_EQ(S().SetFilter(sem, report, u"id > 2", &out), 1);
    ASSERT_EQ(S().Filter(sem, report), 1);
    EXPECT_EQ(Names(report), "Bo Cy");
    EXPECT_EQ(Names(view), "Bo Cy");
    EXPECT_EQ(Count(view, &lvSemanticFunctionsSlots::GetFilteredCount), 2);
}

TEST_F(SharedViewsTest, RowsLetGoLeaveTheViewToo) {
    int32_t out = 77;
    ASSERT_EQ(S().DeleteRow(sem, report, 1, 0, &out), 1);
    ASSERT_EQ(out, 1);
    EXPECT_EQ(Count(view, &lvSemanticFunctionsSlots::GetRowCount), 3);
    EXPECT_EQ(Names(view), Names(report));
    ASSERT_EQ(S().ResetUpdate(sem, report, &out), 1);
    EXPECT_EQ(Count(view, &lvSemanticFunctionsSlots::GetDeletedCount),
              Count(report, &lvSemanticFunctionsSlots::GetDeletedCount));
    // The view reads the remaining rows.
    EXPECT_EQ(Names(view), Names(report));
}

}  // namespace
