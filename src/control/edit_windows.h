// The in-place edit windows of a report: the edit slot table that shares
// one editor among the column objects of identical style, attributes and
// background colour, the creation of each slot's windows by edit style
// (the system edit, the report's static child, the list popup), and the
// edit control object that subclasses every editor: the keys it hands to
// the report window, the key-down event, the keypad decimal typed as the
// locale's separator, and the mouse messages passed on to the report.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "control/report_window.h"
#include "platform/win/types.h"

struct LXInstance;
struct ColumnDefinition;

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
    uint32_t colour = 0;
    int16_t users = 0;
};

// The edit-style word a column is edited by: its own, or for a column
// without one a drop-down list that allows typing (values list) or an edit.
uint32_t EffectiveEditStyle(const LXInstance* instance, const ColumnDefinition* column);
// The classes and styles for an edit-style word (alignment 1 right, 2
// centre; rightToLeft from the report or the column).
EditWindowStyle EditWindowStyleOf(uint32_t flags, int alignment, bool rightToLeft);

class EditManager {
public:
    explicit EditManager(LXInstance* owner) : instance(owner) {}
    ~EditManager();
    EditManager(const EditManager&) = delete;
    EditManager& operator=(const EditManager&) = delete;

    // Gives the column object a slot (a shared one when style, attributes
    // and colour match) and creates its windows; with recreate the object
    // first gives back the slot it had.
    void CreateEditWindow(ColumnDefinition* column, bool recreate);
    // Every column object of the report that has none yet.
    void CreateEditWindows();
    // The slot of a column object, or null.
    EditSlot* SlotOf(const ColumnDefinition* column);
    // True when the current column wants Enter in its editor (multi-line).
    bool WantsEnterKey() const;

    LXInstance* instance;
    std::vector<EditSlot> slots;
    std::unordered_map<const ColumnDefinition*, int> slotOfColumn;
};

// The report's edit manager (null when its window run time is not made).
EditManager* EditManagerOf(const LXInstance* instance);

// The edit control object of one editor window.
class LXEditCtrl final : public LXCtrl {
public:
    LRESULT OnCreate(HWND window, CREATESTRUCTW* create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    LXInstance* instance = nullptr;

private:
    LRESULT PassOn(UINT message, WPARAM wParam, LPARAM lParam);
    // The key table: true when the key is consumed (*result set).
    bool OnKeyDown(WPARAM key, LPARAM data, bool forwarded, LRESULT* result);
    void KeyNotification(WPARAM key);
    LRESULT ToReport(UINT message, WPARAM wParam, LPARAM lParam, bool convertPoint);
};

// The window procedure installed on every editor window.
LRESULT EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
