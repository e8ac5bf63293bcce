// The process's print state: one print job at a time, its cancel flag and
// its modeless cancel dialog (dialog 6), and the message pump that keeps
// the host's windows alive between pages.
#pragma once

#include <string>

#include "platform/win/types.h"

// The process-wide cancel flag and whether a job runs.
bool PrintCancelled();
void SetPrintCancelled(bool cancelled);
bool PrintJobActive();
void SetPrintJobActive(bool active);

// Dialog 6: a modeless dialog owned by owner with the caption, a centred
// text and a Cancel button; any command destroys it and sets the cancel
// flag. Null when it cannot be made.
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
