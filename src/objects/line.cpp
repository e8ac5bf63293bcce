/*
 * Parses, describes, changes, writes, measures and frees the line element, which is given by two
 * end points instead of a position and a size. The shared attribute helpers handle the common
 * names and the pen and background, while the four coordinates are reached through PointSlot by
 * id. The end points may come in either order, so the geometry methods work with the smaller value
 * and the distance between the two. The parser fills a local record and moves it to the pool only
 * when all four coordinates are there.
 */
#include "objects/line.h"

#include <algorithm>
#include <cstdlib>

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

// The numbers are specific to this kind and tie kLineTable to PointSlot and PointUnit.
enum LineId : uint16_t {
    lAttributes = 0,
    lName = 1,
    lPointer = 2,
    lBand = 3,
    lTag = 4,
    lType = 5,
    lX1 = 6,
    lY1 = 7,
    lX2 = 8,
    lY2 = 9,
    lResizeable = 10,
    lMoveable = 11,
    lSlideLeft = 12,
    lSlideUp = 13,
    lHideSnaked = 14,
    lVisible = 15,
};

constexpr KeywordEntry kLineTable[] = {
    {u"ATTRIBUTES", lAttributes, 1}, {u"BAND", lBand, 1},          {u"HIDESNAKED", lHideSnaked, 0},
    {u"MOVEABLE", lMoveable, 1},     {u"NAME", lName, 1},          {u"POINTER", lPointer, 1},
    {u"RESIZEABLE", lResizeable, 1}, {u"SLIDELEFT", lSlideLeft, 1}, {u"SLIDEUP", lSlideUp, 1},
    {u"TAG", lTag, 1},               {u"TYPE", lType, 1},          {u"VISIBLE", lVisible, 1},
    {u"X1", lX1, 1},                 {u"X2", lX2, 1},              {u"Y1", lY1, 1},
    {u"Y2", lY2, 1},
};
constexpr GobKindTable kTable{kLineTable, KeywordCount(kLineTable)};

// Gives the address of a coordinate field, so that callers can read, replace or clear it. Null
// means the id is not a coordinate, which is how the callers recognise names they must refuse.
AttrExpr** PointSlot(LineDefinition* r, int id) {
    switch (id) {
    case lX1: return &r->x1;
    case lY1: return &r->y1;
    case lX2: return &r->x2;
    case lY2: return &r->y2;
    default: return nullptr;
    }
}

// Everything other than x1 and x2 gets the vertical unit, so the id must already be known to be a
// coordinate.
int16_t PointUnit(int id) {
    return id == lX1 || id == lX2 ? exprUnitX : exprUnitY;
}

int ReadOwnValue(SyntaxContext* ctx, int id, void* own) {
    AttrExpr** slot = PointSlot(static_cast<LineDefinition*>(own), id);
    // Tested before PointUnit is asked, as that function gives a unit for any id.
    if (slot == nullptr) return 1;  // attributes, type
    int16_t err = 0;
    *slot = ParseSharedValue(ctx, &err, opHolderLong, PointUnit(id));
    return err != 0 ? 1 : 0;
}

// Takes only the constant of the value and evaluates no expression. A missing value counts as 0.
int32_t Constant(const AttrExpr* value) {
    return value != nullptr ? value->longConstant : 0;
}

// Lists only the background and the pen. The coordinates are not in the slots, so code that works
// on slots does not reach them and each method here has to treat them itself.
GobAttrSlots LineSlots(LineDefinition* r) {
    GobAttrSlots s;
    if (r != nullptr) {
        s.background = &r->background;
        s.pen = &r->pen;
    }
    return s;
}

}  // namespace

int ParseLineElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    LineDefinition v{};
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kLineTable, KeywordCount(kLineTable), LineSlots(&v), &parsed, ReadOwnValue, &v) != 0)
        return 1;
    // All four coordinates are required, and nothing has been allocated from the pool at this
    // point.
    if (v.x1 == nullptr || v.y1 == nullptr || v.x2 == nullptr || v.y2 == nullptr) return 1;
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<LineDefinition*>(shPoolAllocZero(instance->pool, sizeof(LineDefinition)));
    if (r == nullptr) return 1;
    *r = v;
    // Must follow the copy from v, which would otherwise overwrite the completed header. The slots
    // are taken from r so that they refer to the lasting record.
    if (!FinishGobRecord(ctx, r, LineSlots(r), parsed, gobLine)) return 1;
    // The right edge is the larger x; a line has no border frame.
    const AttrExpr* right = Constant(r->x1) > Constant(r->x2) ? r->x1 : r->x2;
    if (!LinkParsedGob(ctx, r, right, nullptr, nullptr)) return 1;
    if (out != nullptr) *out = r;
    return 0;
}

GobAttrSlots LXLineGob::Slots() {
    return LineSlots(record());
}

int LXLineGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kTable, name, &id);
    // Zero or more is a final answer, while a negative result leaves id for the tests below.
    if (shared >= 0) return shared;
    if (id == lType) {
        DescribeText(ctx, u"line");
        return 0;
    }
    if (id == lAttributes) {
        DescribeGobAttributeNames(ctx, kLineTable, KeywordCount(kLineTable), {ggBackground, ggPen});
        return 0;
    }
    LineDefinition* r = record();
    AttrExpr** slot = r != nullptr ? PointSlot(r, id) : nullptr;
    // Tested before the slot, because a missing record also gives a null slot but is answered with
    // a question mark and not with an error.
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    if (slot == nullptr) return 1;
    DescribeValue(ctx, *slot);
    return 0;
}

int LXLineGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    LineDefinition* r = record();
    if (r == nullptr) return 1;
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = -1;
    int shared = ModifyGobAttribute(this, ctx, Slots(), kTable, name, &id);
    if (shared >= 0) return shared;
    AttrExpr** slot = PointSlot(r, id);
    // The slot test comes first and keeps PointUnit and ReplaceValue away from ids that are no
    // coordinates.
    if (slot == nullptr || ReplaceValue(ctx, slot, opHolderLong, PointUnit(id)) != 0) return 1;
    // Moving either end sideways can push the line past the right edge of the report, so both ends
    // are passed. Vertical changes do not affect the width.
    if (id == lX1 || id == lX2) GrowReportWidthToLineEnd(&instance->reportWidth, r->x1, r->x2);
    // The line's start is its x in the grid column list.
    if (id == lX1) NoteGridChange(ctx, instance, r, gaX);
    return 0;
}

// Returns 1 when text was written and 0 without a record.
int LXLineGob::WriteSyntax(SyntaxContext* ctx) {
    LineDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"line(");
    WriteCommonAttributes(ctx);
    WriteBackgroundAttributes(ctx, &r->background);
    WritePenAttributes(ctx, &r->pen);
    WriteAttribute(ctx, r->x1, u"x1");
    WriteAttribute(ctx, r->y1, u"y1");
    WriteAttribute(ctx, r->x2, u"x2");
    WriteAttribute(ctx, r->y2, u"y2");
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXLineGob::FreeStyleAttributes(SyntaxContext* ctx) {
    FreeGobStyleValues(ctx, Slots());
}

// The coordinates are freed by id after the slot values, and each field is cleared at once. The
// record goes last, since all of these pointers are read from it.
void LXLineGob::DeleteDefinition(SyntaxContext* ctx) {
    LineDefinition* r = record();
    if (r == nullptr) return;
    LXGob::DeleteDefinition(ctx);
    FreeGobValues(ctx, Slots());
    for (int id : {lX1, lY1, lX2, lY2}) {
        FreeExpression(ctx, *PointSlot(r, id));
        *PointSlot(r, id) = nullptr;
    }
    FreeDefinitionRecord();
}

void LXLineGob::RecompileExpressions(SyntaxContext* ctx) {
    LineDefinition* r = record();
    if (r == nullptr || instance == nullptr) return;
    // The old registration is removed before any expression changes and rebuilt from the
    // recompiled ones, including the four coordinates.
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    RecompileGobValues(instance, Slots());
    for (int id : {lX1, lY1, lX2, lY2}) RecompileValue(instance, PointSlot(r, id), opHolderLong);
    RegisterObjectDependencies(instance, r);
}

// The left edge is the smaller x, whichever end was given first.
int32_t LXLineGob::GetX() {
    LineDefinition* r = record();
    return r != nullptr ? std::min(GobValuePixels(instance, r->x1), GobValuePixels(instance, r->x2)) : 0;
}

int32_t LXLineGob::GetY() {
    LineDefinition* r = record();
    return r != nullptr ? std::min(GobValuePixels(instance, r->y1), GobValuePixels(instance, r->y2)) : 0;
}

// Both end pixels count, hence the + 1: x1 = 10 and x2 = 30 give 21, and a vertical line is 1
// pixel wide instead of 0.
int32_t LXLineGob::GetWidth() {
    LineDefinition* r = record();
    return r != nullptr ? std::abs(GobValuePixels(instance, r->x1) - GobValuePixels(instance, r->x2)) + 1 : 0;
}

int32_t LXLineGob::GetHeight() {
    LineDefinition* r = record();
    return r != nullptr ? std::abs(GobValuePixels(instance, r->y1) - GobValuePixels(instance, r->y2)) + 1 : 0;
}

// Same rule as GetX, but measured with GobDesignPixels in place of GobValuePixels.
int32_t LXLineGob::GetPixelX() {
    LineDefinition* r = record();
    return r != nullptr ? std::min(GobDesignPixels(instance, r->x1), GobDesignPixels(instance, r->x2)) : 0;
}

int32_t LXLineGob::GetPixelWidth() {
    LineDefinition* r = record();
    return r != nullptr ? std::abs(GobDesignPixels(instance, r->x2) - GobDesignPixels(instance, r->x1)) + 1 : 0;
}

// Works with the gob's own instance, as the parameter is unnamed and unused. Without a record all
// four numbers are 0.
void LXLineGob::GetBounds(LXInstance*, int32_t out[4]) {
    LineDefinition* r = record();
    if (r == nullptr) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    int32_t x1 = GobValuePixels(instance, r->x1);
    int32_t x2 = GobValuePixels(instance, r->x2);
    int32_t y1 = GobValuePixels(instance, r->y1);
    int32_t y2 = GobValuePixels(instance, r->y2);
    out[0] = std::min(x1, x2);
    out[1] = std::min(y1, y2);
    out[2] = std::max(x1, x2);
    out[3] = std::abs(y1 - y2);
}

void LXLineGob::InvalidateGeometry() {
    LineDefinition* r = record();
    if (r == nullptr) return;
    InvalidateGobGeometry(Slots());
    // The coordinates are not part of the slots, so the call above does not reach them. Each one
    // present is marked here to be evaluated again.
    for (AttrExpr* v : {r->x1, r->y1, r->x2, r->y2})
        if (v != nullptr) v->reevaluate = 1;
}
