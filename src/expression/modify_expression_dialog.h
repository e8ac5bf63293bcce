// The Modify Expression dialog (dialog 18): an edit box with an expression
// of a report, lists of the report's columns and of the function
// templates, operator buttons, and a Verify button that compiles the text
// against the report. OK accepts only a text that compiles.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/dialog.h"

struct LXInstance;

// Control ids of dialog 18.
enum : int {
    kExprDialogId = 18,
    kExprEditId = 110,
    kExprVerifyId = 111,
    kExprColumnListId = 112,
    kExprFunctionListId = 113,
    kExprPlusId = 114,
    kExprMinusId = 115,
    kExprOpenId = 116,
    kExprTimesId = 117,
    kExprDivideId = 118,
    kExprCloseId = 119,
    kExprHelpId = 122,
};

// Runs the dialog over the report. text is in and out: it gives the
// starting text (*text may be null) and, when OK is pressed, receives the
// new text as a pool text of the report that the caller owns (null for an
// accepted empty text). Without a place for the result (text null) OK only
// beeps. Returns 0 when the report suppresses prompts or the dialog was
// cancelled, positive after OK.
int16_t ShowModifyExpressionDialog(LXInstance* instance, HWND parent, const char16_t* caption, char16_t** text,
                                   int emptyAllowed);
// The same for a true/false expression.
int16_t ShowModifyBoolExpressionDialog(LXInstance* instance, HWND parent, const char16_t* caption, char16_t** text,
                                       int emptyAllowed);
INT_PTR ModifyExpressionDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The part of an inserted text that is selected afterwards, as [start, end)
// within the text: from a "#" up to the next blank or comma; else between
// "(" and the first ")" after it; else nothing (start == end == npos).
std::pair<size_t, size_t> InsertedPlaceholder(std::u16string_view text);
