// The report's own print dialog ("Print"): copies, collation, the page
// range, even or odd pages and printing to a file, each handed to the
// report as a Modify request of its print settings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

struct LXInstance;

// The dialog's resource id and control ids.
constexpr uintptr_t kPrintOptionsDialogId = 3502;
enum : int {
    kPrintPrinterName = 3110,  // static
    kPrintCopies = 3111,       // edit
    kPrintRangeAll = 3112,     // radio buttons
    kPrintRangeCurrent = 3113,
    kPrintRangePages = 3114,
    kPrintPagesText = 3115,  // edit
    kPrintWhichPages = 3116,  // combo box: all, even, odd
    kPrintSetup = 3117,
    kPrintToFile = 3119,  // check boxes
    kPrintCollate = 3120,
};
// The longest page-range text taken from the dialog.
constexpr size_t kPrintPagesMax = 200;

// Runs the dialog modally over the parent window. 1 when the user pressed OK
// (and, printing to a file, chose the file); 0 when the user cancelled, the
// report allows no prompts, or the dialog could not be made.
int ShowPrintDialog(LXInstance* instance, HWND parent);
// The save-file dialog for the file printed to: 1 with the path, 0 when the
// user cancelled.
int ChoosePrintFile(HWND parent, std::u16string* path);
