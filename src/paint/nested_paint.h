// Layout of a nested report's child for the parent row it is active for:
// its height, and its bands placed in the object's rectangle of the
// parent's window (painter_nested.cpp).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;

// Lays the active child's rows out for the object's width (pixels) as the
// parent measures; its whole height: header bands, rows with their group
// bands and summary, footer.
int32_t LayOutNestedChild(LXInstance* parent, LXInstance* child, int32_t width);
// Lays the child out and places its bands in the rectangle: headers from
// the top, the rows below them, the footer at the bottom. An object as tall
// as its child (auto-sized) so has the footer right below the last row; a
// taller one keeps it at its bottom.
void PlaceNestedChild(LXInstance* parent, LXInstance* child, const RECT& rc);
