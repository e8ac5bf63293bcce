// The pen and brush attribute groups of the drawn shapes (lines,
// rectangles, round rectangles, ellipses): the records kept inside the
// owning object's record, their source readers, Describe, Modify, writers,
// and freeing and recompiling their values.
#pragma once

#include <cstdint>
#include <string_view>

struct AttrExpr;
struct LXInstance;
struct SyntaxContext;

struct PenRecord {
    AttrExpr* style;
    AttrExpr* width;  // x units
    AttrExpr* color;
    void* cachedPen;  // the drawing code's cache entry
    int16_t changed;  // set by every Modify
};

struct BrushRecord {
    AttrExpr* hatch;
    AttrExpr* color;
    void* cachedBrush;  // the drawing code's; dropped on a change
    int16_t changed;    // set by every Modify
};

// Source readers: -1 when the next word is not the group's (left in the
// stream), 0 for a missing "=" or a bad value, 1 when stored.
int ParsePenAttribute(SyntaxContext* ctx, PenRecord* pen);
int ParseBrushAttribute(SyntaxContext* ctx, BrushRecord* brush);
// Describe: 1 answered ("?" without a record), -1 not the group's.
int DescribePenAttribute(SyntaxContext* ctx, const PenRecord* pen, std::u16string_view name);
int DescribeBrushAttribute(SyntaxContext* ctx, const BrushRecord* brush, std::u16string_view name);
// Modify: 1 stored, 0 refused (the record unchanged), -1 not the group's.
// *widthChanged (may be null) tells the owner that the whole report must
// be painted again rather than the object alone.
int ModifyPenAttribute(SyntaxContext* ctx, PenRecord* pen, std::u16string_view name, bool* widthChanged);
int ModifyBrushAttribute(SyntaxContext* ctx, BrushRecord* brush, std::u16string_view name);
// name="value" for each value that is set, in the order pen.style,
// pen.width, pen.color and brush.hatch, brush.color.
void WritePenAttributes(SyntaxContext* ctx, const PenRecord* pen);
void WriteBrushAttributes(SyntaxContext* ctx, const BrushRecord* brush);
// The values freed (the slots cleared), or compiled again from their texts.
void FreePenValues(SyntaxContext* ctx, PenRecord* pen);
void FreeBrushValues(SyntaxContext* ctx, BrushRecord* brush);
void RecompilePenValues(LXInstance* instance, PenRecord* pen);
void RecompileBrushValues(LXInstance* instance, BrushRecord* brush);
// The lower-case names for Describe "attributes", TAB-separated.
void AppendPenNames(SyntaxContext* ctx, bool* first);
void AppendBrushNames(SyntaxContext* ctx, bool* first);
