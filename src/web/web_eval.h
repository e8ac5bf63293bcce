// Reading web settings attributes: a long with the default taken when the
// attribute is absent, and a text (null when absent).
#pragma once

#include <cstdint>

struct AttrExpr;
struct LXInstance;

int32_t EvalWebLong(LXInstance* instance, AttrExpr* attribute, int32_t absent);
// Valid until the attribute is evaluated again.
const char16_t* EvalWebText(LXInstance* instance, AttrExpr* attribute);
