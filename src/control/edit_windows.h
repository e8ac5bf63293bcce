// The in-place edit windows of a report: the edit slot table that shares
// one editor among the column objects of identical style, attributes and
// background colour, the creation of each slot's windows by edit style
// (the system edit, the report's static child, the list popup), and the
// edit control object that subclasses every editor: the keys it hands to
// the report window, the key-down event, the keypad decimal typed as the
// locale's separator, and the mouse messages passed on to the report.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "control/report_window.h"
#include "platform/win/types.h"

struct LXInstance;
struct ColumnDefinition;
struct shEditMaskObject;
struct EditMaskValue;

// Window classes and styles of an edit style, and the popup's.
struct EditWindowStyle {
    const char16_t* className;  // null: no editor (check box, radio buttons)
    DWORD style;
    DWORD exStyle;
    DWORD popupStyle;    // the list popup of a drop-down list or report
    DWORD popupExStyle;
};

// One slot of the table.
struct EditSlot {
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND editWindow = nullptr;
    HWND listWindow = nullptr;
    LXInstance* dropDownChild = nullptr;
    WNDPROC previousProc = nullptr;
    uint32_t flags = 0;
    int16_t percentWidth = 0;
    HBRUSH brush = nullptr;
    uint32_t colour = 0;         // the column's colour value the slot was made for
    COLORREF brushColour = 0;    // the colour of the brush
    int16_t users = 0;
    // A report without windows: the masked editor without a window, and
    // the text the editor would hold.
    std::shared_ptr<shEditMaskObject> maskObject;
    std::optional<std::u16string> cachedText;
    int32_t cachedRow = -1;                         // the item the text is of
    const ColumnDefinition* cachedColumn = nullptr;
};

// The edit-style word a column is edited by: its own, or for a column
// without one a drop-down list that allows typing (values list) or an edit.
uint32_t EffectiveEditStyle(const LXInstance* instance, const ColumnDefinition* column);
// The kind of edit mask a column of the data type is edited with
// (shMaskString ... shMaskDecimal).
int EditMaskKindOf(int type);
// The text of a masked column's mask for a row (its expression evaluated
// with that row current); null when the column has no mask or the mask
// gives no text. The text is the mask's own until it is evaluated again.
const char16_t* ColumnMaskText(LXInstance* instance, const ColumnDefinition* column, int32_t row);
// The classes and styles for an edit-style word (alignment 1 right, 2
// centre; rightToLeft from the report or the column).
EditWindowStyle EditWindowStyleOf(uint32_t flags, int alignment, bool rightToLeft);

class EditManager {
public:
    explicit EditManager(LXInstance* owner) : instance(owner) {}
    ~EditManager();
    EditManager(const EditManager&) = delete;
    EditManager& operator=(const EditManager&) = delete;

    // ---- Slots and their windows (edit_windows.cpp) ----
    // Gives the column object a slot (a shared one when style, attributes
    // and colour match) and creates its windows; with recreate the object
    // first gives back the slot it had.
    void CreateEditWindow(ColumnDefinition* column, bool recreate);
    // Every column object of the report that has none yet.
    void CreateEditWindows();
    // The column object gives back its slot (its windows go with the last
    // user) and is forgotten: before it is destroyed, or made anew.
    void ReleaseSlot(const ColumnDefinition* column);
    // The slot of a column object, or null.
    EditSlot* SlotOf(const ColumnDefinition* column);

    // ---- The current item and its editor (edit_manager.cpp) ----
    // Makes (row, position) the current item, searching on for an item that
    // takes the focus, and loads the editor. With changeRow the row change
    // asks the host (0x802) and may be refused; with notify the item focus
    // event (0x700) is raised. oldRow (not -1) is the row focus leaves.
    // -1 when a window-less report's editor was hidden, else 0.
    int Show(int32_t row, int position, bool changeRow, bool notify, int32_t oldRow);
    // Moves editing to an item after accepting the pending text; a refused
    // text keeps the current item and the editor: false then.
    bool MoveToItem(int32_t row, int position, bool notify);
    // After the report window was painted: places and shows the editor over
    // the current item (updateNow: the editor repaints at once).
    void Position(bool updateNow);
    // Hides the editor, moved off the window so that nothing hits it.
    void Hide();
    // 1 when Enter stays in the editor as a new line.
    bool WantsEnterKey();
    // Invalidates the one-pixel frame round an item.
    void InvalidateItemFrame(int32_t row, int position);
    void SetRedraw(bool on);
    void SelectAllText();
    // A press on the calendar button of the current item's masked editor
    // (report window coordinates) opens its calendar; always 0.
    int ClickCalendarButton(int x, int y);
    // The current slot and editor follow the current column.
    void SyncCurrentSlot();
    // In query mode, the query-mode editor that takes a column's criteria
    // text: the sort choice face in the sort row, the criteria edit for a
    // protected column, one whose criteria override its edit style and a
    // masked one; null when the column's own editor serves.
    HWND QueryEditorOf(const ColumnDefinition* column);
    // The editor of the current slot, or null.
    HWND CurrentEditor() const { return currentEditor; }
    // The text height of a column's font in pixels, and the font the editor
    // gets (owned by the manager).
    int TextHeight(const ColumnDefinition* column);
    HFONT FontOf(const ColumnDefinition* column);

    // ---- Editor text and list keys (editor_text.cpp) ----
    // The editor text as a stored value text; nullopt for a null value.
    std::optional<std::u16string> GetText();
    // Loads a stored value text (null: a null value) into the editor of the
    // current column.
    void SetText(const char16_t* text);
    void SetTextLimit(int limit);
    // A report without windows: the text its current slot holds for the
    // current item (none before the item was shown or a text put), and a
    // text put as it would be put into the editor window.
    std::optional<std::u16string> WindowlessText();
    bool PutWindowlessText(const std::u16string& text);
    // The column's background colour as the editor shows it (row -1: no
    // row), and the slot brush brought up to date for a row.
    COLORREF GetBackgroundColor(const ColumnDefinition* column, int32_t row);
    void UpdateSlotBrush(const ColumnDefinition* column, int32_t row);
    // Fills a list popup with the column's code table from an entry on.
    void FillList(int column, HWND list, int first);
    // Fills again every drop-down list popup of a column's objects, after
    // its code table changed; the lists keep no selection.
    void RefillLists(int column);
    // F4, Alt+Up, Alt+Down on a drop-down: 1 when the popup was toggled.
    int ToggleDropDown(WPARAM key);
    // Enter on a drop-down whose popup is open: the item marked in it is
    // picked and the popup closes. 1 when there was an open popup.
    int PickAndCloseDropDown();
    // The current item's drop-down popup (list or report) while it is
    // open, with its slot and drop-down report; null when none is open.
    HWND OpenDropDown(EditSlot** slot = nullptr, LXInstance** child = nullptr);
    // Up or Down in a list: 0 when a list took the key, 1 when the style has
    // no list.
    int StepListSelection(WPARAM key);
    // 1 when an entry equal to the text was selected.
    int SelectListText(const std::u16string& text);
    int GetListCount();

    LXInstance* instance;
    std::vector<EditSlot> slots;
    std::unordered_map<const ColumnDefinition*, int> slotOfColumn;

    // Editor state (kept here, not in the instance's flag words).
    int currentSlot = -1;
    HWND currentEditor = nullptr;
    RECT lastRect{-1, -1, -1, -1};  // where the editor was last placed; left -1: not placed
    bool hidden = true;             // shown again at the next positioning
    bool positionSuspended = false;
    bool toggling = false;          // a popup is being toggled open

private:
    EditSlot* CurrentSlot();
    void HideAndForget();
    // The slot (-1 for a query-mode editor) and the editor of a column.
    int SlotIndexOf(const ColumnDefinition* column);
    HWND EditorOf(const ColumnDefinition* column, int* slot);
    // Loads a stored value text into the current masked editor.
    void LoadMaskValue(const ColumnDefinition* column, const std::optional<std::u16string>& data);
    // A report without windows: the slot keeps what the editor would show.
    void KeepWindowlessText(const ColumnDefinition* column, std::u16string text,
                            const std::optional<std::u16string>& data);
    // The text kept for the current item, else what the editor would show
    // for it (kept from now on).
    std::optional<std::u16string> LoadedWindowlessText();
    // The value of a masked editor as a stored value text (null for a null
    // value; a picture that is no value as it shows).
    std::optional<std::u16string> MaskValueText(const ColumnDefinition* column, const EditMaskValue& value, bool valid);
    std::unordered_map<const ColumnDefinition*, HFONT> fonts_;
    std::vector<HFONT> retiredFonts_;  // fonts of column objects that are gone
};

// The report's edit manager (null when its window run time is not made).
EditManager* EditManagerOf(const LXInstance* instance);
// A report without windows: the value text (nullopt for a null value) that
// the current item's editor reads from a text typed into it, as the
// window's editor reads it (a masked editor through its mask); false when
// the report has no editor slot for the item.
bool TypedEditorValue(LXInstance* instance, const std::u16string& typed, std::optional<std::u16string>* value);
// Writes an editor's text as the engine, not the user: the report does not
// count the change as typing.
void SetEditorTextAsEngine(LXInstance* instance, HWND editor, const std::u16string& text);
// Shows (64) or hides (128) a drop-down popup under its editor.
void PlaceDropDownPopup(LXInstance* instance, HWND popup, HWND editor, int code);

// The edit control object of one editor window.
class LXEditCtrl final : public LXCtrl {
public:
    LRESULT OnCreate(HWND window, CREATESTRUCTW* create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    LXInstance* instance = nullptr;
    // The procedure under this one when the editor belongs to no slot.
    WNDPROC previous = nullptr;

private:
    LRESULT PassOn(UINT message, WPARAM wParam, LPARAM lParam);
    // The key table: true when the key is consumed (*result set).
    bool OnKeyDown(WPARAM key, LPARAM data, bool forwarded, LRESULT* result);
    void KeyNotification(WPARAM key);
    LRESULT ToReport(UINT message, WPARAM wParam, LPARAM lParam, bool convertPoint);
};

// The window procedure installed on every editor window.
LRESULT EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Installs it on a query-mode editor, which belongs to no slot.
void SubclassQueryEditor(HWND editor);
