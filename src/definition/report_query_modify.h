// The report attributes that switch query mode: QUERYMODE (yes/no),
// QUERYSORT (yes, no or name) and QUERYCLEAR (yes).
#pragma once

#include <cstdint>

struct SyntaxContext;

// Modify of one of them (its id): 0 done, 1 refused.
int ModifyQueryAttribute(SyntaxContext* ctx, int32_t id);
