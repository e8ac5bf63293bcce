// Sliding: where an object set to slide left or up lands for one row. An
// object that slides left follows the right edge of the objects to its left
// (narrower than designed: it moves left); one that slides up follows the
// bottom of the auto-sizing objects above it (directly above: only those
// that overlap it horizontally; all above: every one). Each object keeps
// the list of neighbours that can move it, and while its band is prepared
// (one row's measurement or paint) caches its slid position, so a chain of
// sliding objects is worked out once per row.
#pragma once

#include <cstdint>

struct BandDefinition;
struct GobDefinition;
struct LXInstance;
struct PaintRecord;

// Bits of BandDefinition::runtime: caching is on for the band's objects;
// the band holds sliding objects.
constexpr uint32_t bandRuntimePrepared = 0x80000000u;
constexpr uint32_t bandRuntimeHasSliding = 0x40000000u;

class LXSlidingObject {
public:
    explicit LXSlidingObject(LXInstance* instance) : instance_(instance) {}
    virtual ~LXSlidingObject() = default;

    // on: switches caching on for the band's objects (1 when this call did;
    // 0 when the band was prepared already). Off: every cached value goes
    // (0).
    int PrepareBand(BandDefinition* band, bool on);
    // The objects that can push this one left (right edge left of designX,
    // overlapping it vertically, visible at the current row) or up (bottom
    // at or above designY; for directly above, overlapping it
    // horizontally). The above list is dropped when no neighbour sizes its
    // height. 1 when neighbours were found and this call prepared the band.
    int BuildLeftList(GobDefinition* object, int32_t designX);
    int BuildAboveList(GobDefinition* object, int32_t designY);
    // The object's x and y in pixels for the row after sliding.
    int32_t SlideLeftX(GobDefinition* object, PaintRecord* paint, int32_t row);
    int32_t SlideUpY(GobDefinition* object, PaintRecord* paint, int32_t row);

private:
    // Reuses the object's left (or above) list while its band is prepared,
    // else builds it; 1 when this call prepared the band.
    int UseOrBuildList(GobDefinition* object, bool left, int32_t design);

    LXInstance* instance_;
};

// Prepares a band for measuring or painting one row (caching on).
void BeginBandSliding(LXInstance* instance, BandDefinition* band);
// Ends it: caching off and the neighbour lists freed (they are rebuilt for
// the next row, whose visibility and positions may differ).
void EndBandSliding(LXInstance* instance, BandDefinition* band);
