/*
 * Checks how a table's primary, delete and filter buffers store rows: array growth, item values,
 * saved originals, status bits, row positions and ids, deletion and sharing. A report is built
 * from column specifications and must be set up before its buffers are used. PutItem then stores
 * values as a retrieve would, leaving the row unchanged, while SetItem counts as a change and may
 * save the original. Rows taken out of a buffer by hand no longer belong to it, so the tests free
 * them themselves before the report is destroyed.
 */
#include <gtest/gtest.h>

#include "data/blob_item.h"
#include "data/runtime.h"
#include "data_fixture.h"
#include "definition/band_definition.h"
#include "core/units.h"
#include "platform/shr/pool.h"

namespace {

// Holds at most one report per test and destroys it afterwards, whether the test made it through
// Primary or assigned report_ itself.
class BufferTest : public ::testing::Test {
protected:
    // The check covers a test that ends before it has made a report.
    void TearDown() override {
        if (report_ != nullptr) {
            DestroyRuntime(report_);
        }
    }
    // Builds and sets up the report, then returns its primary buffer. The mode selects how the
    // table stores its items. The setup is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    LXDataBuffer* Primary(std::initializer_list<ColumnSpec> columns, int16_t mode = 0) {
        report_ = MakeReport(columns, mode);
        EXPECT_EQ(1, RunWindowlessSetup(report_));
        return Table(report_)->primaryBuffer;
    }
    LXInstance* report_ = nullptr;
};

TEST_F(BufferTest, PrimaryArrayStartsAt100AndGrowsWhenTheCountReachesTheCapacity) {
    // One row block is appended over and over, since only the array's size matters here.
    LXDataBuffer* b = Primary({{itemLong}});
    ItemSlot* row = b->AllocRow(0);
    for (int i = 0; i < 99; ++i) {
        b->AppendRow(row);
    }
    EXPECT_EQ(100, b->capacity);
    // The array grows as soon as the count equals the capacity, not when a row no longer fits: 99
    // rows leave it at 100, the 100th takes it to 200.
    b->AppendRow(row);  // the 100th
    EXPECT_EQ(200, b->capacity);
    EXPECT_EQ(nullptr, b->rows[150]);  // new entries are zero-filled
    // The argument is added to the capacity: 200 + 4800 = 5000.
    b->Grow(4800);
    ASSERT_EQ(5000, b->capacity);
    // The default step grows with the array: it was 100 at a capacity of 100 and is 500 at 5000.
    b->GrowDefault();
    EXPECT_EQ(5500, b->capacity);
    // With the count left as it is, destroying the report would meet the same block again and
    // again, so the buffer is emptied and the block freed once.
    b->rowCount = 0;  // the same block was appended 100 times
    FreeRowCompletely(report_, row);
}

TEST_F(BufferTest, DeleteBufferStartsWithTenEntries) {
    // Only the setup is wanted here, so the returned primary buffer is not used.
    Primary({{itemLong}});
    LXDeleteBuffer* d = Table(report_)->deleteBuffer;
    // The delete buffer's array is made explicitly, since no row has been put into it yet.
    d->AllocRowArray();
    EXPECT_EQ(10, d->capacity);
    EXPECT_EQ(0, d->geometryFlag);
    EXPECT_EQ(1, Table(report_)->primaryBuffer->geometryFlag);
}

// Rows keep their originals, change count and state entry in a record of
// the item heap that only a row that changed holds; a freed row's record is
// used again.
TEST_F(BufferTest, OnlyRowsThatChangedHoldAChangeRecord) {
    LXDataBuffer* b = Primary({{itemString}, {itemLong}});
    for (int32_t i = 0; i < 3; ++i) {
        // Writing to the index just past the last row adds that row; the next call fills its
        // second column.
        ASSERT_EQ(1, b->PutItem(i, 1, NewText(report_, u"row")));
        ASSERT_EQ(1, b->PutItem(i, 2, NewLong(report_, i)));
    }
    for (int32_t i = 0; i < 3; ++i) {
        // Without a record the readers answer with zero or false, so callers need not test for one
        // first.
        const ItemSlot* row = b->rows[i];
        EXPECT_EQ(nullptr, RowChangesOf(row)) << i;
        EXPECT_EQ(0, RowChangeCount(row));
        EXPECT_EQ(0, RowStateEntry(row));
        EXPECT_EQ(0, RowOriginalRowId(row));
        EXPECT_FALSE(RowHasOriginals(row));
    }
    ASSERT_EQ(1, b->SetItem(2, 2, NewLong(report_, 9)));
    // The header refers to its record by a number, and 0 means that the row has none.
    const uint32_t record = RowHeaderOf(b->rows[2])->changes;
    ASSERT_NE(0u, record);
    EXPECT_EQ(1, RowChangeCount(b->rows[2]));
    // The original is the value the loop stored in the third row, i = 2, not the 9 that replaced
    // it.
    EXPECT_EQ(2, *static_cast<int32_t*>(reinterpret_cast<void*>(RowOriginal(b->rows[2], 2))));
    EXPECT_EQ(nullptr, RowChangesOf(b->rows[0]));
    ItemSlot* gone = b->rows[2];
    // The row is taken out of the array before it is freed, so the buffer keeps no pointer to a
    // freed block.
    b->rows[2] = nullptr;
    b->rowCount = 2;
    FreeRowCompletely(report_, gone);
    ASSERT_EQ(1, b->SetItem(0, 1, NewText(report_, u"changed")));
    // The record given back by the freed row serves the next row that changes.
    EXPECT_EQ(record, RowHeaderOf(b->rows[0])->changes);
    EXPECT_EQ(1, RowChangeCount(b->rows[0]));
    EXPECT_EQ(u"row", std::u16string(static_cast<char16_t*>(b->GetItemOrOriginal(0, 1, 1))));
    // A reused record must start empty: the freed row had saved an original for column 2, and this
    // row must not inherit it.
    EXPECT_FALSE(RowOriginalSaved(b->rows[0], 2));
    EXPECT_EQ(nullptr, RowChangesOf(b->rows[1]));
}

// Status and original-value rules of SetItem, in both item-store modes.
class SetItemTest : public BufferTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(SetItemTest, RetrievedRowKeepsItsFirstOriginal) {
    LXDataBuffer* b = Primary({{itemString}, {itemLong, true}}, GetParam());
    // Confirms that the parameter reached the table; otherwise both runs would test the same mode.
    ASSERT_EQ(GetParam(), Table(report_)->itemStoreMode);
    ASSERT_EQ(1, b->PutItem(0, 1, NewText(report_, u"first")));
    ASSERT_EQ(1, b->PutItem(0, 2, NewLong(report_, 7)));
    ItemSlot* row = b->rows[0];
    // Retrieved values leave the status at 0 and save no originals.
    EXPECT_EQ(0, RowHeaderOf(row)->status);
    EXPECT_FALSE(RowHasOriginals(row));

    ASSERT_EQ(1, b->SetItem(0, 1, NewText(report_, u"second")));
    ASSERT_EQ(1, b->SetItem(0, 1, NewText(report_, u"third")));
    // 0x4000 is the modified bit. The change count rises with each change, even when the same
    // column changes twice.
    EXPECT_EQ(0x4000, RowHeaderOf(row)->status);
    EXPECT_EQ(2, RowChangeCount(row));
    EXPECT_EQ(u"third", ItemText(b, 0, 1));
    ASSERT_TRUE(RowOriginalSaved(row, 1));
    // The second change must not replace the saved value, or the row would lose what was
    // retrieved.
    EXPECT_EQ(u"first", std::u16string(static_cast<char16_t*>(b->GetItemOrOriginal(0, 1, 1))));
    EXPECT_FALSE(RowOriginalSaved(row, 2));

    ASSERT_EQ(1, b->SetItem(0, 2, NewLong(report_, 8)));  // a key column
    // Changing a key column adds 0x1000 to the modified bit: 0x4000 + 0x1000 = 0x5000.
    EXPECT_EQ(0x5000, RowHeaderOf(row)->status);
    EXPECT_EQ(7, *static_cast<int32_t*>(reinterpret_cast<void*>(RowOriginal(row, 2))));
    EXPECT_EQ(8, ItemLong(b, 0, 2));
}

TEST_P(SetItemTest, NewRowKeepsNoOriginals) {
    LXDataBuffer* b = Primary({{itemString}, {itemLong, true}}, GetParam());
    ASSERT_EQ(1, b->PutItem(0, 2, NewLong(report_, 1)));
    // Marked after its value was stored, so the changes below meet a row that is already new.
    RowMarkNew(b->rows[0]);
    ASSERT_EQ(1, b->SetItem(0, 2, NewLong(report_, 2)));
    ASSERT_EQ(1, b->SetItem(0, 1, nullptr));
    // 0x8000 for new plus 0x4000 for modified. Column 2 is a key, yet 0x1000 stays off and no
    // original is kept.
    EXPECT_EQ(0xC000, RowHeaderOf(b->rows[0])->status);  // no key-changed bit for a new row
    EXPECT_FALSE(RowHasOriginals(b->rows[0]));
    EXPECT_EQ(2, ItemLong(b, 0, 2));
    EXPECT_EQ(u"<null>", ItemText(b, 0, 1));
}

// A cleared original is saved again by the next change: from the value the
// item holds then, not the one first retrieved.
TEST_P(SetItemTest, ClearedOriginalIsTakenAgainFromTheCurrentValue) {
    LXDataBuffer* b = Primary({{itemString}, {itemString}}, GetParam());
    ASSERT_EQ(1, b->PutItem(0, 1, NewText(report_, u"a")));
    ASSERT_EQ(1, b->PutItem(0, 2, NewText(report_, u"x")));
    ItemSlot* row = b->rows[0];
    ASSERT_EQ(1, b->SetItem(0, 1, NewText(report_, u"b")));
    ASSERT_EQ(1, b->SetItem(0, 2, NewText(report_, u"y")));
    // Clears the original of one column and leaves that of the other.
    b->ClearOriginalValue(0, 1);
    EXPECT_FALSE(RowOriginalSaved(row, 1));
    EXPECT_TRUE(RowOriginalSaved(row, 2));
    b->ClearOriginalValue(0, 1);  // twice: nothing left to free
    ASSERT_EQ(1, b->SetItem(0, 1, NewText(report_, u"c")));
    // The saved value is "b", which column 1 held when this change came, while column 2 still has
    // the "x" it was retrieved with.
    EXPECT_EQ(u"b", std::u16string(static_cast<char16_t*>(b->GetItemOrOriginal(0, 1, 1))));
    EXPECT_EQ(u"x", std::u16string(static_cast<char16_t*>(b->GetItemOrOriginal(0, 2, 1))));
    EXPECT_EQ(u"c", ItemText(b, 0, 1));
    b->FreeOriginalValues(0);
    EXPECT_FALSE(RowHasOriginals(row));
    // Without an original the current value is read.
    void* current = b->GetItemOrOriginal(0, 2, 1);
    EXPECT_EQ(u"y", std::u16string(static_cast<char16_t*>(current)));
    // The value read as a fallback is handed back through ReleaseItemCopy; the saved originals
    // read above are not.
    b->ReleaseItemCopy(0, 2, current);
}

// Runs each SetItemTest once per item-store mode, so the status and original rules must hold in
// both.
INSTANTIATE_TEST_SUITE_P(Modes, SetItemTest, ::testing::Values(int16_t(0), int16_t(1)));

// Clear frees the array only in the primary buffer; the delete and filter
// buffers forget theirs (another buffer may hold it), the filter buffer also
// its refilter mark. Assign mirrors another buffer's rows; the filter form
// takes the filter too.
TEST_F(BufferTest, ClearFreesOnlyThePrimaryArrayAndAssignMirrors) {
    LXDataBuffer* b = Primary({{itemLong}});
    TableData* t = Table(report_);
    ASSERT_EQ(1, b->PutItem(0, 1, NewLong(report_, 5)));
    LXDataBuffer* mirrors[] = {t->deleteBuffer, t->filterBuffer};
    for (LXDataBuffer* m : mirrors) {
        // Assign takes over the array pointer, the count and the capacity, so both buffers look at
        // one array and no row is copied.
        m->Assign(*b);
        EXPECT_EQ(b->rows, m->rows);
        EXPECT_EQ(1, m->rowCount);
        EXPECT_EQ(b->capacity, m->capacity);
        // Set in both rounds, but only the filter buffer's Clear resets it, which the check after
        // the loop reads.
        t->filterBuffer->refilter = 1;
        m->Clear();
        EXPECT_EQ(nullptr, m->rows);
        EXPECT_EQ(0, m->rowCount);
        EXPECT_EQ(0, m->capacity);
        EXPECT_EQ(5, ItemLong(b, 0, 1));  // the primary's array is intact
    }
    EXPECT_EQ(0, t->filterBuffer->refilter);

    LXFilterBuffer* other = NewFilterBuffer(report_, t);
    // Any address will do: Assign is only expected to carry the pointer over.
    int marker = 0;
    other->filterExpression = &marker;
    t->filterBuffer->Assign(*other);
    EXPECT_EQ(&marker, t->filterBuffer->filterExpression);
    // The marker is a local variable, so the table's buffer must let go of it before the report is
    // destroyed.
    t->filterBuffer->filterExpression = nullptr;
    DeleteBuffer(other);

    // Clear frees the array but not the rows in it, so the row's address is kept to free it
    // afterwards.
    ItemSlot* row = b->rows[0];
    b->Clear();
    EXPECT_EQ(nullptr, b->rows);
    EXPECT_EQ(0, b->capacity);
    FreeRowCompletely(report_, row);
}

// Data can be shared between tables whose columns have the same types, a
// date counting as a datetime.
TEST(BufferTables, SameColumnTypes) {
    // Types are compared column by column, and the number of columns must match too. Date pairs
    // with datetime but not with time, and signed long does not pair with unsigned.
    struct Case {
        std::initializer_list<ColumnSpec> a;
        std::initializer_list<ColumnSpec> b;
        bool same;
    } cases[] = {
        {{{itemLong}, {itemString}}, {{itemLong}, {itemString}}, true},
        {{{itemDateTime}, {itemString}}, {{itemDate}, {itemString}}, true},
        {{{itemDate}}, {{itemTime}}, false},
        {{{itemLong}}, {{itemULong}}, false},
        {{{itemLong}}, {{itemLong}, {itemLong}}, false},
    };
    for (const Case& c : cases) {
        LXInstance* a = MakeReport(c.a);
        LXInstance* b = MakeReport(c.b);
        EXPECT_EQ(c.same, SameColumnTypes(Table(a), Table(b)));
        // Asked both ways round, because the date and datetime rule must not depend on which table
        // comes first.
        EXPECT_EQ(c.same, SameColumnTypes(Table(b), Table(a)));
        EXPECT_FALSE(SameColumnTypes(Table(a), nullptr));
        DestroyRuntime(a);
        DestroyRuntime(b);
    }
}

TEST_F(BufferTest, InsertAtFirstPositionTakesTheFirstRowsYAndMovesTheOthersDown) {
    LXDataBuffer* b = Primary({{itemLong}});
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, b->PutItem(i, 1, NewLong(report_, i + 1)));
        // Gives the rows the positions 10, 30 and 50, so that a shift of 20 is easy to follow.
        RowGeometryOf(b->rows[i], 0)->y = 10 + 20 * i;
    }
    ItemSlot* fresh = b->AllocRow(3);
    ASSERT_EQ(3, b->AppendRow(fresh));
    // The row is appended first, then moved to its place. The position counts from 1 and the
    // returned index from 0. The new row takes y = 10, and the others move down by 20 to 30, 50
    // and 70.
    EXPECT_EQ(0, b->InsertRowAt(1, fresh, 20));
    EXPECT_EQ(fresh, b->rows[0]);
    EXPECT_EQ(1, ItemLong(b, 1, 1));
    EXPECT_EQ(3, ItemLong(b, 3, 1));
    EXPECT_EQ(10, RowGeometryOf(b->rows[0], 0)->y);
    EXPECT_EQ(30, RowGeometryOf(b->rows[1], 0)->y);
    EXPECT_EQ(50, RowGeometryOf(b->rows[2], 0)->y);
    EXPECT_EQ(70, RowGeometryOf(b->rows[3], 0)->y);
}

TEST_F(BufferTest, FourAcrossLabelsShareALine) {
    report_ = MakeReport({{itemLong}});
    // Style, label count and detail band are set before the setup runs, and the rows are added
    // only after it.
    report_->presentationStyle = lxStyleLabel;
    report_->labelColumns = 4;
    report_->detailBand = static_cast<BandDefinition*>(shPoolAllocZero(report_->pool, sizeof(BandDefinition)));
    report_->detailBand->height = 100;
    ASSERT_EQ(1, RunWindowlessSetup(report_));
    int32_t height = UnitsToPixelsY(report_, 100);
    // With a height of 0 every expected position would be 0 and the test would prove nothing.
    ASSERT_GT(height, 0);
    LXDataBuffer* b = Table(report_)->primaryBuffer;
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(1, b->PutItem(i, 1, nullptr));
    }
    int32_t expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 2};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(expected[i] * height, RowGeometryOf(b->rows[i], 0)->y) << i;
        EXPECT_EQ(height, RowGeometryOf(b->rows[i], 0)->height) << i;
        EXPECT_EQ(report_, RowGeometryOf(b->rows[i], 0)->owner);
    }
}

// A row gets its geometry when a view first asks for it, with what it would
// have had from the start: the y that follows the rows before it (moved by
// inserts meanwhile), the detail height, the owning report. Rows no view
// asks about hold none.
TEST_F(BufferTest, GeometryIsMadeWhenFirstAskedAsItWouldHaveBeen) {
    report_ = MakeReport({{itemLong}});
    report_->detailBand = static_cast<BandDefinition*>(shPoolAllocZero(report_->pool, sizeof(BandDefinition)));
    report_->detailBand->height = 100;
    ASSERT_EQ(1, RunWindowlessSetup(report_));
    int32_t height = UnitsToPixelsY(report_, 100);
    LXDataBuffer* b = Table(report_)->primaryBuffer;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(1, b->PutItem(i, 1, NewLong(report_, i)));
    char* values = nullptr;
    // Adds a row by the other route, with room for its values in the row's own block, so both
    // kinds of row are covered.
    ItemSlot* packed = b->AppendRowWithValues(4, &values);
    ASSERT_NE(packed, nullptr);
    ItemSlot* fresh = b->AllocRow(4);
    ASSERT_EQ(4, b->AppendRow(fresh));
    ASSERT_EQ(1, b->InsertRowAt(2, fresh, height));  // made as the fifth row, shown second
    EXPECT_EQ(fresh, b->rows[1]);
    // Neither appending nor inserting may create a geometry as a side effect.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(RowHasGeometry(b->rows[i])) << i;
    const int32_t expected[] = {0, height, 2 * height, 3 * height, 4 * height};
    // Asked out of order on purpose: a row's position must come out right even when the rows
    // before it have no geometry yet.
    for (int i : {4, 0, 2, 1, 3}) {
        RowGeometry* g = RowGeometryOf(b->rows[i], 0);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(expected[i], g->y) << i;
        EXPECT_EQ(height, g->height) << i;
        EXPECT_EQ(report_, g->owner) << i;
        EXPECT_TRUE(RowHasGeometry(b->rows[i]));
    }
    // The table has a single view, so asking for a second one gives null instead of making a
    // geometry.
    EXPECT_EQ(nullptr, RowGeometryOf(b->rows[0], 1));  // no second view
}

// The values a retrieve keeps in a row's block read like separate values and
// go with the row: a change keeps the retrieved value as the original, and
// freeing the current or the original value alone gives nothing back to the
// heap, which hands out whole blocks only.
TEST_F(BufferTest, ValuesInTheRowsBlockGoWithTheRow) {
    LXDataBuffer* b = Primary({{itemString}, {itemLong, true}});
    char* values = nullptr;
    // Sixteen bytes hold both values: "abc" with its terminator takes 8, and the long sits at
    // offset 8.
    ItemSlot* row = b->AppendRowWithValues(16, &values);
    ASSERT_NE(row, nullptr);
    // The value area must be aligned to 8 bytes for the values placed in it.
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(values) % 8);
    std::memcpy(values, u"abc", 8);
    int32_t seven = 7;
    std::memcpy(values + 8, &seven, 4);
    // Slots are indexed by column number, so the first column is at 1. Both slots point into the
    // row's own block.
    row[1] = reinterpret_cast<ItemSlot>(values);
    row[2] = reinterpret_cast<ItemSlot>(values + 8);
    EXPECT_EQ(u"abc", ItemText(b, 0, 1));
    ASSERT_EQ(1, b->SetItem(0, 1, NewText(report_, u"xyz")));
    ASSERT_EQ(1, b->SetItem(0, 2, NewLong(report_, 8)));
    EXPECT_EQ(0x5000, RowHeaderOf(row)->status);
    // The originals are the values in the block itself, which SetItem left in place.
    EXPECT_EQ(u"abc", std::u16string(static_cast<char16_t*>(b->GetItemOrOriginal(0, 1, 1))));
    EXPECT_EQ(7, *static_cast<int32_t*>(b->GetItemOrOriginal(0, 2, 1)));
    b->ClearOriginalValue(0, 1);
    b->FreeItem(0, 2);
    // An address inside the row's block is passed to the freeing function directly; it must not
    // reach the heap as a free piece.
    FreeItemValue(report_, values + 8);
    // Blocks handed out now are whole blocks apart from the row's.
    size_t rowBytes = size_t(Table(report_)->slotCount) * sizeof(ItemSlot) + sizeof(RowHeader) + 16;
    auto* start = reinterpret_cast<char*>(row);
    for (int i = 0; i < 4; ++i) {
        auto* other = static_cast<char*>(NewItemValue(report_, rowBytes));
        ASSERT_NE(other, nullptr);
        // The ranges may touch but not overlap.
        EXPECT_TRUE(other + rowBytes <= start || other >= start + rowBytes) << i;
    }
    b->FreeOriginalValues(0);
    FreeRowCompletely(report_, row);
    // The entry is emptied and the count set to 0, so that destroying the report does not free the
    // row a second time.
    b->rows[0] = nullptr;
    b->rowCount = 0;
    // The row's block is free again, and taken first for a block of its size.
    EXPECT_EQ(start, static_cast<char*>(NewItemValue(report_, rowBytes)));
}

TEST_F(BufferTest, RemovingARowRenumbersTheBlobItemsOfTheRowsAfterIt) {
    LXDataBuffer* b = Primary({{itemLong}, {itemBlob}});
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, b->PutItem(i, 1, NewLong(report_, i)));
        auto* item = static_cast<BlobItemRecord*>(shPoolAllocZero(report_->pool, sizeof(BlobItemRecord)));
        item->row = i;
        // Stores the record's pointer in the slot; the record carries its own row number, which
        // has to follow the row.
        b->PutItemRaw(i, 2, item);
    }
    ItemSlot* first = b->rows[0];
    // Takes the row out of the array without freeing it, so the test keeps the pointer and frees
    // the row at the end.
    b->RemoveRowAt(0);
    EXPECT_EQ(2, b->rowCount);
    // The entry vacated at the end is cleared after the rows move up.
    EXPECT_EQ(nullptr, b->rows[2]);
    // The records numbered 1 and 2 now read 0 and 1, matching their rows' new places.
    EXPECT_EQ(0, reinterpret_cast<BlobItemRecord*>(b->rows[0][2])->row);
    EXPECT_EQ(1, reinterpret_cast<BlobItemRecord*>(b->rows[1][2])->row);
    FreeRowCompletely(report_, first);
}

TEST_F(BufferTest, RowIdsIncreaseAcrossBuffersAndAreNeverReused) {
    LXDataBuffer* b = Primary({{itemLong}});
    ASSERT_EQ(1, b->PutItem(0, 1, nullptr));
    ASSERT_EQ(1, b->PutItem(1, 1, nullptr));
    // The filter buffer draws its id from the same counter as the primary buffer, so this row gets
    // 3.
    ItemSlot* other = AllocRowInBuffer(report_, Table(report_)->filterBuffer->rows, 0);
    Table(report_)->filterBuffer->AppendRow(other);
    EXPECT_EQ(1, RowHeaderOf(b->rows[0])->rowId);
    EXPECT_EQ(2, RowHeaderOf(b->rows[1])->rowId);
    EXPECT_EQ(3, RowHeaderOf(other)->rowId);
    // Row numbers count from 1 here, so this deletes the row with id 2. The row added next gets 4;
    // the freed id does not come back.
    ASSERT_EQ(0, DeleteRowFromBuffer(Table(report_), 2, bufferPrimary));
    ASSERT_EQ(1, b->PutItem(1, 1, nullptr));
    EXPECT_EQ(4, RowHeaderOf(b->rows[1])->rowId);
}

TEST_F(BufferTest, DeletedRowsGoToTheDeleteBufferOnlyWhenTheyCanBeWrittenBack) {
    LXDataBuffer* b = Primary({{itemLong}});
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, b->PutItem(i, 1, NewLong(report_, i)));
    }
    RowMarkNew(b->rows[2]);
    // Without an update table every deleted row is freed.
    ASSERT_EQ(0, DeleteRowFromBuffer(Table(report_), 1, bufferPrimary));
    EXPECT_EQ(0, GetRowCount(Table(report_), bufferDelete));
    // Naming an update table is what lets a deleted row be kept for writing back.
    Table(report_)->updateTable = shPoolStrDup(report_->pool, u"t");
    // After the first deletion the new row is in second place. It was never retrieved, so there is
    // nothing to write back and it is freed.
    ASSERT_EQ(0, DeleteRowFromBuffer(Table(report_), 2, bufferPrimary));  // the new row: freed
    EXPECT_EQ(0, GetRowCount(Table(report_), bufferDelete));
    ASSERT_EQ(0, DeleteRowFromBuffer(Table(report_), 1, bufferPrimary));  // retrieved row 1
    EXPECT_EQ(1, GetRowCount(Table(report_), bufferDelete));
    EXPECT_EQ(0, GetRowCount(Table(report_), bufferPrimary));
    // The kept row is the one that held 1, moved with its value.
    EXPECT_EQ(1, ItemLong(Table(report_)->deleteBuffer, 0, 1));

    // Each case fails for its own reason: the delete buffer cannot be deleted from although it
    // holds a row, 7 is no buffer code, rows count from 1, and the filter buffer is empty.
    struct Case {
        int32_t row;
        int code;
    } bad[] = {{1, bufferDelete}, {1, 7}, {0, bufferPrimary}, {5, bufferFilter}};
    for (const Case& c : bad) {
        EXPECT_EQ(-5, DeleteRowFromBuffer(Table(report_), c.row, c.code)) << c.row << " " << c.code;
    }
}

TEST_F(BufferTest, CopyRowBetweenReportsCopiesEveryValue) {
    LXDataBuffer* b = Primary({{itemString}, {itemLong}, {itemBlob}});
    ASSERT_EQ(1, b->PutItem(0, 1, NewText(report_, u"abc")));
    ASSERT_EQ(1, b->PutItem(0, 2, NewLong(report_, 42)));
    // The other report uses the second item-store mode, so the values have to cross from one kind
    // of storage to the other.
    LXInstance* other = MakeReport({{itemString}, {itemLong}, {itemBlob}}, 1);
    ASSERT_EQ(1, RunWindowlessSetup(other));
    LXDataBuffer* ob = Table(other)->primaryBuffer;
    ASSERT_EQ(1, ob->PutItem(0, 1, NewText(other, u"old")));
    // The target row already holds a text, which the copy replaces.
    CopyRowFromInstance(other, ob->rows[0], report_, b->rows[0]);
    EXPECT_EQ(u"abc", ItemText(ob, 0, 1));
    EXPECT_EQ(42, ItemLong(ob, 0, 2));
    // Copying the whole row leaves a change count of 1, not one per column.
    EXPECT_EQ(1, RowChangeCount(ob->rows[0]));
    DestroyRuntime(other);
}

}  // namespace

namespace {

TEST_F(BufferTest, SharersAndTableBits) {
    Primary({{itemLong}});
    LXInstance* a = MakeReport({{itemLong}});
    LXInstance* b = MakeReport({{itemLong}});
    // The same sharer may be added more than once, and each call is counted: three entries for a
    // and two for b.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(AddSharer(report_, i % 2 == 0 ? a : b));
    }
    EXPECT_EQ(5, SharerCount(Table(report_)));
    // Removes a single entry, so b, added twice, is still listed once.
    RemoveSharer(Table(report_), b);
    EXPECT_EQ(4, SharerCount(Table(report_)));
    FreeSharers(report_);
    EXPECT_EQ(0, SharerCount(Table(report_)));

    ASSERT_EQ(1, Table(report_)->primaryBuffer->PutItem(0, 1, nullptr));
    ItemSlot* row = Table(report_)->primaryBuffer->rows[0];
    // Changing the modified bit leaves the table's flag alone; changing the new bit sets it.
    SetRowStatusBit(Table(report_), row, rowStatusModified, true);
    EXPECT_FALSE(TableFlag(Table(report_), tableFlagRowsChanged));
    SetRowStatusBit(Table(report_), row, rowStatusNew, true);
    EXPECT_TRUE(TableFlag(Table(report_), tableFlagRowsChanged));
    EXPECT_EQ(0xC000, RowHeaderOf(row)->status);
    EXPECT_TRUE(RowIsNew(row));
    // This function counts rows from 0, while IsRowInBuffer below counts from 1: for the one row
    // here, index 1 is out of range but row 1 is in the buffer.
    EXPECT_TRUE(IsRowOutOfRange(Table(report_), 1));
    EXPECT_FALSE(IsRowOutOfRange(Table(report_), 0));
    EXPECT_TRUE(IsRowInBuffer(Table(report_), bufferPrimary, 1));
    EXPECT_FALSE(IsRowInBuffer(Table(report_), bufferFilter, 1));
    DestroyRuntime(a);
    DestroyRuntime(b);
}

}  // namespace

namespace {

TEST(Sharing, DestroyingEitherSideLeavesNoLinkBehind) {
    // Both orders of destruction are tried, because each side holds a pointer to the other.
    for (bool ownerFirst : {true, false}) {
        SCOPED_TRACE(ownerFirst);
        LXInstance* owner = MakeReport({{itemString}}, 1);
        ASSERT_EQ(1, RunWindowlessSetup(owner));
        LXInstance* sharer = MakeReport({{itemString}});
        ASSERT_EQ(1, RunWindowlessSetup(sharer));
        // The link has two halves, the sharer's shareOwner and the owner's list of sharers, and
        // the test sets both.
        Table(sharer)->shareOwner = owner;
        ASSERT_TRUE(AddSharer(owner, sharer));
        ASSERT_EQ(1, Table(owner)->primaryBuffer->PutItem(0, 1, NewText(owner, u"x")));
        // Assigned after the row exists, because the mirror takes the array and count as they are
        // at that moment.
        Table(sharer)->primaryBuffer->Assign(*Table(owner)->primaryBuffer);  // mirrored rows
        if (ownerFirst) {
            DestroyRuntime(owner);
            // The owner must clear the sharer's pointer and its mirrored rows; those rows go with
            // the owner, and destroying the sharer later would otherwise reach freed memory.
            EXPECT_EQ(nullptr, Table(sharer)->shareOwner);
            EXPECT_EQ(0, GetRowCount(Table(sharer), bufferPrimary));
            DestroyRuntime(sharer);
        } else {
            DestroyRuntime(sharer);
            // The sharer takes itself off the owner's list and leaves the rows it only mirrored,
            // so the owner's text can still be read.
            EXPECT_EQ(0, SharerCount(Table(owner)));
            EXPECT_EQ(u"x", ItemText(Table(owner)->primaryBuffer, 0, 1));
            DestroyRuntime(owner);
        }
    }
}

}  // namespace
