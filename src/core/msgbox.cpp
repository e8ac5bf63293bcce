// The report's modal message box: dialog 11 with the text in a static text
// or, when it is long, in a scrolling read-only edit control; and the
// report's help.
#include <string>

#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Passed to the dialog procedure as the LPARAM. It lives on the stack of ShowMessageBoxFor, which
// is enough because the modal call returns only after the dialog has ended.
struct MessageDialogArgs {
    const char16_t* text;
    const char16_t* title;
};

// Built on the first call and shared by every later box, so text and title of a single message
// must not be put in here; WM_INITDIALOG sets them on the window.
const lvDialogTemplate& MessageTemplate() {
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Lorvantine Error";
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.rect = RECT{0, 0, 257, 92};
        lvDialogItem ok;
        ok.className = u"BUTTON";
        ok.text = u"OK";
        ok.id = IDOK;
        ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
        // RECT takes edges, not sizes: 50 wide and 14 high gives right 153 and bottom 80, centred
        // in the width of 257.
        ok.rect = RECT{103, 66, 103 + 50, 66 + 14};
        lvDialogItem edit;
        edit.className = u"EDIT";
        edit.id = kMessageEditId;
        edit.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY;
        edit.rect = RECT{12, 12, 12 + 233, 12 + 45};
        lvDialogItem label;
        label.className = u"STATIC";
        label.id = kMessageStaticId;
        label.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
        // The label covers the same area as the edit control and both start visible, so the dialog
        // procedure has to hide one of them.
        label.rect = edit.rect;
        t.items = {ok, edit, label};
        return t;
    }();
    return tpl;
}

INT_PTR MessageDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        auto* args = reinterpret_cast<const MessageDialogArgs*>(lParam);
        const char16_t* text = args && args->text ? args->text : u"";
        // A text of 100 characters still goes to the static text, one of 101 to the edit control.
        bool longText = std::char_traits<char16_t>::length(text) > kMessageStaticTextMax;
        int shown = longText ? kMessageEditId : kMessageStaticId;
        int hidden = longText ? kMessageStaticId : kMessageEditId;
        SetDlgItemTextW(dialog, shown, text);
        ShowWindow(GetDlgItem(dialog, hidden), SW_HIDE);
        if (args && args->title) SetWindowTextW(dialog, args->title);
        return TRUE;
    }
    case WM_COMMAND:
        // The template has no Cancel button; a standard dialog sends IDCANCEL for Escape and the
        // caption's close box.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

void ShowMessageBoxFor(const ReportMessageBox& report, const char16_t* text) {
    if (report.suppressed) return;
    // The two climbs can end at different windows: the first stops at the first non-child window,
    // the second goes on through that window's owners.
    HWND disabled = GetTopLevelParent(report.reportWindow, true);
    HWND owner = GetTopLevelParent(report.reportWindow, false);
    // EnableWindow returns nonzero when the window was already disabled. Then reenable stays
    // false, so a box opened over another modal state does not enable the window too early.
    bool reenable = disabled && !EnableWindow(disabled, FALSE);
    MessageDialogArgs args{text, report.title};
    lvDialogBoxTemplate(MessageTemplate(), owner, MessageDialogProc, reinterpret_cast<LPARAM>(&args),
                        kMessageDialogId);
    if (reenable) EnableWindow(disabled, TRUE);
}

void ShowReportMessage(LXInstance* instance, const char16_t* text) {
    if (!instance) return;
    ReportMessageBox box;
    box.reportWindow = instance->window;
    box.suppressed = (instance->hostContext && instance->hostContext->noUserPrompts) || instance->NoUserPrompts();
    box.title = instance->messageTitle;
    ShowMessageBoxFor(box, text);
}

int ShowReportHelp(LXInstance* instance, const char16_t* topic) {
    if (instance == nullptr || instance->helpFile == nullptr) return 0;
    // Only a null topic falls back, an empty one is kept; the default may be null as well, hence
    // the null tests below.
    if (topic == nullptr) topic = instance->helpTypeIds[0];
    HWND owner = GetTopLevelParent(instance->window, false);
    switch (instance->helpCommand) {
    case 1: {
        // The cast through uint32_t prevents sign extension where ULONG_PTR has 64 bits: -1
        // becomes 4294967295.
        ULONG_PTR id = topic != nullptr ? ULONG_PTR(uint32_t(text16::ToLong(std::u16string_view(topic)))) : 0;
        return WinHelpW(owner, instance->helpFile, HELP_CONTEXT, id);
    }
    case 2:
        return WinHelpW(owner, instance->helpFile, HELP_KEY, reinterpret_cast<ULONG_PTR>(topic != nullptr ? topic : u""));
    default:
        return WinHelpW(owner, instance->helpFile, HELP_CONTENTS, 0);
    }
}
