// Graphic objects: the definition record that every object placed in a band
// keeps in the report's pool (GobDefinition, read directly by layout,
// painting and the data layer), and LXGob, the object over a record that
// answers the object's part of the report syntax and its geometry.
//
// GobDefinition is the common header; each kind's record derives from it
// and adds its own fields. In the definition image the header takes 36
// bytes (seven 32-bit block indexes, the run-time link, kind and flags) and
// the kind's fields follow; the image writer serialises field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "definition/object.h"
#include "objects/gob_attrs.h"

struct AttrExpr;
struct BandDefinition;
struct LXInstance;
struct SyntaxContext;
struct PaintRecord;

// Kind codes.
enum GobKind : uint16_t {
    gobBitmap = 0,
    gobColumn = 1,
    gobCompute = 2,
    gobEllipse = 3,
    gobLine = 4,
    gobRectangle = 5,
    gobRoundRectangle = 6,
    gobText = 7,
    gobTableBlob = 8,
    gobGraph = 9,
    gobCrosstab = 10,
    gobReport = 11,
    gobOle = 12,
    gobButton = 13,
    gobGroupBox = 14,
    gobInkPicture = 15,
};

// Flag bits (GobDefinition::flags).
enum : uint16_t {
    gobFlagRightToLeft = 0x0010,
    gobFlagHideSnaked = 0x0040,
    gobFlagSlideUpDirectlyAbove = 0x0080,
    gobFlagSlideUpAllAbove = 0x0100,
    gobFlagSlideLeft = 0x0200,
    gobFlagSizeToDisplay = 0x0400,
    gobFlagHeightAutosize = 0x0800,
    gobFlagLabelCopy = 0x1000,
    gobFlagMoveable = 0x2000,
    gobFlagResizeable = 0x4000,
};

constexpr uint32_t gobHeaderImageBytes = 36;

struct GobDefinition {
    GobDefinition* next;      // next record of the band's list
    GobDefinition* previous;  // previous record of the band's list
    char16_t* name;           // lower case; null for an unnamed object
    AttrExpr* visible;        // long; null: always visible
    BandDefinition* band;
    AttrExpr* tag;            // string
    AttrExpr* pointer;        // cursor name
    void* runtime;            // run-time record, made on demand; not carried by the image
    uint16_t kind;            // GobKind
    uint16_t flags;
};

// Record bytes of a kind in the definition image (1192 for unknown codes).
uint32_t GobRecordSize(int kind);
// The element keyword of a kind ("text", ...); null for unknown codes.
const char16_t* GobElementKeyword(int kind);

// Pixels of frame that a border code adds to an object's right edge.
int32_t BorderFramePixels(int border);
// Widens the report width (report units) to the right edge x + width plus
// the border's frame; nothing unless x and width exist. True when it grew.
bool GrowReportWidth(LXInstance* instance, int32_t* reportWidth, const AttrExpr* x, const AttrExpr* width,
                     const AttrExpr* border);
// The same for a line: the larger of its two x values, no frame.
bool GrowReportWidthToLineEnd(int32_t* reportWidth, const AttrExpr* x1, const AttrExpr* x2);

// Links a new record into its band: appended at the end, except that in the
// label style a record without the label-copy flag goes before the first
// label copy. rightEdge (report units) plus the border frame widens the
// report unless the record has sizetodisplay. A null band reports the
// syntax error and links nothing (returns false).
bool LinkGobToBand(SyntaxContext* ctx, BandDefinition* band, GobDefinition* record, int32_t rightEdge,
                   int border, int32_t* reportWidth, int32_t* namedCount);
// Removes a record from its band's list.
void UnlinkGobFromBand(GobDefinition* record);

// slideup words: "allabove", "directlyabove", or "no", "false", "off", "0"
// (any case). Sets the two bits in flags; false for any other word.
bool ApplySlideUpWord(std::u16string_view word, uint16_t* flags);
// ParseSlideUp: reads a word token; 0, or 1 when none follows or it is
// unknown.
int ParseSlideUp(SyntaxContext* ctx, uint16_t* flags);
// True for null or a text of blanks only.
bool IsBlankText(const char16_t* text);

// The band of a record as Describe names it ("detail", "header[2]",
// "header.1", "tree.level.1", "trailer.1", ..., "?") and as the syntax
// writer writes it (empty when the band is none of the report's).
std::u16string DescribeBandName(const LXInstance* instance, const BandDefinition* band);
std::u16string WrittenBandName(const LXInstance* instance, const BandDefinition* band);

// Compiles a value again from its source text as the kind: a text that no
// longer compiles keeps the old value; a value other objects share stays
// theirs (the slot gets its own copy).
void RecompileValue(LXInstance* instance, AttrExpr** slot, int kind);

class LXGob : public LXVisualObject {
public:
    LXGob(LXInstance* instance, GobDefinition* definition) : instance(instance), definition(definition) {}
    ~LXGob() override = default;

    // Frees the record's common values and unlinks it from its band; kinds
    // free their own values first and then call this.
    virtual void DeleteDefinition(SyntaxContext* ctx);
    // Frees the record itself to the report's pool (its values must be
    // freed already) and forgets it; the end of every kind's
    // DeleteDefinition.
    void FreeDefinitionRecord();
    // Recompiles the visible and tag values from their source texts. A
    // value that other objects share stays theirs: this object gets its own
    // compiled copy. A text that no longer compiles keeps its value. Kinds
    // recompile their own values and call this.
    virtual void RecompileExpressions(SyntaxContext* ctx);
    virtual void FreeStyleAttributes(SyntaxContext*) {}
    // Where the record keeps the attributes kinds share (empty without a
    // record, or for kinds that keep none of them).
    virtual GobAttrSlots Slots() { return {}; }
    // Geometry: by default the values of the slots for the current row in
    // pixels (0 for a slot the kind lacks); the pixel x and width are the
    // design values.
    virtual int32_t GetX();
    virtual int32_t GetY();
    virtual int32_t GetWidth();
    virtual int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) { return GetHeight(); }
    virtual int32_t GetSlideLeftX(LXInstance*, PaintRecord*, int32_t) { return GetX(); }
    virtual int32_t GetSlideUpY(LXInstance*, PaintRecord*, int32_t) { return GetY(); }
    virtual int32_t GetAutoWidth(LXInstance*, PaintRecord*, int32_t) { return GetWidth(); }
    virtual int32_t GetHeight();
    virtual int32_t GetPixelX();
    virtual int32_t GetPixelWidth();
    // left, top, right and the height (not the bottom).
    virtual void GetBounds(LXInstance*, int32_t out[4]);
    virtual int16_t GetBorder();
    virtual uint32_t GetRecordSize() { return GobRecordSize(definition != nullptr ? definition->kind : -1); }
    virtual void InvalidateGeometry() {}

    // Shared attribute handlers.
    void DescribeBand(SyntaxContext* ctx);
    void DescribeSlideLeft(SyntaxContext* ctx);
    void DescribeSlideUp(SyntaxContext* ctx);
    // slideleft: yes or no; slideup: a word or a string ("allabove",
    // "directlyabove", "no", "false", "off", "0"). 0 done, 1 refused (the
    // flags unchanged). A change repaints the report window; a slideup
    // change in a detail band that sizes itself also asks for a new layout.
    int ModifySlideLeft(SyntaxContext* ctx);
    int ModifySlideUp(SyntaxContext* ctx);
    void WriteCommonAttributes(SyntaxContext* ctx);
    // Asks for the whole report window to be painted again (nothing for a
    // report without a window).
    void RepaintReport();

    LXInstance* instance;
    GobDefinition* definition;  // not owned: freed by DeleteDefinition
    LXGob* next = nullptr;
    LXGob* previous = nullptr;
};
