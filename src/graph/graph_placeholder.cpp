// What a chart looks like while no graph engine draws charts: its frame,
// its title at the top and a note in the middle.
#include <string>

#include "graph/graph_recorder.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// The negative height asks CreateFontW for the height of the characters, not of the whole cell. At
// 96 dpi 10 points become 13 pixels and 8 points become 11; a device that reports no resolution
// counts as 96 dpi.
HFONT PlaceholderFont(HDC dc, int points, int weight) {
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    return CreateFontW(-MulDiv(points, dpi > 0 ? dpi : 96, 72), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                       u"Arial");
}

void Line(HDC dc, const std::u16string& text, RECT rc, UINT format, HFONT font, COLORREF color) {
    if (text.empty()) return;
    // Font and colour are put back before returning, because the caller deletes its fonts after
    // the last call and a font must not be selected in a device context at that time.
    HGDIOBJ old = SelectObject(dc, font);
    COLORREF oldColor = SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), int(text.size()), &rc, format | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, oldColor);
    SelectObject(dc, old);
}

}  // namespace

void RecordingGraph::Paint(HDC, HDC target, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (target == nullptr || w <= 0 || h <= 0) return;
    const RECT rc{x, y, x + w, y + h};
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(target, &rc, frame);
    DeleteObject(frame);
    int oldMode = SetBkMode(target, TRANSPARENT);
    HFONT titleFont = PlaceholderFont(target, 10, 700);
    HFONT noteFont = PlaceholderFont(target, 8, 400);
    // Stays zero if the metrics can't be read, which leaves the title a rectangle without height.
    TEXTMETRICW tm{};
    HGDIOBJ old = SelectObject(target, titleFont);
    GetTextMetricsW(target, &tm);
    SelectObject(target, old);
    const int pad = 4;
    Line(target, title, RECT{rc.left + pad, rc.top + pad, rc.right - pad, rc.top + pad + tm.tmHeight}, DT_CENTER,
         titleFont, GetSysColor(COLOR_WINDOWTEXT));
    // The note gets the chart's full height, since DT_VCENTER centres within the rectangle and
    // needs the DT_SINGLELINE that Line adds.
    Line(target, u"No graph engine", RECT{rc.left + pad, rc.top, rc.right - pad, rc.bottom}, DT_CENTER | DT_VCENTER,
         noteFont, GetSysColor(COLOR_GRAYTEXT));
    DeleteObject(noteFont);
    DeleteObject(titleFont);
    SetBkMode(target, oldMode);
}
