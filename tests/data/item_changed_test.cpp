// After an item changed: the in-place editor takes the new text only for
// the current item (and forgets that its text was changed), a window-less
// report whose rows nobody shares does nothing, and every other report that
// shows the same rows follows the change.
#include <gtest/gtest.h>

#include <vector>

#include "aggregate_report.h"
#include "control/report_window.h"
#include "core/report_workers.h"
#include "data/item_changed.h"
#include "data/row_select.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "core/instance.h"

namespace {

const std::u16string kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
    u"column(band=detail id=1 x=\"1\" y=\"1\" width=\"50\" height=\"16\" name=a tabsequence=10)\n"
    u"column(band=detail id=2 x=\"60\" y=\"1\" width=\"50\" height=\"16\" name=b tabsequence=20)\n"
    u"compute(band=detail x=\"120\" y=\"1\" width=\"50\" height=\"16\" expression=\"a * 2\" name=twice)\n";

const std::vector<InlineRowsReport::Row> kRows = {{u"1", u"2"}, {u"3", u"4"}, {u"5", u"6"}};

// Records which reports had their editor text refreshed.
class EditorWorkers : public ReportWorkers {
public:
    void RefreshEditText(LXInstance* instance) override { refreshed.push_back(instance); }
    std::vector<LXInstance*> refreshed;
};

class ItemChangedTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetReportWorkers(&workers); }
    void TearDown() override { SetReportWorkers(previous_); }
    EditorWorkers workers;

private:
    ReportWorkers* previous_ = nullptr;
};

TEST_F(ItemChangedTest, OnlyTheCurrentItemRefreshesTheEditor) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    in->creationStyle &= ~lxCreateWindowless;  // a report that may get a window
    ASSERT_EQ(SetRowColumn(in, 2, 1), 0);  // row index 1, column 1
    struct Case {
        int32_t row;
        int32_t column;
        bool refreshed;
    } cases[] = {
        {0, 1, false}, {1, 2, false}, {2, 1, false}, {1, 1, true},
        {-1, 1, false}, {1, 0, false}, {1, 3, false}, {1, 99, false},
    };
    for (const Case& c : cases) {
        workers.refreshed.clear();
        in->SetFlag2(lxState2EditChanged, true);
        OnItemChanged(in, c.row, c.column);
        EXPECT_EQ(workers.refreshed.size(), c.refreshed ? 1u : 0u) << c.row << " " << c.column;
        EXPECT_EQ(in->Flag2(lxState2EditChanged), !c.refreshed) << c.row << " " << c.column;
    }
    OnItemChanged(nullptr, 1, 1);
    // A window-less report whose rows nobody shares does nothing.
    in->creationStyle |= lxCreateWindowless;
    workers.refreshed.clear();
    in->SetFlag2(lxState2EditChanged, true);
    OnItemChanged(in, 1, 1);
    EXPECT_TRUE(workers.refreshed.empty());
    EXPECT_TRUE(in->Flag2(lxState2EditChanged));
}

TEST_F(ItemChangedTest, EveryOtherViewOfSharedRowsFollows) {
    InlineRowsReport owner(kSource, kRows);
    InlineRowsReport view(kSource, {});
    InlineRowsReport other(kSource, {});
    ASSERT_NE(owner.instance, nullptr);
    ASSERT_NE(view.instance, nullptr);
    ASSERT_NE(other.instance, nullptr);
    ASSERT_EQ(ShareData(owner.instance, view.instance), 0);
    ASSERT_EQ(ShareData(owner.instance, other.instance), 0);
    for (LXInstance* in : {owner.instance, view.instance, other.instance}) {
        in->creationStyle |= lxCreateWindowless;  // shared rows still count
        ASSERT_EQ(SetRowColumn(in, 1, 1), 0);
    }
    // The change made through the owner reaches both views (the owner's own
    // editor shows the item too).
    OnItemChanged(owner.instance, 0, 1);
    EXPECT_EQ(workers.refreshed,
              (std::vector<LXInstance*>{owner.instance, view.instance, other.instance}));
    // Made through a view: the view itself, then the owner and the other view.
    workers.refreshed.clear();
    OnItemChanged(view.instance, 0, 1);
    EXPECT_EQ(workers.refreshed,
              (std::vector<LXInstance*>{view.instance, owner.instance, other.instance}));
    // Another item: no editor follows.
    workers.refreshed.clear();
    OnItemChanged(view.instance, 1, 1);
    EXPECT_TRUE(workers.refreshed.empty());
    ShareDataOff(owner.instance);
}

}  // namespace
