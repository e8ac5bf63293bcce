#include "control/report_paint.h"

#include "definition/lorvantine.h"
#include "core/instance.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// The colour of a colour value: its system colour or its RGB bits.
COLORREF ColourOf(uint32_t value) {
    if ((value & (0x40000000u | 0x20000000u)) != 0) {
        return GetSysColor(COLOR_WINDOW);
    }
    if ((value & 0x10000000u) != 0) {
        return GetSysColor(COLOR_APPWORKSPACE);
    }
    if ((value & 0x4000000u) != 0) {
        return GetSysColor(COLOR_BTNFACE);
    }
    if ((value & 0x2000000u) != 0) {
        return GetSysColor(COLOR_WINDOWTEXT);
    }
    if ((value & 0x8000000u) != 0) {
        int index = int(value & 0xFFFF);
        return index <= COLOR_MENUBAR ? GetSysColor(index) : GetSysColor(COLOR_WINDOW);
    }
    return COLORREF(value & 0xFFFFFF);
}

}  // namespace

void FillWithBackground(LXInstance* instance, HDC dc, const RECT& rc) {
    if (IsRectEmpty(&rc)) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(ColourOf(instance->backgroundColor));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

void PaintReportInto(LXInstance* instance, HDC dc, const RECT& rc) {
    if (instance == nullptr || dc == nullptr) {
        return;
    }
    int width = instance->clientWidth;
    int height = instance->clientHeight;
    if (instance->Flag2(lxFlag2Printing) || width <= 0 || height <= 0 || instance->root == nullptr) {
        FillWithBackground(instance, dc, rc);
        return;
    }
    // Drawn into a bitmap of the client size, then copied in one transfer;
    // straight into dc when the bitmap cannot be made.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    HDC target = bitmap != nullptr ? memory : dc;
    HGDIOBJ old = bitmap != nullptr ? SelectObject(memory, bitmap) : nullptr;
    if (target == memory) {
        // The parts outside the rectangle keep what the window shows.
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    }
    HRGN clip = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    SelectClipRgn(target, clip);
    FillWithBackground(instance, target, rc);
    PaintRecord paint;
    paint.dc = target;
    paint.updateRegion = clip;
    LXPainter painter(instance, &paint);
    instance->root->Accept(&painter);
    SelectClipRgn(target, nullptr);
    if (target == memory) {
        BitBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, memory, rc.left, rc.top, SRCCOPY);
        SelectObject(memory, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    DeleteObject(clip);
}
