// Helpers shared by the element parsers, Describe and Modify of the column,
// text and compute objects: the common attributes of every graphic object,
// geometry reads of a value for the current row, and the measuring of
// content through the window system's text services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct AttrExpr;
struct BandDefinition;
struct FontRecord;
struct GobDefinition;
struct LXInstance;
struct SyntaxContext;
class LXGob;

// The common attributes, whatever their id in a kind's table.
enum GobCommonAttr {
    gcName,
    gcBand,
    gcVisible,
    gcTag,
    gcPointer,
    gcMoveable,
    gcResizeable,
    gcHideSnaked,
    gcRightToLeft,
    gcSlideLeft,
    gcSlideUp,
    gcHeightAutosize,
    gcWidthAutosize,  // header bit 0x0020 of columns and computes
};

enum : uint16_t { gobFlagWidthAutosize = 0x0020 };

// The common values an element parser collects before it makes the record.
struct GobCommonValues {
    char16_t* name = nullptr;
    AttrExpr* visible = nullptr;
    AttrExpr* tag = nullptr;
    AttrExpr* pointer = nullptr;
    BandDefinition* band = nullptr;
    uint16_t flags = 0;
};

// Reads the value of a common attribute (after its "="). 0, or 1 on error.
int ParseCommonAttribute(SyntaxContext* ctx, GobCommonAttr attr, GobCommonValues* values);
// Copies the collected values into the record's header with the kind code.
void FillGobHeader(GobDefinition* record, const GobCommonValues& values, uint16_t kind);
// Links the record into its band with the right edge x + width (report
// units) and the border's frame; a missing band reports the syntax error.
bool LinkParsedGob(SyntaxContext* ctx, GobDefinition* record, const AttrExpr* x, const AttrExpr* width,
                   const AttrExpr* border);

// Describe of a common attribute: 0 answered, 1 not one of them.
int DescribeCommonAttribute(LXGob* gob, SyntaxContext* ctx, GobCommonAttr attr);
// Modify of a common flag attribute (moveable, resizeable, hidesnaked,
// height.autosize, slideleft, slideup): 0 done, 1 refused.
int ModifyCommonFlag(LXGob* gob, SyntaxContext* ctx, GobCommonAttr attr);
// Replaces a value slot by a new value read for the kind: 0, or 1 with the
// slot unchanged when no value can be read.
int ReplaceValue(SyntaxContext* ctx, AttrExpr** slot, int kind, int16_t unitKind = 0);

// The value for the current row in pixels (constants converted by their
// unit kind); 0 for a null value.
int32_t GobValuePixels(LXInstance* instance, const AttrExpr* value);
// The design value without evaluation, in pixels.
int32_t GobDesignPixels(LXInstance* instance, const AttrExpr* value);
// A string value evaluated for the row, as a UTF-16 text (empty for null).
std::u16string GobValueText(LXInstance* instance, const AttrExpr* value, int32_t row);

// DrawText format flags by alignment: 0x0D10 left, 0x0D12 right, 0x0D11
// centre, 0x1D10 justified.
uint32_t AutoHeightFormat(int32_t alignment);
// The height of the text wrapped into the width (pixels) with the font, as
// the screen measures it; 0 for a blank text.
int32_t MeasureWrappedHeight(LXInstance* instance, const FontRecord* font, std::u16string_view text,
                             int32_t width, int32_t height, uint32_t format);
// The width of the text in one line with the font.
int32_t MeasureLineWidth(LXInstance* instance, const FontRecord* font, std::u16string_view text);

// Geometry of the objects that show a text (column, compute, text): the
// auto-size height of the text wrapped into the object's width by its
// alignment (0 for a blank text); the auto-size width, the object's own
// width when it is aligned right, centred or justified, else the text's
// one-line width; and forgetting the cached position, size and font.
int32_t TextAutoHeight(LXInstance* instance, const FontRecord* font, const std::u16string& text,
                       const AttrExpr* alignment, int32_t width, int32_t height);
int32_t TextAutoWidth(LXInstance* instance, const FontRecord* font, const std::u16string& text,
                      const AttrExpr* alignment, int32_t width);
void InvalidateTextGeometry(AttrExpr* x, AttrExpr* y, AttrExpr* height, AttrExpr* width, FontRecord* font);
