// The line object (kind 4, element "line"): a straight line between two
// points of a band, drawn with a pen over a background. Its geometry comes
// from the two end points instead of a position and a size.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/gob_groups.h"
#include "objects/gob_pen_brush.h"

struct LineDefinition : GobDefinition {
    BackgroundPair background;
    PenRecord pen;
    AttrExpr* x1;  // x units
    AttrExpr* y1;  // y units
    AttrExpr* x2;
    AttrExpr* y2;
};

// The element parser: the lexer stands after "line(". 0 with the linked
// record (when out is given), or 1 with null.
int ParseLineElement(SyntaxContext* ctx, GobDefinition** out);

class LXLineGob final : public LXGob {
public:
    LXLineGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    void FreeStyleAttributes(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    // The smaller x and y, |x1 - x2| + 1 and |y1 - y2| + 1 for the current
    // row; the pixel x and width from the design values.
    int32_t GetX() override;
    int32_t GetY() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int32_t GetPixelX() override;
    int32_t GetPixelWidth() override;
    // Left, top, right and |y1 - y2| (one less than the height).
    void GetBounds(LXInstance* instance, int32_t out[4]) override;
    int16_t GetBorder() override { return 0; }
    void InvalidateGeometry() override;

    LineDefinition* record() const { return static_cast<LineDefinition*>(definition); }
};
