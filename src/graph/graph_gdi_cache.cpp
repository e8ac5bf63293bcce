/*
 * Keeps two doubly linked lists, one of brushes and one of pens, and finds entries by walking them
 * from the head. Both getters go through one lookup that either adds a reference or builds an
 * entry, and both releases unlink an entry before its block is freed. Emptying ignores the
 * reference counts, so an entry pointer obtained earlier must not be released afterwards.
 */
#include "graph/graph_gdi_cache.h"

#include "platform/win/gdi.h"

namespace {

template <class Entry>
void Unlink(Entry*& head, Entry* entry) {
    if (entry->previous != nullptr) entry->previous->next = entry->next;
    else head = entry->next;
    if (entry->next != nullptr) entry->next->previous = entry->previous;
}

template <class Entry>
int32_t CountOf(const Entry* head) {
    int32_t n = 0;
    for (; head != nullptr; head = head->next) ++n;
    return n;
}

}  // namespace

namespace {

// The entry the test finds (one more reference), or a new one made at the
// head of the list; null when memory is short.
template <class Entry, class Matches, class Make>
Entry* Lookup(const HeapObject* cache, Entry*& head, Matches matches, Make make) {
    for (Entry* e = head; e != nullptr; e = e->next) {
        if (matches(*e)) {
            ++e->references;
            return e;
        }
    }
    auto* e = static_cast<Entry*>(cache->AllocZeroed(sizeof(Entry)));
    if (e == nullptr) return nullptr;
    e->references = 1;
    // The entry is listed whether or not its GDI object could be made; later lookups of the same
    // key then return the same null handle.
    make(*e);
    e->next = head;
    if (head != nullptr) head->previous = e;
    head = e;
    return e;
}

}  // namespace

GraphBrushEntry* GraphGdiCache::GetBrush(COLORREF color, int32_t pattern) {
    // The top byte is dropped before the comparison, so 0x02112233 and 0x00112233 share one entry.
    color &= 0x00FFFFFFu;
    return Lookup(
        this, brushes_, [&](const GraphBrushEntry& e) { return e.color == color && e.pattern == pattern; },
        [&](GraphBrushEntry& e) {
            e.color = color;
            e.pattern = pattern;
            // Pattern 0 is taken by solid, so hatch styles are shifted by one: pattern 1 gives
            // hatch style 0.
            e.brush = pattern == 0 ? CreateSolidBrush(color) : CreateHatchBrush(pattern - 1, color);
        });
}

GraphPenEntry* GraphGdiCache::GetPen(COLORREF color, uint32_t style) {
    color &= 0x00FFFFFFu;
    return Lookup(
        this, pens_, [&](const GraphPenEntry& e) { return e.color == color && e.style == style; },
        [&](GraphPenEntry& e) {
            e.color = color;
            e.style = style;
            // The low byte is the pen style and the next 16 bits a signed width: 0x0302 gives
            // style 2, width 3.
            e.pen = CreatePen(int(style & 0xFF), int(int16_t(uint16_t(style >> 8))), color);
        });
}

void GraphGdiCache::Release(GraphBrushEntry* entry) {
    if (entry == nullptr || --entry->references > 0) return;
    Unlink(brushes_, entry);
    if (entry->brush != nullptr) DeleteObject(entry->brush);
    FreeBlock(entry);
}

void GraphGdiCache::Release(GraphPenEntry* entry) {
    if (entry == nullptr || --entry->references > 0) return;
    Unlink(pens_, entry);
    if (entry->pen != nullptr) DeleteObject(entry->pen);
    FreeBlock(entry);
}

void GraphGdiCache::Empty() {
    // The number moves even when both lists are already empty.
    ++generation_;
    while (brushes_ != nullptr) {
        GraphBrushEntry* e = brushes_;
        brushes_ = e->next;
        if (e->brush != nullptr) DeleteObject(e->brush);
        FreeBlock(e);
    }
    while (pens_ != nullptr) {
        GraphPenEntry* e = pens_;
        pens_ = e->next;
        if (e->pen != nullptr) DeleteObject(e->pen);
        FreeBlock(e);
    }
}

int32_t GraphGdiCache::BrushCount() const {
    return CountOf(brushes_);
}

int32_t GraphGdiCache::PenCount() const {
    return CountOf(pens_);
}
