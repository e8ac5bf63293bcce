// The table blob object: its element parser, Describe, Modify and syntax.
#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/blob_common.h"
#include "objects/blob_objects.h"
#include "objects/gob_attrs.h"
#include "platform/shr/pool.h"

namespace {

// Null until a painter is installed; PaintTableBlobCell then answers false.
TableBlobPainter gPainter = nullptr;
// Null until an opener is installed; OpenTableBlobCell then answers -5.
TableBlobOpener gOpener = nullptr;

// Names just the ids this object handles itself. The numbers between them are taken by the shared
// attributes, which appear as plain numbers in the table, so a new id must avoid both sets.
enum : uint16_t {
    tbAttributes = 3,
    tbTemplate = 5,
    tbClientName = 6,
    tbKeyClause = 7,
    tbId = 9,
    tbOleClass = 12,
    tbTable = 14,
    tbType = 16,
};

// Sorted by name when read left to right across the rows, so a new keyword goes in its
// alphabetical place and not at the end. hidesnaked alone carries 0 as its last value, as in the
// report object's table, which keeps it out of the "attributes" list.
constexpr KeywordEntry kTableBlobTable[] = {
    {u"ACCESSIBLEDESCRIPTION", 0, 1}, {u"ACCESSIBLENAME", 1, 1}, {u"ACCESSIBLEROLE", 2, 1},
    {u"ATTRIBUTES", tbAttributes, 1}, {u"BAND", 13, 1},          {u"BORDER", 4, 1},
    {u"CLIENTNAME", tbClientName, 1}, {u"HEIGHT", 8, 1},         {u"HIDESNAKED", 24, 0},
    {u"ID", tbId, 1},                 {u"KEYCLAUSE", tbKeyClause, 1}, {u"MOVEABLE", 21, 1},
    {u"NAME", 10, 1},                 {u"OLECLASS", tbOleClass, 1},   {u"POINTER", 11, 1},
    {u"RESIZEABLE", 20, 1},           {u"SLIDELEFT", 22, 1},     {u"SLIDEUP", 23, 1},
    {u"TABLE", tbTable, 1},           {u"TAG", 15, 1},           {u"TEMPLATE", tbTemplate, 1},
    {u"TYPE", tbType, 1},             {u"VISIBLE", 25, 1},       {u"WIDTH", 17, 1},
    {u"X", 18, 1},                    {u"Y", 19, 1},
};
constexpr GobKindTable kTable{kTableBlobTable, KeywordCount(kTableBlobTable)};

// The slots point into the record and are valid only as long as it is. They cover the shared
// attributes; template, oleclass and clientname are reached through StringSlot.
GobAttrSlots TableBlobSlots(TableBlobDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillFrameSlots(s, r);
    return s;
}

// The one mapping from id to string expression, shared by parsing, Describe and Modify. Null means
// the id is not one of the three, which the callers turn into an error.
AttrExpr** StringSlot(TableBlobDefinition* r, int id) {
    switch (id) {
    case tbTemplate: return &r->templateValue;
    case tbOleClass: return &r->oleClass;
    case tbClientName: return &r->clientName;
    default: return nullptr;
    }
}

// Callback for the attributes ParseGobAttributes leaves to this object; own is the local record
// being filled. The plain texts and the column number are handled first, and what remains must be
// a string expression. Returns 0, or 1 to stop the parse.
int ReadOwn(SyntaxContext* ctx, int id, void* own) {
    auto* r = static_cast<TableBlobDefinition*>(own);
    if (id == tbTable || id == tbKeyClause) return ReadBlobText(ctx, id == tbTable ? &r->table : &r->keyClause, id == tbKeyClause);
    if (id == tbId) {
        int32_t n = 0;
        if (ParseSignedInt(ctx, &n) != 0) return 1;
        r->column = int16_t(n);
        return 0;
    }
    AttrExpr** slot = StringSlot(r, id);
    if (slot == nullptr) return 1;  // attributes, type
    int16_t err = 0;
    *slot = ParseSharedValue(ctx, &err, opHolderString);
    // The error code decides the result, not the pointer stored in the slot.
    return err != 0 ? 1 : 0;
}

}  // namespace

int ParseTableBlobElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    TableBlobDefinition v{};
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kTableBlobTable, kTable.count, TableBlobSlots(&v), &parsed, ReadOwn, &v) != 0) return 1;
    // Requires position, size, table, key clause and client name, plus at least one of oleclass
    // and template: either is enough, neither is an error. The id must also name a column that
    // IsBlobColumn accepts, which is tested before pool memory is taken.
    if (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr || v.table == nullptr ||
        v.keyClause == nullptr || v.clientName == nullptr || (v.oleClass == nullptr && v.templateValue == nullptr) ||
        !IsBlobColumn(ctx->instance, v.column))
        return 1;
    // The parsed values sit in a local record up to here; the linked object needs one that
    // outlives this call.
    auto* r = static_cast<TableBlobDefinition*>(shPoolAllocZero(ctx->instance->pool, sizeof(TableBlobDefinition)));
    if (r == nullptr) return 1;
    *r = v;
    // The order matters and each step runs only if the one before it succeeded: the record is
    // finished, then linked, then attached to its column. The slots are rebuilt over r, as those
    // used for parsing point into the local record.
    if (!FinishGobRecord(ctx, r, TableBlobSlots(r), parsed, gobTableBlob) ||
        !LinkParsedGob(ctx, r, r->x, r->width, nullptr) || !AttachBlobColumn(ctx->instance, r->column, r))
        return 1;
    if (out != nullptr) *out = r;
    return 0;
}

GobAttrSlots LXTableBlobGob::Slots() {
    return TableBlobSlots(record());
}

// The shared routine answers first and a negative result passes the attribute on. Type and the
// attribute list need no record, so they come before the test that answers "?" for a missing one.
int LXTableBlobGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kTable, name, &id);
    if (shared >= 0) return shared;
    if (id == tbType) {
        DescribeText(ctx, u"tableblob");
        return 0;
    }
    if (id == tbAttributes) {
        DescribeGobAttributeNames(ctx, kTableBlobTable, kTable.count, {});
        return 0;
    }
    TableBlobDefinition* r = record();
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (id) {
    case tbTable: DescribeBlobText(ctx, r->table); return 0;
    case tbKeyClause: DescribeBlobText(ctx, r->keyClause); return 0;
    case tbId: DescribeLong(ctx, r->column); return 0;
    default:
        // Ids without a case of their own are tried as string expressions before the attribute is
        // refused with 1.
        if (AttrExpr** slot = StringSlot(r, id)) {
            DescribeValue(ctx, *slot);
            return 0;
        }
        return 1;
    }
}

// Returns 0 on success. A negative result from the shared routine means the attribute is still
// open, and it is then tried as a blob text, next as a string expression, and otherwise refused.
int LXTableBlobGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    TableBlobDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int result = ModifyGobAttribute(this, ctx, Slots(), kTable, name, &id);
    if (result < 0) {
        if (id == tbTable || id == tbKeyClause) {
            result = ReplaceBlobText(ctx, id == tbTable ? &r->table : &r->keyClause, id == tbKeyClause);
        } else if (AttrExpr** slot = StringSlot(r, id)) {
            result = ReplaceValue(ctx, slot, opHolderString);
        } else {
            result = 1;  // attributes, id, type
        }
    }
    // Runs after any successful change, shared attributes included, because the new value may be
    // an expression that uses other columns. The old entries are withdrawn first so that they do
    // not stay beside the new ones.
    if (result == 0 && instance != nullptr) {
        UnregisterObjectDependencies(instance, r);
        RegisterObjectDependencies(instance, r);
    }
    return result;
}

// Returns 1 when the element was written and 0 without a record. The head receives the column,
// border, table and key clause, so just the three string expressions and the accessibility values
// follow here.
int LXTableBlobGob::WriteSyntax(SyntaxContext* ctx) {
    TableBlobDefinition* r = record();
    if (r == nullptr) return 0;
    WriteBlobHead(ctx, this, u"tableblob(", r->column, r->border, r->table, r->keyClause);
    WriteAttribute(ctx, r->templateValue, u"template");
    WriteAttribute(ctx, r->oleClass, u"oleclass");
    WriteAttribute(ctx, r->clientName, u"clientname");
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXTableBlobGob::DeleteDefinition(SyntaxContext* ctx) {
    TableBlobDefinition* r = record();
    if (r == nullptr) return;
    LXGob::DeleteDefinition(ctx);
    FreeBlobTexts(ctx, &r->table, &r->keyClause);
    FreeGobValues(ctx, Slots());
    // These three are not among the slots, so FreeGobValues does not reach them.
    for (AttrExpr** slot : {&r->templateValue, &r->oleClass, &r->clientName}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    // Comes last, because the steps above still read the record through r and Slots().
    FreeDefinitionRecord();
}

// Dependencies are withdrawn while the old expressions are in place and registered again after the
// last one is recompiled. The string expressions are passed by address, apart from the slots, with
// the same string holder type as in parsing.
void LXTableBlobGob::RecompileExpressions(SyntaxContext* ctx) {
    TableBlobDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    for (AttrExpr** slot : {&r->templateValue, &r->oleClass, &r->clientName}) RecompileValue(instance, slot, opHolderString);
    RegisterObjectDependencies(instance, r);
}

// Replaces the painter installed before; null switches painting off again.
void InstallTableBlobPainter(TableBlobPainter painter) {
    gPainter = painter;
}

void InstallTableBlobOpener(TableBlobOpener opener) {
    gOpener = opener;
}

// Gives -5 without a record or an installed opener; otherwise the opener's own result is returned
// unchanged.
int32_t OpenTableBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, int32_t verb) {
    return record != nullptr && gOpener != nullptr ? gOpener(instance, record, row, verb) : -5;
}

// The tests run left to right, so the painter is called only with a record present. False means
// nothing was called or the painter itself answered false.
bool PaintTableBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, const RECT& rc, HDC dc) {
    return record != nullptr && gPainter != nullptr && gPainter(instance, record, row, rc, dc);
}
