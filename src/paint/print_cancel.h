// The state of each print job: its cancel flag and its modeless cancel
// dialog (dialog 6), and the message pump that keeps the host's windows
// alive between pages. Threads print at the same time, each job with its
// own state; a thread runs one job at a time.
#pragma once

#include <atomic>
#include <string>

#include "platform/win/types.h"

struct LXInstance;

// One job's state, made by the job for its run: while it lives it is the
// job of the thread that made it, which the painter, the pump and the
// cancel dialog of that thread ask; a cancel for its report reaches it
// from any thread.
class PrintJobState {
public:
    explicit PrintJobState(LXInstance* instance);
    ~PrintJobState();
    PrintJobState(const PrintJobState&) = delete;
    PrintJobState& operator=(const PrintJobState&) = delete;

    LXInstance* Instance() const { return instance_; }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    void SetCancelled(bool cancelled) { cancelled_.store(cancelled, std::memory_order_relaxed); }
    HWND dialog = nullptr;

private:
    LXInstance* instance_;
    std::atomic<bool> cancelled_{false};
    PrintJobState* previous_;
};

// The cancel flag of the calling thread's job (false without one), and
// whether the thread runs a job.
bool PrintCancelled();
void SetPrintCancelled(bool cancelled);
bool PrintJobActive();
// Cancels the job that prints the report, on whatever thread it runs; false
// when no job prints it.
bool CancelPrintJobOf(const LXInstance* instance);

// Dialog 6 of the thread's job: a modeless dialog owned by owner with the
// caption, a centred text and a Cancel button; any command destroys it and
// cancels the job. Null when it cannot be made or no job runs.
HWND CreatePrintCancelDialog(HWND owner, const std::u16string& caption);
// The cancel dialog's window while it exists, else null.
HWND PrintCancelDialog();
// Sets the dialog's text (item 146).
void SetPrintCancelText(const std::u16string& text);
void DestroyPrintCancelDialog();

// Removes and dispatches pending messages (the cancel dialog's through
// IsDialogMessageW) while the job is not cancelled; one message only with
// justOne. A WM_QUIT cancels the job and is posted again so that the host's
// own loop sees it.
void PumpPrintMessages(bool justOne);
