/*
 * Parses a text element into a TextDefinition and lets LXTextGob describe, change, write out,
 * measure and free that record. One keyword table drives parsing, Describe and Modify. Values
 * common to several objects are reached through the slots that TextSlots builds over a record, so
 * shared helpers do most of the work, and alignment and text are handled here. Parsing fills a
 * temporary record first and moves to a pool record once the required values are there.
 * Expressions freed without the record are set to null, because the record can be used again
 * afterwards.
 */
#include "objects/text.h"

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/gob_common.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// These ids join the keyword table to the switches in ReadOwnValue, Describe and Modify. An id
// without a case there ends in the default branch, unless a shared helper has dealt with it
// before.
enum TextId : uint16_t {
    tAccessibleDescription = 0,
    tAccessibleName = 1,
    tAccessibleRole = 2,
    tAttributes = 3,
    tColor = 4,
    tAlignment = 5,
    tBorder = 6,
    tName = 7,
    tPointer = 8,
    tX = 9,
    tY = 10,
    tHeight = 11,
    tHeightAutosize = 12,
    tWidth = 13,
    tBand = 14,
    tResizeable = 15,
    tMoveable = 16,
    tTag = 17,
    tType = 18,
    tText = 19,
    tSlideLeft = 20,
    tSlideUp = 21,
    tHideSnaked = 22,
    tVisible = 23,
    tHtmlLink = 24,
    tHtmlLinkTarget = 25,
    tHtmlLinkArgs = 26,
    tHtmlValueIsHtml = 27,
    tHtmlAppendedHtml = 28,
};

// Entries stand in ascending order of keyword. ACCENT and BORDER yield the same id, so code that
// looks at the id alone cannot tell which of the two was written.
constexpr KeywordEntry kTextTable[] = {
    {u"ACCENT", tBorder, 0},
    {u"ACCESSIBLEDESCRIPTION", tAccessibleDescription, 1},
    {u"ACCESSIBLENAME", tAccessibleName, 1},
    {u"ACCESSIBLEROLE", tAccessibleRole, 1},
    {u"ALIGNMENT", tAlignment, 1},
    {u"ATTRIBUTES", tAttributes, 1},
    {u"BAND", tBand, 1},
    {u"BORDER", tBorder, 1},
    {u"COLOR", tColor, 1},
    {u"HEIGHT", tHeight, 1},
    {u"HEIGHT.AUTOSIZE", tHeightAutosize, 1},
    {u"HIDESNAKED", tHideSnaked, 0},
    {u"HTML.APPENDEDHTML", tHtmlAppendedHtml, 1},
    {u"HTML.LINK", tHtmlLink, 1},
    {u"HTML.LINKARGS", tHtmlLinkArgs, 1},
    {u"HTML.LINKTARGET", tHtmlLinkTarget, 1},
    {u"HTML.VALUEISHTML", tHtmlValueIsHtml, 1},
    {u"MOVEABLE", tMoveable, 1},
    {u"NAME", tName, 1},
    {u"POINTER", tPointer, 1},
    {u"RESIZEABLE", tResizeable, 1},
    {u"SLIDELEFT", tSlideLeft, 1},
    {u"SLIDEUP", tSlideUp, 1},
    {u"TAG", tTag, 1},
    {u"TEXT", tText, 1},
    {u"TYPE", tType, 1},
    {u"VISIBLE", tVisible, 1},
    {u"WIDTH", tWidth, 1},
    {u"X", tX, 1},
    {u"Y", tY, 1},
};

// The text's own values: the shared ones go through the shared handlers.
int ReadOwnValue(SyntaxContext* ctx, int id, void* own) {
    // The untyped pointer is the record that ParseTextElement hands over along with this callback,
    // so the two must agree on its type.
    auto* r = static_cast<TextDefinition*>(own);
    int16_t err = 0;
    switch (id) {
    case tAlignment: r->alignment = ParseSharedValue(ctx, &err, opHolderLong); break;
    case tText: r->text = ParseSharedValue(ctx, &err, opHolderString); break;
    default: return 1;  // attributes, type
    }
    // The slot is assigned even when the value did not parse; err alone decides the outcome.
    return err != 0 ? 1 : 0;
}

}  // namespace

// A missing instance counts as not being rich text. The slots belong to the record passed in, so
// another record needs a fresh set.
static GobAttrSlots TextSlots(TextDefinition* r, const LXInstance* instance) {
    return TextObjectSlots(r, instance != nullptr && instance->presentationStyle == lxStyleRichText);
}

int ParseTextElement(SyntaxContext* ctx, GobDefinition** out) {
    // Cleared before anything can fail, so each error return leaves the caller with null.
    if (out != nullptr) {
        *out = nullptr;
    }
    // Values are gathered in a local record, so an element that fails to parse or lacks a required
    // value takes no TextDefinition from the pool.
    TextDefinition v{};
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kTextTable, KeywordCount(kTextTable), TextSlots(&v, ctx->instance), &parsed,
                           ReadOwnValue, &v) != 0) {
        return 1;
    }
    // Position, size and text are mandatory. An element with x, y, height and text but no width is
    // refused here, whereas a missing colour or alignment simply stays null.
    if (v.x == nullptr || v.y == nullptr || v.width == nullptr || v.height == nullptr || v.text == nullptr) {
        return 1;
    }
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<TextDefinition*>(shPoolAllocZero(instance->pool, sizeof(TextDefinition)));
    if (r == nullptr) {
        return 1;
    }
    *r = v;
    // The slots are built again over the pool record, since the earlier ones were made for the
    // local v, which ends with this call. Linking is tried only after finishing has succeeded.
    if (!FinishGobRecord(ctx, r, TextSlots(r, instance), parsed, gobText) ||
        !LinkParsedGob(ctx, r, r->x, r->width, r->border)) {
        return 1;
    }
    // Handed out only once the record is linked, so a caller never receives a half-finished one.
    if (out != nullptr) {
        *out = r;
    }
    return 0;
}

GobAttrSlots LXTextGob::Slots() {
    return TextSlots(record(), instance);
}

// The shared helper gets the first try. An answer of zero or more is final; a negative one leaves
// the keyword's id for the switch below, where an id without a case returns 1.
int LXTextGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    TextDefinition* r = record();
    // A null attribute is turned into an empty name, because a string view must not be built from
    // a null pointer.
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), {kTextTable, KeywordCount(kTextTable)}, name, &id);
    if (shared >= 0) {
        return shared;
    }
    switch (id) {
    case tType:
        DescribeText(ctx, u"text");
        return 0;
    case tAttributes:
        DescribeGobAttributeNames(ctx, kTextTable, KeywordCount(kTextTable), {ggFont, ggBackground});
        return 0;
    // Without a record a null value is described, so the call still returns 0.
    case tAlignment: DescribeValue(ctx, r != nullptr ? r->alignment : nullptr); return 0;
    case tText: DescribeValue(ctx, r != nullptr ? r->text : nullptr); return 0;
    default: return 1;
    }
}

// Works in the same two stages as Describe but needs a record. Type and attributes can be
// described yet not changed, so they fall to the default branch.
int LXTextGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    TextDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    if (r == nullptr) {
        return 1;
    }
    int32_t id = -1;
    int shared = ModifyGobAttribute(this, ctx, Slots(), {kTextTable, KeywordCount(kTextTable)}, name, &id);
    if (shared >= 0) {
        return shared;
    }
    switch (id) {
    // The slot's address is passed, so the expression held by the record itself can be exchanged.
    case tText: return ReplaceValue(ctx, &r->text, opHolderString);
    case tAlignment: return ReplaceValue(ctx, &r->alignment, opHolderLong);
    default: return 1;  // type, attributes
    }
}

// The result is 1 when syntax was written and 0 when there is no record, the reverse of Describe
// and Modify, where 0 means success.
int LXTextGob::WriteSyntax(SyntaxContext* ctx) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    GobAttrSlots s = Slots();
    // The calls below fix the order of the attributes in the output, and the closing bracket must
    // come after the last of them.
    AppendOut(ctx, u"text(");
    WriteCommonAttributes(ctx);
    WriteFontAttributes(ctx, r->font);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteAttribute(ctx, r->color, u"color");
    WriteAttribute(ctx, r->alignment, u"alignment");
    WriteAttribute(ctx, r->border, u"border");
    WriteGobGeometry(ctx, s);
    WriteAttribute(ctx, r->text, u"text");
    WriteGobLink(ctx, s);
    WriteGobAccessibility(ctx, s);
    AppendOut(ctx, u")\r\n");
    return 1;
}

// Alignment is freed here because it is not among the shared slots. Setting it to null keeps a
// later DeleteDefinition from freeing it a second time.
void LXTextGob::FreeStyleAttributes(SyntaxContext* ctx) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    FreeGobStyleValues(ctx, Slots());
    FreeExpression(ctx, r->alignment);
    r->alignment = nullptr;
}

// The record goes last: the slots and both expression addresses point into it, so they must be
// dealt with while it still exists.
void LXTextGob::DeleteDefinition(SyntaxContext* ctx) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    for (AttrExpr** slot : {&r->alignment, &r->text}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    FreeDefinitionRecord();
}

// The instance parameter is unnamed, so the member of that name is used. The text is evaluated for
// the given row, which lets the height differ from row to row.
int32_t LXTextGob::GetAutoHeight(LXInstance*, PaintRecord*, int32_t row) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    return TextAutoHeight(instance, r->font, GobValueText(instance, r->text, row), r->alignment, GetWidth(), GetHeight());
}

// Follows GetAutoHeight, except that the current height plays no part in the width.
int32_t LXTextGob::GetAutoWidth(LXInstance*, PaintRecord*, int32_t row) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    return TextAutoWidth(instance, r->font, GobValueText(instance, r->text, row), r->alignment, GetWidth());
}

void LXTextGob::InvalidateGeometry() {
    InvalidateGobGeometry(Slots());
}
