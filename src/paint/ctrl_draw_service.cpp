/*
 * Keeps three theme handles and lends them one at a time to the theme slot of the base class. A
 * drawing or measuring method attaches the handle of its class, makes its base call and detaches
 * again, so the slot is free for the next class. The handles live from OpenClasses to
 * CloseClasses, and a theme change runs both in turn. The factory at the end decides whether a
 * window gets such an object at all.
 */
#include "paint/ctrl_draw_service.h"

#include <new>

#include "platform/win/paint.h"
#include "platform/win/winconst.h"

LXCtrlDrawService::LXCtrlDrawService(HWND window) : window_(window) {
    OpenClasses();
}

LXCtrlDrawService::~LXCtrlDrawService() {
    CloseClasses();
}

// Detach takes each handle out of the base before the next class is opened, which lets three be
// held at once. The hot fields are cleared too, so after a theme change nothing counts as hot
// until they are written again.
void LXCtrlDrawService::OpenClasses() {
    OpenThemeData(window_, u"Button");
    button_ = Detach();
    OpenThemeData(window_, u"Combobox");
    combobox_ = Detach();
    OpenThemeData(window_, u"Edit");
    edit_ = Detach();
    hotRow = -1;
    hotObject = nullptr;
    hotIndex = -1;
    hotRect = RECT{0, 0, 0, 0};
    hotPane = 0;
}

// The base closes what is attached, so each handle is put back first. Setting it to null makes a
// second call, such as the destructor's, skip it.
void LXCtrlDrawService::CloseClasses() {
    for (HTHEME* theme : {&button_, &combobox_, &edit_}) {
        if (*theme == nullptr) continue;
        Attach(*theme);
        CloseThemeData();
        *theme = nullptr;
    }
}

void LXCtrlDrawService::OnThemeChanged(UINT message) {
    if (message != WM_THEMECHANGED) return;
    // Closing must come first: OpenClasses overwrites the three handles without releasing them.
    CloseClasses();
    OpenClasses();
    if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
}

bool LXCtrlDrawService::Background(HTHEME theme, HDC dc, int part, int state, const RECT& rect) {
    Attach(theme);
    // The rectangle serves as both the part's bounds and the clip.
    bool ok = DrawThemeBackground(dc, part, state, &rect, &rect);
    Detach();
    return ok;
}

void LXCtrlDrawService::DrawPushButton(HDC dc, int state, const RECT& rect) {
    Attach(button_);
    bool transparent = IsThemeBackgroundPartiallyTransparent(themeButtonPush, state);
    Detach();
    // The parent's background has to be painted before the button, or old pixels would show
    // through its transparent parts.
    if (transparent) DrawThemeParentBackground(window_, dc, &rect);
    Background(button_, dc, themeButtonPush, state, rect);
}

bool LXCtrlDrawService::GetPushButtonContentRect(HDC dc, int state, const RECT& rect, RECT* content) {
    Attach(button_);
    bool ok = GetThemeBackgroundContentRect(dc, themeButtonPush, state, &rect, content);
    Detach();
    // One pixel is taken off each side: {3, 3, 97, 22} becomes {4, 4, 96, 21}.
    if (ok) *content = RECT{content->left + 1, content->top + 1, content->right - 1, content->bottom - 1};
    return ok;
}

bool LXCtrlDrawService::GetRadioButtonSize(HDC dc, int state, SIZE* size) {
    Attach(button_);
    bool ok = GetThemePartSize(dc, themeButtonRadio, state, nullptr, TS_TRUE, size);
    Detach();
    return ok;
}

bool LXCtrlDrawService::GetCheckBoxSize(HDC dc, int state, SIZE* size) {
    Attach(button_);
    bool ok = GetThemePartSize(dc, themeButtonCheck, state, nullptr, TS_TRUE, size);
    Detach();
    return ok;
}

void LXCtrlDrawService::DrawRadioButton(HDC dc, int state, const RECT& rect) {
    Background(button_, dc, themeButtonRadio, state, rect);
}

void LXCtrlDrawService::DrawCheckBox(HDC dc, int state, const RECT& rect) {
    Background(button_, dc, themeButtonCheck, state, rect);
}

void LXCtrlDrawService::DrawDropDownButton(HDC dc, int state, const RECT& rect) {
    Background(combobox_, dc, themeComboDropDown, state, rect);
}

void LXCtrlDrawService::DrawGroupBox(HDC dc, int state, const RECT& rect) {
    Background(button_, dc, themeButtonGroupBox, state, rect);
}

bool LXCtrlDrawService::GetGroupBoxContentRect(HDC dc, int state, const RECT& rect, RECT* content) {
    Attach(button_);
    bool ok = GetThemeBackgroundContentRect(dc, themeButtonGroupBox, state, &rect, content);
    Detach();
    // Here the theme's content area is widened by one pixel on each side, the opposite of the push
    // button.
    if (ok) *content = RECT{content->left - 1, content->top - 1, content->right + 1, content->bottom + 1};
    return ok;
}

bool LXCtrlDrawService::GetGroupBoxTextColor(int state, COLORREF* color) {
    Attach(button_);
    bool ok = GetThemeColor(themeButtonGroupBox, state, TMT_TEXTCOLOR, color);
    Detach();
    return ok;
}

bool LXCtrlDrawService::GetEditContentRect(HDC dc, int state, const RECT& rect, RECT* content) {
    Attach(edit_);
    bool ok = GetThemeBackgroundContentRect(dc, themeEditText, state, &rect, content);
    Detach();
    return ok;
}

void LXCtrlDrawService::DrawEditFrame(HDC dc, int state, const RECT& rect) {
    Background(edit_, dc, themeEditText, state, rect);
}

void LXCtrlDrawService::DrawEditText(HDC dc, int state, const char16_t* text, int length, DWORD flags,
                                     const RECT& rect) {
    Attach(edit_);
    DrawThemeText(dc, themeEditText, state, text, length, flags, &rect);
    Detach();
}

LXCtrlDrawService* CreateCtrlDrawService(HWND window) {
    if (window == nullptr) return nullptr;
    auto* service = new (std::nothrow) LXCtrlDrawService(window);
    // Deleting a partly opened service runs CloseClasses, which releases the handles that did
    // open.
    if (service != nullptr && (!service->Complete() || !QVXPThemeHelp::IsXpThemeSupported())) {
        delete service;
        service = nullptr;
    }
    return service;
}
