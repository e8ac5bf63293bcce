// The report lists of the engine's own dialogs (the sort and crosstab
// dialogs): report controls compiled from built-in sources whose rows are
// items of text, dragged between lists by mouse with a drop marker (the
// objects r1, r2 and r3 of each list) shown where an item would go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct LXInstance;

// The screen point of a mouse message's position in the dialog.
POINT DialogScreenPoint(HWND dialog, LPARAM lParam);

// The notification code of a list that took the keyboard.
constexpr int kDialogListFocused = 0x0F01;  // no event of a report has this code

// Rows of the lists, in thousandths of an inch.
constexpr int kDialogListRowHeight = 166;

// The list reports: one text column (item); the keys list of the sort
// dialog has a header row and a second column, the direction ('a' or 'd').
extern const char16_t kDialogListReport[];
extern const char16_t kDialogKeysListReport[];

// One list of a dialog: its control id, report and window, and the rows of
// its header (0 or 1).
struct DialogList {
    int id = 0;
    LXInstance* report = nullptr;
    HWND window = nullptr;
    int headerRows = 0;
    bool builtIn = false;  // compiled from the built-in source

    // Shows the list as the dialog's control id in the place (x, y, width
    // and height in dialog units); its notifications go to the dialog as its
    // controls' WM_COMMAND. The list's report is the object of that name in
    // the dialog's object libraries (DialogListFromLibraries), else the
    // built-in source compiled; sideways gives it a horizontal scroll bar
    // (items wider than the list are read by scrolling, Left and Right in
    // the list). False when neither gives a window.
    bool Create(HWND dialog, int controlId, LXInstance* owner, const char16_t* object, const char16_t* source,
                RECT units, int header = 0, bool sideways = false);
    void Destroy();

    int32_t Rows() const;
    std::u16string Item(int32_t row, int column = 1) const;
    // Inserts an item before the row (past the last: appended), at most 255
    // characters; the second column's text when given. The new row or <= 0.
    int32_t Add(int32_t before, const std::u16string& text, const char16_t* second = nullptr);
    void SetItem(int32_t row, int column, const std::u16string& text);
    void Delete(int32_t row);
    // Moves the row before another of the list (nothing when that leaves it
    // where it is).
    void Move(int32_t row, int32_t before);
    void Modify(const std::u16string& request) const;
    void Repaint() const;

    // The pressed row and column (0 when the press was on no row).
    int32_t PressedRow() const;
    int PressedColumn() const;

    // The list in the dialog's keyboard: a tab stop whose arrows move its
    // current row, drawn selected, with a focus frame round it while the
    // list has the keyboard; Tab, Escape and the dialog's mnemonics stay the
    // dialog's. Enter in the list, with an enterCommand, is that command's
    // button pressed (BN_CLICKED to the dialog), and Delete deleteCommand's.
    // The dialog hears when the list takes the keyboard (its id, code
    // kDialogListFocused).
    void TakeKeys(int enterCommand, int deleteCommand = 0);
    // The current row (0 without one); a row made current, shown selected.
    int32_t Current() const;
    void MakeCurrent(int32_t row) const;
    // The current row drawn selected, every other row not.
    void ShowCurrent() const;

    // The keys list's columns across the list's client width: the direction
    // as wide as its header's text, at the right, the item the rest. Lists
    // from an object library keep their own layout.
    void FitKeyColumns(int pixelsPerInch) const;

    // The marker spans the list's width; hidden until a drag shows it.
    void SizeMarker(int pixelsPerInch) const;
    void ShowMarker(int32_t offset) const;
    void HideMarker() const;

    // True when the screen point lies over the list; row receives where a
    // drop there goes and offset the rows from the first shown.
    bool DropAt(POINT screen, int pixelsPerInch, int32_t* row, int32_t* offset) const;
};

// Names of the dialog list reports in an object library.
inline constexpr char16_t kCrosstabListObject[] = u"crosstab";
inline constexpr char16_t kSortKeysListObject[] = u"sort_expr";

// The object libraries a dialog of the report looks in for its list
// reports, in order: the report's own library list (the libraries it was
// loaded from, or that the host set), then the settings' [Lorvantine]
// DialogLibraries (absolute paths separated by ";"; other names are
// ignored).
std::vector<std::u16string> DialogLibraries(const LXInstance* owner);
// The list report named object from the first of those libraries that
// holds it, when it fits a list: its first column (and, with two columns
// asked for, its second) takes text. Null otherwise.
LXInstance* DialogListFromLibraries(const LXInstance* owner, const char16_t* object, int columns);

// The row of a dialog list under a point at y (client pixels below the
// header), as the drop goes: the first row shown plus the rows above y (a
// row's upper half counts for the row before it), at most one past the last
// row shown; 1 for an empty list. offset receives the rows from the first
// shown.
int32_t DialogListDropRow(int y, int pixelsPerInch, int32_t firstShown, int32_t lastShown, int32_t rowCount,
                          int32_t* offset);

// The screen's pixels per inch (vertically).
int ScreenPixelsPerInch();

// A task-modal warning with the report's message caption (else "Lorvantine
// Error"), the text of the message number.
void WarnWithReportCaption(HWND owner, LXInstance* instance, uint16_t message);
