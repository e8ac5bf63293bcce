/*
 * Implements the button object of a report, from its syntax text to a record and back.
 * ParseButtonElement builds the record; the LXButtonGob methods then describe, modify, write,
 * recompile and free it. Attribute names become ids through one keyword table: the shared object
 * code gets the first try, and what it hands back is served here through OwnSlot for expressions
 * and FlagOf for yes/no settings. The record also caches a loaded picture, which is dropped when a
 * value it depends on changes. The columns its expressions read are registered as dependencies,
 * which must be renewed whenever those expressions change.
 */
#include "objects/button.h"

#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/gob_attrs.h"
#include "platform/shr/image_cache.h"
#include "platform/shr/pool.h"

namespace {

// Ids of the button's own attributes; the others are shared.
enum ButtonId : uint16_t {
    // These numbers share one range with the plain numbers in kButtonTable, so a new id must be
    // free in both places.
    bBorder = 0,
    bAction = 4,
    bAttributes = 5,
    bDefaultPicture = 9,
    bEnabled = 10,
    bFilename = 11,
    bHTextAlign = 16,
    bPage = 18,
    bRotation = 21,
    bText = 23,
    bTransparentColor = 24,
    bType = 25,
    bSuppressEvents = 28,
    bVTextAlign = 30,
};

// The entries stand in alphabetical order by name, while the ids follow no order. ChangesPicture
// repeats the ids 7, 14 and 31 as plain numbers, so renumbering those entries means changing it as
// well.
constexpr KeywordEntry kButtonTable[] = {
    {u"ACCESSIBLEDESCRIPTION", 1, 1},
    {u"ACCESSIBLENAME", 2, 1},
    {u"ACCESSIBLEROLE", 3, 1},
    {u"ACTION", bAction, 1},
    {u"ATTRIBUTES", bAttributes, 1},
    {u"BAND", 19, 1},
    {u"BORDER", bBorder, 1},
    {u"COLOR", 7, 1},
    {u"DEFAULTPICTURE", bDefaultPicture, 1},
    {u"ENABLED", bEnabled, 1},
    {u"FILENAME", bFilename, 1},
    {u"HEIGHT", 14, 1},
    {u"HIDESNAKED", 15, 0},
    {u"HTEXTALIGN", bHTextAlign, 1},
    {u"MOVEABLE", 17, 1},
    {u"NAME", 6, 1},
    {u"PAGE", bPage, 1},
    {u"POINTER", 8, 1},
    {u"RESIZEABLE", 20, 1},
    {u"ROTATION", bRotation, 1},
    {u"SLIDELEFT", 26, 1},
    {u"SLIDEUP", 27, 1},
    {u"SUPPRESSEVENTPROCESSING", bSuppressEvents, 1},
    {u"TAG", 22, 1},
    {u"TEXT", bText, 1},
    {u"TRANSPARENTCOLOR", bTransparentColor, 1},
    {u"TYPE", bType, 1},
    {u"VISIBLE", 29, 1},
    {u"VTEXTALIGN", bVTextAlign, 1},
    {u"WIDTH", 31, 1},
    {u"X", 12, 1},
    {u"Y", 13, 1},
};
constexpr GobKindTable kTable{kButtonTable, KeywordCount(kButtonTable)};

// Indexed by the action's value, so the order must follow the ButtonAction enum. Both retrieve
// actions share one name.
constexpr const char16_t* kWebNames[] = {
    u"none",      u"Retrieve",  u"Retrieve",   u"Cancel",     u"PageNext",    u"PagePrior",   u"PageFirst",
    u"PageLast",  u"Sort",      u"Filter",     u"DeleteRow",  u"AppendRow",   u"InsertRow",   u"Update",
    u"SaveRowsAs", u"Print2",   u"Preview",    u"Ruler",      u"QueryModeOn", u"QuerySortOn", u"QueryClear",
};

// The slots point into the record they are built from, so they must be built again for each copy
// of it. A null record gives empty slots.
GobAttrSlots ButtonSlots(ButtonDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillAppearanceSlots(s, r, false);
    s.widthGrowsReport = false;  // only a change of x widens the report
    return s;
}

// The value slot of an own attribute with its holder kind, or null.
AttrExpr** OwnSlot(ButtonDefinition* r, int id, int* kind) {
    *kind = opHolderLong;
    // Border is left out: ReadOwnValue parses it by itself, and Describe and Modify turn it away
    // before they get here. A null result therefore means that the id is no expression of the
    // button's own.
    switch (id) {
    case bAction: return &r->action;
    case bHTextAlign: return &r->htextalign;
    case bVTextAlign: return &r->vtextalign;
    case bPage: return &r->page;
    case bRotation: return &r->rotation;
    case bTransparentColor: return &r->transparentColor;
    case bFilename: *kind = opHolderString; return &r->filename;
    case bText: *kind = opHolderString; return &r->text;
    default: return nullptr;
    }
}

// 0 doubles as "not a yes/no attribute", so callers can test the result directly.
uint16_t FlagOf(int id) {
    switch (id) {
    case bDefaultPicture: return buttonFlagDefaultPicture;
    case bEnabled: return buttonFlagEnabled;
    case bSuppressEvents: return buttonFlagSuppressEvents;
    default: return 0;
    }
}

// Changes of these invalidate the loaded picture: color, filename, height,
// page, rotation, transparentcolor and width.
bool ChangesPicture(std::u16string_view name) {
    // Looks the name up afresh because Modify relies on its own id only for attributes the shared
    // code did not handle, and color, height and width are not among the button's own slots.
    int32_t id = FindKeyword(name, kButtonTable, KeywordCount(kButtonTable));
    for (int32_t picture : {7, int(bFilename), 14, int(bPage), int(bRotation), int(bTransparentColor), 31})
        if (id == picture) return true;
    return false;
}

// The callback ParseGobAttributes is given for the button's own ids; own is the record that
// ParseButtonElement is filling. Returns 0 when the value was read, else 1.
int ReadOwnValue(SyntaxContext* ctx, int id, void* own) {
    auto* r = static_cast<ButtonDefinition*>(own);
    int16_t err = 0;
    if (uint16_t flag = FlagOf(id)) {
        int on = ParseBoolWord(ctx, &err);
        if (err != 0) return 1;
        // Reached only after the word was read without error, so a bad word leaves the flag as it
        // was.
        r->buttonFlags = on ? uint16_t(r->buttonFlags | flag) : uint16_t(r->buttonFlags & ~flag);
        return 0;
    }
    if (id == bBorder) {
        r->border = ParseSharedValue(ctx, &err, opHolderLong);
        return err != 0 ? 1 : 0;
    }
    int kind = 0;
    AttrExpr** slot = OwnSlot(r, id, &kind);
    if (slot == nullptr) return 1;  // attributes, type
    *slot = ParseSharedValue(ctx, &err, kind);
    return err != 0 ? 1 : 0;
}

}  // namespace

// Any code outside the known range becomes buttonActionNone. An action expression can yield any
// number, and this is what keeps the index into kWebNames within bounds.
ButtonAction ButtonActionOfCode(int32_t code) {
    return code >= buttonActionRetrieve && code <= buttonActionQueryClear ? ButtonAction(code) : buttonActionNone;
}

const char16_t* ButtonActionWebName(int32_t code) {
    return kWebNames[ButtonActionOfCode(code)];
}

// No action has no picture (0), and actions up to the retrieve without arguments share 200. Later
// ones count on from there: an action of value 5 gives 198 + 5 = 203.
int ButtonDefaultPicture(int32_t code) {
    ButtonAction action = ButtonActionOfCode(code);
    if (action == buttonActionNone) return 0;
    return action <= buttonActionRetrieveNoArgs ? 200 : 198 + action;
}

// A missing record or action expression counts as no action. The cast is there because
// EvalAttrLong takes a non-const expression; the record itself is not written here.
ButtonAction ButtonActionOf(LXInstance* instance, const ButtonDefinition* record) {
    if (record == nullptr || record->action == nullptr) return buttonActionNone;
    return ButtonActionOfCode(EvalAttrLong(instance, const_cast<AttrExpr*>(record->action)));
}

int ParseButtonElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    // Values are gathered in a local record first, so that nothing is taken from the pool for an
    // element that cannot be read or lacks its position or size.
    ButtonDefinition v{};
    v.buttonFlags = buttonFlagEnabled;  // enabled unless said otherwise
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kButtonTable, KeywordCount(kButtonTable), ButtonSlots(&v), &parsed, ReadOwnValue,
                           &v) != 0)
        return 1;
    // Position and size are the only attributes an element must give; without any one of the four
    // it is refused.
    if (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr) return 1;
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<ButtonDefinition*>(shPoolAllocZero(instance->pool, sizeof(ButtonDefinition)));
    if (r == nullptr) return 1;
    *r = v;
    // The slots are built anew for the pooled record, as those used for parsing point into v. The
    // record is finished before it is linked, and *out is set only once both steps succeed.
    if (!FinishGobRecord(ctx, r, ButtonSlots(r), parsed, gobButton) || !LinkParsedGob(ctx, r, r->x, r->width, nullptr))
        return 1;
    if (out != nullptr) *out = r;
    return 0;
}

GobAttrSlots LXButtonGob::Slots() {
    return ButtonSlots(record());
}

int LXButtonGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    // Listed and parsed, but not answered.
    if (FindKeyword(name, kButtonTable, KeywordCount(kButtonTable)) == bBorder) return 1;
    int32_t id = -1;
    // A result of 0 or more means that the shared code settled the attribute. A negative one means
    // that it is the button's own, with id telling which.
    int shared = DescribeGobAttribute(this, ctx, Slots(), kTable, name, &id);
    if (shared >= 0) return shared;
    if (id == bType) {
        DescribeText(ctx, u"button");
        return 0;
    }
    if (id == bAttributes) {
        DescribeGobAttributeNames(ctx, kButtonTable, KeywordCount(kButtonTable), {ggBackground, ggFont});
        return 0;
    }
    ButtonDefinition* r = record();
    // Type and attributes are answered above without a record; anything else of the button's own
    // needs one and otherwise reads as "?".
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    if (uint16_t flag = FlagOf(id)) {
        // Flags are described as 1 or 0, whereas WriteSyntax spells them yes or no.
        DescribeText(ctx, (r->buttonFlags & flag) != 0 ? u"1" : u"0");
        return 0;
    }
    int kind = 0;
    AttrExpr** slot = OwnSlot(r, id, &kind);
    if (slot == nullptr) return 1;
    DescribeValue(ctx, *slot);
    return 0;
}

int LXButtonGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    ButtonDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    if (FindKeyword(name, kButtonTable, KeywordCount(kButtonTable)) == bBorder) return 1;
    int32_t id = -1;
    int result = ModifyGobAttribute(this, ctx, Slots(), kTable, name, &id);
    // Negative means the attribute is the button's own. An expression goes through ReplaceValue
    // with its holder kind; a flag changes only when the yes/no word can be read.
    if (result < 0) {
        int kind = 0;
        AttrExpr** slot = OwnSlot(r, id, &kind);
        uint16_t flag = FlagOf(id);
        bool on = false;
        if (slot != nullptr) {
            result = ReplaceValue(ctx, slot, kind);
        } else if (flag != 0 && ParseModifyBool(ctx, &on) == 0) {
            r->buttonFlags = on ? uint16_t(r->buttonFlags | flag) : uint16_t(r->buttonFlags & ~flag);
            result = 0;
        } else {
            result = 1;  // attributes, type, or an unreadable yes/no
        }
    }
    // A failed change returns before the picture is released and the dependencies are renewed.
    if (result != 0) return result;
    if (ChangesPicture(name)) ReleasePicture();
    // The new value may read other columns than the old one did.
    if (instance != nullptr) {
        UnregisterObjectDependencies(instance, r);
        RegisterObjectDependencies(instance, r);
    }
    return 0;
}

// Returns 1 when the element was written, 0 when there is no record and so no text.
int LXButtonGob::WriteSyntax(SyntaxContext* ctx) {
    ButtonDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"button(");
    WriteCommonAttributes(ctx);
    WriteFontAttributes(ctx, r->font);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteAttribute(ctx, r->filename, u"filename");
    WriteAttribute(ctx, r->action, u"action");
    WriteAttribute(ctx, r->vtextalign, u"vtextalign");
    WriteAttribute(ctx, r->htextalign, u"htextalign");
    WriteGobGeometry(ctx, Slots());
    WriteAttribute(ctx, r->color, u"color");
    WriteAttribute(ctx, r->text, u"text");
    // Everything the parser reads is written back, so that a report
    // written and compiled again keeps its picture settings and border.
    WriteAttribute(ctx, r->transparentColor, u"transparentcolor");
    WriteAttribute(ctx, r->rotation, u"rotation");
    WriteAttribute(ctx, r->page, u"page");
    WriteAttribute(ctx, r->border, u"border");
    // The three flags are written in either state. This text brings its own leading blank and each
    // of the three ends with one, which keeps the words apart.
    AppendOut(ctx, (r->buttonFlags & buttonFlagDefaultPicture) != 0 ? u" defaultpicture=yes " : u" defaultpicture=no ");
    AppendOut(ctx, (r->buttonFlags & buttonFlagSuppressEvents) != 0 ? u"suppresseventprocessing=yes "
                                                                     : u"suppresseventprocessing=no ");
    // The parser starts from enabled, so a disabled button would come back enabled if "enabled=no"
    // were left out.
    AppendOut(ctx, (r->buttonFlags & buttonFlagEnabled) != 0 ? u"enabled=yes " : u"enabled=no ");
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXButtonGob::ReleasePicture() {
    // The painter loads the picture again on its next paint.
    if (ButtonDefinition* r = record()) {
        shImageRelease(static_cast<shImageHandle>(r->cachedPicture));
        // Cleared so that a later call cannot release the same handle twice; Modify,
        // RecompileExpressions, InvalidateGeometry and DeleteDefinition all come through here.
        r->cachedPicture = nullptr;
    }
}

void LXButtonGob::FreeStyleAttributes(SyntaxContext* ctx) {
    ButtonDefinition* r = record();
    if (r == nullptr) return;
    if (r->font != nullptr) FreeFontRecord(ctx, &r->font);
    FreeExpression(ctx, r->background.mode);
    FreeExpression(ctx, r->background.color);
    // Leaves no pointers to the expressions just freed.
    r->background = {};
}

// The record itself goes last, because every step before it still reads values or the picture
// handle from it. Nothing may use r after FreeDefinitionRecord.
void LXButtonGob::DeleteDefinition(SyntaxContext* ctx) {
    ButtonDefinition* r = record();
    if (r == nullptr) return;
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    // The same eight values as in OwnSlot and in the list of RecompileExpressions. A new
    // expression attribute has to be added in all three, or it will not be freed or recompiled.
    for (AttrExpr** slot : {&r->action, &r->vtextalign, &r->htextalign, &r->filename, &r->text, &r->transparentColor,
                            &r->rotation, &r->page}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    ReleasePicture();
    FreeDefinitionRecord();
}

void LXButtonGob::RecompileExpressions(SyntaxContext* ctx) {
    ButtonDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    // Dependencies are taken out before the expressions are rebuilt and registered again at the
    // end, so that they match the columns the new expressions read.
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    for (int id : {bAction, bVTextAlign, bHTextAlign, bFilename, bText, bTransparentColor, bRotation, bPage}) {
        int kind = 0;
        // OwnSlot supplies the holder kind too, so filename and text are recompiled as strings and
        // the other six as numbers.
        AttrExpr** slot = OwnSlot(r, id, &kind);
        RecompileValue(instance, slot, kind);
    }
    // Recompiled expressions may give another file, size or color, so a picture loaded from the
    // old ones is not kept.
    ReleasePicture();
    RegisterObjectDependencies(instance, r);
}

// The loaded picture depends on height and width, as ChangesPicture lists, so it is dropped along
// with the geometry.
void LXButtonGob::InvalidateGeometry() {
    ReleasePicture();
    InvalidateGobGeometry(Slots());
}
