// The drop-down calendar of a masked date editor: a popup month view under
// the editor. A click on a day, or Enter, picks the day: the editor gets
// the date in a message of its choice; the arrows move the day, Page Up and
// Page Down the month, and Esc closes the calendar without a pick.
#pragma once

#include "platform/shr/datetime.h"
#include "platform/win/types.h"

inline constexpr char16_t kMaskCalendarClass[] = u"QVCALENDAR105";

struct MaskCalendarLook {
    // text, title text, trailing text (days of the months around),
    // background, title background
    COLORREF colours[5] = {};
    bool alignRight = false;  // the calendar's right edge under the editor's
};

// Opens the calendar under the editor on the date's month with the day
// marked (a null date: today). The editor gets `picked` with lParam a
// const shDateTime* (the date part picked, the time part null) when a day
// is picked; the calendar then closes itself.
HWND MaskCalendarOpen(HWND editor, const shDateTime& date, const MaskCalendarLook& look, UINT picked);
void MaskCalendarClose(HWND calendar);
// A key the editor hands on while the calendar is open: true when taken.
bool MaskCalendarKey(HWND calendar, WPARAM key);
// The marked day and the month shown (for the editor's tests and keys).
shDateTime MaskCalendarMarked(HWND calendar);
// The client point of a day's cell, when the month shown has the cell.
bool MaskCalendarDayPoint(HWND calendar, int year, int month0, int day, POINT* point);
