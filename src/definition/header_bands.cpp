/*
 * Grows or trims the header bands of a report to a wanted number. Each band exists twice, as a
 * definition record in the instance's list and as a band object in the root's list, and both lists
 * must keep the same length and order. Adding appends to both ends and removing takes from both
 * ends, so the two stay in step.
 */
#include "definition/header_bands.h"

#include "core/instance.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"

namespace {

BandDefinition* LastHeader(const LXInstance* instance) {
    BandDefinition* last = instance->headerBands;
    while (last != nullptr && last->next != nullptr) last = last->next;
    return last;
}

int CountHeaderBands(const LXInstance* instance) {
    int count = 0;
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) ++count;
    return count;
}

// Its colour and pointer values stay in the report's pool until the report
// ends (a value may be shared).
void FreeBand(LXInstance* instance, BandDefinition* band) {
    // The regions are GDI handles outside the pool, so freeing the record alone would leak them.
    for (HRGN__** region : {&band->clipRegion, &band->clipRegionRight}) {
        if (*region != nullptr) DeleteObject(*region);
        *region = nullptr;
    }
    shPoolFree(instance->pool, band);
}

}  // namespace

std::vector<HeaderBandShape> HeaderBandShapes(const LXInstance* instance) {
    std::vector<HeaderBandShape> shapes;
    for (const BandDefinition* b = instance != nullptr ? instance->headerBands : nullptr; b != nullptr; b = b->next)
        shapes.push_back(HeaderBandShape{b->height, b->autosize});
    return shapes;
}

// When the pool runs out part way, the bands already appended stay linked in both lists.
bool AddHeaderBands(LXInstance* instance, const std::vector<HeaderBandShape>& shapes) {
    LXLorvantine* root = instance != nullptr ? instance->root : nullptr;
    if (root == nullptr) return false;
    // With 2 bands and 4 shapes, the new bands take shapes[2] and shapes[3]; with as many bands as
    // shapes or more, nothing changes.
    for (size_t have = size_t(CountHeaderBands(instance)); have < shapes.size(); ++have) {
        auto* band = static_cast<BandDefinition*>(shPoolAllocZero(instance->pool, sizeof(BandDefinition)));
        if (band == nullptr) return false;
        band->default2 = 1;
        band->height = shapes[have].height;
        band->autosize = shapes[have].autosize;
        BandDefinition* last = LastHeader(instance);
        band->headerNumber = last != nullptr ? int16_t(last->headerNumber + 1) : 0;
        band->prev = last;
        (last != nullptr ? last->next : instance->headerBands) = band;
        auto* object = new LXHeaderBand(band);
        if (root->lastHeader != nullptr) {
            root->lastHeader->next = object;
        } else {
            root->firstHeader = object;
        }
        root->lastHeader = object;
    }
    return true;
}

void RemoveEmptyHeaderBands(LXInstance* instance, int count) {
    LXLorvantine* root = instance != nullptr ? instance->root : nullptr;
    // A count below 1 is refused, so this never removes the only header band.
    if (root == nullptr || count < 1) return;
    for (int have = CountHeaderBands(instance); have > count; --have) {
        BandDefinition* band = LastHeader(instance);
        if (band == nullptr || band->firstGob != nullptr) return;
        // The band object is the root list's last, as the definition is.
        LXBand* before = nullptr;
        LXBand* object = root->firstHeader;
        while (object != nullptr && object->next != nullptr) {
            before = object;
            object = object->next;
        }
        // Both lists must end in the same band and both sides must be empty; otherwise the loop
        // stops before either list is touched.
        if (object == nullptr || object->definition != band || object->firstGob != nullptr) return;
        if (before != nullptr) {
            before->next = nullptr;
        } else {
            root->firstHeader = nullptr;
        }
        root->lastHeader = static_cast<LXHeaderBand*>(before);
        // The object refers to the record through its definition pointer, so it goes before the
        // record.
        delete object;
        if (band->prev != nullptr) {
            band->prev->next = nullptr;
        } else {
            instance->headerBands = nullptr;
        }
        FreeBand(instance, band);
    }
}
