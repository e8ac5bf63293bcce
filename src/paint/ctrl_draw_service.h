// LXCtrlDrawService: the report's themed drawing of the parts that imitate
// window controls (push buttons, radio buttons, check boxes, the drop-down
// button, group boxes, the frame of edit-like items) and the hot-tracking
// state that tells the painters which item the mouse is over. The screen
// renderer keeps one only while visual-style themes are available; its
// presence switches themed drawing on everywhere, and printing always draws
// plain figures.
#pragma once

#include <cstdint>

#include "platform/win/theme.h"
#include "platform/win/types.h"

struct GobDefinition;

// Parts of the theme classes.
enum : int {
    themeButtonPush = 1,
    themeButtonRadio = 2,
    themeButtonCheck = 3,
    themeButtonGroupBox = 4,
    themeComboDropDown = 1,
    themeEditText = 1,
};

class LXCtrlDrawService : public QVXPThemeHelp {
public:
    // Opens "Button", "Combobox" and "Edit" for the window (a class that
    // fails to open keeps a null handle) and resets the hot state.
    explicit LXCtrlDrawService(HWND window);
    ~LXCtrlDrawService() override;

    // All three classes opened.
    bool Complete() const { return button_ != nullptr && combobox_ != nullptr && edit_ != nullptr; }
    // WM_THEMECHANGED: reopens the classes and repaints the whole window.
    void OnThemeChanged(UINT message);

    void DrawPushButton(HDC dc, int state, const RECT& rect);
    bool GetPushButtonContentRect(HDC dc, int state, const RECT& rect, RECT* content);
    bool GetRadioButtonSize(HDC dc, int state, SIZE* size);
    bool GetCheckBoxSize(HDC dc, int state, SIZE* size);
    void DrawRadioButton(HDC dc, int state, const RECT& rect);
    void DrawCheckBox(HDC dc, int state, const RECT& rect);
    void DrawDropDownButton(HDC dc, int state, const RECT& rect);
    void DrawGroupBox(HDC dc, int state, const RECT& rect);
    bool GetGroupBoxContentRect(HDC dc, int state, const RECT& rect, RECT* content);
    bool GetGroupBoxTextColor(int state, COLORREF* color);
    bool GetEditContentRect(HDC dc, int state, const RECT& rect, RECT* content);
    void DrawEditFrame(HDC dc, int state, const RECT& rect);
    void DrawEditText(HDC dc, int state, const char16_t* text, int length, DWORD flags, const RECT& rect);

    // Hot tracking, written by the report window's mouse tracking.
    int32_t hotRow = -1;
    const GobDefinition* hotObject = nullptr;
    int16_t hotIndex = -1;  // radio button under the mouse
    RECT hotRect{0, 0, 0, 0};
    int16_t hotPane = 0;

private:
    void OpenClasses();
    void CloseClasses();
    // One call of the base with the class's handle attached.
    bool Background(HTHEME theme, HDC dc, int part, int state, const RECT& rect);

    HWND window_;
    HTHEME button_ = nullptr;
    HTHEME combobox_ = nullptr;
    HTHEME edit_ = nullptr;
};

// Makes the service of a report window and keeps it only when every class
// opened and themes are supported; null otherwise.
LXCtrlDrawService* CreateCtrlDrawService(HWND window);
