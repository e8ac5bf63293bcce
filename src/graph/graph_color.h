// Colour values of the graph engine and the small conversions around them:
// system-colour flags and their resolution, the default palette of series
// colours, hatch patterns for monochrome devices, text alignment flags,
// pen style words, the graph's number parser and the names of line styles,
// alignments and rotations that the graph dialogs show.
//
// A colour value is 32 bits: the low 24 a COLORREF (0x00BBGGRR), the top
// byte flags. Only the low 24 bits ever reach GDI.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

enum : uint32_t {
    graphColorDesktop = 0x80000000u,     // system colour 1
    graphColorWindowText = 0x02000000u,  // system colour 8
    graphColorWorkspace = 0x10000000u,   // system colour 12
    graphColorWindow = 0x40000000u,      // system colour 5
    graphColorButtonFace = 0x04000000u,  // system colour 15
    graphColorSystem = 0x08000000u,      // the system colour indexed by the low 16 bits
    graphColorTransparent = 0x20000000u,
    graphColorFlags = 0xFF000000u,
};

// The colour with its system-colour flag resolved against the current
// system colours (flags kept, low 24 bits replaced); unchanged without one
// of the first six flags. The first flag set decides.
uint32_t ResolveSystemColor(uint32_t color);
// The default colour of series n: the 14 colours of the palette for n up
// to 14 (n modulo 14; a negative remainder gives black), then a colour of
// its own for each n, none like another.
COLORREF DefaultPaletteColor(int n);
// Every channel halved, the flag byte kept.
uint32_t HalfColor(uint32_t color);
// A hatch pattern 1..6 that tells palette colours apart on monochrome
// devices.
int HatchForColor(uint32_t color);

// SetTextAlign flags: horizontal 0 left, 1 centre, 2 right; vertical kind
// 1 bottom, 2 baseline, anything else top.
UINT TextAlignFlags(int horizontal, int verticalKind);

// Pen style words: the GDI pen style in the low byte, the width in pixels
// from bit 8 up. 88 (as the series) and 99 (none) stand in the low byte of
// a data point's style.
constexpr uint32_t graphLineSolid = 0, graphLineNone = 5, graphLineAsSeries = 88, graphLineHidden = 99;
// Stores the width unless the style is 5, 88 or 99.
uint32_t SetStyleWidth(uint32_t word, int width);
inline int StyleOf(uint32_t word) { return int(word & 0xFF); }
inline int WidthOf(uint32_t word) { return int(int16_t(uint16_t(word >> 8))); }

// The graph's number parser: 0, -1 no number, -2 characters after the
// number, -3 out of range.
int ParseGraphDouble(double* out, const char16_t* text);

// Names of the graph dialogs (null for a value without a name) and back
// (99, or -1 for rotations, when the text names nothing).
const char16_t* LineStyleName(int style);
int LineStyleFromName(const char16_t* text);
const char16_t* AlignmentName(int alignment);
int AlignmentFromName(const char16_t* text);
// Rotations in tenths of a degree, reduced into 0..3599.
const char16_t* RotationName(int tenths);
int RotationFromName(const char16_t* text);
