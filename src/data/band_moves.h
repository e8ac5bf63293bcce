// Moving a named object of a running report into another band (or to the
// other end of its own band's list, which changes the painting order).
#pragma once

#include <cstdint>

struct LXInstance;

// Moves the object named objectName into the band named bandName: "detail",
// "header", "header[n]", "footer", "summary", "background", "foreground"
// (those two are made when the report has none), "header.n" or "trailer.n"
// (group n), in any case. With atHead the object goes first in the band's
// list, else last. 0 done (also for a band name that names no band: the
// object then stays where it is); -5 a nested child report or no object of
// that name.
int MoveObjectToBand(LXInstance* instance, const char16_t* objectName, const char16_t* bandName, bool atHead);
