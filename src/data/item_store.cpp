/*
 * Moves item values between a row's slots, the report's heap and an append-only temporary file. A
 * slot word tells by itself whether it holds an address, a file offset or a narrow text, and each
 * reader and writer branches on that. StoreItem encodes a value into a record and leaves its
 * offset in the slot; a fetch decodes the record into a new block, which ReleaseFetchedItem frees.
 * Heap, file and column types are looked up through the data owner, so reports that share data
 * share them too. A mode switch walks the three row buffers while the file is open.
 */
#include "data/item_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "data/blob_item.h"
#include "data/item_heap.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "expression/expr_node.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// These four bytes fill offsets 0 to 3, so a record starts at 4 or later and offset 0 is free to
// mean failure. The literal 4 in opening, truncating and fetching depends on this length.
constexpr uint8_t kTag[4] = {'L', 'X', 'T', 'M'};

// Slots of these types hold the address of a BlobItemRecord in both modes, so the code that
// writes, moves or copies values tests for them first.
bool IsBlobType(int type) {
    return type == itemBlob || type == itemOle;
}

// Timestamps are kept as text, not as shDateTime, so they take the length-prefixed record form.
bool IsTextType(int type) {
    return type == itemString || type == itemTimestamp;
}

// Counts UTF-16 code units, so a surrogate pair counts as 2. The text must not be null.
size_t TextUnits(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Repeats a positioned read or write (call(done) moves bytes from offset
// done on) until count bytes have moved; false on an error or end of file.
template <typename Call>
bool TransferAll(size_t count, Call call) {
    // A call may move fewer bytes than asked: for a count of 10, results of 6 and then 4 make the
    // second call start at done = 6. A count of 0 succeeds without a call. After a failure, part
    // of the range may already have been moved.
    size_t done = 0;
    while (done < count) {
        ssize_t n = call(done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Positioned writes leave the descriptor's file position alone, so reads and writes of records can
// alternate without seeking.
bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, int64_t offset) {
    return TransferAll(count, [&](size_t done) {
        return ::pwrite(fd, bytes + done, count - done, off_t(offset + int64_t(done)));
    });
}

bool ReadAllAt(int fd, uint8_t* bytes, size_t count, int64_t offset) {
    return TransferAll(count, [&](size_t done) {
        return ::pread(fd, bytes + done, count - done, off_t(offset + int64_t(done)));
    });
}

// Null while no disk store is open, which is how the write and fetch paths notice that there is no
// file to use.
LXItemStore* StoreOf(LXInstance* instance) {
    TableData* table = ItemOwnerTable(instance);
    return table != nullptr ? table->itemStore : nullptr;
}

// Moves the items of every row of a buffer to the file, or back.
void MoveRowsToTempStore(LXInstance* owner, LXDataBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    // Reads the table directly instead of resolving shareOwner, so the caller must pass the data
    // owner.
    TableData* table = owner->tableData;
    for (int32_t r = 0; r < buffer->rowCount; ++r) {
        ItemSlot* row = buffer->rows[r];
        // Starts at 1 because column 0 is kept out of the disk store; StoreItem makes the same
        // exception.
        for (int c = 1; c < table->slotCount; ++c) {
            ItemSlot slot = row[c];
            if (slot == 0 || SlotIsDisk(slot) || IsBlobType(table->columns[c].type)) {
                continue;
            }
            if (SlotIsNarrow(slot)) {
                // Written wide; the bytes go with the row's block.
                char16_t* wide = NewWidenedText(owner, slot);
                int64_t offset = wide != nullptr ? WriteTempItemValue(owner, c, wide) : 0;
                FreeItemValue(owner, wide);
                if (offset != 0) row[c] = DiskSlot(offset);
                continue;  // a failed write keeps the narrow text
            }
            // The block is freed after its record has been written, so a failed write loses
            // nothing and the slot keeps a valid address.
            int64_t offset = WriteTempItemValue(owner, c, reinterpret_cast<void*>(slot));
            if (offset != 0) {
                FreeItemValue(owner, reinterpret_cast<void*>(slot));
                row[c] = DiskSlot(offset);
            }  // a failed write keeps the value in memory
        }
    }
}

void LoadRowsFromTempStore(LXInstance* owner, LXDataBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    // The store must still be open here. Slots that hold addresses, such as values left in memory
    // by a failed write, are passed over.
    TableData* table = owner->tableData;
    for (int32_t r = 0; r < buffer->rowCount; ++r) {
        ItemSlot* row = buffer->rows[r];
        for (int c = 1; c < table->slotCount; ++c) {
            if (!SlotIsDisk(row[c])) {
                continue;
            }
            void* value = nullptr;
            // The fetched copy is not released: it becomes the slot's own value and belongs to the
            // row from here on.
            FetchStoredItemChecked(owner, c, 1, row[c], &value);
            row[c] = reinterpret_cast<ItemSlot>(value);  // unreadable: null
        }
    }
}

}  // namespace

// Null when the report has no table data; callers test for that before they use the mode or the
// columns.
TableData* ItemOwnerTable(LXInstance* instance) {
    LXInstance* owner = ItemOwnerInstance(instance);
    return owner != nullptr ? owner->tableData : nullptr;
}

// Follows shareOwner one step, so the report it names must itself hold the data. An instance
// without table data, or null, comes back unchanged.
LXInstance* ItemOwnerInstance(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr) {
        return instance;
    }
    LXInstance* owner = instance->tableData->shareOwner;
    return owner != nullptr ? owner : instance;
}

ItemHeap* ItemHeapOf(LXInstance* instance) {
    LXInstance* owner = ItemOwnerInstance(instance);
    if (owner == nullptr || owner->tableData == nullptr) {
        return nullptr;
    }
    TableData* table = owner->tableData;
    // The heap is made in the owner's pool and remembered in the owner's table, so a block
    // allocated through one sharing report can be freed through another. After a failed creation
    // the pointer stays null and the next call tries again.
    if (table->itemHeap == nullptr) {
        table->itemHeap = ItemHeapCreate(owner->pool);
    }
    return table->itemHeap;
}

void* NewItemValue(LXInstance* instance, size_t bytes) {
    ItemHeap* heap = ItemHeapOf(instance);
    return heap != nullptr ? ItemAlloc(heap, bytes) : nullptr;
}

void FreeItemValue(LXInstance* instance, void* value) {
    if (value == nullptr) {
        return;
    }
    ItemHeap* heap = ItemHeapOf(instance);
    // Without a heap the value cannot have come from one, so it is given straight to the pool.
    // With a heap, ItemFree tells chunk blocks and pool blocks apart by address.
    if (heap != nullptr) {
        ItemFree(heap, value);
    } else {
        shPoolFree(ItemOwnerInstance(instance)->pool, value);
    }
}

// A null text gives an empty terminated string, so a null result means that no block could be had.
char16_t* NewItemText(LXInstance* instance, const char16_t* text) {
    size_t n = text != nullptr ? TextUnits(text) : 0;
    auto* copy = static_cast<char16_t*>(NewItemValue(instance, (n + 1) * sizeof(char16_t)));
    if (copy != nullptr) {
        if (n > 0) {
            std::memcpy(copy, text, n * sizeof(char16_t));
        }
        copy[n] = 0;
    }
    return copy;
}

double StoredItemNumber(int type, const void* value) {
    if (value == nullptr) return kExprNullNumber;
    // The type decides how the bytes are read: the four bytes FF FF FF FF give -1 as itemLong and
    // 4294967295 as itemULong. Copying with memcpy makes no demand on the alignment of the value.
    switch (type) {
    case itemNumber: {
        double v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    case itemDecimal: {
        shDecimal d;
        std::memcpy(&d, value, sizeof d);
        return shDecimalIsNull(d) ? kExprNullNumber : shDecimalToDouble(d);
    }
    case itemReal: {
        float v;
        std::memcpy(&v, value, sizeof v);
        return double(v);
    }
    case itemLong: {
        int32_t v;
        std::memcpy(&v, value, sizeof v);
        return double(v);
    }
    case itemULong: {
        uint32_t v;
        std::memcpy(&v, value, sizeof v);
        return double(v);
    }
    default: return kExprNullNumber;
    }
}

// The opcode passed in must be that of a column reference, because a node that matches it is cast
// to ExprColumnRef without a further check. A string column returned here may still hold narrow
// slots, which a reader in place has to widen.
int DirectColumnOf(LXInstance* instance, const ExprNode* reference, int opcode) {
    if (reference == nullptr || reference->opcode != opcode || instance == nullptr ||
        instance->Flag2(lxFlag2QueryMode)) {
        return 0;
    }
    const TableData* owner = ItemOwnerTable(instance);
    auto* ref = static_cast<const ExprColumnRef*>(reference);
    if (owner == nullptr || owner->itemStoreMode != 0 || ref->original != 0 || ref->rowOffset != 0 ||
        ref->column < 1 || ref->column >= owner->slotCount) {
        return 0;
    }
    return ref->column;
}

// Writes field by field, so neither the machine's byte order nor struct padding reaches the file.
// The out buffer needs FixedItemBytes(type) bytes. Types without a case of their own are read as 4
// bytes, so callers first turn away types whose size is 0.
void EncodeFixedItem(int type, const void* value, uint8_t* out) {
    switch (type) {
    case itemNumber: {
        double d;
        std::memcpy(&d, value, 8);
        shWriteLEDouble(out, d);
        break;
    }
    case itemDateTime:
    case itemDate:
    case itemTime: {
        // The record is 12 bytes: fraction in 0 to 3, year in 4 and 5, then six single bytes.
        // DecodeFixedItem relies on the same positions, so the two must change together.
        const auto* dt = static_cast<const shDateTime*>(value);
        shWriteLE32(out, uint32_t(dt->fraction));
        shWriteLE16(out + 4, uint16_t(dt->year));
        out[6] = dt->month;
        out[7] = dt->day;
        out[8] = dt->hour;
        out[9] = dt->minute;
        out[10] = dt->second;
        out[11] = dt->pad;
        break;
    }
    case itemDecimal: {
        const auto* dec = static_cast<const shDecimal*>(value);
        shWriteLE32(out, dec->lo);
        shWriteLE32(out + 4, dec->mid);
        shWriteLE32(out + 8, dec->hi);
        out[12] = dec->scale;
        out[13] = dec->sign;
        out[14] = dec->flags;
        out[15] = dec->reserved;
        break;
    }
    default: {  // real, long, unsigned long: 4 bytes
        uint32_t v;
        std::memcpy(&v, value, 4);
        shWriteLE32(out, v);
        break;
    }
    }
}

// Mirrors EncodeFixedItem; value must have room for the type's in-memory form, and in must hold
// the full record.
void DecodeFixedItem(int type, const uint8_t* in, void* value) {
    switch (type) {
    case itemNumber: {
        double d = shReadLEDouble(in);
        std::memcpy(value, &d, 8);
        break;
    }
    case itemDateTime:
    case itemDate:
    case itemTime: {
        auto* dt = static_cast<shDateTime*>(value);
        dt->fraction = int32_t(shReadLE32(in));
        dt->year = int16_t(shReadLE16(in + 4));
        dt->month = in[6];
        dt->day = in[7];
        dt->hour = in[8];
        dt->minute = in[9];
        dt->second = in[10];
        dt->pad = in[11];
        break;
    }
    case itemDecimal: {
        auto* dec = static_cast<shDecimal*>(value);
        dec->lo = shReadLE32(in);
        dec->mid = shReadLE32(in + 4);
        dec->hi = shReadLE32(in + 8);
        dec->scale = in[12];
        dec->sign = in[13];
        dec->flags = in[14];
        dec->reserved = in[15];
        break;
    }
    default: {
        uint32_t v = shReadLE32(in);
        std::memcpy(value, &v, 4);
        break;
    }
    }
}

// The same sizes serve for the record in the file and for the block in memory. A size of 0 is what
// makes the write, copy and fetch paths refuse a type.
size_t FixedItemBytes(int type) {
    switch (type) {
    case itemNumber:
        return 8;
    case itemDateTime:
    case itemDate:
    case itemTime:
        return 12;
    case itemDecimal:
        return 16;
    case itemReal:
    case itemLong:
    case itemULong:
        return 4;
    default:
        return 0;
    }
}

size_t NarrowTextLength(ItemSlot slot) { return std::strlen(reinterpret_cast<const char*>(NarrowTextOf(slot))); }

bool NarrowTextFits(const char16_t* text, size_t length) {
    // The OR of the units stays below 0x100 exactly when no unit has a bit set above its low byte:
    // 0x41 and 0xE9 give 0xE9 and fit, while a single 0x20AC does not. An empty text fits.
    char16_t any = 0;
    for (size_t i = 0; i < length; ++i) any |= text[i];
    return any < 0x100;
}

// Call it after NarrowTextFits has agreed, since the cast keeps just the low byte and 0x20AC would
// become 0xAC. The text must hold no zero within length, because readers take the first zero as
// its end.
void WriteNarrowText(const char16_t* text, size_t length, unsigned char* out) {
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    out[length] = 0;
}

size_t WidenNarrowText(ItemSlot slot, char16_t* out) {
    const unsigned char* bytes = NarrowTextOf(slot);
    size_t n = 0;
    // Reading through unsigned char keeps values from 0x80 up positive, so 0xE9 becomes U+00E9 and
    // is not sign-extended.
    for (; bytes[n] != 0; ++n) out[n] = char16_t(bytes[n]);
    out[n] = 0;
    return n;
}

// The result is an independent block which the caller frees; the narrow bytes stay with their row.
char16_t* NewWidenedText(LXInstance* instance, ItemSlot slot) {
    auto* copy = static_cast<char16_t*>(NewItemValue(instance, (NarrowTextLength(slot) + 1) * sizeof(char16_t)));
    if (copy != nullptr) WidenNarrowText(slot, copy);
    return copy;
}

// Null can mean a null value, a blob type, a type without a known size or exhausted memory; the
// caller has to tell these apart.
void* CopyItemValue(LXInstance* instance, int type, const void* value) {
    if (value == nullptr || IsBlobType(type)) {
        return nullptr;
    }
    if (IsTextType(type)) {
        const auto* text = static_cast<const char16_t*>(value);
        size_t n = TextUnits(text);
        size_t units = n + 1;
        // A timestamp copy gets room for at least 32 units: a text of 19 units needs 20 with its
        // zero but is given 32. The units after the terminator are left undefined.
        if (type == itemTimestamp && units < 32) {
            units = 32;
        }
        auto* copy = static_cast<char16_t*>(NewItemValue(instance, units * sizeof(char16_t)));
        if (copy != nullptr) {
            std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
        }
        return copy;
    }
    size_t bytes = FixedItemBytes(type);
    if (bytes == 0) {
        return nullptr;
    }
    void* copy = NewItemValue(instance, bytes);
    if (copy != nullptr) {
        std::memcpy(copy, value, bytes);
    }
    return copy;
}

int ItemColumnType(LXInstance* instance, int column) {
    TableData* table = ItemOwnerTable(instance);
    if (table == nullptr || column < 0 || column >= table->slotCount) {
        return 0;
    }
    int type = table->columns[column].type;
    // In query mode every item holds criteria text, whatever its column's
    // type: stored, fetched and freed as text (a fixed-size record written
    // from a short text would read past it).
    if (instance != nullptr && instance->Flag2(lxFlag2QueryMode) && column != 0 && !IsBlobType(type)) {
        return itemString;
    }
    return type;
}

int OpenTempItemStore(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr) {
        return 0;
    }
    // Works on the instance's own table, so for a report that shares data the caller must resolve
    // the owner first, as SetItemStoreMode does.
    TableData* table = instance->tableData;
    if (table->itemStoreMode != 1) {
        table->itemStoreMode = 0;
        return 0;
    }
    if (table->itemStore != nullptr) {
        return 1;
    }
    std::string path = text16::ToUtf8(shTempDirectory()) + "/QVLXXXXXXX";
    // mkostemp writes the chosen name over the trailing X characters, so it needs a writable,
    // terminated buffer.
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        table->itemStoreMode = 0;
        return 0;
    }
    // Nobody else can open the file from here on, and closing it removes it.
    ::unlink(name.data());
    auto* store = static_cast<LXItemStore*>(shPoolAllocZero(instance->pool, sizeof(LXItemStore)));
    // Both failures end here. Closing the descriptor also disposes of the file, since its name is
    // already gone from the directory.
    if (store == nullptr || !WriteAllAt(fd, kTag, 4, 0)) {
        ::close(fd);
        if (store != nullptr) {
            shPoolFree(instance->pool, store);
        }
        table->itemStoreMode = 0;
        return 0;
    }
    store->fd = fd;
    store->writePosition = 4;
    // The name is kept after the file has left the directory, so it cannot be used to open the
    // file again.
    store->fileName = shPoolStrDup(instance->pool, text16::FromUtf8(name.data()));
    table->itemStore = store;
    return 1;
}

// A report that shows another's data returns early, so closing it leaves the owner's file open.
// Disk slots still in rows cannot be read afterwards; load them first.
void CloseTempItemStore(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr || instance->tableData->shareOwner != nullptr) {
        return;
    }
    TableData* table = instance->tableData;
    LXItemStore* store = table->itemStore;
    if (store == nullptr) {
        return;
    }
    ::close(store->fd);
    if (store->fileName != nullptr) {
        shPoolFree(instance->pool, store->fileName);
    }
    shPoolFree(instance->pool, store);
    table->itemStore = nullptr;
}

void TruncateTempItemStore(LXInstance* instance) {
    TableData* table = ItemOwnerTable(instance);
    if (table == nullptr || table->itemStoreMode != 1 || table->itemStore == nullptr) {
        return;
    }
    // New records will reuse offsets from 4 on, so no row may still hold a disk slot. Fetches are
    // bounded by this position and not by the file's size, so old bytes stay out of reach even if
    // the cut below fails.
    table->itemStore->writePosition = 4;
    if (::ftruncate(table->itemStore->fd, 4) != 0) {
        table->itemStore->lastError = itemFetchReadFailed;
    }
}

int64_t WriteTempItemValue(LXInstance* instance, int column, const void* value) {
    LXItemStore* store = StoreOf(instance);
    int type = ItemColumnType(instance, column);
    if (store == nullptr || value == nullptr || IsBlobType(type) || type == 0) {
        return 0;
    }
    int64_t offset = store->writePosition;
    std::vector<uint8_t> record;
    if (IsTextType(type)) {
        const auto* text = static_cast<const char16_t*>(value);
        size_t units = TextUnits(text);
        // Keeps the byte length within a signed 32-bit value: the largest accepted count,
        // 1073741823 units, gives 2147483646 bytes.
        if (units > 0x7FFFFFFF / 2) {
            return 0;
        }
        // The text "ab" stored at offset 4 takes 4 length bytes and 4 text bytes, so the next
        // record starts at 12. An empty text still takes its 4 length bytes, which keeps it
        // distinct from a null slot.
        record.resize(4 + units * 2);
        shWriteLE32(record.data(), uint32_t(units * 2));
        for (size_t i = 0; i < units; ++i) {
            shWriteLE16(record.data() + 4 + 2 * i, uint16_t(text[i]));
        }
    } else {
        size_t bytes = FixedItemBytes(type);
        if (bytes == 0) {
            return 0;
        }
        record.resize(bytes);
        EncodeFixedItem(type, value, record.data());
    }
    if (!WriteAllAt(store->fd, record.data(), record.size(), offset)) {
        return 0;
    }
    // The position advances after the whole record is written, so whatever a failed write left
    // behind is overwritten by the next record.
    store->writePosition = offset + int64_t(record.size());
    return offset;
}

// Overwrites the slot without freeing what it held, so earlier contents must be released
// beforehand. In disk mode a successful write frees the value, and the caller must not use its
// pointer again. A result of 0 still leaves the value stored, as an address.
int StoreItem(LXInstance* instance, int mode, ItemSlot* row, int column, void* value) {
    if (mode == 1 && value != nullptr && column != 0 && !IsBlobType(ItemColumnType(instance, column))) {
        int64_t offset = WriteTempItemValue(instance, column, value);
        if (offset != 0) {
            row[column] = DiskSlot(offset);
            FreeItemValue(instance, value);
            return 1;
        }
        row[column] = reinterpret_cast<ItemSlot>(value);
        return 0;
    }
    row[column] = reinterpret_cast<ItemSlot>(value);
    return 1;
}

// Fetch and release both ask this function, which keeps them agreed on who owns a value. In mode 1
// even a value held in memory is copied, so a reader handles it like one from the file.
bool FetchGivesCopy(LXInstance* instance, int column, int mode, ItemSlot slot) {
    if (slot == 0 || column == 0 || IsBlobType(ItemColumnType(instance, column))) {
        return false;
    }
    return mode == 1 || SlotIsDisk(slot) || SlotIsNarrow(slot);
}

int FetchStoredItemChecked(LXInstance* instance, int column, int mode, ItemSlot slot, void** value) {
    *value = nullptr;
    if (slot == 0) {
        return itemFetchOk;
    }
    int type = ItemColumnType(instance, column);
    if (!FetchGivesCopy(instance, column, mode, slot)) {
        *value = reinterpret_cast<void*>(slot);
        // This is the slot's own block, not a copy: it stays the row's property and is valid only
        // as long as the slot's contents are.
        return itemFetchOk;
    }
    if (SlotIsNarrow(slot)) {
        *value = NewWidenedText(instance, slot);
        return *value != nullptr ? itemFetchOk : itemFetchReadFailed;
    }
    if (!SlotIsDisk(slot)) {
        // A value kept in memory by a failed write: the reader gets its copy.
        *value = CopyItemValue(instance, type, reinterpret_cast<void*>(slot));
        return *value != nullptr ? itemFetchOk : itemFetchReadFailed;
    }
    LXItemStore* store = StoreOf(instance);
    if (store == nullptr) {
        return itemFetchReadFailed;
    }
    int64_t offset = SlotOffset(slot);
    // The write position marks the end of the valid records, so an offset at or past it counts as
    // damaged even if the file has bytes there.
    int64_t end = store->writePosition;
    int result = itemFetchOk;
    if (offset < 4 || offset >= end) {
        result = itemFetchDamaged;
    } else if (IsTextType(type)) {
        uint8_t head[4];
        if (offset + 4 > end || !ReadAllAt(store->fd, head, 4, offset)) {
            result = itemFetchDamaged;
        } else {
            uint32_t length = shReadLE32(head);
            // An odd length cannot be UTF-16, and the length must fit in what follows the 4-byte
            // head. With offset 4 and end 12, at most 4 bytes of text are accepted. Checking this
            // first keeps a bad length from sizing the buffers below.
            if ((length & 1) != 0 || int64_t(length) > end - offset - 4) {
                result = itemFetchDamaged;
            } else {
                std::vector<uint8_t> bytes(length);
                auto* text = static_cast<char16_t*>(NewItemValue(instance, length + 2));
                if (text == nullptr) {
                    result = itemFetchReadFailed;
                } else if (length > 0 && !ReadAllAt(store->fd, bytes.data(), length, offset + 4)) {
                    FreeItemValue(instance, text);
                    result = itemFetchDamaged;
                } else {
                    for (uint32_t i = 0; i < length / 2; ++i) {
                        text[i] = char16_t(shReadLE16(bytes.data() + 2 * i));
                    }
                    text[length / 2] = 0;
                    *value = text;
                }
            }
        }
    } else {
        size_t bytes = FixedItemBytes(type);
        // Sixteen bytes hold the largest fixed record, a decimal; a larger type in FixedItemBytes
        // would need a larger buffer.
        uint8_t record[16];
        if (bytes == 0) {
            result = itemFetchDamaged;
        } else if (offset + int64_t(bytes) > end || !ReadAllAt(store->fd, record, bytes, offset)) {
            result = itemFetchDamaged;
        } else {
            void* block = NewItemValue(instance, bytes);
            if (block == nullptr) {
                result = itemFetchReadFailed;
            } else {
                DecodeFixedItem(type, record, block);
                *value = block;
            }
        }
    }
    if (result != itemFetchOk) {
        // A later successful fetch does not clear this. The returns above this point, such as a
        // failed widening of a narrow text, do not record an error here.
        store->lastError = result;
    }
    return result;
}

// A null result covers both an empty slot and a failed read; use FetchStoredItemChecked where the
// difference matters.
void* FetchStoredItem(LXInstance* instance, int column, int mode, ItemSlot slot) {
    void* value = nullptr;
    FetchStoredItemChecked(instance, column, mode, slot, &value);
    return value;
}

// Pass the same column, mode and slot as for the fetch. Ownership is worked out again from them,
// so a slot that has changed in between could leak the copy or free the row's own block.
int ReleaseFetchedItem(LXInstance* instance, int column, int mode, ItemSlot slot, void* value) {
    if (value != nullptr && FetchGivesCopy(instance, column, mode, slot)) {
        FreeItemValue(instance, value);
    }
    return 1;
}

// The mode is not consulted, because the slot itself shows where its value lives. The file does
// not shrink when a disk slot is dropped; its space comes back with TruncateTempItemStore.
void FreeStoredItem(LXInstance* instance, int column, int, ItemSlot slot) {
    if (slot == 0 || SlotIsDisk(slot) || SlotIsNarrow(slot) || column == 0) {
        return;  // a disk record stays in the file; narrow bytes go with their row
    }
    if (IsBlobType(ItemColumnType(instance, column))) {
        FreeBlobItem(ItemOwnerInstance(instance), reinterpret_cast<BlobItemRecord*>(slot));
        return;
    }
    FreeItemValue(instance, reinterpret_cast<void*>(slot));
}

int SetItemStoreMode(LXInstance* instance, int mode) {
    LXInstance* owner = ItemOwnerInstance(instance);
    if (owner == nullptr || owner->tableData == nullptr || (mode != 0 && mode != 1)) {
        return 0;
    }
    TableData* table = owner->tableData;
    if (table->itemStoreMode == mode) {
        return 1;
    }
    if (mode == 1) {
        // Set before opening because OpenTempItemStore refuses to open in any other mode; it is
        // put back to 0 when no file can be made.
        table->itemStoreMode = 1;
        if (OpenTempItemStore(owner) == 0) {
            table->itemStoreMode = 0;
            return 0;
        }
        MoveRowsToTempStore(owner, table->deleteBuffer);
        MoveRowsToTempStore(owner, table->primaryBuffer);
        MoveRowsToTempStore(owner, table->filterBuffer);
        return 1;
    }
    // Loading must come before closing, since the disk slots are read through the open file.
    // Values that a failed write left in memory need no loading.
    LoadRowsFromTempStore(owner, table->deleteBuffer);
    LoadRowsFromTempStore(owner, table->primaryBuffer);
    LoadRowsFromTempStore(owner, table->filterBuffer);
    CloseTempItemStore(owner);
    table->itemStoreMode = 0;
    return 1;
}

// The record and its two buffers go straight back to the pool, so they must be blocks of this
// instance's pool. FreeStoredItem passes the data owner for that reason. The buffers go first, as
// their addresses are in the record.
void FreeBlobItem(LXInstance* instance, BlobItemRecord* item) {
    if (item == nullptr) {
        return;
    }
    if (item->bytes != nullptr) {
        shPoolFree(instance->pool, item->bytes);
    }
    if (item->picture != nullptr) {
        shPoolFree(instance->pool, item->picture);
    }
    shPoolFree(instance->pool, item);
}
