// The two small windows of the drop-down edit styles: the static child, the
// face of a drop-down list or drop-down report that takes no typing (it
// shows the value's display text, opens the list on a click and searches it
// as the user types), and the drop-down list popup, a self-drawn list of
// display texts with its own scrolling, mouse tracking and searches. Both
// report to the report window with WM_COMMAND and the column's control id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/report_window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

struct LXInstance;

// Private messages of the list popup.
enum : UINT {
    lbmAddItem = 1025,         // lParam text (null stays null) -> the new index
    lbmFindExact = 1026,       // wParam start, lParam text -> index or -1
    lbmCount = 1027,           // -> item count
    lbmGetSelection = 1028,    // -> selected index or -1
    lbmGetSelectedText = 1029, // wParam capacity, lParam buffer -> length copied or -1
    lbmRemoveAll = 1030,
    lbmSelect = 1031,          // wParam index (-1 none) -> 0, or -1 past the end
    lbmSort = 1032,
    lbmFindChar = 1033,        // wParam character -> index or -1
    lbmFindPrefix = 1034,      // wParam start, lParam text -> index or -1
    lbmShowItem = 1035,        // wParam index (negative: top, no selection) -> 0, or -1 past the end
    lbmTypeAhead = 1036,       // lParam text -> index or -1
};

// Private messages of the static child.
enum : UINT {
    stmSetList = 1025,         // wParam the list window, lParam 1 for a drop-down report
    stmShowQueryFace = 1026,   // wParam show flag
    stmSetRightToLeft = 1027,  // lParam flag
};

// Creation style bits of the list popup.
enum : DWORD { listPopupSorted = 0x1, listPopupKeepOpen = 0x2, listPopupRightToLeft = 0x4 };

// Notification codes the two windows send the report window.
enum : uint16_t { listPicked = 1, childReportPicked = 0x801 };

// The first visible item after a WM_VSCROLL code: the list's count, lines
// visible and first visible item.
int32_t ListScrollTarget(int code, int32_t position, int32_t first, int32_t count, int32_t lines);
// True when the text begins with the prefix, both case-folded.
bool BeginsFolded(std::u16string_view text, std::u16string_view prefix);

class LXListBoxCtrl final : public LXCtrl {
public:
    LRESULT OnCreate(HWND window, CREATESTRUCTW* create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int32_t FirstVisible() const { return first_; }
    int32_t LinesVisible() const { return lines_; }

private:
    void Recompute();
    void ItemHeightFromFont();
    void ScrollTo(int32_t first);
    void ShowItem(int32_t index);
    void RedrawItem(int32_t index);
    void Select(int32_t index);
    void Track(int y);
    void EndTracking();
    void Paint();
    void Erase(HDC dc);
    HWND Report() const;
    int ControlId() const;
    LRESULT Destroy();
    int32_t FindPrefix(int32_t start, std::u16string_view text) const;
    int32_t TypeAhead(std::u16string_view text) const;

    LXInstance* instance_ = nullptr;
    HFONT font_ = nullptr;
    UINT_PTR timer_ = 0;
    int32_t lines_ = 0;
    int32_t first_ = 0;
    int width_ = 0;
    int height_ = 0;
    int itemHeight_ = 0;
    int32_t selected_ = -1;
    bool allVisible_ = true;
    bool scrollBar_ = false;
    bool sorted_ = false;
    bool keepOpen_ = false;
    bool tracking_ = false;
    bool inTrack_ = false;
    bool rightToLeft_ = false;
    std::vector<std::optional<std::u16string>> items_;
};

class LXStaticCtrl final : public LXCtrl {
public:
    LRESULT OnCreate(HWND window, CREATESTRUCTW* create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Longest typed text kept for one search.
    static constexpr int kTypeAheadLength = 19;

private:
    void Paint();
    void Click();
    void TypeAhead(char16_t character);
    void Tell(uint16_t code);

    LXInstance* instance_ = nullptr;
    std::optional<std::u16string> text_;
    HFONT font_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    HWND list_ = nullptr;
    bool dropDownReport_ = false;
    bool rightToLeft_ = false;
    bool typedBefore_ = false;
    uint32_t lastTyped_ = 0;
    char16_t typed_[kTypeAheadLength + 1] = {};
    int typedLength_ = 0;
};

// The class procedure of both windows: a window without its object makes
// one on WM_CREATE and keeps it in window long 0; the object takes every
// other message.
template <class Ctrl>
LRESULT PopupClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* ctrl = reinterpret_cast<Ctrl*>(GetWindowLongPtrW(window, 0));
    if (ctrl == nullptr) {
        if (message != WM_CREATE) return DefWindowProcW(window, message, wParam, lParam);
        ctrl = new Ctrl;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(ctrl));
        return ctrl->OnCreate(window, reinterpret_cast<CREATESTRUCTW*>(lParam));
    }
    return ctrl->WindowProc(message, wParam, lParam);
}
