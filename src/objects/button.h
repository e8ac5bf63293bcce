// The button object (kind 13, element "button"): a push button in a band
// with a caption and a picture (a file, or the built-in picture of its
// action). A click runs one of the report's built-in actions, or only the
// click events.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/gob_groups.h"

// The built-in actions; 0 and every code outside 1..20 run none.
enum ButtonAction : int32_t {
    buttonActionNone = 0,
    buttonActionRetrieve = 1,        // interactive retrieve
    buttonActionRetrieveNoArgs = 2,  // retrieve without the interactive flag
    buttonActionCancel = 3,
    buttonActionPageNext = 4,
    buttonActionPagePrior = 5,
    buttonActionPageFirst = 6,
    buttonActionPageLast = 7,
    buttonActionSort = 8,
    buttonActionFilter = 9,
    buttonActionDeleteRow = 10,
    buttonActionAppendRow = 11,
    buttonActionInsertRow = 12,
    buttonActionUpdate = 13,
    buttonActionSaveRowsAs = 14,
    buttonActionPrint = 15,
    buttonActionPreview = 16,
    buttonActionRulers = 17,
    buttonActionQueryMode = 18,
    buttonActionQuerySort = 19,
    buttonActionQueryClear = 20,
};

// Button flags (ButtonDefinition::buttonFlags).
enum : uint16_t {
    buttonFlagEnabled = 0x20,
    buttonFlagSuppressEvents = 0x40,
    buttonFlagDefaultPicture = 0x80,
};

struct ButtonDefinition : GobDefinition {
    FontRecord* font;
    BackgroundPair background;
    AttrExpr* color;
    AttrExpr* action;
    AttrExpr* border;  // read only to widen the report when x changes
    AttrExpr* vtextalign;
    AttrExpr* htextalign;
    AttrExpr* filename;  // string
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    AttrExpr* text;  // string
    AttrExpr* transparentColor;
    AttrExpr* rotation;
    AttrExpr* page;
    void* cachedPicture;  // the painter's; never stored
    uint16_t buttonFlags;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// The action of a code: the code for 1..20, buttonActionNone otherwise.
ButtonAction ButtonActionOfCode(int32_t code);
// The name web pages give an action ("Retrieve", "PageNext", ...; "none").
const char16_t* ButtonActionWebName(int32_t code);
// The resource number of an action's built-in picture: 200 for actions 1
// and 2, 198 + action for 3..20, 0 for none.
int ButtonDefaultPicture(int32_t code);
// The record's action for the current row.
ButtonAction ButtonActionOf(LXInstance* instance, const ButtonDefinition* record);

// The element parser: the lexer stands after "button(". 0 with the linked
// record (when out is given), or 1 with null.
int ParseButtonElement(SyntaxContext* ctx, GobDefinition** out);

class LXButtonGob final : public LXGob {
public:
    LXButtonGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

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

    ButtonDefinition* record() const { return static_cast<ButtonDefinition*>(definition); }

private:
    void ReleasePicture();
};
