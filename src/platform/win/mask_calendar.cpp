// The month view: a title with the month, its year and the arrows to the
// months before and after, a row of weekday names (Sunday first), and six
// weeks of day cells from the Sunday on or before the first of the month.
#include "platform/win/mask_calendar.h"

#include <string>
#include <unordered_map>

#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"
#include "platform/win/window.h"

using namespace lv::win;

namespace {

// Shows a popup month grid and reports the day the user picks to the editor that opened it.
// MaskCalendarOpen creates the window and then stores its state in a map keyed by the handle;
// WM_NCDESTROY removes it, so every use starts by looking the state up. Clicks arrive in the
// window procedure, while keys come from the editor through MaskCalendarKey, as the calendar does
// not take the focus. Drawing, hit testing and MaskCalendarDayPoint all count 42 cells from
// FirstCell, and must agree on that layout. A pick destroys the window first and then sends the
// date.
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 18;
constexpr int kTitleHeight = 22;
constexpr int kWeekdayHeight = 18;
constexpr int kArrowWidth = 20;
constexpr int kWeeks = 6;

// Lives in the map from the end of MaskCalendarOpen until WM_NCDESTROY. References to it survive
// other calendars being added, but not DestroyWindow on its own window.
struct CalendarState {
    HWND editor = nullptr;
    UINT picked = 0;
    MaskCalendarLook look;
    shDateTime marked{};  // the marked day; its month is the one shown
};

std::unordered_map<HWND, CalendarState>& States() {
    static std::unordered_map<HWND, CalendarState> states;
    return states;
}

CalendarState* StateOf(HWND hwnd) {
    auto it = States().find(hwnd);
    // Null for a window that is no calendar, and for a calendar still inside CreateWindowExW,
    // whose state is not stored yet.
    return it != States().end() ? &it->second : nullptr;
}

int CalendarYear(const shDateTime& d) {
    // The year field counts from 1900: 124 is 2024.
    return d.year + 1900;
}

// The date of the first cell: the Sunday on or before the first of the
// marked day's month.
shDateTime FirstCell(const shDateTime& marked) {
    shDateTime first{};
    shDateTimeFromYMD(&first, CalendarYear(marked), marked.month + 1, 1);
    // March 2024 starts on a Friday, weekday 5, so the first cell is 25 February. A month that
    // starts on a Sunday moves back by 0 and fills the first cell itself.
    shDateAddDays(&first, -shDateWeekday(first));
    return first;
}

RECT CellRect(int index) {
    // Index 9 is row 1, column 2: its left edge is 48 and its top 22 + 18 + 18 = 58.
    const int top = kTitleHeight + kWeekdayHeight + (index / 7) * kCellHeight;
    const int left = (index % 7) * kCellWidth;
    return RECT{left, top, left + kCellWidth, top + kCellHeight};
}

HBRUSH Brush(COLORREF colour) {
    return CreateSolidBrush(colour);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = Brush(colour);
    FillRect(dc, &r, b);
    // Each call makes its own brush and must delete it, or every repaint would use up GDI handles.
    DeleteObject(b);
}

void Paint(HWND hwnd, const CalendarState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    const COLORREF* c = s.look.colours;
    RECT client{};
    GetClientRect(hwnd, &client);
    // The whole client area is filled here because WM_ERASEBKGND erases nothing.
    Fill(dc, client, c[3]);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // Title: "<  March 2024  >".
    RECT title{0, 0, client.right, kTitleHeight};
    Fill(dc, title, c[4]);
    SetTextColor(dc, c[1]);
    const std::u16string caption =
        std::u16string(shMonthName(s.marked.month)) + u" " + text16::FromUtf8(std::to_string(CalendarYear(s.marked)));
    DrawTextW(dc, caption.c_str(), -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT before{0, 0, kArrowWidth, kTitleHeight}, after{client.right - kArrowWidth, 0, client.right, kTitleHeight};
    DrawTextW(dc, u"<", -1, &before, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DrawTextW(dc, u">", -1, &after, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Weekday names.
    SetTextColor(dc, c[0]);
    for (int i = 0; i < 7; ++i) {
        RECT r{i * kCellWidth, kTitleHeight, (i + 1) * kCellWidth, kTitleHeight + kWeekdayHeight};
        std::u16string name(shWeekdayShortName(i));
        // At most two characters fit the narrow column; the minimum keeps a shorter name from
        // being padded with nulls.
        name.resize(std::min<size_t>(name.size(), 2));
        DrawTextW(dc, name.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The days; the months around in the trailing colour, the marked day
    // highlighted.
    shDateTime day = FirstCell(s.marked);
    // Six weeks hold any month: at worst 6 leading days and 31 of its own make 37 of the 42 cells.
    for (int i = 0; i < 7 * kWeeks; ++i, shDateAddDays(&day, 1)) {
        RECT r = CellRect(i);
        const bool marked = day.month == s.marked.month && day.day == s.marked.day && day.year == s.marked.year;
        if (marked) {
            Fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            // Comparing the month alone is enough, since 42 days can't reach the same month of
            // another year.
            SetTextColor(dc, day.month == s.marked.month ? c[0] : c[2]);
        }
        const std::u16string number = text16::FromUtf8(std::to_string(int(day.day)));
        DrawTextW(dc, number.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Marks another day (its month shown).
void Mark(HWND hwnd, CalendarState& s, const shDateTime& day) {
    // A day outside the years 1 to 9999 is ignored and the mark stays where it was.
    if (CalendarYear(day) < 1 || CalendarYear(day) > 9999) return;
    s.marked = day;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void MoveMonths(HWND hwnd, CalendarState& s, int months) {
    shDateTime d = s.marked;
    // Months are counted from year 0 so that the year carries over: January 2024 (month 0) less
    // one is 24287, which is year 2023, month 11, December.
    const int total = CalendarYear(d) * 12 + d.month + months;
    const int year = total / 12, month = total % 12;
    if (year < 1 || year > 9999) return;
    // The day is cut to the length of the new month: 31 January becomes 29 February in 2024. The
    // shorter day is then the marked one, so the next move starts from 29.
    const int day = std::min<int>(d.day, shDaysInMonth(year, month));
    if (shDateTimeFromYMD(&d, year, month + 1, day) == 0) Mark(hwnd, s, d);
}

// The day goes to the editor and the calendar closes.
void Pick(HWND hwnd, const CalendarState& s, const shDateTime& day) {
    // Everything needed later is copied before DestroyWindow, which erases the state; for Enter,
    // day itself refers to the marked day inside that state.
    shDateTime picked = day;
    shDateTimeSetTimeNull(&picked);
    HWND editor = s.editor;
    const UINT message = s.picked;
    DestroyWindow(hwnd);
    // The date is a local, so the pointer holds only while the message is handled; the editor must
    // copy what it keeps.
    if (editor != nullptr && IsWindow(editor)) SendMessageW(editor, message, 0, reinterpret_cast<LPARAM>(&picked));
}

void Click(HWND hwnd, CalendarState& s, int x, int y) {
    RECT client{};
    GetClientRect(hwnd, &client);
    if (y < kTitleHeight) {
        if (x < kArrowWidth) MoveMonths(hwnd, s, -1);
        else if (x >= client.right - kArrowWidth) MoveMonths(hwnd, s, 1);
        return;
    }
    if (y < kTitleHeight + kWeekdayHeight || x < 0 || x >= 7 * kCellWidth) return;
    // The point (50, 60) is in row (60 - 40) / 18 = 1 and column 50 / 24 = 2, which is cell 9, the
    // inverse of CellRect.
    const int index = (y - kTitleHeight - kWeekdayHeight) / kCellHeight * 7 + x / kCellWidth;
    if (index >= 7 * kWeeks) return;
    shDateTime day = FirstCell(s.marked);
    shDateAddDays(&day, index);
    // Pick destroys the window and with it s, so nothing may use s after this call.
    Pick(hwnd, s, day);
}

}  // namespace

namespace lv::win {

LRESULT MaskCalendarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CalendarState* s = StateOf(hwnd);
    switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;  // the editor keeps the focus
    case WM_PAINT:
        if (s != nullptr) {
            Paint(hwnd, *s);
            return 0;
        }
        break;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        if (s != nullptr) Click(hwnd, *s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_NCDESTROY: States().erase(hwnd); break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace lv::win

HWND MaskCalendarOpen(HWND editor, const shDateTime& date, const MaskCalendarLook& look, UINT picked) {
    if (editor == nullptr || !IsWindow(editor)) return nullptr;
    shDateTime marked = date;
    // A null date opens on today, but nothing goes to the editor until a day is picked.
    if (shDateIsNull(marked)) shDateTimeNow(&marked);
    shDateTimeSetTimeNull(&marked);
    RECT at{};
    GetWindowRect(editor, &at);
    // The extra 2 make room for the one-pixel border on each side, so the client area is exactly
    // the grid: 168 by 148 in a window of 170 by 150.
    const int width = 7 * kCellWidth + 2, height = kTitleHeight + kWeekdayHeight + kWeeks * kCellHeight + 2;
    const int left = look.alignRight ? at.right - width : at.left;
    HWND calendar = CreateWindowExW(0, kMaskCalendarClass, u"", WS_POPUP | WS_BORDER, left, at.bottom, width, height,
                                    GetAncestor(editor, GA_ROOT), nullptr, nullptr, nullptr);
    if (calendar == nullptr) return nullptr;
    CalendarState& s = States()[calendar];
    s.editor = editor;
    s.picked = picked;
    s.look = look;
    s.marked = marked;
    // Shown only once the state is filled, so the first paint finds it, and without activation, so
    // the editor keeps the focus.
    ShowWindow(calendar, SW_SHOWNOACTIVATE);
    return calendar;
}

void MaskCalendarClose(HWND calendar) {
    if (calendar != nullptr && IsWindow(calendar) && StateOf(calendar) != nullptr) DestroyWindow(calendar);
}

bool MaskCalendarKey(HWND calendar, WPARAM key) {
    CalendarState* s = calendar != nullptr ? StateOf(calendar) : nullptr;
    if (s == nullptr) return false;
    shDateTime day = s->marked;
    switch (key) {
    case VK_LEFT: shDateAddDays(&day, -1); break;
    case VK_RIGHT: shDateAddDays(&day, 1); break;
    case VK_UP: shDateAddDays(&day, -7); break;
    case VK_DOWN: shDateAddDays(&day, 7); break;
    case VK_PRIOR: MoveMonths(calendar, *s, -1); return true;
    case VK_NEXT: MoveMonths(calendar, *s, 1); return true;
    // Enter and Esc end the calendar; s is gone when they return.
    case VK_RETURN: Pick(calendar, *s, s->marked); return true;
    case VK_ESCAPE: DestroyWindow(calendar); return true;
    default: return false;
    }
    // The key counts as taken even when Mark refuses the day, so the editor does not act on it as
    // well.
    Mark(calendar, *s, day);
    return true;
}

shDateTime MaskCalendarMarked(HWND calendar) {
    const CalendarState* s = StateOf(calendar);
    shDateTime none{};
    // A handle without a calendar gives the null date, which the editor uses to tell that its
    // calendar is gone.
    shDateTimeSetNull(&none);
    return s != nullptr ? s->marked : none;
}

bool MaskCalendarDayPoint(HWND calendar, int year, int month0, int day, POINT* point) {
    const CalendarState* s = StateOf(calendar);
    if (s == nullptr) return false;
    shDateTime cell = FirstCell(s->marked);
    for (int i = 0; i < 7 * kWeeks; ++i, shDateAddDays(&cell, 1)) {
        // Any of the 42 cells can match, days of the months around included. For 1 March 2024 the
        // cell is 5 and the centre (132, 49).
        if (CalendarYear(cell) == year && cell.month == month0 && cell.day == day) {
            const RECT r = CellRect(i);
            *point = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            return true;
        }
    }
    return false;
}
