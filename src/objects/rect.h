// The rectangle (kind 5, element "rectangle") and round rectangle (kind 6,
// element "roundrectangle") objects: a frame drawn with a pen and filled
// with a brush over a background; the round rectangle's corners are the
// quarters of an ellipse of their own width and height.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/gob_groups.h"
#include "objects/gob_pen_brush.h"

// One record for both kinds; the ellipse sizes belong to the round
// rectangle only and stay null for a rectangle.
struct RectDefinition : GobDefinition {
    PenRecord pen;
    BrushRecord brush;
    BackgroundPair background;
    AttrExpr* x;       // x units
    AttrExpr* y;       // y units
    AttrExpr* height;  // y units
    AttrExpr* width;   // x units
    AttrExpr* ellipseHeight;  // y units
    AttrExpr* ellipseWidth;   // x units
};

// The element parsers: the lexer stands after "rectangle(" or
// "roundrectangle(". 0 with the linked record (when out is given), or 1.
int ParseRectElement(SyntaxContext* ctx, GobDefinition** out);
int ParseRoundRectElement(SyntaxContext* ctx, GobDefinition** out);

class LXRectGob : public LXGob {
public:
    LXRectGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    void FreeStyleAttributes(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int16_t GetBorder() override { return 0; }
    void InvalidateGeometry() override;

    RectDefinition* record() const { return static_cast<RectDefinition*>(definition); }

protected:
    bool round() const { return definition != nullptr && definition->kind == gobRoundRectangle; }
};

class LXRoundRectGob final : public LXRectGob {
public:
    LXRoundRectGob(LXInstance* instance, GobDefinition* definition) : LXRectGob(instance, definition) {}
    int Accept(LXVisitor* visitor) override;
};
