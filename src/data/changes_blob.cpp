/*
 * Packs the changed rows of a table into a byte blob and applies such a blob to a table.
 * GetChanges writes a head with the column types, the row states and one section per buffer
 * through ChangeWriter. SetChanges works in two stages: ChangeReader parses the whole blob into
 * plain WireChanges, and only when that and the row state plan succeed does ChangeApplier touch
 * rows. Row records do not name their columns, so writer and reader must walk the column list in
 * the same way. Writing also changes the table: processed marks are cleared and saved counts
 * raised.
 */
#include "data/changes_blob.h"
#include "data/changed_rows.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/aggregate_values.h"
#include "data/blob_item.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/item_store.h"
#include "data/mi_blob.h"
#include "data/row_moves.h"
#include "data/update.h"
#include "data/row_states.h"
#include "data/share_data.h"
#include "data/share_rows.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

const char16_t* const kLabel = u"Quintalvaris ChangeBlob";
// Has to stay one of the texts known to VersionOf, or Read refuses the blobs written here with
// changesBadLabel.
const char16_t* const kWrittenVersion = u"Version 10.5";
// Indexed by buffer code when writing and when reading, so the order is tied to the values of the
// buffer constants. The reader compares these names with case, unlike the label and the version.
const char16_t* const kSections[3] = {u"DATA", u"DELETE", u"FILTER"};

// Item tags of the current and the original part.
enum : uint8_t {
    // These numbers go into the blob as bytes, so changing one makes blobs already written
    // unreadable.
    tagValue = 0,
    tagNull = 1,
    tagOriginal = 2,
    // The original was saved and was null. tagNoOriginal says instead that none was saved, and the
    // reader then leaves the row's own original as it is.
    tagOriginalNull = 3,
    tagNoOriginal = 4,
    tagProcessed = 5,
};

// Ignores case and gives 0 for an unknown text, which Read refuses. The number is used to choose
// the row layout: 70 takes the old one, 75 and above the tagged one.
int VersionOf(const std::u16string& label) {
    struct Known {
        const char16_t* text;
        int version;
    };
    static const Known kKnown[] = {{u"Vorthen 7.0", 70}, {u"Version 7.5", 75},   {u"Version 8.0", 80},
                                   {u"Version 9.0", 90}, {u"Version 10.0", 100}, {u"Version 10.5", 105}};
    for (const Known& k : kKnown) {
        if (text16::EqualNoCase(label, k.text)) return k.version;
    }
    return 0;
}

bool IsBlobColumnType(int type) { return type == itemBlob || type == itemOle; }

// Blob and OLE columns carry their items only for a table blob or an ink
// picture object.
bool CarriesBlobItems(const ColumnDesc& column) {
    // ChangeWriter::Row and ChangeReader::Items both ask this to skip the same columns. The blob's
    // head carries only column types, so the object kinds must agree on both sides for the fields
    // to line up.
    return column.object != nullptr && (column.object->kind == gobTableBlob || column.object->kind == gobInkPicture);
}

// ---- Writing ------------------------------------------------------------------

class ChangeWriter {
public:
    ChangeWriter(LXInstance* instance, LX_MI_DATA_BLOB* blob)
        : instance_(instance), table_(instance->tableData), blob_(blob),
          mode_(ItemOwnerTable(instance)->itemStoreMode) {}

    // Gathers the outcome of the pushes. The walk over the rows goes on after a failed push, so
    // this has to be looked at once at the end, as GetChanges does before it copies the bytes out.
    bool ok = true;

    // Writes a bare value; the caller has already written the tag that announces it. A type not
    // listed writes nothing. The fixed types are copied out with memcpy, so the item needs no
    // particular alignment.
    void Value(int type, const void* value) {
        switch (type) {
        case itemString: ok &= blob_->PushString(static_cast<const char16_t*>(value)); break;
        case itemNumber: {
            double v;
            std::memcpy(&v, value, 8);
            ok &= blob_->PushDouble(v);
            break;
        }
        case itemDateTime: case itemDate: case itemTime: {
            shDateTime v;
            std::memcpy(&v, value, sizeof v);
            ok &= blob_->PushDateTime(v);
            break;
        }
        case itemBoolean: ok &= blob_->PushBool(*static_cast<const uint8_t*>(value)); break;
        case itemDecimal: {
            shDecimal v;
            std::memcpy(&v, value, sizeof v);
            ok &= blob_->PushDecimal(v);
            break;
        }
        case itemReal: case itemLong: case itemULong: {
            int32_t v;
            std::memcpy(&v, value, 4);
            ok &= blob_->PushInt32(v);
            break;
        }
        default: break;
        }
    }

    void BlobItem(ItemSlot slot) {
        auto* item = reinterpret_cast<const BlobItemRecord*>(slot);
        // The order of these tests matters: valueNull may be read only once the slot is known to
        // hold a record pointer. An item on disk is written as null.
        if (item == nullptr || SlotIsDisk(slot) || item->valueNull) {
            ok &= blob_->PushByte(tagNull) && blob_->PushInt32(-1);
            return;
        }
        // n = L + 4, then L in machine order, the L bytes and a pad byte.
        uint32_t length = item->bytes != nullptr ? item->size : 0;
        // For an item of 3 bytes this writes tag 0, n = 7, L = 3, the 3 bytes and a 0. n counts
        // the four bytes of L but not the pad byte, so 8 bytes follow n.
        ok &= blob_->PushByte(tagValue) && blob_->PushInt32(int32_t(length + 4)) && blob_->PushBytes(&length, 4) &&
              blob_->PushBytes(item->bytes, length) && blob_->PushByte(0);
    }

    void Row(ItemSlot* row, bool clearProcessed) {
        RowHeader* header = RowHeaderOf(row);
        // A row that no changes blob brought takes its own id as its origin.
        // A row without changes has no origin kept, which reads as its id.
        RowChanges* changes = RowChangesOf(row);
        if (changes != nullptr && changes->stateEntry == 0) changes->originalRowId = header->rowId;
        ok &= blob_->PushInt16(int16_t(header->status)) && blob_->PushInt32(header->rowId) &&
              blob_->PushInt32(changes != nullptr ? changes->originalRowId : header->rowId) &&
              blob_->PushInt32(changes != nullptr ? changes->changeCounter : 0) &&
              blob_->PushInt32(changes != nullptr ? changes->stateEntry : 0);
        if ((header->status & rowStatusProcessed) != 0) {
            ok &= blob_->PushByte(tagProcessed);
            // The status was pushed above with the mark still set, which tells the reader that a
            // marker follows instead of items. Rows of the delete buffer keep the mark, because
            // GetChanges looks for it afterwards to decide on ResetUpdate.
            if (clearProcessed) header->status &= uint16_t(~rowStatusProcessed);
            return;
        }
        for (int c = 1; c < table_->slotCount; ++c) {
            const ColumnDesc& column = table_->columns[c];
            int type = column.type;
            // Not even a tag is written for a timestamp column; Items in the reader skips it
            // likewise.
            if (type == itemTimestamp) continue;
            if (IsBlobColumnType(type)) {
                if (CarriesBlobItems(column)) BlobItem(row[c]);
                continue;
            }
            const ItemSlot slot = row[c];
            void* value = FetchStoredItem(instance_, c, mode_, slot);
            if (value == nullptr) {
                ok &= blob_->PushByte(tagNull);
            } else {
                ok &= blob_->PushByte(tagValue);
                Value(type, value);
            }
            // The fetched value is released only after it was written. The original below needs no
            // fetch, since the row holds it as a plain pointer whatever the store mode is.
            ReleaseFetchedItem(instance_, c, mode_, slot, value);
            if (!RowOriginalSaved(row, c)) {
                ok &= blob_->PushByte(tagNoOriginal);
            } else if (ItemSlot original = RowOriginal(row, c); original == 0) {
                ok &= blob_->PushByte(tagOriginalNull);
            } else {
                ok &= blob_->PushByte(tagOriginal);
                Value(type, reinterpret_cast<const void*>(original));
            }
        }
    }

    void Section(int code) {
        LXDataBuffer* buffer = GetBuffer(table_, code);
        ok &= blob_->PushString(kSections[code]);
        int32_t count = 0;
        int32_t rows = buffer != nullptr ? buffer->rowCount : 0;
        // The reader takes exactly this many records, so this loop and the writing loop must use
        // the same test. Row may clear a status to 0, but only after that row was tested and
        // written, so the count holds. A missing buffer still writes its name and a count of 0.
        for (int32_t i = 0; i < rows; ++i) count += RowHeaderOf(buffer->rows[i])->status != 0 ? 1 : 0;
        ok &= blob_->PushInt32(count);
        for (int32_t i = 0; i < rows; ++i) {
            if (RowHeaderOf(buffer->rows[i])->status != 0) Row(buffer->rows[i], code != bufferDelete);
        }
    }

private:
    LXInstance* instance_;
    TableData* table_;
    LX_MI_DATA_BLOB* blob_;
    int mode_;
};

int32_t ChangedRows(const TableData* table, int code) {
    LXDataBuffer* buffer = GetBuffer(const_cast<TableData*>(table), code);
    int32_t count = 0;
    for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i) {
        count += RowHeaderOf(buffer->rows[i])->status != 0 ? 1 : 0;
    }
    return count;
}

// Writes the row states: the table (made when missing) and each entry's
// saved count brought up to its change count.
bool WriteRowStates(LXInstance* instance, LX_MI_DATA_BLOB* blob) {
    RowStateTable* states = EnsureRowStates(instance, NewRowStateKey(), 1);
    if (states == nullptr) return false;
    bool ok = blob->PushInt32(states->count);
    for (int32_t i = 0; i < states->count; ++i) {
        RowStateRecord& e = states->entries[i];
        // Raised before it is pushed, so the blob carries both counts equal: an entry with change
        // count 5 and saved count 3 goes out as key, 5, 5. The table keeps the raised count even
        // when a later push fails.
        e.savedCount = e.changeCount;
        ok = ok && blob->PushInt32(int32_t(e.key)) && blob->PushInt32(e.changeCount) && blob->PushInt32(e.savedCount);
    }
    return ok;
}

// ---- Reading ------------------------------------------------------------------

// One value as read, before it becomes an item.
struct WireValue {
    // False stands for a null item; the other fields then carry nothing.
    bool present = false;
    std::u16string text;
    // Has to be large enough for the biggest type Value copies in, shDateTime and shDecimal
    // included.
    uint8_t fixed[16] = {};
    std::vector<uint8_t> bytes;  // blob data
};

struct WireItem {
    // False when the blob has nothing for the column, and ApplyItems then leaves the row's item
    // alone. A carried item whose value is not present empties the slot instead.
    bool carried = false;
    WireValue current;
    uint8_t originalTag = tagNoOriginal;
    WireValue original;
};

struct WireRow {
    uint16_t status = 0;
    int32_t rowId = 0;
    int32_t originalRowId = 0;
    int32_t changeCounter = 0;
    // Counts in the writer's row states, not in this table's; ApplyRow translates it through the
    // map.
    int32_t stateEntry = 0;
    bool processed = false;
    // Stays empty for a processed row, so such a record must not reach ApplyItems, which indexes
    // it by column.
    std::vector<WireItem> items;  // by column, index 0 unused
};

struct WireChanges {
    int version = 0;
    RowStateMapping states;
    std::vector<WireRow> sections[3];
};

// The smallest row record: status, four ints and the marker.
constexpr uint32_t kMinRowBytes = 2 + 4 * 4 + 1;

class ChangeReader {
public:
    ChangeReader(LX_MI_DATA_BLOB_ITER* iter, const TableData* table) : iter_(iter), table_(table) {}

    // Reads and checks the whole blob; a changes... code.
    int32_t Read(WireChanges* out) {
        std::u16string label;
        if (!String(&label) || !text16::EqualNoCase(label, kLabel)) return changesBadLabel;
        std::u16string version;
        if (!String(&version) || (out->version = VersionOf(version)) == 0) return changesBadLabel;
        int32_t slots, slot0a, slot0b;
        if (!Int32(&slots)) return changesBadLabel;
        if (slots != table_->slotCount) return changesColumns;
        if (!Int32(&slot0a) || !Int32(&slot0b)) return changesBadLabel;
        // The same two numbers GetChanges writes after the slot count; a blob with others is
        // refused as one with different columns.
        if (slot0a != 16 || slot0b != 4) return changesColumns;
        for (int c = 1; c < slots; ++c) {
            int32_t type;
            if (!Int32(&type)) return changesBadLabel;
            int own = table_->columns[c].type;
            // Date and datetime columns may stand in for each other because Value reads both as a
            // shDateTime. A time column has to match exactly.
            bool dates = (own == itemDateTime || own == itemDate) && (type == itemDateTime || type == itemDate);
            if (type != own && !dates) return changesColumns;
        }
        int32_t n;
        if (!Int32(&n) || n < 0) return changesBadLabel;
        if (n > kMaxRowStateEntries) return changesRowStates;
        for (int32_t i = 0; i < n; ++i) {
            int32_t key, change, saved;
            if (!Int32(&key) || !Int32(&change) || !Int32(&saved)) return changesBadLabel;
            out->states.stored.push_back(RowStateRecord{uint32_t(key), change, saved});
        }
        for (int code = 0; code < 3; ++code) {
            std::u16string section;
            if (!String(&section) || section != kSections[code]) return changesBadLabel;
            int32_t count;
            // Bounds the count before resize allocates for it. kMinRowBytes is 19, so with 100
            // bytes left a count of 5 passes (95) and a count of 6 (114) does not. The product is
            // taken in 64 bits so that it cannot wrap.
            if (!Int32(&count) || count < 0 || uint64_t(count) * kMinRowBytes > iter_->Remaining())
                return changesBadLabel;
            std::vector<WireRow>& rows = out->sections[code];
            rows.resize(size_t(count));
            for (WireRow& row : rows) {
                if (!Row(out->version, n, &row)) return changesBadLabel;
            }
        }
        return changesOk;
    }

private:
    bool Int32(int32_t* v) { return iter_->ReadInt32(v) == kMiBlobOk; }
    bool Byte(uint8_t* v) { return iter_->ReadByte(v) == kMiBlobOk; }

    bool String(std::u16string* out) {
        char16_t* text = nullptr;
        // A null text counts as a failure here, whereas Value takes it for a null item. The text
        // belongs to the caller and is freed after the copy.
        if (iter_->ReadString(nullptr, &text, nullptr) != kMiBlobOk || text == nullptr) return false;
        out->assign(text);
        std::free(text);
        return true;
    }

    // Reads a bare value in the form of the table's own column type. It returns false for missing
    // data and for values out of range alike, and either one makes Read refuse the whole blob.
    bool Value(int type, WireValue* v) {
        v->present = true;
        switch (type) {
        case itemString: {
            char16_t* text = nullptr;
            if (iter_->ReadString(nullptr, &text, nullptr) != kMiBlobOk) return false;
            if (text == nullptr) {
                v->present = false;  // a null string
                return true;
            }
            v->text.assign(text);
            std::free(text);
            return true;
        }
        case itemNumber: {
            double d;
            if (iter_->ReadDouble(&d) != kMiBlobOk) return false;
            std::memcpy(v->fixed, &d, 8);
            return true;
        }
        case itemDateTime: case itemDate: case itemTime: {
            shDateTime d{};
            // Checked while reading, so that a bad date stops everything before a row was changed;
            // the decimal scale below is checked for the same reason.
            if (iter_->ReadDateTime(&d) != kMiBlobOk || !shDateTimeInRange(d)) return false;
            std::memcpy(v->fixed, &d, sizeof d);
            return true;
        }
        case itemBoolean: {
            uint8_t b;
            if (!Byte(&b)) return false;
            v->fixed[0] = b != 0 ? 1 : 0;
            return true;
        }
        case itemDecimal: {
            shDecimal d;
            if (iter_->ReadDecimal(&d) != kMiBlobOk || d.scale > shDecimalMaxScale) return false;
            std::memcpy(v->fixed, &d, sizeof d);
            return true;
        }
        case itemReal: case itemLong: case itemULong: {
            int32_t i;
            if (!Int32(&i)) return false;
            std::memcpy(v->fixed, &i, 4);
            return true;
        }
        default:
            return false;
        }
    }

    // Counted bytes of the old layout: int32 n, then n bytes.
    bool OldBytes(WireValue* v) {
        int32_t n;
        if (!Int32(&n) || n < 0 || uint32_t(n) > iter_->Remaining()) return false;
        v->present = true;
        v->bytes.assign(iter_->GetCurrentPointer(), iter_->GetCurrentPointer() + n);
        return n == 0 || SkipBytes(uint32_t(n));
    }

    // A blob item: byte 0, n = L + 4, L in machine order, L bytes, a pad
    // byte; or byte 1 and -1.
    bool BlobItem(WireValue* v) {
        uint8_t tag;
        int32_t n;
        if (!Byte(&tag) || !Int32(&n)) return false;
        if (tag == tagNull) return n == -1;
        // The sum is widened so that the largest n cannot overflow. With L = 3, n is 7 and 8 bytes
        // must be left: four for L, three of data and the pad. The lower bound of 4 makes sure
        // that L itself can be read.
        if (tag != tagValue || n < 4 || uint64_t(n) + 1 > iter_->Remaining()) return false;
        uint32_t length;
        std::memcpy(&length, iter_->GetCurrentPointer(), 4);
        if (length != uint32_t(n) - 4) return false;
        const uint8_t* data = iter_->GetCurrentPointer() + 4;
        v->present = true;
        v->bytes.assign(data, data + length);
        return SkipBytes(uint32_t(n) + 1);
    }

    // Moves past n bytes that are known to be there (the last ones of the
    // blob included).
    bool SkipBytes(uint32_t n) {
        if (n > iter_->Remaining()) return false;
        // A skip that reaches the very end goes to the last byte and reads it, which leaves the
        // position behind it. With 10 bytes left and n = 10, nine are jumped over and the tenth
        // lands in last_.
        if (n == iter_->Remaining()) return iter_->Seek(iter_->GetLength() - 1) == kMiBlobOk && Byte(&last_);
        return iter_->Skip(n) == kMiBlobOk;
    }

    bool Row(int version, int32_t states, WireRow* row) {
        int16_t status;
        if (iter_->ReadInt16(&status) != kMiBlobOk || !Int32(&row->rowId) || !Int32(&row->originalRowId) ||
            !Int32(&row->changeCounter) || !Int32(&row->stateEntry))
            return false;
        row->status = uint16_t(status);
        // The entry indexes the writer's table: states entries and the
        // spare word after them.
        if (row->stateEntry < 0 || row->stateEntry > states) return false;
        if ((row->status & rowStatusProcessed) != 0) {
            uint8_t marker;
            row->processed = true;
            return Byte(&marker) && marker == tagProcessed;
        }
        row->items.resize(size_t(table_->slotCount));
        return version >= 75 ? Items(row) : OldItems(row);
    }

    // Reads the tagged layout: for each column the current item, directly followed by its
    // original. Blob columns have a current item only, and just where CarriesBlobItems holds.
    bool Items(WireRow* row) {
        for (int c = 1; c < table_->slotCount; ++c) {
            const ColumnDesc& column = table_->columns[c];
            WireItem& item = row->items[size_t(c)];
            int type = column.type;
            if (type == itemTimestamp) continue;
            if (IsBlobColumnType(type)) {
                if (!CarriesBlobItems(column)) continue;
                item.carried = true;
                if (!BlobItem(&item.current)) return false;
                continue;
            }
            item.carried = true;
            uint8_t tag;
            if (!Byte(&tag) || (tag != tagValue && tag != tagNull)) return false;
            if (tag == tagValue && !Value(type, &item.current)) return false;
            if (!Byte(&item.originalTag)) return false;
            if (item.originalTag == tagOriginal) {
                if (!Value(type, &item.original)) return false;
            } else if (item.originalTag != tagOriginalNull && item.originalTag != tagNoOriginal) {
                return false;
            }
        }
        return true;
    }

    // Reads the old layout, which lists the current items of the whole row first and the originals
    // after them. A 0 byte means that a value follows; with another byte the current item is null,
    // or no original is recorded. Blob columns take part whatever their object is.
    bool OldItems(WireRow* row) {
        for (int c = 1; c < table_->slotCount; ++c) {
            WireItem& item = row->items[size_t(c)];
            int type = table_->columns[c].type;
            uint8_t tag;
            if (!Byte(&tag)) return false;
            // This includes timestamp columns, which have a byte here but no value, so applying an
            // old record empties them. In the second pass they do not even have the byte.
            item.carried = true;
            if (tag == 0 && type != itemTimestamp) {
                if (IsBlobColumnType(type) ? !OldBytes(&item.current) : !Value(type, &item.current)) return false;
            }
        }
        for (int c = 1; c < table_->slotCount; ++c) {
            WireItem& item = row->items[size_t(c)];
            int type = table_->columns[c].type;
            if (type == itemTimestamp) continue;
            uint8_t tag;
            if (!Byte(&tag)) return false;
            if (tag == 0) {
                item.originalTag = tagOriginal;
                // A blob column's original is read to get past its bytes; ApplyItems does not
                // store it.
                if (IsBlobColumnType(type) ? !OldBytes(&item.original) : !Value(type, &item.original)) return false;
            }
        }
        return true;
    }

    LX_MI_DATA_BLOB_ITER* iter_;
    const TableData* table_;
    uint8_t last_ = 0;
};

// ---- Applying -----------------------------------------------------------------

class ChangeApplier {
public:
    // Keeps a reference to the map, which therefore has to outlive the applier. For a report that
    // was empty no index is built and FindRow finds nothing, so each record becomes a new row.
    ChangeApplier(LXInstance* instance, bool reportWasEmpty, const std::vector<int32_t>& map)
        : instance_(instance), table_(instance->tableData), mode_(ItemOwnerTable(instance)->itemStoreMode),
          reportWasEmpty_(reportWasEmpty), map_(map) {
        if (!reportWasEmpty_) IndexRows();
    }

    bool processedSeen = false;

    bool Section(int code, const std::vector<WireRow>& rows) {
        for (const WireRow& record : rows) {
            if (!ApplyRow(code, record)) return false;
        }
        return true;
    }

private:
    struct Found {
        ItemSlot* row = nullptr;
        int code = -1;
    };

    // Rows by (state entry, original row id) and by row id, first match in
    // primary, delete, filter order.
    static uint64_t PairKey(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

    void IndexRows() {
        for (int code : {bufferPrimary, bufferDelete, bufferFilter}) {
            LXDataBuffer* buffer = GetBuffer(table_, code);
            for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i) {
                ItemSlot* row = buffer->rows[i];
                const RowHeader* h = RowHeaderOf(row);
                // emplace keeps the entry that is already there, which is what makes the first
                // match win. The maps hold row pointers, so they rely on a row keeping its address
                // while row arrays grow and while it moves between buffers.
                byOrigin_.emplace(PairKey(RowStateEntry(row), RowOriginalRowId(row)), row);
                byId_.emplace(h->rowId, row);
                codeOf_[row] = code;
            }
        }
    }

    // t is the record's state entry translated for this table. With 0 the row comes from the
    // report's own source and is matched by its row id; otherwise the entry is part of the key,
    // since equal row ids from different sources mean different rows.
    Found FindRow(int code, const WireRow& record, int32_t t) {
        Found found;
        if (reportWasEmpty_) return found;
        ItemSlot* row = nullptr;
        if (t != 0) {
            auto it = byOrigin_.find(PairKey(t, record.rowId));
            if (it != byOrigin_.end()) row = it->second;
        } else {
            auto it = byId_.find(record.originalRowId);
            if (it != byId_.end()) row = it->second;
        }
        if (row == nullptr) return found;
        int rowCode = codeOf_[row];
        // A processed row is looked for in its section's buffer only.
        if (record.processed && rowCode != code) return found;
        found.row = row;
        found.code = rowCode;
        return found;
    }

    // A null pointer is the stored form of a null item, so a value that is not present needs no
    // allocation.
    void* NewValue(int type, const WireValue& v) {
        if (!v.present) return nullptr;
        if (type == itemString) return NewItemText(instance_, v.text.c_str());
        size_t bytes = FixedItemBytes(type);
        if (bytes == 0) return nullptr;
        void* value = NewItemValue(instance_, bytes);
        if (value != nullptr) std::memcpy(value, v.fixed, bytes);
        return value;
    }

    BlobItemRecord* NewBlob(const WireValue& v, int32_t index) {
        if (!v.present) return nullptr;
        LXInstance* owner = ItemOwnerInstance(instance_);
        auto* item = static_cast<BlobItemRecord*>(shPoolAllocZero(owner->pool, sizeof(BlobItemRecord)));
        if (item == nullptr) return nullptr;
        item->row = index;
        // A value with no bytes still gives a record, with size 0 and no data pointer, which
        // BlobItem later writes with L = 0 and not as null.
        if (!v.bytes.empty()) {
            item->bytes = static_cast<uint8_t*>(shPoolAlloc(owner->pool, v.bytes.size()));
            if (item->bytes == nullptr) {
                shPoolFree(owner->pool, item);
                return nullptr;
            }
            std::memcpy(item->bytes, v.bytes.data(), v.bytes.size());
            item->size = uint32_t(v.bytes.size());
        }
        return item;
    }

    // Appends an empty row to the primary buffer; null when memory ran out.
    ItemSlot* AppendRow(const WireRow& record, int32_t t) {
        LXDataBuffer* primary = table_->primaryBuffer;
        if (primary->rows == nullptr) primary->AllocRowArray();
        if (primary->rowCount + 1 >= primary->capacity) {
            // Grows by a tenth, but by at least 100 rows: capacity 5000 grows by 500, capacity 300
            // by 100 instead of 30. This must come before AllocRowInBuffer, which is given the row
            // array.
            int32_t by = primary->capacity / 10;
            if (!primary->Grow(by > 100 ? by : 100)) return nullptr;
        }
        ItemSlot* row = AllocRowInBuffer(instance_, primary->rows, primary->rowCount);
        if (row == nullptr) return nullptr;
        // Raised only once the row exists, so a failed allocation leaves the count as it was.
        // ShareNewRow then gets the index of the new last row.
        ++primary->rowCount;
        ShareNewRow(instance_, primary->rowCount - 1, bufferPrimary);
        RowHeader* h = RowHeaderOf(row);
        RowChanges* changes = EnsureRowChanges(row);
        if (changes == nullptr) return nullptr;
        if (t == 0) {
            // A row of the report's own source keeps that source's row id, so
            // that the rows match again when changes go back (no row has that
            // id, or it would have been found).
            h->rowId = record.originalRowId;
            // Keeps the highest id in step with the one taken over: with lastRowId 40 and a record
            // id of 57 it becomes 57; with 90 it stays.
            if (table_->lastRowId < h->rowId) table_->lastRowId = h->rowId;
            // Entered into the maps at once, so that a later record for the same row can find it
            // when the report was not empty.
            byId_.emplace(h->rowId, row);
        }
        changes->originalRowId = record.originalRowId;
        byOrigin_.emplace(PairKey(t, changes->originalRowId), row);
        codeOf_[row] = bufferPrimary;
        changes->stateEntry = t;
        h->status = record.status;
        NoteRowsUntracked(table_);
        return row;
    }

    bool EnsureOriginals(ItemSlot* row) {
        RowChanges* changes = EnsureRowChanges(row);
        if (changes == nullptr) return false;
        if (changes->originals != nullptr) return true;
        size_t slots = size_t(ItemOwnerTable(instance_)->slotCount);
        auto* originals = static_cast<ItemSlot*>(NewItemValue(instance_, slots * sizeof(ItemSlot)));
        if (originals == nullptr) return false;
        // Zero would mean that the original was saved as null, so the fresh array has to be filled
        // with the mark for not saved.
        for (size_t c = 0; c < slots; ++c) originals[c] = kOriginalNotSaved;
        changes->originals = originals;
        return true;
    }

    // Needs the array made by EnsureOriginals. Without an original in the record, the one the row
    // already has stays.
    void SetOriginal(ItemSlot* row, int c, int type, const WireItem& item) {
        if (item.originalTag != tagOriginal && item.originalTag != tagOriginalNull) return;
        ItemSlot* originals = RowOriginalsOf(row);
        ItemSlot old = originals[c];
        // Neither the not-saved mark nor 0 is a pointer to an item, so neither may be freed.
        // Originals are plain items, hence mode 0 and not the table's store mode.
        if (old != kOriginalNotSaved && old != 0) FreeStoredItem(instance_, c, 0, old);
        void* value = item.originalTag == tagOriginal ? NewValue(type, item.original) : nullptr;
        originals[c] = reinterpret_cast<ItemSlot>(value);
    }

    bool ApplyItems(ItemSlot* row, int32_t index, const WireRow& record) {
        if (!EnsureOriginals(row)) return false;
        for (int c = 1; c < table_->slotCount; ++c) {
            const WireItem& item = record.items[size_t(c)];
            if (!item.carried) continue;
            int type = table_->columns[c].type;
            FreeStoredItem(instance_, c, mode_, row[c]);
            // Cleared right after the free, so that the slot does not point to the freed item
            // while the new one is made and stored.
            row[c] = 0;
            if (IsBlobColumnType(type)) {
                // Goes into the slot directly, not through StoreItem. The row index in the record
                // is provisional; SetChanges renumbers the blob rows once the rows have settled.
                row[c] = reinterpret_cast<ItemSlot>(NewBlob(item.current, index));
                continue;
            }
            StoreItem(instance_, mode_, row, c, NewValue(type, item.current));
            if (type != itemTimestamp) SetOriginal(row, c, type, item);
        }
        return true;
    }

    static int32_t IndexIn(LXDataBuffer* buffer, const ItemSlot* row) {
        // Searches from the end because a row just appended is the last one and is then found at
        // the first step.
        for (int32_t i = buffer->rowCount - 1; i >= 0; --i) {
            if (buffer->rows[i] == row) return i;
        }
        return -1;
    }

    // Applies one record. An unknown row is appended to the primary buffer, filled and then moved
    // to its section's buffer; a row already in that buffer gets the new items. A row found in
    // another buffer is only moved and keeps its own items.
    bool ApplyRow(int code, const WireRow& record) {
        int32_t t = map_[size_t(record.stateEntry)];
        if (record.processed) processedSeen = true;
        Found found = FindRow(code, record, t);
        ItemSlot* row = found.row;
        if (row == nullptr) {
            row = AppendRow(record, t);
            if (row == nullptr) return false;
            found.code = bufferPrimary;
            if (!record.processed && !ApplyItems(row, table_->primaryBuffer->rowCount - 1, record)) return false;
        } else if (found.code == code && !record.processed) {
            LXDataBuffer* own = GetBuffer(table_, code);
            if (!ApplyItems(row, IndexIn(own, row), record)) return false;
        }
        if (found.code != code) {
            LXDataBuffer* from = GetBuffer(table_, found.code);
            if (MoveRowToBuffer(instance_, found.code, IndexIn(from, row), code) != 0) return false;
            // A later record may name the same row, and FindRow must then see the buffer it is in
            // now.
            codeOf_[row] = code;
        }
        // Set after the move, so that the record's status is the one that stands. The processed
        // mark is taken out; processedSeen has remembered it.
        RowHeaderOf(row)->status = uint16_t(record.status & ~rowStatusProcessed);
        NoteRowsUntracked(table_);
        return true;
    }

    LXInstance* instance_;
    TableData* table_;
    int mode_;
    bool reportWasEmpty_;
    const std::vector<int32_t>& map_;
    std::unordered_map<uint64_t, ItemSlot*> byOrigin_;
    std::unordered_map<int32_t, ItemSlot*> byId_;
    std::unordered_map<const ItemSlot*, int> codeOf_;
};

bool ReportIsEmpty(const TableData* table) {
    return GetRowCount(table, bufferPrimary) == 0 && GetRowCount(table, bufferDelete) == 0 &&
           GetRowCount(table, bufferFilter) == 0;
}

}  // namespace

// Returns the length of the bytes, -1 when there is no table, no place for the result or no
// changed row, and -8 when writing or memory fails. The bytes come from the pool of the item
// owner's instance, which may differ from the instance passed in.
int32_t GetChanges(LXInstance* instance, uint8_t** data, int32_t* rowCount) {
    if (data != nullptr) *data = nullptr;
    if (instance != nullptr && instance->tableData != nullptr) instance = ItemOwnerInstance(instance);
    if (rowCount != nullptr) *rowCount = 0;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || data == nullptr) return -1;
    // Counted before anything is written, because the writer clears processed marks and a row that
    // had no other status bit would then no longer count.
    int32_t n = ChangedRows(table, bufferPrimary);
    int32_t k = ChangedRows(table, bufferDelete);
    int32_t m = ChangedRows(table, bufferFilter);
    if (n + k + m == 0) return -1;
    LX_MI_DATA_BLOB* blob = LX_MI_DATA_BLOB::Create();
    if (blob == nullptr) return -8;
    blob->AddRef();
    bool ok = blob->PushString(kLabel) && blob->PushString(kWrittenVersion) && blob->PushInt32(table->slotCount) &&
              blob->PushInt32(16) && blob->PushInt32(4);
    for (int c = 1; ok && c < table->slotCount; ++c) ok = blob->PushInt32(table->columns[c].type);
    if (!ok || !WriteRowStates(instance, blob)) {
        blob->Release();
        return -8;
    }
    ChangeWriter writer(instance, blob);
    for (int code : {bufferPrimary, bufferDelete, bufferFilter}) writer.Section(code);
    // The container's own header is left out; SetChanges lets a new container put one in front
    // again.
    int32_t length = int32_t(blob->GetLength() - kMiBlobHeaderBytes);
    auto* out = writer.ok ? static_cast<uint8_t*>(shPoolAlloc(instance->pool, size_t(length))) : nullptr;
    if (out == nullptr) {
        blob->Release();
        return -8;
    }
    std::memcpy(out, blob->Data() + kMiBlobHeaderBytes, size_t(length));
    blob->Release();
    // Rows of the delete buffer that an update marked processed were handed
    // out: the update's marks go.
    bool processed = false;
    LXDataBuffer* deleted = table->deleteBuffer;
    for (int32_t i = 0; deleted != nullptr && i < deleted->rowCount && i < k; ++i) {
        RowHeader* h = RowHeaderOf(deleted->rows[i]);
        if ((h->status & rowStatusProcessed) != 0) {
            h->status &= uint16_t(~rowStatusProcessed);
            processed = true;
        }
    }
    if (processed) ResetUpdate(instance);
    *data = out;
    if (rowCount != nullptr) *rowCount = n + k + m;
    return length;
}

// Up to CommitRowStates a refusal returns its changes... code with the rows untouched, because
// reading and planning work on copies.
int32_t SetChanges(LXInstance* instance, const uint8_t* data, int32_t length) {
    if (data == nullptr) return changesNullData;
    if (instance != nullptr && instance->tableData != nullptr) instance = ItemOwnerInstance(instance);
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->columns == nullptr || length <= 0) return changesBadLabel;
    if (!EnsureBuffers(instance)) return changesBadLabel;
    // Taken before rows are added, since both the state plan and the applier depend on how the
    // report stood at the start.
    bool reportWasEmpty = ReportIsEmpty(table);

    // The bytes go into a container behind its header, as they were written.
    LX_MI_DATA_BLOB* blob = LX_MI_DATA_BLOB::Create();
    if (blob == nullptr) return changesBadLabel;
    blob->AddRef();
    if (!blob->PushBytes(data, uint32_t(length))) {
        blob->Release();
        return changesBadLabel;
    }
    LX_MI_DATA_BLOB_ITER iter(blob);
    WireChanges changes;
    int32_t result = ChangeReader(&iter, table).Read(&changes);
    std::vector<RowStateRecord> states;
    // A report that never handed its changes out counts none; rows it
    // changed are changes not yet taken all the same.
    bool untaken = table->rowStates == nullptr &&
                   ChangedRows(table, bufferPrimary) + ChangedRows(table, bufferDelete) + ChangedRows(table, bufferFilter) > 0;
    // The plan runs only for a blob that read well and a table without untaken changes. The
    // applier later uses the map kept in changes.states.
    if (result == changesOk && (untaken || !PlanRowStates(instance, reportWasEmpty, &changes.states, &states))) {
        result = changesRowStates;
    }
    // No longer needed from here on: WireChanges holds copies of the texts and bytes, not pointers
    // into the container.
    blob->Release();
    if (result != changesOk) return result;

    // Everything was read and checked: apply.
    if (!CommitRowStates(instance, states)) return changesBadLabel;
    ChangeApplier applier(instance, reportWasEmpty, changes.states.map);
    // The primary section goes first, and each section works on the buffers as the ones before it
    // left them.
    for (int code : {bufferPrimary, bufferDelete, bufferFilter}) {
        if (!applier.Section(code, changes.sections[code])) break;  // memory ran out
    }
    ++table->dataGeneration;
    if (applier.processedSeen) ResetUpdate(instance);
    SortPrimaryRows(instance, nullptr);
    if (table->filterExpression != nullptr) ApplyFilter(instance, 0, 0);
    // Comes after sorting and filtering, since both can change the row positions that the blob
    // records have to carry.
    RenumberBlobRows(table, table->primaryBuffer);
    RenumberBlobRows(table, table->deleteBuffer);
    RenumberBlobRows(table, table->filterBuffer);
    RecalcAggregates(instance);
    ResyncSharedViews(instance);
    return changesOk;
}
