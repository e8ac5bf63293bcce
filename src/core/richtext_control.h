// What the engine and the rich-text control module agree on. The module is
// an optional plug-in loaded from the absolute path the settings give
// ([Lorvantine] RichTextModule); without it a rich-text report has no window
// ("module not found").
//
// The module exports "RTC_WndProc" (a window procedure). The engine's window
// class for rich-text reports hands it WM_CREATE, whose creation parameter
// is a RichTextCreateBlock (with the window system's calls the module may
// use); during that call the module puts its record
// (RichTextControlRecord, whose first member is the procedure that serves
// the window) into the window's property "RTC", and from then on the engine
// forwards every message of the window to that procedure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

inline constexpr char16_t kRichTextControlProperty[] = u"RTC";
inline constexpr char kRichTextEntry[] = "RTC_WndProc";

// Announces one computed field to the control: lParam points to a
// RichTextFieldNotice.
constexpr UINT kRichTextFieldMessage = 3095;

// Tells the control that the report's rows changed under it (an import, or
// data taken from another report): it shows them again.
constexpr UINT kRichTextRefreshMessage = 3051;

struct RichTextFieldNotice {
    const char16_t* name;        // lower case
    const char16_t* expression;  // the field's expression text (may be null)
    const char16_t* format;      // its display format text (may be null)
};

struct RichTextControlRecord {
    WNDPROC windowProc;
};

// The window system's calls the module may make on the window (the module
// is loaded on its own and links to none of the engine's code).
struct RichTextHostCalls {
    BOOL (*setProperty)(HWND window, LPCWSTR name, HANDLE value);
    HANDLE (*removeProperty)(HWND window, LPCWSTR name);
    LRESULT (*defaultProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The creation parameter of a rich-text report window.
struct RichTextCreateBlock {
    const RichTextHostCalls* host;
    int32_t inputFieldBackColor;
    int32_t horizontalScrollBar;  // 1 when asked for
    int32_t verticalScrollBar;
    int32_t wordWrap, pictureFrame, returnsVisible, spacesVisible, tabsVisible, fieldsVisible,
        fieldNamesVisible, rulerBar, tabBar, toolBar, headerFooter, popMenu;  // 0 or 1 each
    const char16_t* initialFile;
    int32_t backColor;
    int16_t unitScale;  // 1000: thousandths of an inch, else 2540
    int32_t readOnly;
    int32_t marginLeft, marginTop, marginRight, marginBottom;
    int16_t paperSize;
    int16_t orientation;
};

// The configured module's path: empty when none is set or the setting is
// not an absolute path.
std::u16string RichTextModulePath();
