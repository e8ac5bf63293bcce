// The group box (kind 14, element "groupbox"), a frame with a caption over a
// background, and the ellipse (kind 3, element "ellipse" or "oval"), an
// oval drawn with a pen and filled with a brush over a background.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/gob_groups.h"
#include "objects/gob_pen_brush.h"

struct GroupBoxDefinition : GobDefinition {
    FontRecord* font;
    BackgroundPair background;
    AttrExpr* color;
    AttrExpr* border;  // border code
    AttrExpr* x;       // x units
    AttrExpr* y;       // y units
    AttrExpr* height;  // y units
    AttrExpr* width;   // x units
    AttrExpr* text;    // the caption (string); null without one
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

struct EllipseDefinition : GobDefinition {
    PenRecord pen;
    BrushRecord brush;
    BackgroundPair background;
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
};

// The element parsers: the lexer stands after "groupbox(" or "ellipse(".
// 0 with the linked record (when out is given), or 1.
int ParseGroupBoxElement(SyntaxContext* ctx, GobDefinition** out);
int ParseEllipseElement(SyntaxContext* ctx, GobDefinition** out);

class LXGroupBoxGob final : public LXGob {
public:
    LXGroupBoxGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    void FreeStyleAttributes(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int16_t GetBorder() override { return 0; }  // the frame is the painter's
    void InvalidateGeometry() override { InvalidateGobGeometry(Slots()); }

    GroupBoxDefinition* record() const { return static_cast<GroupBoxDefinition*>(definition); }
};

class LXEllipseGob final : public LXGob {
public:
    LXEllipseGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    void FreeStyleAttributes(SyntaxContext* ctx) override { FreeGobStyleValues(ctx, Slots()); }
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int16_t GetBorder() override { return 0; }
    void InvalidateGeometry() override { InvalidateGobGeometry(Slots()); }

    EllipseDefinition* record() const { return static_cast<EllipseDefinition*>(definition); }
};
