// The look of the "Edit" control: its background from the parent's
// WM_CTLCOLOREDIT answer, the text in the control's font (scrolled so that
// the caret shows), the selection highlighted and the caret drawn while the
// control has the keyboard; the hit test of the same layout; and the system
// caret kept where the caret shows, for whoever asks where typing goes.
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

// Where the text lies in the control, as painted: its lines as [start, end)
// without line ends, the first line shown, and each shown line's origin.
struct Layout {
    std::u16string text;  // as shown: password characters masked
    std::vector<std::pair<size_t, size_t>> lines;
    size_t caretLine = 0;
    int lineHeight = 1, scrollX = 0, firstLine = 0, top = 0;
    bool multiline = false;
    int LineX(HDC dc, size_t i, const RECT& client, DWORD style) const {
        // Each line takes the control's alignment, unless the view is
        // scrolled sideways to show the caret.
        int x = kMargin - scrollX;
        if (scrollX != 0) return x;
        int width = TextWidth(dc, text, lines[i].first, lines[i].second);
        if (style & ES_RIGHT) return client.right - kMargin - width;
        if (style & ES_CENTER) return (client.right - width) / 2;
        return x;
    }
    int LineY(size_t i) const { return top + (int(i) - firstLine) * lineHeight; }
};

// The layout of the control's text in dc, which holds the control's font.
Layout LayOut(HDC dc, const Window* w, const RECT& client) {
    Layout l;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    l.lineHeight = std::max<int>(tm.tmHeight, 1);
    l.text = w->text;
    if (w->style & ES_PASSWORD) std::fill(l.text.begin(), l.text.end(), u'*');
    l.multiline = (w->style & ES_MULTILINE) != 0;
    const std::u16string& text = l.text;
    const size_t caret = size_t(std::clamp(w->selEnd, 0, int(text.size())));
    const int width = client.right - 2 * kMargin;
    for (size_t start = 0;;) {
        size_t end = l.multiline ? text.find(u'\n', start) : std::u16string::npos;
        size_t stop = end == std::u16string::npos ? text.size() : end;
        size_t shown = stop > start && text[stop - 1] == u'\r' ? stop - 1 : stop;
        l.lines.emplace_back(start, shown);
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    for (size_t i = 0; i < l.lines.size(); ++i)
        if (caret >= l.lines[i].first) l.caretLine = i;
    // The view scrolls so that the caret's line and column show.
    const auto& cl = l.lines[l.caretLine];
    int caretX = TextWidth(dc, text, cl.first, std::min(caret, cl.second));
    l.scrollX = caretX > width - 1 ? caretX - (width - 1) : 0;
    int visibleLines = std::max(1, client.bottom / l.lineHeight);
    l.firstLine = l.multiline ? std::max(0, int(l.caretLine) - visibleLines + 1) : 0;
    l.top = l.multiline ? 0 : std::max(0, (client.bottom - l.lineHeight) / 2);
    return l;
}

RECT ClientOf(const Window* w) {
    const int width = w->client.right - w->client.left;
    return RECT{0, 0, std::max(0, width - w->textRightReserve), w->client.bottom - w->client.top};
}

// The system caret, one line high, at the caret of the layout.
void SetSystemCaret(HWND hwnd, HDC dc, const Layout& l, const RECT& client, DWORD style, size_t caret) {
    const auto [a, b] = l.lines[l.caretLine];
    const int x = l.LineX(dc, l.caretLine, client, style) + TextWidth(dc, l.text, a, std::min(caret, b));
    const lvCaretState now = lvGetCaret();
    if (now.owner != hwnd || now.height != l.lineHeight) CreateCaret(hwnd, nullptr, 1, l.lineHeight);
    SetCaretPos(x, l.LineY(l.caretLine));
}

}  // namespace

int EditCharFromPoint(HWND hwnd, POINT at) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    HDC dc = GetDC(hwnd);
    if (!dc) return 0;
    HGDIOBJ oldFont = SelectControlFont(dc, w);
    RECT client = ClientOf(w);
    Layout l = LayOut(dc, w, client);
    int row = at.y < l.top ? l.firstLine : l.firstLine + (at.y - l.top) / l.lineHeight;
    size_t i = size_t(std::clamp(row, 0, int(l.lines.size()) - 1));
    auto [a, b] = l.lines[i];
    int x = at.x - l.LineX(dc, i, client, w->style);
    // The boundary nearest the point: past a character's middle is after it.
    size_t best = a;
    int before = 0;
    for (size_t k = a; k < b; ++k) {
        int after = TextWidth(dc, l.text, a, k + 1);
        if (x < (before + after + 1) / 2) break;
        best = k + 1;
        before = after;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    return int(best);
}

void PlaceEditCaret(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || GetFocus() != hwnd) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    HGDIOBJ oldFont = SelectControlFont(dc, w);
    RECT client = ClientOf(w);
    Layout l = LayOut(dc, w, client);
    SetSystemCaret(hwnd, dc, l, client, w->style, size_t(std::clamp(w->selEnd, 0, int(l.text.size()))));
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
}

POINT EditPosFromChar(HWND hwnd, int at) {
    Window* w = Find(hwnd);
    if (!w) return POINT{0, 0};
    HDC dc = GetDC(hwnd);
    if (!dc) return POINT{0, 0};
    HGDIOBJ oldFont = SelectControlFont(dc, w);
    RECT client = ClientOf(w);
    Layout l = LayOut(dc, w, client);
    size_t c = size_t(std::clamp(at, 0, int(l.text.size())));
    size_t i = 0;
    for (size_t k = 0; k < l.lines.size(); ++k)
        if (c >= l.lines[k].first) i = k;
    auto [a, b] = l.lines[i];
    POINT p{l.LineX(dc, i, client, w->style) + TextWidth(dc, l.text, a, std::min(c, b)), l.LineY(i)};
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    return p;
}

void PaintEdit(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client = ClientOf(w);
    HBRUSH brush = nullptr;
    SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    if ((w->style & WS_CHILD) && w->parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(w->parent, (w->style & ES_READONLY) ? WM_CTLCOLORSTATIC
                                                                                           : WM_CTLCOLOREDIT,
                                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (!(w = Find(hwnd))) return;
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectControlFont(dc, w);
    SetBkMode(dc, TRANSPARENT);
    const Layout l = LayOut(dc, w, client);
    const std::u16string& text = l.text;
    const int lineHeight = l.lineHeight;
    const bool focused = GetFocus() == hwnd;
    const size_t selA = size_t(std::clamp(std::min(w->selStart, w->selEnd), 0, int(text.size())));
    const size_t selB = size_t(std::clamp(std::max(w->selStart, w->selEnd), 0, int(text.size())));
    const size_t caret = size_t(std::clamp(w->selEnd, 0, int(text.size())));

    if (focused) SetSystemCaret(hwnd, dc, l, client, w->style, caret);

    COLORREF textColor = GetTextColor(dc);
    for (size_t i = size_t(l.firstLine); i < l.lines.size(); ++i) {
        int y = l.LineY(i);
        if (y >= client.bottom) break;
        auto [a, b] = l.lines[i];
        int x = l.LineX(dc, i, client, w->style);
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
        if (focused && i == l.caretLine && selA == selB) {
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
