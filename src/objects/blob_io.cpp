/*
 * Moves blob values between the database and the rows of a data buffer. For each blob column that
 * has an object, the object's table and key clause give a SELECT or UPDATE of that one column,
 * with the row's key values bound as parameters by BuildStatement. Fetching goes from
 * FetchNewRowBlobs through FetchRowBlobs to the select functions, and the bytes end in a
 * BlobItemRecord in the primary buffer. Saving goes from UpdateChangedBlobs through GetBufferBlob
 * to UpdateObjectBlob. An ink picture may also have a background picture from a second column,
 * which is kept in the same item but is not written back here.
 */
#include "objects/blob_io.h"

#include <cstring>
#include <string>

#include "data/blob_item.h"
#include "data/buffer.h"
#include "data/eval_row_scope.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "expression/attr_eval.h"
#include "objects/blob_key.h"
#include "objects/blob_objects.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"

namespace {

constexpr int32_t kBlobWriteFailed = -4;
constexpr char16_t kNoRowText[] = u"Write of blob failed. Ensure row is inserted before blob is written.";

// A name that may carry its owner ("owner.table"), every part quoted.
bool QuoteDotted(shTransaction* t, std::u16string_view name, std::u16string* out) {
    out->clear();
    size_t start = 0;
    for (;;) {
        size_t dot = name.find(u'.', start);
        std::u16string part;
        // For "owner.photos" the parts "owner" and "photos" are quoted one by one and joined with
        // a dot; quoting the whole would make it a single name. The last part is cut with npos,
        // which takes the rest of the text.
        if (!shDbQuoteName(t, name.substr(start, dot == std::u16string_view::npos ? dot : dot - start), &part))
            return false;
        *out += part;
        if (dot == std::u16string_view::npos) return true;
        *out += u'.';
        start = dot + 1;
    }
}

// The blob column's database name: the column name after its last ".".
std::u16string BlobColumnName(const ColumnDesc& c) {
    // The database name comes first, then the report's own column name. "photos.image" gives
    // "image"; a name without a dot is used whole.
    std::u16string name = c.dbName != nullptr ? c.dbName : c.name != nullptr ? c.name : u"";
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

BoundParam* NewParam(shTransaction* t) {
    return static_cast<BoundParam*>(shPoolAllocZero(t->pool, sizeof(BoundParam), t->owner));
}

bool SetParamBytes(shTransaction* t, BoundParam* p, const void* data, size_t bytes) {
    // An empty value still gets one byte, so data is not null, while capacity stays 0. A null
    // pointer therefore means that memory ran out.
    p->data = shPoolAlloc(t->pool, bytes == 0 ? 1 : bytes, t->owner);
    if (p->data == nullptr) return false;
    if (bytes > 0) std::memcpy(p->data, data, bytes);
    p->capacity = int32_t(bytes);
    return true;
}

// Appends one text parameter; a null text pointer binds a database null, which differs from an
// empty text. The parameter joins the list before its bytes are copied, so FreeParams also cleans
// up after a failed copy.
bool AddText(shTransaction* t, shList* params, const std::u16string* text) {
    BoundParam* p = NewParam(t);
    if (p == nullptr || !shListAppend(params, p)) return false;
    p->dbType = shDbTypeText;
    if (text == nullptr) {
        p->length = -1;  // null
        return true;
    }
    // The bytes include the closing zero and the length does not: "AB" takes 6 bytes of capacity
    // and has length 2.
    if (!SetParamBytes(t, p, text->c_str(), (text->size() + 1) * 2)) return false;
    p->length = int32_t(text->size());
    p->textLength = p->length;
    return true;
}

// Frees the bytes of each parameter, the parameter and then the list. A null list is accepted, so
// error paths can call it without a test.
void FreeParams(shTransaction* t, shList* params) {
    if (params == nullptr) return;
    for (void* v = shListFirst(params); !shListAtEnd(params); v = shListNext(params)) {
        auto* p = static_cast<BoundParam*>(v);
        if (p == nullptr) continue;
        if (p->data != nullptr) shPoolFree(t->pool, p->data);
        shPoolFree(t->pool, p);
    }
    shListDestroy(params);
}

// The statement's parts for an object: the quoted table and blob column,
// and the WHERE text with one marker per key term, whose values go into
// params. False (with the transaction's error) when the object's texts or
// the row cannot give them.
struct BlobStatement {
    std::u16string table;
    std::u16string column;
    std::u16string where;
};

// Parameters are appended in the order of their markers, after whatever the caller has already put
// into params. On false, params may be partly filled and still belongs to the caller. A non-null
// otherColumn replaces the object's own blob column, while table and key stay the same.
bool BuildStatement(LXInstance* instance, shTransaction* t, const GobDefinition* object, LXDataBuffer* buffer,
                    int32_t row, BlobStatement* s, shList* params, const std::u16string* otherColumn = nullptr) {
    const char16_t* table = nullptr;
    const char16_t* keyClause = nullptr;
    BlobObjectTexts(object, &table, &keyClause);
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    int16_t column = object == nullptr                   ? 0
                     : object->kind == gobTableBlob      ? static_cast<const TableBlobDefinition*>(object)->column
                     : object->kind == gobInkPicture     ? static_cast<const InkPicDefinition*>(object)->column
                                                         : 0;
    std::vector<BlobKeyTerm> terms;
    // IsBlobColumn also fails without an instance or a table, so data can be used freely after
    // this test.
    if (table == nullptr || keyClause == nullptr || !IsBlobColumn(instance, column) ||
        !ResolveBlobKeyClause(instance, keyClause, &terms)) {
        shDbSetError(t, shDbEngineText, u"The blob object's table or key clause cannot be used.");
        return false;
    }
    if (!QuoteDotted(t, table, &s->table) ||
        !shDbQuoteName(t, otherColumn != nullptr ? *otherColumn : BlobColumnName(data->columns[column]), &s->column))
        return false;
    if (buffer == nullptr) buffer = data->primaryBuffer;
    for (const BlobKeyTerm& term : terms) {
        std::u16string name;
        if (!QuoteDotted(t, term.column, &name)) return false;
        if (!s->where.empty()) s->where += u" AND ";
        // Two terms on columns a and b give a = ? AND b = ?, with the names quoted. Values never
        // enter the text; they travel as parameters.
        s->where += name + u" = ?";
        // Report column 0 marks a term compared with a constant, as report columns count from 1.
        if (term.reportColumn == 0) {
            if (!AddText(t, params, &term.constant)) return false;
            continue;
        }
        int type = data->columns[term.reportColumn].type;
        if (type == itemBlob || type == itemOle || type == itemTimestamp) {
            shDbSetError(t, shDbEngineText, u"A blob key clause names a column that has no key value.");
            return false;
        }
        // A row outside the buffer counts as a null key value. In standard SQL a comparison with
        // null matches nothing, so a SELECT then finds no row and an UPDATE changes none.
        void* value = buffer != nullptr && row >= 0 && row < buffer->rowCount ? buffer->GetItem(row, term.reportColumn)
                                                                               : nullptr;
        std::u16string text;
        if (value != nullptr) {
            // The text is made before the item is released, because value must not be used after
            // that.
            text = ItemValueAsText(instance, value, type);
            buffer->ReleaseItemCopy(row, term.reportColumn, value);
        }
        if (!AddText(t, params, value == nullptr ? nullptr : &text)) return false;
    }
    return true;
}

// Gives the item a copy of a picture's bytes: false when memory is short.
bool CopyPicture(LXInstance* instance, BlobItemRecord* item, const uint8_t* bytes, size_t size) {
    // An empty picture leaves the item's fields untouched, so the item must come in with no
    // picture: SetRowBlob passes a zeroed item, and SetRowBlobPicture clears the fields first.
    if (size == 0) return true;
    item->picture = static_cast<uint8_t*>(shPoolAlloc(instance->pool, size));
    if (item->picture == nullptr) return false;
    std::memcpy(item->picture, bytes, size);
    item->pictureSize = uint32_t(size);
    return true;
}

// The database column that holds an ink picture's background picture for
// the row: its backimage's value (the name after its last "."); empty for
// none or for another kind of object.
std::u16string InkPictureColumn(LXInstance* instance, const GobDefinition* object, int32_t row) {
    if (object == nullptr || object->kind != gobInkPicture) return {};
    const auto* ink = static_cast<const InkPicDefinition*>(object);
    if (ink->backImage == nullptr) return {};
    // The back image is an expression of the row, so it is evaluated with that row set.
    // "docs.scan" gives the column "scan".
    EvalRowScope scope(instance, row);
    const char16_t* value = EvalAttrString(instance, ink->backImage);
    std::u16string name = value != nullptr ? value : u"";
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

// The object's blob column, or 0 for no object or another kind. Callers compare it with a column
// number from 1 up, so 0 never matches and such columns are skipped.
int ColumnOf(const GobDefinition* object) {
    if (object == nullptr) return 0;
    if (object->kind == gobTableBlob) return static_cast<const TableBlobDefinition*>(object)->column;
    if (object->kind == gobInkPicture) return static_cast<const InkPicDefinition*>(object)->column;
    return 0;
}

}  // namespace

int SelectObjectBlob(LXInstance* instance, shTransaction* t, const GobDefinition* object, int32_t row,
                     std::vector<uint8_t>* out, bool* null) {
    return SelectObjectColumnBlob(instance, t, object, row, nullptr, out, null);
}

// Returns 1 when the query ran, even if it found nothing, and 0 on failure. The outcome is in null
// and out: no row or a database null gives null true and no bytes, and an empty blob gives null
// false and no bytes. With column null the object's own column is read.
int SelectObjectColumnBlob(LXInstance* instance, shTransaction* t, const GobDefinition* object, int32_t row,
                           const std::u16string* column, std::vector<uint8_t>* out, bool* null) {
    // Set before the first check, so every early return reports no value.
    if (null != nullptr) *null = true;
    LXDataBuffer* buffer = nullptr;
    if (t == nullptr || out == nullptr) return 0;
    out->clear();
    shList* params = shListCreate(t->pool, t->owner);
    BlobStatement s;
    // The buffer is null here, so BuildStatement takes the key values from the primary buffer.
    if (params == nullptr || !BuildStatement(instance, t, object, buffer, row, &s, params, column)) {
        FreeParams(t, params);
        return 0;
    }
    std::u16string text = u"SELECT " + s.column + u" FROM " + s.table + u" WHERE " + s.where;
    shDbPrepareWithParams(t, text.c_str(), params);
    // Freed right after the prepare, whether it worked or not; nothing below may use params.
    FreeParams(t, params);
    if (t->status != shDbOk) return 0;
    shDbDescribeResult(t, 0, nullptr);
    if (t->status != shDbOk) return 0;
    // The statement asks for one column, and the code below reads the first result column, so any
    // other count ends the call.
    if (t->resultColumns == nullptr || shListCount(t->resultColumns) != 1) {
        shDbCloseCursor(t);
        return 0;
    }
    auto* r = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, 0));
    // Set between describe and execute, so that the value arrives as raw bytes and not as text.
    r->bindType = shDbTypeBinary;
    r->secondType = 0;
    shDbExecuteWithoutText(t);
    if (t->status != shDbOk) return 0;
    shDbFetch(t);
    if (t->status == shDbNoRow) {
        shDbCloseCursor(t);
        return 1;  // no such row: no blob
    }
    if (t->status != shDbOk) {
        shDbCloseCursor(t);
        return 0;
    }
    r = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, 0));
    // The indicator is the byte length, or negative for a database null.
    int32_t length = shDbIndicator(*r);
    if (null != nullptr) *null = length < 0;
    if (length > 0 && r->value != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(r->value);
        out->assign(bytes, bytes + length);
    }
    shDbCloseCursor(t);
    // The status is read again after the close, so an error raised by closing also fails the call.
    return t->status == shDbOk ? 1 : 0;
}

// Writes one blob to the row its key names. Returns 1 when a row was changed; 0 covers bad
// arguments, a failed statement and a key that matches no row.
int UpdateObjectBlob(LXInstance* instance, shTransaction* t, const GobDefinition* object, LXDataBuffer* buffer,
                     int32_t row, const uint8_t* bytes, size_t size) {
    // The parameter's length is an int32_t, which sets the upper limit. Null bytes are accepted
    // with size 0 and write an empty blob.
    if (t == nullptr || (bytes == nullptr && size > 0) || size > size_t(INT32_MAX)) return 0;
    shList* params = shListCreate(t->pool, t->owner);
    BoundParam* blob = params != nullptr ? NewParam(t) : nullptr;
    BlobStatement s;
    // The blob goes into the list first because its marker in SET stands before those of WHERE;
    // BuildStatement then adds the key values behind it.
    if (blob == nullptr || !shListAppend(params, blob) || !SetParamBytes(t, blob, bytes, size) ||
        !BuildStatement(instance, t, object, buffer, row, &s, params)) {
        // An empty list means that the append failed and the list does not hold the parameter, so
        // it is freed here. Otherwise FreeParams frees it, and doing both would free it twice.
        if (blob != nullptr && shListCount(params) == 0) shPoolFree(t->pool, blob);
        FreeParams(t, params);
        return 0;
    }
    blob->dbType = shDbTypeBinary;
    blob->length = int32_t(size);
    std::u16string text = u"UPDATE " + s.table + u" SET " + s.column + u" = ? WHERE " + s.where;
    shDbPrepareWithParams(t, text.c_str(), params);
    FreeParams(t, params);
    if (t->status != shDbOk) return 0;
    shDbExecuteWithoutText(t);
    if (t->status != shDbOk) return 0;
    // An UPDATE that matches nothing is no database error, so it is turned into one here;
    // otherwise the blob would be lost without notice.
    if (shDbRowsAffected(t) == 0) {
        shDbSetError(t, kBlobWriteFailed, kNoRowText);
        return 0;
    }
    return 1;
}

// True when the item holds a value, even an empty one. An item made just to carry a background
// picture has valueNull set and gives false.
bool GetBufferBlob(LXInstance* instance, LXDataBuffer* buffer, int32_t row, int column, std::vector<uint8_t>* out) {
    out->clear();
    if (buffer == nullptr || row < 0 || row >= buffer->rowCount || !IsBlobColumn(instance, column)) return false;
    auto* item = static_cast<BlobItemRecord*>(buffer->GetItem(row, column));
    if (item == nullptr) return false;
    // Read before the release, since item must not be used afterwards.
    const bool value = !item->valueNull;
    if (item->bytes != nullptr) out->assign(item->bytes, item->bytes + item->size);
    buffer->ReleaseItemCopy(row, column, item);
    return value;
}

bool GetRowBlob(LXInstance* instance, int32_t row, int column, std::vector<uint8_t>* out) {
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    return GetBufferBlob(instance, data != nullptr ? data->primaryBuffer : nullptr, row, column, out);
}

// Puts a new item with a copy of the bytes into the primary buffer; the caller keeps its own
// bytes. With change set the item goes through SetItem, whose result decides success; without it,
// as when fetching, the slot's content is replaced directly.
bool SetRowBlob(LXInstance* instance, int32_t row, int column, const uint8_t* bytes, size_t size, bool change) {
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = data != nullptr ? data->primaryBuffer : nullptr;
    if (primary == nullptr || row < 0 || row >= primary->rowCount || !IsBlobColumn(instance, column) ||
        size > UINT32_MAX || (bytes == nullptr && size > 0))
        return false;
    auto* item = static_cast<BlobItemRecord*>(shPoolAllocZero(instance->pool, sizeof(BlobItemRecord)));
    if (item == nullptr) return false;
    if (size > 0) {
        item->bytes = static_cast<uint8_t*>(shPoolAlloc(instance->pool, size));
        if (item->bytes == nullptr) {
            shPoolFree(instance->pool, item);
            return false;
        }
        std::memcpy(item->bytes, bytes, size);
    }
    item->size = uint32_t(size);
    item->row = row;
    // New ink goes over the same background picture.
    if (const auto* old = static_cast<const BlobItemRecord*>(primary->GetItem(row, column))) {
        // The picture is copied, not moved, because the old item still owns its bytes and is
        // replaced further down. If the copy fails, the new item is freed and the row keeps the
        // old one.
        if (old->picture != nullptr && !CopyPicture(instance, item, old->picture, old->pictureSize)) {
            primary->ReleaseItemCopy(row, column, const_cast<BlobItemRecord*>(old));
            FreeBlobItem(instance, item);
            return false;
        }
        primary->ReleaseItemCopy(row, column, const_cast<BlobItemRecord*>(old));
    }
    if (change) return primary->SetItem(row, column, item) != 0;
    // The old item is freed first, as PutItemRaw then fills the slot with the new one.
    primary->FreeItem(row, column);
    primary->PutItemRaw(row, column, item);
    return true;
}

int FetchRowBlobs(LXInstance* instance, shTransaction* t, int32_t row, int column) {
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    if (data == nullptr) return 0;
    // Column 0 means all columns: with slotCount 4 the loop runs over 1 to 3. A given column 2
    // runs from 2 to below 3, which is one pass.
    for (int c = column != 0 ? column : 1; c < (column != 0 ? column + 1 : data->slotCount); ++c) {
        // A given column may lie past the table's end; it then has no object and is skipped.
        const GobDefinition* object = c < data->slotCount ? data->columns[c].object : nullptr;
        if (ColumnOf(object) != c) continue;
        std::vector<uint8_t> bytes;
        bool null = true;
        if (SelectObjectBlob(instance, t, object, row, &bytes, &null) == 0) return 0;
        // An ink picture's background picture comes from the column its
        // backimage names, by the same key.
        std::vector<uint8_t> picture;
        bool noPicture = true;
        std::u16string pictureColumn = InkPictureColumn(instance, object, row);
        if (!pictureColumn.empty() &&
            SelectObjectColumnBlob(instance, t, object, row, &pictureColumn, &picture, &noPicture) == 0)
            return 0;
        if (null && noPicture) continue;  // a null blob has no item
        // The item must exist before the picture can be attached, so this call comes first even
        // when the blob is null. It then makes an empty item, and SetRowBlobPicture marks its
        // value as null.
        if (!SetRowBlob(instance, row, c, bytes.data(), bytes.size(), false)) return 0;
        if (!noPicture && !SetRowBlobPicture(instance, row, c, picture.data(), picture.size(), null)) return 0;
    }
    return 1;
}

// Loads the blobs of all rows from firstRow to the end of the primary buffer. There is no return
// value: a failure is left in t's status and error text.
void FetchNewRowBlobs(LXInstance* instance, shTransaction* t, int32_t firstRow) {
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = data != nullptr ? data->primaryBuffer : nullptr;
    if (primary == nullptr || t == nullptr || firstRow >= primary->rowCount) return;
    bool any = false;
    // Stops at the first column with a blob object; a report without any opens no second
    // connection.
    for (int c = 1; c < data->slotCount && !any; ++c) any = ColumnOf(data->columns[c].object) == c;
    if (!any) return;
    // Opening the context is a call on t: the fetch loop's end status
    // (no more rows) is kept across it.
    int32_t status = t->status;
    shTransaction* blobs = shDbOpenBlobConnection(t);
    // On this path the saved status is not put back, so the caller sees the error instead of the
    // end of the rows.
    if (blobs == nullptr || t->status != shDbOk) {
        if (blobs != nullptr) shDbRelease(blobs);
        if (t->status == shDbOk) shDbSetError(t, shDbErrMemory, u"Out of memory.");
        return;
    }
    t->status = status;
    for (int32_t row = firstRow < 0 ? 0 : firstRow; row < primary->rowCount; ++row) {
        if (primary->Row(row) != nullptr && FetchRowBlobs(instance, blobs, row, 0) == 0) {
            // The error belongs to the blob connection, so it is carried over to t before that is
            // released. A failure without a database error, such as an item that could not be
            // made, is reported as an engine error.
            shDbSetError(t, blobs->status != shDbOk ? blobs->status : shDbEngineText, blobs->errorText);
            break;
        }
    }
    shDbRelease(blobs);
}

// Writes the blobs of one row and stops at the first that fails, when those before it have already
// been sent. Nothing to write counts as success and gives 1.
int UpdateChangedBlobs(LXInstance* instance, shTransaction* t, LXDataBuffer* buffer, int32_t row, bool newRow,
                       std::u16string* failed) {
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    if (data == nullptr || buffer == nullptr || row < 0 || row >= buffer->rowCount) return 1;
    for (int c = 1; c < data->slotCount; ++c) {
        const GobDefinition* object = data->columns[c].object;
        if (ColumnOf(object) != c) continue;
        // A row that the database already holds writes only the blobs that
        // changed; a new row every blob it has.
        if (!newRow && !RowOriginalSaved(buffer->Row(row), c)) continue;
        std::vector<uint8_t> bytes;
        // Skips columns without an item and items whose value is null, so ink that has just a
        // background picture is not saved as an empty blob.
        if (!GetBufferBlob(instance, buffer, row, c, &bytes)) continue;
        if (UpdateObjectBlob(instance, t, object, buffer, row, bytes.data(), bytes.size()) == 0) {
            // A readable description of the failed write for the caller, not the SQL that ran; it
            // shows the key clause as the report has it, without the row's values.
            if (failed != nullptr) {
                const char16_t* table = nullptr;
                const char16_t* keyClause = nullptr;
                BlobObjectTexts(object, &table, &keyClause);
                *failed = std::u16string(u"UPDATEBLOB ") + BlobColumnName(data->columns[c]) + u" FROM " +
                          (table != nullptr ? table : u"") + u" WHERE " + (keyClause != nullptr ? keyClause : u"");
            }
            // UpdateObjectBlob can return 0 without setting an error, for example when memory runs
            // out; the status must not stay ok after a failed write.
            if (t->status == shDbOk) t->status = kBlobWriteFailed;
            return 0;
        }
    }
    return 1;
}

// Replaces the background picture of an item that is already in the row, and sets whether the blob
// value itself is null. Without an item it fails, so SetRowBlob has to run first.
bool SetRowBlobPicture(LXInstance* instance, int32_t row, int column, const uint8_t* bytes, size_t size,
                       bool valueNull) {
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = data != nullptr ? data->primaryBuffer : nullptr;
    if (primary == nullptr || row < 0 || row >= primary->rowCount || !IsBlobColumn(instance, column) ||
        size > UINT32_MAX || (bytes == nullptr && size > 0))
        return false;
    ItemSlot* slots = primary->Row(row);
    // Taken from the row's slot directly, not through GetItem, because the stored item itself has
    // to change.
    auto* item = slots != nullptr ? reinterpret_cast<BlobItemRecord*>(slots[column]) : nullptr;
    if (item == nullptr) return false;
    // The old picture goes before the new one is copied, so bytes must not point into it. If the
    // copy then fails, the item is left without a picture.
    if (item->picture != nullptr) shPoolFree(instance->pool, item->picture);
    item->picture = nullptr;
    item->pictureSize = 0;
    item->valueNull = valueNull;
    return CopyPicture(instance, item, bytes, size);
}

// True when there are picture bytes to show. valueNull is not looked at, so a background is also
// found under a null blob; a missing item and an item without a picture both give false.
bool GetRowBlobPicture(LXInstance* instance, int32_t row, int column, std::vector<uint8_t>* out) {
    out->clear();
    TableData* data = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = data != nullptr ? data->primaryBuffer : nullptr;
    if (primary == nullptr || row < 0 || row >= primary->rowCount || !IsBlobColumn(instance, column)) return false;
    auto* item = static_cast<BlobItemRecord*>(primary->GetItem(row, column));
    if (item == nullptr) return false;
    if (item->picture != nullptr) out->assign(item->picture, item->picture + item->pictureSize);
    primary->ReleaseItemCopy(row, column, item);
    return !out->empty();
}
