#include "control/control_services.h"

#include "host/instance.h"
#include "host/instance_registry.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

// Binds the instance given as creation parameter to the window (window long
// 0 and the instance's window handle) and lets it go when the window goes;
// everything else of the control window is still to come.
LRESULT ReportWindowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* instance = static_cast<LXInstance*>(cs->lpCreateParams);
        if (instance != nullptr) {
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(instance));
            instance->window = window;
        }
    } else if (message == WM_NCDESTROY) {
        // The instance may have been destroyed before its window.
        auto* instance = reinterpret_cast<LXInstance*>(GetWindowLongPtrW(window, 0));
        if (IsLiveInstance(instance) && instance->window == window) {
            instance->window = nullptr;
        }
        SetWindowLongPtrW(window, 0, 0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ListPopupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT StaticChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT RichTextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LXLorvantineCtrl* CreateControlObject(HWND, LXInstance*) {
    return nullptr;
}

void DestroyControlObject(LXLorvantineCtrl*) {}
