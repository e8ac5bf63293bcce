// A band's list of graphic objects, and the height sums over band lists.
#include "definition/band.h"
#include "definition/band_definition.h"
#include "core/units.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"

// The new object joins the end of this band's list, which holds it until UnlinkGob or RemoveGob
// takes it out. A null definition, a kind above gobInkPicture or a factory that yields nothing
// gives null and leaves the list as it was.
LXGob* LXBand::CreateGob(LXInstance* instance, GobDefinition* definition) {
    if (definition == nullptr || definition->kind > gobInkPicture) {
        return nullptr;
    }
    LXGob* gob = NewGobForDefinition(instance, definition);
    if (gob != nullptr) {
        AppendGob(gob);
    }
    return gob;
}

// The object must not be in a list yet: its links are overwritten, which would break the chain of
// a band still holding it.
void LXBand::AppendGob(LXGob* gob) {
    if (gob == nullptr) {
        return;
    }
    gob->next = nullptr;
    gob->previous = lastGob;
    if (lastGob != nullptr) {
        lastGob->next = gob;
    } else {
        firstGob = gob;
    }
    lastGob = gob;
}

void LXBand::PrependGob(LXGob* gob) {
    if (gob == nullptr) {
        return;
    }
    gob->previous = nullptr;
    gob->next = firstGob;
    if (firstGob != nullptr) {
        firstGob->previous = gob;
    } else {
        lastGob = gob;
    }
    firstGob = gob;
}

// The object is not deleted, and its links are cleared so that it can be appended or prepended
// again.
void LXBand::UnlinkGob(LXGob* gob) {
    if (gob == nullptr) {
        return;
    }
    // Only an object of this band is unlinked: another band's list stays.
    LXGob* g = firstGob;
    while (g != nullptr && g != gob) {
        g = g->next;
    }
    if (g == nullptr) {
        return;
    }
    (gob->previous != nullptr ? gob->previous->next : firstGob) = gob->next;
    (gob->next != nullptr ? gob->next->previous : lastGob) = gob->previous;
    gob->next = nullptr;
    gob->previous = nullptr;
}

// Membership is checked here too because UnlinkGob does not report whether it found the object;
// without the check an object of another band would be deleted while still linked there.
void LXBand::RemoveGob(LXGob* gob) {
    LXGob* g = firstGob;
    while (g != nullptr && g != gob) {
        g = g->next;
    }
    if (g == nullptr) {
        return;
    }
    UnlinkGob(gob);
    delete gob;
}

void LXBand::RemoveGobByDefinition(const GobDefinition* definition) {
    for (LXGob* g = firstGob; g != nullptr; g = g->next) {
        if (g->definition == definition) {
            // The loop must end here: g has been deleted, so its next pointer can no longer be
            // read.
            RemoveGob(g);
            return;
        }
    }
}

int LXBand::CountGobsOfKind(int kind) const {
    int n = 0;
    for (const LXGob* g = firstGob; g != nullptr; g = g->next) {
        if (g->definition != nullptr && g->definition->kind == kind) {
            ++n;
        }
    }
    return n;
}

void LXBand::InvalidateGobs() {
    for (LXGob* g = firstGob; g != nullptr; g = g->next) {
        g->InvalidateGeometry();
    }
}

namespace {

// Each band takes one pixel more than its converted height: bands of 20, 30 and 10 pixels sum to
// 21 + 31 + 11 = 63.
int32_t BandPixels(const LXInstance* instance, const LXBand* band) {
    return UnitsToPixelsY(instance, band->GetHeight()) + 1;
}

}  // namespace

int32_t LXBand::SumListHeights(const LXInstance* instance) const {
    int32_t sum = 0;
    for (const LXBand* b = this; b != nullptr; b = b->next) {
        sum += BandPixels(instance, b);
    }
    return sum;
}

// When no band from here on has the definition, the result is the height of the whole list, not 0.
int32_t LXBand::SumHeightsBefore(const LXInstance* instance, const BandDefinition* def) const {
    int32_t sum = 0;
    for (const LXBand* b = this; b != nullptr && b->definition != def; b = b->next) {
        sum += BandPixels(instance, b);
    }
    return sum;
}

// With bands of 20, 30 and 10 pixels the first one gets 31 + 11 = 42. The last band, or a
// definition that is not found, gets 0.
int32_t LXBand::SumHeightsAfter(const LXInstance* instance, const BandDefinition* def) const {
    const LXBand* b = this;
    while (b != nullptr && b->definition != def) {
        b = b->next;
    }
    return b != nullptr && b->next != nullptr ? b->next->SumListHeights(instance) : 0;
}

// headerNumber counts from 0 and n from 1, so n = 1 finds the band whose headerNumber is 0.
BandDefinition* LXBand::FindHeaderByNumber(int n) const {
    for (const LXBand* b = this; b != nullptr; b = b->next) {
        if (b->definition != nullptr && b->definition->headerNumber + 1 == n) {
            return b->definition;
        }
    }
    return nullptr;
}

void LXBand::RepaintBelowLastRow(LXInstance*) {
    // The screen renderer repaints the strip below the last row once row
    // geometry and the renderer exist.
}
