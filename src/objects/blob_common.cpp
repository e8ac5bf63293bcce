/*
 * Common ground of the two object kinds that show a blob column, the table blob and the ink
 * picture. Their table and key clause are pool texts owned by the record: ReadBlobText checks and
 * stores them, BlobObjectTexts hands them out without giving up ownership, and FreeBlobTexts
 * returns them to the pool. AttachBlobColumn ties a record to its column, which is how the blob
 * reading and writing code finds it.
 */
#include "objects/blob_common.h"

#include <string>

#include "data/item_store.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "objects/blob_key.h"
#include "objects/blob_objects.h"
#include "objects/gob_attrs.h"
#include "platform/shr/pool.h"

int ReadBlobText(SyntaxContext* ctx, char16_t** slot, bool keyClause) {
    char16_t* text = ParseStringLiteral(ctx);
    if (text == nullptr) return 1;
    if (keyClause && !ParseBlobKeyClause(text, nullptr)) {
        // A key clause that is more than key terms would put its own SQL
        // into the blob statements.
        shPoolFree(ctx->instance->pool, text);
        return 1;
    }
    // Reached when the new text is accepted, so a refused one leaves the old text in place. An
    // attribute given twice keeps the last text.
    if (*slot != nullptr) shPoolFree(ctx->instance->pool, *slot);
    *slot = text;
    return 0;
}

int ReplaceBlobText(SyntaxContext* ctx, char16_t** slot, bool keyClause) {
    return ReadBlobText(ctx, slot, keyClause);
}

void DescribeBlobText(SyntaxContext* ctx, const char16_t* text) {
    if (text == nullptr) {
        DescribeText(ctx, u"?");
        return;
    }
    std::u16string quoted = QuoteSyntaxText(text);
    DescribeString(ctx, quoted.c_str());
}

void WriteBlobText(SyntaxContext* ctx, const char16_t* name, const char16_t* text) {
    if (text == nullptr) return;
    AppendOut(ctx, name);
    AppendOut(ctx, u"=");
    WriteQuoted(ctx, text);
    AppendOut(ctx, u" ");
}

bool IsBlobColumn(LXInstance* instance, int32_t column) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // Columns count from 1 and slotCount is one past the last: with slotCount 4, columns 1 to 3
    // are valid.
    if (table == nullptr || column < 1 || column >= table->slotCount) return false;
    uint8_t type = table->columns[column].type;
    return type == itemBlob || type == itemOle;
}

bool AttachBlobColumn(LXInstance* instance, int32_t column, GobDefinition* record) {
    if (!IsBlobColumn(instance, column)) return false;
    instance->tableData->columns[column].object = record;
    return true;
}

void FreeBlobTexts(SyntaxContext* ctx, char16_t** table, char16_t** keyClause) {
    for (char16_t** slot : {table, keyClause}) {
        if (*slot != nullptr) shPoolFree(ctx->instance->pool, *slot);
        *slot = nullptr;
    }
}

// Both results are null for a null record or another kind, so callers test the texts instead of
// the kind.
void BlobObjectTexts(const GobDefinition* record, const char16_t** table, const char16_t** keyClause) {
    *table = nullptr;
    *keyClause = nullptr;
    if (record == nullptr) return;
    if (record->kind == gobTableBlob) {
        auto* r = static_cast<const TableBlobDefinition*>(record);
        *table = r->table;
        *keyClause = r->keyClause;
    } else if (record->kind == gobInkPicture) {
        auto* r = static_cast<const InkPicDefinition*>(record);
        *table = r->table;
        *keyClause = r->keyClause;
    }
}

// No closing parenthesis is written, so the caller can add the attributes of its own kind before
// it ends the element.
void WriteBlobHead(SyntaxContext* ctx, LXGob* gob, const char16_t* element, int16_t column, AttrExpr* border,
                   const char16_t* table, const char16_t* keyClause) {
    AppendOut(ctx, element);
    gob->WriteCommonAttributes(ctx);
    AppendOut(ctx, u"id=");
    AppendOutNumber(ctx, column);
    AppendOut(ctx, u" ");
    WriteGobGeometry(ctx, gob->Slots());
    WriteAttribute(ctx, border, u"border");
    WriteBlobText(ctx, u"table", table);
    WriteBlobText(ctx, u"keyclause", keyClause);
}
