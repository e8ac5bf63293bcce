// Band backgrounds of a paint: a band's colour (or the highlight colour of
// a selected row) through the paint's clip region, and the strip behind the
// summary band across the pane. Neither is drawn while printing or in print
// preview, nor for a transparent colour.
#pragma once

struct BandDefinition;
struct LXInstance;
struct PaintRecord;

void FillBandBackground(LXInstance* instance, PaintRecord* paint, const BandDefinition* band, bool highlight);
void FillSummaryStrip(LXInstance* instance, PaintRecord* paint);
