// Report geometry: the answers layout, sliding, painting, hit testing,
// printing and navigation get about a graphic object for a row, from its
// definition record: x, y, width and height in pixels, its rectangle, the
// rectangle widened by its border, and the extent of the whole report. An
// object sized to the display takes the report window's client area.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct GobDefinition;
struct LXInstance;
struct PaintRecord;
class LXGob;

// Bits of an object's run-time flags (GobRuntime::flags) that cache its
// values for one row: caching on, the slid x and y (in GobRuntime::x and
// y), a cached height (in GobRuntime::height) and a cached width (in
// GobRuntime::width).
enum : uint32_t {
    gobRuntimeCaching = 0x8000,
    gobRuntimeSlidX = 0x4000,
    gobRuntimeSlidY = 0x2000,
    gobRuntimeCachedHeight = 0x400,
    gobRuntimeCachedWidth = 0x800,
};

// Border kinds of an object's border attribute.
enum : int16_t {
    borderShadowBox = 1,
    borderBox = 2,
    borderResize = 3,
    borderUnderline = 4,
    borderLowered = 5,
    borderRaised = 6,
};

int32_t ObjectX(LXInstance* instance, const GobDefinition* object);
// The client height for an object sized to the display.
int32_t ObjectY(LXInstance* instance, const GobDefinition* object);
int32_t ObjectWidth(LXInstance* instance, const GobDefinition* object);
// The height for a row: with useAutoSize and height.autosize, the auto-size
// height at the row the object shows (row + a column's row offset; 0 past
// the last row).
int32_t ObjectHeight(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row,
                     bool useAutoSize);
// The height an auto-sizing object needs for the row (its plain height
// when it does not auto-size); cached while its run-time record caches.
int32_t ObjectAutoHeight(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row);
int32_t ObjectAutoWidth(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row);
int32_t ObjectSlideLeftX(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row);
int32_t ObjectSlideUpY(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row);
// Design x and width in pixels, without evaluation.
int32_t ObjectPixelX(LXInstance* instance, const GobDefinition* object);
int32_t ObjectWidthPixels(LXInstance* instance, const GobDefinition* object);

// The object's rectangle with its top moved by yOffset (and, in the detail
// band, by the current row's y when the row is in the buffer); the client
// area for an object sized to the display; -1s (plus the offset on top and
// bottom) when no graphic object has the record.
RECT ObjectRect(LXInstance* instance, const GobDefinition* object, int32_t yOffset);
// The rectangle widened by the object's border: shadow box -1 left and top,
// +4 right and bottom; box 1 on every side; resize the window frame (x and
// y); underline +2 at the bottom; lowered and raised 2 on every side.
void AdjustRectForBorder(LXInstance* instance, const GobDefinition* object, RECT* rect);
// The same for a border kind.
void AdjustRectForBorderKind(int16_t border, RECT* rect);

// The number of graphic objects of a kind in every band of the report.
int32_t CountGobsOfKind(LXInstance* instance, int kind);
// Forgets every object's cached geometry (after zoom, units or printing
// changed).
void InvalidateObjectGeometry(LXInstance* instance);

// The report's extent in pixels at its current zoom and resolution: the
// width of what its objects cover, and the height of its header bands (one
// pixel apart), rows detail heights, the summary and the footer.
int32_t ReportWidthPixels(const LXInstance* instance);
int32_t ReportHeightPixels(LXInstance* instance, int32_t rows);
