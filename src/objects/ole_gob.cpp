// The OLE object: its element parser, Describe, Modify, syntax and the data
// it stored.
#include "objects/ole_gob.h"

#include <cstring>

#include "core/instance.h"
#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/column_dependencies.h"
#include "definition/group.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/object_aggregates.h"
#include "definition/syntax_context.h"
#include "definition/visitor.h"
#include "expression/attr_expr.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "objects/gob_attrs.h"
#include "objects/gob_common.h"
#include "objects/gob_groups.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"

namespace {

// Names only for the attributes this file answers itself. The rest stand as plain numbers in
// kOleTable, so a new id must not collide with those either: 5, for instance, is already BAND.
enum : uint16_t {
    olActivation = 3,
    olAttributes = 4,
    olBinaryIndex = 6,
    olClientName = 8,
    olContentsAllowed = 9,
    olDisplayType = 10,
    olGroupBy = 11,
    olLinkUpdateOptions = 14,
    olRange = 18,
    olSizeToDisplay = 20,
    olTarget = 24,
    olType = 25,
};

// Names run in ascending order and the ids count 0 to 29 along with them. The same table serves
// parsing, Describe, Modify and the attribute listing, so a name added here reaches all four.
constexpr KeywordEntry kOleTable[] = {
    {u"ACCESSIBLEDESCRIPTION", 0, 1},
    {u"ACCESSIBLENAME", 1, 1},
    {u"ACCESSIBLEROLE", 2, 1},
    {u"ACTIVATION", olActivation, 1},
    {u"ATTRIBUTES", olAttributes, 1},
    {u"BAND", 5, 1},
    {u"BINARYINDEX", olBinaryIndex, 1},
    {u"BORDER", 7, 1},
    {u"CLIENTNAME", olClientName, 1},
    {u"CONTENTSALLOWED", olContentsAllowed, 1},
    {u"DISPLAYTYPE", olDisplayType, 1},
    {u"GROUPBY", olGroupBy, 1},
    {u"HEIGHT", 12, 1},
    {u"HIDESNAKED", 13, 1},
    {u"LINKUPDATEOPTIONS", olLinkUpdateOptions, 1},
    {u"MOVEABLE", 15, 1},
    {u"NAME", 16, 1},
    {u"POINTER", 17, 1},
    {u"RANGE", olRange, 1},
    {u"RESIZEABLE", 19, 1},
    {u"SIZETODISPLAY", olSizeToDisplay, 1},
    {u"SLIDELEFT", 21, 1},
    {u"SLIDEUP", 22, 1},
    {u"TAG", 23, 1},
    {u"TARGET", olTarget, 1},
    {u"TYPE", olType, 1},
    {u"VISIBLE", 26, 1},
    {u"WIDTH", 27, 1},
    {u"X", 28, 1},
    {u"Y", 29, 1},
};
constexpr GobKindTable kTable{kOleTable, KeywordCount(kOleTable)};

// All entries are null until InstallOleGobServices runs. Each caller tests the entry it needs
// first, which lets definitions be parsed, changed and written with no OLE layer present.
OleGobServices gServices{};

// The slots point into the record they are made from, so they must be made again once the record
// has been copied elsewhere. A null record gives the default slots.
GobAttrSlots OleSlots(OleGobDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillFrameSlots(s, r);
    return s;
}

// The 32-bit settings and the values Modify accepts for them (max < 0: any).
int32_t* IntSetting(OleGobDefinition* r, int id, int32_t* max) {
    // One mapping from id to field for the parser, Describe and Modify. A null result means the id
    // is no 32-bit setting, and max is then left untouched.
    switch (id) {
    case olActivation: *max = 1; return &r->activation;
    case olDisplayType: *max = 1; return &r->displayType;
    case olContentsAllowed: *max = 2; return &r->contentsAllowed;
    case olLinkUpdateOptions: *max = 1; return &r->linkUpdateOptions;
    case olBinaryIndex: *max = -1; return &r->binaryIndex;
    default: return nullptr;
    }
}

// Returns the address of the field, not the expression: a null result means the id is no list
// attribute, while a null behind the address means the list was not given.
AttrExpr** ListSlot(OleGobDefinition* r, int id) {
    return id == olGroupBy ? &r->groupBy : id == olTarget ? &r->target : nullptr;
}

// Called back by ParseGobAttributes for names that are not shared; own is the stack record of
// ParseOleElement. 0 means the value was read, 1 ends the parse as failed.
int ReadOwn(SyntaxContext* ctx, int id, void* own) {
    auto* r = static_cast<OleGobDefinition*>(own);
    int16_t err = 0;
    if (AttrExpr** slot = ListSlot(r, id)) {
        FreeExpression(ctx, *slot);  // the last one wins
        *slot = ParseListExpressionString(ctx, &err);
        // What the parser returned is already in the slot, so after an error it is still reached
        // by FreeParsed.
        return err != 0 ? 1 : 0;
    }
    int32_t max = 0;
    if (int32_t* setting = IntSetting(r, id, &max)) {
        if (ParseSignedInt(ctx, setting) != 0) return 1;
        if (id == olBinaryIndex) {
            // The bit follows the number in both directions, so with a repeated attribute it
            // agrees with the last value: 3 and then 0 ends with the bit cleared.
            r->oleFlags = *setting != 0 ? uint16_t(r->oleFlags | oleGobBinaryIndexSet)
                                        : uint16_t(r->oleFlags & ~oleGobBinaryIndexSet);
        }
        return 0;
    }
    int32_t n = 0;
    switch (id) {
    case olRange:
        if (ParseSignedInt(ctx, &n) != 0) return 1;
        // ParseSignedInt fills 32 bits while the record keeps 16, hence the detour through n. The
        // negative codes survive it: -2 stays -2.
        r->range = int16_t(n);
        return 0;
    case olType:
        if (ParseSignedInt(ctx, &n) != 0) return 1;
        r->type = int16_t(n);
        return 0;
    case olSizeToDisplay:
        if (ParseSignedInt(ctx, &n) != 0) return 1;
        // Kept in the header's flags once the record is made.
        r->flags = n != 0 ? uint16_t(r->flags | gobFlagSizeToDisplay) : uint16_t(r->flags & ~gobFlagSizeToDisplay);
        return 0;
    case olClientName: {
        char16_t* text = ParseStringLiteral(ctx);
        if (text == nullptr) return 1;
        // The old name is released only after the new one has been read. A failed literal leaves
        // the old pointer in the record, where FreeParsed finds it.
        shPoolFree(ctx->instance->pool, r->clientName);
        r->clientName = text;
        return 0;
    }
    default: return 1;  // attributes
    }
}

// Frees what a failed parse collected.
void FreeParsed(SyntaxContext* ctx, OleGobDefinition* v, GobParsedValues* parsed) {
    // The record itself lives on the caller's stack, so only what it points to is released. The
    // visible, tag, pointer and name values are still in parsed at this stage and need their own
    // calls.
    FreeGobValues(ctx, OleSlots(v));
    FreeExpression(ctx, v->groupBy);
    FreeExpression(ctx, v->target);
    shPoolFree(ctx->instance->pool, v->clientName);
    GobCommonValues& c = parsed->common;
    FreeExpression(ctx, c.visible);
    FreeExpression(ctx, c.tag);
    FreeExpression(ctx, c.pointer);
    shPoolFree(ctx->instance->pool, c.name);
}

// The name carries its own equals sign and the space ends the attribute, so range with -1 gives
// "range=-1 " and the next attribute can follow directly.
void WriteNumber(SyntaxContext* ctx, const char16_t* name, int32_t value) {
    AppendOut(ctx, name);
    AppendOutNumber(ctx, value);
    AppendOut(ctx, u" ");
}

// Appends to out and leaves earlier entries in place, so one vector can collect several bands. The
// kind test is what makes the downcast valid; a null band adds nothing.
void WalkBand(const BandDefinition* band, std::vector<OleGobDefinition*>* out) {
    for (GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next)
        if (r->kind == gobOle) out->push_back(static_cast<OleGobDefinition*>(r));
}

}  // namespace

// The structure is copied, so the caller's may go out of scope. A second call replaces all entries
// together, and an empty structure switches them off.
void InstallOleGobServices(const OleGobServices& services) {
    gServices = services;
}

bool ActivateOleGob(LXInstance* instance, OleGobDefinition* record, const RECT& rc) {
    return record != nullptr && gServices.activate != nullptr && gServices.activate(instance, record, rc);
}

// With the OLE layer installed the whole decision is its own. Without it, flag 0 leaves the
// refresh mark on the record and any other flag has no effect.
void CloseOleGobSites(LXInstance* instance, OleGobDefinition* record, int flag) {
    if (record == nullptr) return;
    if (gServices.closeSites != nullptr) {
        gServices.closeSites(instance, record, flag);
    } else if (flag == 0) {
        record->oleFlags |= oleGobRefreshPending;
    }
}

// The tests run left to right, so a null record or a missing entry gives false before the call is
// made.
bool PaintOleGob(LXInstance* instance, OleGobDefinition* record, int32_t row, const RECT& rc, HDC dc) {
    return record != nullptr && gServices.paint != nullptr && gServices.paint(instance, record, row, rc, dc);
}

// Collects everything in a stack record and moves it to the pool only when the parse has
// succeeded. The three defaults are set before parsing, so that an attribute in the syntax
// overwrites them.
int ParseOleElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    OleGobDefinition v{};
    v.activation = 1;
    v.displayType = 1;
    v.contentsAllowed = 2;
    GobParsedValues parsed;
    // Position and size are required: syntax that reads without error but lacks one of the four
    // still fails. Border, groupby, target and clientname may be missing.
    if (ParseGobAttributes(ctx, kOleTable, kTable.count, OleSlots(&v), &parsed, ReadOwn, &v) != 0 ||
        v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr) {
        FreeParsed(ctx, &v, &parsed);
        return 1;
    }
    auto* r = static_cast<OleGobDefinition*>(shPoolAllocZero(ctx->instance->pool, sizeof(OleGobDefinition)));
    if (r == nullptr) {
        FreeParsed(ctx, &v, &parsed);
        return 1;
    }
    *r = v;
    // The bit was read into the stack record's header. It is taken aside here and added again
    // after FinishGobRecord, so it survives whatever that call writes to the flags.
    uint16_t sizeToDisplay = uint16_t(v.flags & gobFlagSizeToDisplay);
    // The slots are made from r, not reused from the parse, because those point into the stack
    // record.
    if (!FinishGobRecord(ctx, r, OleSlots(r), parsed, gobOle)) return 1;
    r->flags |= sizeToDisplay;
    ctx->instance->stateFlags |= lxStateHasOleObjects;
    if (!LinkParsedGob(ctx, r, r->x, r->width, nullptr)) return 1;
    // Set only after linking, so a caller that gets 1 finds null in out.
    if (out != nullptr) *out = r;
    return 0;
}

GobAttrSlots LXOleGob::Slots() {
    return OleSlots(record());
}

// Shared attributes come first, and a result of 0 or more from them is final. Otherwise id names
// one of this kind's own attributes. Type and attributes are answered without a record; the values
// after them give "?" when there is none.
int LXOleGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kTable, name, &id);
    if (shared >= 0) return shared;
    if (id == olType) {
        DescribeText(ctx, u"ole");
        return 0;
    }
    if (id == olAttributes) {
        // The empty last argument means that no pen, brush or background group is listed, unlike
        // for the rectangles.
        DescribeGobAttributeNames(ctx, kOleTable, kTable.count, {});
        return 0;
    }
    OleGobDefinition* r = record();
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    int32_t max = 0;
    if (int32_t* setting = IntSetting(r, id, &max)) {
        DescribeLong(ctx, *setting);
        return 0;
    }
    if (AttrExpr** slot = ListSlot(r, id)) {
        DescribeValue(ctx, *slot);
        return 0;
    }
    switch (id) {
    case olRange: DescribeLong(ctx, r->range); return 0;
    case olSizeToDisplay: DescribeText(ctx, (r->flags & gobFlagSizeToDisplay) != 0 ? u"1" : u"0"); return 0;
    case olClientName: DescribeText(ctx, r->clientName != nullptr ? r->clientName : u"?"); return 0;
    default: return 1;
    }
}

// Returns 0 when the change was made and 1 when it was refused. Plain settings return from the
// middle; lists and shared attributes run on to the end, where the column dependencies are
// renewed.
int LXOleGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    OleGobDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = FindKeyword(name, kOleTable, kTable.count);
    int32_t n = 0;
    int32_t max = 0;
    // What the object shows changes: painted before and after.
    bool expression = ListSlot(r, id) != nullptr;
    // The number goes to n first, so a refused one leaves the setting as it was: for
    // contentsallowed 2 is taken and 3 fails against max. For binaryindex max is -1, which refuses
    // the request before anything is read.
    if (int32_t* setting = IntSetting(r, id, &max)) {
        // The stored data's number is the saved report's, never a request's.
        if (max < 0 || ParseModifyInt(ctx, &n) != 0 || n < 0 || n > max) return 1;
        *setting = n;
        return 0;
    }
    switch (id) {
    case olRange:
        if (ParseModifyInt(ctx, &n) != 0) return 1;
        r->range = int16_t(n);
        return 0;
    case olSizeToDisplay:
        if (ParseModifyInt(ctx, &n) != 0) return 1;
        r->flags = n != 0 ? uint16_t(r->flags | gobFlagSizeToDisplay) : uint16_t(r->flags & ~gobFlagSizeToDisplay);
        // Only switching the flag on raises the state bit. The bit belongs to the whole report, so
        // switching one object off says nothing about the others and leaves it alone.
        if (n != 0 && instance != nullptr) instance->stateFlags |= lxStatePointerValues;
        RepaintReport();
        return 0;
    case olClientName: {
        char16_t* text = ParseStringLiteral(ctx);
        if (text == nullptr) return 1;
        shPoolFree(ctx->instance->pool, r->clientName);
        r->clientName = text;
        // Called after the swap, so the OLE layer finds the new name in the record.
        if (gServices.siteNameChanged != nullptr) gServices.siteNameChanged(r);
        return 0;
    }
    case olAttributes:
    case olType:
        return 1;
    default:
        break;
    }
    int result = 1;
    if (expression) {
        RepaintReport();
        result = ReplaceValue(ctx, ListSlot(r, id), opHolderList);
        // A new target that contains aggregates must be registered, because firstAggregate and
        // lastAggregate have to describe the expression now in the record.
        if (result == 0 && id == olTarget && ExprHasAggregate(r->target) != 0) {
            NoteModify(ctx, lxModifyAggregates);
            RegisterOleTargetAggregates(instance, r);
        }
    } else {
        // The id returned in own is not used, since this kind's own names were dealt with above. A
        // negative result means the name is not shared either, and becomes an ordinary failure.
        int32_t own = -1;
        RepaintReport();
        result = ModifyGobAttribute(this, ctx, Slots(), kTable, name, &own);
        if (result < 0) result = 1;
        // The common flags that change how the user handles the object.
        int attr = GobAttrOf(name);
        // Looks at the flags after the change and at all three together: turning moveable off
        // still raises the bit if the object is resizeable.
        if (result == 0 && (attr == gaMoveable || attr == gaResizeable || attr == gaHideSnaked) &&
            instance != nullptr && (r->flags & (gobFlagMoveable | gobFlagResizeable | gobFlagHideSnaked)) != 0)
            instance->stateFlags |= lxStatePointerValues;
    }
    if (result == 0 && instance != nullptr) {
        RepaintReport();
        // The new expression may use other columns, so the old entries are dropped before the
        // current ones are registered. A failed change skips this.
        UnregisterObjectDependencies(instance, r);
        RegisterObjectDependencies(instance, r);
    }
    return result;
}

int LXOleGob::WriteSyntax(SyntaxContext* ctx) {
    OleGobDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"ole(");
    WriteCommonAttributes(ctx);
    WriteGobGeometry(ctx, Slots());
    WriteAttribute(ctx, r->border, u"border");
    WriteAttribute(ctx, r->groupBy, u"groupby");
    WriteAttribute(ctx, r->target, u"target");
    // A missing name is left out altogether. A present one goes through WriteQuoted because
    // ReadOwn expects a string literal.
    if (r->clientName != nullptr) {
        AppendOut(ctx, u"clientname=");
        WriteQuoted(ctx, r->clientName);
        AppendOut(ctx, u" ");
    }
    // Numbers are written even when they equal the defaults. An object parsed without them gives
    // range=0 displaytype=1 activation=1 contentsallowed=2 linkupdateoptions=0 binaryindex=0.
    WriteNumber(ctx, u"range=", r->range);
    WriteNumber(ctx, u"displaytype=", r->displayType);
    WriteNumber(ctx, u"activation=", r->activation);
    WriteNumber(ctx, u"contentsallowed=", r->contentsAllowed);
    WriteNumber(ctx, u"linkupdateoptions=", r->linkUpdateOptions);
    WriteNumber(ctx, u"binaryindex=", r->binaryIndex);
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

int LXOleGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitOle(this) : 1;
}

// The order matters: the sites are closed while the record is still whole, then the values go, and
// the record goes last because Slots() and r both reach into it.
void LXOleGob::DeleteDefinition(SyntaxContext* ctx) {
    OleGobDefinition* r = record();
    if (r == nullptr) return;
    CloseOleGobSites(instance, r, 1);
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    for (AttrExpr** slot : {&r->groupBy, &r->target}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    shPoolFree(ctx->instance->pool, r->clientName);
    r->clientName = nullptr;
    shPoolFree(ctx->instance->pool, r->objectData);
    r->objectData = nullptr;
    FreeDefinitionRecord();
}

// Dependencies are taken out before any expression is recompiled and entered again after the last
// one, so they match the new expressions. The two lists are recompiled here with the same holder
// that Modify uses.
void LXOleGob::RecompileExpressions(SyntaxContext* ctx) {
    OleGobDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    for (AttrExpr** slot : {&r->groupBy, &r->target}) RecompileValue(instance, slot, opHolderList);
    RegisterObjectDependencies(instance, r);
}

OleObjectData* NewOleObjectData(LXInstance* instance, const uint8_t* bytes, size_t size) {
    // Keeps the count within a signed 32-bit number with room for the extra bytes: the block is 4
    // + size + 1, so 10 bytes need 15.
    if (instance == nullptr || size > size_t(INT32_MAX) - 8) return nullptr;
    // One byte beyond the count and the bytes, as every saved-object block.
    auto* data = static_cast<OleObjectData*>(shPoolAlloc(instance->pool, sizeof(int32_t) + size + 1));
    if (data == nullptr) return nullptr;
    data->count = int32_t(size);
    // Skipped for an empty object, where bytes may be null.
    if (size > 0) std::memcpy(data->bytes, bytes, size);
    data->bytes[size] = 0;
    return data;
}

// The copy is made before the old block is released. A failed allocation therefore keeps the old
// data, and bytes may even point into it. Size 0 ends with a null pointer, not an empty block.
bool SetOleObjectData(LXInstance* instance, OleGobDefinition* record, const uint8_t* bytes, size_t size) {
    if (instance == nullptr || record == nullptr) return false;
    OleObjectData* data = nullptr;
    if (size > 0) {
        data = NewOleObjectData(instance, bytes, size);
        if (data == nullptr) return false;
    }
    shPoolFree(instance->pool, record->objectData);
    record->objectData = data;
    return true;
}

// The vector holds pointers to the report's own records, so they last only as long as the
// definitions do.
std::vector<OleGobDefinition*> ReportOleObjects(const LXInstance* instance) {
    std::vector<OleGobDefinition*> out;
    if (instance == nullptr) return out;
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) WalkBand(b, &out);
    // Any of these bands may be null, which WalkBand accepts.
    for (const BandDefinition* b : {instance->backgroundBand, instance->detailBand, instance->summaryBand,
                                    instance->footerBand, instance->foregroundBand})
        WalkBand(b, &out);
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        WalkBand(g->header, &out);
        WalkBand(g->trailer, &out);
    }
    return out;
}

// Works in two passes: the whole chain is measured first, so a damaged one is refused before any
// object changes.
bool AttachOleImageData(LXInstance* instance, const uint8_t* chain, size_t size, bool swap) {
    // The blobs by number: where each starts and how long it is.
    std::vector<std::pair<size_t, uint32_t>> blobs;
    for (size_t at = 0; at < size;) {
        if (size - at < 4) return false;
        uint32_t length = swap ? shReadBE32(chain + at) : shReadLE32(chain + at);
        // Compared by subtraction so that a huge length cannot wrap the sum; at least 4 bytes are
        // known to remain here. A chain with blobs of 3 and 0 bytes is 11 bytes long and gives the
        // pairs (4, 3) and (11, 0).
        if (length > size - at - 4) return false;
        blobs.emplace_back(at + 4, length);
        at += 4 + size_t(length);
    }
    for (OleGobDefinition* r : ReportOleObjects(instance)) {
        // Index 1 is the first blob, so 2 reads blobs[1]. Objects that share an index each get
        // their own copy.
        if (r->binaryIndex <= 0 || size_t(r->binaryIndex) > blobs.size()) continue;
        const auto& [at, length] = blobs[size_t(r->binaryIndex) - 1];
        if (!SetOleObjectData(instance, r, chain + at, length)) return false;
    }
    return true;
}

void RegisterOleTargetAggregates(LXInstance* instance, OleGobDefinition* record) {
    if (instance == nullptr || record == nullptr) return;
    auto count = [instance] { return instance->objectAggregates != nullptr ? instance->objectAggregates->count : 0; };
    // Both ends start at the current count, which is an empty range. With 3 aggregates registered
    // before and 2 in the target, the range becomes [3, 5).
    record->firstAggregate = record->lastAggregate = count();
    // A list holder is never itself an aggregate: the root stays.
    if (record->target != nullptr && ExprHasAggregate(record->target) != 0) {
        RegisterReportAggregates(instance, record->target);
        record->lastAggregate = count();
    }
}
