/*
 * Checks that a row added to an owner's buffers also appears in the buffers of the reports that
 * share them, placed by each view's own row height. The fixture links the sharers by hand; rows
 * then arrive through PutItem, ShareNewRow or AllocRowInBuffer. A sharer has to be linked before
 * the rows are made, since a row gets its geometry slots when it is created. Further tests cover
 * the row counter of a nested child and the helpers for sharing and row counts.
 */
#include <gtest/gtest.h>

#include "data/nested_context.h"
#include "data/runtime.h"
#include "data/share_rows.h"
#include "data_fixture.h"
#include "definition/band_definition.h"

namespace {

// An owner and sharers that show its rows, each with a detail band of its
// own height; sharer i has view slot i.
class ShareRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = MakeReport({{itemLong}});
        CreateDetailBand(owner_)->height = 24;
        ASSERT_EQ(1, RunWindowlessSetup(owner_));
    }
    void TearDown() override {
        for (LXInstance* s : sharers_) {
            DestroyRuntime(s);  // leaves the owner's rows alone
        }
        DestroyRuntime(owner_);
    }
    // A sharer; setUp false leaves it without buffers.
    LXInstance* AddView(int32_t height, bool setUp = true) {
        LXInstance* s = MakeReport({{itemLong}});
        CreateDetailBand(s)->height = height;
        if (setUp) {
            EXPECT_EQ(1, RunWindowlessSetup(s));
        }
        Table(s)->shareOwner = owner_;
        // Slot 0 is the owner's. With no sharer yet, the new one gets slot 0 + 1 = 1 and the
        // owner's slot count becomes 0 + 2 = 2; both read the size before push_back changes it.
        Table(s)->geometrySlot = int16_t(sharers_.size() + 1);
        EXPECT_TRUE(AddSharer(owner_, s));
        Table(owner_)->geometrySlotCount = int16_t(sharers_.size() + 2);
        sharers_.push_back(s);
        return s;
    }
    void AppendRows(int n) {
        LXDataBuffer* p = Table(owner_)->primaryBuffer;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(1, p->PutItem(p->rowCount, 1, NewLong(owner_, i)));
        }
    }
    RowGeometry* Geometry(int code, int32_t row, int slot) {
        return RowGeometryOf(GetBuffer(Table(owner_), code)->rows[row], slot);
    }

    LXInstance* owner_ = nullptr;
    std::vector<LXInstance*> sharers_;
};

TEST_F(ShareRowsTest, AppendedRowsAreMirroredWithAGeometryPerView) {
    LXInstance* a = AddView(10);
    LXInstance* b = AddView(30);
    AppendRows(3);
    LXDataBuffer* owned = Table(owner_)->primaryBuffer;
    for (LXInstance* s : {a, b}) {
        LXDataBuffer* mirrored = Table(s)->primaryBuffer;
        EXPECT_EQ(3, mirrored->rowCount);
        // The very same array, not a copy: when the owner's array moves as it grows, the sharers
        // have to be given the new pointer and capacity.
        EXPECT_EQ(owned->rows, mirrored->rows);
        EXPECT_EQ(owned->capacity, mirrored->capacity);
    }
    int32_t ha = RowDetailHeightPixels(a);
    int32_t hb = RowDetailHeightPixels(b);
    // With equal or zero heights the checks below would pass even if a view were given another's
    // positions.
    ASSERT_GT(ha, 0);
    ASSERT_NE(ha, hb);
    for (int32_t r = 0; r < 3; ++r) {
        RowGeometry* own = Geometry(bufferPrimary, r, 0);
        RowGeometry* ga = Geometry(bufferPrimary, r, 1);
        RowGeometry* gb = Geometry(bufferPrimary, r, 2);
        ASSERT_NE(nullptr, ga);
        ASSERT_NE(nullptr, gb);
        EXPECT_EQ(owner_, own->owner);
        EXPECT_EQ(a, ga->owner);
        EXPECT_EQ(b, gb->owner);
        EXPECT_EQ(ha, ga->height);
        EXPECT_EQ(hb, gb->height);
        EXPECT_EQ(r * ha, ga->y);
        EXPECT_EQ(r * hb, gb->y);
        EXPECT_EQ(r * RowDetailHeightPixels(owner_), own->y);  // the owner's view is untouched
    }
}

TEST_F(ShareRowsTest, RowsOfOneLabelLineShareAYInTheSharersView) {
    LXInstance* labels = AddView(10);
    labels->presentationStyle = lxStyleLabel;
    labels->labelColumns = 2;
    AppendRows(5);
    int32_t h = RowDetailHeightPixels(labels);
    const int32_t expected[] = {0, 0, h, h, 2 * h};
    for (int32_t r = 0; r < 5; ++r) {
        EXPECT_EQ(expected[r], Geometry(bufferPrimary, r, 1)->y) << r;
    }
}

TEST_F(ShareRowsTest, FilterAndDeleteBuffersAreMadeWhenMissingAndStartAtTheTop) {
    LXInstance* bare = AddView(10, false);
    ASSERT_EQ(nullptr, Table(bare)->filterBuffer);
    AppendRows(2);
    LXDataBuffer* primary = Table(owner_)->primaryBuffer;
    ItemSlot* moved = primary->rows[1];
    primary->RemoveRowAt(1);
    LXFilterBuffer* filter = Table(owner_)->filterBuffer;
    int dummy = 0;
    filter->filterExpression = &dummy;
    // Row 0 now stands in two owner buffers at once, and the moved row will too; the end of the
    // test has to undo this.
    filter->AppendRow(primary->rows[0]);
    filter->AppendRow(moved);
    ShareNewRow(owner_, 1, bufferFilter);
    ASSERT_NE(nullptr, Table(bare)->filterBuffer);
    EXPECT_EQ(2, Table(bare)->filterBuffer->rowCount);
    EXPECT_EQ(filter->rows, Table(bare)->filterBuffer->rows);
    EXPECT_EQ(&dummy, Table(bare)->filterBuffer->filterExpression);
    EXPECT_EQ(0, Geometry(bufferFilter, 1, 1)->y);

    Table(owner_)->deleteBuffer->AppendRow(moved);
    ShareNewRow(owner_, 0, bufferDelete);
    ASSERT_NE(nullptr, Table(bare)->deleteBuffer);
    EXPECT_EQ(1, Table(bare)->deleteBuffer->rowCount);
    // The clean-up leaves both rows in one owner buffer, the primary, so that the teardown meets
    // each row once, and drops the pointer to the local dummy.
    filter->filterExpression = nullptr;
    filter->Reset();
    Table(bare)->filterBuffer->Reset();
    primary->AppendRow(moved);
    Table(owner_)->deleteBuffer->Reset();
    Table(bare)->deleteBuffer->Reset();
}

TEST_F(ShareRowsTest, NothingHappensWhenTheRequestDoesNotApply) {
    LXInstance* s = AddView(10);
    AppendRows(1);
    Table(s)->primaryBuffer->Reset();
    // Codes 3 and -1 are refused as buffer codes, row 1 is past the one primary row, row -1 is
    // before it, the filter buffer is empty, and the last request is valid but for the owner's
    // flag.
    struct Case {
        int32_t row;
        int code;
        uint32_t ownerFlags2;
    } cases[] = {{0, 3, 0}, {0, -1, 0}, {1, bufferPrimary, 0}, {-1, bufferPrimary, 0}, {0, bufferFilter, 0},
                 {0, bufferPrimary, lxFlag2QueryModeSwitching}};
    for (const Case& c : cases) {
        owner_->flags2 = c.ownerFlags2;
        ShareNewRow(owner_, c.row, c.code);
        EXPECT_EQ(0, Table(s)->primaryBuffer->rowCount) << c.row << " " << c.code;
    }
    owner_->flags2 = 0;
    ShareNewRow(nullptr, 0, bufferPrimary);
    // The last case's request without the flag goes through, which proves that the link itself
    // works.
    ShareNewRow(owner_, 0, bufferPrimary);
    EXPECT_EQ(1, Table(s)->primaryBuffer->rowCount);
}

TEST_F(ShareRowsTest, ARowMadeBeforeAViewJoinedIsLeftAlone) {
    AppendRows(1);  // one geometry slot only
    LXInstance* s = AddView(10);
    ShareNewRow(owner_, 0, bufferPrimary);
    // The buffer is still mirrored, but the row keeps its single slot: none is added for the late
    // view.
    EXPECT_EQ(1, Table(s)->primaryBuffer->rowCount);
    EXPECT_EQ(1, RowHeaderOf(Table(owner_)->primaryBuffer->rows[0])->geometryCount);
}

// A row counts when the context is there, the nested flag is set, query mode is off and the row is
// new. Rows 0 and 1 come too early, 2 and 3 count, the second column of row 2 does not, and row 4
// falls in query mode: 2 counted of 5.
TEST(NestedRowCounter, ANestedChildCountsTheRowsItReceivesOutsideQueryMode) {
    LXInstance* child = MakeReport({{itemLong}, {itemLong}});
    ASSERT_EQ(1, RunWindowlessSetup(child));
    LXDataBuffer* p = Table(child)->primaryBuffer;
    ASSERT_EQ(1, p->PutItem(0, 1, NewLong(child, 1)));  // not nested yet: nothing to count
    child->nestedContext = static_cast<NestedReportContext*>(shPoolAllocZero(child->pool, sizeof(NestedReportContext)));
    ASSERT_EQ(1, p->PutItem(1, 1, NewLong(child, 1)));
    EXPECT_EQ(0, child->nestedContext->rowCount);  // a context without the nested-child bit
    child->flags3 |= lxFlag3NestedInstance;
    ASSERT_EQ(1, p->PutItem(2, 1, NewLong(child, 1)));
    ASSERT_EQ(1, p->PutItem(2, 2, NewLong(child, 2)));  // same row: no new row
    ASSERT_EQ(1, p->PutItem(3, 1, nullptr));
    EXPECT_EQ(2, child->nestedContext->rowCount);
    child->SetFlag2(lxFlag2QueryMode, true);
    ASSERT_EQ(1, p->PutItem(4, 1, nullptr));
    EXPECT_EQ(2, child->nestedContext->rowCount);
    EXPECT_EQ(5, p->rowCount);
    DestroyRuntime(child);
}

}  // namespace

namespace {

TEST_F(ShareRowsTest, ARowAllocatedIntoAnArrayIsStoredAndToldToTheViews) {
    LXInstance* s = AddView(10);
    LXFilterBuffer* filter = Table(owner_)->filterBuffer;
    // AllocRowInBuffer is given the bare array, so room for entries 0 and 1 has to be there first.
    ASSERT_TRUE(filter->Grow(4));
    filter->rowCount = 2;  // the caller counts the rows it makes
    ItemSlot* first = AllocRowInBuffer(owner_, filter->rows, 0);
    ItemSlot* second = AllocRowInBuffer(owner_, filter->rows, 1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first, filter->rows[0]);
    EXPECT_EQ(second, filter->rows[1]);
    EXPECT_EQ(2, Table(s)->filterBuffer->rowCount);
    EXPECT_EQ(filter->rows, Table(s)->filterBuffer->rows);
    ASSERT_NE(nullptr, RowGeometryOf(second, 1));
    EXPECT_EQ(s, RowGeometryOf(second, 1)->owner);
    EXPECT_EQ(0, RowGeometryOf(second, 1)->y);  // filtered rows have no place in the view
}

}  // namespace

namespace {

TEST_F(ShareRowsTest, SharingAndBufferAccessors) {
    EXPECT_FALSE(HasSharers(Table(owner_)));
    LXInstance* s = AddView(10);
    EXPECT_TRUE(HasSharers(Table(owner_)));
    EXPECT_FALSE(SharesOtherData(Table(owner_)));
    EXPECT_TRUE(SharesOtherData(Table(s)));
    EXPECT_FALSE(HasSharers(nullptr));
    EXPECT_FALSE(SharesOtherData(nullptr));

    AppendRows(3);
    TableData* t = Table(owner_);
    t->filterBuffer->AppendRow(t->primaryBuffer->rows[2]);
    t->primaryBuffer->RemoveRowAt(2);
    EXPECT_EQ(1, FilteredRowCount(t));
    EXPECT_EQ(0, DeletedRowCount(t));
    DecrementRowCount(t, bufferPrimary);
    EXPECT_EQ(1, GetRowCount(t, bufferPrimary));
    // DecrementRowCount took the count from 2 to 1 without removing a row; the count is put back
    // so that the teardown finds both.
    SetRowCount(t, bufferPrimary, 2);
    LXFilterBuffer* filter = t->filterBuffer;
    t->filterBuffer = nullptr;  // a missing buffer counts no rows
    EXPECT_EQ(0, FilteredRowCount(t));
    t->filterBuffer = filter;
}

}  // namespace
