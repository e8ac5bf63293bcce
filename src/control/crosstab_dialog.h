// The crosstab definition dialog ("Crosstab Definition"): the columns of
// the crosstab's source in one report list, the crosstab's column keys, row
// keys and values in three more. Items are dragged from the source or
// between the lists by mouse, a value dropped on "Values" becomes its sum
// (numbers) or count (anything else), and double-clicking an item edits it
// in the Modify Expression dialog. By keys, the lists are tab stops whose
// arrows pick an item; "To Columns", "To Rows" and "To Values" (Alt+C,
// Alt+W, Alt+V) take the picked item of the list last in the keyboard
// there, "Remove" (Alt+M, or Delete in the list) takes it out, and Enter
// edits it. OK builds the crosstab again from the new lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/types.h"

struct LXInstance;

constexpr uintptr_t kCrosstabDialogId = 19;
enum : int {
    kCrosstabHelp = 110,
    kCrosstabColumnsList = 111,
    kCrosstabRowsList = 112,
    kCrosstabValuesList = 113,
    kCrosstabSourceList = 114,
    kCrosstabHint1 = 115,
    kCrosstabHint2 = 116,
    kCrosstabHint3 = 117,
    kCrosstabRebuild = 118,
    kCrosstabToColumns = 119,
    kCrosstabToRows = 120,
    kCrosstabToValues = 121,
    kCrosstabRemove = 122,
};

// Runs the dialog over the crosstab shown in the report window: 1 after OK
// (the crosstab was built again from the new lists), 0 when the report is
// no crosstab or may show no dialogs, or the user cancelled; -2 when the
// crosstab's lists do not compile over its source or the new lists could
// not be applied (message 38 said so).
int ShowCrosstabDialog(HWND reportWindow);

// The expression inside a value item ("sum(price for crosstab)" gives
// "price"): the text after the first "(" and the blanks after it, up to
// " for crosstab)" (any case); empty when the item has not that form.
std::u16string CrosstabValueArgument(std::u16string_view item);
