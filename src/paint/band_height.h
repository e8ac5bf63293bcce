// Band heights for the layout: how tall a band is for one row, measured
// from the bottoms of its visible objects when the band sizes itself to
// them (an auto-size band never becomes shorter than designed), else its
// design height or the row's own height.
#pragma once

#include <cstdint>

struct BandDefinition;
struct GobDefinition;
struct LXInstance;
struct PaintRecord;

// The object's bottom for the row in pixels: its y (after slide-up) plus
// its height (auto-size honoured by the kinds that size themselves). A
// crosstab contributes 0; a line spans from its upper end to its lower end
// plus one pixel.
// The room an auto-sizing band keeps below its lowest object (design
// heights), pixels.
int32_t BandBottomGap(LXInstance* instance, BandDefinition* band, int32_t row);
int32_t ObjectBottomForRow(LXInstance* instance, GobDefinition* object, PaintRecord* paint, int32_t row);

// The band's height in pixels for the row. With doesNotFit, *doesNotFit
// becomes 1 when the band does not fit in spaceLeft pixels (0 otherwise).
int32_t RowBandHeight(LXInstance* instance, BandDefinition* band, int32_t row, int32_t spaceLeft,
                      int* doesNotFit);
// The same height in report units.
int32_t RowBandHeightUnits(LXInstance* instance, BandDefinition* band, int32_t row);
// A header, footer or summary band's height in report units: the footer
// and summary measured for the last row, other bands for row 0.
int32_t BandHeightUnits(LXInstance* instance, BandDefinition* band);
