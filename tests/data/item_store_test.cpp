/*
 * Checks how item values reach the temporary file behind a report and come back from it. PutItem
 * and SetItem append a value's bytes at the store's writePosition and leave an offset in the row
 * slot, while nulls and blobs add nothing to the file. Fetches turn the slot back into a value,
 * and ReleaseItemCopy or ReleaseFetchedItem takes back what was fetched. The tests compare three
 * views of the same state: the slot, the raw bytes in the file and the value read back. They also
 * move a report between disk and memory, damage the file on purpose and let one report read
 * through another's store.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "data/blob_item.h"
#include "data/runtime.h"
#include "data_fixture.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

namespace {

// Reads from offset 0 up to writePosition, so the result covers what the store counts as written
// and not what may lie behind it. pread leaves the descriptor's own position alone. A short read
// fails the expectation but still returns the vector, with zeros where nothing was read.
std::vector<uint8_t> FileBytes(LXInstance* instance) {
    LXItemStore* store = Table(instance)->itemStore;
    std::vector<uint8_t> bytes(size_t(store->writePosition));
    EXPECT_EQ(ssize_t(bytes.size()), ::pread(store->fd, bytes.data(), bytes.size(), 0));
    return bytes;
}

// Asks the system for the real length, which can differ from writePosition. The cut-back test
// compares both.
off_t FileSize(LXInstance* instance) {
    return ::lseek(Table(instance)->itemStore->fd, 0, SEEK_END);
}

class ItemStoreTest : public ::testing::Test {
protected:
    // The final 1 asks MakeReport for the disk mode, and RunWindowlessSetup must run before the
    // store and the primary buffer are used. Columns count from 1: string 1, long 2, number 3,
    // date-time 4, decimal 5, blob 6.
    void SetUp() override {
        report_ = MakeReport({{itemString}, {itemLong}, {itemNumber}, {itemDateTime}, {itemDecimal}, {itemBlob}}, 1);
        ASSERT_EQ(1, RunWindowlessSetup(report_));
        ASSERT_NE(nullptr, Table(report_)->itemStore);
        buffer_ = Table(report_)->primaryBuffer;
    }
    void TearDown() override { DestroyRuntime(report_); }

    LXInstance* report_ = nullptr;
    LXDataBuffer* buffer_ = nullptr;
};

// The tag takes bytes 0 to 3, so the first record starts at offset 4. Its length word counts
// bytes, not characters: three UTF-16 units give 6. No terminator is stored, which makes 4 + 4 + 6
// = 14 bytes in the file, yet the text read back must end properly.
TEST_F(ItemStoreTest, FileStartsWithItsTagAndKeepsTextAsLengthAndUnits) {
    ASSERT_EQ(1, buffer_->PutItem(0, 1, NewText(report_, u"abc")));
    ItemSlot slot = buffer_->rows[0][1];
    ASSERT_TRUE(SlotIsDisk(slot));
    EXPECT_EQ(4, SlotOffset(slot));
    std::vector<uint8_t> bytes = FileBytes(report_);
    const uint8_t expected[] = {'L', 'X', 'T', 'M', 0x06, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0};
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, std::memcmp(expected, bytes.data(), bytes.size()));
    EXPECT_EQ(u"abc", ItemText(buffer_, 0, 1));
}

// Fixed types carry no length word, since the column type tells the size. The long fills bytes 4
// to 7 with its low byte first, and the double 1.0, whose bits are 0x3FF0000000000000, fills bytes
// 8 to 15.
TEST_F(ItemStoreTest, FixedValuesAreWrittenFieldByFieldLittleEndian) {
    ASSERT_EQ(1, buffer_->PutItem(0, 2, NewLong(report_, 0x01020304)));
    ASSERT_EQ(1, buffer_->PutItem(0, 3, NewDouble(report_, 1.0)));
    std::vector<uint8_t> bytes = FileBytes(report_);
    const uint8_t expected[] = {'L', 'X', 'T', 'M', 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, std::memcmp(expected, bytes.data(), bytes.size()));
}

// An empty text still writes its length word of 0, so writePosition moves from 4 to 8. The null
// adds no bytes and is told apart by a slot of 0.
TEST_F(ItemStoreTest, EmptyTextIsARecordAndNullStaysANullSlot) {
    ASSERT_EQ(1, buffer_->PutItem(0, 1, NewText(report_, u"")));
    ASSERT_EQ(1, buffer_->PutItem(1, 1, nullptr));
    EXPECT_TRUE(SlotIsDisk(buffer_->rows[0][1]));
    EXPECT_EQ(0u, buffer_->rows[1][1]);
    EXPECT_EQ(u"", ItemText(buffer_, 0, 1));
    EXPECT_EQ(u"<null>", ItemText(buffer_, 1, 1));
    EXPECT_EQ(8, Table(report_)->itemStore->writePosition);
}

// The slot holds the blob record's own address, and GetItem returns that same pointer instead of a
// copy. The write position stays at 4, just past the tag.
TEST_F(ItemStoreTest, BlobItemsStayInMemoryAndAreNotCopied) {
    auto* item = static_cast<BlobItemRecord*>(shPoolAllocZero(report_->pool, sizeof(BlobItemRecord)));
    ASSERT_EQ(1, buffer_->PutItem(0, 6, item));
    EXPECT_EQ(reinterpret_cast<ItemSlot>(item), buffer_->rows[0][6]);
    void* fetched = buffer_->GetItem(0, 6);
    EXPECT_EQ(item, fetched);
    buffer_->ReleaseItemCopy(0, 6, fetched);  // nothing to release
    EXPECT_EQ(4, Table(report_)->itemStore->writePosition);
}

// Each long appends 4 bytes, so three values after the tag give 4 + 3 * 4 = 16. The original is
// the first value, 1, and the second change must not replace it with 2. Values are read before the
// cut, because afterwards the file ends at 4 and the offsets in the slots have no bytes behind
// them.
TEST_F(ItemStoreTest, ReplacedValuesStayInTheFileUntilItIsCutBack) {
    ASSERT_EQ(1, buffer_->PutItem(0, 2, NewLong(report_, 1)));
    ASSERT_EQ(1, buffer_->SetItem(0, 2, NewLong(report_, 2)));
    ASSERT_EQ(1, buffer_->SetItem(0, 2, NewLong(report_, 3)));
    EXPECT_EQ(16, FileSize(report_));
    EXPECT_EQ(3, ItemLong(buffer_, 0, 2));
    EXPECT_EQ(1, *static_cast<int32_t*>(buffer_->GetItemOrOriginal(0, 2, 1)));
    TruncateTempItemStore(report_);
    EXPECT_EQ(4, FileSize(report_));
    EXPECT_EQ(4, Table(report_)->itemStore->writePosition);
}

// Row 1 starts with an empty text and -1 and is then changed, so it has both current values and
// originals to carry across. Row 2 has a null decimal. The same check runs after each switch, so a
// value lost or altered on either way shows up under the name of that stage.
TEST_F(ItemStoreTest, SwitchingToMemoryAndBackKeepsValuesAndOriginals) {
    shDateTime when{};
    ASSERT_EQ(0, shDateTimeFromYMD(&when, 2024, 2, 29));
    when.hour = 13;
    when.fraction = 250;
    shDecimal amount{};
    amount.lo = 12345;
    amount.scale = 2;
    amount.sign = shDecimalNegative;
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(1, buffer_->PutItem(r, 1, NewText(report_, r == 1 ? u"" : u"row text")));
        ASSERT_EQ(1, buffer_->PutItem(r, 2, NewLong(report_, -r)));
        ASSERT_EQ(1, buffer_->PutItem(r, 3, NewDouble(report_, r + 0.5)));
        ASSERT_EQ(1, buffer_->PutItem(r, 4, CopyItemValue(report_, itemDateTime, &when)));
        ASSERT_EQ(1, buffer_->PutItem(r, 5, r == 2 ? nullptr : CopyItemValue(report_, itemDecimal, &amount)));
    }
    ASSERT_EQ(1, buffer_->SetItem(1, 1, NewText(report_, u"changed")));
    ASSERT_EQ(1, buffer_->SetItem(1, 2, NewLong(report_, 99)));

    auto check = [&](const char* when_) {
        SCOPED_TRACE(when_);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(r == 1 ? u"changed" : u"row text", ItemText(buffer_, r, 1));
            EXPECT_EQ(r == 1 ? 99 : -r, ItemLong(buffer_, r, 2));
            void* d = buffer_->GetItem(r, 3);
            ASSERT_NE(nullptr, d);
            EXPECT_EQ(r + 0.5, *static_cast<double*>(d));
            buffer_->ReleaseItemCopy(r, 3, d);
            void* t = buffer_->GetItem(r, 4);
            ASSERT_NE(nullptr, t);
            EXPECT_EQ(0, std::memcmp(&when, t, sizeof when));
            buffer_->ReleaseItemCopy(r, 4, t);
            void* m = buffer_->GetItem(r, 5);
            if (r == 2) {
                EXPECT_EQ(nullptr, m);
            } else {
                ASSERT_NE(nullptr, m);
                EXPECT_EQ(0, std::memcmp(&amount, m, sizeof amount));
            }
            buffer_->ReleaseItemCopy(r, 5, m);
        }
        // The last argument 1 asks for the saved original: the empty text and -1 that row 1 held
        // before SetItem.
        EXPECT_EQ(u"", std::u16string(static_cast<char16_t*>(buffer_->GetItemOrOriginal(1, 1, 1))));
        EXPECT_EQ(-1, *static_cast<int32_t*>(buffer_->GetItemOrOriginal(1, 2, 1)));
        EXPECT_EQ(0x4000, RowHeaderOf(buffer_->rows[1])->status);
    };
    check("disk");
    // Going to memory closes the store and turns the offsets into memory slots; going back must
    // open a store again and write the values anew.
    ASSERT_EQ(1, SetItemStoreMode(report_, 0));
    EXPECT_EQ(nullptr, Table(report_)->itemStore);
    EXPECT_FALSE(SlotIsDisk(buffer_->rows[0][1]));
    check("memory");
    ASSERT_EQ(1, SetItemStoreMode(report_, 1));
    EXPECT_TRUE(SlotIsDisk(buffer_->rows[0][1]));
    check("disk again");
}

// A damaged file gives an error and a null value, never a wrong value.
TEST_F(ItemStoreTest, DamagedFileGivesAnErrorNotAValue) {
    ASSERT_EQ(1, buffer_->PutItem(0, 1, NewText(report_, u"abcdef")));
    ASSERT_EQ(1, buffer_->PutItem(0, 3, NewDouble(report_, 2.5)));
    ItemSlot text = buffer_->rows[0][1];
    ItemSlot number = buffer_->rows[0][3];
    LXItemStore* store = Table(report_)->itemStore;
    auto fetch = [&](int column, ItemSlot slot) {
        // Starts as a non-null pointer, so the null expected below proves that a failed fetch
        // clears it.
        void* v = reinterpret_cast<void*>(1);
        int r = FetchStoredItemChecked(report_, column, 1, slot, &v);
        EXPECT_EQ(nullptr, v);
        return r;
    };

    // A length word beyond the file, and an odd length.
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    // The text was stored first, so its length word sits at offset 4. An odd length such as 3
    // cannot be a whole number of two-byte units.
    ASSERT_EQ(4, ::pwrite(store->fd, huge, 4, 4));
    EXPECT_EQ(itemFetchDamaged, fetch(1, text));
    const uint8_t odd[4] = {3, 0, 0, 0};
    ASSERT_EQ(4, ::pwrite(store->fd, odd, 4, 4));
    EXPECT_EQ(itemFetchDamaged, fetch(1, text));
    // Offsets that point nowhere.
    EXPECT_EQ(itemFetchDamaged, fetch(1, DiskSlot(2)));
    // The file holds 4 + (4 + 12) + 8 = 28 bytes. Offset 28 is its very end, and offset 24 leaves
    // 4 bytes where a double needs 8.
    EXPECT_EQ(itemFetchDamaged, fetch(3, DiskSlot(store->writePosition)));
    EXPECT_EQ(itemFetchDamaged, fetch(3, DiskSlot(store->writePosition - 4)));
    // The file cut short under the store.
    ASSERT_EQ(0, ::ftruncate(store->fd, 10));
    // The double was stored at offset 20, now past the real end of 10, while writePosition still
    // says 28. The failure therefore has to be noticed from the read itself, and it is also kept
    // in lastError.
    EXPECT_EQ(itemFetchDamaged, fetch(3, number));
    EXPECT_EQ(itemFetchDamaged, store->lastError);
    EXPECT_EQ(nullptr, buffer_->GetItem(0, 3));
    // A changed item whose current value cannot be read keeps everything.
    EXPECT_EQ(0, buffer_->SetItem(0, 3, NewDouble(report_, 9.0)));
    // SetItem must read the old value to save it as the original. When that fails, the slot keeps
    // its old offset and no original is marked as saved.
    EXPECT_EQ(number, buffer_->rows[0][3]);
    EXPECT_FALSE(RowHasOriginals(buffer_->rows[0]) && RowOriginalSaved(buffer_->rows[0], 3));
}

// A return of 0 means that no store was opened. An unknown mode such as 5 is reset to 0 on
// opening, whereas SetItemStoreMode refuses 2 outright.
TEST(ItemStoreMode, MemoryReportOpensNoStoreAndOddModesBecomeMemory) {
    LXInstance* report = MakeReport({{itemLong}}, 0);
    EXPECT_EQ(0, OpenTempItemStore(report));
    Table(report)->itemStoreMode = 5;
    EXPECT_EQ(0, OpenTempItemStore(report));
    EXPECT_EQ(0, Table(report)->itemStoreMode);
    EXPECT_EQ(0, SetItemStoreMode(report, 2));
    DestroyRuntime(report);
}

// The sharer is in memory mode and has no store, so an offset from the owner's row has to be
// looked up through shareOwner. Closing on the sharer's side must leave the owner's store open.
// The sharer is destroyed first, while the owner it points to still exists.
TEST(ItemStoreMode, SharingReportUsesTheOwnersStoreAndLeavesItOpen) {
    LXInstance* owner = MakeReport({{itemString}}, 1);
    ASSERT_EQ(1, RunWindowlessSetup(owner));
    LXInstance* sharer = MakeReport({{itemString}}, 0);
    Table(sharer)->shareOwner = owner;
    ASSERT_EQ(1, Table(owner)->primaryBuffer->PutItem(0, 1, NewText(owner, u"shared")));
    ItemSlot slot = Table(owner)->primaryBuffer->rows[0][1];
    void* v = FetchStoredItem(sharer, 1, 1, slot);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(u"shared", std::u16string(static_cast<char16_t*>(v)));
    ReleaseFetchedItem(sharer, 1, 1, slot, v);
    CloseTempItemStore(sharer);
    EXPECT_NE(nullptr, Table(owner)->itemStore);
    DestroyRuntime(sharer);
    DestroyRuntime(owner);
}

}  // namespace
