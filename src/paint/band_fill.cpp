/*
 * Paints colour behind bands on the screen. Both functions return early without a device context
 * or while printing or previewing, evaluate the band's colour attribute on the spot, and draw
 * nothing when its transparent bit is set. One fills the clip region already in the paint record;
 * the other works out its own rectangle from the split position and the summary band's place.
 */
#include "paint/band_fill.h"

#include "paint/band_regions.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/units.h"
#include "paint/paint_record.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

constexpr uint32_t kTransparentBit = 0x20000000u;

bool PrintingOrPreview(const LXInstance* in) {
    return in->Flag2(lxFlag2Printing) || in->Flag2(lxFlag2PrintPreview);
}

}  // namespace

void FillBandBackground(LXInstance* instance, PaintRecord* paint, const BandDefinition* band, bool highlight) {
    if (instance == nullptr || paint == nullptr || paint->dc == nullptr || PrintingOrPreview(instance)) {
        return;
    }
    COLORREF rgb = 0;
    if (highlight) {
        rgb = GetSysColor(COLOR_HIGHLIGHT);
    } else {
        // A highlighted row skips this branch, so its band may be null or have no colour.
        if (band == nullptr || band->color == nullptr) {
            return;
        }
        auto color = uint32_t(EvalAttrLong(instance, band->color));
        if ((color & kTransparentBit) != 0) {
            return;
        }
        rgb = ResolveColor(color);
    }
    if (paint->clip == nullptr) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(rgb);
    FillRgn(paint->dc, paint->clip, brush);
    DeleteObject(brush);
}

void FillSummaryStrip(LXInstance* instance, PaintRecord* paint) {
    if (instance == nullptr || paint == nullptr || paint->dc == nullptr || PrintingOrPreview(instance)) {
        return;
    }
    const BandDefinition* summary = instance->summaryBand;
    if (summary == nullptr || summary->color == nullptr) {
        return;
    }
    auto color = uint32_t(EvalAttrLong(instance, summary->color));
    if ((color & kTransparentBit) != 0) {
        return;
    }
    bool split = instance->hSplitPosition > 0;
    int32_t left = 0;
    int32_t right = split ? instance->hSplitPosition : instance->clientWidth;
    if (split && paint->pane == 1) {
        // The right pane begins past the split bar: a split at 200 and a frame of 4 give 200 + 5 -
        // 1 = 204.
        left = instance->hSplitPosition + GetSystemMetrics(SM_CXFRAME) * 5 / 4 - 1;
        right = instance->clientWidth;
    }
    int32_t top = ObjectYToWindow(instance, summary, 0, true);
    int32_t bottom = top + BandPixelHeight(instance, summary);
    // FillRect leaves out the bottom edge, so top 100 and height 20 fill pixel rows 99 to 120.
    RECT strip{left, top - 1, right, bottom + 1};
    HBRUSH brush = CreateSolidBrush(ResolveColor(color));
    FillRect(paint->dc, &strip, brush);
    DeleteObject(brush);
}
