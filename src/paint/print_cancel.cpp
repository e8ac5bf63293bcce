#include "paint/print_cancel.h"

#include "core/center_dialog.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

struct PrintState {
    bool cancelled = false;
    bool active = false;
    HWND dialog = nullptr;
};

PrintState& State() {
    static PrintState state;
    return state;
}

constexpr int kTextId = 146;
// At most this many messages a pump: a window that never validates its
// paint cannot hold the job.
constexpr int kPumpLimit = 1000;

INT_PTR CancelDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextW(dialog, reinterpret_cast<const char16_t*>(lParam));
        shCenterDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        State().cancelled = true;
        State().dialog = nullptr;
        DestroyWindow(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

bool PrintCancelled() { return State().cancelled; }
void SetPrintCancelled(bool cancelled) { State().cancelled = cancelled; }
bool PrintJobActive() { return State().active; }
void SetPrintJobActive(bool active) { State().active = active; }

HWND CreatePrintCancelDialog(HWND owner, const std::u16string& caption) {
    lvDialogTemplate tpl;
    tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tpl.rect = RECT{40, 40, 40 + 220, 40 + 40};
    tpl.AddItem(u"STATIC", u"", kTextId, SS_CENTER, RECT{55, 6, 55 + 120, 6 + 12});
    tpl.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{94, 22, 94 + 32, 22 + 14});
    HWND dialog = lvCreateDialogTemplate(tpl, owner, CancelDialogProc, reinterpret_cast<LPARAM>(caption.c_str()));
    State().dialog = dialog;
    return dialog;
}

HWND PrintCancelDialog() {
    HWND dialog = State().dialog;
    return dialog != nullptr && IsWindow(dialog) ? dialog : nullptr;
}

void SetPrintCancelText(const std::u16string& text) {
    if (HWND dialog = PrintCancelDialog()) SetDlgItemTextW(dialog, kTextId, text.c_str());
}

void DestroyPrintCancelDialog() {
    if (HWND dialog = PrintCancelDialog()) DestroyWindow(dialog);
    State().dialog = nullptr;
}

void PumpPrintMessages(bool justOne) {
    MSG msg;
    for (int n = 0; n < kPumpLimit && !State().cancelled && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (msg.message == WM_QUIT) {
            State().cancelled = true;
            PostQuitMessage(int(msg.wParam));
            break;
        }
        HWND dialog = PrintCancelDialog();
        if (dialog == nullptr || !IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (justOne) break;
    }
}
