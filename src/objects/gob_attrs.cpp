/*
 * Parses, describes, modifies, writes and frees the attributes that object kinds have in common,
 * reaching the values through pointers into the kind's record instead of knowing its type. Parsing
 * loops over groups and words, stores most values straight into the slots, and collects the
 * header, font and link parts until FinishGobRecord puts them in the record. Describe and Modify
 * try the attribute groups first, then look the name up, and hand a name that is not shared back
 * to the kind. A null slot pointer means the kind lacks the attribute; a slot holding null means
 * it has no value.
 */
#include "objects/gob_attrs.h"

#include "definition/attr_values.h"
#include "definition/html_link.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "objects/gob_groups.h"
#include "objects/gob_pen_brush.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "styles/grid_columns.h"

// The casts to GobCommonAttr below rely on equal numbers. Only the first and last are checked
// here, so the names between them must be kept in the same order in both enums.
static_assert(int(gaName) == int(gcName) && int(gaWidthAutosize) == int(gcWidthAutosize),
              "the header attributes keep the common parser's numbers");

namespace {

// Names are in ascending order, so put a new one in its place. Two names may share a number:
// ACCENT and BORDER both give gaBorder.
constexpr KeywordEntry kSharedTable[] = {
    {u"ACCENT", gaBorder, 0},
    {u"ACCESSIBLEDESCRIPTION", gaAccessibleDescription, 1},
    {u"ACCESSIBLENAME", gaAccessibleName, 1},
    {u"ACCESSIBLEROLE", gaAccessibleRole, 1},
    {u"BAND", gaBand, 1},
    {u"BORDER", gaBorder, 1},
    {u"COLOR", gaColor, 1},
    {u"HEIGHT", gaHeight, 1},
    {u"HEIGHT.AUTOSIZE", gaHeightAutosize, 1},
    {u"HIDESNAKED", gaHideSnaked, 0},
    {u"HTML.APPENDEDHTML", gaHtmlAppendedHtml, 1},
    {u"HTML.LINK", gaHtmlLink, 1},
    {u"HTML.LINKARGS", gaHtmlLinkArgs, 1},
    {u"HTML.LINKTARGET", gaHtmlLinkTarget, 1},
    {u"HTML.VALUEISHTML", gaHtmlValueIsHtml, 1},
    {u"MOVEABLE", gaMoveable, 1},
    {u"NAME", gaName, 1},
    {u"POINTER", gaPointer, 1},
    {u"RESIZEABLE", gaResizeable, 1},
    {u"RIGHTTOLEFT", gaRightToLeft, 1},
    {u"SLIDELEFT", gaSlideLeft, 1},
    {u"SLIDEUP", gaSlideUp, 1},
    {u"TAG", gaTag, 1},
    {u"VISIBLE", gaVisible, 1},
    {u"WIDTH", gaWidth, 1},
    {u"WIDTH.AUTOSIZE", gaWidthAutosize, 1},
    {u"X", gaX, 1},
    {u"Y", gaY, 1},
};

// Works only while the header attributes stay together at the start of GobAttr: gaWidthAutosize is
// inside, the next one, gaX, is outside, and so is -1.
bool IsHeaderAttr(int attr) {
    return attr >= gaName && attr <= gaWidthAutosize;
}

// The value slot of a shared attribute, or null when the kind has none.
AttrExpr** ValueSlot(const GobAttrSlots& s, int attr) {
    switch (attr) {
    case gaX: return s.x;
    case gaY: return s.y;
    case gaHeight: return s.height;
    case gaWidth: return s.width;
    case gaBorder: return s.border;
    case gaColor: return s.color;
    case gaHtmlValueIsHtml: return s.htmlValueIsHtml;
    case gaHtmlAppendedHtml: return s.htmlAppendedHtml;
    case gaAccessibleName: return s.accessibleName;
    case gaAccessibleDescription: return s.accessibleDescription;
    // Header attributes, the link parts and the accessible role end here too, because they are not
    // kept as an AttrExpr slot. Code that dereferences the result must have dealt with them first.
    default: return nullptr;
    }
}

// The holder kind and unit kind of a value slot's attribute.
int HolderOf(int attr) {
    switch (attr) {
    case gaHtmlValueIsHtml: return opHolderBoolean;
    case gaHtmlAppendedHtml:
    case gaAccessibleName:
    case gaAccessibleDescription:
    case gaHtmlLink:
    case gaHtmlLinkTarget: return opHolderString;
    default: return opHolderLong;
    }
}

// Only position and size carry a unit. Width is the one that varies by kind: FillAppearanceSlots
// sets its unit to 0 for rich text, while x keeps exprUnitX.
int16_t UnitOf(const GobAttrSlots& s, int attr) {
    switch (attr) {
    case gaX: return exprUnitX;
    case gaWidth: return s.widthUnit;
    case gaY:
    case gaHeight: return exprUnitY;
    default: return exprUnitNone;
    }
}

// True when the kind has the shared attribute.
bool Has(const GobAttrSlots& s, int attr) {
    // Header values live in GobDefinition, not in the slots, so no kind can lack them.
    if (IsHeaderAttr(attr)) return true;
    switch (attr) {
    case gaHtmlLink:
    case gaHtmlLinkTarget:
    // Tests the slot, not the record in it: an object without any link yet still has these three
    // attributes.
    case gaHtmlLinkArgs: return s.link != nullptr;
    case gaAccessibleRole: return s.accessibleRole != nullptr;
    default: return ValueSlot(s, attr) != nullptr;
    }
}

// Folds an absent slot and an empty one into null, so callers can pass either on without a test.
const AttrExpr* Value(AttrExpr** slot) {
    return slot != nullptr ? *slot : nullptr;
}

// Clears the slot after the release, so the record keeps no pointer to a freed expression.
void Free(SyntaxContext* ctx, AttrExpr** slot) {
    if (slot != nullptr) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
}

void GrowWidth(LXGob* gob, const GobAttrSlots& s) {
    LXInstance* in = gob->instance;
    if (in != nullptr) {
        GrowReportWidth(in, &in->reportWidth, Value(s.x), Value(s.width), Value(s.border));
    }
}

// Looks the name up in the kind's table: 0 with *attr for a shared
// attribute, 1 with *own for the kind's own, -1 for a name it lacks.
// Without a record every shared name of the table counts as shared.
int KindLookup(GobKindTable table, std::u16string_view name, const GobAttrSlots& s, bool bare, int* attr,
               int32_t* own) {
    int32_t id = FindKeyword(name, table.entries, table.count);
    // A miss is judged by the low 16 bits read as signed: an id of 65535 is positive as int32_t
    // but becomes -1 here, and so counts as not found.
    if (int16_t(id) < 0) return -1;
    int32_t sharedId = FindKeyword(name, kSharedTable, KeywordCount(kSharedTable));
    // A shared name whose slot is missing falls through to the kind's own id. If a kind lists
    // COLOR but leaves s.color null, the result is 1 and the kind's own code must handle it.
    if (int16_t(sharedId) >= 0 && (bare || IsHeaderAttr(sharedId) || Has(s, sharedId))) {
        *attr = int(sharedId);
        return 0;
    }
    *own = id;
    return 1;
}

}  // namespace

void NoteGridChange(SyntaxContext* ctx, LXInstance* in, GobDefinition* d, int attr) {
    GridColumnList* list = in != nullptr ? in->gridColumns : nullptr;
    if (list == nullptr || d == nullptr) return;
    switch (attr) {
    case gaX:
        // An object without a band never counts as a detail column, even when the report has no
        // detail band either.
        if (d->band != nullptr && d->band == in->detailBand) {
            NoteModify(ctx, lxModifyGridOrder);
        } else {
            list->MarkDirty();
            NoteModify(ctx, lxModifyGridRebuild);
        }
        break;
    case gaWidth: NoteModify(ctx, lxModifyGridWidths); break;
    case gaVisible:
        // The style is tested first, so the list is asked about visibility only in grid-like
        // reports, and a rebuild is noted only when it answers with something other than 0.
        if (in->IsGridLikeStyle() && list->VisibilityChanged(d) != 0) NoteModify(ctx, lxModifyGridRebuild);
        break;
    // Border arrives here from ModifyGobAttribute, which handles it together with x and width; it
    // asks nothing of the column list.
    default: break;
    }
}

int GobAttrOf(std::u16string_view name) {
    int32_t id = FindKeyword(name, kSharedTable, KeywordCount(kSharedTable));
    // Turns every kind of miss into a plain -1, so callers can compare the full int with 0.
    return int16_t(id) < 0 ? -1 : int(id);
}

int ParseGobGroups(SyntaxContext* ctx, const GobAttrSlots& s, GobParsedValues* values) {
    int group = -1;
    // Each parser runs only while those before it answered negative, so the first one to take the
    // word, or fail on it, ends the search. Font values go to the collected values, not to the
    // slot, which FinishGobRecord fills.
    if (s.background != nullptr) group = ParseBackgroundAttribute(ctx, s.background);
    if (group < 0 && s.font != nullptr) group = ParseFontAttribute(ctx, &values->font);
    if (group < 0 && s.brush != nullptr) group = ParseBrushAttribute(ctx, s.brush);
    if (group < 0 && s.pen != nullptr) group = ParsePenAttribute(ctx, s.pen);
    return group;
}

int ParseGobAttribute(SyntaxContext* ctx, const GobAttrSlots& s, int attr, GobParsedValues* values) {
    // The -1 sends the caller on to the kind's own reader. The Has test also guarantees that the
    // ValueSlot results dereferenced below are not null.
    if (attr < 0 || !Has(s, attr)) return -1;
    if (IsHeaderAttr(attr)) return ParseCommonAttribute(ctx, GobCommonAttr(attr), &values->common);
    int16_t err = 0;
    switch (attr) {
    // The link parts are collected because the record that will hold them is made only in
    // FinishGobRecord.
    case gaHtmlLink: values->link = ParseSharedValue(ctx, &err, opHolderString); break;
    case gaHtmlLinkTarget: values->linkTarget = ParseSharedValue(ctx, &err, opHolderString); break;
    case gaHtmlLinkArgs:
        values->linkArgs = ParseStringLiteral(ctx);
        return values->linkArgs == nullptr ? 1 : 0;
    case gaAccessibleRole: return ParseSignedInt(ctx, s.accessibleRole);
    case gaAccessibleName:
    case gaAccessibleDescription:
        // Kept apart: never shared with equal values of other objects.
        *ValueSlot(s, attr) = ParseExpressionString(ctx, &err, opHolderString);
        break;
    default:
        *ValueSlot(s, attr) = ParseSharedValue(ctx, &err, HolderOf(attr), UnitOf(s, attr));
        break;
    }
    // Reduces whatever error code the value parsers left to 1, keeping -1 free for "not shared".
    return err != 0 ? 1 : 0;
}

int ParseGobAttributes(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count, const GobAttrSlots& slots,
                       GobParsedValues* values, int (*readOwn)(SyntaxContext*, int, void*), void* own) {
    for (;;) {
        // Groups come first, as they leave a word that is not theirs in place for the lexer call
        // below. After a stored group value the loop starts over.
        int group = ParseGobGroups(ctx, slots, values);
        if (group == 0) return 1;
        if (group > 0) continue;
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        // No further word is the normal end, not an error; checking what follows is left to the
        // caller.
        if (word == nullptr) return 0;
        std::u16string_view text = shTokenText(word);
        int32_t id = FindKeyword(text, table, count);
        // The kind's table decides: a name it lacks is refused even when the shared table knows
        // it.
        int shared = int16_t(id) < 0 ? -1 : GobAttrOf(text);
        // The text is a view taken from the token, so it is used up before the token is released;
        // afterwards only the two ids are needed.
        if (int16_t(id) < 0) ReportUnknownWord(ctx, u"has no attribute", text);
        shTokenRelease(ctx->pool, word);
        if (int16_t(id) < 0 || !ParseEquals(ctx)) return 1;
        int result = ParseGobAttribute(ctx, slots, shared, values);
        // The kind's reader gets the id from its own table, not the shared number. A kind without
        // a reader cannot have such names, so they fail.
        if (result < 0) result = readOwn != nullptr ? readOwn(ctx, int(id), own) : 1;
        if (result != 0) return 1;
    }
}

bool FinishGobRecord(SyntaxContext* ctx, GobDefinition* record, const GobAttrSlots& s,
                     const GobParsedValues& values, uint16_t kind) {
    FillGobHeader(record, values.common, kind);
    if (s.font != nullptr) *s.font = ShareFontRecord(ctx, &values.font);
    // Runs for any kind with a link slot, even when no link attribute was read. On failure the
    // header and font are already in the record.
    if (s.link != nullptr) {
        int16_t err = 0;
        *s.link = MakeHtmlLink(ctx, values.link, values.linkTarget, values.linkArgs, &err);
        if (err != 0) return false;
    }
    return true;
}

int DescribeGobAttribute(LXGob* gob, SyntaxContext* ctx, const GobAttrSlots& s, GobKindTable table,
                         std::u16string_view name, int32_t* own) {
    // An object without a record can still be asked for names: background and font are tried
    // without slots, and known shared names are answered with "?".
    bool bare = gob->definition == nullptr;
    int group = -1;
    if (s.background != nullptr || bare) group = DescribeBackgroundAttribute(ctx, s.background, name);
    if (group < 0 && (s.font != nullptr || bare))
        group = DescribeFontAttribute(ctx, s.font != nullptr ? *s.font : nullptr, name);
    if (group < 0 && s.pen != nullptr) group = DescribePenAttribute(ctx, s.pen, name);
    if (group < 0 && s.brush != nullptr) group = DescribeBrushAttribute(ctx, s.brush, name);
    // The group handlers answer 1 for success and 0 for failure, the reverse of this function's
    // results, so the value is flipped.
    if (group >= 0) return group > 0 ? 0 : 1;
    int attr = -1;
    // Translates the lookup: 1 (own) becomes -1, -1 (unknown) becomes 1, and 0 goes on to the
    // shared handlers.
    if (int kindOwn = KindLookup(table, name, s, gob->definition == nullptr, &attr, own); kindOwn != 0) return kindOwn > 0 ? -1 : 1;
    if (bare) {
        DescribeText(ctx, u"?");
        return 0;
    }
    if (IsHeaderAttr(attr)) return DescribeCommonAttribute(gob, ctx, GobCommonAttr(attr));
    // The slot may exist while the record does not. Link and target are then described from null,
    // and the arguments as "?".
    HtmlLink* link = s.link != nullptr ? *s.link : nullptr;
    switch (attr) {
    case gaHtmlLink: DescribeValue(ctx, link != nullptr ? link->link : nullptr); break;
    case gaHtmlLinkTarget: DescribeValue(ctx, link != nullptr ? link->target : nullptr); break;
    case gaHtmlLinkArgs:
        DescribeText(ctx, link != nullptr && link->argText != nullptr ? link->argText : u"?");
        break;
    case gaAccessibleRole: DescribeLong(ctx, *s.accessibleRole); break;
    default: DescribeValue(ctx, *ValueSlot(s, attr)); break;
    }
    return 0;
}

int ModifyGobAttribute(LXGob* gob, SyntaxContext* ctx, const GobAttrSlots& s, GobKindTable table,
                       std::u16string_view name, int32_t* own, bool* group) {
    // Set before anything can return, so the caller reads a defined value on every path.
    if (group != nullptr) *group = false;
    int taken = -1;
    if (s.background != nullptr) taken = ModifyBackgroundAttribute(ctx, s.background, name);
    if (taken < 0 && s.font != nullptr) taken = ModifyFontAttribute(ctx, s.font, name);
    if (taken < 0 && s.pen != nullptr) {
        bool widthChanged = false;
        taken = ModifyPenAttribute(ctx, s.pen, name, &widthChanged);
        // A wider pen paints outside the object's old rectangle.
        if (widthChanged) gob->RepaintReport();
    }
    if (taken < 0 && s.brush != nullptr) taken = ModifyBrushAttribute(ctx, s.brush, name);
    if (taken >= 0) {
        if (group != nullptr) *group = taken > 0;
        return taken > 0 ? 0 : 1;
    }
    int attr = -1;
    if (int kindOwn = KindLookup(table, name, s, gob->definition == nullptr, &attr, own); kindOwn != 0) return kindOwn > 0 ? -1 : 1;
    GobDefinition* d = gob->definition;
    // Comes after the lookup, so an object without a record still gets -1 for the kind's own
    // names; only shared ones are refused here.
    if (d == nullptr) return 1;
    LXInstance* in = gob->instance;
    switch (attr) {
    // Name and band are fixed once the object exists; Modify refuses them.
    case gaName:
    case gaBand:
        return 1;
    case gaVisible:
        if (ReplaceValue(ctx, &d->visible, opHolderLong) != 0) return 1;
        NoteGridChange(ctx, in, d, attr);
        return 0;
    case gaTag: return ReplaceValue(ctx, &d->tag, opHolderString);
    case gaPointer:
        if (ReplaceValue(ctx, &d->pointer, opHolderPointer) != 0) return 1;
        // Set on success and not cleared here, whatever the new pointer value is.
        if (in != nullptr) in->stateFlags |= lxStatePointerValues;
        return 0;
    case gaRightToLeft: {
        int32_t n = 0;
        if (ParseModifyInt(ctx, &n) != 0) return 1;
        // Any number other than 0 sets the flag and 0 clears it; the other flag bits stay as they
        // were.
        d->flags = n != 0 ? uint16_t(d->flags | gobFlagRightToLeft) : uint16_t(d->flags & ~gobFlagRightToLeft);
        return 0;
    }
    case gaX:
    case gaBorder:
    case gaWidth:
        if (ReplaceValue(ctx, ValueSlot(s, attr), opHolderLong, UnitOf(s, attr)) != 0) return 1;
        // Must follow ReplaceValue, since it reads the new expressions from the slots. A changed x
        // or border is passed on for every kind, a changed width only when the kind lets it widen
        // the report.
        if (attr != gaWidth || s.widthGrowsReport) GrowWidth(gob, s);
        NoteGridChange(ctx, in, d, attr);
        return 0;
    case gaHtmlLink:
    case gaHtmlLinkTarget: {
        // Makes the link record on first use. Zeroed memory leaves its other parts null, and
        // without an instance there is no pool to take it from, so the change is refused.
        if (*s.link == nullptr && in != nullptr)
            *s.link = static_cast<HtmlLink*>(shPoolAllocZero(in->pool, sizeof(HtmlLink)));
        if (*s.link == nullptr) return 1;
        return ReplaceValue(ctx, attr == gaHtmlLink ? &(*s.link)->link : &(*s.link)->target, opHolderString);
    }
    case gaHtmlLinkArgs:
        return ModifyLinkArguments(ctx, s.link);
    case gaAccessibleRole: {
        int32_t n = 0;
        // Read into a local first, so a failed parse leaves the stored role untouched.
        if (ParseModifyInt(ctx, &n) != 0) return 1;
        *s.accessibleRole = n;
        return 0;
    }
    default:
        if (IsHeaderAttr(attr)) return ModifyCommonFlag(gob, ctx, GobCommonAttr(attr));
        // What is left (y, height, colour, the html values, accessible name and description) needs
        // only its expression replaced, with no note to the grid and no report growth.
        return ReplaceValue(ctx, ValueSlot(s, attr), HolderOf(attr), UnitOf(s, attr));
    }
}

void DescribeGobAttributeNames(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count,
                               std::initializer_list<GobGroup> groups) {
    if (ctx->outText != nullptr) AppendOut(ctx, u"\n");
    // One flag runs through all the calls, so the group names continue the kind's list instead of
    // starting a new one.
    bool first = true;
    AppendListedNames(ctx, table, count, &first);
    for (GobGroup g : groups) {
        switch (g) {
        case ggFont: AppendFontNames(ctx, &first); break;
        case ggBackground: AppendBackgroundNames(ctx, &first); break;
        case ggPen: AppendPenNames(ctx, &first); break;
        case ggBrush: AppendBrushNames(ctx, &first); break;
        }
    }
}

void WriteGobGeometry(SyntaxContext* ctx, const GobAttrSlots& s) {
    WriteAttribute(ctx, Value(s.x), u"x");
    WriteAttribute(ctx, Value(s.y), u"y");
    WriteAttribute(ctx, Value(s.height), u"height");
    WriteAttribute(ctx, Value(s.width), u"width");
}

void WriteGobLink(SyntaxContext* ctx, const GobAttrSlots& s) {
    if (s.link != nullptr) WriteHtmlLink(ctx, *s.link);
    WriteAttribute(ctx, Value(s.htmlValueIsHtml), u"html.valueishtml");
    WriteAttribute(ctx, Value(s.htmlAppendedHtml), u"html.appendedhtml");
}

void WriteGobAccessibility(SyntaxContext* ctx, const GobAttrSlots& s) {
    WriteAttribute(ctx, Value(s.accessibleDescription), u"accessibledescription");
    WriteAttribute(ctx, Value(s.accessibleName), u"accessiblename");
    // 0 stands for no role and is left out. The closing space parts this attribute from the next
    // one written.
    if (s.accessibleRole != nullptr && *s.accessibleRole != 0) {
        AppendOut(ctx, u"accessiblerole=");
        AppendOutNumber(ctx, *s.accessibleRole);
        AppendOut(ctx, u" ");
    }
}

void FreeGobStyleValues(SyntaxContext* ctx, const GobAttrSlots& s) {
    if (s.font != nullptr) FreeFontRecord(ctx, s.font);
    if (s.background != nullptr) {
        // The pair is part of the object's record, so only its two expressions are freed, not the
        // pair itself.
        Free(ctx, &s.background->mode);
        Free(ctx, &s.background->color);
    }
    FreePenValues(ctx, s.pen);
    FreeBrushValues(ctx, s.brush);
    Free(ctx, s.color);
    Free(ctx, s.border);
    Free(ctx, s.htmlValueIsHtml);
    if (s.link != nullptr) FreeHtmlLink(ctx, s.link);
}

void FreeGobValues(SyntaxContext* ctx, const GobAttrSlots& s) {
    // The style values and the list below do not overlap, so no slot is freed twice; a new slot
    // belongs in just one of them. The accessible role is a plain number and needs no release.
    FreeGobStyleValues(ctx, s);
    for (AttrExpr** slot : {s.x, s.y, s.height, s.width, s.htmlAppendedHtml, s.accessibleName,
                            s.accessibleDescription})
        Free(ctx, slot);
}

void RecompileGobValues(LXInstance* instance, const GobAttrSlots& s) {
    if (s.background != nullptr) {
        RecompileValue(instance, &s.background->mode, opHolderLong);
        RecompileValue(instance, &s.background->color, opHolderLong);
    }
    RecompilePenValues(instance, s.pen);
    RecompileBrushValues(instance, s.brush);
    // Font, link, html and accessibility values are not compiled again here.
    for (AttrExpr** slot : {s.color, s.border, s.x, s.y, s.height, s.width})
        if (slot != nullptr) RecompileValue(instance, slot, opHolderLong);
}

void InvalidateGobGeometry(const GobAttrSlots& s) {
    // Only marks the values; nothing is evaluated here. Both the slot and its expression may be
    // missing.
    for (AttrExpr** slot : {s.x, s.y, s.height, s.width})
        if (slot != nullptr && *slot != nullptr) (*slot)->reevaluate = 1;
    if (s.font != nullptr && *s.font != nullptr) {
        FontRecord* font = *s.font;
        if (font->height != nullptr) font->height->reevaluate = 1;
        if (font->width != nullptr) font->width->reevaluate = 1;
        // Set even when the font has neither a height nor a width expression.
        font->changed = 1;
    }
    if (s.pen != nullptr) {
        if (s.pen->width != nullptr) s.pen->width->reevaluate = 1;
        s.pen->changed = 1;
    }
    if (s.brush != nullptr) {
        s.brush->changed = 1;
        // Dropped together with the mark, so the brush kept from before cannot be picked up again
        // through the record.
        s.brush->cachedBrush = nullptr;
    }
}
