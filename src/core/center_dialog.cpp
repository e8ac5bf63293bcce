/*
 * Finds the rectangle to centre over, then lets Place settle each axis separately, and moves the
 * dialog without changing its size, stacking order or activation.
 */
#include "core/center_dialog.h"

#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

RECT WorkArea() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) || area.right <= area.left ||
        area.bottom <= area.top) {
        // If the work area cannot be read or is empty, the whole primary screen serves instead.
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return area;
}

// The start of a length placed centred over [low, high) and then kept inside
// [areaLow, areaHigh) as far as it fits.
int Place(int length, int low, int high, int areaLow, int areaHigh) {
    int start = low + ((high - low) - length) / 2;
    if (start + length > areaHigh) {
        start = areaHigh - length;
    }
    // The low edge is checked last, so it wins when the dialog is too large: length 1200 in an
    // area from 0 to 1000 starts at 0, not -200, keeping its top or left edge visible.
    if (start < areaLow) {
        start = areaLow;
    }
    return start;
}

}  // namespace

BOOL shCenterDialog(HWND dialog) {
    RECT box{};
    if (dialog == nullptr || !IsWindow(dialog) || !GetWindowRect(dialog, &box)) {
        return FALSE;
    }
    RECT area = WorkArea();
    RECT over = area;
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner == nullptr) {
        owner = GetParent(dialog);
    }
    RECT ownerBox{};
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &ownerBox)) {
        over = ownerBox;
    }
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    int x = Place(width, over.left, over.right, area.left, area.right);
    int y = Place(height, over.top, over.bottom, area.top, area.bottom);
    return SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
