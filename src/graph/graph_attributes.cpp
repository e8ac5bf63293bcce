/*
 * Keeps the colours and pattern of graph elements and turns them into GDI brushes and pens for
 * drawing. A holder points to an attribute set, shared or its own, and the set owns three colour
 * parts, which borrow brushes and pens from the cache of their display list. A change through a
 * holder first gives it a set of its own, so other users of a shared set are not affected. The
 * select functions put a set's brush and pen into a device context and record the old state, which
 * the matching restore function must put back.
 */
#include "graph/graph_attributes.h"

#include "graph/graph_color.h"
#include "graph/graph_display_list.h"
#include "platform/win/gdi.h"

// ---- GraphColorPart ----

GraphColorPart::GraphColorPart(GraphDisplayList* list, uint32_t color, int32_t pattern)
    : color_(color), resolved_(ResolveSystemColor(color)), pattern_(pattern), pens_(place(), 25),
      monoPens_(place(), 25), list_(list) {}

GraphColorPart::~GraphColorPart() {
    Invalidate();
}

// Must be called before the held entries are used or released. It compares generations and forgets
// pointers into a cache that has been emptied since, so that Invalidate does not release entries
// that no longer exist. Returns null when the part has no display list or the list has no cache.
GraphGdiCache* GraphColorPart::Cache() {
    GraphGdiCache* cache = list_ != nullptr ? list_->cache() : nullptr;
    if (cache == nullptr) return nullptr;
    if (generation_ != cache->generation()) {
        // The cache was emptied: what the part held is gone with it.
        brush_ = nullptr;
        monoBrush_ = nullptr;
        pens_.Clear();
        monoPens_.Clear();
        generation_ = cache->generation();
    }
    return cache;
}

void GraphColorPart::ReleasePens(HeapPtrList& pens) {
    GraphGdiCache* cache = Cache();
    // Positions start at 1, and going down from the last one means that RemoveAt does not shift an
    // entry still to be visited.
    for (int32_t i = pens.count(); i >= 1; --i) {
        if (cache != nullptr) cache->Release(pens.At<GraphPenEntry>(i));
        pens.RemoveAt(i);
    }
}

// Gives the borrowed brushes and pens back and leaves the part empty, so the next GetBrush or
// GetPen fetches them anew. Without a cache the pointers are just dropped.
void GraphColorPart::Invalidate() {
    GraphGdiCache* cache = Cache();
    if (cache != nullptr) {
        cache->Release(brush_);
        cache->Release(monoBrush_);
    }
    brush_ = nullptr;
    monoBrush_ = nullptr;
    ReleasePens(pens_);
    ReleasePens(monoPens_);
}

// Resolves the colour again on each call, so a changed system colour is noticed here and the
// brushes and pens made for the old one are given up. Code that uses a cached brush or coloured
// pen has to call this first.
uint32_t GraphColorPart::GetColor() {
    const uint32_t resolved = ResolveSystemColor(color_);
    if (resolved != resolved_) {
        resolved_ = resolved;
        Invalidate();
    }
    // A colour that names a system colour by index keeps its index.
    if ((color_ & graphColorSystem) == 0 || (color_ & 0xD6000000u) != 0) color_ = resolved;
    return resolved;
}

// Returns 1 when nothing changes and 0 when the colour is replaced. The comparison is between
// resolved colours, so a system colour that currently equals the part's colour counts as no
// change.
int GraphColorPart::SetColor(uint32_t color) {
    const uint32_t resolved = ResolveSystemColor(color);
    if (resolved == GetColor()) return 1;
    color_ = color;
    resolved_ = resolved;
    Invalidate();
    return 0;
}

void GraphColorPart::SetPattern(int32_t pattern) {
    if (pattern == pattern_) return;
    pattern_ = pattern;
    Invalidate();
}

HBRUSH GraphColorPart::GetBrush(bool monochrome) {
    // Comes before the test of brush_, because it may drop a brush made for an outdated colour.
    const uint32_t color = GetColor();
    GraphGdiCache* cache = Cache();
    if (cache == nullptr) return nullptr;
    if (!monochrome) {
        // The mask strips the flag bits in the top byte, leaving the plain RGB value for the
        // cache.
        if (brush_ == nullptr) brush_ = cache->GetBrush(color & 0x00FFFFFFu, pattern_);
        return brush_ != nullptr ? brush_->brush : nullptr;
    }
    if (monoBrush_ == nullptr) {
        // On a monochrome device, transparent and white both become white with pattern 0. Other
        // colours become black with the part's pattern or, when that is 0, a hatch chosen from the
        // colour: 0x000000FF with pattern 0 asks for black with HatchForColor(0x000000FF).
        if ((color & graphColorTransparent) != 0 || (color & 0x00FFFFFFu) == 0xFFFFFFu) {
            monoBrush_ = cache->GetBrush(0xFFFFFF, 0);
        } else {
            monoBrush_ = cache->GetBrush(0x000000, pattern_ != 0 ? pattern_ : HatchForColor(color));
        }
    }
    return monoBrush_ != nullptr ? monoBrush_->brush : nullptr;
}

// Keeps one entry for each style asked for, in separate lists for monochrome and colour. Matching
// on the style alone is enough: monochrome pens are all black, and a colour change empties both
// lists through Invalidate.
HPEN GraphColorPart::GetPen(uint32_t style, bool monochrome) {
    const uint32_t color = monochrome ? 0 : GetColor() & 0x00FFFFFFu;
    GraphGdiCache* cache = Cache();
    if (cache == nullptr) return nullptr;
    HeapPtrList& pens = monochrome ? monoPens_ : pens_;
    for (int32_t i = pens.count(); i >= 1; --i) {
        GraphPenEntry* e = pens.At<GraphPenEntry>(i);
        if (e != nullptr && e->style == style) return e->pen;
    }
    GraphPenEntry* e = cache->GetPen(color, style);
    if (e == nullptr) return nullptr;
    // An entry that cannot be kept in the list would not be released by ReleasePens later, so it
    // goes back to the cache at once and the caller gets no pen.
    if (pens.Insert(e, 0) <= 0) {
        cache->Release(e);
        return nullptr;
    }
    return e->pen;
}

// ---- GraphAttributeSet ----

GraphAttributeSet::GraphAttributeSet(GraphDisplayList* list, uint32_t color, uint32_t backColor,
                                     uint32_t shadeColor, int32_t pattern)
    : pattern_(pattern), list_(list) {
    // Runs after pattern_ and list_ are set, because the parts are built from both.
    MakeParts(color, backColor, shadeColor);
}

GraphAttributeSet::GraphAttributeSet(const GraphAttributeSet& source)
    : GraphAttributeSet(source, source.list_) {}

// Copies the colours into new parts tied to the given list, so the copy takes its brushes and pens
// from that list's cache and shares no part with the source. A missing source part is copied as
// colour 0.
GraphAttributeSet::GraphAttributeSet(const GraphAttributeSet& source, GraphDisplayList* list)
    : HeapObject(source), pattern_(source.pattern_), list_(list) {
    MakeParts(source.color_ != nullptr ? source.color_->GetColor() : 0,
              source.back_ != nullptr ? source.back_->GetColor() : 0,
              source.shade_ != nullptr ? source.shade_->GetColor() : 0);
}

void GraphAttributeSet::MakeParts(uint32_t color, uint32_t backColor, uint32_t shadeColor) {
    color_ = HeapNewLike<GraphColorPart>(this, list_, color, pattern_);
    back_ = HeapNewLike<GraphColorPart>(this, list_, backColor, pattern_);
    shade_ = HeapNewLike<GraphColorPart>(this, list_, shadeColor, pattern_);
}

GraphAttributeSet::~GraphAttributeSet() {
    HeapDelete(color_);
    HeapDelete(back_);
    HeapDelete(shade_);
}

// Returns null for a kind outside the three, and also when the part itself could not be made, so
// callers test the result.
GraphColorPart* GraphAttributeSet::Part(int fillKind) const {
    switch (fillKind) {
    case graphFillColor: return color_;
    case graphFillBack: return back_;
    case graphFillShade: return shade_;
    default: return nullptr;
    }
}

// Returns 1 when the pattern is already set and 0 after a change. The set and its parts each keep
// the pattern, so both have to be updated together.
int GraphAttributeSet::SetPattern(int32_t pattern) {
    if (pattern == pattern_) return 1;
    pattern_ = pattern;
    for (GraphColorPart* part : {color_, back_, shade_}) {
        if (part != nullptr) part->SetPattern(pattern);
    }
    return 0;
}

// ---- GraphAttributeHolder ----

GraphAttributeHolder::GraphAttributeHolder(GraphAttributeSet* shared)
    : list_(shared != nullptr ? shared->displayList() : nullptr), set_(shared) {}

GraphAttributeHolder::GraphAttributeHolder(const GraphAttributeHolder& other)
    : HeapObject(other), list_(other.list_) {
    // An owned set is duplicated, because two holders owning one set would both delete it; a
    // borrowed set is simply shared. The element chain is not copied. If the duplicate cannot be
    // made, the new holder is left without a set.
    if (other.ownsSet_ != 0 && other.set_ != nullptr) {
        set_ = HeapNewLike<GraphAttributeSet>(this, *other.set_);
        ownsSet_ = set_ != nullptr ? 1 : 0;
    } else {
        set_ = other.set_;
    }
}

// Like the plain copy, but for use with another set: an owned set is duplicated for the target's
// display list, while a borrowed one is replaced by the target itself.
GraphAttributeHolder::GraphAttributeHolder(const GraphAttributeHolder& other, GraphAttributeSet* target)
    : HeapObject(other), list_(target != nullptr ? target->displayList() : other.list_) {
    if (other.ownsSet_ != 0 && other.set_ != nullptr) {
        set_ = HeapNewLike<GraphAttributeSet>(this, *other.set_, list_);
        ownsSet_ = set_ != nullptr ? 1 : 0;
    } else {
        set_ = target;
    }
}

GraphAttributeHolder::~GraphAttributeHolder() {
    if (releaseOnDestroy_ != 0) Release();
}

void GraphAttributeHolder::UseSet(GraphAttributeSet* set, bool owned) {
    // Passing the set already held must not delete it; then only the ownership flag changes.
    if (ownsSet_ != 0 && set_ != set) HeapDelete(set_);
    set_ = set;
    ownsSet_ = owned && set != nullptr ? 1 : 0;
    if (set != nullptr) list_ = set->displayList();
}

// Moves the holder to another display list. A set belongs to the list it was made for, so one from
// a different list is replaced by an owned copy, even if it was borrowed before. When the copy
// cannot be made, the old set stays in place.
void GraphAttributeHolder::Rehome(GraphDisplayList* list) {
    list_ = list;
    if (set_ == nullptr || set_->displayList() == list) return;
    GraphAttributeSet* copy = HeapNewLike<GraphAttributeSet>(this, *set_, list);
    if (copy == nullptr) return;
    if (ownsSet_ != 0) HeapDelete(set_);
    set_ = copy;
    ownsSet_ = 1;
}

// Takes over the values of a set, not the set itself. A holder without its own set gets a private
// copy; one that owns a set has the colours and pattern written into it. Returns -1 only when the
// copy cannot be made, and 0 otherwise, also for a null set.
int GraphAttributeHolder::ApplyAttributes(GraphAttributeSet* set) {
    if (set == nullptr) return 0;
    if (ownsSet_ == 0) {
        GraphAttributeSet* copy = HeapNewLike<GraphAttributeSet>(this, *set, list_ != nullptr ? list_ : set->displayList());
        if (copy == nullptr) return -1;
        set_ = copy;
        ownsSet_ = 1;
        return 0;
    }
    if (set == set_) return 0;
    for (int kind = graphFillColor; kind <= graphFillShade; ++kind) {
        GraphColorPart* from = set->Part(kind);
        GraphColorPart* to = set_->Part(kind);
        if (from != nullptr && to != nullptr) to->SetColor(from->GetColor());
    }
    set_->SetPattern(set->pattern());
    return 0;
}

int GraphAttributeHolder::SetPartColor(int fillKind, uint32_t color) {
    if (set_ == nullptr) return -1;
    // Applying the holder's current set to itself makes a private copy if the set is shared, and
    // does nothing if it is owned. The part must be fetched afterwards, since set_ may now point
    // to the copy. Without this step, the new colour would show in every holder sharing the set.
    if (ApplyAttributes(set_) < 0) return -1;
    GraphColorPart* part = set_->Part(fillKind);
    return part != nullptr ? part->SetColor(color) : -1;
}

int GraphAttributeHolder::SetColor(uint32_t color) {
    return SetPartColor(graphFillColor, color);
}

int GraphAttributeHolder::SetBackColor(uint32_t color) {
    return SetPartColor(graphFillBack, color);
}

int GraphAttributeHolder::SetShadeColor(uint32_t color) {
    return SetPartColor(graphFillShade, color);
}

int GraphAttributeHolder::SetPattern(int32_t pattern) {
    if (set_ == nullptr) return -1;
    if (ApplyAttributes(set_) < 0) return -1;
    return set_->SetPattern(pattern);
}

namespace {

// Gives 0 when the set or part is missing, which a caller cannot tell from black.
uint32_t PartColor(GraphAttributeSet* set, int kind) {
    GraphColorPart* part = set != nullptr ? set->Part(kind) : nullptr;
    return part != nullptr ? part->GetColor() : 0;
}

}  // namespace

uint32_t GraphAttributeHolder::Color() const {
    return PartColor(set_, graphFillColor);
}

uint32_t GraphAttributeHolder::BackColor() const {
    return PartColor(set_, graphFillBack);
}

uint32_t GraphAttributeHolder::ShadeColor() const {
    return PartColor(set_, graphFillShade);
}

void GraphAttributeHolder::Release() {
    // A borrowed set is only forgotten, since its owner deletes it.
    if (ownsSet_ != 0) HeapDelete(set_);
    set_ = nullptr;
    ownsSet_ = 0;
    // Each element unlinks itself from the chain as it goes.
    while (elements_ != nullptr) {
        GraphElement* e = elements_;
        HeapDelete(e);
        if (elements_ == e) elements_ = e->holderNext();
    }
    lastElement_ = nullptr;
}

// An element is in the chain when it is its head or has one before it.
bool GraphAttributeHolder::Holds(const GraphElement* element) const {
    return element->holder() == this && (elements_ == element || element->holderPrevious() != nullptr);
}

// Adds at the end and returns 0, or returns 1 if the element is already in the chain. The
// element's holder() is not set here, yet Holds relies on it, so it must name this holder for
// RemoveElement to find the element. Appending C to A and B gives C the links (B, null) and B the
// links (A, C).
int GraphAttributeHolder::AppendElement(GraphElement* element) {
    if (element == nullptr) return 0;
    if (Holds(element)) return 1;
    element->SetHolderLinks(lastElement_, nullptr);
    if (lastElement_ != nullptr) {
        lastElement_->SetHolderLinks(lastElement_->holderPrevious(), element);
    } else {
        elements_ = element;
    }
    lastElement_ = element;
    return 0;
}

// Joins the neighbours and moves the head or tail when the element was at an end. Removing B from
// A, B, C makes C follow A and A precede C. Returns 1 for a null element or one not in the chain.
int GraphAttributeHolder::RemoveElement(GraphElement* element) {
    if (element == nullptr || !Holds(element)) return 1;
    GraphElement* previous = element->holderPrevious();
    GraphElement* next = element->holderNext();
    if (previous != nullptr) {
        previous->SetHolderLinks(previous->holderPrevious(), next);
    } else {
        elements_ = next;
    }
    if (next != nullptr) {
        next->SetHolderLinks(previous, next->holderNext());
    } else {
        lastElement_ = previous;
    }
    // Clearing the links makes Holds answer false from now on, so the element can be appended
    // again.
    element->SetHolderLinks(nullptr, nullptr);
    return 0;
}

GraphElement* GraphAttributeHolder::FindElement(int code) const {
    for (GraphElement* e = elements_; e != nullptr; e = e->holderNext()) {
        // Code 51 is not compared directly: such an element is found under the holder's own
        // ObjectType(). The first match in chain order wins.
        const int registered = e->code() == 51 ? ObjectType() : e->code();
        if (registered == code) return e;
    }
    return nullptr;
}

// ---- drawing attributes ----

bool IsMonochromeDevice(HDC dc) {
    if (dc == nullptr) return false;
    const int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    // One bit in total gives 1, two bits give 2 and 24 bits give 8,388,608. A depth outside 1 to
    // 32 gives the largest value, so it cannot count as monochrome.
    const unsigned colors = bits >= 1 && bits <= 32 ? (1u << (bits - 1)) : 0xFFFFFFFFu;
    // NUMCOLORS is -1 on devices deeper than 8 bits; as unsigned it becomes huge and fails the
    // test.
    return colors <= 2 && unsigned(GetDeviceCaps(dc, NUMCOLORS)) <= 2;
}

namespace {

GraphAttributeSet* SetOf(const GraphAttributeHolder* holder, GraphAttributeSet* set) {
    return set != nullptr ? set : holder != nullptr ? holder->set() : nullptr;
}

HBRUSH BrushOf(GraphAttributeSet* set, int kind, bool mono) {
    GraphColorPart* part = set != nullptr ? set->Part(kind) : nullptr;
    return part != nullptr ? part->GetBrush(mono) : nullptr;
}

}  // namespace

// Prepares dc for filling with one of the three parts; an explicit set takes precedence over the
// holder's. Returns -1 for an unknown kind and 0 otherwise, even without a set. The state is
// filled before these checks, so RestoreFillAttributes can follow every result.
int SelectFillAttributes(const GraphAttributeHolder* holder, HDC reference, HDC dc, GraphPaintState* state,
                         int fillKind, GraphAttributeSet* set) {
    *state = {};
    state->backColor = GetBkColor(reference != nullptr ? reference : dc);
    state->backMode = SetBkMode(dc, OPAQUE);
    if (fillKind < graphFillColor || fillKind > graphFillShade) return -1;
    set = SetOf(holder, set);
    if (set == nullptr) return 0;
    const bool mono = IsMonochromeDevice(reference != nullptr ? reference : dc);
    const bool patterned = set->pattern() != 0;
    HBRUSH brush = nullptr;
    if (mono) {
        int kind = fillKind == graphFillBack ? graphFillBack
                   : patterned             ? graphFillBack
                   : fillKind == graphFillColor ? graphFillColor
                                                : graphFillShade;
        brush = BrushOf(set, kind, true);
        SetBkColor(dc, 0xFFFFFF);
    } else if (fillKind == graphFillColor) {
        brush = BrushOf(set, patterned ? graphFillBack : graphFillColor, false);
        // With a pattern, the brush comes from the back part and the chosen part supplies the
        // background colour, which GDI uses for the gaps of a hatch brush in OPAQUE mode. A shade
        // fill with shade 0xC0C0C0, back 0 and pattern 3 selects brush colour 0, pattern 3, over
        // background 0xC0C0C0.
        if (patterned) SetBkColor(dc, set->color()->GetColor() & 0x00FFFFFFu);
    } else if (fillKind == graphFillBack) {
        brush = BrushOf(set, graphFillBack, false);
        if (patterned) SetBkColor(dc, set->back()->GetColor() & 0x00FFFFFFu);
    } else {
        brush = BrushOf(set, patterned ? graphFillBack : graphFillShade, false);
        if (patterned) SetBkColor(dc, set->shade()->GetColor() & 0x00FFFFFFu);
    }
    if (brush != nullptr) state->oldBrush = SelectObject(dc, brush);
    // The outline uses the back part's pen, whichever part fills the shape.
    HPEN pen = set->back() != nullptr ? set->back()->GetPen(0, mono) : nullptr;
    if (pen != nullptr) state->oldPen = SelectObject(dc, pen);
    return 0;
}

// Call once for each select. The old brush and pen go back first, because GDI objects must not be
// deleted while selected, and the state is then cleared; a second call would set the background
// colour to 0.
void RestoreFillAttributes(HDC dc, GraphPaintState* state) {
    if (state->oldBrush != nullptr) SelectObject(dc, state->oldBrush);
    if (state->oldPen != nullptr) SelectObject(dc, state->oldPen);
    SetBkColor(dc, state->backColor);
    if (state->backMode != 0) SetBkMode(dc, state->backMode);
    *state = {};
}

int SelectLineAttributes(const GraphAttributeHolder* holder, HDC reference, HDC dc, GraphPaintState* state,
                         int fillKind, uint32_t style, GraphAttributeSet* set) {
    *state = {};
    state->backColor = GetBkColor(reference != nullptr ? reference : dc);
    // In TRANSPARENT mode, the gaps of a broken line leave what lies beneath visible.
    state->backMode = SetBkMode(dc, TRANSPARENT);
    if (fillKind < graphFillColor || fillKind > graphFillShade) return -1;
    set = SetOf(holder, set);
    GraphColorPart* part = set != nullptr ? set->Part(fillKind) : nullptr;
    // Without a set or part, the pen already in dc stays selected and the result is still 0.
    if (part == nullptr) return 0;
    HPEN pen = part->GetPen(style, IsMonochromeDevice(reference != nullptr ? reference : dc));
    if (pen != nullptr) state->oldPen = SelectObject(dc, pen);
    return 0;
}

void RestoreLineAttributes(HDC dc, GraphPaintState* state) {
    if (state->oldPen != nullptr) SelectObject(dc, state->oldPen);
    SetBkColor(dc, state->backColor);
    if (state->backMode != 0) SetBkMode(dc, state->backMode);
    *state = {};
}

// Fills with the back part and, if asked, frames with the colour part. The right and bottom edges
// are exclusive: x 10 and width 5 cover pixels 10 to 14. The result is FillRect's, or 0 when
// nothing was filled; the frame does not affect it.
int GraphFillRect(GraphAttributeSet* set, HDC dc, int x, int y, int width, int height, bool frame) {
    if (set == nullptr || dc == nullptr) return 0;
    const bool mono = IsMonochromeDevice(dc);
    const RECT rc{x, y, x + width, y + height};
    int result = 0;
    if (HBRUSH brush = BrushOf(set, graphFillBack, mono)) result = FillRect(dc, &rc, brush);
    if (frame) {
        if (HBRUSH brush = BrushOf(set, graphFillColor, mono)) FrameRect(dc, &rc, brush);
    }
    return result;
}

int GraphFillBackground(GraphAttributeSet* set, HDC dc, int width, int height, bool frame) {
    return GraphFillRect(set, dc, 0, 0, width, height, frame);
}
