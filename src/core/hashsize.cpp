/*
 * Scans an ascending table for the first size strictly above the count: 7 gives 13, and 20000
 * gives 16381.
 */
#include "core/hashsize.h"

namespace {

const uint32_t kHashSizes[] = {7,   13,  23,   31,   47,   61,   89,   127,  191,  251,   383,
                               509, 761, 1021, 1531, 2039, 3067, 4093, 6143, 8191, 12281, 16381};

}  // namespace

uint32_t NextHashSize(uint32_t n) {
    for (uint32_t size : kHashSizes) {
        if (size > n) return size;
    }
    return 16381;
}
