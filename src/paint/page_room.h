// What every printed page must hold between the print margins, and the
// refusal a report gets, in print and in print preview alike, when its
// margins leave less.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;
struct PrintMargins;

// A printer's page in printer pixels: the paper and its printable area.
struct PrinterPage {
    int32_t paperWidth = 0;
    int32_t paperHeight = 0;
    int32_t printableWidth = 0;
    int32_t printableHeight = 0;
};

// Why the margins leave no room on the page; empty when they do. The
// report is laid out for the printer (its resolution, printing on). Every
// page holds the header bands (each with its separating pixel) and the
// footer and, between them, one detail row below the headers of every
// group it may begin and above the trailers of every group it may end, or
// the summary, whichever is taller: none of them is cut in two or printed
// twice. A label report needs room for one label, across and down. The
// numbers are in the report's units, as its margins are given.
std::u16string MarginsLeaveNoRoom(LXInstance* instance, const PrintMargins& margins, const PrinterPage& page);

// The room a page of a label report gives its labels: the printable
// width between the side margins and the height between the top and
// bottom ones, less the header bands and the footer (printer pixels).
void LabelRoom(const LXInstance* instance, const PrintMargins& margins, const PrinterPage& page, int32_t* width,
               int32_t* height);
