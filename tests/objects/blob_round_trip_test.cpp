// Blob columns against SQLite: a report's retrieve brings each row's blob,
// a changed blob goes back with Update through the blob object's table and
// key clause (bound values only), and a second retrieve gives the same
// bytes. The ink picture's ink travels the same way, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "data/update.h"
#include "definition/lorvantine.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "objects/blob_io.h"
#include "platform/shr/pool.h"

namespace {

std::u16string Source(const std::string& object) {
    std::string s =
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=40)\n"
        "table(column=(type=long key=yes update=yes name=id dbname=\"pics.id\")\n"
        " column=(type=blob name=pic dbname=\"pics.pic\")\n"
        " column=(type=char(20) key=yes update=yes name=owner dbname=\"pics.owner\")\n"
        " retrieve=\"SELECT id, owner FROM pics ORDER BY id, owner\" update=\"pics\")\n" +
        object + "\n";
    return text16::FromUtf8(s);
}

const char* const kTableBlob =
    "tableblob(band=detail id=2 x=\"0\" y=\"0\" height=\"30\" width=\"60\" table=\"pics\" "
    "keyclause=\"id = :id and owner = :owner\" clientname=\"pic\" oleclass=\"Paint.Picture\")";
const char* const kInkPic =
    "inkpic(band=detail id=2 x=\"0\" y=\"0\" height=\"30\" width=\"60\" table=\"pics\" keyclause=\"id = :#1 and "
    "owner = :#3\" backimage=\"owner\")";

std::vector<uint8_t> EveryByte(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

class BlobRoundTrip : public DbTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"blobs.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE pics (id INTEGER, pic BLOB, owner TEXT)");
        Exec(db, u"INSERT INTO pics VALUES (1, x'00ff00ff7f80', 'O''Brien')");
        Exec(db, u"INSERT INTO pics VALUES (2, NULL, 'Ann')");
        Exec(db, u"INSERT INTO pics VALUES (3, x'', 'Ann')");
        // Same id, other owner: the key clause's second term keeps it apart.
        Exec(db, u"INSERT INTO pics VALUES (1, x'0102', 'Zed')");
    }
    void TearDown() override {
        for (LXInstance* r : reports) lxDestroyInstance(r);
        DbTest::TearDown();
    }
    LXInstance* Retrieved() {
        char16_t error[256] = {};
        std::u16string source = Source(GetParam());
        LXInstance* report = lxCompile(source.c_str(), error, nullptr, 0);
        EXPECT_NE(report, nullptr) << text16::ToUtf8(error);
        if (report == nullptr) return nullptr;
        reports.push_back(report);
        EXPECT_NE(RunWindowlessSetup(report), 0);
        SetTransObject(report, db);
        RetrievalArgList none{0, nullptr};
        EXPECT_EQ(RetrieveEntry(report, 0, &none), 4) << LastError(report);
        return report;
    }
    static std::string LastError(LXInstance* report) {
        DbRunState* state = DbRunStateOf(report);
        return state != nullptr && state->lastErrorText != nullptr ? text16::ToUtf8(state->lastErrorText) : "";
    }
    std::vector<uint8_t> Blob(LXInstance* report, int32_t row) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(GetRowBlob(report, row, 2, &bytes)) << row;
        return bytes;
    }

    shTransaction* db = nullptr;
    std::vector<LXInstance*> reports;
};

TEST_P(BlobRoundTrip, RetrieveChangeUpdateRetrieve) {
    LXInstance* first = Retrieved();
    ASSERT_NE(first, nullptr);
    // Rows by id: 1 O'Brien, 1 Zed, 2 Ann (null), 3 Ann (empty).
    EXPECT_EQ(Blob(first, 0), (std::vector<uint8_t>{0x00, 0xff, 0x00, 0xff, 0x7f, 0x80}));
    std::vector<uint8_t> none;
    EXPECT_FALSE(GetRowBlob(first, 2, 2, &none));  // null: no item

    // The blob select by the key clause gives the same bytes.
    std::vector<uint8_t> selected;
    ASSERT_EQ(SelectObjectBlob(first, db, first->tableData->columns[2].object, 0, &selected), 1) << Error(db);
    EXPECT_EQ(selected, Blob(first, 0));

    std::vector<uint8_t> big = EveryByte(70000, 3);
    ASSERT_TRUE(SetRowBlob(first, 0, 2, big.data(), big.size(), true));
    std::vector<uint8_t> small{0, 0, 0};
    ASSERT_TRUE(SetRowBlob(first, 2, 2, small.data(), small.size(), true));
    ASSERT_EQ(UpdateEntry(first, 0, 0), 0) << LastError(first);

    LXInstance* second = Retrieved();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Blob(second, 0), big);
    EXPECT_EQ(Blob(second, 1), (std::vector<uint8_t>{0x01, 0x02}));  // the other owner's row kept its blob
    EXPECT_EQ(Blob(second, 2), small);
    EXPECT_EQ(Blob(second, 3), std::vector<uint8_t>{});
}

TEST_P(BlobRoundTrip, BlobOfARowTheDatabaseLacksFailsTheUpdate) {
    LXInstance* report = Retrieved();
    ASSERT_NE(report, nullptr);
    Exec(db, u"DELETE FROM pics WHERE id = 3");
    std::vector<uint8_t> bytes{9, 9};
    // The write itself: no row touched is a failure with its own message.
    EXPECT_EQ(UpdateObjectBlob(report, db, report->tableData->columns[2].object, nullptr, 3, bytes.data(),
                               bytes.size()),
              0);
    EXPECT_EQ(db->status, -4);
    EXPECT_EQ(Error(db), "Write of blob failed. Ensure row is inserted before blob is written.");
    // Through Update: the run fails (the host's connection ends its own
    // unit of work) and the row stays modified for another try.
    ASSERT_TRUE(SetRowBlob(report, 3, 2, bytes.data(), bytes.size(), true));
    EXPECT_EQ(UpdateEntry(report, 0, 0), -1);
    Exec(db, u"INSERT INTO pics VALUES (3, NULL, 'Ann')");
    EXPECT_EQ(UpdateEntry(report, 0, 0), 0);
    LXInstance* again = Retrieved();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Blob(again, 3), bytes);
}

// A changed blob keeps its original until the change is written or
// undone; then the original item goes with its bytes, so changing the blob
// again and again does not grow the report's pool.
TEST_P(BlobRoundTrip, AnOriginalBlobGoesWithItsBytes) {
    LXInstance* report = Retrieved();
    ASSERT_NE(report, nullptr);
    const std::vector<uint8_t> big = EveryByte(5000, 1);
    ASSERT_TRUE(SetRowBlob(report, 0, 2, big.data(), big.size(), true));
    ASSERT_EQ(ResetUpdate(report), 0);
    const shPoolStats before = shPoolGetStats(report->pool);
    for (uint8_t round = 0; round < 3; ++round) {
        const std::vector<uint8_t> next = EveryByte(5000, uint8_t(round + 2));
        ASSERT_TRUE(SetRowBlob(report, 0, 2, next.data(), next.size(), true));
        ASSERT_EQ(ResetUpdate(report), 0);
        EXPECT_EQ(Blob(report, 0), next);
    }
    const shPoolStats after = shPoolGetStats(report->pool);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.bytes, before.bytes);
}

INSTANTIATE_TEST_SUITE_P(Objects, BlobRoundTrip, ::testing::Values(kTableBlob, kInkPic));

}  // namespace
