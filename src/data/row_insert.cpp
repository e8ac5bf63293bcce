/*
 * Builds new rows and puts them into a report's primary, delete or filter buffer. A row is first
 * stored in the slot after the last counted one, then counted, given its columns' initial values
 * and marked new, and only then moved to the requested position. Rows prepared by a caller join at
 * the counting step and keep the values they came with. The worker wraps this for a whole report:
 * it switches to the report that owns the data, then brings the current row, blob rows, aggregates
 * and display into line. Failures come back as -1 for a row and as null for a value.
 */
#include "data/row_insert.h"
#include "data/prepared_rows.h"
#include "data/changed_rows.h"

#include <cstring>
#include <string>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/item_store.h"
#include "data/row_states.h"
#include "data/share_data.h"
#include "data/share_rows.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "data/row_show.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"

namespace {

// Either spelling matches, and case is ignored, so "TODAY" and "set to today" both count.
bool IsKeyword(std::u16string_view text, const char16_t* shortForm, const char16_t* longForm) {
    return text16::EqualNoCase(text, shortForm) || text16::EqualNoCase(text, longForm);
}

// Copies the bytes of v into a new value block, so T has to be the type in which the column's
// items are stored: float for itemReal, int32_t for itemLong. Null when no block could be had.
template <typename T>
void* FixedValue(LXInstance* instance, const T& v) {
    void* value = NewItemValue(instance, sizeof(T));
    if (value != nullptr) std::memcpy(value, &v, sizeof(T));
    return value;
}

// The number a literal reads as once normalised (0 without digits).
double LiteralNumber(const char16_t* text) {
    // A copy is normalised because the call rewrites its buffer in place, and the literal belongs
    // to the column description.
    std::u16string normal(text);
    normal.push_back(0);
    shNumberTextNormalize2(normal.data());
    return text16::ToDouble(normal.c_str());
}

// Cuts the fraction toward zero, so -2.9 gives -2. The range is tested first because casting a
// double that does not fit an int32_t is undefined in C++; larger values stop at the limits, and
// NaN gives 0.
int32_t TruncatedLong(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// Reads a literal in the way the column's type needs. A type without a case here gives null, just
// as a literal that cannot be read does.
void* LiteralValue(LXInstance* instance, const ColumnDesc& column, const char16_t* text) {
    switch (column.type) {
    case itemString: return NewItemText(instance, text);
    case itemNumber: return FixedValue(instance, LiteralNumber(text));
    case itemDateTime: case itemDate: case itemTime: {
        int kind = column.type == itemDateTime ? 1 : column.type == itemDate ? 2 : 3;
        shDateTime d{};
        // Zero means success for both calls, and the second runs only when the first fails, so a
        // text is refused only after both have turned it down.
        if (shParseDateTime(&d, text, kind) != 0 && shCheckDateTime(&d, text, kind, 1) != 0) return nullptr;
        return FixedValue(instance, d);
    }
    case itemDecimal: {
        shDecimal d{};
        if (shDecimalFromTextScaled(&d, text, column.decimals) != shDecimalOk) return nullptr;
        return FixedValue(instance, d);
    }
    case itemReal: return FixedValue(instance, float(LiteralNumber(text)));
    case itemLong: return FixedValue(instance, TruncatedLong(LiteralNumber(text)));
    case itemULong: return FixedValue(instance, uint32_t(TruncatedLong(LiteralNumber(text))));
    default: return nullptr;
    }
}

}  // namespace

// Slots 1 to slotCount - 1 are columns. The description comes from the table that owns the items,
// which for a report showing another's data is not its own.
void* InitialItemValue(LXInstance* instance, int column) {
    TableData* table = ItemOwnerTable(instance);
    if (table == nullptr || column < 1 || column >= table->slotCount) return nullptr;
    const ColumnDesc& desc = table->columns[column];
    if (desc.compute != nullptr || desc.initial == nullptr || instance->Flag2(lxFlag2QueryMode)) return nullptr;
    std::u16string_view text(desc.initial);
    bool isString = desc.type == itemString;
    // Keywords are tested before literals, so a text column whose initial text is "null" gets a
    // null item and not that word.
    if (IsKeyword(text, u"null", u"Set To Null")) return nullptr;
    if (IsKeyword(text, u"spaces", u"Fill With Spaces")) {
        // Without this exit a number column would go on to the literal branch and store 0, because
        // a text without digits reads as 0.
        if (!isString) return nullptr;
        // One less than the width: a width of 5 gives four blanks, and a width of 0 or 1 gives an
        // empty text.
        std::u16string blanks(size_t(desc.width > 1 ? desc.width - 1 : 0), u' ');
        return NewItemText(instance, blanks.c_str());
    }
    if (IsKeyword(text, u"empty", u"Set To Empty String")) return isString ? NewItemText(instance, u"") : nullptr;
    if (IsKeyword(text, u"today", u"Set To Today")) {
        if (desc.type != itemDateTime && desc.type != itemDate && desc.type != itemTime) return nullptr;
        shDateTime now{};
        shDateTimeInit(&now);
        // Only itemDateTime keeps both halves; a date column drops the time part and a time column
        // the date part.
        if (desc.type == itemDate) shDateTimeSetTimeNull(&now);
        if (desc.type == itemTime) shDateTimeSetDateNull(&now);
        return FixedValue(instance, now);
    }
    return LiteralValue(instance, desc, desc.initial);
}

namespace {

// Counts a row just stored at the end of a buffer as a new row: the views
// learn of it, it takes its columns' initial values when asked, and it is
// marked new and changed.
int32_t CountNewRow(LXInstance* instance, LXDataBuffer* buffer, int code, ItemSlot* row, bool initialValues) {
    TableData* table = instance->tableData;
    // The count before the increment is the new row's 0-based index, since the row already sits in
    // that slot.
    int32_t index = buffer->rowCount;
    ++buffer->rowCount;
    ShareNewRow(instance, index, code);  // the views learn of the row now that it is counted
    if (initialValues) {
        int mode = ItemOwnerTable(instance)->itemStoreMode;
        for (int c = 1; c < table->slotCount; ++c) {
            // A null initial value is not stored; the slot stays as the row's allocation left it.
            if (void* value = InitialItemValue(instance, c)) StoreItem(instance, mode, row, c, value);
        }
    }
    RowMarkNew(row);
    NoteRowChanged(table, row, code, index);
    NoteRowStateChange(table, row);
    SetTableFlag(table, tableFlagRowsChanged, true);
    ++table->dataGeneration;
    return index;
}

// The buffer of a code with room for one more row; null when memory ran out.
LXDataBuffer* BufferWithRoom(TableData* table, int code) {
    LXDataBuffer* buffer = GetBuffer(table, code);
    if (buffer == nullptr) return nullptr;
    if (buffer->rows == nullptr) buffer->AllocRowArray();
    if (buffer->rows == nullptr) return nullptr;
    // Grows while one slot is still free: with a capacity of 100, the row that follows 99 others
    // already triggers it.
    if (buffer->rowCount + 1 >= buffer->capacity && !buffer->GrowDefault()) return nullptr;
    return buffer;
}

}  // namespace

int32_t AppendInitialRow(LXInstance* instance, int code) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return -1;
    if (code != bufferDelete && code != bufferFilter) code = bufferPrimary;
    LXDataBuffer* buffer = BufferWithRoom(table, code);
    if (buffer == nullptr) return -1;
    // The row is placed beyond the counted rows, so when allocation fails the buffer still has its
    // old count and nothing needs undoing.
    ItemSlot* row = AllocRowInBuffer(instance, buffer->rows, buffer->rowCount);
    if (row == nullptr) return -1;
    return CountNewRow(instance, buffer, code, row, true);
}

// On -1 the row has not been placed, so it is still the caller's. After success it belongs to the
// primary buffer.
int32_t AppendPreparedRow(LXInstance* instance, ItemSlot* row) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* buffer = table != nullptr ? BufferWithRoom(table, bufferPrimary) : nullptr;
    if (buffer == nullptr || row == nullptr) return -1;
    PlaceRowInBuffer(instance, buffer->rows, buffer->rowCount, row);
    return CountNewRow(instance, buffer, bufferPrimary, row, false);
}

int32_t InsertInitialRowAt(LXInstance* instance, int32_t position, int code, int32_t height) {
    int32_t index = AppendInitialRow(instance, code);
    if (index < 0) return -1;
    LXDataBuffer* buffer = GetBuffer(instance->tableData, code != bufferDelete && code != bufferFilter ? 0 : code);
    // index is the new row's 0-based place and so also the number of rows before it. With three
    // old rows it is 3: position 3 moves the new row before the third, while position 4 leaves it
    // last.
    if (position > 0 && position <= index && buffer->rowCount > 1) {
        return buffer->InsertRowAt(position, buffer->rows[index], height);
    }
    return index;
}

int32_t InsertRowWorker(LXInstance* instance, int32_t position, int code) {
    // A report that shows another's data inserts into the owner's rows.
    if (instance != nullptr && instance->tableData != nullptr) instance = ItemOwnerInstance(instance);
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return -1;
    if (table->instance == nullptr) table->instance = instance;
    bool primary = code != bufferDelete && code != bufferFilter;
    int32_t height = primary ? RowDetailHeightPixels(instance) : 0;
    // Measured before the insert, because the step that moves the following parts down needs the
    // old end to compare with.
    const int32_t endBefore = primary ? LaidOutRowsEnd(instance) : -1;
    int32_t index = InsertInitialRowAt(instance, position, code, height);
    if (index < 0) return -1;
    if (primary) {
        // The summary and what follows move down with the rows.
        FollowLaidOutRowsEnd(instance, endBefore);
        // The current row stays on the same row.
        if (table->currentRow >= 0 && index <= table->currentRow &&
            index < GetRowCount(table, bufferPrimary) - 1) {
            // With row 4 current and a row inserted at 2, the same row is now number 5.
            ++table->currentRow;
        }
        RenumberBlobRows(table, table->primaryBuffer);
        RecalcAggregates(instance);
        // A row inserted above the rows shown moves them all.
        const int32_t first = table->firstVisibleRow;
        ShowChangedRows(instance, index, nullptr, first >= 0 && index < first);
    }
    // Done for all three buffers, unlike the steps above, which concern the primary buffer alone.
    ResyncSharedViews(instance);
    return index + 1;
}
