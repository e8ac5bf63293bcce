/*
 * Reads, describes, changes, writes, frees and recompiles the pen and brush values of a shape's
 * record. A keyword table turns an attribute name into a small id, and PenSlot or BrushSlot turns
 * the id into the address of the value's slot, so reading, Describe and Modify share one
 * numbering. The loops that free and recompile run over the same ids. Modifying, freeing or
 * recompiling a brush also drops cachedBrush, so that no brush made from the old values stays in
 * the record.
 */
#include "objects/gob_pen_brush.h"

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "objects/gob.h"
#include "objects/gob_groups.h"

namespace {

// The entries stand in alphabetical order of their upper-case names, while the ids number the
// slots: PEN.COLOR comes first but has id 2.
constexpr KeywordEntry kPenTable[] = {
    {u"PEN.COLOR", 2, 1},
    {u"PEN.STYLE", 0, 1},
    {u"PEN.WIDTH", 1, 1},
};
constexpr KeywordEntry kBrushTable[] = {
    {u"BRUSH.COLOR", 0, 1},
    {u"BRUSH.HATCH", 1, 1},
};

// An id other than 0 or 1 yields the colour slot, so callers must turn away a failed lookup before
// they come here.
AttrExpr** PenSlot(PenRecord* pen, int id) { return id == 0 ? &pen->style : id == 1 ? &pen->width : &pen->color; }
AttrExpr** BrushSlot(BrushRecord* brush, int id) { return id == 0 ? &brush->color : &brush->hatch; }

// Pen widths are horizontal report units.
int16_t PenUnit(int id) { return id == 1 ? exprUnitX : exprUnitNone; }

}  // namespace

int ParsePenAttribute(SyntaxContext* ctx, PenRecord* pen) {
    int32_t id = TakeGroupWord(ctx, kPenTable, KeywordCount(kPenTable));
    if (id < 0) return -1;
    // The word has been taken by now, so a failure from here on is 0 and not -1: no other group
    // can try the same word.
    if (!ParseEquals(ctx)) return 0;
    int16_t err = 0;
    AttrExpr* value = ParseSharedValue(ctx, &err, opHolderLong, PenUnit(id));
    if (value == nullptr) return 0;
    *PenSlot(pen, id) = value;
    return 1;
}

int ParseBrushAttribute(SyntaxContext* ctx, BrushRecord* brush) {
    int32_t id = TakeGroupWord(ctx, kBrushTable, KeywordCount(kBrushTable));
    if (id < 0) return -1;
    if (!ParseEquals(ctx)) return 0;
    int16_t err = 0;
    AttrExpr* value = ParseSharedValue(ctx, &err, opHolderLong);
    if (value == nullptr) return 0;
    *BrushSlot(brush, id) = value;
    return 1;
}

int DescribePenAttribute(SyntaxContext* ctx, const PenRecord* pen, std::u16string_view name) {
    int32_t id = FindKeyword(name, kPenTable, KeywordCount(kPenTable));
    // Failure is read from the low 16 bits as a signed number: 65535 counts as -1 here, although
    // it is positive as an int32_t.
    if (int16_t(id) < 0) return -1;
    if (pen == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    DescribeValue(ctx, *PenSlot(const_cast<PenRecord*>(pen), id));
    return 1;
}

int DescribeBrushAttribute(SyntaxContext* ctx, const BrushRecord* brush, std::u16string_view name) {
    int32_t id = FindKeyword(name, kBrushTable, KeywordCount(kBrushTable));
    if (int16_t(id) < 0) return -1;
    if (brush == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    DescribeValue(ctx, *BrushSlot(const_cast<BrushRecord*>(brush), id));
    return 1;
}

int ModifyPenAttribute(SyntaxContext* ctx, PenRecord* pen, std::u16string_view name, bool* widthChanged) {
    int32_t id = FindKeyword(name, kPenTable, KeywordCount(kPenTable));
    // Cleared before the first return, so the owner reads false after each refusal as well.
    if (widthChanged != nullptr) *widthChanged = false;
    if (int16_t(id) < 0) return -1;
    if (pen == nullptr) return 0;
    // The new value is parsed before the old one is freed, so a bad value leaves the slot as it
    // was.
    AttrExpr* value = ParseAttributeValue(ctx, opHolderLong, PenUnit(id));
    if (value == nullptr) return 0;
    if (widthChanged != nullptr) *widthChanged = id == 1;
    AttrExpr** slot = PenSlot(pen, id);
    FreeExpression(ctx, *slot);
    *slot = value;
    pen->changed = 1;
    return 1;
}

int ModifyBrushAttribute(SyntaxContext* ctx, BrushRecord* brush, std::u16string_view name) {
    int32_t id = FindKeyword(name, kBrushTable, KeywordCount(kBrushTable));
    if (int16_t(id) < 0) return -1;
    if (brush == nullptr) return 0;
    AttrExpr* value = ParseAttributeValue(ctx, opHolderLong);
    if (value == nullptr) return 0;
    // Dropped only once the new value has parsed, so a refused change keeps the cached brush.
    brush->cachedBrush = nullptr;
    AttrExpr** slot = BrushSlot(brush, id);
    FreeExpression(ctx, *slot);
    *slot = value;
    brush->changed = 1;
    return 1;
}

void WritePenAttributes(SyntaxContext* ctx, const PenRecord* pen) {
    if (pen == nullptr) return;
    WriteAttribute(ctx, pen->style, u"pen.style");
    WriteAttribute(ctx, pen->width, u"pen.width");
    WriteAttribute(ctx, pen->color, u"pen.color");
}

void WriteBrushAttributes(SyntaxContext* ctx, const BrushRecord* brush) {
    if (brush == nullptr) return;
    WriteAttribute(ctx, brush->hatch, u"brush.hatch");
    WriteAttribute(ctx, brush->color, u"brush.color");
}

void FreePenValues(SyntaxContext* ctx, PenRecord* pen) {
    // The null test sits in the loop condition, so a null pen makes no pass; ids 0 to 2 reach
    // style, width and colour.
    for (int id = 0; pen != nullptr && id < 3; ++id) {
        FreeExpression(ctx, *PenSlot(pen, id));
        *PenSlot(pen, id) = nullptr;
    }
}

void FreeBrushValues(SyntaxContext* ctx, BrushRecord* brush) {
    for (int id = 0; brush != nullptr && id < 2; ++id) {
        FreeExpression(ctx, *BrushSlot(brush, id));
        *BrushSlot(brush, id) = nullptr;
    }
    if (brush != nullptr) brush->cachedBrush = nullptr;
}

void RecompilePenValues(LXInstance* instance, PenRecord* pen) {
    for (int id = 0; pen != nullptr && id < 3; ++id) RecompileValue(instance, PenSlot(pen, id), opHolderLong);
}

void RecompileBrushValues(LXInstance* instance, BrushRecord* brush) {
    for (int id = 0; brush != nullptr && id < 2; ++id) RecompileValue(instance, BrushSlot(brush, id), opHolderLong);
    if (brush != nullptr) brush->cachedBrush = nullptr;
}

void AppendPenNames(SyntaxContext* ctx, bool* first) {
    AppendListedNames(ctx, kPenTable, KeywordCount(kPenTable), first);
}

void AppendBrushNames(SyntaxContext* ctx, bool* first) {
    AppendListedNames(ctx, kBrushTable, KeywordCount(kBrushTable), first);
}
