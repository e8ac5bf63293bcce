/*
 * Reads and writes single items, and the status of items and rows, addressed by buffer, 1-based
 * row and 1-based column. Check validates the address, and ItemRead borrows an item for the length
 * of one read. The typed setters convert a host value to the column's type in a new block and hand
 * it to Store, which puts it in the buffer and, for the primary buffer, refreshes what depends on
 * it. SetItemByType picks the setter by type and then raises an event; SetHostItem and
 * SetItemFromText put range checks or text parsing in front of it.
 */
#include "data/items.h"
#include "data/entry.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "core/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"
#include "platform/shr/pool.h"

namespace {

// Column, buffer and row checks in that order; 0 when all pass.
int Check(LXInstance* instance, int buffer, int32_t row, int column, LXDataBuffer** out) {
    // The order decides the answer when several things are wrong: a bad column gives -2 even if
    // the row is bad too. No table or buffer gives -5 and a bad row -1, and out is written only on
    // success.
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    // The buffer number is tested before GetBuffer is called, so it gets only 0 to 2.
    LXDataBuffer* b = (buffer >= 0 && buffer <= 2) ? GetBuffer(table, buffer) : nullptr;
    if (b == nullptr) return -5;
    // Rows count from 1 here, so an empty buffer refuses each row number.
    if (row < 1 || row > b->rowCount) return -1;
    *out = b;
    return 0;
}

int TypeOf(LXInstance* instance, int column) {
    // The column is not tested here, so callers must have range-checked it first.
    return instance->tableData->columns[column].type;
}

// An item read for the time of one operation.
struct ItemRead {
    LXDataBuffer* b;
    // This row is 0-based, unlike the row parameters of the public functions, which pass row - 1.
    int32_t row;
    int column;
    // Nonzero asks for the value saved before the item was changed, where the row has one.
    int original;
    void* value;
    ItemRead(LXDataBuffer* b, int32_t row, int column, int original)
        : b(b), row(row), column(column), original(original),
          value(b->GetItemOrOriginal(row, column, original)) {}
    ~ItemRead() {
        // A saved original is the row's own block, not a fetched copy.
        if (!(original != 0 && RowOriginalSaved(b->rows[row], column))) b->ReleaseItemCopy(row, column, value);
    }
    // A copy would give the same item back twice, once from each destructor.
    ItemRead(const ItemRead&) = delete;
    ItemRead& operator=(const ItemRead&) = delete;
};

// Floating point to a 32-bit integer: truncated toward zero, clamped to the
// type's range (NaN gives 0).
int32_t ToLong(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because converting a double outside the integer's
    // range is undefined. 2.9 becomes 2, -2.9 becomes -2 and 3e9 becomes 2147483647.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}
// Values at or below -1 pass through the signed conversion and wrap: -1.5 becomes -1 and then
// 4294967295. Values between -1 and 0, and NaN, give 0, and values past the range give the largest
// unsigned value.
uint32_t ToULong(double v) {
    if (std::isnan(v) || v <= 0) return v <= -1.0 ? uint32_t(ToLong(v)) : 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    return uint32_t(v);
}

template <class T>
void* NewValue(LXInstance* instance, const T& v) {
    // The block has exactly the size of T, so T must be the type that the column stores. Null
    // means that no memory was left.
    void* p = NewItemValue(instance, sizeof(T));
    if (p != nullptr) std::memcpy(p, &v, sizeof(T));
    return p;
}

// The callers have run Check, so the buffer exists and the row is in range. The value block is
// neither copied nor freed here but handed to SetItem; null stores a null item.
int Store(LXInstance* instance, int buffer, int32_t row, int column, void* value) {
    LXDataBuffer* b = GetBuffer(instance->tableData, buffer);
    b->SetItem(row - 1, column, value);
    if (buffer == bufferPrimary) {
        // The objects that show the column repaint; aggregates and groups
        // follow the new value.
        if (ColumnDependency** list = ColumnDependents(instance, column))
            RefreshColumnDependents(instance, *list, row - 1);
        // Regrouping comes after SetItem, so that it works on the new value. The other buffers
        // skip both steps.
        RegroupAndRefresh(instance);
    }
    return 0;
}

// A number given as double into the column's type; null when the type does
// not take numbers.
void* NumberFor(LXInstance* instance, int type, double v, const shDecimal* fromDecimal) {
    // The decimal counts only for a decimal column; the other types are made from v. A caller that
    // passes a decimal with 0 for v must therefore know that the column is a decimal one.
    switch (type) {
    case 2: return NewValue(instance, v);
    case 10: {
        shDecimal d;
        if (fromDecimal != nullptr) d = *fromDecimal;
        else shDecimalFromDouble(&d, v);
        return NewValue(instance, d);
    }
    case 11: return NewValue(instance, float(v));
    case 12: return NewValue(instance, ToLong(v));
    case 13: return NewValue(instance, ToULong(v));
    default: return nullptr;
    }
}

bool TakesNumbers(int type) {
    // These are the types NumberFor has a case for. The two must change together, because
    // SetNumber takes a null from NumberFor as lack of memory.
    return type == 2 || (type >= 10 && type <= 13);
}

}  // namespace

int GetColumnType(LXInstance* instance, int column) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // A missing table answers -2 as well, so a negative result means that there is no such column,
    // for whatever reason.
    if (table == nullptr || column < 1 || column >= table->slotCount) return -2;
    return table->columns[column].type;
}

// There are two ways to receive the text. With length 0 and a pool, a block is allocated and *text
// is set to it; otherwise *text is the caller's buffer of length units. In a buffer of 5, "abc" is
// followed by two zeros; in a buffer of 3 it fills the buffer and has no terminator.
int GetItemString(LXInstance* instance, int buffer, int32_t row, int column, char16_t** text, int original,
                  int32_t length, int32_t* lengthOut, shPool* pool, shPoolOwner* owner) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return -5;
    // Column 0 is no column of the host's either: the same answer as every
    // other getter gives it.
    if (column < 1 || column >= table->slotCount) return -2;
    int type = TypeOf(instance, column);
    // The type is tested before the row, so a column that cannot give text answers -4 even for a
    // row out of range.
    if (!((type >= 1 && type <= 6) || (type >= 10 && type <= 13))) return -4;
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    ItemRead item(b, row - 1, column, original);
    if (item.value == nullptr) {
        // In the caller's own buffer a null item leaves an empty text. In the allocating form
        // *text becomes null, so no stale pointer remains.
        if (length != 0 || pool == nullptr) {
            if (*text != nullptr && length > 0) (*text)[0] = 0;
        } else {
            *text = nullptr;
        }
        return lxNullValue;
    }
    // Text items are taken as they are. The others get the instance's default format, not the
    // display format of the column's object.
    std::u16string s = (type == 1 || type == 6) ? std::u16string(static_cast<const char16_t*>(item.value))
                                                : FormatItemValue(instance, item.value, type, nullptr, false);
    if (length == 0 && pool != nullptr) {
        *text = static_cast<char16_t*>(shPoolAlloc(pool, (s.size() + 1) * 2, owner));
        if (*text == nullptr) return -5;
        // The reported length includes the terminator: "abc" gives 4. Setting it here also makes
        // the copy below fill the whole new block.
        length = int32_t(s.size() + 1);
        if (lengthOut != nullptr) *lengthOut = length;
    }
    if (*text == nullptr || length <= 0) return 0;
    // Bounded copy: padded with zeros, cut without a terminator.
    for (int32_t i = 0; i < length; ++i) (*text)[i] = size_t(i) < s.size() ? s[size_t(i)] : 0;
    return 0;
}

int GetItemTyped(LXInstance* instance, int buffer, int type, int32_t row, int column, void* out, int original) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    if (type != 2 && type != 3 && type != 10) return 0;
    int ct = TypeOf(instance, column);
    ItemRead item(b, row - 1, column, original);
    const void* v = item.value;
    if (type == 3) {
        // Date and time columns may be read as date-times too. The 12 bytes are copied with their
        // null marks, so the caller sees which part is missing.
        if (ct < 3 || ct > 5) return -4;
        if (v == nullptr) return lxNullValue;
        std::memcpy(out, v, 12);
        return 0;
    }
    // The type test precedes the null test, so a null item in a string column answers -4 and not
    // lxNullValue.
    if (!TakesNumbers(ct)) return -4;
    if (v == nullptr) return lxNullValue;
    if (type == 2) {
        double d = 0;
        switch (ct) {
        case 2: std::memcpy(&d, v, 8); break;
        case 10:
            // A decimal can be marked null inside its own block although the item pointer is set.
            // A double has no such mark, so the answer has to carry it.
            if (shDecimalIsNull(*static_cast<const shDecimal*>(v))) return lxNullValue;
            d = shDecimalToDouble(*static_cast<const shDecimal*>(v));
            break;
        case 11: d = *static_cast<const float*>(v); break;
        case 12: d = *static_cast<const int32_t*>(v); break;
        case 13: d = *static_cast<const uint32_t*>(v); break;
        }
        std::memcpy(out, &d, 8);
        return 0;
    }
    shDecimal d;
    switch (ct) {
    // Each source type has its own conversion, so integers and floats do not take a detour through
    // double. A decimal item is copied whole.
    case 2: shDecimalFromDouble(&d, *static_cast<const double*>(v)); break;
    case 10: std::memcpy(&d, v, 16); break;
    case 11: shDecimalFromReal(&d, *static_cast<const float*>(v)); break;
    case 12: shDecimalFromLong(&d, *static_cast<const int32_t*>(v)); break;
    case 13: shDecimalFromULong(&d, *static_cast<const uint32_t*>(v)); break;
    }
    std::memcpy(out, &d, 16);
    return 0;
}

int GetItemLength(LXInstance* instance, int buffer, int32_t row, int column, int original) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    // Only text items are fetched and measured, in units without the terminator. The other types
    // answer their fixed size from the column type alone, so a null number still has a length,
    // while a null text gives 0.
    switch (TypeOf(instance, column)) {
    case 1:
    case 6: {
        ItemRead item(b, row - 1, column, original);
        return item.value == nullptr ? 0 : int(std::char_traits<char16_t>::length(static_cast<const char16_t*>(item.value)));
    }
    case 2: return 8;
    case 3: case 4: case 5: return 12;
    case 10: return 16;
    case 11: case 12: case 13: return 4;
    default: return -2;
    }
}

int IsItemNull(LXInstance* instance, int buffer, int32_t row, int column, int original, int* out) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    // Only the pointer is tested, so an empty string counts as a value and not as null.
    ItemRead item(b, row - 1, column, original);
    *out = item.value == nullptr ? 1 : 0;
    return 0;
}

int SetItemString(LXInstance* instance, int buffer, int32_t row, int column, const char16_t* value) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    int type = TypeOf(instance, column);
    // In query mode the items are criteria texts, so columns of other types accept a string as
    // well.
    if (type != 1 && type != 6 && !instance->Flag2(lxFlag2QueryMode)) return -4;
    void* v = nullptr;
    // A null value skips the allocation and stores a null item. When the allocation fails, the old
    // item stays in place.
    if (value != nullptr && (v = NewItemText(instance, value)) == nullptr) return -5;
    return Store(instance, buffer, row, column, v);
}

namespace {

// The shared path of the double, float and integer setters. isNull overrides both v and dec, and
// dec is set only by callers that found a decimal column.
int SetNumber(LXInstance* instance, int buffer, int32_t row, int column, bool isNull, double v,
              const shDecimal* dec) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    int type = TypeOf(instance, column);
    if (!TakesNumbers(type)) return -4;
    void* value = nullptr;
    // The type has passed TakesNumbers, so a null from NumberFor can only mean that memory ran
    // out.
    if (!isNull && (value = NumberFor(instance, type, v, dec)) == nullptr) return -5;
    return Store(instance, buffer, row, column, value);
}

}  // namespace

int SetItemDouble(LXInstance* instance, int buffer, int32_t row, int column, const double* value) {
    // A null pointer means that the item is set to null, so the value is read only when there is
    // one.
    return SetNumber(instance, buffer, row, column, value == nullptr, value ? *value : 0, nullptr);
}

int SetItemReal(LXInstance* instance, int buffer, int32_t row, int column, const float* value) {
    // For a decimal column the float is converted directly, not through a double, where 0.1f turns
    // into 0.100000001490116. A bad column gives a negative type here, fails the comparison and
    // gets its error from SetNumber.
    if (value != nullptr && GetColumnType(instance, column) == 10) {
        shDecimal d;
        shDecimalFromReal(&d, *value);
        return SetNumber(instance, buffer, row, column, false, 0, &d);
    }
    return SetNumber(instance, buffer, row, column, value == nullptr, value ? double(*value) : 0, nullptr);
}

int SetItemLong(LXInstance* instance, int buffer, int32_t row, int column, const int32_t* value) {
    if (value != nullptr && GetColumnType(instance, column) == 10) {
        shDecimal d;
        shDecimalFromLong(&d, *value);
        return SetNumber(instance, buffer, row, column, false, 0, &d);
    }
    // A double holds the integer exactly, so only the column's type can change it: -1 written to
    // an unsigned column becomes 4294967295 through ToULong.
    return SetNumber(instance, buffer, row, column, value == nullptr, value ? double(*value) : 0, nullptr);
}

int SetItemULong(LXInstance* instance, int buffer, int32_t row, int column, const uint32_t* value) {
    if (value != nullptr && GetColumnType(instance, column) == 10) {
        shDecimal d;
        shDecimalFromULong(&d, *value);
        return SetNumber(instance, buffer, row, column, false, 0, &d);
    }
    // In a long column a value past its range is clamped by ToLong: 4000000000 is stored as
    // 2147483647.
    return SetNumber(instance, buffer, row, column, value == nullptr, value ? double(*value) : 0, nullptr);
}

// This does not go through SetNumber with a double, which could lose digits. Each column type gets
// its own conversion from the decimal.
int SetItemDecimal(LXInstance* instance, int buffer, int32_t row, int column, const shDecimal* value) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    int type = TypeOf(instance, column);
    if (!TakesNumbers(type)) return -4;
    if (value == nullptr) return Store(instance, buffer, row, column, nullptr);
    void* v = nullptr;
    switch (type) {
    case 2: v = NewValue(instance, shDecimalToDouble(*value)); break;
    case 10: {
        shDecimal d{};
        // The value is rounded to the decimals the column keeps: with 2 decimals, 12.3456 is
        // stored as 12.35.
        shDecimalRound(&d, *value, instance->tableData->columns[column].decimals);
        v = NewValue(instance, d);
        break;
    }
    case 11: v = NewValue(instance, shDecimalToReal(*value)); break;
    case 12: {
        int32_t l = 0;
        shDecimalToLong(*value, &l);
        v = NewValue(instance, l);
        break;
    }
    case 13: {
        uint32_t u = 0;
        shDecimalToULong(*value, &u);
        v = NewValue(instance, u);
        break;
    }
    }
    // TakesNumbers has limited the type to the cases above, so null here means a failed
    // allocation.
    if (v == nullptr) return -5;
    return Store(instance, buffer, row, column, v);
}

int SetItemDateTime(LXInstance* instance, int buffer, int32_t row, int column, const shDateTime* value) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    int type = TypeOf(instance, column);
    if (type < 3 || type > 5) return -4;
    if (value == nullptr) return Store(instance, buffer, row, column, nullptr);
    // The parts are adjusted in a copy, as the caller's value must stay unchanged.
    shDateTime d = *value;
    // A date column marks its time as null and a time column marks its date as null, whatever the
    // caller passed. In a datetime column a missing time becomes midnight, so 2024-01-05 without a
    // time is stored with 00:00:00.
    if (type == 4) {
        d.hour = shTimeNullHour;
    } else if (type == 5) {
        d.year = shDateNullYear;
    } else if (d.hour == shTimeNullHour) {
        d.hour = d.minute = d.second = 0;
        d.fraction = 0;
    }
    void* v = NewValue(instance, d);
    if (v == nullptr) return -5;
    return Store(instance, buffer, row, column, v);
}

namespace {

// The type describes what value points to, not the column. The setter chosen casts value
// accordingly, then looks at the column's own type and converts or answers -4.
int Dispatch(LXInstance* instance, int buffer, int type, int32_t row, int column, const void* value) {
    switch (type) {
    case 1: return SetItemString(instance, buffer, row, column, static_cast<const char16_t*>(value));
    case 2: return SetItemDouble(instance, buffer, row, column, static_cast<const double*>(value));
    case 3: case 4: case 5: return SetItemDateTime(instance, buffer, row, column, static_cast<const shDateTime*>(value));
    case 10: return SetItemDecimal(instance, buffer, row, column, static_cast<const shDecimal*>(value));
    case 11: return SetItemReal(instance, buffer, row, column, static_cast<const float*>(value));
    case 12: return SetItemLong(instance, buffer, row, column, static_cast<const int32_t*>(value));
    case 13: return SetItemULong(instance, buffer, row, column, static_cast<const uint32_t*>(value));
    default: return -4;  // no setter takes the type: nothing is stored, and the caller hears so
    }
}

}  // namespace

int SetItemByType(LXInstance* instance, int buffer, int type, int32_t row, int column, const void* value) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    // The setters check the address again. Checking here first makes a bad row or column win over
    // a type that no setter takes.
    if (rc == 0) rc = Dispatch(instance, buffer, type, row, column, value);
    // The event is raised after a failure too, not just after a store. The arguments are the
    // 1-based row and column and must be set before the owner is notified.
    if (instance != nullptr) {
        SetEventArgs(instance, {intptr_t(row), intptr_t(column)});
        NotifyOwner(instance, evItemSetByType);
    }
    return rc;
}

namespace {

// Whether a date part names a day of the calendar (years 1-32767).
bool DateExists(const shDateTime& d) {
    // A null date is accepted because a value may carry a time alone.
    if (shDateIsNull(d)) return true;
    int year = d.year + 1900;
    // The month is tested before shDaysInMonth is called with it. Year 124, month 1 and day 30
    // fail, since February 2024 has 29 days.
    return year >= 1 && d.month <= 11 && d.day >= 1 && d.day <= shDaysInMonth(year, d.month);
}

bool TimeExists(const shDateTime& d) {
    if (shTimeIsNull(d)) return true;
    // The fraction counts millionths of a second, so 999999 is its last valid value.
    return d.hour <= 23 && d.minute <= 59 && d.second <= 59 && d.fraction >= 0 && d.fraction <= 999999;
}

}  // namespace

bool TextFitsColumn(LXInstance* instance, int column, const char16_t* text) {
    // Null has no length, and in query mode the text is a criterion rather than a value of the
    // column, so neither is measured.
    if (text == nullptr || instance->Flag2(lxFlag2QueryMode)) return true;
    const TableData* table = ItemOwnerTable(instance);
    if (table == nullptr || column < 1 || column >= table->slotCount || table->columns[column].type != itemString)
        return true;
    int32_t width = table->columns[column].width;
    // The width includes one place for the terminator: a width of 11 takes texts of up to 10. A
    // width of 1 or less sets no limit.
    return width <= 1 || text16::Length(text) <= size_t(width - 1);
}

int SetHostItem(LXInstance* instance, int buffer, int type, int32_t row, int column, const void* value) {
    int columnType = GetColumnType(instance, column);
    // With a bad column the checks are skipped, so that SetItemByType gives the proper error. A
    // value refused below never reaches SetItemByType, so no event is raised for it.
    if (columnType >= 0 && value != nullptr) {
        bool possible = true;
        if (type == 1) {
            possible = TextFitsColumn(instance, column, static_cast<const char16_t*>(value));
        } else if (type >= 3 && type <= 5) {
            // The parts the column keeps: a date column drops the time, a
            // time column the date.
            const auto& d = *static_cast<const shDateTime*>(value);
            possible = (columnType == itemTime || DateExists(d)) && (columnType == itemDate || TimeExists(d));
        } else if (type == 10) {
            // A decimal with more than 28 places is refused before a setter rounds or converts it.
            possible = static_cast<const shDecimal*>(value)->scale <= 28;
        }
        if (!possible) return -4;
    }
    return SetItemByType(instance, buffer, type, row, column, value);
}

int SetItemNull(LXInstance* instance, int buffer, int type, int32_t row, int column) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    // The type still matters for a null: it selects the setter, which answers -4 when the column
    // does not fit. Unlike SetItemByType, this raises no event.
    return Dispatch(instance, buffer, type, row, column, nullptr);
}

int GetItemStatus(LXInstance* instance, int buffer, int32_t row, int column) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    ItemSlot* r = b->rows[row - 1];
    uint16_t status = RowHeaderOf(r)->status;
    // In a row that is not new, an item counts as modified when its earlier value has been saved.
    if (!(status & rowStatusNew)) return RowOriginalSaved(r, column) ? 1 : 0;
    // A new row is judged without saved values: its items count as modified when the row is marked
    // so and the item's slot is not empty.
    return (status & rowStatusModified) && r[column] != 0 ? 1 : 0;
}

int GetRowStatus(LXInstance* instance, int buffer, int32_t row) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // Check needs a column, which a row status has not, so the table, buffer and row tests are
    // repeated here with the same codes.
    LXDataBuffer* b = table != nullptr && buffer >= 0 && buffer <= 2 ? GetBuffer(table, buffer) : nullptr;
    if (b == nullptr) return -5;
    if (row < 1 || row > b->rowCount) return -1;
    uint16_t status = RowHeaderOf(b->rows[row - 1])->status;
    // The answer adds 2 for new and 1 for modified, so 3 is a new row that has been changed.
    // SetRowStatus takes the same four codes.
    return ((status & rowStatusNew) ? 2 : 0) | ((status & rowStatusModified) ? 1 : 0);
}

int SetItemStatus(LXInstance* instance, int buffer, int32_t row, int column, int status) {
    LXDataBuffer* b = nullptr;
    int rc = Check(instance, buffer, row, column, &b);
    if (rc != 0) return rc;
    TableData* table = instance->tableData;
    int32_t i = row - 1;
    ItemSlot* r = b->rows[i];
    // Marking an item as modified saves its current value as the original; the item itself does
    // not change.
    if (status == 1) {
        if (RowOriginalSaved(r, column)) return 0;
        // The block of saved values has to exist before the slot in it can be filled below. A
        // failure here leaves the row's status untouched.
        if (!RowHasOriginals(r) && !b->CreateOriginalValues(i)) return -5;
        // Blob and OLE items have no copyable original: a null one stands in.
        void* current = b->GetItem(i, column);
        void* copy = current != nullptr ? CopyItemValue(instance, TypeOf(instance, column), current) : nullptr;
        // The item is given back only after CopyItemValue has made the block that the row will
        // keep.
        b->ReleaseItemCopy(i, column, current);
        RowOriginalsOf(r)[column] = reinterpret_cast<ItemSlot>(copy);
        SetRowStatusBit(table, r, rowStatusModified, true);
        return 0;
    }
    if (status != 0) return -5;
    if (!RowOriginalSaved(r, column)) return 0;
    // The item keeps its current value; only the saved one is dropped, so the change can no longer
    // be told from the row.
    b->ClearOriginalValue(i, column);
    if (table->columns[column].flags & colFlagKey) SetRowStatusBit(table, r, rowStatusKeyChanged, false);
    bool any = false;
    // The row stays modified as long as another column still has a saved value. Only when the last
    // one is gone are the mark cleared and the whole block freed.
    for (int c = 1; c < table->slotCount; ++c) any = any || RowOriginalSaved(r, c);
    if (!any) {
        SetRowStatusBit(table, r, rowStatusModified, false);
        b->FreeOriginalValues(i);
    }
    return 0;
}

int SetRowStatus(LXInstance* instance, int buffer, int32_t row, int status) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* b = table != nullptr && buffer >= 0 && buffer <= 2 ? GetBuffer(table, buffer) : nullptr;
    if (b == nullptr) return -5;
    if (row < 1 || row > b->rowCount) return -1;
    ItemSlot* r = b->rows[row - 1];
    switch (status) {
    case 0:
        SetRowStatusBit(table, r, rowStatusModified, false);
        SetRowStatusBit(table, r, rowStatusKeyChanged, false);
        // Dropping the saved values makes GetItemStatus answer 0 for the items of a row that is
        // not new.
        if (RowHasOriginals(r)) b->FreeOriginalValues(row - 1);
        return 0;
    case 1:
        SetRowStatusBit(table, r, rowStatusModified, true);
        SetRowStatusBit(table, r, rowStatusNew, false);
        return 0;
    case 2:
        SetRowStatusBit(table, r, rowStatusNew, true);
        // Setting the new mark drops the key-changed mark, here and in the next case.
        SetRowStatusBit(table, r, rowStatusKeyChanged, false);
        return 0;
    case 3:
        SetRowStatusBit(table, r, rowStatusModified, true);
        SetRowStatusBit(table, r, rowStatusNew, true);
        SetRowStatusBit(table, r, rowStatusKeyChanged, false);
        return 0;
    default:
        return -5;
    }
}

namespace {

// The text without surrounding blanks, with "." as decimal separator; false
// when it is no number in either form.
bool NeutralNumberText(const char16_t* text, std::u16string* out) {
    std::u16string s(text);
    size_t first = 0;
    while (first < s.size() && text16::IsSpace(s[first])) ++first;
    // A text of blanks alone ends up empty, because the second scan stops at first.
    size_t last = s.size();
    while (last > first && text16::IsSpace(s[last - 1])) --last;
    s = s.substr(first, last - first);
    // The neutral form is tried first, so a text that is a number in both readings keeps the
    // neutral one. Only the other form needs its separators rewritten.
    if (shIsNumberTextNeutral(s.c_str())) {
        *out = s;
        return true;
    }
    if (!shIsNumberText(s.c_str())) return false;
    shNumberTextNormalize(s.data());
    *out = s;
    return true;
}

// Whether a number text that is a whole number past 2^53 names a double
// exactly: a double rounds such a number to another one, which would then
// be shown and written in its place. Fractions are rounded as typed.
bool DoubleHoldsWholeText(std::u16string_view text, double d) {
    // The sign and the leading zeros are skipped because the digits printed from the double have
    // neither.
    size_t i = !text.empty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    while (i < text.size() && text[i] == u'0') ++i;
    std::u16string_view digits = text.substr(i);
    for (char16_t c : digits)
        if (c < u'0' || c > u'9') return true;
    // A double gives back each whole number of up to 15 digits, so the exact comparison is needed
    // only for longer ones.
    if (digits.size() <= 15) return true;
    char exact[400];
    // Fixed notation without places prints the double's exact whole value, and 400 chars hold the
    // 309 digits of the largest one. "9007199254740993" is read as 9007199254740992, so the last
    // digit differs and the text is refused.
    auto r = std::to_chars(exact, exact + sizeof exact, std::fabs(d), std::chars_format::fixed, 0);
    if (r.ec != std::errc()) return false;
    std::string_view shown(exact, size_t(r.ptr - exact));
    if (shown.size() != digits.size()) return false;
    for (size_t k = 0; k < shown.size(); ++k)
        if (char16_t(shown[k]) != digits[k]) return false;
    return true;
}

// Whether a decimal read from a number text kept every place of the text
// that the column keeps: a decimal holds 29 digits, and a text with more
// loses its last places to rounding, a different number the column would
// then show and write.
bool DecimalKeptPlaces(std::u16string_view text, const shDecimal& d, int decimals) {
    // With an exponent the places in the text are not the places of the number, so such a text is
    // not judged here.
    if (text.find_first_of(u"eE") != std::u16string_view::npos) return true;
    size_t point = text.find(u'.');
    if (point == std::u16string_view::npos) return true;
    size_t end = point + 1;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
    while (end > point + 1 && text[end - 1] == u'0') --end;
    size_t places = end - point - 1;
    // Places beyond those the column keeps do not count; negative decimals set no such limit.
    // "1.2500" has two places after its trailing zeros are dropped, so a scale of 2 is enough.
    if (decimals >= 0 && places > size_t(decimals)) places = size_t(decimals);
    return d.scale >= places;
}

bool IsBlank(const char16_t* text) {
    for (; *text != 0; ++text) {
        if (!text16::IsSpace(*text)) return false;
    }
    // An empty text counts as blank too, which NewItemFromText turns into a null item.
    return true;
}

}  // namespace

// The answer 0 with *value null means a null item, not a failure. Otherwise the caller owns the
// new block and frees it with FreeItemValue, as SetItemFromText does.
int NewItemFromText(LXInstance* instance, int column, const char16_t* text, void** value) {
    *value = nullptr;
    TableData* table = ItemOwnerTable(instance);
    if (table == nullptr || column < 1 || column >= table->slotCount) return -2;
    const ColumnDesc& desc = table->columns[column];
    int type = desc.type;
    if (text == nullptr) return 0;
    // Text columns are served before the blank test, so an empty or blank text is stored as such
    // and does not become null.
    if (type == itemString || type == itemTimestamp) {
        *value = NewItemText(instance, text);
        return *value != nullptr ? 0 : -5;
    }
    if (type == itemBlob || type == itemOle || type == itemBoolean) return -4;
    if (IsBlank(text)) return 0;
    if (ItemIsDateType(type)) {
        int kind = type == itemDateTime ? 1 : type == itemDate ? 2 : 3;
        shDateTime d{};
        // The second reading is tried only when the first one fails, and the text is refused when
        // both do.
        if (shParseDateTime(&d, text, kind) != 0 && shCheckDateTime(&d, text, kind, 1) != 0) return -4;
        if (type == itemDate) {
            d.hour = shTimeNullHour;
            d.minute = d.second = 0;
            d.fraction = 0;
        } else if (type == itemTime) {
            // The part the column does not keep is marked null, as in SetItemDateTime, and a date
            // typed into a datetime column means midnight.
            d.year = shDateNullYear;
        } else if (d.hour == shTimeNullHour) {
            d.hour = d.minute = d.second = 0;
            d.fraction = 0;
        }
        *value = NewValue(instance, d);
        return *value != nullptr ? 0 : -5;
    }
    std::u16string number;
    if (!NeutralNumberText(text, &number)) return -4;
    switch (type) {
    case itemNumber: {
        double d = text16::ToDouble(number);
        // A whole number that the double would change is refused, so that the column does not show
        // another number than the one typed.
        if (!DoubleHoldsWholeText(number, d)) return -4;
        *value = NewValue(instance, d);
        break;
    }
    case itemReal:
        *value = NewValue(instance, float(text16::ToDouble(number)));
        break;
    case itemDecimal: {
        shDecimal d{};
        if (shDecimalFromTextScaled(&d, number.c_str(), desc.decimals) != shDecimalOk) return -4;
        if (!DecimalKeptPlaces(number, d, desc.decimals)) return -4;
        *value = NewValue(instance, d);
        break;
    }
    case itemLong:
    case itemULong: {
        shDecimal d{};
        if (shDecimalFromText(&d, number.c_str()) != shDecimalOk) return -4;
        shDecimal whole{};
        // Typed fractions are rounded to a whole number, while ToLong truncates: "2.7" gives 3
        // here, but SetItemDouble stores 2.7 in a long column as 2.
        shDecimalRound(&whole, d, 0);
        if (type == itemLong) {
            int32_t l = 0;
            // A number out of range is refused and not clamped: "3000000000" fails for a long
            // column but fits an unsigned one.
            if (shDecimalToLong(whole, &l) != shDecimalOk) return -4;
            *value = NewValue(instance, l);
        } else {
            uint32_t u = 0;
            if (shDecimalToULong(whole, &u) != shDecimalOk) return -4;
            *value = NewValue(instance, u);
        }
        break;
    }
    default:
        return -4;
    }
    // Each case that reaches this point has tried to allocate, so null means that memory ran out.
    return *value != nullptr ? 0 : -5;
}

int SetItemFromText(LXInstance* instance, int buffer, int32_t row, int column, const char16_t* text) {
    int type = GetColumnType(instance, column);
    if (type < 0) return type;
    // The length is tested before the value is made, so a refusal here leaves nothing to free.
    if (!TextFitsColumn(instance, column, text)) return -4;
    void* value = nullptr;
    int rc = NewItemFromText(instance, column, text, &value);
    if (rc != 0) return rc;
    // The parsed value already has the column's type, so that type selects the setter. Type 6 goes
    // as 1 because Dispatch has no case for it and both are text.
    rc = SetItemByType(instance, buffer, type == 6 ? 1 : type, row, column, value);
    // The setters store a block of their own, so the parsed one is still owned here and is freed
    // whether or not the store succeeded.
    if (value != nullptr) FreeItemValue(instance, value);
    return rc;
}
