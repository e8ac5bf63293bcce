// The attributes that graphic object kinds share, in one table of handlers:
// the header's (name, band, visible, tag, pointer and the flag words), the
// geometry (x, y, height, width), border, colour, the web link and the
// accessibility values, and the attribute groups (font, background, pen,
// brush). A kind tells where its record keeps them (GobAttrSlots); its own
// file keeps only the attributes that are its own.
//
// A kind's keyword table stays the list of the names it accepts: the kind
// looks a name up there first, then asks the shared handlers, then its own
// code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "objects/gob_common.h"
#include "objects/gob_groups.h"

struct AttrExpr;
struct BrushRecord;
struct GobDefinition;
struct KeywordEntry;
struct LXInstance;
struct PenRecord;
struct SyntaxContext;
class LXGob;

// Where a record keeps the shared values; a null slot is an attribute the
// kind does not have.
struct GobAttrSlots {
    FontRecord** font = nullptr;
    BackgroundPair* background = nullptr;
    PenRecord* pen = nullptr;
    BrushRecord* brush = nullptr;
    AttrExpr** color = nullptr;
    AttrExpr** border = nullptr;
    AttrExpr** x = nullptr;
    AttrExpr** y = nullptr;
    AttrExpr** height = nullptr;
    AttrExpr** width = nullptr;
    HtmlLink** link = nullptr;
    AttrExpr** htmlValueIsHtml = nullptr;
    AttrExpr** htmlAppendedHtml = nullptr;
    AttrExpr** accessibleName = nullptr;
    AttrExpr** accessibleDescription = nullptr;
    int32_t* accessibleRole = nullptr;
    int16_t widthUnit = 1;          // unit-conversion kind of width (0 in rich text)
    bool widthGrowsReport = true;   // a Modify of width widens the report
};

// The slots of the records that keep these fields under these names (text,
// compute, column, button): font, background, colour, border, position and
// size, accessibility; the web link ones for the kinds that have a link.
// Width has no unit in the rich-text presentation.
template <typename R>
void FillBoxSlots(GobAttrSlots& s, R* r) {
    s.x = &r->x;
    s.y = &r->y;
    s.height = &r->height;
    s.width = &r->width;
}
// Position and size, border and accessibility (the blob and picture kinds).
template <typename R>
void FillFrameSlots(GobAttrSlots& s, R* r) {
    FillBoxSlots(s, r);
    s.border = &r->border;
    s.accessibleName = &r->accessibleName;
    s.accessibleDescription = &r->accessibleDescription;
    s.accessibleRole = &r->accessibleRole;
}
// Position and size with the pen, brush and background groups (the shapes).
template <typename R>
void FillShapeSlots(GobAttrSlots& s, R* r) {
    FillBoxSlots(s, r);
    s.pen = &r->pen;
    s.brush = &r->brush;
    s.background = &r->background;
}
template <typename R>
void FillAppearanceSlots(GobAttrSlots& s, R* r, bool richText) {
    FillFrameSlots(s, r);
    s.font = &r->font;
    s.background = &r->background;
    s.color = &r->color;
    if (richText) s.widthUnit = 0;
}
template <typename R>
GobAttrSlots TextObjectSlots(R* r, bool richText) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    FillAppearanceSlots(s, r, richText);
    s.link = &r->htmlLink;
    s.htmlValueIsHtml = &r->htmlValueIsHtml;
    s.htmlAppendedHtml = &r->htmlAppendedHtml;
    return s;
}

// The shared attributes.
enum GobAttr {
    gaName,
    gaBand,
    gaVisible,
    gaTag,
    gaPointer,
    gaMoveable,
    gaResizeable,
    gaHideSnaked,
    gaRightToLeft,
    gaSlideLeft,
    gaSlideUp,
    gaHeightAutosize,
    gaWidthAutosize,
    gaX,
    gaY,
    gaHeight,
    gaWidth,
    gaBorder,
    gaColor,
    gaHtmlLink,
    gaHtmlLinkTarget,
    gaHtmlLinkArgs,
    gaHtmlValueIsHtml,
    gaHtmlAppendedHtml,
    gaAccessibleName,
    gaAccessibleDescription,
    gaAccessibleRole,
};

// The shared attribute of a name (any case; "accent" is the border), or -1.
int GobAttrOf(std::u16string_view name);

// What an element parser collects besides what goes straight into the
// record's slots: the header values, the font values and the parts of the
// link record.
struct GobParsedValues {
    GobCommonValues common;
    FontRecord font{};  // made the record's shared font record at the end
    AttrExpr* link = nullptr;
    AttrExpr* linkTarget = nullptr;
    char16_t* linkArgs = nullptr;
};

// Reads the next word when it belongs to one of the kind's groups (font,
// background, pen, brush): -1 not a group word (left in place), 0 error,
// 1 stored.
int ParseGobGroups(SyntaxContext* ctx, const GobAttrSlots& slots, GobParsedValues* values);
// Reads the value of a shared attribute (after its "=") into the slots or
// the collected values: 0, 1 on error, -1 when the attribute is not shared
// or the kind has no slot for it.
int ParseGobAttribute(SyntaxContext* ctx, const GobAttrSlots& slots, int attr, GobParsedValues* values);
// The element loop of a kind: groups, then words of the kind's table, each
// with its "=": shared ones through ParseGobAttribute, the kind's own
// through readOwn (0 ok, 1 error). 0 at the closing parenthesis, 1 on error.
int ParseGobAttributes(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count, const GobAttrSlots& slots,
                       GobParsedValues* values, int (*readOwn)(SyntaxContext*, int id, void* own), void* own);
// Finishes a parsed record: the header from the collected values, the font
// record shared, the link record made. False when the link record cannot be
// made.
bool FinishGobRecord(SyntaxContext* ctx, GobDefinition* record, const GobAttrSlots& slots,
                     const GobParsedValues& values, uint16_t kind);

// The kind's table for Describe and Modify.
struct GobKindTable {
    const KeywordEntry* entries;
    uint16_t count;
};

// Describe: the groups of the slots, then a name of the kind's table that
// is shared. 0 answered, 1 refused (also for a name the table lacks), -1
// for the kind's own attribute, whose id goes to *own.
int DescribeGobAttribute(LXGob* gob, SyntaxContext* ctx, const GobAttrSlots& slots, GobKindTable table,
                         std::u16string_view name, int32_t* own);
// What a changed x, width or visible (gaX, gaWidth, gaVisible) of an
// object asks of the grid column list once the request is done: a column
// moved in the detail band takes the columns in x order again; another
// object that moved may stand over another column now (the list is built
// anew); a new width lays the columns out again; a column shown or hidden
// rebuilds the list. Nothing for a report without the list.
void NoteGridChange(SyntaxContext* ctx, LXInstance* instance, GobDefinition* object, int attr);
// Modify likewise: 0 done, 1 refused, -1 the kind's own attribute *own.
// *group (may be null) tells that an attribute group took the change.
int ModifyGobAttribute(LXGob* gob, SyntaxContext* ctx, const GobAttrSlots& slots, GobKindTable table,
                       std::u16string_view name, int32_t* own, bool* group = nullptr);

// The groups whose names Describe "attributes" lists after the kind's.
enum GobGroup { ggFont, ggBackground, ggPen, ggBrush };
void DescribeGobAttributeNames(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count,
                               std::initializer_list<GobGroup> groups);

// Writers: x, y, height and width; html.link (with its target and arguments),
// html.valueishtml and html.appendedhtml; accessibledescription,
// accessiblename and accessiblerole (when not 0).
void WriteGobGeometry(SyntaxContext* ctx, const GobAttrSlots& slots);
void WriteGobLink(SyntaxContext* ctx, const GobAttrSlots& slots);
void WriteGobAccessibility(SyntaxContext* ctx, const GobAttrSlots& slots);

// Frees every value of the slots (the groups, colour, border, geometry, link
// and accessibility values) and clears them; FreeGobStyleValues only the
// style ones (groups, colour, border, link, html.valueishtml).
void FreeGobValues(SyntaxContext* ctx, const GobAttrSlots& slots);
void FreeGobStyleValues(SyntaxContext* ctx, const GobAttrSlots& slots);
// Compiles the slots' values again from their texts (groups, colour,
// border, geometry).
void RecompileGobValues(LXInstance* instance, const GobAttrSlots& slots);
// Marks the geometry values, the font's size values and the pen's width to
// be evaluated again, and the font and pen changed.
void InvalidateGobGeometry(const GobAttrSlots& slots);
