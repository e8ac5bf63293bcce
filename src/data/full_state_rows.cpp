// Reading and loading the rows of an older full-state block (see
// full_state_rows.h). Layout, little-endian: for each buffer (primary,
// filter, delete) a 32-bit row count, then per row its 16-bit status and per
// carried column a flag byte (1 a value, 2 an original saved, 4 the saved
// original is not null) followed by the value and the original when
// present. A value is its stored form: text and timestamp a 32-bit count of
// UTF-16 units and the units; number 8 bytes (binary64); date-time, date and
// time 12; decimal 16; boolean 1; real, long and unsigned long 4; blob and
// OLE a 32-bit byte count and the bytes (their originals are not kept).
#include "data/full_state_rows.h"

#include <climits>
#include <cstring>
#include <string>

#include "data/blob_item.h"
#include "data/buffer.h"
#include "data/item_store.h"
#include "data/row_moves.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/byte_reader.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"

namespace {

enum : uint8_t { kHasValue = 1, kOriginalSaved = 2, kOriginalValue = 4 };

// Buffers in the order they are written.
constexpr int kBufferOrder[3] = {bufferPrimary, bufferFilter, bufferDelete};

// Status bits a row carries across.
constexpr uint16_t kStatusBits[] = {rowStatusNew, rowStatusModified, rowStatusDeleted, rowStatusKeyChanged,
                                    rowStatusProcessed};

bool IsText(int type) { return type == itemString || type == itemTimestamp; }
bool IsBlob(int type) { return type == itemBlob || type == itemOle; }

// Bytes of the stored form of a fixed-size type; 0 for text, blob and
// unknown types.
size_t FixedBytes(int type) {
    switch (type) {
    case itemNumber: return 8;
    case itemDateTime: case itemDate: case itemTime: return 12;
    case itemDecimal: return 16;
    case itemBoolean: return 1;
    case itemReal: case itemLong: case itemULong: return 4;
    default: return 0;
    }
}

// Reads one value of the type, checking it as far as its type allows.
bool ReadValue(shByteReader& in, int type, StateValue* v) {
    v->present = true;
    const uint8_t* p = nullptr;
    if (IsText(type) || IsBlob(type)) {
        uint32_t n = 0;
        size_t unit = IsText(type) ? 2 : 1;
        if (!in.U32(&n) || n > in.left / unit || !in.Bytes(size_t(n) * unit, &p)) return false;
        v->bytes.assign(p, p + size_t(n) * unit);
        if (IsText(type)) {
            for (uint32_t i = 0; i < n; ++i) {
                if (p[2 * i] == 0 && p[2 * i + 1] == 0) return false;  // a text holds no NUL
            }
        }
        return true;
    }
    size_t n = FixedBytes(type);
    if (n == 0 || !in.Bytes(n, &p)) return false;
    v->bytes.assign(p, p + n);
    if (ItemIsDateType(type)) {
        shDateTime d;
        shDateTimeFromBytes(&d, p);
        return shDateTimeInRange(d);
    }
    if (type == itemDecimal) {
        shDecimal d;
        shDecimalFromBytes(&d, p);
        return d.scale <= shDecimalMaxScale;
    }
    if (type == itemBoolean) return p[0] <= 1;
    return true;
}

// A new item value from the state's form (null for a null value or when
// memory ran out, *failed then set). row: the index a blob item records.
void* NewValue(LXInstance* instance, int type, const StateValue& v, int32_t row, bool* failed) {
    if (!v.present) return nullptr;
    void* value = nullptr;
    if (IsText(type)) {
        size_t n = v.bytes.size() / 2;
        auto* text = static_cast<char16_t*>(NewItemValue(instance, (n + 1) * 2));
        if (text != nullptr) {
            for (size_t i = 0; i < n; ++i) text[i] = char16_t(v.bytes[2 * i] | (v.bytes[2 * i + 1] << 8));
            text[n] = 0;
        }
        value = text;
    } else if (IsBlob(type)) {
        LXInstance* owner = ItemOwnerInstance(instance);
        auto* blob = static_cast<BlobItemRecord*>(shPoolAllocZero(owner->pool, sizeof(BlobItemRecord)));
        if (blob != nullptr && !v.bytes.empty()) {
            blob->bytes = static_cast<uint8_t*>(shPoolAlloc(owner->pool, v.bytes.size()));
            if (blob->bytes == nullptr) {
                shPoolFree(owner->pool, blob);
                blob = nullptr;
            } else {
                std::memcpy(blob->bytes, v.bytes.data(), v.bytes.size());
                blob->size = uint32_t(v.bytes.size());
            }
        }
        if (blob != nullptr) blob->row = row;
        value = blob;
    } else {
        value = NewItemValue(instance, FixedBytes(type));
        if (value != nullptr && type == itemBoolean) *static_cast<uint8_t*>(value) = v.bytes[0];
        else if (value != nullptr) DecodeFixedItem(type, v.bytes.data(), value);
    }
    if (value == nullptr) *failed = true;
    return value;
}

bool ReadRow(shByteReader& in, const std::vector<uint8_t>& types, StateRow* row) {
    if (!in.U16(&row->status)) return false;
    row->items.resize(types.size());
    for (size_t c = 0; c < types.size(); ++c) {
        StateItem& item = row->items[c];
        uint8_t flags = 0;
        if (!in.U8(&flags) || (flags & ~(kHasValue | kOriginalSaved | kOriginalValue)) != 0) return false;
        bool blob = IsBlob(types[c]);
        if ((flags & kOriginalValue) != 0 && ((flags & kOriginalSaved) == 0 || blob)) return false;
        if ((flags & kHasValue) != 0 && !ReadValue(in, types[c], &item.current)) return false;
        item.originalSaved = (flags & kOriginalSaved) != 0;
        if ((flags & kOriginalValue) != 0 && !ReadValue(in, types[c], &item.original)) return false;
    }
    return true;
}

void SetStatus(TableData* table, ItemSlot* row, uint16_t status) {
    for (uint16_t bit : kStatusBits) SetRowStatusBit(table, row, bit, (status & bit) != 0);
}

}  // namespace

bool StateCarriesColumn(const TableData* table, int column) {
    const ColumnDesc& c = table->columns[column];
    return c.compute == nullptr && c.computeText == nullptr && (c.flags & colFlagDeleted) == 0 &&
           (IsText(c.type) || IsBlob(c.type) || FixedBytes(c.type) != 0);
}

bool ReadStateRows(shByteReader& in, const std::vector<uint8_t>& carriedTypes, StateRows* out) {
    for (int code : kBufferOrder) {
        uint32_t count = 0;
        // Every row takes at least its status and a flag byte per column:
        // a count the bytes cannot hold is refused before anything is made.
        if (!in.U32(&count) || count > uint32_t(INT32_MAX) ||
            uint64_t(count) * (2 + carriedTypes.size()) > in.left) {
            return false;
        }
        std::vector<StateRow>& rows = out->buffers[code];
        rows.resize(count);
        for (StateRow& row : rows) {
            if (!ReadRow(in, carriedTypes, &row)) return false;
        }
    }
    return true;
}

bool InsertStateRows(LXInstance* instance, const StateRows& rows) {
    TableData* table = instance->tableData;
    if (table == nullptr || !EnsureBuffers(instance)) return false;
    LXDataBuffer* primary = table->primaryBuffer;
    std::vector<int> carried;
    for (int c = 1; c < table->slotCount; ++c) {
        if (StateCarriesColumn(table, c)) carried.push_back(c);
    }
    bool failed = false;
    for (int code : kBufferOrder) {
        for (const StateRow& record : rows.buffers[code]) {
            if (record.items.size() != carried.size()) return false;
            // The row is made in the primary buffer with the values it had
            // when it was retrieved (its originals where saved); the changes
            // then go in with change tracking, so the original values are
            // kept where the buffer keeps them.
            int32_t index = primary->rowCount;
            int32_t at = GetRowCount(table, code);
            if (carried.empty() && primary->PutItem(index, 1, nullptr) == 0) return false;
            for (size_t k = 0; k < carried.size(); ++k) {
                const StateItem& item = record.items[k];
                int type = table->columns[carried[k]].type;
                const StateValue& first = item.originalSaved ? item.original : item.current;
                void* value = NewValue(instance, type, first, at, &failed);
                if (failed || primary->PutItem(index, carried[k], value) == 0) return false;
            }
            if (primary->rowCount != index + 1) return false;
            for (size_t k = 0; k < carried.size(); ++k) {
                const StateItem& item = record.items[k];
                if (!item.originalSaved) continue;
                void* value = NewValue(instance, table->columns[carried[k]].type, item.current, at, &failed);
                if (failed || primary->SetItem(index, carried[k], value) == 0) return false;
            }
            ItemSlot* row = primary->Row(index);
            if (code != bufferPrimary && MoveRowToBuffer(instance, bufferPrimary, index, code) != 0) return false;
            SetStatus(table, row, record.status);
        }
    }
    return true;
}
