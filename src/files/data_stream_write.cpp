// Writing the data streams: a buffer's rows with their values and row
// states, the retrieval arguments, the original values, and every stream of
// a report into a root storage.
#include <cstring>
#include <string>
#include <vector>

#include "core/instance.h"
#include "data/blob_item.h"
#include "data/crosstab_retrieve.h"
#include "data/db_context.h"
#include "data/select.h"
#include "files/crosstab_cells.h"
#include "files/data_stream.h"
#include "files/dropdown_data.h"
#include "files/data_stream_internal.h"
#include "files/nested_data.h"
#include "files/storage_wrappers.h"
#include "files/stream_io.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

namespace {

// Every stream and nested storage made here is created with this one mode, read-write and
// unshared.
constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;
// Stands where a value's byte count would be, so a null costs four bytes and still keeps its place
// in the row.
constexpr uint32_t kNoValue = 0xFFFFFFFFu;

// Writes one stream through one of two call sequences: Header, Columns (primary rows only), Rows,
// Arguments (when the header announced them), Flush; or Header, Originals, Flush. The order of the
// calls is the layout of the stream. Header's count, the column records and the entries of each
// row all follow slots_, so they must go on using the same list. Each method returns false at the
// first failed write and the callers then stop.
class DataWriter {
public:
    DataWriter(IStream* stream, LXInstance* instance) : out_(stream), instance_(instance) {
        // The table is read at once for its store mode, so the callers turn back a null instance
        // or tableData before they construct a writer.
        table_ = ItemOwnerTable(instance);
        mode_ = table_->itemStoreMode;
        slots_ = StreamSlots(table_);
    }

    // The last tag byte is 1 when an argument block follows the rows. The count is that of the
    // written slots, the pseudo column in slot 0 included: slots 0, 1 and 2 give 3.
    bool Header(bool arguments) {
        const uint8_t tag[8] = {'D', 'A', 'T', '1', '0', '5', 0, uint8_t(arguments ? 1 : 0)};
        return out_.Write(tag, 8) && out_.Put32(uint32_t(slots_.size()));
    }

    // Writes one fixed-size record per slot: the name from byte 0, the width at 524, the type at
    // 528, the decimals at 529. The saved definition may supply these descriptions, but the row
    // values still come from table_.
    bool Columns(const DataStreamOptions& options) {
        const TableData* described = table_;
        if (options.describedReport == instance_ && options.savedDefinition != nullptr) {
            const TableData* saved = options.savedDefinition->tableData;
            // A saved definition with another number of slots can't be matched by position, so the
            // report's own columns are described instead.
            if (saved != nullptr && size_t(saved->slotCount) == slots_.size()) described = saved;
        }
        for (size_t k = 0; k < slots_.size(); ++k) {
            const int c = slots_[k];
            // The two tables are indexed differently: the own one by slot number, the saved one by
            // position in the written list. With slots 0, 1 and 3, position 2 reads columns[3] of
            // the own table but columns[2] of the saved one.
            const ColumnDesc& column = described == table_ ? table_->columns[c] : described->columns[k];
            uint8_t record[dataColumnRecordBytes] = {};
            const char16_t* name = c == 0 ? nullptr : column.name;
            // At most 261 characters are copied, the last into bytes 520 and 521. Bytes 522 and
            // 523 stay zero from the initialisation, so even a cut name is terminated ahead of the
            // width at 524.
            for (size_t i = 0; name != nullptr && name[i] != 0 && i < 261; ++i) shWriteLE16(record + 2 * i, name[i]);
            // Slot 0 has no real column behind it: it gets an empty name and the fixed pseudo size
            // and type.
            shWriteLE32(record + 524, uint32_t(c == 0 ? dataPseudoColumnSize : uint32_t(column.width)));
            record[528] = c == 0 ? dataPseudoColumnType : column.type;
            record[529] = column.decimals;
            if (!out_.Write(record, sizeof record)) return false;
        }
        return true;
    }

    // With a nested-data storage (the primary rows), each row's nested
    // children write their rows there.
    bool Rows(ItemSlot** rows, int32_t count, const DataStreamOptions& options) {
        // The count goes out before any row, so rows must hold that many entries; WriteData lowers
        // the count to 0 when rows is null.
        if (!out_.Put32(uint32_t(count))) return false;
        for (int32_t r = 0; r < count; ++r) {
            ItemSlot* row = rows[r];
            // The state record precedes the row's values and is there for all rows or for none, as
            // options.rowStates says.
            if (options.rowStates && !RowState(row)) return false;
            // The children's rows go to the nested storage and leave no mark in this stream. They
            // are tied to their parent by r, the row's index in the buffer being written.
            if (options.nest != nullptr && !WriteNestedChildData(options.nest, instance_, r, options)) return false;
            // Position 0 is the pseudo column. It is written as no value, without a look at the
            // row, so that a row has as many entries as the header's count; the loop therefore
            // starts at 1.
            if (!out_.Put32(kNoValue)) return false;
            for (size_t k = 1; k < slots_.size(); ++k) {
                if (!Item(row, slots_[k])) return false;
            }
        }
        return true;
    }

    // The argument block: the arguments of the last retrieve, as declared.
    bool Arguments() {
        // Each declared argument takes a type byte, a 16-bit marker and a value or no value. A
        // single number writes marker -1, length 8 and its eight bytes; a list of three writes
        // marker 3 and no value, as its elements are not stored.
        const TableArgumentList& declared = table_->arguments;
        DbRunState* run = DbRunStateOf(instance_);
        const RetrievalArgList* bound = run != nullptr ? run->boundArgs : nullptr;
        if (!out_.Put16(declared.count)) return false;
        for (uint16_t i = 0; i < declared.count; ++i) {
            // The last retrieve may have bound fewer arguments than are declared, or none. Those
            // left over are written with their declared type, marker -1 and no value, so the block
            // always has declared.count entries.
            const RetrievalArg* arg = bound != nullptr && i < bound->count ? &bound->items[i] : nullptr;
            uint8_t type = arg != nullptr ? arg->type : uint8_t(declared.items[i].type);
            // A negative arg->count means a single value; zero or more is the length of a list.
            int16_t marker = arg != nullptr && arg->count >= 0 ? arg->count : -1;
            if (!out_.Write(&type, 1) || !out_.Put16(uint16_t(marker))) return false;
            bool single = arg != nullptr && arg->count < 0 && arg->value != nullptr;
            // Narrower than what Value can write: a single argument of type itemLong, for one,
            // goes out as no value.
            bool stored = single && (type == itemString || type == itemNumber || type == itemDateTime ||
                                     type == itemDate || type == itemTime || type == itemDecimal);
            if (!(stored ? Value(type, arg->value) : out_.Put32(kNoValue))) return false;
        }
        return true;
    }

    // Writes the row count, then one entry per slot for each row, without row states. An entry has
    // three forms: 0xFFFFFFFF when no original was saved, 0xFFFFFFFE when the saved original is
    // null, otherwise length and bytes.
    bool Originals(ItemSlot** rows, int32_t count) {
        if (!out_.Put32(uint32_t(count))) return false;
        for (int32_t r = 0; r < count; ++r) {
            const ItemSlot* row = rows[r];
            for (const int c : slots_) {
                int type = table_->columns[c].type;
                // Slot 0, blobs, OLE items and booleans never store an original. They are sorted
                // out before RowOriginalSaved is asked.
                bool never = c == 0 || type == itemBlob || type == itemOle || type == itemBoolean;
                if (never || !RowOriginalSaved(row, c)) {
                    if (!out_.Put32(kNoValue)) return false;
                    continue;
                }
                ItemSlot original = RowOriginal(row, c);
                // A second marker is needed because kNoValue already means that nothing was saved;
                // with one marker, a column whose original is null would look unchanged.
                bool ok = original == 0 ? out_.Put32(0xFFFFFFFEu)
                                        : Value(type, reinterpret_cast<const void*>(original));
                if (!ok) return false;
            }
        }
        return true;
    }

    // Comes last in both sequences, so a failed flush turns into -8 just as a failed write does.
    bool Flush() { return out_.Flush(); }

private:
    // Fills 18 bytes: status at 0, row id at 2, origin id at 6, change counter at 10, state entry
    // at 14. It can also change the row in memory, as the origin id it settles on is stored back
    // into the row's changes.
    bool RowState(ItemSlot* row) {
        RowHeader* h = RowHeaderOf(row);
        // A row that no changes blob brought keeps its own id as its origin
        // (a row without changes keeps none: it reads as its id).
        RowChanges* changes = RowChangesOf(row);
        if (changes != nullptr && changes->stateEntry == 0 && changes->originalRowId == 0) {
            changes->originalRowId = h->rowId;
        }
        uint8_t state[dataRowStateBytes];
        shWriteLE16(state, h->status);
        shWriteLE32(state + 2, uint32_t(h->rowId));
        shWriteLE32(state + 6, uint32_t(changes != nullptr ? changes->originalRowId : h->rowId));
        shWriteLE32(state + 10, uint32_t(changes != nullptr ? changes->changeCounter : 0));
        // The entry is stored one higher than it is held: 0, or a row without changes, gives 1,
        // and 4 gives 5.
        shWriteLE32(state + 14, uint32_t((changes != nullptr ? changes->stateEntry : 0) + 1));
        return out_.Write(state, sizeof state);
    }

    // Writes one value of a row. Blob types hand their raw slot to Blob; the others are fetched
    // from the item store and passed to Value.
    bool Item(ItemSlot* row, int c) {
        const ColumnDesc& column = table_->columns[c];
        int type = column.type;
        if (type == itemBlob || type == itemOle) return Blob(BlobLayoutOf(column), row[c]);
        // A zero slot is a null value and must be caught before the fetch. Booleans are written as
        // no value whatever the slot holds.
        if (type == itemBoolean || row[c] == 0) return out_.Put32(kNoValue);
        const ItemSlot slot = row[c];
        void* value = FetchStoredItem(instance_, c, mode_, slot);
        bool ok = value == nullptr ? out_.Put32(kNoValue) : Value(type, value);
        // The result is kept in ok so that the fetched item is released even when the write
        // failed. Release needs the same column, mode and slot as the fetch.
        if (value != nullptr) ReleaseFetchedItem(instance_, c, mode_, slot, value);
        return ok;
    }

    // A length-prefixed block: its length with the prefix, the prefix, the
    // bytes; or no value.
    bool Block(const uint8_t* bytes, uint32_t size, bool present) {
        if (!present) return out_.Put32(kNoValue);
        // The first number counts the prefix too: ten bytes are written as 14, 10 and the data. An
        // empty block is 4, 0 and nothing more, which keeps it apart from a missing one.
        return out_.Put32(size + 4) && out_.Put32(size) && (size == 0 || out_.Write(bytes, size));
    }

    // The slot holds a pointer to the blob record, null for an empty slot. An ink picture yields
    // two blocks and the other layouts one entry, so a reader has to know the layout.
    bool Blob(BlobLayout layout, ItemSlot slot) {
        if (layout == BlobLayout::none) return out_.Put32(kNoValue);
        const auto* item = reinterpret_cast<const BlobItemRecord*>(slot);
        // An ink picture writes its background picture, then its ink (empty,
        // not missing, beside a picture: a file whose ink is missing holds
        // the ink in the first value, as files written before pictures were
        // kept do).
        if (layout == BlobLayout::inkPicture) {
            const bool picture = item != nullptr && item->picture != nullptr;
            // A picture of 100 bytes without ink writes 104, 100, the bytes, then 4, 0. Ink
            // without a picture writes no value, then the ink block; a null item writes no value
            // twice.
            return Block(picture ? item->picture : nullptr, picture ? item->pictureSize : 0, picture) &&
                   Block(item != nullptr && !item->valueNull ? item->bytes : nullptr,
                         item != nullptr && !item->valueNull ? item->size : 0,
                         item != nullptr && (!item->valueNull || picture));
        }
        return Block(item != nullptr ? item->bytes : nullptr, item != nullptr ? item->size : 0,
                     item != nullptr && !item->valueNull);
    }

    // Writes the byte count, then the bytes. The value must not be null and must point to the
    // representation that type implies, since each case casts it unchecked.
    bool Value(int type, const void* value) {
        uint8_t bytes[64] = {};
        switch (type) {
        case itemString: {
            const auto* text = static_cast<const char16_t*>(value);
            // The terminator is counted and written: "ab" gives length 6 and three 16-bit units.
            // An empty string thus has length 2 and stays distinct from a null.
            size_t n = std::char_traits<char16_t>::length(text) + 1;
            if (!out_.Put32(uint32_t(2 * n))) return false;
            for (size_t i = 0; i < n; ++i) {
                if (!out_.Put16(text[i])) return false;
            }
            return true;
        }
        case itemNumber:
            shWriteLEDouble(bytes, *static_cast<const double*>(value));
            return Fixed(bytes, 8);
        case itemDateTime: case itemDate: case itemTime:
            shDateTimeToBytes(*static_cast<const shDateTime*>(value), bytes);
            return Fixed(bytes, 12);
        case itemTimestamp: {
            const auto* text = static_cast<const char16_t*>(value);
            // At most 31 units are copied into the zeroed 64 bytes, so the text stays terminated.
            // All 64 are written, however short the text is.
            for (size_t i = 0; i < 31 && text[i] != 0; ++i) shWriteLE16(bytes + 2 * i, text[i]);
            return Fixed(bytes, 64);
        }
        case itemDecimal:
            shDecimalToBytes(*static_cast<const shDecimal*>(value), bytes);
            return Fixed(bytes, 16);
        case itemReal: {
            uint32_t bits = 0;
            // The bit pattern is copied, not converted, so the float's four bytes reach the file
            // in little-endian order unchanged.
            std::memcpy(&bits, value, 4);
            shWriteLE32(bytes, bits);
            return Fixed(bytes, 4);
        }
        case itemLong: case itemULong: {
            uint32_t v = 0;
            std::memcpy(&v, value, 4);
            shWriteLE32(bytes, v);
            return Fixed(bytes, 4);
        }
        default:
            // A type without a stored form still fills its place; leaving the entry out would
            // shift all later values of the row.
            return out_.Put32(kNoValue);
        }
    }

    bool Fixed(const uint8_t* bytes, uint32_t n) { return out_.Put32(n) && out_.Write(bytes, n); }

    StreamWriter out_;
    // The instance and its table are borrowed: the writer uses them but frees neither.
    LXInstance* instance_;
    TableData* table_ = nullptr;
    std::vector<int> slots_;  // the slots written (StreamSlots)
    int mode_ = 0;
};

// Returns null when the stream can't be created; otherwise the caller has to release it.
LXStream* NewStream(LXStorage* storage, const char16_t* name) {
    LXStream* stream = nullptr;
    return storage->CreateStream(name, kCreate, 0, 0, &stream) >= 0 ? stream : nullptr;
}

// The rows a crosstab is made from (the source rows of its last retrieve)
// written in place of its own primary rows, in the columns of its select.
int16_t WriteCrosstabSource(LXStream* stream, LXInstance* instance, TableData* source, const DataStreamOptions& options) {
    TableData* own = instance->tableData;
    // The arguments of the retrieve are the report's.
    source->dbRun = own->dbRun;
    // WriteData takes the table from the instance, so the source has to stand in before the call.
    // Until it is put back, anything that reads instance->tableData sees the source rows.
    instance->tableData = source;
    // Only the row-state choice is passed on. The saved definition and the nested storage are left
    // out, as they go with the report's own columns and rows, not with the source's.
    DataStreamOptions plain;
    plain.rowStates = options.rowStates;
    LXDataBuffer* primary = source->primaryBuffer;
    int16_t result = WriteData(stream, instance, primary != nullptr ? primary->rows : nullptr,
                               primary != nullptr ? primary->rowCount : 0, bufferPrimary, plain);
    // Reached after a failed write too, so the report gets its own table back and the source gives
    // up the run state it borrowed.
    instance->tableData = own;
    source->dbRun = nullptr;
    return result;
}

int16_t WriteBufferStreams(LXStorage* root, LXInstance* instance, int code, const char16_t* name,
                           const char16_t* nestName, const DataStreamOptions& options, TableData* source = nullptr) {
    LXDataBuffer* buffer = GetBuffer(instance->tableData, code);
    LXStream* stream = NewStream(root, name);
    if (stream == nullptr) return -8;
    // Nested reports keep the rows of each row's children here.
    LXStorage* nest = nullptr;
    // The nested storage is created for every buffer written, even when the report has no nested
    // children to put in it.
    int16_t result = root->CreateStorage(nestName, kCreate, 0, 0, &nest) >= 0 ? 0 : -8;
    if (result == 0 && source != nullptr) {
        result = WriteCrosstabSource(stream, instance, source, options);
        if (result == 0) result = WriteDropDownData(nest, instance, options);
    } else if (result == 0) {
        // Each buffer's rows keep the rows of their nested children in the
        // buffer's own nested-data storage; while a deleted or filtered
        // row's children are written, its buffer stands in for the primary.
        DataStreamOptions withNest = options;
        if (instance->Flag3(lxFlag3NestedReport)) withNest.nest = nest;
        ItemSlot** rows = buffer != nullptr ? buffer->rows : nullptr;
        int32_t count = buffer != nullptr ? buffer->rowCount : 0;
        // The rows and count were taken above, before this swap, so they belong to the requested
        // buffer. The swap lasts to the end of the block; without a nested storage it names the
        // primary buffer.
        BufferAsPrimary swap(instance, withNest.nest != nullptr ? code : int(bufferPrimary));
        result = WriteData(stream, instance, rows, count, code, withNest);
        // The rows of the drop-down report children go with the primary rows.
        if (result == 0 && code == bufferPrimary) result = WriteDropDownData(nest, instance, options);
    }
    // The stream and the nested storage are released on success and failure alike; nest is null
    // only when its creation failed.
    if (nest != nullptr) nest->Release();
    stream->Release();
    return result;
}

int16_t WriteOriginalsStream(LXStorage* root, LXInstance* instance, int code, const char16_t* name) {
    LXDataBuffer* buffer = GetBuffer(instance->tableData, code);
    LXStream* stream = NewStream(root, name);
    if (stream == nullptr) return -8;
    int16_t result = WriteOriginalValues(stream, instance, buffer != nullptr ? buffer->rows : nullptr,
                                         buffer != nullptr ? buffer->rowCount : 0);
    stream->Release();
    return result;
}

}  // namespace

int16_t WriteData(LXStream* stream, LXInstance* instance, ItemSlot** rows, int32_t rowCount, int bufferCode,
                  const DataStreamOptions& options) {
    if (stream == nullptr || instance == nullptr || instance->tableData == nullptr) return -8;
    // A missing buffer is written as a valid stream with no rows, not treated as an error.
    if (rows == nullptr) rowCount = 0;
    bool primary = bufferCode == bufferPrimary;
    // Only the primary stream carries arguments. The same flag sets the tag byte and decides on
    // the block, so the two can't disagree.
    bool arguments = primary && instance->tableData->arguments.count > 0;
    DataWriter writer(stream->Inner(), instance);
    // The && chain fixes the order of the stream's parts and stops at the first failure. Deleted
    // and filtered rows get no column records.
    bool ok = writer.Header(arguments) && (!primary || writer.Columns(options)) &&
              writer.Rows(rows, rowCount, options) && (!arguments || writer.Arguments()) && writer.Flush();
    return ok ? 0 : -8;
}

int16_t WriteOriginalValues(LXStream* stream, LXInstance* instance, ItemSlot** rows, int32_t rowCount) {
    if (stream == nullptr || instance == nullptr || instance->tableData == nullptr) return -8;
    if (rows == nullptr) rowCount = 0;
    DataWriter writer(stream->Inner(), instance);
    // The header announces no arguments, and no column records follow it: the originals come right
    // after the slot count.
    return writer.Header(false) && writer.Originals(rows, rowCount) && writer.Flush() ? 0 : -8;
}

int16_t WritePrimaryRows(LXStream* stream, LXInstance* instance, const DataStreamOptions& options) {
    if (stream == nullptr || instance == nullptr || instance->tableData == nullptr) return -8;
    // A crosstab without a snapshot falls through to its own primary rows.
    TableData* source = RetrievesAsCrosstab(instance) ? CrosstabSnapshot(instance) : nullptr;
    if (source != nullptr) return WriteCrosstabSource(stream, instance, source, options);
    LXDataBuffer* primary = instance->tableData->primaryBuffer;
    return WriteData(stream, instance, primary != nullptr ? primary->rows : nullptr,
                     primary != nullptr ? primary->rowCount : 0, bufferPrimary, options);
}

int16_t WriteAllData(LXStorage* root, LXInstance* instance, bool rowStates, const LXInstance* savedDefinition) {
    if (root == nullptr || instance == nullptr || instance->tableData == nullptr) return -8;
    // The rows of children that were never shown are written too.
    FillNestedChildrenForSave(instance);
    TableData* table = instance->tableData;
    DataStreamOptions options;
    options.rowStates = rowStates;
    // Naming the report confines the saved definition to it: nested children are written with
    // these options too, but Columns finds another instance there and describes their own columns.
    options.describedReport = instance;
    options.savedDefinition = savedDefinition;
    // A crosstab keeps the rows it is made from, so that it can be made
    // again from them once loaded (with other lists, say); its deleted and
    // filtered rows are made anew then.
    TableData* source = RetrievesAsCrosstab(instance) ? CrosstabSnapshot(instance) : nullptr;
    int16_t result = WriteBufferStreams(root, instance, bufferPrimary, u"data", u"neststg", options, source);
    // Its cells typed by hand go beside them (their originals are the
    // primary rows' below).
    if (result == 0 && source != nullptr && CrosstabHasTypedCells(instance)) {
        result = WriteCrosstabCells(root, instance, u"crosstab_cells", nullptr, options);
    }
    // The stream exists only when there are deleted rows, and never when a crosstab's source was
    // written.
    if (result == 0 && source == nullptr && DeletedRowCount(table) > 0) {
        result = WriteBufferStreams(root, instance, bufferDelete, u"data_deleted", u"nestdata_deleted", options);
    }
    if (result == 0 && source == nullptr && FilteredRowCount(table) > 0) {
        result = WriteBufferStreams(root, instance, bufferFilter, u"data_filtered", u"nestdata_filtered", options);
    }
    // Written in every case, from the report's own primary buffer. For a crosstab, the row count
    // here is therefore that of its own rows, while "data" counts the source rows.
    if (result == 0) result = WriteOriginalsStream(root, instance, bufferPrimary, u"original_data");
    // The conditions repeat those of the data streams above, so each filtered or deleted data
    // stream has its originals beside it.
    if (result == 0 && source == nullptr && FilteredRowCount(table) > 0) {
        result = WriteOriginalsStream(root, instance, bufferFilter, u"original_data_filtered");
    }
    if (result == 0 && source == nullptr && DeletedRowCount(table) > 0) {
        result = WriteOriginalsStream(root, instance, bufferDelete, u"original_data_deleted");
    }
    return result;
}
