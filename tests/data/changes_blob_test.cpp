// The changes blob between two reports over one SQLite table: what it
// carries, a round trip that leaves the receiver with the sender's rows,
// states and originals, and damaged blobs refused with nothing applied.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include "data/applied_rows.h"
#include "data/buffer.h"
#include "data/changes_blob.h"
#include "data/data_services.h"
#include "data/filter_text.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/mi_blob.h"
#include "data/row_delete.h"
#include "data/row_insert.h"
#include "data/row_moves.h"
#include "data/update.h"
#include "data/row_states.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/pool.h"

namespace {

const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long key=yes name=id dbname=\"t.id\")\n"
    u" column=(type=char(10) update=yes name=name dbname=\"t.name\")\n"
    u" column=(type=number update=yes name=amount dbname=\"t.amount\")\n"
    u" column=(type=date update=yes name=day dbname=\"t.day\")\n"
    u" retrieve=\"SELECT id, name, amount, day FROM t ORDER BY id\"\n"
    u" update=\"t\" updatewhere=0 updatekeyinplace=no)\n";

using Bytes = std::vector<uint8_t>;

// Everything of a report's rows that an update reads: per buffer, per row
// the status word and every column's current and original text.
std::vector<std::string> RowState(LXInstance* report) {
    std::vector<std::string> out;
    for (int buffer : {bufferPrimary, bufferDelete, bufferFilter}) {
        int32_t rows = GetRowCount(report->tableData, buffer);
        for (int32_t row = 1; row <= rows; ++row) {
            const ItemSlot* block = GetBuffer(report->tableData, buffer)->rows[row - 1];
            std::string line = std::to_string(buffer) + ":" + std::to_string(RowHeaderOf(block)->status);
            for (int column = 1; column < report->tableData->slotCount; ++column) {
                for (int original : {0, 1}) {
                    char16_t* text = nullptr;
                    int32_t length = 0;
                    int r = GetItemString(report, buffer, row, column, &text, original, 0, &length, report->pool,
                                          nullptr);
                    line += "|" + (r == 0 && text != nullptr ? text16::ToUtf8(text) : "~" + std::to_string(r));
                    if (text != nullptr) shPoolFree(report->pool, text);
                }
                line += "/" + std::to_string(GetItemStatus(report, buffer, row, column));
            }
            out.push_back(line);
        }
    }
    return out;
}

class ChangesBlobTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"changes.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, day TEXT)");
        Exec(db,
             u"INSERT INTO t VALUES (1, 'ann', 10.5, '2024-03-01'), (2, 'bob', NULL, '2024-01-01'),"
             u" (3, 'cy', 2, NULL), (4, NULL, 7, '2023-12-31')");
        sender = RetrievedReport(kSource, &host, db, 4);
        ASSERT_NE(sender, nullptr);
        receiver = EmptyReport();
        ASSERT_NE(receiver, nullptr);
    }
    void TearDown() override {
        for (LXInstance* r : {sender, receiver}) {
            if (r != nullptr) lxDestroyInstance(r);
        }
        DbTest::TearDown();
    }
    LXInstance* EmptyReport() {
        char16_t error[256] = {};
        LXInstance* r = lxCompile(kSource, error, &host, 0);
        EXPECT_NE(r, nullptr) << text16::ToUtf8(error);
        if (r != nullptr) {
            EXPECT_NE(RunWindowlessSetup(r), 0);
        }
        return r;
    }
    Bytes Changes(LXInstance* report, int32_t* rows = nullptr) {
        uint8_t* data = nullptr;
        int32_t count = 0;
        int32_t length = GetChanges(report, &data, &count);
        if (rows != nullptr) *rows = count;
        if (length <= 0) return {};
        Bytes out(data, data + length);
        shPoolFree(report->pool, data);
        return out;
    }
    // A sender with a changed, a deleted, a new and a filtered changed row.
    void ChangeSender() {
        ASSERT_EQ(SetItemString(sender, 0, 1, 2, u"anne"), 0);
        double amount = 3.25;
        ASSERT_EQ(SetItemDouble(sender, 0, 3, 3, &amount), 0);
        ASSERT_EQ(SetItemString(sender, 0, 3, 2, nullptr), 0);
        ASSERT_EQ(DeleteRowAt(sender, 2, 0), 1);
        LXDataBuffer* primary = sender->tableData->primaryBuffer;
        int32_t at = primary->rowCount;
        ASSERT_EQ(primary->PutItem(at, 1, NewItemValue(sender, 4)), 1);
        *reinterpret_cast<int32_t*>(primary->rows[at][1]) = 9;
        RowMarkNew(primary->rows[at]);
        ASSERT_EQ(SetItemString(sender, 0, at + 1, 2, u"new"), 0);
        ASSERT_EQ(SetFilterText(sender, u"id <> 3"), 1);
        ASSERT_EQ(ApplyFilter(sender, 0, 0), 1);
    }
    // The rows of the report that carry a status.
    static std::vector<std::string> Changed(const std::vector<std::string>& rows) {
        std::vector<std::string> out;
        for (const std::string& r : rows) {
            if (r.compare(1, 3, ":0|") != 0) out.push_back(r);
        }
        return out;
    }

    static std::vector<std::string> Sorted(std::vector<std::string> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* sender = nullptr;
    LXInstance* receiver = nullptr;
};

TEST_F(ChangesBlobTest, NoChangesNoBlob) {
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    int32_t rows = 7;
    EXPECT_EQ(GetChanges(sender, &data, &rows), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(rows, 0);
}

TEST_F(ChangesBlobTest, OneChangedItemWritesOneDataRow) {
    ASSERT_EQ(SetItemString(sender, 0, 2, 2, u"bo"), 0);
    int32_t rows = 0;
    Bytes blob = Changes(sender, &rows);
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(rows, 1);
    // Read it back field by field.
    LX_MI_DATA_BLOB* container = LX_MI_DATA_BLOB::Create();
    container->AddRef();
    ASSERT_TRUE(container->PushBytes(blob.data(), uint32_t(blob.size())));
    LX_MI_DATA_BLOB_ITER it(container);
    auto text = [&]() {
        char16_t* t = nullptr;
        EXPECT_EQ(it.ReadString(nullptr, &t, nullptr), kMiBlobOk);
        std::u16string s = t != nullptr ? t : u"<null>";
        std::free(t);
        return s;
    };
    auto int32 = [&]() {
        int32_t v = 0;
        EXPECT_EQ(it.ReadInt32(&v), kMiBlobOk);
        return v;
    };
    auto byte = [&]() {
        uint8_t v = 0xEE;
        EXPECT_EQ(it.ReadByte(&v), kMiBlobOk);
        return int(v);
    };
    EXPECT_EQ(text(), u"Quintalvaris ChangeBlob");
    EXPECT_EQ(text(), u"Version 10.5");
    EXPECT_EQ(int32(), 5);
    EXPECT_EQ(int32(), 16);
    EXPECT_EQ(int32(), 4);
    EXPECT_EQ((std::vector<int32_t>{int32(), int32(), int32(), int32()}), (std::vector<int32_t>{12, 1, 2, 4}));
    EXPECT_EQ(int32(), 1);  // one row state: the report's own
    EXPECT_NE(int32(), 0);  // its key
    int32_t change = int32();
    EXPECT_EQ(int32(), change);  // saved as written
    EXPECT_EQ(text(), u"DATA");
    EXPECT_EQ(int32(), 1);
    int16_t status = 0;
    ASSERT_EQ(it.ReadInt16(&status), kMiBlobOk);
    EXPECT_EQ(uint16_t(status), rowStatusModified);
    int32_t rowId = int32();
    EXPECT_EQ(int32(), rowId);  // original row id: the row's own
    int32();                    // change counter
    EXPECT_EQ(int32(), 0);      // state entry
    // id: value, no original; name: value and original; amount: null, no
    // original; day: value, no original.
    EXPECT_EQ(byte(), 0);
    EXPECT_EQ(int32(), 2);
    EXPECT_EQ(byte(), 4);
    EXPECT_EQ(byte(), 0);
    EXPECT_EQ(text(), u"bo");
    EXPECT_EQ(byte(), 2);
    EXPECT_EQ(text(), u"bob");
    EXPECT_EQ(byte(), 1);
    EXPECT_EQ(byte(), 4);
    EXPECT_EQ(byte(), 0);
    shDateTime day{};
    EXPECT_EQ(it.ReadDateTime(&day), kMiBlobOk);
    EXPECT_EQ(day.year, 124);
    EXPECT_EQ(byte(), 4);
    EXPECT_EQ(text(), u"DELETE");
    EXPECT_EQ(int32(), 0);
    EXPECT_EQ(text(), u"FILTER");
    EXPECT_EQ(int32(), 0);
    EXPECT_EQ(it.Remaining(), 0u);
    container->Release();
}

TEST_F(ChangesBlobTest, RoundTripGivesTheReceiverTheSendersChanges) {
    ChangeSender();
    std::vector<std::string> sent = Changed(RowState(sender));
    ASSERT_EQ(sent.size(), 4u);
    int32_t rows = 0;
    Bytes blob = Changes(sender, &rows);
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(rows, 4);
    ASSERT_EQ(SetChanges(receiver, blob.data(), int32_t(blob.size())), changesOk);
    // The receiver holds exactly the changed rows, in their buffers, with
    // their status, values and originals: its update sends what the
    // sender's would.
    EXPECT_EQ(RowState(receiver), sent);
    // It adopted the sender's key for its own entry.
    ASSERT_NE(receiver->tableData->rowStates, nullptr);
    EXPECT_EQ(receiver->tableData->rowStates->entries[0].key, sender->tableData->rowStates->entries[0].key);

    // Back again: the receiver changes one of the rows; the sender finds
    // its own row by id instead of adding one.
    ASSERT_EQ(SetItemString(receiver, 0, 1, 2, u"anna"), 0);
    Bytes back = Changes(receiver);
    ASSERT_FALSE(back.empty());
    int32_t before = GetRowCount(sender->tableData, bufferPrimary);
    ASSERT_EQ(SetChanges(sender, back.data(), int32_t(back.size())), changesOk);
    EXPECT_EQ(GetRowCount(sender->tableData, bufferPrimary), before);
    char16_t* name = nullptr;
    int32_t length = 0;
    ASSERT_EQ(GetItemString(sender, 0, 1, 2, &name, 0, 0, &length, sender->pool, nullptr), 0);
    EXPECT_EQ(std::u16string(name), u"anna");
    shPoolFree(sender->pool, name);
    EXPECT_EQ(GetRowCount(sender->tableData, bufferDelete), 1);
    EXPECT_EQ(GetRowCount(sender->tableData, bufferFilter), 1);
}

TEST_F(ChangesBlobTest, AppliedRowsTakeThePlacesOfTheRetrievedRowsTheyStandFor) {
    ChangeSender();
    Bytes blob = Changes(sender);
    ASSERT_FALSE(blob.empty());
    // A report that retrieved the same rows: afterwards it holds what the
    // sender holds, with no retrieved row twice.
    LXInstance* viewer = RetrievedReport(kSource, &host, db, 4);
    ASSERT_NE(viewer, nullptr);
    auto held = HeldRows(viewer);
    ASSERT_EQ(SetChanges(viewer, blob.data(), int32_t(blob.size())), changesOk);
    EXPECT_EQ(GetRowCount(viewer->tableData, bufferPrimary), 6);  // appended after the retrieved rows
    PlacedRows placed = PlaceAppliedRows(viewer, held);
    EXPECT_EQ(placed.placed, 3);  // the changed, the deleted and the filtered row
    EXPECT_EQ(placed.unmatched, 0);
    EXPECT_EQ(RowState(viewer), RowState(sender));
    lxDestroyInstance(viewer);

    // The viewer sorted its rows first, so that the changed row arrives
    // before the retrieved row it stands for: each applied row is placed
    // once, where the retrieved row was.
    viewer = RetrievedReport(kSource, &host, db, 4);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(SetSortSpec(viewer, u"name D"), 1);
    SortPrimaryRows(viewer, nullptr);
    ASSERT_EQ(ColumnOneIds(viewer, bufferPrimary), (std::vector<int32_t>{4, 3, 2, 1}));
    held = HeldRows(viewer);
    ASSERT_EQ(SetChanges(viewer, blob.data(), int32_t(blob.size())), changesOk);
    placed = PlaceAppliedRows(viewer, held);
    EXPECT_EQ(placed.placed, 3);
    EXPECT_EQ(placed.unmatched, 0);
    EXPECT_EQ(ColumnOneIds(viewer, bufferPrimary), (std::vector<int32_t>{4, 9, 1}));
    EXPECT_EQ(Sorted(Changed(RowState(viewer))), Sorted(Changed(RowState(sender))));
    lxDestroyInstance(viewer);

    // A row the report does not hold stays appended and is counted.
    viewer = RetrievedReport(kSource, &host, db, 4);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(DiscardRowRange(viewer, 1, 1, bufferPrimary), 0);
    held = HeldRows(viewer);
    ASSERT_EQ(SetChanges(viewer, blob.data(), int32_t(blob.size())), changesOk);
    placed = PlaceAppliedRows(viewer, held);
    EXPECT_EQ(placed.placed, 2);
    EXPECT_EQ(placed.unmatched, 1);
    EXPECT_EQ(ColumnOneIds(viewer, bufferPrimary), (std::vector<int32_t>{4, 1, 9}));
    lxDestroyInstance(viewer);
}

TEST_F(ChangesBlobTest, ChangesNotYetTakenRefuseAForeignBlob) {
    ChangeSender();
    Bytes blob = Changes(sender);
    ASSERT_EQ(SetChanges(receiver, blob.data(), int32_t(blob.size())), changesOk);
    // An item change of the receiver not yet written out.
    ASSERT_EQ(SetItemString(receiver, 0, 1, 2, u"x"), 0);
    std::vector<std::string> state = RowState(receiver);
    EXPECT_EQ(SetChanges(receiver, blob.data(), int32_t(blob.size())), changesRowStates);
    EXPECT_EQ(RowState(receiver), state);
    // Written out, the same blob is taken.
    Changes(receiver);
    EXPECT_EQ(SetChanges(receiver, blob.data(), int32_t(blob.size())), changesOk);
}

// A report with changes of its own that it never handed out (no table of
// row states yet), or a delete or insert made after it handed them out,
// refuses a blob: nothing is appended over its own rows and no local edit
// is overwritten.
TEST_F(ChangesBlobTest, LocalChangesNotHandedOutRefuseABlob) {
    ChangeSender();
    Bytes blob = Changes(sender);
    ASSERT_FALSE(blob.empty());
    struct Case {
        const char* name;
        bool handedOutFirst;
        std::function<void(LXInstance*)> change;
    } cases[] = {
        {"item change", false, [](LXInstance* r) { ASSERT_EQ(SetItemString(r, 0, 1, 2, u"mine"), 0); }},
        {"delete", false, [](LXInstance* r) { ASSERT_EQ(DeleteRowAt(r, 2, 0), 1); }},
        {"insert", false, [](LXInstance* r) { ASSERT_EQ(InsertRowWorker(r, 0, 0), 5); }},
        {"delete after handing out", true, [](LXInstance* r) { ASSERT_EQ(DeleteRowAt(r, 3, 0), 1); }},
        {"insert after handing out", true, [](LXInstance* r) { ASSERT_EQ(InsertRowWorker(r, 0, 0), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LXInstance* viewer = RetrievedReport(kSource, &host, db, 4);
        ASSERT_NE(viewer, nullptr);
        if (c.handedOutFirst) {
            ASSERT_EQ(SetItemString(viewer, 0, 4, 2, u"dee"), 0);
            ASSERT_FALSE(Changes(viewer).empty());
        }
        c.change(viewer);
        std::vector<std::string> state = RowState(viewer);
        EXPECT_EQ(SetChanges(viewer, blob.data(), int32_t(blob.size())), changesRowStates);
        EXPECT_EQ(RowState(viewer), state);
        lxDestroyInstance(viewer);
    }
}

// Offsets into a blob of the test report: the slot count, the first column
// type and the row state count.
constexpr size_t kSlotsAt = 4 + 24 * 2 + 4 + 13 * 2;
constexpr size_t kFirstTypeAt = kSlotsAt + 12;
constexpr size_t kStatesAt = kFirstTypeAt + 4 * 4;

TEST_F(ChangesBlobTest, DamagedBlobsAreRefusedWithNothingApplied) {
    ChangeSender();
    const Bytes good = Changes(sender);
    ASSERT_GT(good.size(), kStatesAt + 20);
    auto put32 = [](Bytes b, size_t at, uint32_t v) {
        shWriteBE32(b.data() + at, v);
        return b;
    };
    const size_t dataAt = kStatesAt + 4 + 12;  // after one row state
    const size_t firstRowAt = dataAt + 4 + 5 * 2 + 4;
    struct Case {
        const char* what;
        Bytes blob;
        int32_t result;
    } cases[] = {
        {"bad label", [&] { Bytes b = good; b[7] = 'X'; return b; }(), changesBadLabel},
        {"unknown version", [&] { Bytes b = good; b[4 + 48 + 4 + 2 * 8 + 1] = '4'; return b; }(), changesBadLabel},
        {"column count", put32(good, kSlotsAt, 6), changesColumns},
        {"slot 0", put32(good, kSlotsAt + 4, 17), changesColumns},
        {"number against string", put32(good, kFirstTypeAt + 4, 2), changesColumns},
        {"three row states", put32(good, kStatesAt, 3), changesRowStates},
        {"negative row states", put32(good, kStatesAt, 0xFFFFFFFFu), changesBadLabel},
        {"huge row count", put32(good, dataAt + 4 + 5 * 2, 0x7FFFFFFF), changesBadLabel},
        {"state entry out of range", put32(good, firstRowAt + 2 + 12, 7), changesBadLabel},
        {"bad item tag", [&] { Bytes b = good; b[firstRowAt + 18] = 9; return b; }(), changesBadLabel},
        {"string count past the end", put32(good, 0, 0x10000000), changesBadLabel},
        {"section label", [&] { Bytes b = good; b[dataAt + 5] = 'X'; return b; }(), changesBadLabel},
    };
    std::vector<std::string> empty = RowState(receiver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetChanges(receiver, c.blob.data(), int32_t(c.blob.size())), c.result);
        EXPECT_EQ(RowState(receiver), empty);
        EXPECT_EQ(receiver->tableData->rowStates, nullptr);
    }
    // Every truncation is refused, none applies a row.
    for (size_t length = 1; length < good.size(); ++length) {
        ASSERT_EQ(SetChanges(receiver, good.data(), int32_t(length)), changesBadLabel) << length;
        ASSERT_EQ(RowState(receiver), empty) << length;
    }
    EXPECT_EQ(SetChanges(receiver, nullptr, 4), changesNullData);
    EXPECT_EQ(SetChanges(receiver, good.data(), 0), changesBadLabel);
    // Date against date-time is the same column type.
    EXPECT_EQ(SetChanges(receiver, put32(good, kFirstTypeAt + 12, 3).data(), int32_t(good.size())), changesOk);
}

TEST_F(ChangesBlobTest, ResetUpdateForgetsTheChanges) {
    ChangeSender();
    ASSERT_EQ(ResetUpdate(sender), 0);
    EXPECT_EQ(GetRowCount(sender->tableData, bufferDelete), 0);
    // The new row was modified: it loses its marks like the others.
    EXPECT_TRUE(Changed(RowState(sender)).empty());
    uint8_t* data = nullptr;
    int32_t rows = 0;
    EXPECT_EQ(GetChanges(sender, &data, &rows), -1);
}

}  // namespace
