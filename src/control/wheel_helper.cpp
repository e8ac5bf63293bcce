/*
 * Turns wheel messages into WM_VSCROLL line or page commands, or into a zoom change when Ctrl is
 * down. OnMouseWheel adds the new delta to the remainder stored in the report, sends one batch of
 * scrolling per whole notch and stores what is left. Zoom goes through the report's own Describe
 * and Modify text interface. Since the messages sent can destroy the window or the report, both
 * are checked again before further use.
 */
#include "control/wheel_helper.h"

#include <cstdlib>
#include <string>

#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr int kNotch = WHEEL_DELTA;
constexpr int kZoomStep = 10;

// The system's lines per notch; negative when it asks for page scrolling.
int LinesPerNotch() {
    UINT lines = 3;
    if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) == FALSE) return 3;
    // Page scrolling is the largest unsigned value, so it is mapped to -1 apart from the real line
    // counts.
    return lines == WHEEL_PAGESCROLL ? -1 : int(lines);
}

// A pool text handed back by Describe or Modify, taken over and freed.
std::u16string TakeText(LXInstance* instance, char16_t* text) {
    // The text is copied before its block goes back to the report's pool.
    std::u16string out = text != nullptr ? text : u"";
    if (text != nullptr) shPoolFree(instance->pool, text);
    return out;
}

}  // namespace

void WheelHelper::ResetRemainder() {
    if (instance_ != nullptr) instance_->wheelRemainder = 0;
}

void WheelHelper::Zoom(bool up) {
    LXInstance* in = instance_;
    const bool preview = in->Flag2(lxFlag2PrintPreview);
    const char16_t* attribute = preview ? u"lorvantine.print.preview.zoom" : u"lorvantine.zoom";
    std::u16string answer = TakeText(in, DescribeInstance(in, attribute));
    // 100 stands when the answer is empty, "!", "?" or does not begin with a number.
    int zoom = 100;
    if (!answer.empty() && answer != u"!" && answer != u"?") {
        size_t end = 0;
        long long value = text16::ToLong(answer, &end);
        if (end > 0) zoom = int(value);
    }
    zoom += up ? kZoomStep : -kZoomStep;
    std::u16string request = std::u16string(attribute) + u"=" + text16::FromUtf8(std::to_string(zoom));
    TakeText(in, ModifyInstance(in, request.c_str()));
    if (!IsLiveInstance(in) || in->window == nullptr) return;
    const int32_t current = in->tableData != nullptr ? in->tableData->currentRow : -1;
    // The row is sent 1-based, so a report without table data sends 0.
    SendMessageW(in->window, LXM_SCROLLTOROW, 0, LPARAM(current + 1));
}

LRESULT WheelHelper::OnMouseWheel(HWND window, WPARAM wParam, int visibleRows, bool oneNotch) {
    const int lines = LinesPerNotch();
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const bool up = delta > 0;
    if (instance_ != nullptr && !oneNotch && GetKeyState(VK_CONTROL) < 0) {
        Zoom(up);
        return 0;
    }
    // With 80 kept and 80 more arriving, 160 makes one notch of 120 and leaves 40 for the next
    // message.
    const int movement = oneNotch ? kNotch : (instance_ != nullptr ? instance_->wheelRemainder : 0) + delta;
    const int amount = std::abs(movement);
    // Pages are also used when a notch has more lines than the window shows rows, which would skip
    // rows unseen.
    const bool pages = lines < 0 || (visibleRows > 0 && visibleRows < lines) ||
                       (instance_ != nullptr && instance_->Flag4(lxFlag4ScrollByPage));
    for (int notch = 0; notch < amount / kNotch && IsWindow(window); ++notch) {
        if (pages) {
            SendMessageW(window, WM_VSCROLL, up ? SB_PAGEUP : SB_PAGEDOWN, 0);
            continue;
        }
        // Redrawing is off during the line steps so that a notch repaints once.
        SendMessageW(window, WM_SETREDRAW, FALSE, 0);
        for (int i = 0; i < lines && IsWindow(window); ++i) {
            SendMessageW(window, WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
        }
        if (!IsWindow(window)) break;
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
    if (!oneNotch && instance_ != nullptr && IsLiveInstance(instance_)) {
        const int rest = amount % kNotch;
        instance_->wheelRemainder = up ? rest : -rest;
    }
    return 0;
}
