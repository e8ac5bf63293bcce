// The report's caches of fonts, brushes and pens: one list of each in the
// report instance, shared by every object whose values are equal, with
// reference counts and device handles made on first use. Also the colour
// and background state of a paint, and the codes of hatches and pen styles.
#pragma once

#include "core/units.h"

#include <cstdint>

#include "platform/win/gdi.h"

struct AttrExpr;
struct BackgroundPair;
struct FontRecord;
struct LXInstance;
struct PaintRecord;

// One font: the record it was made from and its handles for the screen,
// the printer and measuring; all in the report's pool.
struct FontCacheEntry {
    FontCacheEntry* next;
    int16_t refCount;
    int16_t isPrivate;  // made for a no-cache request: never found by a search
    HFONT screenFont;
    HFONT printerFont;
    HFONT measureFont;
    LOGFONTW logFont;
    int16_t lineHeight;  // tmHeight + tmExternalLeading
    int16_t charExtra;
};

struct BrushCacheEntry {
    BrushCacheEntry* next;
    uint32_t color;  // the attribute's colour value
    int16_t hatch;   // hatch code 0-5, 6 solid
    int32_t refCount;
    HBRUSH brush;
};

struct PenCacheEntry {
    PenCacheEntry* next;
    int32_t refCount;
    int16_t isPrivate;
    int16_t style;  // pen style code of the attribute
    int16_t width;
    uint32_t color;
    HPEN pen;
};

// The brush and pen attribute groups of the drawn shapes: their values and
// the cache entry they hold.
struct BrushAttributes {
    AttrExpr* color;
    AttrExpr* hatch;
    BrushCacheEntry* entry;
};
struct PenAttributes {
    AttrExpr* style;
    AttrExpr* width;
    AttrExpr* color;
    PenCacheEntry* entry;
};

// Codes of the attributes to GDI values. Hatch: 0 horizontal, 1 diagonal
// up, 2 vertical, 3 cross, 4 diagonal down, 5 diagonal cross; 6 is solid
// and any other code transparent (-1 for both: no hatch). Pen style: 1
// dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 null, 6 inside frame, any
// other solid.
int HatchStyleOfCode(int code);
int PenStyleOfCode(int code);

// Font values to a LOGFONTW for the device context (null: the screen).
// Heights below 0 are points: -MulDiv(points, dpi, 72) at the device's
// vertical resolution (the screen's while a metafile is made), then times
// the zoom and, in print preview, the preview zoom (each / 100, truncated);
// heights above 0 are report units. Answers whether any value is an
// expression (then the record is built for the current row).
bool BuildFontRecord(LXInstance* instance, const FontRecord* font, LOGFONTW* out, HDC dc);

// Selects the font of the record into the paint's device context, making
// and caching it when needed. A measure-only call selects the measuring
// font and answers the font that was selected before (the caller puts it
// back); a drawing call makes the entry the paint's current font and
// answers null. noCache builds a font that no other record shares.
HFONT GetFont(LXInstance* instance, FontRecord* font, PaintRecord* paint, bool measureOnly, bool noCache);
// The font entry of a record (null before the first GetFont).
const FontCacheEntry* FontEntryOf(const FontRecord* font);

void SelectBrush(LXInstance* instance, BrushAttributes* brush, PaintRecord* paint);
void SelectPen(LXInstance* instance, PenAttributes* pen, PaintRecord* paint, bool noCache);
// Background mode and colour of a background pair: mode 1 or a transparent
// colour (bit 0x20000000) draws transparently.
void SetBackground(LXInstance* instance, const BackgroundPair* background, PaintRecord* paint);
// The text colour; on a printer of two colours every colour but white
// prints black unless the report keeps its print colours.
void SetTextColor(LXInstance* instance, uint32_t color, PaintRecord* paint);

// Deletes the cached device handles (keepFonts: the screen and measuring
// fonts stay); the entries stay with their reference counts and the next
// selection makes the handle again.
void FreeGdiCache(LXInstance* instance, bool keepFonts);
// Frees every handle and forgets the lists (the entries go with the pool).
void DestroyGdiCache(LXInstance* instance);

// PrinterScaleX, PrinterScaleY, PrinterScale: core/units.h.
