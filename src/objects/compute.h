// The compute object (kind 2, element "compute"): the value of an
// expression for each row, formatted with a display format. Every compute
// object is also a computed field with a number from 1001 upward.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/gob_groups.h"

struct ComputeDefinition : GobDefinition {
    FontRecord* font;
    BackgroundPair background;
    AttrExpr* color;
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    AttrExpr* format;      // dataType: the column data type of the result
    AttrExpr* expression;  // any
    AttrExpr* alignment;
    AttrExpr* border;
    HtmlLink* htmlLink;
    AttrExpr* htmlValueIsHtml;
    AttrExpr* htmlAppendedHtml;
    int16_t fieldNumber;  // 1001, 1002, ...; 0 when none was given
    int16_t crosstabRepeat;
    int16_t lineRemove;
    int16_t multiline;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// The column data type of an expression's result: number 2, date 4, time 5,
// datetime 3, decimal 10, anything else 1.
int ComputeDataType(const AttrExpr* expression);

// The element parser: the lexer stands after "compute(".
int ParseComputeElement(SyntaxContext* ctx, GobDefinition** out);

class LXComputeGob final : public LXGob {
public:
    LXComputeGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void FreeStyleAttributes(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance* instance, PaintRecord* paint, int32_t row) override;
    int32_t GetAutoWidth(LXInstance* instance, PaintRecord* paint, int32_t row) override;
    void InvalidateGeometry() override;

    ComputeDefinition* record() const { return static_cast<ComputeDefinition*>(definition); }
};
