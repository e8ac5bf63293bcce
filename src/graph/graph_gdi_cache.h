// The pens and brushes of one chart, shared by every colour part of its
// model through its display list: one GDI object per colour and pattern
// (brushes) or colour and pen style word (pens), reference counted, deleted
// when the last part lets go or the cache is emptied.
#pragma once

#include <cstdint>

#include "graph/graph_heap.h"
#include "platform/win/types.h"

struct GraphBrushEntry {
    GraphBrushEntry* next;
    GraphBrushEntry* previous;
    int32_t references;
    COLORREF color;
    int32_t pattern;  // 0 solid, 1..6 a hatch style + 1
    HBRUSH brush;     // null when the GDI call failed
};

struct GraphPenEntry {
    GraphPenEntry* next;
    GraphPenEntry* previous;
    int32_t references;
    COLORREF color;
    uint32_t style;  // pen style word
    HPEN pen;
};

class GraphGdiCache : public HeapObject {
public:
    explicit GraphGdiCache(HeapPlace place) : HeapObject(place) {}
    ~GraphGdiCache() override { Empty(); }

    // The entry for the colour and pattern (or style word), with one more
    // reference; a new entry goes to the head. Null when memory is short.
    GraphBrushEntry* GetBrush(COLORREF color, int32_t pattern);
    GraphPenEntry* GetPen(COLORREF color, uint32_t style);
    // Drops one reference; the entry and its GDI object go at zero.
    void Release(GraphBrushEntry* entry);
    void Release(GraphPenEntry* entry);
    // Deletes every entry and its GDI object. References held elsewhere
    // are void from then on: holders compare the generation, which grows.
    void Empty();
    uint32_t generation() const { return generation_; }

    int32_t BrushCount() const;
    int32_t PenCount() const;

private:
    GraphBrushEntry* brushes_ = nullptr;
    GraphPenEntry* pens_ = nullptr;
    uint32_t generation_ = 1;
};
