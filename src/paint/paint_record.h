// PaintRecord: the state of one paint that the painter hands to every paint
// service: the target and reference device contexts, the update region used
// for culling, the band being drawn with its clip region and y offset, the
// pane, and the current brush, pen, font and colours, so that selections
// that would not change the device context are skipped.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct BandDefinition;
struct FontCacheEntry;
struct BrushCacheEntry;
struct PenCacheEntry;

// "No current value yet": never equal to a real colour or mode.
constexpr uint32_t kPaintNoColor = 0xFFFFFFFFu;

struct PaintRecord {
    HDC dc = nullptr;           // where the paint goes
    HDC referenceDC = nullptr;  // metafile output: the device the text is measured on
    HRGN updateRegion = nullptr;  // null: everything is drawn
    BandDefinition* band = nullptr;
    HRGN clip = nullptr;
    // A child report drawn by its parent: what the parent lets it paint,
    // selected wherever no band's region is (null: no limit).
    HRGN bounds = nullptr;
    int32_t bandY = 0;
    int16_t pane = 0;  // 0 the left pane, 1 the right pane of a split report

    // Current selections and colours.
    BrushCacheEntry* brush = nullptr;
    PenCacheEntry* pen = nullptr;
    FontCacheEntry* font = nullptr;
    uint32_t textColor = kPaintNoColor;
    uint32_t bkColor = kPaintNoColor;
    int bkMode = 0;  // 0 none yet, else TRANSPARENT or OPAQUE
};
