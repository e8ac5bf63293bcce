// The symbol bitmaps of a chart: each display list keeps the bitmaps its
// series and points use in a cache shared by reference count (a holder per
// series or point that shows a symbol), and draws a symbol stretched to its
// size in the colour of its series or point. A name that is none of the
// engine's symbol pictures is a picture file, found as the report's other
// pictures are (the picture folders), and drawn in its own colours.
#pragma once

#include <cstdint>

#include "graph/graph_heap.h"
#include "graph/graph_shapes.h"
#include "platform/shr/image_cache.h"
#include "platform/win/gdi.h"

// One cached bitmap: in the cache list from its first use until the last
// holder lets it go (or the chart is destroyed).
class SymbolBitmap : public HeapObject, public GraphSymbolObject {
public:
    SymbolBitmap(SymbolBitmap** head, const char16_t* name);
    ~SymbolBitmap() override;

    void Draw(HDC reference, HDC dc, int centreX, int centreY, int width, int height, COLORREF color) override;

    const char16_t* name() const { return name_.text(); }
    int32_t references() const { return references_; }
    HBITMAP bitmap() const { return bitmap_; }
    // The picture of a file, or null for one of the engine's symbols.
    shImageHandle picture() const { return picture_; }
    SymbolBitmap* next() const { return next_; }

private:
    friend SymbolBitmap* SymbolBitmapGet(SymbolBitmap** head, const char16_t* name, const HeapObject* owner);
    friend void SymbolBitmapRelease(SymbolBitmap* entry);
    friend void SymbolBitmapFreeAll(SymbolBitmap** head);

    SymbolBitmap* next_ = nullptr;
    SymbolBitmap* previous_ = nullptr;
    int32_t references_ = 1;
    SymbolBitmap** head_;
    HBITMAP bitmap_ = nullptr;
    shImageHandle picture_ = nullptr;
    BITMAP description_{};
    HeapString name_{place()};
};

// The cached entry of the name with one more reference, else a new entry
// (placed like owner) at the front of the list; null when the picture does
// not load.
SymbolBitmap* SymbolBitmapGet(SymbolBitmap** head, const char16_t* name, const HeapObject* owner);
// One reference less; the entry is destroyed with its last one.
void SymbolBitmapRelease(SymbolBitmap* entry);
// Deletes the bitmaps of every entry and empties the list (the chart's
// tear-down; the blocks go with the chart's owner).
void SymbolBitmapFreeAll(SymbolBitmap** head);

// Draws the bitmap stretched to width x height centred on the point in the
// colour (-1: the reference context's text colour): a monochrome bitmap
// cut out with AND, then filled with OR (AND alone on a monochrome device);
// a colour bitmap with its colour 0 replaced by the colour. 0.
int SymbolBitmapDraw(HBITMAP bitmap, HDC reference, HDC target, int centreX, int centreY, int width, int height,
                     COLORREF color);

// What a series or point refers to its symbol bitmap through.
class SymbolBitmapHolder : public HeapObject {
public:
    SymbolBitmapHolder(SymbolBitmap** head, const char16_t* name);
    ~SymbolBitmapHolder() override;
    SymbolBitmap* entry() const { return entry_; }

private:
    friend int SymbolBitmapHolderSet(SymbolBitmapHolder* holder, SymbolBitmap** head, const char16_t* name);
    SymbolBitmap* entry_;
};

// Refers to another bitmap: 0, or -1 when it does not load (the old one
// kept).
int SymbolBitmapHolderSet(SymbolBitmapHolder* holder, SymbolBitmap** head, const char16_t* name);
// The name of the held bitmap, or null.
const char16_t* SymbolBitmapHolderName(const SymbolBitmapHolder* holder);
