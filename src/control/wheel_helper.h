// Mouse-wheel scrolling of the report window and of its drop-down list
// popup, and the zoom that Ctrl and the wheel change. A wheel movement
// smaller than one notch is kept with the report until more movement in
// the same direction makes a whole notch of it; keys and clicks forget it.
#pragma once

#include "platform/win/types.h"

struct LXInstance;

class WheelHelper {
public:
    // The report the movement belongs to; null for the list popup, which
    // keeps no remainder and has no zoom.
    explicit WheelHelper(LXInstance* instance) : instance_(instance) {}

    // WM_MOUSEWHEEL for a window: visibleRows is how many rows (items) the
    // window shows; with oneNotch every message counts as exactly one notch
    // whatever its delta. 0.
    LRESULT OnMouseWheel(HWND window, WPARAM wParam, int visibleRows, bool oneNotch);
    void ResetRemainder();

private:
    void Zoom(bool up);

    LXInstance* instance_;
};
