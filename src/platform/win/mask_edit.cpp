// The masked edit window: an edit control whose typing, deleting, pasting
// and text setting go through its mask. Keys that only move the caret or
// select, painting and the clipboard copy are the edit control's own.
#include "platform/win/mask_edit.h"

#include <algorithm>
#include <unordered_map>

#include "platform/shr/code_table_text.h"
#include "platform/shr/edit_mask.h"
#include "platform/shr/edit_mask_spin.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"
#include "platform/win/clipboard.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/mask_calendar.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

namespace {

// Private messages of the class.
enum : UINT {
    // Keeps the text of an edit control in the form its mask prescribes, by handling messages
    // before the plain EditProc sees them. Each window has a MaskState in a map, made at
    // WM_NCCREATE and erased at WM_NCDESTROY; the public functions reach it by sending the private
    // messages below. Text coming in is turned into a picture by PictureOf or PictureOfValue, and
    // Save reads a picture back into a value. Masks with places are edited place by place in
    // w->text, while others leave the editing to EditProc. Spin and calendar changes also end in
    // Changed, which tells the parent. The window-less object at the end shares the same
    // conversions.
    emmSetMask = WM_USER + 0x300,  // wParam kind, lParam mask text
    emmReset,
    emmRestore,                    // lParam const EditMaskValue*
    emmSave,                       // lParam EditMaskValue*: 1 a value, 0 none
    emmKind,
    emmSetSpin,                    // wParam increment, lParam const SpinSettings*
    emmSpin,                       // wParam steps
    emmUpdateButtons,
    emmButtonWidth,
    emmDropCalendar,
    emmCalendar,
    emmPicked,                     // lParam const shDateTime*: the day the calendar picked
};

// Carries two arguments through one lParam. The pointers are the caller's and are read only while
// emmSetSpin is handled.
struct SpinSettings {
    const char16_t* range;
    const char16_t* values;
};

struct MaskState {
    shEditMask mask;
    DWORD behaviour = 0;
    int increment = 0;
    shSpinRange range;
    std::vector<std::u16string> values;  // what the spin steps through (a code table's data values)
    MaskCalendarLook look;
    // The calendar can close by itself and leave an old handle here, so go through CalendarOpen
    // before using it.
    HWND calendar = nullptr;
};

// The values of a code-table text: each entry's data value (its display
// value when it has none).
std::vector<std::u16string> SpinValues(const char16_t* text) {
    std::vector<std::u16string> values;
    if (text == nullptr) return values;
    for (const CodeTablePair& pair : ParseCodeTableText(text)) values.push_back(pair.hasData ? pair.data : pair.display);
    return values;
}

std::unordered_map<HWND, MaskState>& States() {
    static std::unordered_map<HWND, MaskState> states;
    return states;
}

MaskState* StateOf(HWND hwnd) {
    auto it = States().find(hwnd);
    return it != States().end() ? &it->second : nullptr;
}

bool ReadOnly(const Window* w, const MaskState& s) {
    // Either the window style or the mask's own flag is enough to block changes.
    return (w->style & ES_READONLY) != 0 || (s.behaviour & maskReadOnly) != 0;
}

bool Positional(const MaskState& s) {
    // True when the text has one character for each place of the mask. The functions that index
    // places by text position rely on this.
    return shEditMaskPositional(s.mask) && !s.mask.places.empty();
}

// The text as the engine sets it: no typing, not modified.
void PutText(HWND hwnd, const std::u16string& text) {
    // Calls EditProc directly, because sending WM_SETTEXT would come back to MaskEditProc and
    // convert the finished picture again.
    EditProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// After the user changed the picture.
void Changed(HWND hwnd, Window* w) {
    w->modified = true;
    // The parent's handler runs inside this call and may destroy the window, so w and the state
    // need a fresh lookup before further use.
    NotifyParent(hwnd, EN_CHANGE);
}

// Blanks the places of [a, b).
void BlankRange(const MaskState& s, Window* w, int a, int b) {
    for (int i = std::max(a, 0); i < b && i < int(w->text.size()) && i < int(s.mask.places.size()); ++i) {
        // Literals, marked 0 in places, keep their character, so the picture keeps its length.
        // Blanking [1, 4) of "12/34", where the slash is a literal, gives "1 / 4".
        if (s.mask.places[size_t(i)] != 0) w->text[size_t(i)] = u' ';
    }
}

// One typed character into the picture; false when no place takes it.
bool TypeChar(const MaskState& s, Window* w, char16_t ch) {
    // The text must match the places one to one before it is indexed; a text of another length is
    // first filled into the mask.
    if (w->text.size() != s.mask.places.size()) w->text = shEditMaskFill(s.mask, w->text);
    int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
    int place = shEditMaskNextPlace(s.mask, lo);
    // Tested before anything is blanked, so a refused character leaves the text and the selection
    // alone. The character goes by pointer, and what the call leaves in it is what gets stored.
    if (place < 0 || !shEditMaskTakes(s.mask, place, &ch)) return false;
    BlankRange(s, w, lo, hi);
    w->text[size_t(place)] = ch;
    // The caret jumps over literals to the next place, or to the end of the text when there is
    // none.
    int next = shEditMaskNextPlace(s.mask, place + 1);
    w->selStart = w->selEnd = next >= 0 ? next : int(w->text.size());
    return true;
}

// Whether the last place of the picture is the one just typed.
bool AtEnd(const MaskState& s, const Window* w) {
    // TypeChar has already moved the caret, so no place from there on means the last one was just
    // filled.
    return shEditMaskNextPlace(s.mask, std::min(w->selStart, w->selEnd)) < 0;
}

LRESULT OnChar(HWND hwnd, Window* w, MaskState& s, WPARAM wp, LPARAM lp) {
    const auto ch = char16_t(wp);
    // Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V: the edit control sends the
    // clipboard messages, which come back here.
    if (ch == 0x01 || ch == 0x03 || ch == 0x18 || ch == 0x16) return EditProc(hwnd, WM_CHAR, wp, lp);
    if (ReadOnly(w, s)) return 0;
    if (!Positional(s)) {
        if (ch == 0x08) return EditProc(hwnd, WM_CHAR, wp, lp);
        if (ch < 0x20) return 0;
        const int size = int(w->text.size());
        const int lo = std::clamp(std::min(w->selStart, w->selEnd), 0, size);
        const int hi = std::clamp(std::max(w->selStart, w->selEnd), lo, size);
        // The character is judged against the text without the selection it will replace: with
        // ".5" selected in "12.5", a new decimal point is checked against "12".
        std::u16string rest = w->text;
        rest.erase(size_t(lo), size_t(hi - lo));
        // Point and comma both enter the decimal separator in force, whichever key the keyboard
        // offers.
        char16_t typed = ch == u'.' || ch == u',' ? shGetDecimalSeparator() : ch;
        if (!shEditMaskTakesNumberChar(rest, size_t(lo), typed)) return 0;
        return EditProc(hwnd, WM_CHAR, typed, lp);
    }
    if (ch == 0x08) {
        int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
        if (lo == hi) {
            // Without a selection, the nearest place to the left is blanked, with literals
            // skipped; before the first place there is nothing to do.
            lo = shEditMaskPreviousPlace(s.mask, lo);
            if (lo < 0) return 0;
            hi = lo + 1;
        }
        BlankRange(s, w, lo, hi);
        w->selStart = w->selEnd = lo;
        Changed(hwnd, w);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    if (ch < 0x20) return 0;
    if (!TypeChar(s, w, ch)) return 0;
    // Read before the change is told: its handler may destroy the window.
    const bool skip = AtEnd(s, w) && (s.behaviour & maskAutoSkip) != 0;
    Changed(hwnd, w);
    if (!IsWindow(hwnd)) return 0;
    InvalidateRect(hwnd, nullptr, FALSE);
    // Auto skip: the last place filled moves on as Tab does, through the
    // window's own procedure (its owner may have put one in place).
    if (skip) SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
    return 0;
}

// Delete: the selection's places, or the next place, blanked.
void DeleteForward(HWND hwnd, Window* w, const MaskState& s) {
    int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
    if (lo == hi) {
        // Without a selection, the next place at or after the caret is blanked, so a caret in
        // front of a literal clears the place behind it.
        lo = shEditMaskNextPlace(s.mask, lo);
        if (lo < 0) return;
        hi = lo + 1;
    }
    BlankRange(s, w, lo, hi);
    // The caret stays at the start, so in a masked text the characters behind it are not pulled
    // in.
    w->selStart = w->selEnd = std::min(w->selStart, w->selEnd);
    Changed(hwnd, w);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT OnDelete(HWND hwnd, Window* w, const MaskState& s) {
    if (ReadOnly(w, s)) return 0;
    // Shift+Delete is the cut key. It is sent as a message so that the WM_CUT branch copies the
    // text before blanking it.
    if (GetKeyState(VK_SHIFT) < 0) return SendMessageW(hwnd, WM_CUT, 0, 0), 0;
    DeleteForward(hwnd, w, s);
    return 0;
}

// Loads a text as a value of the mask: a string into the places, a number
// or a date shown through the mask.
std::u16string PictureOf(const MaskState& s, std::u16string_view text) {
    const shEditMask& m = s.mask;
    switch (m.kind) {
    case shMaskString: return m.places.empty() ? std::u16string(text) : shEditMaskFill(m, text);
    case shMaskNumber:
    case shMaskDecimal: {
        std::u16string number;
        // A text that is empty or can't be read as a number is shown as given, not replaced by a
        // zero.
        if (!shEditMaskPlainNumber(text, &number) || number.empty()) return std::u16string(text);
        shNumberTextNormalize(number.data());
        // A decimal keeps all its digits (a double holds some 16).
        shDecimal d{};
        // A decimal mask whose text does not convert to a decimal falls through to the double
        // below.
        if (m.kind == shMaskDecimal && shDecimalFromText(&d, number.c_str()) == shDecimalOk)
            return shEditMaskFormatDecimal(m, d);
        return shEditMaskFormatNumber(m, text16::ToDouble(number), false);
    }
    default: {
        std::u16string picture(text);
        shDateTime d{};
        // A text as long as the picture may already be one. If the mask can read it, as a date or
        // as blank, it is kept unchanged; result 2 means it can't.
        if (text.size() == m.places.size() && shEditMaskParseDateTime(m, text, &d) != 2) return picture;
        const int kind = m.kind == shMaskDate ? shDateKindDate : m.kind == shMaskTime ? shDateKindTime : shDateKindDateTime;
        // The second parser is tried only when the first fails. If both fail the editor shows the
        // blank mask, not the unreadable text.
        if (shParseDateTime(&d, picture.c_str(), kind) != 0 && shCheckDateTime(&d, picture.c_str(), kind, 1) != 0)
            return shEditMaskBlank(m);
        return shEditMaskFormatDateTime(m, &d);
    }
    }
}

std::u16string PictureOfValue(const MaskState& s, const EditMaskValue& v) {
    const shEditMask& m = s.mask;
    switch (m.kind) {
    case shMaskNumber: return shEditMaskFormatNumber(m, v.number, v.isNull);
    case shMaskDecimal: {
        // A null decimal is an empty text, while a null string shows the blank mask.
        if (v.isNull) return std::u16string();
        return shEditMaskFormatDecimal(m, v.decimal);
    }
    case shMaskString: return v.isNull ? shEditMaskBlank(m) : PictureOf(s, v.text);
    default: return shEditMaskFormatDateTime(m, v.isNull ? nullptr : &v.dateTime);
    }
}

// Reads a picture back into a value. False means that it can't be read as the mask's kind; v->text
// then holds what was entered, so the caller can show or check it.
bool Save(const MaskState& s, const std::u16string& picture, EditMaskValue* v) {
    const shEditMask& m = s.mask;
    *v = EditMaskValue{};
    switch (m.kind) {
    case shMaskString:
        v->text = m.places.empty() ? picture : shEditMaskValueText(m, picture);
        return true;
    case shMaskNumber:
    case shMaskDecimal:
        // Numbers are handed back as text along with the null flag; the number and decimal fields
        // stay at their defaults.
        if (!shEditMaskNumberText(m, picture, &v->text)) {
            v->text = picture;
            return false;
        }
        v->isNull = v->text.empty();
        return true;
    default: {
        // The result is 0 for a date, 1 for an empty picture, which is saved as null, and 2 for
        // one that is no date.
        const int rc = shEditMaskParseDateTime(m, picture, &v->dateTime);
        if (rc == 2) {
            v->text = shEditMaskFieldText(m, picture);
            return false;
        }
        v->isNull = rc == 1;
        if (v->isNull) shDateTimeSetNull(&v->dateTime);
        return true;
    }
    }
}

MaskState StateFrom(const EditMaskCreate* record) {
    MaskState made;
    // Without a record the mask is a string mask with an empty text, so a window created with no
    // parameters still gets a usable state.
    made.mask = shEditMaskCompile(record != nullptr ? record->kind : shMaskString,
                                  record != nullptr && record->mask != nullptr ? record->mask : u"");
    if (record == nullptr) return made;
    made.behaviour = record->behaviour;
    made.increment = record->spinIncrement;
    made.range = shEditMaskSpinRange(record->spinRange != nullptr ? record->spinRange : u"");
    made.values = SpinValues(record->values);
    std::copy(std::begin(record->colours), std::end(record->colours), std::begin(made.look.colours));
    made.look.alignRight = record->calendarRight;
    return made;
}

// ---- Spin and calendar buttons ----

int ButtonWidth(const MaskState& s) {
    // One strip, as wide as a scroll bar, serves both kinds of button. When both flags are set,
    // PaintButtons and OnButtons choose the spin pair.
    return (s.behaviour & (maskSpin | maskDropCalendar)) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
}

// The button strip at the right edge of the client area.
RECT ButtonRect(const Window* w, const MaskState& s) {
    const int width = w->client.right - w->client.left, height = w->client.bottom - w->client.top;
    // The maximum keeps the left edge from going negative in an editor narrower than the strip.
    return RECT{std::max(0, width - ButtonWidth(s)), 0, width, height};
}

// The text keeps clear of the buttons.
void LayOutButtons(HWND hwnd, const MaskState& s) {
    if (Window* w = Find(hwnd)) {
        w->textRightReserve = ButtonWidth(s);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void Triangle(HDC dc, const RECT& r, bool up) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // For a button of 16 by 20, half is min(4, 9) = 4. The up arrow then has its base at (4, 12)
    // and (12, 12) and its tip at (8, 7).
    const int half = std::max(1, std::min((r.right - r.left) / 4, (r.bottom - r.top) / 2 - 1));
    const int edge = up ? half / 2 : -half / 2;
    const int tip = up ? -half / 2 - 1 : half / 2 + 1;
    const POINT points[3] = {{cx - half, cy + edge}, {cx + half, cy + edge}, {cx, cy + tip}};
    Polygon(dc, points, 3);
}

void FaceOf(HDC dc, const RECT& r) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameEdges(dc, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

void PaintButtons(HWND hwnd, const MaskState& s) {
    const Window* w = Find(hwnd);
    if (w == nullptr || ButtonWidth(s) == 0) return;
    const RECT strip = ButtonRect(w, s);
    // Drawn with its own DC after EditProc has finished painting, so the buttons lie on top of
    // what the edit control drew.
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    if ((s.behaviour & maskSpin) != 0) {
        // OnButtons halves the strip in the same way; the two must agree, or a click near the
        // middle would step the wrong way.
        const LONG middle = (strip.top + strip.bottom) / 2;
        const RECT up{strip.left, strip.top, strip.right, middle}, down{strip.left, middle, strip.right, strip.bottom};
        FaceOf(dc, up);
        FaceOf(dc, down);
        Triangle(dc, up, true);
        Triangle(dc, down, false);
    } else {
        FaceOf(dc, strip);
        Triangle(dc, strip, false);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    ReleaseDC(hwnd, dc);
}

bool CalendarOpen(MaskState& s) {
    // IsWindow alone is not enough, since the handle may by now belong to another window; a window
    // without calendar state answers the null date and is dropped as well.
    if (s.calendar != nullptr && (!IsWindow(s.calendar) || shDateIsNull(MaskCalendarMarked(s.calendar))))
        s.calendar = nullptr;
    return s.calendar != nullptr;
}

void CloseCalendar(MaskState& s) {
    if (CalendarOpen(s)) MaskCalendarClose(s.calendar);
    s.calendar = nullptr;
}

// The value stepped: through the code table's values when there are
// any, else the number or the date part at the caret.
void Spin(HWND hwnd, Window* w, MaskState& s, int steps) {
    if ((s.behaviour & maskSpin) == 0 || ReadOnly(w, s) || steps == 0) return;
    const shEditMask& m = s.mask;
    const int caret = std::min(w->selStart, w->selEnd);
    std::u16string picture;
    if ((s.behaviour & maskCodeTable) != 0 && !s.values.empty()) {
        // The pictures compare, whatever form a value was written in.
        std::vector<std::u16string> pictures;
        // Each value is formatted through the mask first, so it can be compared with the text on
        // show.
        for (const std::u16string& value : s.values) pictures.push_back(PictureOf(s, value));
        const int next = shEditMaskSpinList(pictures, w->text, steps);
        if (next < 0) return;
        picture = pictures[size_t(next)];
    } else if (m.kind == shMaskNumber || m.kind == shMaskDecimal) {
        EditMaskValue value;
        // A text that can't be read as a number is left for the user to correct.
        if (!Save(s, w->text, &value)) return;
        std::u16string number = value.text;
        shNumberTextNormalize(number.data());
        // A null value steps from 0, and the flag is passed too so that the step can treat it as a
        // case of its own.
        const double now = value.isNull ? 0 : text16::ToDouble(number);
        picture = shEditMaskFormatNumber(m, shEditMaskSpinNumber(now, value.isNull, s.increment, steps, s.range), false);
    } else if (m.kind == shMaskString || !shEditMaskSpinDateTime(m, w->text, caret, s.increment, steps, s.range, &picture)) {
        return;
    }
    // A step that changes nothing, as may happen at the end of a range, sends no EN_CHANGE.
    if (picture == w->text) return;
    w->text = picture;
    // The caret returns to where it was, so the next step acts on the same part of a date.
    w->selStart = w->selEnd = std::min(caret, int(picture.size()));
    Changed(hwnd, w);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void DropCalendar(HWND hwnd, Window* w, MaskState& s) {
    // The same call opens and closes, which is what makes the button, F4 and Alt+Down toggles.
    if (CalendarOpen(s)) {
        CloseCalendar(s);
        return;
    }
    if ((s.behaviour & maskDropCalendar) == 0 || ReadOnly(w, s) || s.mask.kind == shMaskTime) return;
    shDateTime shown{};
    // A blank or unreadable picture leaves the date null, and the calendar then opens on today.
    if (shEditMaskParseDateTime(s.mask, w->text, &shown) != 0 || (s.mask.kind != shMaskDate && s.mask.kind != shMaskDateTime))
        shDateTimeSetNull(&shown);
    s.calendar = MaskCalendarOpen(hwnd, shown, s.look, emmPicked);
}

// The picked day goes in as typed: the time a date-time picture shows
// stays.
void TakePicked(HWND hwnd, Window* w, MaskState& s, const shDateTime* day) {
    // The calendar has destroyed its window before sending the day, so only the handle is dropped.
    // This comes before the read-only test so that the handle is cleared in either case.
    s.calendar = nullptr;
    if (day == nullptr || ReadOnly(w, s)) return;
    shDateTime value = *day;
    shDateTime shown{};
    // If the editor shows 14:30 and the user picks 5 March, the result is 5 March 14:30.
    if (s.mask.kind == shMaskDateTime && shEditMaskParseDateTime(s.mask, w->text, &shown) == 0 && !shTimeIsNull(shown)) {
        value.hour = shown.hour;
        value.minute = shown.minute;
        value.second = shown.second;
        value.fraction = shown.fraction;
    } else if (s.mask.kind == shMaskDateTime) {
        // The calendar sends the time part null; without a time on show, a date-time mask gets
        // midnight.
        value.hour = value.minute = value.second = 0;
        value.fraction = 0;
    }
    w->text = shEditMaskFormatDateTime(s.mask, &value);
    w->selStart = w->selEnd = int(w->text.size());
    Changed(hwnd, w);
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool OnButtons(HWND hwnd, Window* w, MaskState& s, LPARAM lp) {
    const RECT strip = ButtonRect(w, s);
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (ButtonWidth(s) == 0 || !PtInRect(&strip, at)) return false;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // Taking the focus runs handlers that may destroy the window. The click still counts as
    // handled, and s must not be touched then.
    if (!(w = Find(hwnd))) return true;
    if ((s.behaviour & maskSpin) != 0) Spin(hwnd, w, s, at.y < (strip.top + strip.bottom) / 2 ? 1 : -1);
    else DropCalendar(hwnd, w, s);
    return true;
}

void SetMask(HWND hwnd, MaskState& s, const char16_t* mask, int kind) {
    s.mask = shEditMaskCompile(kind, mask != nullptr ? mask : u"");
    // The old text is not carried over to the new mask: the editor starts blank, or empty when the
    // mask has no places.
    PutText(hwnd, Positional(s) ? shEditMaskBlank(s.mask) : std::u16string());
}

}  // namespace

namespace lv::win {

LRESULT MaskEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    MaskState* s = StateOf(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        const auto* record = cs != nullptr ? static_cast<const EditMaskCreate*>(cs->lpCreateParams) : nullptr;
        // The state is stored before EditProc runs, so messages sent during creation find it. The
        // reference stays valid when other editors are added to the map.
        MaskState& made = States()[hwnd] = StateFrom(record);
        // The alignment goes into the style before EditProc handles the creation. Right wins when
        // both bits are set.
        if (record != nullptr && (record->flags & 0x200) != 0) w->style |= ES_RIGHT;
        else if (record != nullptr && (record->flags & 0x100) != 0) w->style |= ES_CENTER;
        LRESULT r = EditProc(hwnd, msg, wp, lp);
        if ((w = Find(hwnd)) != nullptr) {
            const char16_t* initial = record != nullptr && record->text != nullptr ? record->text : u"";
            // An empty start text stays empty for a mask without places, but shows the blank
            // picture for one with places. It is written directly, so the parent gets no
            // EN_CHANGE.
            w->text = Positional(made) || initial[0] != 0 ? PictureOf(made, initial) : std::u16string();
            w->textRightReserve = ButtonWidth(made);
        }
        return r;
    }
    case WM_NCDESTROY:
        // The calendar is a window of its own, so it is closed while the state still holds its
        // handle.
        if (s != nullptr) CloseCalendar(*s);
        States().erase(hwnd);
        return EditProc(hwnd, msg, wp, lp);
    default: break;
    }
    // Before the state exists or after it is gone, the window behaves as a plain edit control.
    if (s == nullptr) return EditProc(hwnd, msg, wp, lp);
    switch (msg) {
    case emmSetMask: SetMask(hwnd, *s, reinterpret_cast<const char16_t*>(lp), int(wp)); return 0;
    case emmReset:
        CloseCalendar(*s);
        PutText(hwnd, Positional(*s) ? shEditMaskBlank(s->mask) : std::u16string());
        return 0;
    case emmSetSpin: {
        const auto* settings = reinterpret_cast<const SpinSettings*>(lp);
        s->increment = int(wp);
        s->range = shEditMaskSpinRange(settings != nullptr && settings->range != nullptr ? settings->range : u"");
        s->values = SpinValues(settings != nullptr ? settings->values : nullptr);
        return 0;
    }
    case emmSpin: Spin(hwnd, w, *s, int(intptr_t(wp))); return 0;
    case emmUpdateButtons: LayOutButtons(hwnd, *s); return 0;
    case emmButtonWidth: return ButtonWidth(*s);
    case emmDropCalendar: DropCalendar(hwnd, w, *s); return 0;
    case emmCalendar: return CalendarOpen(*s) ? reinterpret_cast<LRESULT>(s->calendar) : 0;
    case emmPicked: TakePicked(hwnd, w, *s, reinterpret_cast<const shDateTime*>(lp)); return 0;
    case WM_PAINT: {
        const LRESULT r = EditProc(hwnd, msg, wp, lp);
        // Looked up again because the window may have been destroyed while it was painted.
        if ((s = StateOf(hwnd)) != nullptr) PaintButtons(hwnd, *s);
        return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (OnButtons(hwnd, w, *s, lp)) return 0;
        break;
    // Opening or clicking the calendar does not activate it, so a lost focus means that the user
    // went elsewhere.
    case WM_KILLFOCUS: CloseCalendar(*s); break;
    case WM_SHOWWINDOW:
        if (wp == FALSE) CloseCalendar(*s);
        break;
    case WM_SYSKEYDOWN:
        // With Alt held, Down arrives as a system key; the WM_KEYDOWN branch tests for the same
        // combination.
        if (wp == VK_DOWN && (s->behaviour & maskDropCalendar) != 0) {
            DropCalendar(hwnd, w, *s);
            return 0;
        }
        break;
    case emmRestore:
        // The value is already formatted here, so PutText skips the conversion of WM_SETTEXT.
        if (lp != 0) PutText(hwnd, PictureOfValue(*s, *reinterpret_cast<const EditMaskValue*>(lp)));
        return 0;
    case emmSave: return lp != 0 && Save(*s, w->text, reinterpret_cast<EditMaskValue*>(lp)) ? 1 : 0;
    case emmKind: return s->mask.kind;
    case WM_SETTEXT: {
        const std::u16string picture = PictureOf(*s, lp != 0 ? reinterpret_cast<const char16_t*>(lp) : u"");
        return EditProc(hwnd, msg, wp, reinterpret_cast<LPARAM>(picture.c_str()));
    }
    case WM_CHAR: return OnChar(hwnd, w, *s, wp, lp);
    case WM_KEYDOWN:
        // An open calendar gets the keys first, so Up and Down move its day instead of spinning.
        // Enter and Esc close it, hence the immediate return.
        if (CalendarOpen(*s) && MaskCalendarKey(s->calendar, wp)) return 0;
        if ((wp == VK_UP || wp == VK_DOWN) && (s->behaviour & maskSpin) != 0) {
            Spin(hwnd, w, *s, wp == VK_UP ? 1 : -1);
            return 0;
        }
        if ((s->behaviour & maskDropCalendar) != 0 && (wp == VK_F4 || (wp == VK_DOWN && GetKeyState(VK_MENU) < 0))) {
            DropCalendar(hwnd, w, *s);
            return 0;
        }
        if (wp == VK_DELETE && Positional(*s)) return OnDelete(hwnd, w, *s);
        break;
    case WM_CUT:
    case WM_CLEAR:
        if (!Positional(*s)) break;
        if (ReadOnly(w, *s)) return 0;
        // Copied before the places are blanked, while the selection still covers the text.
        if (msg == WM_CUT) EditProc(hwnd, WM_COPY, 0, 0);
        if (w->selStart != w->selEnd) DeleteForward(hwnd, w, *s);
        return 0;
    case WM_PASTE: {
        std::u16string text;
        if (ReadOnly(w, *s) || !shClipboardGetText(&text)) return 0;
        if (!Positional(*s)) {
            // Each character is told as typed; a handler of the change may
            // move or destroy the editor, so it is looked up again each time.
            for (char16_t c : text) {
                if ((w = Find(hwnd)) == nullptr || (s = StateOf(hwnd)) == nullptr) break;
                OnChar(hwnd, w, *s, c, 0);
            }
            return 0;
        }
        // Each character goes into the next place that takes it; the rest
        // of the clipboard text is dropped.
        bool typed = false;
        for (char16_t c : text) {
            if (shEditMaskNextPlace(s->mask, std::min(w->selStart, w->selEnd)) < 0) break;
            // TypeChar stands on the left so that it runs for each character; the other way round,
            // the first success would stop the typing.
            typed = TypeChar(*s, w, c) || typed;
        }
        // The whole paste counts as one change, and only if at least one character found a place.
        if (typed) Changed(hwnd, w);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    default: break;
    }
    return EditProc(hwnd, msg, wp, lp);
}

}  // namespace lv::win

void shEditMaskSet(HWND editor, const char16_t* mask, int kind) {
    SendMessageW(editor, emmSetMask, WPARAM(kind), reinterpret_cast<LPARAM>(mask));
}

void shEditMaskReset(HWND editor) {
    SendMessageW(editor, emmReset, 0, 0);
}

void shEditMaskRestore(HWND editor, const EditMaskValue& value) {
    SendMessageW(editor, emmRestore, 0, reinterpret_cast<LPARAM>(&value));
}

bool shEditMaskSave(HWND editor, EditMaskValue* value) {
    return SendMessageW(editor, emmSave, 0, reinterpret_cast<LPARAM>(value)) != 0;
}

int shEditMaskKind(HWND editor) {
    // Other windows answer 0 without being sent the message, whose number could mean something
    // else to them.
    return StateOf(editor) != nullptr ? int(SendMessageW(editor, emmKind, 0, 0)) : 0;
}

void shEditMaskSetSpin(HWND editor, int increment, const char16_t* range, const char16_t* values) {
    // A local is enough, as SendMessageW returns only after the settings have been read.
    const SpinSettings settings{range, values};
    SendMessageW(editor, emmSetSpin, WPARAM(increment), reinterpret_cast<LPARAM>(&settings));
}

void shEditMaskSpin(HWND editor, int steps) {
    // Widened with its sign, so that the handler gets a negative step count back unchanged.
    SendMessageW(editor, emmSpin, WPARAM(intptr_t(steps)), 0);
}

void shEditMaskUpdateButtons(HWND editor) {
    SendMessageW(editor, emmUpdateButtons, 0, 0);
}

int shEditMaskButtonWidth(HWND editor) {
    return StateOf(editor) != nullptr ? int(SendMessageW(editor, emmButtonWidth, 0, 0)) : 0;
}

void shEditMaskDropCalendar(HWND editor) {
    SendMessageW(editor, emmDropCalendar, 0, 0);
}

HWND shEditMaskCalendar(HWND editor) {
    return StateOf(editor) != nullptr ? reinterpret_cast<HWND>(SendMessageW(editor, emmCalendar, 0, 0)) : nullptr;
}

// ---- The window-less masked editor ----

struct shEditMaskObject {
    MaskState state;
};

shEditMaskObject* shEditMaskCreate(const EditMaskCreate& record) {
    // The caller owns the object and frees it with shEditMaskDestroy.
    return new shEditMaskObject{StateFrom(&record)};
}

void shEditMaskDestroy(shEditMaskObject* object) {
    delete object;
}

void shEditMaskSet(shEditMaskObject* object, const char16_t* mask, int kind) {
    // Only the mask changes; the spin settings and behaviour flags from the creation record stay.
    if (object != nullptr) object->state.mask = shEditMaskCompile(kind, mask != nullptr ? mask : u"");
}

std::u16string shEditMaskApply(const shEditMaskObject* object, const EditMaskValue& value) {
    // Without an object there is no mask to format with, so the value's text is returned as it is.
    return object != nullptr ? PictureOfValue(object->state, value) : value.text;
}

std::u16string shEditMaskApplyText(const shEditMaskObject* object, const std::u16string& text) {
    if (object == nullptr) return text;
    // The same rule as for an editor's start text: an empty text stays empty unless the mask has
    // places to show.
    return Positional(object->state) || !text.empty() ? PictureOf(object->state, text) : std::u16string();
}

bool shEditMaskSave(const shEditMaskObject* object, const std::u16string& picture, EditMaskValue* value) {
    if (object == nullptr) {
        *value = EditMaskValue{};
        value->text = picture;
        return true;
    }
    return Save(object->state, picture, value);
}

int shEditMaskKind(const shEditMaskObject* object) {
    return object != nullptr ? object->state.mask.kind : 0;
}
