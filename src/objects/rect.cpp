/*
 * Implements the rectangle and the round rectangle with one record type and one class; a flag
 * selects the keyword table, the kind and the element name. Parsing fills a stack record through
 * attribute slots, copies it to a pool block, then finishes and links it. From then on LXRectGob
 * works on that record, handing each attribute to the shared code first and answering only type,
 * attributes and the ellipse sizes itself. The ellipse sizes are treated separately from the slots
 * throughout, so each operation on the values has an extra step for them.
 */
#include "objects/rect.h"

#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/gob_attrs.h"
#include "platform/shr/pool.h"

namespace {

// Ids the kinds answer themselves; the others are shared attributes.
enum : uint16_t {
    // 0 and 5 mean the same in both tables, but 12 and 13 are the ellipse sizes only in the round
    // rectangle's. In the rectangle's table they are SLIDELEFT and SLIDEUP, which the shared code
    // has to take before the switches below see the id.
    rAttributes = 0,
    rType = 5,
    rEllipseHeight = 12,
    rEllipseWidth = 13,
};

constexpr KeywordEntry kRectTable[] = {
    {u"ATTRIBUTES", 0, 1}, {u"BAND", 3, 1},       {u"HEIGHT", 8, 1},    {u"HIDESNAKED", 14, 0},
    {u"MOVEABLE", 11, 1},  {u"NAME", 1, 1},       {u"POINTER", 2, 1},   {u"RESIZEABLE", 10, 1},
    {u"SLIDELEFT", 12, 1}, {u"SLIDEUP", 13, 1},   {u"TAG", 4, 1},       {u"TYPE", 5, 1},
    {u"VISIBLE", 15, 1},   {u"WIDTH", 9, 1},      {u"X", 6, 1},         {u"Y", 7, 1},
};

// Numbered separately from the rectangle's table: HEIGHT is 10 here and 8 there. An id is only
// meaningful together with the table it came from.
constexpr KeywordEntry kRoundRectTable[] = {
    {u"ATTRIBUTES", 0, 1},     {u"BAND", 3, 1},          {u"ELLIPSEHEIGHT", 12, 1}, {u"ELLIPSEWIDTH", 13, 1},
    {u"HEIGHT", 10, 1},        {u"HIDESNAKED", 16, 0},   {u"MOVEABLE", 7, 1},       {u"NAME", 1, 1},
    {u"POINTER", 2, 1},        {u"RESIZEABLE", 6, 1},    {u"SLIDELEFT", 14, 1},     {u"SLIDEUP", 15, 1},
    {u"TAG", 4, 1},            {u"TYPE", 5, 1},          {u"VISIBLE", 17, 1},       {u"WIDTH", 11, 1},
    {u"X", 8, 1},              {u"Y", 9, 1},
};

GobKindTable TableOf(bool round) {
    return round ? GobKindTable{kRoundRectTable, KeywordCount(kRoundRectTable)}
                 : GobKindTable{kRectTable, KeywordCount(kRectTable)};
}

// Points into the given record, so ParseShape makes the slots once for the stack record and again
// for the pool copy.
GobAttrSlots RectSlots(RectDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillShapeSlots(s, r);
    return s;
}

// The ellipse sizes (round rectangle only; the rectangle's table has no
// names for them).
int ReadOwnValue(SyntaxContext* ctx, int id, void* own) {
    auto* r = static_cast<RectDefinition*>(own);
    int16_t err = 0;
    switch (id) {
    // Height is measured in y units and width in x units. Modify repeats the same pairs, and the
    // two places must agree.
    case rEllipseHeight: r->ellipseHeight = ParseSharedValue(ctx, &err, opHolderLong, exprUnitY); break;
    case rEllipseWidth: r->ellipseWidth = ParseSharedValue(ctx, &err, opHolderLong, exprUnitX); break;
    default: return 1;  // attributes, type
    }
    return err != 0 ? 1 : 0;
}

// Returns 0 with the linked record, or 1 with null in out, which is cleared first and set only at
// the end.
int ParseShape(SyntaxContext* ctx, GobDefinition** out, bool round) {
    if (out != nullptr) *out = nullptr;
    RectDefinition v{};
    GobParsedValues parsed;
    GobKindTable table = TableOf(round);
    // The rectangle passes no reader, because its ids 12 and 13 would be taken for ellipse sizes.
    if (ParseGobAttributes(ctx, table.entries, table.count, RectSlots(&v), &parsed, round ? ReadOwnValue : nullptr,
                           &v) != 0)
        return 1;
    // All four geometry values must be given; the ellipse sizes may be missing and then stay null.
    if (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr) return 1;
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<RectDefinition*>(shPoolAllocZero(instance->pool, sizeof(RectDefinition)));
    if (r == nullptr) return 1;
    *r = v;
    // These kinds keep no border: the right edge gets no frame.
    if (!FinishGobRecord(ctx, r, RectSlots(r), parsed, round ? gobRoundRectangle : gobRectangle) ||
        !LinkParsedGob(ctx, r, r->x, r->width, nullptr))
        return 1;
    if (out != nullptr) *out = r;
    return 0;
}

}  // namespace

int ParseRectElement(SyntaxContext* ctx, GobDefinition** out) {
    return ParseShape(ctx, out, false);
}

int ParseRoundRectElement(SyntaxContext* ctx, GobDefinition** out) {
    return ParseShape(ctx, out, true);
}

GobAttrSlots LXRectGob::Slots() {
    return RectSlots(record());
}

// A shared result of 0 or more is final. Type and attributes need no record, so the null test is
// made only for the ellipse sizes.
int LXRectGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    GobKindTable table = TableOf(round());
    int shared = DescribeGobAttribute(this, ctx, Slots(), table, name, &id);
    if (shared >= 0) return shared;
    RectDefinition* r = record();
    switch (id) {
    case rType:
        DescribeText(ctx, round() ? u"roundrectangle" : u"rectangle");
        return 0;
    case rAttributes:
        DescribeGobAttributeNames(ctx, table.entries, table.count, {ggBackground, ggBrush, ggPen});
        return 0;
    case rEllipseHeight:
    case rEllipseWidth:
        if (r == nullptr) {
            DescribeText(ctx, u"?");
        } else {
            DescribeValue(ctx, id == rEllipseHeight ? r->ellipseHeight : r->ellipseWidth);
        }
        return 0;
    default:
        return 1;
    }
}

// Unlike Describe, nothing is possible without a record. ReplaceValue's result is passed on as the
// answer for the ellipse sizes.
int LXRectGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    RectDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = ModifyGobAttribute(this, ctx, Slots(), TableOf(round()), name, &id);
    if (shared >= 0) return shared;
    switch (id) {
    case rEllipseHeight: return ReplaceValue(ctx, &r->ellipseHeight, opHolderLong, exprUnitY);
    case rEllipseWidth: return ReplaceValue(ctx, &r->ellipseWidth, opHolderLong, exprUnitX);
    default: return 1;  // attributes, type
    }
}

int LXRectGob::WriteSyntax(SyntaxContext* ctx) {
    RectDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, round() ? u"roundrectangle(" : u"rectangle(");
    WriteCommonAttributes(ctx);
    WritePenAttributes(ctx, &r->pen);
    WriteBrushAttributes(ctx, &r->brush);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteGobGeometry(ctx, Slots());
    // The rectangle's table has no such names, so writing them there would give syntax its parser
    // does not know.
    if (round()) {
        WriteAttribute(ctx, r->ellipseHeight, u"ellipseheight");
        WriteAttribute(ctx, r->ellipseWidth, u"ellipsewidth");
    }
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXRectGob::FreeStyleAttributes(SyntaxContext* ctx) {
    FreeGobStyleValues(ctx, Slots());
}

// The record is released last, since Slots() and r reach into it. Each pointer is cleared once its
// expression is freed.
void LXRectGob::DeleteDefinition(SyntaxContext* ctx) {
    RectDefinition* r = record();
    if (r == nullptr) return;
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    for (AttrExpr** slot : {&r->ellipseHeight, &r->ellipseWidth}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    FreeDefinitionRecord();
}

// Dependencies are removed before the first expression is recompiled and registered again after
// the last, so they match the new ones.
void LXRectGob::RecompileExpressions(SyntaxContext* ctx) {
    RectDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    RecompileValue(instance, &r->ellipseHeight, opHolderLong);
    RecompileValue(instance, &r->ellipseWidth, opHolderLong);
    RegisterObjectDependencies(instance, r);
}

// Flags the ellipse sizes for evaluation along with the shared geometry. Either may be null, as
// both are in a parsed rectangle, hence the test.
void LXRectGob::InvalidateGeometry() {
    RectDefinition* r = record();
    if (r == nullptr) return;
    InvalidateGobGeometry(Slots());
    for (AttrExpr* v : {r->ellipseHeight, r->ellipseWidth})
        if (v != nullptr) v->reevaluate = 1;
}
