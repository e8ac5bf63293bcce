// The look of the "Button" and "Static" controls in the classic style, so
// that a dialog shown on a desktop is readable: push buttons raised (the
// default one framed) with their text centred, check boxes and radio
// buttons with a box that shows their state, group boxes as a frame with
// their title over the controls they hold (a group box paints nothing
// inside), static texts aligned as their style says, a combo box's field
// sunken with the selected item and the button of its list. A mnemonic
// ampersand underlines the letter after it ("&&" shows one ampersand; a
// static text made with SS_NOPREFIX shows its ampersands).
#include <algorithm>
#include <string>

#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

namespace lv::win {

namespace {

// The text without its mnemonic marks ("&&" shows one ampersand).
std::u16string Shown(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

void Fill(HDC dc, int color, int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    if (right > left && bottom > top) FillRect(dc, &r, GetSysColorBrush(color));
}

// The brush the parent answers for a control's background, else the face.
HBRUSH Background(HWND hwnd, const Window* w, HDC dc, UINT message) {
    HBRUSH brush = nullptr;
    if ((w->style & WS_CHILD) && w->parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(w->parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    return brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

void Text(HDC dc, const Window* w, RECT r, UINT format) {
    const std::u16string& text = w->text;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
}

void PaintGroupBox(HDC dc, const Window* w, const RECT& client) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int half = int(tm.tmHeight) / 2;
    RECT frame{client.left, client.top + half, client.right, client.bottom};
    FrameEdges(dc, frame, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    FrameEdges(dc, RECT{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1}, COLOR_BTNHIGHLIGHT,
               COLOR_BTNSHADOW);
    std::u16string text = Shown(w->text);
    if (text.empty()) return;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    Fill(dc, COLOR_BTNFACE, client.left + 6, client.top, client.left + 10 + size.cx, client.top + int(tm.tmHeight));
    Text(dc, w, RECT{client.left + 8, client.top, client.right, client.top + int(tm.tmHeight)},
         DT_LEFT | DT_TOP | DT_SINGLELINE);
}

// The box of a check box or radio button, at the left, centred in height.
void PaintCheck(HDC dc, const Window* w, const RECT& client, bool radio) {
    int size = std::min<int>(13, client.bottom - client.top);
    int top = (client.top + client.bottom - size) / 2;
    RECT box{client.left, top, client.left + size, top + size};
    Fill(dc, COLOR_WINDOW, box.left, box.top, box.right, box.bottom);
    FrameEdges(dc, box, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (w->check == BST_CHECKED || w->check == BST_INDETERMINATE) {
        int inset = radio ? 4 : 3;
        Fill(dc, w->check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT, box.left + inset, box.top + inset,
             box.right - inset, box.bottom - inset);
    }
    Text(dc, w, RECT{box.right + 4, client.top, client.right, client.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void PaintPush(HDC dc, const Window* w, const RECT& client, bool isDefault, bool pressed) {
    Fill(dc, COLOR_BTNFACE, client.left, client.top, client.right, client.bottom);
    RECT r = client;
    if (isDefault) {
        FrameEdges(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (pressed) {
        FrameEdges(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    } else {
        FrameEdges(dc, r, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
        FrameEdges(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, COLOR_3DLIGHT, COLOR_BTNSHADOW);
    }
    RECT text = client;
    if (pressed) OffsetRect(&text, 1, 1);
    Text(dc, w, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() == w->handle) {
        RECT focus{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
        DrawFocusRect(dc, &focus);
    }
}

// A small triangle pointing down, centred in the rectangle.
void DownArrow(HDC dc, const RECT& r, int color) {
    int cx = (r.left + r.right) / 2, top = (r.top + r.bottom) / 2 - 2;
    for (int row = 0; row < 4; ++row) Fill(dc, color, cx - 3 + row, top + row, cx + 4 - row, top + row + 1);
}

}  // namespace

void FrameEdges(HDC dc, const RECT& r, int topLeft, int bottomRight) {
    Fill(dc, topLeft, r.left, r.top, r.right - 1, r.top + 1);
    Fill(dc, topLeft, r.left, r.top, r.left + 1, r.bottom - 1);
    Fill(dc, bottomRight, r.left, r.bottom - 1, r.right, r.bottom);
    Fill(dc, bottomRight, r.right - 1, r.top, r.right, r.bottom);
}

HGDIOBJ SelectControlFont(HDC dc, const Window* w) {
    return SelectObject(dc, w->font ? HGDIOBJ(w->font) : GetStockObject(DEFAULT_GUI_FONT));
}

void PaintComboField(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    FrameEdges(dc, client, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    FrameEdges(dc, inner, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    InflateRect(&inner, -1, -1);
    bool disabled = (w->style & WS_DISABLED) != 0;
    Fill(dc, disabled ? COLOR_BTNFACE : COLOR_WINDOW, inner.left, inner.top, inner.right, inner.bottom);
    // The button, pressed while the list is open.
    int size = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), inner.right - inner.left);
    RECT button{inner.right - size, inner.top, inner.right, inner.bottom};
    Fill(dc, COLOR_BTNFACE, button.left, button.top, button.right, button.bottom);
    if (w->dropped) {
        FrameEdges(dc, button, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    } else {
        FrameEdges(dc, button, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        FrameEdges(dc, RECT{button.left + 1, button.top + 1, button.right - 1, button.bottom - 1}, COLOR_BTNHIGHLIGHT,
                   COLOR_BTNSHADOW);
    }
    RECT arrow = button;
    if (w->dropped) OffsetRect(&arrow, 1, 1);
    DownArrow(dc, arrow, disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // The selected item, in the highlight colours while the field has the
    // keyboard and the list is closed.
    RECT field{inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
    bool focused = GetFocus() == hwnd && !w->dropped;
    if (focused) Fill(dc, COLOR_HIGHLIGHT, field.left, field.top, field.right, field.bottom);
    HGDIOBJ oldFont = SelectControlFont(dc, w);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{field.left + 2, field.top, field.right, field.bottom};
    DrawTextW(dc, w->text.c_str(), int(w->text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (focused) DrawFocusRect(dc, &field);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void PaintButton(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    HGDIOBJ oldFont = SelectControlFont(dc, w);
    DWORD type = w->style & BS_TYPEMASK;
    switch (type) {
    case BS_GROUPBOX: PaintGroupBox(dc, w, client); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        FillRect(dc, &client, Background(hwnd, w, dc, WM_CTLCOLORSTATIC));
        if ((w = Find(hwnd))) PaintCheck(dc, w, client, type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
        break;
    default:
        PaintPush(dc, w, client, type == BS_DEFPUSHBUTTON, w->pushed);
        break;
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void PaintStatic(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    FillRect(dc, &client, Background(hwnd, w, dc, WM_CTLCOLORSTATIC));
    if ((w = Find(hwnd))) {
        HGDIOBJ oldFont = SelectControlFont(dc, w);
        DWORD align = w->style & 0x1F;
        UINT format = align == SS_CENTER ? DT_CENTER : align == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        if ((w->style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
        if (align <= SS_RIGHT) Text(dc, w, client, format | DT_WORDBREAK);
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
}

}  // namespace lv::win
