// The look of the "Edit" control: its background from the parent's
// WM_CTLCOLOREDIT answer, the text in the control's font (scrolled so that
// the caret shows), the selection highlighted and the caret drawn while the
// control has the keyboard.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

namespace lv::win {

namespace {

constexpr int kMargin = 1;

int TextWidth(HDC dc, const std::u16string& text, size_t from, size_t to) {
    if (to <= from) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str() + from, int(to - from), &size);
    return size.cx;
}

}  // namespace

void PaintEdit(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    HBRUSH brush = nullptr;
    SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    if ((w->style & WS_CHILD) && w->parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(w->parent, (w->style & ES_READONLY) ? WM_CTLCOLORSTATIC
                                                                                           : WM_CTLCOLOREDIT,
                                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (!(w = Find(hwnd))) return;
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, w->font ? HGDIOBJ(w->font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int lineHeight = std::max<int>(tm.tmHeight, 1);

    std::u16string text = w->text;
    if (w->style & ES_PASSWORD) std::fill(text.begin(), text.end(), u'*');
    const bool focused = GetFocus() == hwnd;
    const size_t selA = size_t(std::clamp(std::min(w->selStart, w->selEnd), 0, int(text.size())));
    const size_t selB = size_t(std::clamp(std::max(w->selStart, w->selEnd), 0, int(text.size())));
    const size_t caret = size_t(std::clamp(w->selEnd, 0, int(text.size())));
    const bool multiline = (w->style & ES_MULTILINE) != 0;
    const int width = client.right - 2 * kMargin;

    // Lines as [start, end) of the text, without their line ends.
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t start = 0;;) {
        size_t end = multiline ? text.find(u'\n', start) : std::u16string::npos;
        size_t stop = end == std::u16string::npos ? text.size() : end;
        size_t shown = stop > start && text[stop - 1] == u'\r' ? stop - 1 : stop;
        lines.emplace_back(start, shown);
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    size_t caretLine = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (caret >= lines[i].first) caretLine = i;
    // The view scrolls so that the caret's line and column show.
    int caretX = TextWidth(dc, text, lines[caretLine].first, std::min(caret, lines[caretLine].second));
    int scrollX = caretX > width - 1 ? caretX - (width - 1) : 0;
    int visibleLines = std::max(1, client.bottom / lineHeight);
    int firstLine = multiline ? std::max(0, int(caretLine) - visibleLines + 1) : 0;
    int top = multiline ? 0 : std::max(0, (client.bottom - lineHeight) / 2);

    COLORREF textColor = GetTextColor(dc);
    for (size_t i = size_t(firstLine); i < lines.size(); ++i) {
        int y = top + int(i - size_t(firstLine)) * lineHeight;
        if (y >= client.bottom) break;
        auto [a, b] = lines[i];
        int lineWidth = TextWidth(dc, text, a, b);
        int x = kMargin - scrollX;
        if (!multiline && scrollX == 0 && (w->style & ES_RIGHT)) x = client.right - kMargin - lineWidth;
        if (!multiline && scrollX == 0 && (w->style & ES_CENTER)) x = (client.right - lineWidth) / 2;
        TextOutW(dc, x, y, text.c_str() + a, int(b - a));
        // The selected part of the line, over the text, while focused.
        size_t sa = std::max(selA, a), sb = std::min(selB, b);
        if (focused && sb > sa) {
            RECT hl{x + TextWidth(dc, text, a, sa), y, x + TextWidth(dc, text, a, sb), y + lineHeight};
            FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOutW(dc, hl.left, y, text.c_str() + sa, int(sb - sa));
            SetTextColor(dc, textColor);
        }
        if (focused && i == caretLine && selA == selB) {
            int cx = x + TextWidth(dc, text, a, std::min(caret, b));
            RECT bar{cx, y, cx + 1, y + lineHeight};
            HBRUSH ink = CreateSolidBrush(textColor);
            FillRect(dc, &bar, ink);
            DeleteObject(ink);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

}  // namespace lv::win
