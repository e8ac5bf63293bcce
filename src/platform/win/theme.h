// Visual-style themes: drawing window-control parts (push buttons, check
// boxes, drop-down buttons, edit frames) in the look of a desktop theme.
// This window system has no visual styles of its own: unless a theme
// provider is installed, no theme class opens, every call fails and
// QVXPThemeHelp::IsXpThemeSupported answers false, so controls are drawn in
// the classic look. A provider (a test's, or a future theme engine) supplies
// the parts.
#pragma once

#include <string_view>

#include "platform/win/types.h"

struct HTHEME__;
using HTHEME = HTHEME__*;

// The theme's answers; a provider keeps its own handles.
class ThemeProvider {
public:
    virtual ~ThemeProvider() = default;
    // A handle for a theme class ("Button", "Combobox", "Edit"); null when
    // the class has no theme.
    virtual HTHEME Open(HWND window, std::u16string_view themeClass) = 0;
    virtual void Close(HTHEME theme) = 0;
    virtual bool DrawBackground(HTHEME theme, HDC dc, int part, int state, const RECT& rect, const RECT* clip) = 0;
    virtual bool DrawParentBackground(HWND window, HDC dc, const RECT* rect) = 0;
    virtual bool PartiallyTransparent(HTHEME theme, int part, int state) = 0;
    virtual bool PartSize(HTHEME theme, HDC dc, int part, int state, SIZE* size) = 0;
    virtual bool ContentRect(HTHEME theme, HDC dc, int part, int state, const RECT& bounds, RECT* content) = 0;
    virtual bool Color(HTHEME theme, int part, int state, int property, COLORREF* color) = 0;
    virtual bool DrawText(HTHEME theme, HDC dc, int part, int state, const char16_t* text, int length, DWORD flags,
                          const RECT& rect) = 0;
};

// Installs the provider (null: none, the default); the caller keeps it alive.
void lvThemeSetProvider(ThemeProvider* provider);
// True while a provider is installed and themes are switched on.
bool IsThemeActive();

// The theme property of a part's text colour.
constexpr int TMT_TEXTCOLOR = 3803;
// GetThemePartSize kinds.
constexpr int TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2;

// One theme handle at a time: attach it, call, detach it again.
class QVXPThemeHelp {
public:
    QVXPThemeHelp() = default;
    virtual ~QVXPThemeHelp();
    QVXPThemeHelp(const QVXPThemeHelp&) = delete;
    QVXPThemeHelp& operator=(const QVXPThemeHelp&) = delete;

    // Opens a class for a window and attaches the handle (null on failure).
    HTHEME OpenThemeData(HWND window, std::u16string_view themeClass);
    // Closes the attached handle; true when one was closed.
    bool CloseThemeData();
    void Attach(HTHEME theme) { theme_ = theme; }
    HTHEME Detach() {
        HTHEME theme = theme_;
        theme_ = nullptr;
        return theme;
    }
    HTHEME Attached() const { return theme_; }

    bool DrawThemeBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip);
    bool DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);
    bool IsThemeBackgroundPartiallyTransparent(int part, int state);
    bool GetThemePartSize(HDC dc, int part, int state, const RECT* rect, int kind, SIZE* size);
    bool GetThemeBackgroundContentRect(HDC dc, int part, int state, const RECT* bounds, RECT* content);
    bool GetThemeColor(int part, int state, int property, COLORREF* color);
    bool DrawThemeText(HDC dc, int part, int state, const char16_t* text, int length, DWORD flags, const RECT* rect);

    // Visual-style themes can be used: a provider is installed and active.
    static bool IsXpThemeSupported();

protected:
    virtual void CommonInit() {}
    virtual void CommonUnInit() {}

private:
    HTHEME theme_ = nullptr;
};
