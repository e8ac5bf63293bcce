/*
 * Divides the client area among the bands and makes clip regions from the result. Layout stores
 * the rectangles and the client size; BuildClipRegions reads them together with the split
 * position, so it has to run after Layout. The regions are GDI objects held in the band records
 * until a rebuild or ReleaseRegions deletes them. The summary band gets neither a rectangle nor a
 * region here.
 */
#include "paint/band_regions.h"

#include <algorithm>

#include "data/group_compute.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/units.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

void SetRect(BandDefinition* band, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    band->windowLeft = left;
    band->windowTop = top;
    band->windowRight = right;
    band->windowBottom = bottom;
}

bool Printing(const LXInstance* in) {
    return in->Flag2(lxFlag2Printing);
}

bool RowsHaveOwnHeights(const LXInstance* in) {
    return in->root != nullptr && (in->root->flags & lxRootGroupHeaderAutosize) != 0;
}

// Takes the field by reference and nulls it, so a second release does nothing.
void DeleteRegion(HRGN__*& region) {
    if (region != nullptr) {
        DeleteObject(region);
        region = nullptr;
    }
}

// Every band that has a window rectangle, in the order the regions are made.
template <typename F>
void ForEachWindowBand(LXInstance* in, F f) {
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        f(b);
    }
    for (BandDefinition* b : {in->footerBand, in->detailBand, in->backgroundBand, in->foregroundBand}) {
        if (b != nullptr) {
            f(b);
        }
    }
}

}  // namespace

int32_t BandPixelHeight(const LXInstance* instance, const BandDefinition* band) {
    if (band == nullptr) {
        return 0;
    }
    // An auto-size band uses its design height as long as layoutHeight is not positive.
    int32_t units = band->autosize != 0 && band->layoutHeight > 0 ? band->layoutHeight : band->height;
    return UnitsToPixelsY(instance, units);
}

int32_t GroupBandPixelHeight(const LXInstance* instance, const GroupDefinition* group,
                             const GroupBreakRecord* breaks, bool trailer) {
    const BandDefinition* band = trailer ? group->trailer : group->header;
    if (band == nullptr) return 0;
    // Measured heights count only when the record has a group beginning or ending; without either,
    // the band's general height applies.
    const int32_t* measured = breaks == nullptr || (breaks->firstBegins == nullptr && breaks->firstEnds == nullptr)
                                  ? nullptr
                                  : (trailer ? breaks->layoutSecond : breaks->layoutFirst);
    // The level indexes the measured array, so it is checked against the group count before the
    // read.
    int level = group->level;
    if (band->autosize != 0 && measured != nullptr && level >= 0 && level < instance->groupCount &&
        measured[level] > 0)
        return UnitsToPixelsY(instance, measured[level]);
    return BandPixelHeight(instance, band);
}

int32_t DetailAreaHeight(const LXInstance* in, int32_t height) {
    int32_t y = 0;
    // Must stack the headers exactly as Layout does: heights of 20 and 30 put y at 21 + 31 = 52.
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) y += BandPixelHeight(in, b) + 1;
    int32_t footer = BandPixelHeight(in, in->footerBand);
    int32_t detail = y < height ? height - y : 0;
    // With 48 pixels left, a footer of 20 leaves 28 for the rows.
    if (footer < detail) {
        detail -= footer;
    }
    // A printed page keeps its whole height: its rows break where they no
    // longer fit, and a summary or trailer may take what a row leaves (a
    // child inside its parent's page shows whole rows).
    if (in->groupCount == 0 && in->detailBand != nullptr && in->detailBand->autosize == 0 && !RowsHaveOwnHeights(in) &&
        (!Printing(in) || in->HasNestedParent())) {
        int32_t m = BandPixelHeight(in, in->detailBand);
        if (m > 0 && m < detail) {
            // Rounds down to whole rows: 105 pixels with rows of 20 become 100. The test for m > 0
            // also prevents a division by zero.
            detail = m * (detail / m);
        }
    }
    return detail;
}

int32_t LayoutAreaBottom(const LXInstance* in) {
    return in->clientHeight + (Printing(in) ? in->pageTopOffset : 0);
}

void LXRegion::Layout(int32_t width, int32_t height) {
    LXInstance* in = instance_;
    if (in == nullptr) {
        return;
    }
    width = std::max<int32_t>(width, 0);
    // The instance holds 16-bit sizes, so a width of 40000 is stored as 32767 instead of wrapping;
    // the rectangles below still use the full numbers.
    in->clientWidth = int16_t(std::min<int32_t>(width, INT16_MAX));
    in->clientHeight = int16_t(std::clamp<int32_t>(height, INT16_MIN, INT16_MAX));
    // An eighth of the width but at least 10: 800 gives 100, and 50 gives 10.
    in->hScrollStep = int16_t(std::max<int32_t>(width / 8, 10));
    int32_t x0 = Printing(in) ? in->pageLeftOffset : 0;

    int32_t y = 0;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        int32_t h = BandPixelHeight(in, b);
        SetRect(b, x0, y, width, y + h);
        y += h + 1;
    }
    int32_t footer = BandPixelHeight(in, in->footerBand);
    if (in->footerBand != nullptr) {
        // Pinned to the bottom while the headers end above it (height 300 and footer 20 give top
        // 280); otherwise it starts where the headers end, so the two do not overlap.
        int32_t top = y < height - footer ? height - footer : y;
        SetRect(in->footerBand, x0, top, width, top + footer);
    }
    int32_t detail = DetailAreaHeight(in, height);
    if (in->detailBand != nullptr) {
        SetRect(in->detailBand, x0, y, width, y + detail);
        in->detailBand->scrollsWithRows = 1;  // the rows move under the window
    }
    in->detailAreaHeight = detail;
    for (BandDefinition* b : {in->backgroundBand, in->foregroundBand}) {
        if (b != nullptr) {
            SetRect(b, x0, 0, width, height);
        }
    }
}

void LXRegion::BuildBandClipRegion(BandDefinition* band) {
    LXInstance* in = instance_;
    if (in == nullptr || band == nullptr) {
        return;
    }
    // The stored rectangles leave out the top margin of a printed page, so it is added here.
    int32_t y0 = Printing(in) ? in->pageTopOffset : 0;
    bool split = in->hSplitPosition > 0;
    int32_t right = split ? in->hSplitPosition : in->clientWidth;
    // The handle is overwritten next; without this the old region would leak.
    DeleteRegion(band->clipRegion);
    band->clipRegion = CreateRectRgn(band->windowLeft, band->windowTop + y0 - 1, right, band->windowBottom + y0);
    if (split) {
        DeleteRegion(band->clipRegionRight);
        // The same formula as in FillSummaryStrip; both must change together, or the strip and the
        // pane's region would start at different places.
        int32_t paneLeft = in->hSplitPosition + GetSystemMetrics(SM_CXFRAME) * 5 / 4 - 1;
        band->clipRegionRight =
            CreateRectRgn(paneLeft, band->windowTop + y0 - 1, in->clientWidth, band->windowBottom + y0);
    }
}

void LXRegion::ReleaseBandClipRegion(BandDefinition* band) {
    if (band != nullptr) {
        DeleteRegion(band->clipRegion);
        DeleteRegion(band->clipRegionRight);
    }
}

void LXRegion::BuildClipRegions() {
    if (instance_ == nullptr) {
        return;
    }
    // Releases both regions of each band first, so no right-hand region is left over once the
    // split is gone.
    ReleaseRegions();
    ForEachWindowBand(instance_, [this](BandDefinition* b) { BuildBandClipRegion(b); });
}

void LXRegion::ReleaseRegions() {
    if (instance_ == nullptr) {
        return;
    }
    ForEachWindowBand(instance_, [this](BandDefinition* b) { ReleaseBandClipRegion(b); });
}
