// The bitmap object (kind 0, element "bitmap"): a picture file shown in a
// band, its name an expression of the row. The painter loads the picture
// through the shared image cache (platform/shr/image_cache.h), which opens
// files only from the folders the PictureFolders setting allows.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "platform/shr/image_cache.h"

struct HtmlLink;

struct BitmapDefinition : GobDefinition {
    AttrExpr* filename;  // string
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    AttrExpr* stretch;
    AttrExpr* invert;
    AttrExpr* border;
    AttrExpr* transparentColor;
    AttrExpr* rotation;
    AttrExpr* page;
    shImageHandle image;  // run time: the loaded picture; never stored
    char16_t* imageName;  // run time: the file name image was loaded from
    HtmlLink* htmlLink;
    AttrExpr* htmlAppendedHtml;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// The element parser: the lexer stands after "bitmap(". 0 with the linked
// record (when out is given), or 1. A constant file name that is a URL, a
// network share or a device or process file fails the parse. One that names
// no file in the picture folders (missing or elsewhere alike) is taken with
// a diagnostic warning naming the setting; the picture draws its frame.
int ParseBitmapElement(SyntaxContext* ctx, GobDefinition** out);
// True when a picture name may stand in a report as a constant (see above).
bool BitmapNameAccepted(const char16_t* name);
// Lets go of the record's loaded picture.
void ReleaseBitmapPicture(LXInstance* instance, BitmapDefinition* record);

class LXBitmapGob final : public LXGob {
public:
    LXBitmapGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    void InvalidateGeometry() override;

    BitmapDefinition* record() const { return static_cast<BitmapDefinition*>(definition); }
};
