/*
 * Parses, describes, modifies, writes and deletes the report object, and numbers such objects
 * across the bands. An element is gathered into a local record first, copied to the pool once its
 * required values are present, then finished, linked into its band and numbered. Describe and
 * Modify offer each attribute to the shared gob routines first and handle just the ids those leave
 * over. Work on child reports goes through one file-wide set of service callbacks, each tested for
 * null before it is called. One band walk serves both listing and numbering, so the two agree on
 * order.
 */
#include "objects/report_gob.h"

#include <string_view>
#include <vector>

#include "core/instance.h"
#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/column_dependencies.h"
#include "definition/group.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "definition/visitor.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "objects/gob_attrs.h"
#include "objects/gob_runtime.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Starts with null entries, so until a style installs its services the height falls back to the
// design height and a new dataobject is refused.
NestedObjectServices gServices{};

// Ids that tie the keywords of kReportTable to the switches below. Those switches name just the
// attributes special to this object; position, size, name and the like are left to the shared gob
// routines.
enum : uint16_t {
    rgAccessibleDescription = 0,
    rgAccessibleName = 1,
    rgAccessibleRole = 2,
    rgAttributes = 3,
    rgName = 4,
    rgPointer = 5,
    rgBand = 6,
    rgTag = 7,
    rgType = 8,
    rgX = 9,
    rgY = 10,
    rgHeight = 11,
    rgHeightAutosize = 12,
    rgWidth = 13,
    rgResizeable = 14,
    rgMoveable = 15,
    rgVisible = 16,
    rgCriteria = 17,
    rgDataObject = 18,
    rgHideSnaked = 19,
    rgSlideLeft = 20,
    rgSlideUp = 21,
    rgNestArguments = 22,
    rgBorder = 23,
    rgNewPage = 24,
    rgTrailFooter = 25,
};

// Sorted; every name but hidesnaked is listed by Describe "attributes".
constexpr KeywordEntry kReportTable[] = {
    {u"ACCESSIBLEDESCRIPTION", rgAccessibleDescription, 1},
    {u"ACCESSIBLENAME", rgAccessibleName, 1},
    {u"ACCESSIBLEROLE", rgAccessibleRole, 1},
    {u"ATTRIBUTES", rgAttributes, 1},
    {u"BAND", rgBand, 1},
    {u"BORDER", rgBorder, 1},
    {u"CRITERIA", rgCriteria, 1},
    {u"DATAOBJECT", rgDataObject, 1},
    {u"HEIGHT", rgHeight, 1},
    {u"HEIGHT.AUTOSIZE", rgHeightAutosize, 1},
    {u"HIDESNAKED", rgHideSnaked, 0},
    {u"MOVEABLE", rgMoveable, 1},
    {u"NAME", rgName, 1},
    {u"NEST_ARGUMENTS", rgNestArguments, 1},
    {u"NEWPAGE", rgNewPage, 1},
    {u"POINTER", rgPointer, 1},
    {u"RESIZEABLE", rgResizeable, 1},
    {u"SLIDELEFT", rgSlideLeft, 1},
    {u"SLIDEUP", rgSlideUp, 1},
    {u"TAG", rgTag, 1},
    {u"TRAIL_FOOTER", rgTrailFooter, 1},
    {u"TYPE", rgType, 1},
    {u"VISIBLE", rgVisible, 1},
    {u"WIDTH", rgWidth, 1},
    {u"X", rgX, 1},
    {u"Y", rgY, 1},
};
// Bundles the table with its length for the shared describe and modify lookups; the count is taken
// from the array, so a new keyword needs no second edit.
constexpr GobKindTable kReport{kReportTable, KeywordCount(kReportTable)};

// Hands out addresses inside the record, so the slots are valid only while that record stays where
// it is. The parser therefore builds them twice, once over its local record and once over the pool
// copy. A null record gives slots as default-constructed.
GobAttrSlots ReportSlots(ReportGobDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    s.x = &r->x;
    s.y = &r->y;
    s.height = &r->height;
    s.width = &r->width;
    s.border = &r->border;
    s.accessibleName = &r->accessibleName;
    s.accessibleDescription = &r->accessibleDescription;
    s.accessibleRole = &r->accessibleRole;
    return s;
}

// Frees the expressions before the block, because the pointer array lies in the same block as the
// count and goes with it in the single pool free.
void FreeNestArguments(SyntaxContext* ctx, NestArgList* list) {
    if (list == nullptr) return;
    for (int32_t i = 0; i < list->count; ++i) FreeExpression(ctx, list->items[i]);
    shPoolFree(ctx->instance->pool, list);
}

// "(" then items "(" "expression" ")" each with an optional ",", then ")".
// 0 with the list (null for "()"), 1 on any error (nothing kept).
int ParseNestArguments(SyntaxContext* ctx, NestArgList** out) {
    *out = nullptr;
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) return 1;
    // The number of arguments is unknown until the closing parenthesis, so the expressions wait
    // here; until they move into the list, this function owns them and an error must go through
    // fail().
    std::vector<AttrExpr*> items;
    auto fail = [&] {
        for (AttrExpr* e : items) FreeExpression(ctx, e);
        return 1;
    };
    while (!shLexerPeekType(ctx->lexer, shTokClose)) {
        if (!shLexerPeekType(ctx->lexer, shTokOpen)) return fail();
        int16_t err = 0;
        AttrExpr* e = ParseExpressionString(ctx, &err, opHolderAny);
        if (err != 0 || e == nullptr) return fail();
        items.push_back(e);
        if (!shLexerPeekType(ctx->lexer, shTokClose)) return fail();
        ParseComma(ctx);
        // Tested after the push, so 255 arguments are accepted and the 256th makes the parse fail.
        if (items.size() > 255) return fail();
    }
    // "()" succeeds with a null list, which is how ReplaceNestArguments can clear existing
    // arguments.
    if (items.empty()) return 0;
    // One block holds the record and its pointers: for three arguments, sizeof(NestArgList) plus
    // three pointers, with items set to the first byte past the record.
    size_t bytes = sizeof(NestArgList) + sizeof(AttrExpr*) * items.size();
    auto* list = static_cast<NestArgList*>(shPoolAllocZero(ctx->instance->pool, bytes));
    if (list == nullptr) return fail();
    list->count = int32_t(items.size());
    list->items = reinterpret_cast<AttrExpr**>(list + 1);
    for (size_t i = 0; i < items.size(); ++i) list->items[i] = items[i];
    *out = list;
    return 0;
}

// Reads the nest arguments into the record, replacing its list: 0, or 1
// with the list unchanged.
int ReplaceNestArguments(SyntaxContext* ctx, ReportGobDefinition* r) {
    // The new list is parsed in full before the old one is freed, so a syntax error leaves the
    // record's arguments usable.
    NestArgList* list = nullptr;
    if (ParseNestArguments(ctx, &list) != 0) return 1;
    FreeNestArguments(ctx, r->nestArguments);
    r->nestArguments = list;
    return 0;
}

// A new text (owned by the pool) into the slot, freeing the old one.
void ReplaceText(LXInstance* in, char16_t** slot, char16_t* text) {
    // The old text is gone from here on, so the caller must already hold a valid replacement; the
    // slot then owns it.
    shPoolFree(in->pool, *slot);
    *slot = text;
}

// Changes one bit and keeps the others: clearing 0x4000 in 0xC000 leaves 0x8000. The casts are
// needed because the bit operators widen uint16_t to int.
void SetFlag2(ReportGobDefinition* r, uint16_t bit, bool on) {
    r->flags2 = on ? uint16_t(r->flags2 | bit) : uint16_t(r->flags2 & ~bit);
}

// Values the element collects besides the slots.
struct OwnValues {
    ReportGobDefinition* record;
    // Becomes true for trail_footer=yes and false again for a later trail_footer=no; it does not
    // tell an absent attribute from a "no".
    bool trailFooterGiven = false;
};

// Callback that ParseGobAttributes gets for the attributes of this object alone; own is the
// OwnValues passed along with it. Texts and arguments go through the replacing helpers, so when an
// attribute is repeated the last one stays and the earlier value is freed. 1 stops the parse as an
// error.
int ReadReportOwn(SyntaxContext* ctx, int id, void* own) {
    auto* v = static_cast<OwnValues*>(own);
    ReportGobDefinition* r = v->record;
    int16_t err = 0;
    switch (id) {
    case rgCriteria:
    case rgDataObject: {
        char16_t* text = ParseStringLiteral(ctx);
        if (text == nullptr) return 1;
        ReplaceText(ctx->instance, id == rgCriteria ? &r->criteria : &r->dataobject, text);
        return 0;
    }
    case rgNestArguments: return ReplaceNestArguments(ctx, r);
    case rgNewPage:
    case rgTrailFooter: {
        int on = ParseBoolWord(ctx, &err);
        if (err != 0) return 1;
        if (id == rgTrailFooter) v->trailFooterGiven = on != 0;
        SetFlag2(r, id == rgNewPage ? reportGobNewPage : reportGobTrailFooter, on != 0);
        return 0;
    }
    default: return 1;  // attributes, type
    }
}

// Frees what the slots do not cover. The pointers are cleared so the record keeps no reference to
// released memory, which matters when the record itself lives on for a few more steps.
void FreeOwnTexts(SyntaxContext* ctx, ReportGobDefinition* r) {
    shPoolFree(ctx->instance->pool, r->criteria);
    shPoolFree(ctx->instance->pool, r->dataobject);
    FreeNestArguments(ctx, r->nestArguments);
    r->criteria = r->dataobject = nullptr;
    r->nestArguments = nullptr;
}

// The order of this walk decides the numbers given to report objects, so moving a line here
// renumbers them. The fixed bands and the group bands are passed on without a null test; the
// callback has to make it.
template <class F>
void ForEachReportBand(LXInstance* in, F&& f) {
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) f(b);
    f(in->detailBand);
    f(in->footerBand);
    f(in->summaryBand);
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        f(g->header);
        f(g->trailer);
    }
    f(in->backgroundBand);
    f(in->foregroundBand);
}

// Label copies stand for their sources: they are neither numbered nor listed.
bool IsReportObject(const GobDefinition* g) {
    // Both conditions matter: a label copy has the same kind as its source and is told apart by
    // the flag alone.
    return g->kind == gobReport && (g->flags & gobFlagLabelCopy) == 0;
}

}  // namespace

// The pointers refer to the live records in the bands, so the result goes stale once an object is
// deleted. A null instance gives an empty list.
std::vector<ReportGobDefinition*> ReportObjectsOf(LXInstance* in) {
    std::vector<ReportGobDefinition*> objects;
    if (in == nullptr) return objects;
    ForEachReportBand(in, [&](BandDefinition* b) {
        if (b == nullptr) return;
        for (GobDefinition* g = b->firstGob; g != nullptr; g = g->next)
            if (IsReportObject(g)) objects.push_back(static_cast<ReportGobDefinition*>(g));
    });
    return objects;
}

// Answers the object itself unless it is a label copy. For a copy in slot 3 on row 10 the source
// is returned and the row becomes 10 + 3 - 1 = 12; slot 1 leaves the row as it is.
ReportGobDefinition* NestedObjectForRow(ReportGobDefinition* object, int32_t* row) {
    if (object == nullptr || (object->flags & gobFlagLabelCopy) == 0) return object;
    auto* runtime = static_cast<const GobRuntime*>(object->runtime);
    if (runtime == nullptr || runtime->labelSource == nullptr || object->band == nullptr) return nullptr;
    // The sources lead the band, before the first copy.
    for (GobDefinition* g = object->band->firstGob; g != nullptr && (g->flags & gobFlagLabelCopy) == 0; g = g->next) {
        // The remembered source is only compared with objects still in the band and never followed
        // directly, so a source that has been deleted yields null instead of a read through a
        // stale pointer.
        if (g != runtime->labelSource) continue;
        if (g->kind != gobReport) return nullptr;
        // Reached only once the source is found and is a report object, so a null answer leaves
        // the caller's row untouched.
        if (row != nullptr && runtime->labelSlot > 1) *row += runtime->labelSlot - 1;
        return static_cast<ReportGobDefinition*>(g);
    }
    return nullptr;
}

// Copies the whole set, so an entry left null in the new set also removes the callback installed
// before it.
void InstallNestedObjectServices(const NestedObjectServices& services) {
    gServices = services;
}

// A reference to the live set and not a snapshot: a later install shows through it.
const NestedObjectServices& NestedServices() {
    return gServices;
}

// Compares band pointers, not band contents. The result lies between 1 and 8, which
// RenumberReportObjects relies on when it uses the code as an array index.
uint16_t NestedBandCode(const LXInstance* in, const BandDefinition* band) {
    if (in == nullptr || band == nullptr) return nestedBandDetail;
    if (band == in->detailBand) return nestedBandDetail;
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next)
        if (b == band) return nestedBandHeader;
    if (band == in->footerBand) return nestedBandFooter;
    if (band == in->summaryBand) return nestedBandSummary;
    if (band == in->backgroundBand) return nestedBandBackground;
    if (band == in->foregroundBand) return nestedBandForeground;
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        if (band == g->header) return nestedBandGroupHeader;
        if (band == g->trailer) return nestedBandGroupTrailer;
    }
    return nestedBandDetail;
}

void RenumberReportObjects(LXInstance* in) {
    if (in == nullptr) return;
    // Nine entries let codes 1 to 8 index directly; entry 0 stays unused.
    uint16_t counters[9] = {};
    bool any = false;
    ForEachReportBand(in, [&](BandDefinition* band) {
        if (band == nullptr) return;
        uint16_t code = NestedBandCode(in, band);
        for (GobDefinition* g = band->firstGob; g != nullptr; g = g->next) {
            if (!IsReportObject(g)) continue;
            // The counter belongs to the band kind and not to the single band: with two objects in
            // the first header band and one in the second, they get 1, 2 and 3. Counting before
            // storing makes the numbers start at 1.
            static_cast<ReportGobDefinition*>(g)->objectIndex = ++counters[code];
            any = true;
        }
    });
    // Written on each run, so the flag is also cleared when the last report object has gone.
    in->SetFlag3(lxFlag3NestedReport, any);
}

// Serves both Describe and WriteSyntax, so the text must stay in the form ParseNestArguments
// reads. A missing expression or text is written as an empty string, which keeps the later
// arguments in their positions.
std::u16string DescribeNestArguments(const NestArgList* list) {
    if (list == nullptr || list->count == 0) return u"?";
    std::u16string out = u"(";
    for (int32_t i = 0; i < list->count; ++i) {
        if (i > 0) out += u",";
        out += u"(\"";
        const AttrExpr* e = list->items[i];
        out += QuoteSyntaxText(e != nullptr && e->text != nullptr ? e->text : u"");
        out += u"\")";
    }
    out += u")";
    return out;
}

int ParseReportGobElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    // Zeroed, so whatever the element does not give stays null and the failure path can tell what
    // was read.
    ReportGobDefinition v{};
    OwnValues own{&v};
    GobParsedValues parsed;
    // Position, size and dataobject are required; border, criteria and nest arguments may be
    // missing.
    if (ParseGobAttributes(ctx, kReportTable, kReport.count, ReportSlots(&v), &parsed, ReadReportOwn, &own) != 0 ||
        v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr || v.dataobject == nullptr) {
        FreeOwnTexts(ctx, &v);
        return 1;
    }
    LXInstance* in = ctx->instance;
    // A report object of a composite report keeps its footer where its
    // source put it; anywhere else the footer trails the rows.
    if (own.trailFooterGiven || in->presentationStyle != lxStyleNested) v.flags2 |= reportGobTrailFooter;
    // From the copy on, the local record and the pool record hold the same pointers, so later
    // failures free them through r alone.
    auto* r = static_cast<ReportGobDefinition*>(shPoolAllocZero(in->pool, sizeof(ReportGobDefinition)));
    if (r == nullptr) {
        FreeOwnTexts(ctx, &v);
        return 1;
    }
    *r = v;
    // No child instance has been made for a parent row yet.
    r->owningRow = -1;
    // Linking is tried only after the record has been finished, and the slots are taken from r
    // because those of the local record would point into the stack.
    if (!FinishGobRecord(ctx, r, ReportSlots(r), parsed, gobReport) || !LinkParsedGob(ctx, r, r->x, r->width, r->border)) {
        FreeOwnTexts(ctx, r);
        shPoolFree(in->pool, r);
        return 1;
    }
    // Must follow the linking, since the numbering finds objects by walking the bands.
    RenumberReportObjects(in);
    if (out != nullptr) *out = r;
    return 0;
}

GobAttrSlots LXReportGob::Slots() {
    return ReportSlots(record());
}

// A shared result of 0 or more is final; a negative one means the attribute is left to the
// switches here, with id telling which.
int LXReportGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kReport, name, &id);
    if (shared >= 0) return shared;
    ReportGobDefinition* r = record();
    // These two need no record, so they are answered before the null test that turns the remaining
    // attributes into "?".
    switch (id) {
    case rgType: DescribeText(ctx, u"report"); return 0;
    case rgAttributes: DescribeGobAttributeNames(ctx, kReportTable, kReport.count, {}); return 0;
    default: break;
    }
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (id) {
    case rgCriteria: DescribeText(ctx, r->criteria != nullptr ? r->criteria : u"?"); return 0;
    case rgDataObject: DescribeText(ctx, r->dataobject != nullptr ? r->dataobject : u"?"); return 0;
    case rgNewPage: DescribeYesNo(ctx, (r->flags2 & reportGobNewPage) != 0); return 0;
    case rgTrailFooter: DescribeYesNo(ctx, (r->flags2 & reportGobTrailFooter) != 0); return 0;
    // The temporary string lives until the end of the full expression, so its c_str() stays valid
    // during the call.
    case rgNestArguments: DescribeString(ctx, DescribeNestArguments(r->nestArguments).c_str()); return 0;
    default: return 1;
    }
}

int LXReportGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    ReportGobDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = ModifyGobAttribute(this, ctx, Slots(), kReport, name, &id);
    if (shared >= 0) {
        // x, y, width and border move or resize the children: the rows are
        // laid out again and every child is measured again (height alone
        // does neither).
        bool geometry = false;
        for (const char16_t* g : {u"x", u"y", u"width", u"border"}) geometry = geometry || text16::EqualNoCase(name, g);
        // Acts only after a successful change, so a rejected value does not cause a new layout.
        if (shared == 0 && geometry) {
            NoteModify(ctx, lxModifyLayoutChanged);
            if (gServices.invalidateBandObjects != nullptr) gServices.invalidateBandObjects(instance);
        }
        return shared;
    }
    LXInstance* in = instance;
    switch (id) {
    case rgCriteria: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return 1;
        shPoolFree(in->pool, r->criteria);
        r->criteria = nullptr;
        // Text that is empty or holds nothing but tabs, line feeds and carriage returns removes
        // the criteria. A space counts as content, so " " is stored.
        bool blank = true;
        for (const char16_t* p = text; *p != 0; ++p)
            if (*p != u'\t' && *p != u'\n' && *p != u'\r') blank = false;
        if (blank) {
            shPoolFree(in->pool, text);
        } else {
            r->criteria = text;
        }
        return 0;
    }
    case rgDataObject: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return 1;
        // The new report must load before anything changes.
        if (gServices.canLoad == nullptr || !gServices.canLoad(in, text)) {
            shPoolFree(in->pool, text);
            return 1;
        }
        // The children still show the old report, so they go before the name is swapped; false
        // leaves the rows' records in place.
        if (gServices.destroyChildren != nullptr) gServices.destroyChildren(in, r, false);
        ReplaceText(in, &r->dataobject, text);
        return 0;
    }
    case rgNestArguments: return ReplaceNestArguments(ctx, r);
    case rgNewPage:
    case rgTrailFooter: {
        int16_t err = 0;
        // The value is read before the band is looked at, so a malformed one is an error in any
        // band, while a valid one outside the detail band is accepted without effect.
        int on = lxmod::ParseModifyBool(ctx, &err);
        if (err != 0) return 1;
        // Only a detail band's object pages or trails its footer.
        if (r->band != in->detailBand) return 0;
        SetFlag2(r, id == rgNewPage ? reportGobNewPage : reportGobTrailFooter, on != 0);
        return 0;
    }
    default: return 1;  // attributes, type
    }
}

// Returns 1 when the element was written and 0 without a record. The pieces end in a space so the
// next attribute can follow directly.
int LXReportGob::WriteSyntax(SyntaxContext* ctx) {
    ReportGobDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"report(");
    WriteCommonAttributes(ctx);
    WriteGobGeometry(ctx, Slots());
    WriteAttribute(ctx, r->border, u"border");
    // Written for both states, unlike newpage, because the parser's default for it depends on the
    // presentation style.
    AppendOut(ctx, (r->flags2 & reportGobTrailFooter) != 0 ? u"trail_footer=yes " : u"trail_footer=no ");
    if ((r->flags2 & reportGobNewPage) != 0) AppendOut(ctx, u"newpage=yes ");
    if (r->criteria != nullptr) {
        AppendOut(ctx, u"criteria=");
        WriteQuoted(ctx, r->criteria);
        AppendOut(ctx, u" ");
    }
    if (r->dataobject != nullptr) {
        AppendOut(ctx, u"dataobject=");
        WriteQuoted(ctx, r->dataobject);
        AppendOut(ctx, u" ");
    }
    if (r->nestArguments != nullptr) {
        AppendOut(ctx, u"nest_arguments=");
        AppendOut(ctx, DescribeNestArguments(r->nestArguments));
        AppendOut(ctx, u" ");
    }
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

// A null visitor gives 1 without a visit.
int LXReportGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitReportGob(this) : 1;
}

void LXReportGob::DeleteDefinition(SyntaxContext* ctx) {
    ReportGobDefinition* r = record();
    if (r == nullptr) return;
    // The children are destroyed first, while the record and its values can still be read; true
    // has the rows' records removed as well.
    if (gServices.destroyChildren != nullptr && instance != nullptr) gServices.destroyChildren(instance, r, true);
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    FreeOwnTexts(ctx, r);
    // r must not be used after this; its texts, arguments and slot values have to be released
    // before it.
    FreeDefinitionRecord();
    // Closes the gap in the numbers: when the second of three objects goes, the third becomes 2.
    RenumberReportObjects(instance);
}

// Dependencies are withdrawn before the expressions change and registered again afterwards, so
// they match the recompiled expressions. The nest arguments take part, though they are not among
// the slots.
void LXReportGob::RecompileExpressions(SyntaxContext* ctx) {
    ReportGobDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    if (r->nestArguments != nullptr)
        for (int32_t i = 0; i < r->nestArguments->count; ++i) RecompileValue(instance, &r->nestArguments->items[i], opHolderAny);
    RegisterObjectDependencies(instance, r);
}

// Flags the nest arguments for evaluation along with the geometry values, since the shared helper
// sees just the slots.
void LXReportGob::InvalidateGeometry() {
    ReportGobDefinition* r = record();
    if (r == nullptr) return;
    InvalidateGobGeometry(Slots());
    if (r->nestArguments != nullptr)
        for (int32_t i = 0; i < r->nestArguments->count; ++i)
            if (AttrExpr* e = r->nestArguments->items[i]) e->reevaluate = 1;
}

// Falls back to the design height when no service is installed. With one, its answer is passed on
// unchanged, including the -1 for a child that could not be made.
int32_t LXReportGob::GetAutoHeight(LXInstance* in, PaintRecord* paint, int32_t row) {
    ReportGobDefinition* r = record();
    // A label copy keeps to its label.
    if (r == nullptr || gServices.autoHeight == nullptr || (r->flags & gobFlagLabelCopy) != 0) return GetHeight();
    return gServices.autoHeight(in != nullptr ? in : instance, r, paint, row);
}
