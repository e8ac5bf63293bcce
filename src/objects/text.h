// The text object (kind 7, element "text"): a constant or computed text in
// a band, with a font, a background, colour, alignment, border, a web link
// and accessibility properties.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/gob_groups.h"

struct TextDefinition : GobDefinition {
    FontRecord* font;
    BackgroundPair background;
    AttrExpr* color;
    AttrExpr* alignment;  // 0 left, 1 right, 2 center, 3 justify
    AttrExpr* border;
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    AttrExpr* text;  // string
    HtmlLink* htmlLink;
    AttrExpr* htmlValueIsHtml;  // boolean
    AttrExpr* htmlAppendedHtml;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// The element parser: the lexer stands after "text(". 0 with the linked
// record (when out is given), or 1 with null.
int ParseTextElement(SyntaxContext* ctx, GobDefinition** out);

class LXTextGob final : public LXGob {
public:
    LXTextGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void FreeStyleAttributes(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance* instance, PaintRecord* dc, int32_t row) override;
    int32_t GetAutoWidth(LXInstance* instance, PaintRecord* dc, int32_t row) override;
    void InvalidateGeometry() override;

    TextDefinition* record() const { return static_cast<TextDefinition*>(definition); }
};
