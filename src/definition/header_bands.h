// The numbered header bands of a compiled report changed at run time: a
// report whose layout is made again (a crosstab whose lists changed) gets as
// many header bands as the new layout has, each with its definition record
// and its band object.
#pragma once

#include <cstdint>
#include <vector>

struct LXInstance;

// What a new header band takes from the layout's band of its number.
struct HeaderBandShape {
    int32_t height = 0;  // report units
    int16_t autosize = 0;
};

// The report's header bands in order.
std::vector<HeaderBandShape> HeaderBandShapes(const LXInstance* instance);

// Adds header bands after the last until the report has as many as there
// are shapes, each new one shaped as the shape of its place. False when the
// report has no root or the pool is exhausted.
bool AddHeaderBands(LXInstance* instance, const std::vector<HeaderBandShape>& shapes);

// Removes the header bands past the first count that hold no objects, from
// the last back (a band that still holds one stays, with those before it).
void RemoveEmptyHeaderBands(LXInstance* instance, int count);
