// LXRegion: divides the report window's client area among the bands. The
// header bands stack from the top with one pixel between them, the footer
// is pinned to the bottom, the rows scroll in the detail area between
// them, and the background and foreground bands cover everything. It keeps
// each band's window rectangle and clip regions in the band's record and
// the client size, the horizontal scroll step and the visible detail
// height in the instance. Callers make one on the stack whenever the
// window size or the band heights change.
#pragma once

#include <cstdint>

struct BandDefinition;
struct GroupBreakRecord;
struct GroupDefinition;
struct LXInstance;

class LXRegion {
public:
    explicit LXRegion(LXInstance* instance) : instance_(instance) {}
    virtual ~LXRegion() = default;
    LXRegion(const LXRegion&) = delete;
    LXRegion& operator=(const LXRegion&) = delete;

    // Computes and stores every band's rectangle for a client area.
    void Layout(int32_t width, int32_t height);
    // Deletes every band's clip regions and makes them again from the
    // rectangles.
    void BuildClipRegions();
    void ReleaseRegions();
    // One band: the region of the whole band (from one pixel above it, to
    // the split bar when the report is split) and, for a split report, the
    // region of the right-hand pane.
    void BuildBandClipRegion(BandDefinition* band);
    void ReleaseBandClipRegion(BandDefinition* band);

private:
    LXInstance* instance_;
};

// The bottom edge of the area bands are laid out in, in the coordinates
// objects are drawn at: the client height, below the top margin when
// printing (the printed page's bands sit below it, the layout's height does
// not count it).
int32_t LayoutAreaBottom(const LXInstance* instance);
// The visible detail area of a client area height: what the header bands
// (one pixel apart) and the footer leave, on the screen in whole detail
// rows when the rows are all one height and there are no groups.
int32_t DetailAreaHeight(const LXInstance* instance, int32_t height);
// A band's height in pixels: the laid-out height of an auto-sizing band,
// else its design height.
int32_t BandPixelHeight(const LXInstance* instance, const BandDefinition* band);
// A group's header (or trailer) height in pixels at a row where groups
// begin or end: as the row layout measured it for that row (an auto-sizing
// group band is as tall as that row's objects), else BandPixelHeight.
int32_t GroupBandPixelHeight(const LXInstance* instance, const GroupDefinition* group,
                             const GroupBreakRecord* breaks, bool trailer);
