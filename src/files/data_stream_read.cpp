// Reading the data streams: a buffer's rows with their values and row
// states, the retrieval arguments and the original values. Every count and
// length is checked against the bytes the stream still has before anything
// is made of it; a stream that does not fit gives -8.
#include <cstring>
#include <string>
#include <vector>

#include "core/instance.h"
#include "data/changed_rows.h"
#include "data/blob_item.h"
#include "data/db_context.h"
#include "data/result_table.h"
#include "data/select.h"
#include "files/data_stream.h"
#include "files/data_stream_internal.h"
#include "files/storage_wrappers.h"
#include "files/stream_io.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

constexpr int32_t kNoValue = -1;
constexpr int32_t kNullOriginal = -2;

// One value as read: absent, or its bytes.
struct RawValue {
    int32_t length = kNoValue;
    std::vector<uint8_t> bytes;
};

// Walks one stream front to back. Header comes first because it sets swap_ and version_, which the
// later reads depend on; then Columns or Records for a primary stream, then Rows, CheckRows or
// Originals, then the arguments. Nothing here seeks back, so a method that returns false leaves
// the stream part way through and the reader is done with.
class DataReader {
public:
    // The table found here is used at once, which is why the entry points test instance->tableData
    // before they make a reader. The table, its store mode and its slots stay fixed until Bind
    // takes them again.
    DataReader(IStream* stream, LXInstance* instance, const DataStreamOptions& options)
        : in_(stream), instance_(instance), options_(options) {
        table_ = ItemOwnerTable(instance);
        mode_ = table_->itemStoreMode;
        slots_ = StreamSlots(table_);
    }

    // The number of column records a stream for this report holds.
    uint32_t SlotCount() const { return uint32_t(slots_.size()); }

    bool Header(DataHeader* header) {
        uint8_t tag[8];
        if (!in_.Read(tag, 8) || std::memcmp(tag, "DAT", 3) != 0) return false;
        int version = 0;
        for (int i = 3; i < 6; ++i) {
            if (tag[i] < '0' || tag[i] > '9') return false;
            // The digits build a decimal number: "105" goes 1, 10, 105. Record, CheckItem and
            // ItemValue compare against this number to choose between layouts.
            version = version * 10 + (tag[i] - '0');
        }
        header->version = version;
        header->swap = tag[6] != 0;
        header->hasArguments = tag[7] != 0;
        // The byte order has to be kept before the column count is read, since that count is the
        // first number in the stream that depends on it.
        swap_ = header->swap;
        version_ = version;
        return in_.Get32(&header->columns, swap_);
    }

    // The column records must match the report's columns in type (dates
    // and date-times alike), size and decimals; names are compared only
    // when the options ask for it, and a record without name is taken.
    bool Columns(uint32_t count) {
        // The caller must already have found count equal to SlotCount, because c indexes slots_.
        // It is a position among the kept slots, not a slot number: with slot 2 destroyed slots_
        // is 0, 1, 3, and record 2 is compared with column 3. Record 0 is read only to get past
        // it.
        for (uint32_t c = 0; c < count; ++c) {
            DescribedColumn record;
            if (!Record(&record)) return false;
            if (c == 0) continue;
            const ColumnDesc& column = table_->columns[slots_[c]];
            // A report column without a name counts as an empty one, so a record that does have a
            // name fails against it.
            if (options_.namesMatch && !record.name.empty() &&
                !text16::EqualNoCase(record.name, column.name != nullptr ? column.name : u"")) {
                return false;
            }
            const uint32_t size = uint32_t(record.width);
            const uint8_t typeDecimals[2] = {record.type, record.decimals};
            // Dates and date-times keep the same value record: each takes
            // the other's.
            bool dates = (typeDecimals[0] == itemDate || typeDecimals[0] == itemDateTime) &&
                         (column.type == itemDate || column.type == itemDateTime);
            if ((typeDecimals[0] != column.type && !dates) || size != uint32_t(column.width) ||
                typeDecimals[1] != column.decimals) {
                return false;
            }
        }
        return true;
    }

    // The column records as they describe the columns of a table.
    bool Records(uint32_t count, std::vector<DescribedColumn>* out) {
        // Record 0 is read but not passed on, so the first entry of out describes record 1 and a
        // stream of n records gives n - 1 columns.
        for (uint32_t c = 0; c < count; ++c) {
            DescribedColumn record;
            if (!Record(&record)) return false;
            if (c > 0) out->push_back(std::move(record));
        }
        return true;
    }

    // Reads the rows into the report's current table from here on (after
    // another table was made current).
    void Bind() {
        // The position in the stream, the byte order and the version are kept, so Rows goes on
        // right after the column records that were read while the other table was current.
        table_ = ItemOwnerTable(instance_);
        mode_ = table_->itemStoreMode;
        slots_ = StreamSlots(table_);
    }

    bool Rows(int code) {
        uint32_t count = 0;
        if (!in_.Get32(&count, swap_)) return false;
        // Every row takes at least its row state and a length per column.
        uint64_t least = (options_.rowStates ? dataRowStateBytes : 0) + 4ull * uint64_t(slots_.size());
        // With row states and three slots a row takes at least 18 + 12 = 30 bytes, so a count of
        // 10 needs 300 bytes left. The product is taken in 64 bits so that a huge count cannot
        // wrap round to a small one and pass.
        if (uint64_t(count) * least > in_.Left()) return false;
        for (uint32_t r = 0; r < count; ++r) {
            if (!Row(code)) return false;
        }
        return true;
    }

    // Builds a complete new list and puts it in place of the run state's boundArgs only at the
    // end. On failure the new list is released and the arguments bound before stay as they were.
    bool Arguments() {
        uint16_t count = 0;
        if (!in_.Get16(&count, swap_)) return false;
        // Seven bytes is the least an argument takes: one for the type, two for the list marker,
        // four for the length.
        if (uint64_t(count) * 7 > in_.Left()) return false;
        auto* list = static_cast<RetrievalArgList*>(shPoolAllocZero(instance_->pool, sizeof(RetrievalArgList)));
        if (list == nullptr) return false;
        if (count > 0) {
            list->items = static_cast<RetrievalArg*>(shPoolAllocZero(instance_->pool, sizeof(RetrievalArg) * count));
            if (list->items == nullptr) {
                shPoolFree(instance_->pool, list);
                return false;
            }
        }
        // The count is set before the items are filled, so that FreeRetrievalArgs sees the whole
        // list when the loop stops early. Items not reached are still zero from the allocation.
        list->count = int16_t(count);
        bool ok = true;
        for (uint16_t i = 0; ok && i < count; ++i) {
            uint8_t type = 0;
            uint16_t marker = 0;
            RawValue raw;
            ok = in_.Read(&type, 1) && in_.Get16(&marker, swap_) && Value(&raw, false);
            RetrievalArg& arg = list->items[i];
            arg.type = type;
            arg.count = -1;
            // An argument stored without a value keeps a null value and is no failure; one whose
            // bytes do not make a value of its type fails the whole list.
            if (ok && raw.length >= 0) {
                arg.value = ArgumentValue(type, raw);
                ok = arg.value != nullptr;
            }
        }
        // A failed read and a missing run state both end as a null run, so one path releases the
        // list for both.
        DbRunState* run = ok ? DbRunStateOf(instance_) : nullptr;
        if (run == nullptr) {
            FreeRetrievalArgs(instance_, list);
            return false;
        }
        FreeRetrievalArgs(instance_, run->boundArgs);
        run->boundArgs = list;
        return true;
    }

    // Rows are matched by position: the first row of the stream belongs to rows[0]. Each value is
    // read before it is decided whether to use it, since a column that is skipped must still have
    // its bytes consumed.
    bool Originals(ItemSlot** rows, int32_t rowCount) {
        uint32_t count = 0;
        if (!in_.Get32(&count, swap_)) return false;
        if (uint64_t(count) * 4ull * uint64_t(slots_.size()) > in_.Left()) return false;
        // The smaller of the two counts is used, so rows is not indexed past rowCount. Rows that
        // the stream holds beyond that are left unread.
        uint32_t filled = count < uint32_t(rowCount) ? count : uint32_t(rowCount);
        for (uint32_t r = 0; r < filled; ++r) {
            ItemSlot* row = rows[r];
            for (const int c : slots_) {
                RawValue raw;
                if (!Value(&raw, true)) return false;
                if (raw.length == kNoValue) continue;
                int type = table_->columns[c].type;
                if (c == 0 || type == itemBlob || type == itemOle || type == itemBoolean) continue;
                // A length of -2 leaves value null, and the slot is then set to 0: the original
                // was null. That differs from kOriginalNotSaved, which stays in the slot when the
                // length was -1.
                void* value = nullptr;
                if (raw.length != kNullOriginal) {
                    value = ItemValue(type, raw);
                    if (value == nullptr) return false;
                }
                if (!EnsureOriginals(row)) {
                    // The row does not own the new value yet, so it has to be released here.
                    FreeItemValue(instance_, value);
                    return false;
                }
                ItemSlot* originals = RowOriginalsOf(row);
                // An original kept from before is released before it is replaced. The marker
                // kOriginalNotSaved and 0 are not pointers to a value and must not reach
                // FreeItemValue.
                if (originals[c] != kOriginalNotSaved && originals[c] != 0) {
                    FreeItemValue(instance_, reinterpret_cast<void*>(originals[c]));
                }
                originals[c] = reinterpret_cast<ItemSlot>(value);
            }
        }
        return true;
    }

    // The same stream read through without making anything: whether every
    // row, value and argument reads as one of this report's and the stream
    // ends right after them.
    bool CheckRows() {
        // The count and its bound are tested as in Rows, and the values are taken in the same slot
        // order, so a change to the row layout has to be made in both.
        uint32_t count = 0;
        if (!in_.Get32(&count, swap_)) return false;
        uint64_t least = (options_.rowStates ? dataRowStateBytes : 0) + 4ull * uint64_t(slots_.size());
        if (uint64_t(count) * least > in_.Left()) return false;
        for (uint32_t r = 0; r < count; ++r) {
            // The row state is only consumed here; its fields are not judged.
            if (options_.rowStates) {
                uint8_t state[dataRowStateBytes];
                if (!in_.Read(state, sizeof state)) return false;
            }
            for (const int c : slots_) {
                if (!CheckItem(c)) return false;
            }
        }
        return true;
    }

    bool CheckArguments() {
        uint16_t count = 0;
        if (!in_.Get16(&count, swap_)) return false;
        if (uint64_t(count) * 7 > in_.Left()) return false;
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t type = 0;
            uint16_t marker = 0;
            RawValue raw;
            if (!in_.Read(&type, 1) || !in_.Get16(&marker, swap_) || !Value(&raw, false)) return false;
        }
        return true;
    }

    // Asked after the last part has been read. Bytes left over show that the stream was laid out
    // differently from how it was read, for instance with 18 bytes of row state per row that the
    // options did not expect.
    bool AtEnd() const { return in_.Left() == 0; }

private:
    // One column record: the name (UTF-16, or 8-bit text in the ANSI
    // variant, zero-padded), the size, the type and the decimals.
    bool Record(DescribedColumn* record) {
        // Selects the length of the name field: 262 characters for version 81 and up and for 61
        // and 71, otherwise 41. The ANSI variant takes one byte for each, the other two, so
        // version 105 gives 524 and version 80 gives 82. A wrong length would shift the size, type
        // and decimals behind it.
        const bool wide = version_ >= 81 || version_ == 61 || version_ == 71;
        const size_t nameBytes = options_.ansi ? (wide ? 262 : 41) : (wide ? 524 : 82);
        std::vector<uint8_t> name(nameBytes);
        uint32_t size = 0;
        uint8_t typeDecimals[2];
        if (!in_.Read(name.data(), name.size()) || !in_.Get32(&size, swap_) || !in_.Read(typeDecimals, 2)) return false;
        if (options_.ansi) {
            // When the field has no zero byte, find gives npos and substr takes the whole field as
            // the name.
            std::string bytes(name.begin(), name.end());
            record->name = text16::FromAnsi(bytes.substr(0, bytes.find('\0')));
        } else {
            for (size_t i = 0; i + 1 < name.size(); i += 2) {
                const uint16_t ch = shReadLE16(name.data() + i);
                if (ch == 0) break;
                record->name.push_back(char16_t(ch));
            }
        }
        record->width = int32_t(size);
        record->type = typeDecimals[0];
        record->decimals = typeDecimals[1];
        return true;
    }

    // Judges one value without making it, as the counterpart of Item and Blob. It must consume
    // exactly the bytes they consume, or the values after it would be read from the wrong place.
    bool CheckItem(int c) {
        const ColumnDesc& column = table_->columns[c];
        const int type = column.type;
        // Value leaves the bytes alone when the length is -1, so scratch_ may still hold those of
        // the value before. The length therefore has to be tested before the bytes are looked at.
        RawValue& raw = scratch_;  // its room serves every value
        if (c > 0 && (type == itemBlob || type == itemOle)) {
            BlobLayout layout = BlobLayoutOf(column);
            if (!Value(&raw, false)) return false;
            if (layout == BlobLayout::inkPicture && !options_.ansi) {
                // The ink goes into a value of its own so that the first one is still there for
                // the test below.
                RawValue ink;
                if (!Value(&ink, false)) return false;
            }
            if (raw.length == kNoValue || layout == BlobLayout::none) return true;
            // The 32-bit size in front must account for the rest of the value: 10 bytes of data
            // make a value of 14 bytes that starts with 10.
            return raw.bytes.size() >= 4 && uint64_t(Get32(raw.bytes.data())) + 4 == raw.bytes.size();
        }
        if (!Value(&raw, false)) return false;
        if (c == 0 || raw.length == kNoValue || type == itemBoolean) return true;
        if (type == itemString || type == itemTimestamp) {
            std::u16string text;
            return Text(type, raw.bytes, &text);
        }
        size_t size = FixedItemBytes(type);
        if (size == 0 || raw.bytes.size() != size) return false;
        return type != itemDecimal || version_ > 104;
    }

    bool Row(int code) {
        uint16_t status = 0;
        uint32_t id = 0, original = 0, changes = 0, entry = 0;
        if (options_.rowStates) {
            if (!in_.Get16(&status, swap_) || !in_.Get32(&id, swap_) || !in_.Get32(&original, swap_) ||
                !in_.Get32(&changes, swap_) || !in_.Get32(&entry, swap_)) {
                return false;
            }
        }
        // The row is appended and counted before its values are read, so its index is rowCount -
        // 1, and a value that fails leaves this row in the buffer.
        ItemSlot* row = AppendRow(code);
        if (row == nullptr) return false;
        int32_t index = GetBuffer(table_, code)->rowCount - 1;
        for (const int c : slots_) {
            if (!Item(row, index, c)) return false;
        }
        RowHeader* h = RowHeaderOf(row);
        h->status = status;
        if ((status & kRowChangeMarks) != 0) NoteRowChanged(table_, row, code, index);
        // Only a row that changed keeps the numbers of its changes.
        const bool changed = original != 0 || changes != 0;
        // A change record is made only for a row with an original id or a change counter. Another
        // row has one only if it was made already, and its numbers are then set to zero. The else
        // branch is reached by a changed row only when no record could be made.
        if (RowChanges* c = changed ? EnsureRowChanges(row) : RowChangesOf(row)) {
            c->originalRowId = int32_t(original);
            c->changeCounter = int32_t(changes);
            c->stateEntry = 0;
        } else if (changed) {
            return false;
        }
        // Rows without row states keep the fresh ids they were made with.
        if (options_.rowStates) {
            h->rowId = int32_t(id);
            // Keeps lastRowId at or above each id read: with lastRowId 5 a row with id 12 raises
            // it to 12, and one with id 3 leaves it.
            if (table_->lastRowId < h->rowId) table_->lastRowId = h->rowId;
        }
        return true;
    }

    bool Item(ItemSlot* row, int32_t index, int c) {
        const ColumnDesc& column = table_->columns[c];
        int type = column.type;
        RawValue raw;
        if (c > 0 && (type == itemBlob || type == itemOle)) return Blob(row, index, c, BlobLayoutOf(column));
        if (!Value(&raw, false)) return false;
        // Nothing is stored for these, and the slot stays as the new row came. The value has been
        // read all the same, which keeps the stream in step.
        if (c == 0 || raw.length == kNoValue || type == itemBoolean) return true;
        void* value = ItemValue(type, raw);
        if (value == nullptr) return false;
        StoreItem(instance_, mode_, row, c, value);
        return true;
    }

    // The bytes of a length-prefixed block into the pool: false when the
    // prefix does not match the value's length or memory is short.
    bool Block(shPool* pool, const RawValue& raw, uint8_t** bytes, uint32_t* size) const {
        if (raw.bytes.size() < 4) return false;
        const uint32_t n = Get32(raw.bytes.data());
        // The sum is taken in 64 bits: in 32 bits a size of 0xFFFFFFFF plus 4 would wrap to 3 and
        // could match a short value.
        if (uint64_t(n) + 4 != raw.bytes.size()) return false;
        *size = 0;
        *bytes = nullptr;
        // A size of zero is a valid, empty block and leaves a null pointer, so false still means
        // damage or no memory.
        if (n == 0) return true;
        *bytes = static_cast<uint8_t*>(shPoolAlloc(pool, n));
        if (*bytes == nullptr) return false;
        std::memcpy(*bytes, raw.bytes.data() + 4, n);
        *size = n;
        return true;
    }

    bool Blob(ItemSlot* row, int32_t index, int c, BlobLayout layout) {
        RawValue value;
        if (!Value(&value, false)) return false;
        // An ink picture holds its background picture, then its ink; the
        // 8-bit variant keeps one value whatever the object. A file whose
        // ink value is missing holds the ink in the first value.
        RawValue picture;
        if (layout == BlobLayout::inkPicture && !options_.ansi) {
            RawValue ink;
            if (!Value(&ink, false)) return false;
            if (ink.length != kNoValue) {
                picture = std::move(value);
                value = std::move(ink);
            }
        }
        // For a column without a blob object the value has been read only to get past it, and the
        // slot is left alone.
        if (value.length == kNoValue || layout == BlobLayout::none) return true;
        // The record and its blocks come from the pool of the instance that owns the items, and
        // FreeBlobItem must be given that same instance.
        LXInstance* owner = ItemOwnerInstance(instance_);
        auto* item = static_cast<BlobItemRecord*>(shPoolAllocZero(owner->pool, sizeof(BlobItemRecord)));
        if (item == nullptr) return false;
        item->row = index;
        if (!Block(owner->pool, value, &item->bytes, &item->size) ||
            (picture.length != kNoValue && !picture.bytes.empty() &&
             !Block(owner->pool, picture, &item->picture, &item->pictureSize))) {
            FreeBlobItem(owner, item);
            return false;
        }
        row[c] = reinterpret_cast<ItemSlot>(item);
        return true;
    }

    // A length and its bytes; -1 (and -2 where originals allow it) carry none.
    bool Value(RawValue* raw, bool allowNullOriginal) {
        uint32_t length = 0;
        if (!in_.Get32(&length, swap_)) return false;
        raw->length = int32_t(length);
        if (raw->length == kNoValue || (allowNullOriginal && raw->length == kNullOriginal)) return true;
        // Testing the length against the bytes left before the resize keeps a damaged length from
        // asking for a huge allocation. Any other negative length fails here, and so does -2 where
        // originals are not being read.
        if (raw->length < 0 || uint64_t(length) > in_.Left()) return false;
        raw->bytes.resize(length);
        return length == 0 || in_.Read(raw->bytes.data(), length);
    }

    uint32_t Get32(const uint8_t* p) const {
        uint32_t v = shReadLE32(p);
        return swap_ ? shByteSwap32(v) : v;
    }

    // A new item value of a column type from its bytes; null when they do
    // not make one.
    void* ItemValue(int type, const RawValue& raw) {
        // The caller owns the value returned and must store it or give it to FreeItemValue. Text
        // is checked by Text; for the other types the length must be exactly that of the type.
        const std::vector<uint8_t>& b = raw.bytes;
        if (type == itemString || type == itemTimestamp) {
            std::u16string text;
            if (!Text(type, b, &text)) return nullptr;
            if (type == itemTimestamp) return NewItemText(instance_, text.c_str());
            return NewItemText(instance_, text.c_str());
        }
        size_t size = FixedItemBytes(type);
        if (size == 0 || b.size() != size) return nullptr;
        void* value = NewItemValue(instance_, size);
        if (value == nullptr) return nullptr;
        switch (type) {
        case itemNumber: {
            uint64_t bits = shReadLE64(b.data());
            // The swap is done on the integer bits, which are then copied into the value as they
            // are.
            if (swap_) bits = shByteSwap64(bits);
            std::memcpy(value, &bits, 8);
            break;
        }
        case itemDateTime: case itemDate: case itemTime: {
            auto* d = static_cast<shDateTime*>(value);
            shDateTimeFromBytes(d, b.data());
            if (swap_) shSwapDateTime(d);
            break;
        }
        case itemDecimal: {
            // The older decimal form of streams before version 105 is not
            // one this system ever wrote.
            if (version_ <= 104) {
                FreeItemValue(instance_, value);
                return nullptr;
            }
            auto* d = static_cast<shDecimal*>(value);
            shDecimalFromBytes(d, b.data());
            if (swap_) shSwapDecimal(d);
            break;
        }
        default: {
            uint32_t v = Get32(b.data());
            std::memcpy(value, &v, 4);
            break;
        }
        }
        return value;
    }

    // Strings: UTF-16 with the terminator (8-bit text in the ANSI variant);
    // timestamps: text zero-padded to 64 bytes.
    bool Text(int type, const std::vector<uint8_t>& b, std::u16string* out) const {
        // A string must have its terminator among the bytes; a timestamp may fill its room without
        // one and is then taken whole.
        if (options_.ansi) {
            std::string bytes(b.begin(), b.end());
            size_t end = bytes.find('\0');
            if (type == itemString && end == std::string::npos) return false;
            *out = text16::FromAnsi(bytes.substr(0, end));
            return true;
        }
        // Empty bytes are refused because even an empty string has its terminator: it is stored as
        // two bytes, not as none.
        if (b.size() % 2 != 0 || b.empty()) return false;
        size_t n = b.size() / 2;
        out->reserve(n);
        for (size_t i = 0; i < n; ++i) out->push_back(char16_t(shReadLE16(b.data() + 2 * i)));
        if (type == itemTimestamp) {
            // Cuts the zero padding: 64 bytes give 32 units, and a text of 26 characters is cut
            // back to 26.
            out->resize(std::char_traits<char16_t>::length(out->c_str()));
            return true;
        }
        // The last unit must be the terminator and only that one is removed: "abc" comes as 8
        // bytes, 4 units, and leaves 3.
        if (out->back() != u'\0') return false;
        out->pop_back();
        return true;
    }

    void* ArgumentValue(int type, const RawValue& raw) {
        if (type == itemString) {
            std::u16string text;
            return Text(type, raw.bytes, &text) ? shPoolStrDup(instance_->pool, text) : nullptr;
        }
        if (type != itemNumber && type != itemDateTime && type != itemDate && type != itemTime &&
            type != itemDecimal) {
            return nullptr;
        }
        // The bytes are turned into an item first, to share the checks and byte swapping of
        // ItemValue. The argument itself lives in the report's pool, so it is copied there and the
        // item is released whether or not the copy could be made.
        void* item = ItemValue(type, raw);
        if (item == nullptr) return nullptr;
        size_t size = FixedItemBytes(type);
        void* value = shPoolAlloc(instance_->pool, size);
        if (value != nullptr) std::memcpy(value, item, size);
        FreeItemValue(instance_, item);
        return value;
    }

    ItemSlot* AppendRow(int code) {
        LXDataBuffer* buffer = GetBuffer(table_, code);
        if (buffer == nullptr) return nullptr;
        if (buffer->rows == nullptr) buffer->AllocRowArray();
        if (buffer->rowCount >= buffer->capacity) {
            // The primary buffer asks for a tenth of its capacity, at least 100 rows: 100 at a
            // capacity of 500, 500 at 5000. The other buffers ask for their capacity plus 10,
            // which also works from a capacity of zero.
            int32_t by = code == bufferPrimary ? (buffer->capacity / 10 > 100 ? buffer->capacity / 10 : 100)
                                               : buffer->capacity + 10;
            if (!buffer->Grow(by)) return nullptr;
        }
        ItemSlot* row = AllocRowInBuffer(instance_, buffer->rows, buffer->rowCount);
        if (row == nullptr) return nullptr;
        // Counted only once the row exists, so a failed allocation leaves the number of rows
        // unchanged.
        ++buffer->rowCount;
        return row;
    }

    bool EnsureOriginals(ItemSlot* row) {
        RowChanges* changes = EnsureRowChanges(row);
        if (changes == nullptr) return false;
        if (changes->originals != nullptr) return true;
        // Originals are indexed by slot number, so there is room for destroyed columns too, not
        // just for those in slots_.
        size_t slots = size_t(table_->slotCount);
        auto* originals = static_cast<ItemSlot*>(NewItemValue(instance_, slots * sizeof(ItemSlot)));
        if (originals == nullptr) return false;
        // Every slot starts as not saved, because 0 would say that the original was null. The
        // array is attached to the row only after it is filled.
        for (size_t c = 0; c < slots; ++c) originals[c] = kOriginalNotSaved;
        changes->originals = originals;
        return true;
    }

    StreamReader in_;
    RawValue scratch_;
    LXInstance* instance_;
    DataStreamOptions options_;
    TableData* table_ = nullptr;
    std::vector<int> slots_;  // the slots read (StreamSlots)
    int mode_ = 0;
    bool swap_ = false;
    int version_ = 105;
};

}  // namespace

int16_t ReadData(LXStream* stream, LXInstance* instance, int bufferCode, const DataStreamOptions& options) {
    if (stream == nullptr || instance == nullptr || instance->tableData == nullptr) return -8;
    if (!EnsureBuffers(instance) || GetBuffer(instance->tableData, bufferCode) == nullptr) return -8;
    DataReader reader(stream->Inner(), instance, options);
    DataHeader header;
    // The column count is checked for every buffer, but only the primary stream has column records
    // to compare in type and size.
    if (!reader.Header(&header) || header.columns != reader.SlotCount()) return -8;
    bool primary = bufferCode == bufferPrimary;
    if (primary && !reader.Columns(header.columns)) return -8;
    if (!reader.Rows(bufferCode)) return -8;
    // Raised before the arguments are read, so that the new rows are counted even when the
    // arguments then fail.
    ++instance->tableData->dataGeneration;
    if (primary && header.hasArguments && !reader.Arguments()) return -8;
    return 0;
}

// Takes the same steps as ReadData with the checking methods in place of the storing ones, and
// also requires the stream to end there, which ReadData does not ask.
bool DataFits(LXStream* stream, LXInstance* instance, int bufferCode, const DataStreamOptions& options) {
    if (stream == nullptr || instance == nullptr || instance->tableData == nullptr) return false;
    DataReader reader(stream->Inner(), instance, options);
    DataHeader header;
    if (!reader.Header(&header) || header.columns != reader.SlotCount()) return false;
    bool primary = bufferCode == bufferPrimary;
    if (primary && !reader.Columns(header.columns)) return false;
    if (!reader.CheckRows()) return false;
    if (primary && header.hasArguments && !reader.CheckArguments()) return false;
    return reader.AtEnd();
}

TableData* ReadCrosstabSourceTable(LXStream* stream, LXInstance* instance, const DataStreamOptions& options) {
    if (stream == nullptr || instance == nullptr || instance->tableData == nullptr) return nullptr;
    TableData* own = instance->tableData;
    DataReader reader(stream->Inner(), instance, options);
    DataHeader header;
    std::vector<DescribedColumn> columns;
    // Fewer than two records would be the pseudo column alone, with no source column to build a
    // table from.
    if (!reader.Header(&header) || header.columns < 2 || !reader.Records(header.columns, &columns)) return nullptr;
    // A source column is one a select gives: never the pseudo column.
    for (const DescribedColumn& column : columns)
        if (column.type == 0 || column.type == dataPseudoColumnType) return nullptr;
    TableData* source = BuildDescribedTableData(instance, columns);
    if (source == nullptr) return nullptr;
    // The arguments read go to the report's run state, which the source
    // shares while it is read.
    shPoolFree(instance->pool, source->dbRun);
    source->dbRun = own->dbRun;
    // The source is made the report's current table so that EnsureBuffers, Bind and Rows work on
    // it. There must be no return between here and the line that puts the report's own table back.
    instance->tableData = source;
    bool ok = EnsureBuffers(instance);
    if (ok) {
        reader.Bind();
        ok = reader.Rows(bufferPrimary) && (!header.hasArguments || reader.Arguments()) && reader.AtEnd();
    }
    instance->tableData = own;
    // The run state belongs to the report's own table; the source must let go of it before it is
    // freed or handed to the caller.
    source->dbRun = nullptr;
    if (!ok) {
        FreeResultSetTableData(instance, source);
        return nullptr;
    }
    return source;
}

int16_t ReadOriginalValues(LXStream* stream, LXInstance* instance, ItemSlot** rows, int32_t rowCount,
                           const DataStreamOptions& options) {
    if (stream == nullptr || instance == nullptr || instance->tableData == nullptr) return -8;
    DataReader reader(stream->Inner(), instance, options);
    DataHeader header;
    if (!reader.Header(&header) || header.columns != reader.SlotCount()) return -8;
    // Without rows the count becomes 0, so only the header and the size of the stream are checked.
    // An original-values stream has no column records, so its row count is read right after the
    // header.
    return reader.Originals(rows, rows == nullptr ? 0 : rowCount) ? 0 : -8;
}
