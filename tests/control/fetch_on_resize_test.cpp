// A report window over rows retrieved as needed: a resize that shows the
// last fetched row fetches the next rows and lays them out below the
// others; a resize that still ends above it fetches nothing.
#include <gtest/gtest.h>

#include <string>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/row_geometry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "platform/db/transaction.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"
#include "temp_folder.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvFetchOnResizeTestOwner";
constexpr int kRows = 30;
constexpr int kRowHeight = 20;

const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\ndetail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"items.id\") retrieve=\"SELECT id FROM items ORDER BY id\" "
    u"retrieve.asneeded=yes)\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" font.height=\"-10\" font.face=\"Arial\" "
    u"name=id)\n";

void Exec(shTransaction* t, const std::u16string& sql) {
    shDbPrepare(t, sql.c_str(), 1);
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    shDbExecute(t, 0, sql.c_str());
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
}

class FetchOnResizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = shTempDirCreate(u"lvfetchresize");
        ASSERT_FALSE(dir_.empty());
        shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"Create=yes", 0, &db_);
        ASSERT_NE(db_, nullptr);
        std::u16string path = dir_ + u"/rows.db";
        shDbConnect(db_, path.c_str(), u"", u"", nullptr);
        ASSERT_EQ(db_->status, 0) << text16::ToUtf8(db_->errorText);
        Exec(db_, u"CREATE TABLE items (id INTEGER)");
        for (int i = 1; i <= kRows; ++i) {
            Exec(db_, u"INSERT INTO items VALUES (" + text16::FromUtf8(std::to_string(i)) + u")");
        }
        char16_t error[256] = {};
        in_ = lxCompile(kReport.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(SetTransObject(in_, db_), 1);
        ASSERT_GT(SendMessageW(window_, LXM_RETRIEVE, 0, 0), 0);
        lvPumpMessages();
        UpdateWindow(window_);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        if (db_ != nullptr) shDbRelease(db_);
        if (!dir_.empty()) RemoveTempFolder(dir_);
        lvResetQueue();
    }
    int32_t Fetched() const { return GetRowCount(in_->tableData, bufferPrimary); }
    bool Pending() const { return TableFlag(in_->tableData, tableFlagStatementOpen); }
    void Resize(int width, int height) {
        SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        lvPumpMessages();
        UpdateWindow(window_);
    }
    // Whether anything but the white background is painted where the
    // row's value stands.
    bool RowPainted(int32_t row) {
        for (int y = row * kRowHeight + 2; y < row * kRowHeight + 18; ++y)
            for (int x = 2; x < 62; ++x)
                if (lvWindowPixel(window_, x, y) != RGB(255, 255, 255)) return true;
        return false;
    }

    std::u16string dir_;
    shTransaction* db_ = nullptr;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(FetchOnResizeTest, AResizeThatShowsTheLastFetchedRowFetchesTheNext) {
    // One window of rows: four whole rows shown below the empty header,
    // and two more fetched.
    const int32_t first = Fetched();
    ASSERT_EQ(first, 6);
    ASSERT_TRUE(Pending());
    EXPECT_EQ(in_->tableData->lastVisibleRow, 3);

    // Wider, and a little taller: the last fetched row is still not shown.
    Resize(300, 100);
    Resize(300, 110);
    EXPECT_EQ(Fetched(), first);
    EXPECT_TRUE(Pending());

    // Tall enough for thirteen whole rows: a batch for the new height comes and
    // the rows are laid out below the first ones and painted.
    Resize(300, 280);
    EXPECT_EQ(Fetched(), first + 15);
    EXPECT_TRUE(Pending());
    EXPECT_EQ(in_->tableData->lastVisibleRow, 12);
    for (int32_t row = 0; row < Fetched(); ++row) {
        EXPECT_EQ(DetailRowY(in_, row), row * kRowHeight) << row;
    }
    for (int32_t row = first; row < 13; ++row) EXPECT_TRUE(RowPainted(row)) << row;

    // Taller than every row: the rest come and the retrieve ends.
    Resize(300, 700);
    EXPECT_EQ(Fetched(), kRows);
    EXPECT_FALSE(Pending());
    EXPECT_TRUE(RowPainted(kRows - 1));
    EXPECT_EQ(DetailRowY(in_, kRows - 1), (kRows - 1) * kRowHeight);

    // Nothing is pending: a resize fetches nothing.
    Resize(300, 100);
    Resize(300, 800);
    EXPECT_EQ(Fetched(), kRows);
}

}  // namespace
