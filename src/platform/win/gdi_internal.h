// Private to the drawing services: the object table and the records behind
// the handles. Not for callers outside src/platform/win.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/gdi.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace lv::gdi {

// A set of pixels as y-x banded rectangles: sorted by top, then left; rectangles
// of one band share top and bottom and never touch or overlap.
struct Region {
    std::vector<RECT> rects;

    static Region fromRect(const RECT& rc);
    bool empty() const { return rects.empty(); }
    RECT box() const;
    int complexity() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
    bool contains(int x, int y) const;
    bool intersects(const RECT& rc) const;
    void offset(int dx, int dy);
    static Region combine(const Region& a, const Region& b, int mode);
    // Builds the region of the pixels whose centres lie in each row's spans.
    static Region fromSpans(int top, const std::vector<std::pair<int, int>>& spans);
};

struct GdiObject {
    explicit GdiObject(DWORD t) : type(t) {}
    virtual ~GdiObject() = default;
    DWORD type;
    bool stock = false;
    int selected = 0;  // number of DCs holding it selected
    bool deletePending = false;
};

struct PenObj : GdiObject {
    PenObj() : GdiObject(OBJ_PEN) {}
    int style = PS_SOLID;  // full style, including type, cap and join bits
    int width = 0;         // logical width; 0 is one device pixel
    COLORREF color = 0;
    bool dcPen = false;  // the DC_PEN stock pen: colour from the DC
    int styleBase() const { return style & PS_STYLE_MASK; }
};

struct BitmapObj;

struct BrushObj : GdiObject {
    BrushObj() : GdiObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool dcBrush = false;
    std::shared_ptr<BitmapObj> pattern;  // own copy of the pattern bitmap
};

struct FontFace;  // a loaded face with its metrics (font.cpp)

struct FontObj : GdiObject {
    FontObj() : GdiObject(OBJ_FONT) {}
    LOGFONTW lf{};
};

struct BitmapObj : GdiObject {
    BitmapObj() : GdiObject(OBJ_BITMAP) {}
    ~BitmapObj() override;
    cairo_surface_t* surface = nullptr;  // RGB24 pixels, x8r8g8b8 top-down
    int width = 0, height = 0;
    int bpp = 32;           // the depth the caller asked for
    bool mono = false;      // a 1-bit bitmap: pixels black or white
    bool flipped = false;   // pixel rows bottom-up (a bottom-up 32-bit DIB section)
    bool dib = false;       // made by CreateDIBSection
    void* dibBits = nullptr;  // the caller-visible bits of a DIB section
    std::vector<unsigned char> ownBits;
    BITMAPINFOHEADER bih{};
    std::vector<RGBQUAD> colors;
    HDC selectedIn = nullptr;
};

struct RegionObj : GdiObject {
    RegionObj() : GdiObject(OBJ_REGION) {}
    Region rgn;
};

// Resolved drawing state, as recorded for tests.
struct RecordedOp {
    std::string name;             // e.g. "LineTo", "Rectangle", "ExtTextOutW"
    std::vector<int> args;        // device coordinates and numeric arguments
    std::u16string text;          // text of text calls
    int penStyle = PS_NULL, penWidth = 0;
    COLORREF penColor = 0;
    UINT brushStyle = BS_NULL;
    COLORREF brushColor = 0;
    int brushHatch = 0;
    std::u16string fontFace;
    int fontHeight = 0, fontWeight = 0;
    COLORREF textColor = 0, bkColor = 0;
    int bkMode = 0, rop2 = 0;
    RECT clip{};
    bool clipped = false;
};

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = 0;
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0}, vpOrg{0, 0};
    SIZE winExt{1, 1}, vpExt{1, 1};
    POINT cur{0, 0};
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int arcDir = AD_COUNTERCLOCKWISE;
    int graphicsMode = GM_COMPATIBLE;
    int charExtra = 0;
    POINT brushOrg{0, 0};
    bool hasClip = false;
    Region clip;  // device coordinates
};

enum class DcKind { Surface, Memory, Screen, Printer, Recording, Info };

struct PrinterJob;  // printer.cpp
struct PrinterJobDeleter {
    void operator()(PrinterJob* j) const;
};

struct DcObj : GdiObject {
    // visible: the part of the device area the owner lets the DC draw on (a
    // window's client area); the clip region narrows it further.
    explicit DcObj(DcKind k) : GdiObject(k == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind(k) {}
    ~DcObj() override;
    DcKind kind;
    cairo_surface_t* surface = nullptr;  // pixels or pages drawn on (not owned for memory DCs)
    cairo_t* cr = nullptr;               // cached context over surface
    bool vector = false;                 // printer surfaces: stroke, don't rasterise
    bool flipped = false;                // surface rows are bottom-up
    POINT origin{0, 0};                  // device (0,0) on the surface
    int width = 0, height = 0;           // the device area
    int dpiX = 96, dpiY = 96;
    bool printerLike = false;  // a memory DC made compatible with a printer
    bool hasVisible = false;
    Region visible;  // device coordinates
    HWND hwnd = nullptr;
    DcState st;
    std::vector<DcState> saved;
    bool recording = false;
    bool recordRuns = false;  // also record the font runs of shaped text
    bool recordTextRuns = false;  // also record every text run as drawn (TextRun)
    std::vector<RecordedOp> ops;
    std::unique_ptr<PrinterJob, PrinterJobDeleter> job;
    int printerIndex = -1;
};

// Handle table.
HGDIOBJ addObject(GdiObject* obj);  // takes ownership
GdiObject* lookup(HGDIOBJ h);
template <class T> T* lookupAs(HGDIOBJ h, DWORD type) {
    GdiObject* o = lookup(h);
    return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
DcObj* lookupDc(HDC h);
void removeObject(HGDIOBJ h);  // deletes the object
void ensureStock();
void registerDc(DcObj* dc);
void unregisterDc(DcObj* dc);
// What the DCs hold selected (their pens, brushes, fonts and bitmaps, saved
// states included, and which DC a bitmap is selected in) is read across
// threads: DeleteObject asks every DC whether it holds the object. Every
// change of it in a registered DC is made under this lock.
std::recursive_mutex& selectionLock();
void releasePending(HGDIOBJ h);
int selectClip(DcObj* dc, const Region* rgn, int mode);

PenObj* penOf(DcObj* dc);
BrushObj* brushOf(DcObj* dc);
FontObj* fontOf(DcObj* dc);
COLORREF penColorOf(DcObj* dc, const PenObj* p);
COLORREF brushColorOf(DcObj* dc, const BrushObj* b);

// DC helpers (dc.cpp).
void resetState(DcObj* dc);
POINT toDevice(const DcObj* dc, int x, int y);
double scaleX(const DcObj* dc);  // device units per logical unit
double scaleY(const DcObj* dc);
int deviceLen(const DcObj* dc, int len, bool vertical);
// Context set up for drawing in device coordinates with the DC's clip (null if
// the DC has nothing to draw on).
cairo_t* beginDraw(DcObj* dc);
// The effective clip (DC clip and the device area) in device coordinates.
Region effectiveClip(const DcObj* dc);
void selectSurface(DcObj* dc, cairo_surface_t* s, int w, int h, bool flipped);
void record(DcObj* dc, const char* name, std::initializer_list<int> args,
            const std::u16string& text = {});

// Pixel access to image-backed DCs: returns false when the DC has no pixels.
struct Pixels {
    unsigned char* data = nullptr;
    int stride = 0, width = 0, height = 0;
    bool flipped = false;
    uint32_t* row(int y) const {
        return reinterpret_cast<uint32_t*>(data + size_t(flipped ? height - 1 - y : y) * stride);
    }
};
bool beginPixels(DcObj* dc, Pixels& px);  // flushes cairo; px in surface coordinates
void endPixels(DcObj* dc);                // marks the surface dirty

// Brushes as cairo sources (dc_draw.cpp).
cairo_pattern_t* brushPattern(DcObj* dc, BrushObj* b);
void setColor(cairo_t* cr, COLORREF c);

// Pixel raster operation of a rectangle (raster.cpp): dst = rop(pattern, src, dst).
// srcPx may be null when the rop does not use the source.
bool ropRect(DcObj* dc, const RECT& devRect, DWORD rop, const uint32_t* srcPx, int srcStride,
             BrushObj* brush);
// A binary raster operation on one pixel (pen p, destination d).
uint32_t rop2Pixel(int rop2, uint32_t p, uint32_t d);
// Applies a binary rop with a colour where the mask (A8, device-sized box) is set.
void rop2Mask(DcObj* dc, cairo_surface_t* mask, int mx, int my, COLORREF color, int rop2);

// Bitmaps (bitmap.cpp).
BitmapObj* newBitmap(int w, int h, int bpp);
HBITMAP stockBitmap();
void dibSyncIn(BitmapObj* bm);
void dibSyncOut(BitmapObj* bm);
cairo_surface_t* surfaceFromDib(const BITMAPINFO* bmi, const void* bits, UINT usage);

// Fonts (font.cpp).
struct FontMetrics {
    int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0, weight = 400;
    double emPixels = 0;
    int underlinePos = 0, underlineThickness = 1, strikePos = 0;
    bool fixedPitch = false;
};
struct ResolvedFont;
const ResolvedFont* resolveFont(DcObj* dc);
const FontMetrics& metricsOf(const ResolvedFont* f);
int advanceOf(const ResolvedFont* f, char32_t ch);
cairo_font_face_t* cairoFaceOf(const ResolvedFont* f);
unsigned glyphOf(const ResolvedFont* f, char32_t ch);
std::u16string familyOf(const ResolvedFont* f);
// The advance of each UTF-16 unit of text (with character extra), in
// device pixels, as drawGlyphs draws it: a run that is shaped measures as
// shaped; the second unit of a surrogate pair advances 0.
std::vector<int> textAdvances(DcObj* dc, const ResolvedFont* f, const char16_t* s, int n);
// Width of text (with character extra), in device pixels.
int textWidth(DcObj* dc, const ResolvedFont* f, const char16_t* s, int n);
// Draws text at a device point (baseline origin) with per-character device advances.
void drawGlyphs(DcObj* dc, const ResolvedFont* f, double x, double y, const char16_t* s, int n,
                const int* advances, double angle);

// Printers (printer.cpp).
// Ends the document (abort: drops it; its file keeps what it held): true
// when the document is complete and its file in place.
bool printerFinish(DcObj* dc, bool abort);
// Held while glyphs are drawn onto a document's page and while a document
// page or file is written: the documents of several threads share cairo's
// font data (its faces and glyph caches), which cairo does not order between
// a page's writing and another page's glyphs.
std::mutex& documentFontLock();
struct PrinterJobView {
    int physWidth = 0, physHeight = 0, offsetX = 0, offsetY = 0;
    bool color = true;
};
PrinterJobView printerView(const DcObj* dc);

}  // namespace lv::gdi

HDC lvDcCreateForSurfaceRecording(cairo_surface_t* surface);
