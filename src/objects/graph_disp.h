// The display records of a graph object: how one chart text (title, legend,
// pie labels, an axis's text or label) is styled. Eighteen attributes, each
// written after a prefix that selects the record ("title.dispattr.font.face").
#pragma once

#include <cstdint>
#include <string_view>

struct AttrExpr;
struct SyntaxContext;

struct GraphDispRecord {
    AttrExpr* charset;
    AttrExpr* face;  // string
    AttrExpr* family;
    AttrExpr* height;
    AttrExpr* italic;
    AttrExpr* pitch;
    AttrExpr* strikethrough;
    AttrExpr* weight;
    AttrExpr* width;  // x units
    AttrExpr* underline;
    AttrExpr* orientation;
    AttrExpr* escapement;
    void* unset[3];  // not set by the parser; kept for the definition image
    AttrExpr* backColor;
    AttrExpr* textColor;
    AttrExpr* alignment;
    AttrExpr* format;  // string
    AttrExpr* autosize;
    AttrExpr* displayExpression;  // string
};

// Reads "=" and the value of a display attribute (the name after the
// prefix) into the record: 0, or 1 for an unknown name, a missing "=" or a
// bad value.
int ParseGraphDispAttribute(SyntaxContext* ctx, std::u16string_view name, GraphDispRecord* record);
// Describe of a display attribute: 0 answered, 1 unknown.
int DescribeGraphDisp(SyntaxContext* ctx, const GraphDispRecord* record, std::u16string_view name);
// Modify of a display attribute: 0 stored, 1 unknown name or unreadable
// value (the record unchanged).
// *value (may be null) gets the new value once it is in place.
int ModifyGraphDisp(SyntaxContext* ctx, GraphDispRecord* record, std::u16string_view name,
                    AttrExpr** value = nullptr);
// Writes each value present as prefix + name, in record order.
void WriteGraphDisp(SyntaxContext* ctx, const GraphDispRecord* record, std::u16string_view prefix);
// The eighteen names after the prefix, for Describe "attributes".
void AppendGraphDispNames(SyntaxContext* ctx, const char16_t* prefix);
// Frees the record's values (shared ones stay) and clears them.
void FreeGraphDisp(SyntaxContext* ctx, GraphDispRecord* record);
// Calls visit with every value slot of the record.
template <typename F>
void ForEachGraphDispValue(GraphDispRecord* r, F visit) {
    for (AttrExpr** slot : {&r->charset, &r->face, &r->family, &r->height, &r->italic, &r->pitch,
                            &r->strikethrough, &r->weight, &r->width, &r->underline, &r->orientation,
                            &r->escapement, &r->backColor, &r->textColor, &r->alignment, &r->format,
                            &r->autosize, &r->displayExpression}) {
        visit(slot);
    }
}
