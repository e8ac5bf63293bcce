#include "definition/band_definition.h"

#include "host/instance.h"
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
    instance->headerBands = NewBand(instance, 0);
    return instance->headerBands;
}

BandDefinition* CreateSummaryBand(LXInstance* instance) {
    instance->summaryBand = NewBand(instance, 1);
    return instance->summaryBand;
}

BandDefinition* GetBackgroundBand(LXInstance* instance) {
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
