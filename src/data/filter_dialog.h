// The filter dialog ("Specify Filter"): lets the user write the report's
// filter with the help of lists of the functions and columns and a few
// operator buttons, and checks the text before it is taken.
#pragma once

#include <cstdint>

struct LXInstance;

// The dialog's resource id and control ids.
constexpr uintptr_t kFilterDialogId = 7;
enum : int {
    kFilterEdit = 103,
    kFilterVerify = 104,
    kFilterFunctions = 105,
    kFilterColumns = 106,
    kFilterLess = 107,
    kFilterGreater = 108,
    kFilterGreaterEqual = 109,
    kFilterLessEqual = 110,
    kFilterOpen = 112,
    kFilterClose = 113,
    kFilterHelp = 114,
};

// Runs the dialog modally, owned by the report's top-level window, starting
// with the source text of the current filter. The accepted text as a new
// block of the report's pool (the caller frees it; empty when the user
// cleared the filter), or null when the user cancelled or no dialog may be
// shown (the report or its host allows no prompts).
char16_t* RunFilterDialog(LXInstance* instance);

// The filter entry with a text or, for a null text, the dialog's text: 1
// set, 0 removed, -1 cancelled, refused or not compiled (the filter is kept).
int SetFilterOrAsk(LXInstance* instance, const char16_t* text);
