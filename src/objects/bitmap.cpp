/*
 * Reads, describes, changes, writes back and frees the definition of a picture object. Its
 * attributes fall into two groups: the shared ones are reached through a GobAttrSlots view of the
 * record, and six values of its own through OwnSlot, which maps a keyword id to a field.
 * ParseBitmapElement builds the record, and the LXBitmapGob methods then work on it. Two things
 * must stay in step with the values: the picture loaded into the record, which
 * ReleaseBitmapPicture drops, and the dependencies registered with the instance, which are taken
 * out and entered again around a change.
 */
#include "objects/bitmap.h"

#include <string>

#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/html_link.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/diagnostic_warning.h"
#include "core/instance.h"
#include "objects/gob_attrs.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Ids of the keywords that this object handles itself; they must equal the second value of their
// entries in kBitmapTable. The other ids stand there as plain numbers, and Modify relies on two of
// them, 8 and 14.
enum : uint16_t {
    bmAttributes = 3,
    bmFilename = 7,
    bmInvert = 9,
    bmStretch = 11,
    bmType = 13,
    bmRotation = 22,
    bmPage = 23,
    bmTransparentColor = 24,
};

// The names stand in alphabetical order while the ids do not, so a new entry goes in by name and
// takes an id that is still free.
constexpr KeywordEntry kBitmapTable[] = {
    {u"ACCESSIBLEDESCRIPTION", 0, 1}, {u"ACCESSIBLENAME", 1, 1},    {u"ACCESSIBLEROLE", 2, 1},
    {u"ATTRIBUTES", bmAttributes, 1}, {u"BAND", 10, 1},             {u"BORDER", 5, 1},
    {u"FILENAME", bmFilename, 1},     {u"HEIGHT", 8, 1},            {u"HIDESNAKED", 21, 0},
    {u"HTML.APPENDEDHTML", 29, 1},    {u"HTML.LINK", 26, 1},        {u"HTML.LINKARGS", 28, 1},
    {u"HTML.LINKTARGET", 27, 1},      {u"INVERT", bmInvert, 1},     {u"MOVEABLE", 18, 1},
    {u"NAME", 6, 1},                  {u"PAGE", bmPage, 1},         {u"POINTER", 4, 1},
    {u"RESIZEABLE", 17, 1},           {u"ROTATION", bmRotation, 1}, {u"SLIDELEFT", 19, 1},
    {u"SLIDEUP", 20, 1},              {u"STRETCH", bmStretch, 0},   {u"TAG", 12, 1},
    {u"TRANSPARENTCOLOR", bmTransparentColor, 1}, {u"TYPE", bmType, 1}, {u"VISIBLE", 25, 1},
    {u"WIDTH", 14, 1},                {u"X", 15, 1},                {u"Y", 16, 1},
};
constexpr GobKindTable kTable{kBitmapTable, KeywordCount(kBitmapTable)};

GobAttrSlots BitmapSlots(BitmapDefinition* r) {
    GobAttrSlots s;
    // Without a record the view stays empty, so Slots() can be called on an object that has lost
    // its definition.
    if (r == nullptr) return s;
    FillFrameSlots(s, r);
    s.link = &r->htmlLink;
    s.htmlAppendedHtml = &r->htmlAppendedHtml;
    return s;
}

// Gives the address of the field for an own attribute and sets kind to the type its expression
// must yield: string for the file name, long for the rest. Null means the id has no expression
// here, which callers treat as a refusal.
AttrExpr** OwnSlot(BitmapDefinition* r, int id, int* kind) {
    *kind = opHolderLong;
    switch (id) {
    case bmFilename: *kind = opHolderString; return &r->filename;
    case bmInvert: return &r->invert;
    case bmStretch: return &r->stretch;
    case bmRotation: return &r->rotation;
    case bmPage: return &r->page;
    case bmTransparentColor: return &r->transparentColor;
    default: return nullptr;
    }
}

// A constant file name may be checked when the report is read; an
// expression only when the painter evaluates it for a row. A name the
// picture folders do not hold is taken (the picture shows its empty frame)
// with a warning that is the same whether or not such a file exists, so
// that a report tells nothing of files outside those folders.
bool ConstantNameAccepted(const AttrExpr* value) {
    // A value with a tree is an expression whose result is not known yet, so it passes unchecked.
    if (value == nullptr || value->tree != nullptr) return true;
    const char16_t* name = value->textConstant != nullptr ? value->textConstant : value->text;
    if (name == nullptr || name[0] == 0) return true;
    if (!BitmapNameAccepted(name)) return false;
    if (shAllowedFilePath(shPathUse::PictureFile, name).empty())
        SendDiagnosticWarning(u"the picture '" + std::u16string(name) +
                              u"' is no file in a folder of [Lorvantine] PictureFolders: it shows its empty frame");
    return true;
}

// Callback for ParseGobAttributes; own is the record given to that call. A result of 1 refuses the
// attribute.
int ReadOwn(SyntaxContext* ctx, int id, void* own) {
    auto* r = static_cast<BitmapDefinition*>(own);
    int kind = 0;
    AttrExpr** slot = OwnSlot(r, id, &kind);
    if (slot == nullptr) return 1;  // attributes, type
    int16_t err = 0;
    *slot = ParseSharedValue(ctx, &err, kind);
    if (err != 0) return 1;
    // The name is checked after it is stored, so the slot is already filled when a refused name
    // ends the parse.
    return id == bmFilename && !ConstantNameAccepted(*slot) ? 1 : 0;
}

}  // namespace

bool BitmapNameAccepted(const char16_t* name) {
    // Whether the file is there, and where, is the picture's business when
    // it is drawn: only a name that is no file at all is refused here.
    return name != nullptr && shPictureNameUsable(name);
}

void ReleaseBitmapPicture(LXInstance* instance, BitmapDefinition* r) {
    if (r == nullptr) return;
    shImageRelease(r->image);
    r->image = nullptr;
    // The name came from the instance's pool and can go back to it only while there is an
    // instance; the field is cleared either way, so a second call does nothing.
    if (r->imageName != nullptr && instance != nullptr) shPoolFree(instance->pool, r->imageName);
    r->imageName = nullptr;
}

int ParseBitmapElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    BitmapDefinition v{};
    GobParsedValues parsed;
    // The values are collected in a record on the stack, so an element with a syntax error or a
    // missing position takes no definition record from the pool.
    if (ParseGobAttributes(ctx, kBitmapTable, kTable.count, BitmapSlots(&v), &parsed, ReadOwn, &v) != 0) return 1;
    // Position and size are required; a bitmap without a file name still parses.
    if (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr) return 1;
    auto* r = static_cast<BitmapDefinition*>(shPoolAllocZero(ctx->instance->pool, sizeof(BitmapDefinition)));
    if (r == nullptr) return 1;
    *r = v;
    // The slots are built anew because those used for parsing point into v, not into the pool
    // record.
    if (!FinishGobRecord(ctx, r, BitmapSlots(r), parsed, gobBitmap) ||
        !LinkParsedGob(ctx, r, r->x, r->width, r->border))
        return 1;
    if (out != nullptr) *out = r;
    return 0;
}

GobAttrSlots LXBitmapGob::Slots() {
    return BitmapSlots(record());
}

int LXBitmapGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kTable, name, &id);
    // A negative result means the shared code did not answer and left the keyword's id in id; zero
    // or more is the final answer.
    if (shared >= 0) return shared;
    switch (id) {
    case bmType: DescribeText(ctx, u"bitmap"); return 0;
    case bmAttributes: DescribeGobAttributeNames(ctx, kBitmapTable, kTable.count, {}); return 0;
    case bmStretch: return 1;  // written, but not answered
    default: break;
    }
    BitmapDefinition* r = record();
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    int kind = 0;
    AttrExpr** slot = OwnSlot(r, id, &kind);
    if (slot == nullptr) return 1;
    DescribeValue(ctx, *slot);
    return 0;
}

int LXBitmapGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    BitmapDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    // Three outcomes: negative leaves the attribute to the code below, 0 means the shared code has
    // changed it, and a positive result is a refusal that is returned before the picture or the
    // dependencies are touched.
    int result = ModifyGobAttribute(this, ctx, Slots(), kTable, name, &id);
    bool picture = false;
    if (result < 0) {
        int kind = 0;
        AttrExpr** slot = OwnSlot(r, id, &kind);
        if (slot == nullptr) return 1;  // attributes, type
        AttrExpr* value = ParseAttributeValue(ctx, kind);
        if (value == nullptr) return 1;
        if (id == bmFilename && !ConstantNameAccepted(value)) {
            // Refused: the old name stays.
            FreeExpression(ctx, value);
            return 1;
        }
        // The old expression is freed once the new one has been parsed and accepted, so a failed
        // change leaves the object as it was.
        FreeExpression(ctx, *slot);
        *slot = value;
        result = 0;
        // Every own value but invert drops the loaded picture: a new page releases it, a new
        // invert keeps it.
        picture = id != bmInvert;
    } else if (result == 0) {
        // The shared code made this change, so the keyword is looked up again by name. A new
        // height or width drops the picture; a new x or border does not.
        int32_t kindId = FindKeyword(name, kBitmapTable, kTable.count);
        picture = kindId == 8 || kindId == 14;  // height, width
    }
    if (result != 0) return result;
    if (picture) ReleaseBitmapPicture(instance, r);
    if (instance != nullptr) {
        // Taken out and entered again, so that the registered dependencies follow the columns that
        // the new expression uses.
        UnregisterObjectDependencies(instance, r);
        RegisterObjectDependencies(instance, r);
    }
    return 0;
}

// Returns 1 when the element was written and 0 without a record, unlike Describe and Modify, where
// 0 is success.
int LXBitmapGob::WriteSyntax(SyntaxContext* ctx) {
    BitmapDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"bitmap(");
    WriteCommonAttributes(ctx);
    WriteAttribute(ctx, r->filename, u"filename");
    WriteGobGeometry(ctx, Slots());
    WriteAttribute(ctx, r->stretch, u"stretch");
    WriteAttribute(ctx, r->border, u"border");
    WriteAttribute(ctx, r->invert, u"invert");
    WriteAttribute(ctx, r->rotation, u"rotation");
    WriteAttribute(ctx, r->page, u"page");
    WriteAttribute(ctx, r->transparentColor, u"transparentcolor");
    WriteGobLink(ctx, Slots());
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXBitmapGob::DeleteDefinition(SyntaxContext* ctx) {
    BitmapDefinition* r = record();
    if (r == nullptr) return;
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    // The same six fields that OwnSlot serves; an own attribute added there must be added here and
    // in RecompileExpressions too.
    for (AttrExpr** slot : {&r->filename, &r->stretch, &r->invert, &r->transparentColor, &r->rotation, &r->page}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    // Must come before FreeDefinitionRecord, since the image handle and its name are held in the
    // record.
    ReleaseBitmapPicture(instance, r);
    FreeDefinitionRecord();
}

void LXBitmapGob::RecompileExpressions(SyntaxContext* ctx) {
    BitmapDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    // The old dependencies go before the expressions are rebuilt, and the new ones are entered
    // when all values are done.
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    for (int id : {bmFilename, bmInvert, bmStretch, bmRotation, bmPage, bmTransparentColor}) {
        int kind = 0;
        // OwnSlot is never null for these ids, and it also sets the kind to compile for.
        RecompileValue(instance, OwnSlot(r, id, &kind), kind);
    }
    RegisterObjectDependencies(instance, r);
}

void LXBitmapGob::InvalidateGeometry() {
    ReleaseBitmapPicture(instance, record());
    InvalidateGobGeometry(Slots());
}
