// The row geometry as the scroll manager reads it: the primary rows laid
// out in this report's view, each with its top and height in pixels.
#pragma once

#include <cstdint>

struct LXInstance;

int32_t ScrollRowCount(const LXInstance* instance);
// The row's top and height (0 for a row outside the buffer).
int32_t ScrollRowY(const LXInstance* instance, int32_t row);
int32_t ScrollRowHeight(const LXInstance* instance, int32_t row);
// The top of the row's block: where the headers of the groups that begin at
// the row start, else the row's top.
int32_t ScrollRowBlockTop(LXInstance* instance, int32_t row);
