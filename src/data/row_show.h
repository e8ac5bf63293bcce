// A report with a window shows rows inserted or deleted at once: rows of
// their own heights are laid out again, the visible rows and scroll bars
// follow, and the window is painted again from the changed row down.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;

// After rows changed at index (0-based): `before` is the changed row's
// window rectangle taken before the change (null: none, then the row now at
// index gives the place), `above` says the change lay above the rows shown
// (everything shown moved: all of the window is painted again). Nothing for
// a report without a window of its own or a nested child.
void ShowChangedRows(LXInstance* instance, int32_t index, const RECT* before, bool above);
// Lays every row of a report with a window out again (after its rows were
// retrieved, sorted or filtered) and lets the visible rows and the scroll
// bars follow.
void LayOutRowsAgain(LXInstance* instance);
// The bottom of the report's last row as last laid out (pixels in its own
// view), -1 without rows.
int32_t LaidOutRowsEnd(const LXInstance* instance);
// After rows were inserted or deleted without a new layout (the rows below
// moved by the change's height): what the layout keeps below the rows (the
// summary band's place, the height of everything) moves as the last row's
// bottom did from endBefore.
void FollowLaidOutRowsEnd(LXInstance* instance, int32_t endBefore);
