// The static child ("qvlxstnet105"): the face of a drop-down list or
// drop-down report column that takes no typing. It shows the value's
// display text (highlighted while it has the focus and its list is shut),
// opens or shuts the list on a click, and turns typed characters into a
// search of the list or the child report: characters typed less than a
// second apart make one text.
#include "control/popup_windows.h"

#include <algorithm>
#include <cstring>

#include "control/control_services.h"
#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "platform/shr/clock.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Tell reads the number kept under this property and adds kFirstColumnId to it. A window without
// the property reads as 0 and so reports as control 10.
constexpr char16_t kSlotProperty[] = u"lxprop";
constexpr uint32_t kTypeAheadPause = 1000;  // ms: a longer pause starts a new text
constexpr int kFirstColumnId = 10;
constexpr int kQueryFaceId = 7;
// The answer to WM_GETDLGCODE: it claims the arrows, Tab and all other keys, so a dialog manager
// leaves them to this window.
constexpr LRESULT kAllKeys = 7;

}  // namespace

LRESULT StaticChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PopupClassProc<LXStaticCtrl>(window, message, wParam, lParam);
}

// The creation parameter carries the report. An empty or missing window name leaves text_ unset,
// and Paint then draws nothing until a WM_SETTEXT arrives.
LRESULT LXStaticCtrl::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    window = hwnd;
    instance_ = create != nullptr ? static_cast<LXInstance*>(create->lpCreateParams) : nullptr;
    if (create != nullptr && create->lpszName != nullptr && create->lpszName[0] != 0) text_ = create->lpszName;
    return 0;
}

// Reports a pick to the report window as a WM_COMMAND, with the list's handle in lParam instead of
// this window's. The message is sent, not posted, so the report's handler has finished when Tell
// returns; callers touch no member after it.
void LXStaticCtrl::Tell(uint16_t code) {
    LXInstance* in = instance_;
    if (in == nullptr || !IsLiveInstance(in) || in->window == nullptr) return;
    // A property value of 3 gives control id 13; the query-mode face replaces the result with its
    // fixed id.
    int id = int(reinterpret_cast<intptr_t>(GetPropW(window, kSlotProperty))) + kFirstColumnId;
    if (in->Flag2(lxFlag2QueryMode) && in->queryEditWindow == window) id = kQueryFaceId;
    SendMessageW(in->window, WM_COMMAND, MAKEWPARAM(WORD(id), code), reinterpret_cast<LPARAM>(list_));
}

void LXStaticCtrl::Click() {
    LXInstance* in = instance_;
    if (list_ == nullptr || !IsWindow(list_) || in == nullptr || !IsLiveInstance(in)) return;
    const bool open = IsWindowVisible(list_) == FALSE;
    // The edit manager is told before the popup changes: true when the list is about to open,
    // false when it is about to shut.
    if (EditManager* editors = EditManagerOf(in)) editors->toggling = open;
    PlaceDropDownPopup(in, list_, window, open ? 64 : 128);
}

void LXStaticCtrl::TypeAhead(char16_t character) {
    LXInstance* in = instance_;
    if (character == 0 || list_ == nullptr || in == nullptr || !IsLiveInstance(in)) return;
    const uint32_t now = shGetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms. typedBefore_ covers the first character, when lastTyped_ holds no time
    // yet.
    if (!typedBefore_ || now - lastTyped_ >= kTypeAheadPause) typedLength_ = 0;
    typedBefore_ = true;
    lastTyped_ = now;
    typed_[typedLength_++] = character;
    // The length is below kTypeAheadLength on entry, so the terminator lands at index
    // kTypeAheadLength at the furthest and typed_ needs one element more than that.
    typed_[typedLength_] = 0;
    // The search uses a copy, because the length may be reset and the buffer rewritten before the
    // search is over.
    const std::u16string text(typed_, size_t(typedLength_));
    // After the longest text the next character begins a new one.
    if (typedLength_ >= kTypeAheadLength) typedLength_ = 0;
    const char16_t last[2] = {character, 0};
    if (dropDownReport_) {
        // The last character is searched alone only when the whole text finds nothing; two zero
        // results leave the report untold.
        if (DropDownTypeAhead(list_, in, text.c_str()) == 0 && DropDownTypeAhead(list_, in, last) == 0) return;
        if (IsLiveInstance(in)) Tell(childReportPicked);
        return;
    }
    auto found = int32_t(SendMessageW(list_, lbmTypeAhead, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (found < 0) {
        // The buffer restarts with the character that broke the match. If "ab" finds nothing, "b"
        // is tried alone, and a "c" typed soon after searches for "bc".
        typed_[0] = character;
        typed_[1] = 0;
        typedLength_ = 1;
        found = int32_t(SendMessageW(list_, lbmTypeAhead, 0, reinterpret_cast<LPARAM>(last)));
        if (found < 0) {
            // Not even the single character matched, so it is dropped and cannot spoil the next
            // search.
            typedLength_ = 0;
            typed_[0] = 0;
            return;
        }
    }
    // The row is selected before the report is told, so its handler already finds the new
    // selection in the list.
    SendMessageW(list_, lbmSelect, WPARAM(found), 0);
    Tell(listPicked);
}

void LXStaticCtrl::Paint() {
    PAINTSTRUCT ps{};
    // From here each path must reach EndPaint, even when there is no text or live report to draw,
    // or the window would stay invalid and be painted again and again.
    HDC dc = BeginPaint(window, &ps);
    if (dc == nullptr) return;
    LXInstance* in = instance_ != nullptr && IsLiveInstance(instance_) ? instance_ : nullptr;
    if (text_.has_value() && in != nullptr && in->window != nullptr) {
        RECT area{0, -1, width_ + 1, height_ + 1};
        // The report sets its text and background colours in the DC while handling this message.
        // It must come before GetBkColor, which picks up the result; the returned brush is not
        // used.
        SendMessageW(in->window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
        HGDIOBJ oldFont = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
        const bool focused = GetFocus() == window;
        const bool listShown = list_ != nullptr && IsWindowVisible(list_) != FALSE;
        COLORREF back = GetBkColor(dc);
        if (focused && !listShown) {
            back = GetSysColor(COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        HBRUSH fill = CreateSolidBrush(back);
        FillRect(dc, &area, fill);
        DeleteObject(fill);
        // The background is already filled, so the text is drawn without its own; DT_NOPREFIX
        // below keeps an ampersand in the value visible.
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        RECT textArea{1, 0, width_, height_};
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
        if (rightToLeft_) format |= DT_RIGHT | DT_RTLREADING;
        DrawTextW(dc, text_->c_str(), int(text_->size()), &textArea, format);
        SetBkMode(dc, oldMode);
        if (focused) {
            // The frame takes the current text colour, so it suits both the highlighted and the
            // plain face.
            HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            MoveToEx(dc, 0, 0, nullptr);
            LineTo(dc, width_ - 1, 0);
            LineTo(dc, width_ - 1, height_ - 1);
            LineTo(dc, 0, height_ - 1);
            LineTo(dc, 0, 0);
            // The pen must leave the DC before it is deleted, since GDI does not delete a selected
            // object properly.
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        if (oldFont != nullptr) SelectObject(dc, oldFont);
    }
    EndPaint(window, &ps);
}

LRESULT LXStaticCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        width_ = LOWORD(uintptr_t(lParam));
        height_ = HIWORD(uintptr_t(lParam));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Focus changes both the highlight and the frame, so the face is repainted at once.
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        return 0;
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        // Null text becomes an empty string, which is not the same as unset: Paint still fills the
        // face and draws the focus frame.
        text_ = text != nullptr ? text : u"";
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const auto capacity = size_t(wParam);
        if (buffer == nullptr || capacity == 0) return 0;
        // Both arms yield a temporary string, which the reference keeps alive to the end of the
        // case.
        const std::u16string& text = text_.has_value() ? *text_ : std::u16string();
        // The capacity counts the terminator: with room for 5, "London" is cut to "Lond" and 4 is
        // returned.
        const size_t n = std::min(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), n * sizeof(char16_t));
        buffer[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return text_.has_value() ? LRESULT(text_->size()) : 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: {
        LXInstance* in = instance_ != nullptr && IsLiveInstance(instance_) ? instance_ : nullptr;
        RECT client{0, 0, width_, height_};
        // The mask keeps the three colour bytes and drops flag bits above them. Without a live
        // report the system window colour is used.
        HBRUSH fill = CreateSolidBrush(in != nullptr ? COLORREF(in->backgroundColor & 0xFFFFFF) : GetSysColor(COLOR_WINDOW));
        FillRect(reinterpret_cast<HDC>(wParam), &client, fill);
        DeleteObject(fill);
        return 1;
    }
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        if (lParam != 0) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: return kAllKeys;
    case WM_CHAR: TypeAhead(char16_t(wParam)); return 0;
    case WM_LBUTTONDOWN: Click(); return 0;
    // wParam is the list window. A non-zero lParam marks it as a child report, which decides how
    // TypeAhead searches it and which code Tell sends.
    case stmSetList:
        list_ = reinterpret_cast<HWND>(wParam);
        dropDownReport_ = lParam != 0;
        return 0;
    case stmShowQueryFace:
        // Only the report's current query-mode face is shown or hidden here, and showing does not
        // activate it; the repaint below happens for any face.
        if (instance_ != nullptr && IsLiveInstance(instance_) && instance_->queryEditWindow == window) {
            ShowWindow(window, wParam != 0 ? SW_SHOWNA : SW_HIDE);
        }
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        return 0;
    case stmSetRightToLeft: rightToLeft_ = lParam != 0; return 0;
    case WM_NCDESTROY:
        // The last message of the window, which even an editor whose report
        // is gone passes on (the other messages it may keep to itself).
        SetWindowLongPtrW(window, 0, 0);
        // The window owns this object, so nothing may use a member after this line.
        delete this;
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
