// The masked edit window class "QVEDIT105": an edit control that shows its
// mask's picture and takes each typed character only into a place of the
// mask that accepts it (literals are skipped), or for number masks only a
// sign, digits and the decimal separator. Its value is loaded and read as a
// number, a decimal, a date-time record or a text by the mask's kind
// (platform/shr/edit_mask.h).
#pragma once

#include <string>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/win/types.h"

inline constexpr char16_t kMaskEditClass[] = u"QVEDIT105";

// Behaviour bits of the creation record.
inline constexpr DWORD maskAutoSkip = 0x1;      // the last place typed moves on (Tab)
inline constexpr DWORD maskSpin = 0x2;
inline constexpr DWORD maskReadOnly = 0x4;
inline constexpr DWORD maskCodeTable = 0x8;
inline constexpr DWORD maskDropCalendar = 0x20;

// What the creator passes as the creation parameter of the window (may be
// absent: a string mask without places, which behaves as an edit).
struct EditMaskCreate {
    DWORD flags = 0;                  // 0x200 right-aligned, 0x100 centred
    const char16_t* mask = nullptr;   // the mask text
    int kind = 1;                     // shMaskString ... shMaskDecimal
    const char16_t* text = nullptr;   // initial value text
    const char16_t* spinRange = nullptr;
    int focus = 0;                    // the style's spin and focus setting
    const char16_t* values = nullptr; // the column's values text
    bool calendarRight = false;
    COLORREF colours[5] = {};         // calendar: text, title text, trailing text, background, title background
    DWORD behaviour = 0;
    int spinIncrement = 0;            // 0 steps by one
};

// A value going into or coming out of the editor. Numbers travel as number,
// decimals as decimal, dates and times as dateTime, strings as text.
struct EditMaskValue {
    bool isNull = false;
    double number = 0;
    shDecimal decimal{};
    shDateTime dateTime{};
    std::u16string text;
};

// Sets a new mask (and kind) on the editor; the picture starts blank.
void shEditMaskSet(HWND editor, const char16_t* mask, int kind);
// Clears what was typed: the blank picture, not modified.
void shEditMaskReset(HWND editor);
// Loads a value into the editor (as the engine, not as typing).
void shEditMaskRestore(HWND editor, const EditMaskValue& value);
// The editor's value: true when the picture stands for a value (or for
// null: isNull); false when it does not (a date only partly typed, a text
// that is no number), value->text then holds the picture as shown (a date
// or time: its fields in year-month-day order, see shEditMaskFieldText).
bool shEditMaskSave(HWND editor, EditMaskValue* value);
// The kind of the editor's mask (0 when the window is no masked editor).
int shEditMaskKind(HWND editor);

// Spin: the increment (0 steps by one), the range "low~high" (null: none)
// and the values text of a code table whose values the spin steps through
// (used with the code-table behaviour; null: none).
void shEditMaskSetSpin(HWND editor, int increment, const char16_t* range, const char16_t* values);
// Steps the value as the spin buttons and the arrow keys do (steps > 0 up).
void shEditMaskSpin(HWND editor, int steps);
// Lays out and repaints the spin or calendar button at the right edge.
void shEditMaskUpdateButtons(HWND editor);
// The width in pixels of the spin or calendar button, 0 without one.
int shEditMaskButtonWidth(HWND editor);
// Opens the drop-down calendar of a date editor (closes an open one).
void shEditMaskDropCalendar(HWND editor);
// The open calendar window, or null.
HWND shEditMaskCalendar(HWND editor);

// A masked editor without a window, for a report that has none: it keeps
// the mask of its creation record and turns values into the picture the
// window would show (shEditMaskApply) and pictures back into values.
struct shEditMaskObject;
shEditMaskObject* shEditMaskCreate(const EditMaskCreate& record);
void shEditMaskDestroy(shEditMaskObject* object);
void shEditMaskSet(shEditMaskObject* object, const char16_t* mask, int kind);
// The picture of a value, and of a text put in as the window takes a
// text set on it.
std::u16string shEditMaskApply(const shEditMaskObject* object, const EditMaskValue& value);
std::u16string shEditMaskApplyText(const shEditMaskObject* object, const std::u16string& text);
// The value a picture stands for, as shEditMaskSave reads a window's.
bool shEditMaskSave(const shEditMaskObject* object, const std::u16string& picture, EditMaskValue* value);
int shEditMaskKind(const shEditMaskObject* object);
