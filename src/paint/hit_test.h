// What lies under a point of the report window: the band occurrence (a
// header band, a group header or trailer, a detail row, the summary, the
// footer, the foreground or the background band), the row it belongs to and
// the object there. The answer comes from the geometry the painter draws
// with (band rectangles, the rows' geometry and group breaks, the objects'
// attributes for the row), so that what is hit is what was painted. Also
// the grid columns that a rectangle of report pixels meets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

struct BandDefinition;
struct GobDefinition;
struct LXInstance;

// Results of HitTestObjectAtPoint.
enum : int16_t {
    hitRowResizeZone = -1,  // no object, but on the bottom edge of a resizable row
    hitNothing = 0,
    hitObject = 1,
};

struct ObjectHit {
    GobDefinition* object = nullptr;
    int32_t row = -1;               // 0-based; -1 outside the rows
    BandDefinition* band = nullptr;  // the band of the occurrence; null outside the client area
    // The window y at which the occurrence starts for a detail row, a group
    // header or trailer and the summary; 0 for the header bands, the footer,
    // the foreground and the background.
    int32_t bandY = 0;
    // The object's window rectangle in that occurrence, where the painter
    // draws it (its resize frame not counted); empty without an object.
    RECT rect{};
};

// The band occurrence, row and object under a window point.
int16_t HitTestObjectAtPoint(LXInstance* instance, int32_t x, int32_t y, ObjectHit* hit);

// The first object of a band's list (from first on, band order) under the
// point; group boxes only when no other object is, crosstabs never. Object
// positions convert to the window through band (the band's own for header
// bands and the footer, the detail band for rows, group bands and the
// summary) with yOffset added (the occurrence's y within the detail area),
// and attributes are evaluated for row.
GobDefinition* HitTestBandObjects(GobDefinition* first, LXInstance* instance, const BandDefinition* band, int32_t x,
                                  int32_t y, bool rightPane, int32_t yOffset, int32_t row);

// The nested-report layout answers the laid-out height of a nested-report
// object's child for a row: false when the row has no child record, the
// record no child instance, or the child is retrieving. Until one is
// installed every lookup answers false.
using NestedChildHeightLookup = bool (*)(LXInstance* instance, const GobDefinition* object, int32_t row,
                                         int32_t* height);
void SetNestedChildHeightLookup(NestedChildHeightLookup lookup);
NestedChildHeightLookup NestedChildHeightLookupOf();

// Appends to list every grid column object whose cell meets the rectangle
// (report pixels: x from the report's left, y within the detail area) in
// some row of first..last; nothing without a grid column list or when a
// bound is -1. Columns after the first whose width is not positive are
// skipped.
void GridColumnsInRect(LXInstance* instance, const RECT& rect, std::vector<GobDefinition*>* list, int32_t first,
                       int32_t last);
