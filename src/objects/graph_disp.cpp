/*
 * Parses, describes, modifies, writes and frees the style values of one chart text, keeping each
 * as an expression in a GraphDispRecord. The parse, describe and modify paths turn a name into an
 * id through kDispTable, then the id into a record slot through kFields. Parse and modify also
 * derive the value kind and unit from that id, so both read an attribute under the same rules.
 * Writing goes straight through kFields and needs no id.
 */
#include "objects/graph_disp.h"

#include <string>

#include "definition/attr_values.h"
#include "definition/describe_helpers.h"
#include "definition/keyword_table.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "objects/gob_common.h"
#include "objects/gob_groups.h"

namespace {

// These ids are the only link between kDispTable and kFields, whose rows stand in different
// orders. A new attribute needs an id and a row in both tables.
enum DispId : uint16_t {
    dAlignment, dAutosize, dBackColor, dDisplayExpression, dCharset, dEscapement, dFace, dFamily, dHeight,
    dItalic, dOrientation, dPitch, dStrikethrough, dUnderline, dWeight, dWidth, dFormat, dTextColor,
};

constexpr KeywordEntry kDispTable[] = {
    {u"ALIGNMENT", dAlignment, 1},
    {u"AUTOSIZE", dAutosize, 1},
    {u"BACKCOLOR", dBackColor, 1},
    {u"DISPLAYEXPRESSION", dDisplayExpression, 1},
    {u"FONT.CHARSET", dCharset, 1},
    {u"FONT.ESCAPEMENT", dEscapement, 1},
    {u"FONT.FACE", dFace, 1},
    {u"FONT.FAMILY", dFamily, 1},
    {u"FONT.HEIGHT", dHeight, 1},
    {u"FONT.ITALIC", dItalic, 1},
    {u"FONT.ORIENTATION", dOrientation, 1},
    {u"FONT.PITCH", dPitch, 1},
    {u"FONT.STRIKETHROUGH", dStrikethrough, 1},
    {u"FONT.UNDERLINE", dUnderline, 1},
    {u"FONT.WEIGHT", dWeight, 1},
    {u"FONT.WIDTH", dWidth, 1},
    {u"FORMAT", dFormat, 1},
    {u"TEXTCOLOR", dTextColor, 1},
};

// Written names in record order.
struct DispField {
    const char16_t* name;
    // Pointer to member, so one constant table serves every record; it is applied to a given
    // record with ->*.
    AttrExpr* GraphDispRecord::*slot;
    uint16_t id;
};
constexpr DispField kFields[] = {
    {u"font.charset", &GraphDispRecord::charset, dCharset},
    {u"font.face", &GraphDispRecord::face, dFace},
    {u"font.family", &GraphDispRecord::family, dFamily},
    {u"font.height", &GraphDispRecord::height, dHeight},
    {u"font.italic", &GraphDispRecord::italic, dItalic},
    {u"font.pitch", &GraphDispRecord::pitch, dPitch},
    {u"font.strikethrough", &GraphDispRecord::strikethrough, dStrikethrough},
    {u"font.weight", &GraphDispRecord::weight, dWeight},
    {u"font.width", &GraphDispRecord::width, dWidth},
    {u"font.underline", &GraphDispRecord::underline, dUnderline},
    {u"font.orientation", &GraphDispRecord::orientation, dOrientation},
    {u"font.escapement", &GraphDispRecord::escapement, dEscapement},
    {u"backcolor", &GraphDispRecord::backColor, dBackColor},
    {u"textcolor", &GraphDispRecord::textColor, dTextColor},
    {u"alignment", &GraphDispRecord::alignment, dAlignment},
    {u"format", &GraphDispRecord::format, dFormat},
    {u"autosize", &GraphDispRecord::autosize, dAutosize},
    {u"displayexpression", &GraphDispRecord::displayExpression, dDisplayExpression},
};

// Null only for an id without a kFields row. Callers dereference the result unchecked, which holds
// because each DispId has its row.
AttrExpr** SlotOf(GraphDispRecord* r, int id) {
    for (const DispField& f : kFields) {
        if (f.id == id) {
            return &(r->*f.slot);
        }
    }
    return nullptr;
}

// Three attributes hold text and the rest numbers: dFace gives opHolderString, dWeight gives
// opHolderLong.
int KindOf(int id) {
    return id == dFace || id == dFormat || id == dDisplayExpression ? opHolderString : opHolderLong;
}

int16_t UnitOf(int id) {
    return id == dWidth ? exprUnitX : exprUnitNone;
}

// Failure shows in the low 16 bits taken as signed, so a result of 0xFFFF also counts as not found
// and becomes -1. Callers then need only test for a negative id.
int32_t Lookup(std::u16string_view name) {
    int32_t id = FindKeyword(name, kDispTable, KeywordCount(kDispTable));
    return int16_t(id) < 0 ? -1 : id;
}

}  // namespace

int ParseGraphDispAttribute(SyntaxContext* ctx, std::u16string_view name, GraphDispRecord* record) {
    int32_t id = Lookup(name);
    // The name is checked first, so an unknown one returns before ParseEquals is called.
    if (id < 0 || !ParseEquals(ctx)) {
        return 1;
    }
    int16_t err = 0;
    AttrExpr* value = ParseSharedValue(ctx, &err, KindOf(id), UnitOf(id));
    if (value == nullptr) {
        return 1;
    }
    *SlotOf(record, id) = value;
    return 0;
}

int DescribeGraphDisp(SyntaxContext* ctx, const GraphDispRecord* record, std::u16string_view name) {
    int32_t id = Lookup(name);
    if (id < 0) {
        return 1;
    }
    // A null record still answers a known name, passing a null value; only an unknown name gives
    // 1.
    DescribeValue(ctx, record != nullptr ? *SlotOf(const_cast<GraphDispRecord*>(record), id) : nullptr);
    return 0;
}

int ModifyGraphDisp(SyntaxContext* ctx, GraphDispRecord* record, std::u16string_view name, AttrExpr** value) {
    int32_t id = Lookup(name);
    if (id < 0 || record == nullptr) {
        return 1;
    }
    const int result = ReplaceValue(ctx, SlotOf(record, id), KindOf(id), UnitOf(id));
    // The slot is read again after the replacement, so the caller gets the expression now in the
    // record. On failure *value stays untouched.
    if (result == 0 && value != nullptr) *value = *SlotOf(record, id);
    return result;
}

void WriteGraphDisp(SyntaxContext* ctx, const GraphDispRecord* record, std::u16string_view prefix) {
    if (record == nullptr) {
        return;
    }
    for (const DispField& f : kFields) {
        const AttrExpr* value = record->*f.slot;
        if (value != nullptr) {
            // Prefix "title.dispattr." and field "font.face" give "title.dispattr.font.face".
            WriteAttribute(ctx, value, std::u16string(prefix) + f.name);
        }
    }
}

void AppendGraphDispNames(SyntaxContext* ctx, const char16_t* prefix) {
    DescribeAttributeNames(ctx, kDispTable, KeywordCount(kDispTable), false, prefix);
}

void FreeGraphDisp(SyntaxContext* ctx, GraphDispRecord* record) {
    // Clearing each slot keeps a later pass over the record from reaching freed expressions. The
    // record itself must not be null and is not freed.
    ForEachGraphDispValue(record, [&](AttrExpr** slot) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    });
}
