/*
 * Forwards theme calls to one installed provider and fails them when there is none. The provider
 * pointer is a process-wide atomic that is read afresh in each call, so installing or removing a
 * provider shows at the next call, also for helpers that already hold a handle. A handle comes in
 * through OpenThemeData or Attach; drawing and queries on a part need it and answer false without
 * it, before the provider is asked.
 */
#include "platform/win/theme.h"

#include <atomic>

namespace {

std::atomic<ThemeProvider*> installed{nullptr};

ThemeProvider* Provider() {
    return installed.load();
}

}  // namespace

void lvThemeSetProvider(ThemeProvider* provider) {
    installed.store(provider);
}

bool IsThemeActive() {
    return Provider() != nullptr;
}

QVXPThemeHelp::~QVXPThemeHelp() = default;

// Call CloseThemeData or Detach before opening again: the new handle overwrites the attached one
// without closing it.
HTHEME QVXPThemeHelp::OpenThemeData(HWND window, std::u16string_view themeClass) {
    ThemeProvider* p = Provider();
    theme_ = p != nullptr ? p->Open(window, themeClass) : nullptr;
    return theme_;
}

bool QVXPThemeHelp::CloseThemeData() {
    ThemeProvider* p = Provider();
    if (theme_ == nullptr) return false;
    // With no provider left there is nobody to give the handle back to; it is just forgotten, and
    // the call still answers true.
    if (p != nullptr) p->Close(theme_);
    theme_ = nullptr;
    return true;
}

bool QVXPThemeHelp::DrawThemeBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    ThemeProvider* p = Provider();
    return p != nullptr && theme_ != nullptr && rect != nullptr && p->DrawBackground(theme_, dc, part, state, *rect, clip);
}

// Needs no open handle, only a provider; a null rect is passed through as it is.
bool QVXPThemeHelp::DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect) {
    ThemeProvider* p = Provider();
    return p != nullptr && p->DrawParentBackground(window, dc, rect);
}

bool QVXPThemeHelp::IsThemeBackgroundPartiallyTransparent(int part, int state) {
    ThemeProvider* p = Provider();
    return p != nullptr && theme_ != nullptr && p->PartiallyTransparent(theme_, part, state);
}

// The rectangle and the size kind are ignored, so TS_MIN, TS_TRUE and TS_DRAW give the same
// answer.
bool QVXPThemeHelp::GetThemePartSize(HDC dc, int part, int state, const RECT*, int, SIZE* size) {
    ThemeProvider* p = Provider();
    return p != nullptr && theme_ != nullptr && size != nullptr && p->PartSize(theme_, dc, part, state, size);
}

bool QVXPThemeHelp::GetThemeBackgroundContentRect(HDC dc, int part, int state, const RECT* bounds, RECT* content) {
    ThemeProvider* p = Provider();
    return p != nullptr && theme_ != nullptr && bounds != nullptr && content != nullptr &&
           p->ContentRect(theme_, dc, part, state, *bounds, content);
}

bool QVXPThemeHelp::GetThemeColor(int part, int state, int property, COLORREF* color) {
    ThemeProvider* p = Provider();
    return p != nullptr && theme_ != nullptr && color != nullptr && p->Color(theme_, part, state, property, color);
}

bool QVXPThemeHelp::DrawThemeText(HDC dc, int part, int state, const char16_t* text, int length, DWORD flags,
                                  const RECT* rect) {
    ThemeProvider* p = Provider();
    return p != nullptr && theme_ != nullptr && rect != nullptr &&
           p->DrawText(theme_, dc, part, state, text, length, flags, *rect);
}

bool QVXPThemeHelp::IsXpThemeSupported() {
    return IsThemeActive();
}
