// Configuration of the headless devices and the recording of drawing calls,
// for the host's set-up and for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

// The screen: its size in pixels and its resolution (96 dpi by default).
struct ScreenConfig {
    int width = 1024;
    int height = 768;
    int dpi = 96;
};
void lvGdiSetScreen(const ScreenConfig& cfg);
const ScreenConfig& lvGdiScreen();

// A virtual printer. Sizes in tenths of a millimetre; the printable area is
// the paper less the unprintable margins. The default printer is
// "Lorvantine PDF Printer": 600 dpi, US Letter, 1/6 inch margins, colour.
struct PrinterConfig {
    std::u16string name;
    int dpi = 600;
    int paperWidth = 2159;   // tenths of a millimetre (Letter: 215.9 mm)
    int paperHeight = 2794;  // (Letter: 279.4 mm; A4 is 2100 x 2970)
    int marginX = 42;        // unprintable margin, tenths of a millimetre
    int marginY = 42;
    bool landscape = false;
    bool color = true;
    // The most copies the printer makes of a document by itself
    // (DeviceCapabilitiesW DC_COPIES); 1: the application makes them.
    int maxCopies = 1;
    // Where documents go when StartDocW names no output file; empty means
    // the pages are drawn and discarded (nothing is written).
    std::string defaultOutput;
    // That output is PostScript whatever its name (else a name ending in
    // ".ps" says so).
    bool defaultPostScript = false;
    // How a document's pages go onto sheets (what a print dialog offers):
    // every page, or only the even or the odd ones (pageSet 0, 1, 2); last
    // page first; 1, 2, 4, 6, 9 or 16 pages on a sheet, in rows from the
    // top left (across the long side); and a scale in percent, at the
    // sheet's or the cell's top left.
    int pageSet = 0;
    bool reverse = false;
    int pagesPerSheet = 1;
    int scale = 100;
};
// Adds the printer, or replaces the one of the same name.
void lvGdiSetPrinter(const PrinterConfig& cfg);
// The printer a null or unknown device name means; false if no such printer.
bool lvGdiSetDefaultPrinter(const std::u16string& name);
std::u16string lvGdiDefaultPrinter();
// Looks a printer up by name (the default one for an empty name).
bool lvGdiGetPrinter(const std::u16string& name, PrinterConfig* out);

// Why the calling thread's last document could not be written to its file (the
// system's reason: "No space left on device", "File too large", ...), set
// when StartDocW, EndPage or EndDoc fails on it; empty after a document
// that was written. A document's file takes the place of a file of that
// name only once it is complete: until then, and when the document fails
// or is aborted, that file keeps what it held.
std::string lvGdiDocumentError();

// The document log of the printers: while on, every printer device context
// adds a line for its creation ("CreateDC NAME copies=N orientation=O
// paper=WxH"), StartDocW ("StartDoc NAME"), each StartPage and EndPage
// ("StartPage N", "EndPage N", N counting the document's pages) and the
// document's end ("EndDoc" or "AbortDoc"). Switching it on clears it.
void lvGdiSetPrinterLog(bool on);
std::vector<std::string> lvGdiPrinterLog();

// Fixed text metrics for tests that lay text out: while enabled, every font
// measures charWidth per character and height per line, whatever its face
// and size (glyphs are still drawn, at the given ascent).
struct TestFontConfig {
    bool enabled = false;
    int charWidth = 7;
    int height = 13;
    int ascent = 10;
    int externalLeading = 0;
};
void lvGdiSetTestFont(const TestFontConfig& cfg);

// Makes an object permanent, like a stock object: DeleteObject leaves it
// alone (for system colour brushes and other shared objects).
BOOL lvGdiMakePermanent(HGDIOBJ obj);

// One recorded drawing call with the state it was drawn with.
struct LvDrawOp {
    std::string name;       // the call: "LineTo", "Rectangle", "ExtTextOutW", "BitBlt"...
    std::vector<int> args;  // its coordinates (device units) and numbers
    std::u16string text;
    int penStyle, penWidth;  // pen style and device width (PS_NULL when no pen applies)
    COLORREF penColor;
    UINT brushStyle;
    COLORREF brushColor;
    int brushHatch;
    std::u16string fontFace;  // as asked for in the font record
    int fontHeight, fontWeight;
    COLORREF textColor, bkColor;
    int bkMode, rop2;
    RECT clip;  // the clip box in device units
    // One line: name(args) "text" pen=... brush=... font=... clip=...
    std::string toString() const;
};

// A DC that records every drawing call. With pixels it also draws into a
// width x height image so the same drawing can be checked both ways.
HDC lvCreateRecordingDC(int width, int height, bool withPixels);
// Starts recording on any DC (stops with on = false; the log is kept).
BOOL lvDcSetRecording(HDC dc, bool on);
// The calls recorded so far on dc (empty for an invalid handle).
std::vector<LvDrawOp> lvDcRecordedOps(HDC dc);
void lvDcClearRecording(HDC dc);
// Writes the pixels of a DC's surface (window, memory bitmap, screen or
// recording DC) to a PNG file.
BOOL lvDcWritePng(HDC dc, const char* path);
// The pixels of a bitmap (not selected into a DC while this runs) as the
// bytes of a PNG file.
BOOL lvBitmapPngBytes(HBITMAP bitmap, std::string* bytes);
