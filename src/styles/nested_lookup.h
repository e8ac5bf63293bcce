// Reaching a nested child report by its report object's name, as the host
// does (GetChild of a nested report, GetChildAt).
#pragma once

#include <cstdint>

struct LXInstance;

// The child of the named report object (any case) for a parent row
// (1-based): retrieved for that row when the row has none yet, and handed
// out with its activation released (the row's data stays in the row's
// record; entries on the child reach the data of parent row 1). Null for an
// unknown name, an object that is no report object, a row the parent does
// not have, or a row whose child could not be made.
LXInstance* NestedChildByName(LXInstance* parent, const char16_t* name, int32_t row);
