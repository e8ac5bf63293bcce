// BandDefinition: the record of one band in the report pool, read directly
// by layout and painting; and the default bands a compile starts with.
#pragma once

#include <cstdint>

struct shPool;
struct AttrExpr;
struct GobDefinition;
struct LXInstance;
struct HRGN__;

struct BandDefinition {
    BandDefinition* next;  // header bands: ordered by header number
    BandDefinition* prev;
    int32_t height;        // report units
    AttrExpr* color;       // compiled colour (long)
    GobDefinition* firstGob;
    GobDefinition* lastGob;
    AttrExpr* pointer;     // compiled mouse pointer (string)
    int16_t headerNumber;  // header[n] is n - 1
    int16_t default1;      // 1 for detail and summary, 0 for the others
    int16_t default2;      // 1 for every band
    int16_t autosize;      // height.autosize
    int32_t runtime;
    // While the source compiles, the raw value texts; FinishCompile compiles them.
    char16_t* colorText;
    char16_t* pointerText;
    // Run-time layout, set by the layout code: the band's top in the report
    // window (pixels) and whether the band scrolls with the rows.
    int32_t windowTop;
    int16_t scrollsWithRows;
    // The band's window rectangle (pixels) and its clip regions (the whole
    // band; the right-hand pane of a split report), kept by the window's
    // band layout (control/band_regions.h).
    int32_t windowLeft;
    int32_t windowRight;
    int32_t windowBottom;
    HRGN__* clipRegion;
    HRGN__* clipRegionRight;
    // The height an auto-sizing band was laid out with (report units; 0:
    // not laid out, the design height applies).
    int32_t layoutHeight;
};

// The standard definitions made when a compile starts, stored in the
// instance (header as the first header). Null when the pool is exhausted.
BandDefinition* CreateDetailBand(LXInstance* instance);
BandDefinition* CreateFooterBand(LXInstance* instance);
BandDefinition* CreateHeaderBand(LXInstance* instance);
BandDefinition* CreateSummaryBand(LXInstance* instance);
// The background and foreground definitions, created on first use.
BandDefinition* GetBackgroundBand(LXInstance* instance);
BandDefinition* GetForegroundBand(LXInstance* instance);

// A band object's y in window pixels: y is relative to the band's top; a
// nested child's detail band is placed at the child's origin; a band that
// scrolls with the rows also moves with the row area and the vertical
// scroll position. In print preview every band moves with the sheet's
// vertical scroll position, and the detail band's rows start at the
// previewed page's top (the row area offset). With clamp the result is
// held to -32767 .. 32767.
int32_t ObjectYToWindow(const LXInstance* instance, const BandDefinition* band, int32_t y, bool clamp);
// 1 when the band is one of the report's header bands.
int IsObjectInList(const LXInstance* instance, const BandDefinition* band);
