// The drawing services: device contexts, pens, brushes, fonts, bitmaps,
// regions, text and printing, drawn with cairo. Every call takes handles that
// may be stale or invalid and answers with the usual failure result then.
#pragma once

#include "platform/win/gdiconst.h"
#include "platform/win/types.h"

// Declares a Windows-style drawing interface: plain records that callers fill in or get back, and
// free functions that work on opaque handles. A caller obtains a device context, creates objects
// such as pens, fonts or bitmaps, selects them into the context, draws, and then puts the earlier
// objects back before deleting its own. Coordinates and text measures are in the logical units of
// the context, set by the mapping functions. Printing uses the same drawing calls between the
// document and page calls.
struct HPALETTE__;
using HPALETTE = HPALETTE__*;

// Counts the terminator, so a face name has at most 31 units.
constexpr int LF_FACESIZE = 32;

// Describes a wanted font, not an existing one: resolveFont matches it to a file at the time of
// use, with the scale of the DC it is selected into. The same record can therefore give different
// pixel sizes on a screen and on a printer.
struct LOGFONTW {
    // Negative is the height of the em, positive the height of the whole cell, zero a default of
    // 12 points. For 12 points at 96 dpi, pass -16.
    LONG lfHeight;
    // Wanted average character width; zero keeps the font's natural proportions.
    LONG lfWidth;
    // Tenths of a degree, counter-clockwise: 450 slants the baseline upward by 45 degrees.
    LONG lfEscapement;
    // Stored with the font, but resolveFont takes the angle of the text from lfEscapement.
    LONG lfOrientation;
    // From 100 to 900; zero is treated as 400, normal weight.
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // May be empty, in which case the pitch and family alone choose the face.
    WCHAR lfFaceName[LF_FACESIZE];
};

// GetTextMetricsW converts each length from device pixels to logical units by itself, so each is
// rounded separately.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    // Lies inside tmHeight: the part of the cell beyond the em.
    LONG tmInternalLeading;
    // Lies outside tmHeight. The usual distance between two lines is tmHeight + tmExternalLeading.
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    // These two are the DC's dots per inch, not a ratio.
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // The low bit works against its name: TMPF_FIXED_PITCH set means variable pitch.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct LOGPEN {
    UINT lopnStyle;
    // A POINT although a pen has a single width: x carries it and y is ignored.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning depends on lbStyle: a hatch index or a bitmap handle, which is why it is as wide
    // as a pointer.
    ULONG_PTR lbHatch;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included; step through rows with this and not with a
    // value computed from the width.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

// Blue comes first, as in the pixels of a DIB. A COLORREF has red in its lowest byte, so the two
// cannot be copied into one another.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// Rows of a DIB are padded to four bytes: 5 pixels at 24 bits take 15 bytes and occupy 16.
struct BITMAPINFOHEADER {
    // Size of this header in bytes, 40; it also tells a reader where the colour table starts.
    DWORD biSize;
    LONG biWidth;
    // Positive means that the bottom row is stored first, negative that the top row is.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means the full table for the bit depth, for example 256 entries at 8 bits.
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// sizeof covers a single colour, 44 bytes. A bitmap with 256 colours needs 40 + 256 * 4 = 1064, so
// allocate by the number of entries.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];  // the colour table follows the header (up to 256 entries)
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    // The red, green and blue masks, in that order.
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;  // the file the printer writes (PDF, or PostScript for .ps)
    LPCWSTR lpszDatatype;  // "PostScript", "PDF" or "PNG"; null: PostScript for a name ending in ".ps"
    DWORD fwType;
};

// The device mode of a printer: the settings a document is printed with.
// dmFields says which of them are set; the rest keep the printer's own.
enum : DWORD {
    // Each value is one bit, so they are combined: orientation and copies together are 0x101. A
    // field without its bit in dmFields is not taken as set, whatever it contains.
    DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8,
    DM_SCALE = 0x10, DM_COPIES = 0x100, DM_DEFAULTSOURCE = 0x200, DM_PRINTQUALITY = 0x400,
    DM_COLOR = 0x800, DM_DUPLEX = 0x1000, DM_COLLATE = 0x8000,
};
// Two unrelated groups that share the values 1 and 2; the field they are stored in, dmOrientation
// or dmColor, decides the meaning.
enum : short { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2, DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2 };
struct DEVMODEW {
    char16_t dmDeviceName[32];
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;    // 0 or 256: dmPaperWidth and dmPaperLength give it
    // A4 is 2970 long and 2100 wide in these units.
    short dmPaperLength;  // tenths of a millimetre
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmCollate;
};
// What a printer can do: DC_COPIES gives the most copies its driver makes
// of a document by itself (1: the application makes them).
enum : WORD { DC_COPIES = 18 };
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* devmode);

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;  // in average character widths
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};

// Declared by name alone, so code that needs its members has to include the definition.
struct XFORM;

// Objects
HGDIOBJ GetStockObject(int index);
// Returns the object selected before. Keep it and select it again before deleting the new one.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
DWORD GetObjectType(HGDIOBJ obj);
int GetObjectW(HGDIOBJ obj, int size, void* out);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount,
                  const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// A packed DIB is one block: the header, then the colour table, then the pixels with no gap.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF GetDCBrushColor(HDC dc);
COLORREF GetDCPenColor(HDC dc);
BOOL UnrealizeObject(HGDIOBJ obj);
BOOL GdiFlush();

// Device contexts
HDC CreateCompatibleDC(HDC dc);
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devmode);
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devmode);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// A positive number is a value that SaveDC returned; a negative one counts back from the present
// state, so -1 undoes the latest save.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
HWND WindowFromDC(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetArcDirection(HDC dc, int dir);
int GetArcDirection(HDC dc);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC dc, POINT* out);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background);
UINT RealizePalette(HDC dc);
int Escape(HDC dc, int escape, int inSize, const char* in, void* out);
COLORREF GetNearestColor(HDC dc, COLORREF color);

// Coordinates
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* out);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetWindowExtEx(HDC dc, SIZE* out);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC dc, SIZE* out);
BOOL ScaleViewportExtEx(HDC dc, int xn, int xd, int yn, int yd, SIZE* old);
BOOL ScaleWindowExtEx(HDC dc, int xn, int xd, int yn, int yd, SIZE* old);
BOOL DPtoLP(HDC dc, POINT* pts, int count);
BOOL LPtoDP(HDC dc, POINT* pts, int count);
// Keeps the product in a wider type before dividing, and rounds. The customary use is a font
// height from points: -MulDiv(12, 96, 72) gives -16.
int MulDiv(int number, int numerator, int denominator);

// Lines and shapes
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* out);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL PolylineTo(HDC dc, const POINT* pts, DWORD count);
// pts holds the points of all lines one after another, and counts says how many belong to each:
// {2, 3} takes points 0 to 1, then 2 to 4.
BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD polys);
BOOL Polygon(HDC dc, const POINT* pts, int count);
BOOL PolyPolygon(HDC dc, const POINT* pts, const int* counts, int polys);
// One starting point and then three for each curve, so count is 4, 7, 10 and so on.
BOOL PolyBezier(HDC dc, const POINT* pts, DWORD count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int w, int h);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
int FillRect(HDC dc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rc);
BOOL DrawFocusRect(HDC dc, const RECT* rc);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC dc, HRGN rgn);

// Blits and bitmaps
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent);
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* bih, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage);
int GetDIBits(HDC dc, HBITMAP bm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage);
int SetDIBits(HDC dc, HBITMAP bm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
              UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
BOOL GetBitmapDimensionEx(HBITMAP bm, SIZE* out);
// Moves the pixels of scroll (all of the DC when null) by (dx, dy) within
// clip; the uncovered part is returned as a region and/or a rectangle.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* updateRect);

// Regions and clipping
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rc);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* out);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
BOOL EqualRgn(HRGN a, HRGN b);
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* out);
int GetClipRgn(HDC dc, HRGN out);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rc);

// Fonts and text
HFONT CreateFontIndirectW(const LOGFONTW* lf);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCWSTR face);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm);
// With a null buffer it returns the size needed, terminator included; otherwise the number of
// units written without it.
int GetTextFaceW(HDC dc, int count, LPWSTR out);
// count must be exact: negative values fail, and a terminator inside the count is measured like
// any other unit.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* out);
BOOL GetTextExtentPointW(HDC dc, LPCWSTR text, int count, SIZE* out);
// fit and dx may be null; out may not. dx needs count entries and receives running totals, not
// single widths.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* out);
BOOL GetCharWidthW(HDC dc, UINT first, UINT last, int* widths);
// Writes one width for each code from first to last, both included, without the extra spacing of
// SetTextCharacterExtra.
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count,
                 const int* dx);
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rc, UINT format);
int DrawTextExW(HDC dc, LPWSTR text, int count, RECT* rc, UINT format, DRAWTEXTPARAMS* params);
// DrawTextW with justified lines: every line that DT_WORDBREAK broke,
// except the last line of its paragraph, spreads its words from edge to
// edge of the rectangle.
int lvDrawTextJustified(HDC dc, LPCWSTR text, int count, RECT* rc, UINT format);
// The result packs the size of the text: width in the low word, height in the high word.
LONG TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count, int tabCount,
                    const int* tabs, int tabOrigin);

// Printing
using ABORTPROC = BOOL (*)(HDC, int);
// The order is StartDocW, then StartPage and EndPage around the drawing of each page, then EndDoc,
// or AbortDoc to give the document up.
int StartDocW(HDC dc, const DOCINFOW* di);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
