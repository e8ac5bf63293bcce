// The save-as dialog: the save-file dialog of the window system with the
// save-as types as its file types (the full list of 27, or the short list
// of 12), the request's type preselected, and an extension with the output
// encoding list; the chosen file type turned back into a save-as type.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/dialog.h"

struct SaveAsOptions;

// The save-as type and flags of a 1-based index of the full list; an index
// outside 1..27 gives type 2 with the header row.
struct SaveAsListEntry {
    int32_t type;
    bool headers;
    bool spreadsheet;
};
SaveAsListEntry SaveAsEntryOfIndex(int index);

// The full-list index preselected for a save-as type (*spreadsheet set for
// types 15 and 20).
int SaveAsPreselectedIndex(int32_t type, bool headers, bool* spreadsheet);

// The short list: its 1-based index of a full index, and the full index of
// its index; an index not in the pair table is answered unchanged.
int SaveAsShortIndexOf(int fullIndex);
int SaveAsFullIndexOf(int shortIndex);

// The file types as the dialog takes them: label and pattern of each entry,
// each followed by a NUL, then a NUL.
std::u16string SaveAsFilterText(bool shortList);

// The extension's controls: its label and the encoding list.
enum : int { saveAsEncodingLabel = 110, saveAsEncodingList = 111 };

// Asks the user for the file, its type and encoding: non-zero with the
// options set from the choice, 0 when cancelled (the options then as they
// were).
int SaveAsDialog(SaveAsOptions& options);

// The extension's hook (a dialog procedure).
INT_PTR SaveAsDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
