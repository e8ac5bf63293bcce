/*
 * Checks that reports are live before interface slots use them, sends rich-text calls on to the
 * report's window, and finds child reports by name.
 */
#include "host/iface_frame.h"

#include "control/dropdown_helper.h"
#include "core/instance_registry.h"
#include "platform/win/message.h"
#include "styles/nested_lookup.h"

LXInstance* LiveReport(LXInstance* instance) {
    // The registry is asked first, so root is never read through a pointer to a destroyed
    // instance.
    return IsLiveInstance(instance) && instance->root != nullptr ? instance : nullptr;
}

LXInstance* LiveWindowReport(HWND window) {
    return LiveReport(GetWindowInstance(window));
}

bool RedirectRichText(LXInstance* report, const RichTextMessage& message, int32_t* out) {
    if (report->presentationStyle != lxStyleRichText) return false;
    if (report->window == nullptr) {
        if (message.minusOneWithoutWindow) Put(out, -1);
        return true;
    }
    Put(out, int32_t(SendMessageW(report->window, message.message, message.wParam, message.lParam)));
    return true;
}

LXInstance* ChildByName(LXInstance* report, const char16_t* name) {
    if (report == nullptr || name == nullptr) return nullptr;
    // A drop-down child wins over a nested one of the same name.
    if (LXInstance* child = DropDownChildNamed(report, name)) return child;
    return report->presentationStyle == lxStyleNested ? NestedChildByName(report, name, 1) : nullptr;
}
