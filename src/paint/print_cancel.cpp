/*
 * Lets a print job be stopped from its dialog or by code that names its report. A PrintJobState
 * registers itself for its lifetime in a thread-local slot, which the dialog and pump functions
 * use, and in a locked list, which CancelPrintJobOf searches. The job must exist before its dialog
 * is created, and the dialog responds only while the thread handles messages, as PumpPrintMessages
 * does.
 */
#include "paint/print_cancel.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/center_dialog.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// The job the calling thread runs (null: none).
thread_local PrintJobState* t_job = nullptr;

// Every running job, for a cancel that names its report.
std::mutex gJobsLock;
// Callers hold gJobsLock for as long as they use the list.
std::vector<PrintJobState*>& Jobs() {
    static auto* jobs = new std::vector<PrintJobState*>;  // kept for the process's life
    return *jobs;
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
        // The command's id is not looked at, so the button and Escape, which arrives as IDCANCEL,
        // both cancel. The handle is cleared before the window goes.
        if (t_job != nullptr) {
            t_job->SetCancelled(true);
            t_job->dialog = nullptr;
        }
        DestroyWindow(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// Jobs on one thread nest: the outer job is kept in previous_ and becomes current again when this
// one ends, so they must be destroyed in reverse order on the same thread.
PrintJobState::PrintJobState(LXInstance* instance) : instance_(instance), previous_(t_job) {
    t_job = this;
    std::lock_guard<std::mutex> hold(gJobsLock);
    Jobs().push_back(this);
}

PrintJobState::~PrintJobState() {
    t_job = previous_;
    std::lock_guard<std::mutex> hold(gJobsLock);
    std::vector<PrintJobState*>& jobs = Jobs();
    jobs.erase(std::remove(jobs.begin(), jobs.end(), this), jobs.end());
}

bool PrintCancelled() { return t_job != nullptr && t_job->Cancelled(); }

void SetPrintCancelled(bool cancelled) {
    if (t_job != nullptr) t_job->SetCancelled(cancelled);
}

bool PrintJobActive() { return t_job != nullptr; }

bool CancelPrintJobOf(const LXInstance* instance) {
    if (instance == nullptr) return false;
    // The destructor needs the same lock to leave the list, so no job found here can finish being
    // destroyed during the loop.
    std::lock_guard<std::mutex> hold(gJobsLock);
    bool found = false;
    for (PrintJobState* job : Jobs()) {
        if (job->Instance() != instance) continue;
        job->SetCancelled(true);
        found = true;
    }
    return found;
}

HWND CreatePrintCancelDialog(HWND owner, const std::u16string& caption) {
    lvDialogTemplate tpl;
    tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tpl.rect = RECT{40, 40, 40 + 220, 40 + 40};
    tpl.AddItem(u"STATIC", u"", kTextId, SS_CENTER, RECT{55, 6, 55 + 120, 6 + 12});
    tpl.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{94, 22, 94 + 32, 22 + 14});
    if (t_job == nullptr) return nullptr;
    // The caption is passed as a bare pointer that WM_INITDIALOG reads.
    HWND dialog = lvCreateDialogTemplate(tpl, owner, CancelDialogProc, reinterpret_cast<LPARAM>(caption.c_str()));
    t_job->dialog = dialog;
    return dialog;
}

HWND PrintCancelDialog() {
    HWND dialog = t_job != nullptr ? t_job->dialog : nullptr;
    return dialog != nullptr && IsWindow(dialog) ? dialog : nullptr;
}

void SetPrintCancelText(const std::u16string& text) {
    if (HWND dialog = PrintCancelDialog()) SetDlgItemTextW(dialog, kTextId, text.c_str());
}

void DestroyPrintCancelDialog() {
    if (HWND dialog = PrintCancelDialog()) DestroyWindow(dialog);
    if (t_job != nullptr) t_job->dialog = nullptr;
}

void PumpPrintMessages(bool justOne) {
    MSG msg;
    // Cancellation is tested before the peek, so no message is taken from the queue once the job
    // is cancelled.
    for (int n = 0; n < kPumpLimit && !PrintCancelled() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (msg.message == WM_QUIT) {
            SetPrintCancelled(true);
            // Posted again so that the application's own message loop still sees the quit.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // Fetched anew for each message, since the one before may have destroyed the dialog.
        HWND dialog = PrintCancelDialog();
        if (dialog == nullptr || !IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (justOne) break;
    }
}
