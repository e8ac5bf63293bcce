// The colours of every visible part of a chart: a colour part (one colour
// with the pens and brushes made from it), the attribute set (colour, back
// colour, shade colour and fill pattern) that model objects share copy-on-
// write, the attribute holder that every model object with colours and
// display elements derives from, and the selection of fill and line
// attributes into a device context for one shape, with the monochrome rules.
#pragma once

#include <cstdint>

#include "graph/graph_gdi_cache.h"
#include "graph/graph_heap.h"
#include "platform/win/types.h"

class GraphDisplayList;
class GraphElement;

// Which part of a set fills or outlines a shape.
enum : int { graphFillColor = 0, graphFillBack = 1, graphFillShade = 2, graphFillText = 88 };

// One colour of a set with its GDI objects, taken from the display list's
// cache on first use and kept until the colour or pattern changes.
class GraphColorPart : public HeapObject {
public:
    GraphColorPart(GraphDisplayList* list, uint32_t color, int32_t pattern);
    ~GraphColorPart() override;

    // Drops the part's brushes and pens.
    void Invalidate();
    // The resolved colour (flags kept); a changed resolution (the system
    // colours changed) invalidates the part first.
    uint32_t GetColor();
    // 1 when the resolved colour is the part's already, else 0 after
    // storing it.
    int SetColor(uint32_t color);
    int32_t pattern() const { return pattern_; }
    void SetPattern(int32_t pattern);
    HBRUSH GetBrush(bool monochrome);
    HPEN GetPen(uint32_t style, bool monochrome);
    GraphDisplayList* displayList() const { return list_; }

private:
    GraphGdiCache* Cache();
    void ReleasePens(HeapPtrList& pens);

    uint32_t color_;
    uint32_t resolved_;
    int32_t pattern_;
    GraphBrushEntry* brush_ = nullptr;
    GraphBrushEntry* monoBrush_ = nullptr;
    HeapPtrList pens_;
    HeapPtrList monoPens_;
    GraphDisplayList* list_;
    uint32_t generation_ = 0;
};

class GraphAttributeSet : public HeapObject {
public:
    GraphAttributeSet(GraphDisplayList* list, uint32_t color, uint32_t backColor, uint32_t shadeColor,
                      int32_t pattern);
    // A copy of the resolved colours and the pattern, for the same display
    // list or for another one.
    GraphAttributeSet(const GraphAttributeSet& source);
    GraphAttributeSet(const GraphAttributeSet& source, GraphDisplayList* list);
    ~GraphAttributeSet() override;

    GraphColorPart* color() const { return color_; }
    GraphColorPart* back() const { return back_; }
    GraphColorPart* shade() const { return shade_; }
    // The part of a fill kind (0 colour, 1 back colour, 2 shade); null for
    // another kind.
    GraphColorPart* Part(int fillKind) const;
    int32_t pattern() const { return pattern_; }
    // 1 when unchanged, else 0 after storing it in the set and its parts.
    int SetPattern(int32_t pattern);
    GraphDisplayList* displayList() const { return list_; }

private:
    void MakeParts(uint32_t color, uint32_t backColor, uint32_t shadeColor);

    GraphColorPart* color_ = nullptr;
    GraphColorPart* back_ = nullptr;
    GraphColorPart* shade_ = nullptr;
    int32_t pattern_;
    GraphDisplayList* list_;
};

// The base of every model object with colours and display elements. Its set
// is shared with the object it inherits from until the first change makes a
// private copy.
class GraphAttributeHolder : public HeapObject {
public:
    GraphAttributeHolder() = default;
    explicit GraphAttributeHolder(GraphAttributeSet* shared);
    // A private copy of the other's set when it owns one, else its set shared.
    GraphAttributeHolder(const GraphAttributeHolder& other);
    // For a copy into another chart: a private copy serving the target
    // set's display list when the other owns its set, else the target set.
    GraphAttributeHolder(const GraphAttributeHolder& other, GraphAttributeSet* target);
    ~GraphAttributeHolder() override;

    // The code hit testing reports for the object.
    virtual int ObjectType() const { return 0; }

    GraphAttributeSet* set() const { return set_; }
    bool ownsSet() const { return ownsSet_ != 0; }
    GraphDisplayList* displayList() const { return list_; }
    void SetDisplayList(GraphDisplayList* list) { list_ = list; }
    // Makes the holder use the set (owned when owned is true), releasing a
    // set it owned before.
    void UseSet(GraphAttributeSet* set, bool owned);
    // Moves the holder to another display list: a set serving another list
    // is replaced by a private copy serving this one.
    void Rehome(GraphDisplayList* list);

    // Not owning its set: takes a private copy of the given one. Owning it:
    // copies the given set's resolved colours and pattern into its own.
    int ApplyAttributes(GraphAttributeSet* set);
    // -1 without a set; else the set made private, then 1 unchanged or 0 set.
    int SetColor(uint32_t color);
    int SetBackColor(uint32_t color);
    int SetShadeColor(uint32_t color);
    int SetPattern(int32_t pattern);
    // Resolved colours; 0 without a set.
    uint32_t Color() const;
    uint32_t BackColor() const;
    uint32_t ShadeColor() const;

    // Deletes an owned set and every display element of the holder.
    void Release();
    void SetReleaseOnDestroy(bool on) { releaseOnDestroy_ = on ? 1 : 0; }

    // The holder's chain of display elements.
    GraphElement* firstElement() const { return elements_; }
    // 1 when already in the chain, else 0.
    int AppendElement(GraphElement* element);
    // 1 when not in the chain, else 0.
    int RemoveElement(GraphElement* element);
    // The first element registered with the code (51: asks the holder).
    GraphElement* FindElement(int code) const;

private:
    int SetPartColor(int fillKind, uint32_t color);
    bool Holds(const GraphElement* element) const;

    GraphDisplayList* list_ = nullptr;
    GraphAttributeSet* set_ = nullptr;
    GraphElement* elements_ = nullptr;
    GraphElement* lastElement_ = nullptr;
    int32_t ownsSet_ = 0;
    int32_t releaseOnDestroy_ = 1;
};

// What one shape's drawing changed in the drawing context.
struct GraphPaintState {
    COLORREF backColor = 0;
    int backMode = 0;
    HGDIOBJ oldBrush = nullptr;
    HGDIOBJ oldPen = nullptr;
};

// A device of at most two colours (from its planes, bits per pixel and
// number of colours).
bool IsMonochromeDevice(HDC dc);

// Selects the brush of a fill kind and the thinnest back-colour pen (the
// given set, else the holder's): 0, or -1 for a kind other than 0, 1, 2.
int SelectFillAttributes(const GraphAttributeHolder* holder, HDC reference, HDC dc, GraphPaintState* state,
                         int fillKind, GraphAttributeSet* set);
void RestoreFillAttributes(HDC dc, GraphPaintState* state);
// Selects the pen of the fill kind's part in the style word, background
// transparent: 0, or -1 for an unknown kind.
int SelectLineAttributes(const GraphAttributeHolder* holder, HDC reference, HDC dc, GraphPaintState* state,
                         int fillKind, uint32_t style, GraphAttributeSet* set);
void RestoreLineAttributes(HDC dc, GraphPaintState* state);

// Fills a rectangle with the back colour's brush, framed with the colour's
// brush when frame is set.
int GraphFillRect(GraphAttributeSet* set, HDC dc, int x, int y, int width, int height, bool frame);
int GraphFillBackground(GraphAttributeSet* set, HDC dc, int width, int height, bool frame);
