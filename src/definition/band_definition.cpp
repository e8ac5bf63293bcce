/*
 * Creates a report's band records in its instance's pool and turns y positions inside a band into
 * window pixels. The Create functions fill the detail, footer, summary and first header slots,
 * while the background and foreground records are made on first request. The positioning code only
 * reads the offsets held in the instance and the band.
 */
#include "definition/band_definition.h"

#include "core/instance.h"
#include "core/units.h"
#include "platform/shr/pool.h"

namespace {

// A zeroed band definition in the report pool (no owner: it lives as long as
// the report).
BandDefinition* NewBand(LXInstance* instance, int16_t default1) {
    auto* band = static_cast<BandDefinition*>(shPoolAllocZero(instance->pool, sizeof(BandDefinition)));
    if (band != nullptr) {
        band->default1 = default1;
        band->default2 = 1;
    }
    return band;
}

}  // namespace

BandDefinition* CreateDetailBand(LXInstance* instance) {
    instance->detailBand = NewBand(instance, 1);
    return instance->detailBand;
}

BandDefinition* CreateFooterBand(LXInstance* instance) {
    instance->footerBand = NewBand(instance, 0);
    return instance->footerBand;
}

BandDefinition* CreateHeaderBand(LXInstance* instance) {
    // The record becomes the whole header list: its links are null, and headerNumber 0 makes it
    // header[1].
    instance->headerBands = NewBand(instance, 0);
    return instance->headerBands;
}

BandDefinition* CreateSummaryBand(LXInstance* instance) {
    instance->summaryBand = NewBand(instance, 1);
    return instance->summaryBand;
}

BandDefinition* GetBackgroundBand(LXInstance* instance) {
    // A failed allocation leaves the slot null, so the next call tries again.
    if (instance->backgroundBand == nullptr) {
        instance->backgroundBand = NewBand(instance, 0);
    }
    return instance->backgroundBand;
}

BandDefinition* GetForegroundBand(LXInstance* instance) {
    if (instance->foregroundBand == nullptr) {
        instance->foregroundBand = NewBand(instance, 0);
    }
    return instance->foregroundBand;
}

int32_t ObjectYToWindow(const LXInstance* instance, const BandDefinition* band, int32_t y, bool clamp) {
    // Summed in 64 bits so that the offsets cannot overflow before WindowValue narrows the result.
    long long value = y;
    if (instance->HasNestedParent() && band != nullptr && band == instance->detailBand) {
        value += instance->nestedOriginY;
    } else if (band != nullptr) {
        value += band->windowTop;
    }
    // In print preview every band sits on the sheet, which scrolls; the
    // detail band's rows start at the previewed page's top.
    bool preview = instance->Flag2(lxFlag2PrintPreview) && !instance->Flag2(lxFlag2Printing);
    // With y 10, windowTop 100, vScrollPosition 30, headerOffset 20 and the other offsets 0, a
    // scrolling band gives 10 + 100 - 30 - 20 = 60.
    if (band != nullptr && (band->scrollsWithRows != 0 || (preview && band == instance->detailBand))) {
        value -= (long long)instance->rowAreaOffset + instance->vColumnOffset + instance->vScrollPosition;
    } else if (preview) {
        value -= instance->vScrollPosition;
    }
    value += instance->pageTopOffset;
    value -= instance->headerOffset;
    return WindowValue(value, clamp);
}

int IsObjectInList(const LXInstance* instance, const BandDefinition* band) {
    if (!instance || !band) return 0;
    for (const BandDefinition* b = instance->headerBands; b; b = b->next)
        if (b == band) return 1;
    return 0;
}
