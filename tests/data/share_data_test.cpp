// Reports sharing one set of rows: each view sees the others' item changes,
// new rows and filtered rows, keeps its own geometry slot, and a report let
// go keeps no rows.
#include <gtest/gtest.h>

#include <string>

#include "data/buffer.h"
#include "data/data_services.h"
#include "data/filter_text.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

LXInstance* Report(const char16_t* columns, int detailHeight) {
    std::u16string source = u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=" +
                            text16::FromUtf8(std::to_string(detailHeight)) + u")\ntable(" + columns + u")\n";
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source.c_str(), error, nullptr, 0);
    EXPECT_NE(report, nullptr) << text16::ToUtf8(error);
    if (report != nullptr) {
        EXPECT_NE(RunWindowlessSetup(report), 0);
    }
    return report;
}

const char16_t* kColumns = u"column=(type=long name=id dbname=\"t.id\") column=(type=char(10) name=n dbname=\"t.n\")";

int32_t Long(LXInstance* report, int buffer, int32_t row) {
    double v = -1;
    EXPECT_EQ(GetItemTyped(report, buffer, 2, row, 1, &v, 0), 0);
    return int32_t(v);
}

class ShareDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = Report(kColumns, 20);
        view = Report(kColumns, 40);
        other = Report(u"column=(type=long name=id dbname=\"t.id\") column=(type=number name=n dbname=\"t.n\")", 20);
        ASSERT_TRUE(owner && view && other);
        for (int32_t id = 1; id <= 3; ++id) {
            ASSERT_EQ(InsertRowWorker(owner, 0, 0), id);
            ASSERT_EQ(SetItemLong(owner, 0, id, 1, &id), 0);
        }
    }
    void TearDown() override {
        for (LXInstance* r : {owner, view, other}) {
            if (r != nullptr) lxDestroyInstance(r);
        }
    }
    LXInstance* owner = nullptr;
    LXInstance* view = nullptr;
    LXInstance* other = nullptr;
};

TEST_F(ShareDataTest, ViewsSeeEachOthersChanges) {
    EXPECT_EQ(ShareData(owner, owner), -5);
    EXPECT_EQ(ShareData(owner, other), -5);  // number against char
    ASSERT_EQ(ShareData(owner, view), 0);
    EXPECT_EQ(ShareData(owner, view), 0);
    EXPECT_EQ(view->tableData->geometrySlot, 1);
    ASSERT_EQ(GetRowCount(view->tableData, bufferPrimary), 3);
    // Each view has its own positions: the view's rows are 40 pixels apart.
    ItemSlot* third = owner->tableData->primaryBuffer->rows[2];
    EXPECT_EQ(RowGeometryOf(third, 0)->y, 40);
    EXPECT_EQ(RowGeometryOf(third, 1)->y, 80);
    EXPECT_EQ(RowGeometryOf(third, 1)->owner, view);

    // An item changed through the view is the owner's, and back.
    ASSERT_EQ(SetItemString(view, 0, 2, 2, u"via view"), 0);
    char16_t* text = nullptr;
    int32_t length = 0;
    ASSERT_EQ(GetItemString(owner, 0, 2, 2, &text, 0, 0, &length, owner->pool, nullptr), 0);
    EXPECT_EQ(std::u16string(text), u"via view");
    int32_t seven = 7;
    ASSERT_EQ(SetItemLong(owner, 0, 1, 1, &seven), 0);
    EXPECT_EQ(Long(view, 0, 1), 7);

    // New rows, inserted through either, show in both with a geometry
    // record for each view.
    ASSERT_EQ(InsertRowWorker(owner, 0, 0), 4);
    ASSERT_EQ(InsertRowWorker(view, 1, 0), 1);
    EXPECT_EQ(GetRowCount(owner->tableData, bufferPrimary), 5);
    EXPECT_EQ(GetRowCount(view->tableData, bufferPrimary), 5);
    EXPECT_NE(RowGeometryOf(owner->tableData->primaryBuffer->rows[4], 1), nullptr);

    // A filter of the owner moves the rows for every view.
    ASSERT_EQ(SetFilterText(owner, u"id > 2"), 1);
    EXPECT_EQ(ApplyFilter(owner, 0, 0), 3);
    EXPECT_EQ(GetRowCount(view->tableData, bufferPrimary), 2);
    EXPECT_EQ(GetRowCount(view->tableData, bufferFilter), 3);
    EXPECT_EQ(Long(view, 0, 1), 7);
    EXPECT_EQ(Long(view, 0, 2), 3);

    // Let go, the view keeps no rows; the owner keeps all and its slot.
    EXPECT_EQ(ShareDataOff(view), 0);
    EXPECT_EQ(GetRowCount(view->tableData, bufferPrimary), 0);
    EXPECT_EQ(view->tableData->shareOwner, nullptr);
    EXPECT_EQ(GetRowCount(owner->tableData, bufferPrimary), 2);
    EXPECT_EQ(RowHeaderOf(owner->tableData->primaryBuffer->rows[0])->geometryCount, 1);
    EXPECT_EQ(owner->tableData->sharers, nullptr);
}

TEST_F(ShareDataTest, LeavingRenumbersTheRemainingViews) {
    LXInstance* second = Report(kColumns, 20);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(ShareData(owner, view), 0);
    ASSERT_EQ(ShareData(owner, second), 0);
    EXPECT_EQ(second->tableData->geometrySlot, 2);
    ItemSlot* row = owner->tableData->primaryBuffer->rows[0];
    EXPECT_EQ(RowGeometryOf(row, 2)->owner, second);
    // Sharing the view's data passes to the owner.
    LXInstance* third = Report(kColumns, 20);
    ASSERT_EQ(ShareData(view, third), 0);
    EXPECT_EQ(third->tableData->shareOwner, owner);
    EXPECT_EQ(ShareDataOff(view), 0);
    EXPECT_EQ(second->tableData->geometrySlot, 1);
    EXPECT_EQ(third->tableData->geometrySlot, 2);
    EXPECT_EQ(RowGeometryOf(row, 1)->owner, second);
    EXPECT_EQ(RowGeometryOf(row, 2)->owner, third);
    EXPECT_EQ(GetRowCount(second->tableData, bufferPrimary), 3);
    lxDestroyInstance(third);
    lxDestroyInstance(second);
}

}  // namespace
