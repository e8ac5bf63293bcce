/*
 * Parses, describes, changes, writes and frees the group box and ellipse elements. Each parser
 * gathers values in a local record, which FinishShape copies into a zeroed pool record and links.
 * From then on the gob classes work on that record: they pass an attribute name to the shared
 * helpers together with a keyword table and a slot list, and answer themselves only for the ids
 * those helpers leave over. The dependency registration follows the expressions, so it is renewed
 * after a change and taken down and rebuilt around a recompile.
 */
#include "objects/groupbox.h"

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

// Ids the kinds answer themselves; every other name is a shared attribute.
enum : uint16_t {
    // Ids count per table, not across kinds: 4 is ATTRIBUTES in the group box table but NAME in
    // the ellipse table. An id is therefore only meaningful together with the table it was looked
    // up in.
    gbAttributes = 4,
    gbRightToLeft = 15,
    gbText = 19,
    gbType = 20,
    elAttributes = 0,
    elType = 8,
};

// The names stand in alphabetical order and each id occurs once. A new entry belongs in its
// alphabetical place with an unused id.
constexpr KeywordEntry kGroupBoxTable[] = {
    {u"ACCESSIBLEDESCRIPTION", 1, 1}, {u"ACCESSIBLENAME", 2, 1}, {u"ACCESSIBLEROLE", 3, 1},
    {u"ATTRIBUTES", gbAttributes, 1}, {u"BAND", 13, 1},          {u"BORDER", 0, 1},
    {u"COLOR", 6, 1},                 {u"HEIGHT", 10, 1},        {u"HIDESNAKED", 11, 0},
    {u"MOVEABLE", 16, 1},             {u"NAME", 5, 1},           {u"POINTER", 7, 1},
    {u"RESIZEABLE", 14, 1},           {u"RIGHTTOLEFT", gbRightToLeft, 1},   {u"SLIDELEFT", 21, 1},
    {u"SLIDEUP", 22, 1},              {u"TAG", 18, 1},           {u"TEXT", gbText, 1},
    {u"TYPE", gbType, 1},             {u"VISIBLE", 23, 1},       {u"WIDTH", 12, 1},
    {u"X", 8, 1},                     {u"Y", 9, 1},
};
constexpr GobKindTable kGroupBox{kGroupBoxTable, KeywordCount(kGroupBoxTable)};

constexpr KeywordEntry kEllipseTable[] = {
    {u"ATTRIBUTES", elAttributes, 1}, {u"BAND", 6, 1},       {u"HEIGHT", 3, 1},     {u"HIDESNAKED", 14, 0},
    {u"MOVEABLE", 11, 1},             {u"NAME", 4, 1},       {u"POINTER", 5, 1},    {u"RESIZEABLE", 10, 1},
    {u"SLIDELEFT", 12, 1},            {u"SLIDEUP", 13, 1},   {u"TAG", 7, 1},        {u"TYPE", elType, 1},
    {u"VISIBLE", 15, 1},              {u"WIDTH", 9, 1},      {u"X", 1, 1},          {u"Y", 2, 1},
};
constexpr GobKindTable kEllipse{kEllipseTable, KeywordCount(kEllipseTable)};

// A null record gives an empty slot list, so Slots() can be called on a gob without a definition.
GobAttrSlots GroupBoxSlots(GroupBoxDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillAppearanceSlots(s, r, false);
    return s;
}

GobAttrSlots EllipseSlots(EllipseDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillShapeSlots(s, r);
    return s;
}

// Called for names the shared parser does not store itself. Returning 1 makes the whole element
// fail, so ATTRIBUTES and TYPE, which can be described, cannot be set in the syntax.
int ReadGroupBoxOwn(SyntaxContext* ctx, int id, void* own) {
    if (id != gbText) return 1;  // attributes, type
    int16_t err = 0;
    static_cast<GroupBoxDefinition*>(own)->text = ParseSharedValue(ctx, &err, opHolderString);
    return err != 0 ? 1 : 0;
}

// Moves the parsed values into a new record of the pool and links it.
template <typename Record>
int FinishShape(SyntaxContext* ctx, GobDefinition** out, const Record& v, GobAttrSlots (*slots)(Record*),
                const GobParsedValues& parsed, uint16_t kind) {
    // Position and size are mandatory. The parsers start from a zeroed record, so a null pointer
    // here means that the attribute was not given.
    if (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr) return 1;
    // Nothing is taken from the pool until the required values are known to be present.
    auto* r = static_cast<Record*>(shPoolAllocZero(ctx->instance->pool, sizeof(Record)));
    if (r == nullptr) return 1;
    *r = v;
    // The slots are built anew from r, because those used while parsing refer to the caller's
    // local v. The copy has to come before this call, or it would overwrite what is filled into
    // the record here.
    if (!FinishGobRecord(ctx, r, slots(r), parsed, kind) || !LinkParsedGob(ctx, r, r->x, r->width, nullptr)) return 1;
    // The caller sees the record only once it is finished and linked.
    if (out != nullptr) *out = r;
    return 0;
}

// The redraw and dependency refresh after a successful change.
void Changed(LXInstance* instance, GobDefinition* r) {
    if (instance == nullptr) return;
    // The old registration goes first, so that columns used only by the replaced expression do not
    // stay registered for this record.
    UnregisterObjectDependencies(instance, r);
    RegisterObjectDependencies(instance, r);
}

}  // namespace

// The result is cleared before anything can fail, so a caller that ignores the return value finds
// null and not a stale pointer.
int ParseGroupBoxElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    GroupBoxDefinition v{};
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kGroupBoxTable, kGroupBox.count, GroupBoxSlots(&v), &parsed, ReadGroupBoxOwn, &v) != 0)
        return 1;
    return FinishShape<GroupBoxDefinition>(ctx, out, v, GroupBoxSlots, parsed, gobGroupBox);
}

int ParseEllipseElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    EllipseDefinition v{};
    GobParsedValues parsed;
    // No reader is passed, since the ellipse has no value of its own beyond the shared ones.
    if (ParseGobAttributes(ctx, kEllipseTable, kEllipse.count, EllipseSlots(&v), &parsed, nullptr, nullptr) != 0)
        return 1;
    return FinishShape<EllipseDefinition>(ctx, out, v, EllipseSlots, parsed, gobEllipse);
}

GobAttrSlots LXGroupBoxGob::Slots() {
    return GroupBoxSlots(record());
}

int LXGroupBoxGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    // A result of 0 or more is final. A negative one means the name was not handled there, and id
    // then tells which of the kind's own names it was.
    int shared = DescribeGobAttribute(this, ctx, Slots(), kGroupBox, name, &id);
    if (shared >= 0) return shared;
    switch (id) {
    case gbType: DescribeText(ctx, u"groupbox"); return 0;
    case gbAttributes:
        DescribeGobAttributeNames(ctx, kGroupBoxTable, kGroupBox.count, {ggBackground, ggFont});
        return 0;
    case gbText:
        // Without a record the caption is described as a question mark and the call still
        // succeeds.
        if (record() == nullptr) {
            DescribeText(ctx, u"?");
        } else {
            DescribeValue(ctx, record()->text);
        }
        return 0;
    default: return 1;
    }
}

int LXGroupBoxGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    GroupBoxDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    // Right-to-left is a bit in the record's flags and not an expression, so it is handled before
    // the shared code. For the same reason this branch returns without renewing dependencies.
    if (FindKeyword(name, kGroupBoxTable, kGroupBox.count) == gbRightToLeft) {
        int32_t on = 0;
        if (ParseModifyInt(ctx, &on) != 0) return 1;
        // Any nonzero number sets the bit, zero clears it, and the other flags keep their values.
        r->flags = on != 0 ? uint16_t(r->flags | gobFlagRightToLeft) : uint16_t(r->flags & ~gobFlagRightToLeft);
        return 0;
    }
    int32_t id = -1;
    // As in Describe, a negative result leaves the decision to this method. Only the caption can
    // be replaced here; an id still at -1 matches nothing and fails with 1.
    int result = ModifyGobAttribute(this, ctx, Slots(), kGroupBox, name, &id);
    if (result < 0) result = id == gbText ? ReplaceValue(ctx, &r->text, opHolderString) : 1;
    if (result == 0) Changed(instance, r);
    return result;
}

// The result runs opposite to Describe and Modify: 1 means that text was written, 0 that there was
// no record to write.
int LXGroupBoxGob::WriteSyntax(SyntaxContext* ctx) {
    GroupBoxDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"groupbox(");
    WriteCommonAttributes(ctx);
    WriteFontAttributes(ctx, r->font);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteAttribute(ctx, r->color, u"color");
    WriteAttribute(ctx, r->border, u"border");
    WriteGobGeometry(ctx, Slots());
    WriteAttribute(ctx, r->text, u"text");
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

// Frees the font and background only. Colour, border, caption and geometry stay, because the
// record remains in use.
void LXGroupBoxGob::FreeStyleAttributes(SyntaxContext* ctx) {
    GroupBoxDefinition* r = record();
    if (r == nullptr) return;
    if (r->font != nullptr) FreeFontRecord(ctx, &r->font);
    FreeExpression(ctx, r->background.mode);
    FreeExpression(ctx, r->background.color);
    // Clearing the pair keeps a later DeleteDefinition from freeing the same two expressions again
    // through the slots.
    r->background = {};
}

// The record itself goes last, since both Slots() and the caption are read from it. The caption is
// freed separately because it is this kind's own value.
void LXGroupBoxGob::DeleteDefinition(SyntaxContext* ctx) {
    GroupBoxDefinition* r = record();
    if (r == nullptr) return;
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    FreeExpression(ctx, r->text);
    r->text = nullptr;
    FreeDefinitionRecord();
}

// Dependencies are removed while the old expressions still stand and registered again from the
// recompiled ones. Without an instance there is nothing to compile against, so the call does
// nothing.
void LXGroupBoxGob::RecompileExpressions(SyntaxContext* ctx) {
    GroupBoxDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    RecompileValue(instance, &r->text, opHolderString);
    RegisterObjectDependencies(instance, r);
}

GobAttrSlots LXEllipseGob::Slots() {
    return EllipseSlots(record());
}

int LXEllipseGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kEllipse, name, &id);
    if (shared >= 0) return shared;
    switch (id) {
    // The type is always given as ellipse, and WriteSyntax uses the same word, whatever keyword
    // the element was read from.
    case elType: DescribeText(ctx, u"ellipse"); return 0;
    case elAttributes:
        DescribeGobAttributeNames(ctx, kEllipseTable, kEllipse.count, {ggBackground, ggBrush, ggPen});
        return 0;
    default: return 1;
    }
}

int LXEllipseGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    EllipseDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    // The ellipse has no changeable value of its own, so whatever the shared code declines becomes
    // an error.
    int result = ModifyGobAttribute(this, ctx, Slots(), kEllipse, name, &id);
    if (result < 0) result = 1;  // attributes, type
    if (result == 0) Changed(instance, r);
    return result;
}

int LXEllipseGob::WriteSyntax(SyntaxContext* ctx) {
    EllipseDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"ellipse(");
    WriteCommonAttributes(ctx);
    WritePenAttributes(ctx, &r->pen);
    WriteBrushAttributes(ctx, &r->brush);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteGobGeometry(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

// Same order as for the group box: base part, slot values, then the record that the slots point
// into.
void LXEllipseGob::DeleteDefinition(SyntaxContext* ctx) {
    if (record() == nullptr) return;
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    FreeDefinitionRecord();
}

void LXEllipseGob::RecompileExpressions(SyntaxContext* ctx) {
    EllipseDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    RegisterObjectDependencies(instance, r);
}
