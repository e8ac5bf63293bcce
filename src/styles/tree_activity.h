// Whether a band object is drawn as active for a row of a tree report: the
// detail objects of rows the tree shows open, and a group header's objects
// on the row of the tree's current node of that group.
#pragma once

#include <cstdint>

struct GobDefinition;
struct LXInstance;

// 1 when the object may be drawn as active for the row (0-based), else 0;
// always 0 for a negative row, while printing and without tree nodes.
int IsObjectVisibleInRow(LXInstance* instance, const GobDefinition* object, int32_t row);
