// Print preview: the sheet's geometry at the preview zoom (zoom to fit
// included), the sheet with its outline, rulers and margin markers, the
// margin under the mouse and the margin drags that become Modify requests.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/instance.h"
#include "core/units.h"
#include "data/notify.h"
#include "data/paging.h"
#include "definition/describe_entry.h"
#include "paint/page_room.h"
#include "paint/print_manager.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/window.h"

namespace {

// Works out where the previewed sheet, its rulers and its margins lie on the screen, draws them,
// and turns a margin dragged with the mouse into a change of the report's settings.
// ComputePreviewGeometry has to run first: it measures the printer and fills preview_, which
// drawing, hit testing and dragging read. Positions in preview_ leave scrolling out, so each user
// applies the report's scroll positions itself. A drag starts from MarginCursorAt, which leaves
// the margin and sheet in dragKind_ and dragSheet_ for the drag methods. Unit conversion depends
// on the instance's flags, zoom and resolution, so these are changed for a moment and then put
// back.
constexpr int kDragLeft = 11, kDragRight = 12, kDragTop = 13, kDragBottom = 14;

// A resolution that is not set (0 or less) counts as 96, which also keeps later divisions by it
// from dividing by zero.
int32_t Dpi(int32_t v) { return v > 0 ? v : 96; }

// Printer pixels to screen pixels along one axis.
int32_t ToScreen(int32_t v, int32_t screen, int32_t printer) {
    // The product is formed in 64 bits and the result is cut to whole pixels: 225 printer pixels
    // at 600 dpi are 36 on a 96 dpi screen.
    return int32_t(int64_t(v) * screen / std::max(printer, 1));
}

// The report's conversions as the screen (not the printer) gives them, at
// 100 %, outside printing and preview.
class ScreenUnits {
public:
    // The values to give back are copied in the initialiser list, before the body changes the
    // instance.
    explicit ScreenUnits(LXInstance* in)
        : in_(in), flags2_(in->flags2), zoom_(in->zoom), previewZoom_(in->previewZoom) {
        in_->SetFlag2(lxFlag2Printing, false);
        in_->SetFlag2(lxFlag2PrintPreview, false);
        in_->zoom = 0;
        in_->previewZoom = 0;
    }
    // The whole flag word goes back, so a change to any of its bits made during the scope is
    // undone with it.
    ~ScreenUnits() {
        in_->flags2 = flags2_;
        in_->zoom = zoom_;
        in_->previewZoom = previewZoom_;
    }
    // A copy would put the saved values back a second time, perhaps over newer ones, so copying is
    // ruled out.
    ScreenUnits(const ScreenUnits&) = delete;
    ScreenUnits& operator=(const ScreenUnits&) = delete;

private:
    // Borrowed: the instance has to outlive the scope, whose destructor writes to it.
    LXInstance* in_;
    uint32_t flags2_;
    int16_t zoom_, previewZoom_;
};

void FillPolygon(HDC dc, const POINT* pts, int count, COLORREF fill, COLORREF outline) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, pts, count);
    // The earlier objects go back first, because GDI does not delete a brush or pen that is still
    // selected into a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

}  // namespace

// Whole-number steps: 96 gives 24 * 12 / 16 = 18, and 120 gives 30 * 12 / 16 = 22.
int32_t RulerThickness(int32_t pixelsPerInch) { return (pixelsPerInch / 4 * 12) / 16; }

// Reads the paper size and rulers from preview_, so these must be stored before the call.
int32_t PrintManager::FitPreviewZoom(int32_t clientWidth, int32_t clientHeight) const {
    const PreviewGeometry& p = preview_;
    // Each direction's zoom that fits it (100 when it fits at 100 %; the
    // rulers keep their thickness at every zoom); the sheet takes the
    // smaller, so that it fits both ways.
    auto fit = [](int32_t client, int32_t paper, int32_t rulers) {
        if (paper <= 0 || client <= 0 || paper + rulers <= client) return 100;
        // A paper 816 wide with two 18-pixel rulers in a client width of 600 gives 564 * 100 / 816
        // = 69. A client area narrower than the rulers would give a negative zoom, hence the floor
        // of 1.
        return std::max<int32_t>((client - rulers) * 100 / paper, 1);
    };
    return std::min(fit(clientWidth, p.paperWidth, 2 * p.rulerX), fit(clientHeight, p.paperHeight, 2 * p.rulerY));
}

void PrintManager::ComputePreviewGeometry(int32_t clientWidth, int32_t clientHeight) {
    LXInstance* in = instance_;
    PreviewGeometry p;
    p.screenPpiX = Dpi(in->screenPixelsPerInchX);
    p.screenPpiY = Dpi(in->screenPixelsPerInchY);
    bool noFrame = (in->creationStyle & 0x100) != 0;
    bool rulers = in->Flag2(lxFlag2PreviewRulers) && !noFrame;
    // A thickness of 0 stands for no rulers; the sums below then need no separate case, and
    // DrawPreviewPage skips the rulers.
    p.rulerX = rulers ? RulerThickness(p.screenPpiX) : 0;
    p.rulerY = rulers ? RulerThickness(p.screenPpiY) : 0;
    HDC dc = CreatePrinterDC(false);
    if (dc != nullptr) {
        p.printerPpiX = Dpi(GetDeviceCaps(dc, LOGPIXELSX));
        p.printerPpiY = Dpi(GetDeviceCaps(dc, LOGPIXELSY));
        int32_t horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
        p.offsetX = ToScreen(GetDeviceCaps(dc, PHYSICALOFFSETX), p.screenPpiX, p.printerPpiX);
        p.offsetY = ToScreen(GetDeviceCaps(dc, PHYSICALOFFSETY), p.screenPpiY, p.printerPpiY);
        p.width = ToScreen(horz, p.screenPpiX, p.printerPpiX);
        p.printableWidth = horz;
        p.printableHeight = vert;
        p.height = ToScreen(vert, p.screenPpiY, p.printerPpiY);
        // The margins in printer pixels, as printing computes them.
        int16_t ppiX = in->pixelsPerInchX, ppiY = in->pixelsPerInchY;
        // The flag word and both resolutions are saved, because ComputeMargins converts report
        // units as a print job would: printing on, preview off, at the printer's resolution.
        uint32_t flags2 = in->flags2;
        in->pixelsPerInchX = int16_t(p.printerPpiX);
        in->pixelsPerInchY = int16_t(p.printerPpiY);
        in->SetFlag2(lxFlag2Printing, true);
        in->SetFlag2(lxFlag2PrintPreview, false);
        p.printerMargins = ComputeMargins(dc, vert, horz);
        // What a print job would refuse the preview shows no pages of.
        PrinterPage page{GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT), horz, vert};
        // Asked while the instance still has the printer's resolution, so the room is judged in
        // the same pixels as the margins. An empty answer clears an earlier refusal.
        previewRefusal_ = text16::ToUtf8(MarginsLeaveNoRoom(in, p.printerMargins, page));
        // Put back before anything else uses the instance, or the window would go on converting
        // units at the printer's resolution.
        in->flags2 = flags2;
        in->pixelsPerInchX = ppiX;
        in->pixelsPerInchY = ppiY;
        int32_t paperW = ToScreen(GetDeviceCaps(dc, PHYSICALWIDTH), p.screenPpiX, p.printerPpiX);
        int32_t paperH = ToScreen(GetDeviceCaps(dc, PHYSICALHEIGHT), p.screenPpiY, p.printerPpiY);
        // The far strip is what remains of the paper, not a measure scaled by itself, so that
        // offset, printable size and strip add up to the paper despite rounding; it never goes
        // below 0.
        p.stripRight = std::max(paperW - p.width - p.offsetX, 0);
        p.stripBottom = std::max(paperH - p.height - p.offsetY, 0);
        DeleteDC(dc);
    } else {
        // No printer: a US Letter sheet at the screen's resolution.
        previewRefusal_.clear();
        p.printerPpiX = p.screenPpiX;
        p.printerPpiY = p.screenPpiY;
        // 8.5 by 11 inches, so 816 by 1056 pixels at 96 dpi. The strips and printer margins stay 0
        // in this branch.
        p.width = p.printableWidth = p.screenPpiX * 85 / 10;
        p.height = p.printableHeight = p.screenPpiY * 11;
    }
    p.paperWidth = p.offsetX + p.width + p.stripRight;
    p.paperHeight = p.offsetY + p.height + p.stripBottom;
    // Stored here because FitPreviewZoom reads preview_; the sizes that depend on the zoom are
    // filled in afterwards through q.
    preview_ = p;
    // The fitted zoom is written into the report itself, so later readers of previewZoom get the
    // same value as this geometry.
    if (in->Flag2(lxFlag2NegativePreviewZoom)) in->previewZoom = int16_t(FitPreviewZoom(clientWidth, clientHeight));
    int32_t z = in->previewZoom > 0 ? in->previewZoom : 100;
    PreviewGeometry& q = preview_;
    q.zoom = z;
    // Only the paper scales and the rulers keep their thickness: 816 pixels at 50 % with 18-pixel
    // rulers make 408 + 36 = 444.
    q.pageWidth = (q.offsetX + q.width + q.stripRight) * z / 100 + 2 * q.rulerX;
    q.pageHeight = (q.offsetY + q.height + q.stripBottom) * z / 100 + 2 * q.rulerY;
    // Distance from the sheet's outer edge to the margin line. With a ruler of 18, a strip of 24
    // and a margin of 225 pixels at 600 dpi (36 on a 96 dpi screen), zoom 50 gives 18 + 60 * 50 /
    // 100 = 48.
    auto side = [&](int32_t ruler, int32_t strip, int32_t margin, int32_t screen, int32_t printer) {
        return ruler + (strip + ToScreen(margin, screen, printer)) * z / 100;
    };
    q.margins.left = side(q.rulerX, q.offsetX, q.printerMargins.left, q.screenPpiX, q.printerPpiX);
    q.margins.right = side(q.rulerX, q.stripRight, q.printerMargins.right, q.screenPpiX, q.printerPpiX);
    q.margins.top = side(q.rulerY, q.offsetY, q.printerMargins.top, q.screenPpiY, q.printerPpiY);
    q.margins.bottom = side(q.rulerY, q.stripBottom, q.printerMargins.bottom, q.screenPpiY, q.printerPpiY);
}

void PrintManager::DrawPreviewPage(HDC dc) {
    LXInstance* in = instance_;
    const PreviewGeometry& p = preview_;
    int32_t sx = in->hScrollPosition, sy = in->vScrollPosition;
    bool noFrame = (in->creationStyle & 0x100) != 0;
    // The sheet, right and bottom edges included.
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, black);
    HGDIOBJ oldBrush = SelectObject(dc, white);
    int32_t left = p.rulerX - sx, top = p.rulerY - sy;
    int32_t right = p.pageWidth - p.rulerX - sx, bottom = p.pageHeight - sy - p.rulerY;
    // Rectangle leaves out its right and bottom coordinates, hence the added 1.
    Rectangle(dc, left, top, right + 1, bottom + 1);
    // With the hollow brush the next rectangle draws only its border and leaves the inside alone.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The printable area's outline.
    if (!noFrame) {
        // With the outline flag off the line is drawn in white, which does not show on the white
        // sheet.
        HPEN outline = CreatePen(PS_SOLID, 1, in->Flag4(lxFlag4PreviewOutline) ? RGB(0, 0, 255) : RGB(255, 255, 255));
        SelectObject(dc, outline);
        Rectangle(dc, p.margins.left - sx, p.margins.top - sy, p.pageWidth - p.margins.right - sx + 1,
                  p.pageHeight - p.margins.bottom - sy + 1);
        // The outline pen has to be out of the device context before it can be deleted.
        SelectObject(dc, black);
        DeleteObject(outline);
    }
    if (p.rulerX > 0 || p.rulerY > 0) DrawRulers(dc, left, top, right, bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(black);
    DeleteObject(white);
}

void PrintManager::DrawPreviewRefusal(HDC dc) {
    LXInstance* in = instance_;
    const PreviewGeometry& p = preview_;
    const int32_t sx = in->hScrollPosition, sy = in->vScrollPosition;
    RECT rc{p.margins.left - sx, p.margins.top - sy, p.pageWidth - p.margins.right - sx,
            p.pageHeight - p.margins.bottom - sy};
    // Margins that leave no height show the reason in the sheet's top strip.
    if (rc.bottom - rc.top < p.screenPpiY) {
        rc.top = p.rulerY - sy;
        rc.bottom = p.pageHeight - p.rulerY - sy;
    }
    LOGFONTW lf{};
    // Nine points in pixels, 12 at 96 dpi; the minus sign asks for that character height without
    // the font's internal leading.
    lf.lfHeight = -(p.screenPpiY * 9 / 72);
    lf.lfWeight = 400;
    const std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    InflateRect(&rc, -4, -2);
    const std::u16string text = u"Nothing can be printed: " + text16::FromUtf8(previewRefusal_) + u".";
    DrawTextW(dc, text.c_str(), -1, &rc, DT_NOPREFIX | DT_WORDBREAK);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

bool PrintManager::PreviewInCentimetres() const {
    LXInstance* in = instance_;
    if (in->units == 3) return true;
    if (in->units == 2) return false;
    // Other unit settings follow the regional measurement system, where 1 means U.S. units; that
    // is also the default, so a missing entry gives inches.
    return shProfileInt(u"intl", u"iMeasure", 1) != 1;
}

void PrintManager::DrawRulers(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    LXInstance* in = instance_;
    const PreviewGeometry& p = preview_;
    bool metric = PreviewInCentimetres();
    LOGFONTW lf{};
    lf.lfHeight = -(p.screenPpiY * 7 / 72);
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = 34;
    std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Below 50 % the odd ticks are left out to keep the rulers readable. Whole units fall on
    // multiples of 10 or 16, which are even, so they and their labels stay.
    bool thin = in->previewZoom > 0 && in->previewZoom < 50;
    // Along one side: count ticks over the paper's length at 100 %.
    auto ticks = [&](bool across) {
        int32_t ppi = across ? p.screenPpiX : p.screenPpiY;
        int32_t length100 = across ? p.paperWidth : p.paperHeight;
        int32_t length = across ? right - left : bottom - top;
        int32_t t = across ? p.rulerY : p.rulerX;
        // One tick per millimetre or per sixteenth of an inch, counted on the paper at 100 %: 816
        // pixels at 96 dpi give 215 or 136 ticks.
        int32_t count = metric ? int32_t(double(length100) * 10 / ppi * 2.54) : length100 * 16 / ppi;
        int32_t perUnit = metric ? 10 : 16;
        if (count <= 0) return;
        for (int32_t i = 1; i <= count; ++i) {
            if (thin && i % 2 != 0) continue;
            // Spreading the ticks over the drawn length brings in the zoom: with 136 ticks over
            // 408 pixels, tick 16, the first inch, falls at 48. Working from i each time keeps
            // rounding errors from adding up.
            int32_t at = int32_t(int64_t(i) * length / count);
            int32_t tick;
            // Tick lengths fall with the fraction. In an 18-pixel ruler a whole unit gets 15
            // pixels, then for inches a half gets 12, a quarter 9, an eighth 7 and a sixteenth 4.
            if (i % perUnit == 0)
                tick = t * 7 / 8;
            else if (metric)
                tick = (t * 3 / 4) * (i % 5 == 0 ? 12 : 6) / 16;
            else
                tick = (t * 3 / 4) * (i % 8 == 0 ? 15 : i % 4 == 0 ? 12 : i % 2 == 0 ? 9 : 6) / 16;
            if (across) {
                int32_t x = left + at;
                MoveToEx(dc, x, top, nullptr);  // the top ruler's inner edge
                LineTo(dc, x, top - tick);
                MoveToEx(dc, x, bottom, nullptr);
                LineTo(dc, x, bottom + tick);
            } else {
                int32_t y = top + at;
                MoveToEx(dc, left, y, nullptr);
                LineTo(dc, left - tick, y);
                MoveToEx(dc, right, y, nullptr);
                LineTo(dc, right + tick, y);
            }
            if (i % perUnit == 0) {
                char16_t label[16];
                std::string n = std::to_string(i / perUnit);
                std::copy(n.begin(), n.end() + 1, label);
                UINT flags = DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE;
                RECT rc;
                if (across) {
                    // The box ends one pixel before the tick, so the right-aligned number stands
                    // just left of it. DT_NOCLIP lets a number that is too large for the box show
                    // in full.
                    rc = RECT{left + at - 40, top - t, left + at - 1, top};
                    DrawTextW(dc, label, -1, &rc, flags | DT_RIGHT);
                    rc = RECT{left + at - 40, bottom, left + at - 1, bottom + t};
                    DrawTextW(dc, label, -1, &rc, flags | DT_RIGHT);
                } else {
                    // On the side rulers the number stands just above its tick; DT_BOTTOM works
                    // only together with DT_SINGLELINE, which is set in flags.
                    rc = RECT{left - t, top + at - 40, left, top + at - 1};
                    DrawTextW(dc, label, -1, &rc, flags | DT_BOTTOM);
                    rc = RECT{right, top + at - 40, right + t, top + at - 1};
                    DrawTextW(dc, label, -1, &rc, flags | DT_BOTTOM);
                }
            }
        }
    };
    ticks(true);
    ticks(false);
    // Called while the ruler font is still selected, because the markers take their size from the
    // width of a letter in it.
    if ((in->creationStyle & 0x100) == 0) DrawMarginMarkers(dc, top, bottom, left, right);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void PrintManager::DrawMarginMarkers(HDC dc, int32_t top, int32_t bottom, int32_t left, int32_t right) {
    LXInstance* in = instance_;
    const PreviewGeometry& p = preview_;
    int32_t sx = in->hScrollPosition, sy = in->vScrollPosition;
    SIZE w{};
    GetTextExtentPoint32W(dc, u"w", 1, &w);
    // Half the letter's width, rounded down to an even number and at least 4: a width of 15 gives
    // 6.
    int32_t half = std::max<int32_t>((w.cx / 2) & ~1, 4);
    COLORREF grey = RGB(128, 128, 128), whiteColour = RGB(255, 255, 255);
    // Arrows in the rulers pointing at the margins.
    auto down = [&](int32_t x, int32_t edge, int dir) {
        POINT pts[3] = {{x - half, edge - dir * half}, {x + half, edge - dir * half}, {x, edge}};
        FillPolygon(dc, pts, 3, grey, whiteColour);
    };
    auto across = [&](int32_t y, int32_t edge, int dir) {
        POINT pts[3] = {{edge - dir * half, y - half}, {edge - dir * half, y + half}, {edge, y}};
        FillPolygon(dc, pts, 3, grey, whiteColour);
    };
    // The margins in preview_ already include the rulers, so only the scroll position is taken
    // off.
    int32_t marginLeft = p.margins.left - sx, marginRight = p.pageWidth - p.margins.right - sx;
    int32_t marginTop = p.margins.top - sy, marginBottom = p.pageHeight - p.margins.bottom - sy;
    for (int32_t x : {marginLeft, marginRight}) {
        down(x, top, 1);
        down(x, bottom, -1);
    }
    for (int32_t y : {marginTop, marginBottom}) {
        across(y, left, 1);
        across(y, right, -1);
    }
}

// Besides answering the cursor it records the margin and sheet found, so it has to be called for
// the mouse position before BeginMarginDrag.
int PrintManager::MarginCursorAt(int32_t x, int32_t y) {
    LXInstance* in = instance_;
    const PreviewGeometry& p = preview_;
    // Sheets side by side: the margins of the sheet under the point, one
    // sheet width right per sheet (a place with no page shows no sheet).
    const int32_t sheet = PreviewSheetAt(x);
    const int32_t columns = in->printColumns >= 2 ? in->printColumns : 1;
    const LXPagingState& paging = PagingOf(in);
    // Cleared before the early returns, so that a point off the markers leaves no earlier margin
    // ready to drag.
    dragKind_ = 0;
    dragSheet_ = sheet;
    // Each sheet takes as many layout pages as it has columns: with page 5 first, two columns and
    // a last page of 6, sheet 1 would start at page 7 and is not there.
    if (sheet > 0 && paging.printPage + sheet * columns > paging.printLastPage) return kClassCursor;
    // Right of a split the second pane's own scroll position counts. Otherwise taking off whole
    // sheet widths moves the first sheet's geometry right onto the sheet under the point.
    int32_t sx = in->hSplitPosition > 0 && x > in->hSplitPosition ? in->hScrollPosition2
                                                                   : in->hScrollPosition - sheet * p.pageWidth;
    int32_t sy = in->vScrollPosition;
    int32_t left = p.margins.left - sx, right = p.pageWidth - p.margins.right - sx;
    int32_t top = p.margins.top - sy, bottom = p.pageHeight - p.margins.bottom - sy;
    if (x >= left && x < right && y >= top && y < bottom) return 0;
    bool inTopOrBottomRuler = (y >= -sy && y < p.rulerY - sy) || (y >= p.pageHeight - p.rulerY - sy && y < p.pageHeight - sy);
    bool inLeftOrRightRuler = (x >= -sx && x < p.rulerX - sx) || (x >= p.pageWidth - p.rulerX - sx && x < p.pageWidth - sx);
    // A marker is hit within 2 pixels either side. Where two markers lie that close together, left
    // wins over right and top over bottom.
    if (inTopOrBottomRuler && std::abs(x - left) <= 2) dragKind_ = kDragLeft;
    else if (inTopOrBottomRuler && std::abs(x - right) <= 2) dragKind_ = kDragRight;
    else if (inLeftOrRightRuler && std::abs(y - top) <= 2) dragKind_ = kDragTop;
    else if (inLeftOrRightRuler && std::abs(y - bottom) <= 2) dragKind_ = kDragBottom;
    if (dragKind_ == kDragLeft || dragKind_ == kDragRight) return kMarginCursorAcross;
    if (dragKind_ == kDragTop || dragKind_ == kDragBottom) return kMarginCursorDown;
    return kClassCursor;
}

// Keeps x for a left or right margin and y for the others; the margin is the one that the last
// MarginCursorAt found.
void PrintManager::BeginMarginDrag(int32_t x, int32_t y) {
    int32_t at = dragKind_ == kDragLeft || dragKind_ == kDragRight ? x : y;
    dragLast_ = dragStart_ = at;
    // No line is on the window yet, so the first TrackMarginDrag must not try to erase one.
    dragLinePending_ = true;
}

void PrintManager::TrackMarginDrag(HDC windowDc, int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight) {
    if (dragKind_ == 0 || windowDc == nullptr) return;
    bool vertical = dragKind_ == kDragLeft || dragKind_ == kDragRight;
    // In this mix, drawing the same line a second time brings the old pixels back, so the drag
    // line can move without a repaint.
    int old = SetROP2(windowDc, R2_NOTXORPEN);
    auto line = [&](int32_t at) {
        if (vertical) {
            MoveToEx(windowDc, at, 0, nullptr);
            LineTo(windowDc, at, clientHeight);
        } else {
            MoveToEx(windowDc, 0, at, nullptr);
            LineTo(windowDc, clientWidth, at);
        }
    };
    if (!dragLinePending_) line(dragLast_);  // erases the line drawn before
    dragLinePending_ = false;
    dragLast_ = vertical ? x : y;
    line(dragLast_);
    SetROP2(windowDc, old);
}

int PrintManager::EndMarginDrag(int32_t x, int32_t y) {
    LXInstance* in = instance_;
    int kind = dragKind_;
    // The drag ends here whatever follows, so a refused change leaves no margin held; kind keeps
    // the value for the rest of the method.
    dragKind_ = 0;
    dragLinePending_ = false;
    if (kind == 0) return 0;
    const PreviewGeometry& p = preview_;
    // Taking off the dragged sheet's offset makes x + sx count from that sheet's own left edge, as
    // on the first sheet.
    int32_t sx = in->hScrollPosition - dragSheet_ * p.pageWidth, sy = in->vScrollPosition;
    // Read before ScreenUnits sets the instance's preview zoom to 0; here 0 means that pixels are
    // already at 100 %.
    int32_t z = in->previewZoom > 0 ? in->previewZoom : 0;
    auto unzoom = [z](int32_t v) { return z > 0 ? v * 100 / z : v; };
    int32_t value = 0;
    char16_t request[96];
    const char* name = "";
    {
        // The block ends before ModifyInstance runs, so the request meets the report's own flags
        // and zoom again.
        ScreenUnits screen(in);
        // The page and the other margin in screen pixels at 100 %.
        int32_t pageW = p.paperWidth, pageH = p.paperHeight;
        switch (kind) {
        case kDragLeft: {
            // A negative right margin holds a printed width, not a distance from the edge, so it
            // counts as 0 here.
            int32_t other = UnitsToPixelsX(in, std::max(in->printMarginRight, 0));
            // From window position to pixels at 100 %: x 113 with an 18-pixel ruler and no
            // scrolling gives 96, which at zoom 50 is 192, two inches at 96 dpi.
            value = unzoom(std::max(x + sx - p.rulerX + 1, 0));
            // At least one pixel must remain between the two margins: on a page 816 wide with the
            // other margin at 96, the largest value is 719.
            if (value + other >= pageW) value = pageW - other - 1;
            value = PixelsToUnitsX(in, std::max(value, 0));
            name = "left";
            break;
        }
        case kDragRight: {
            int32_t other = UnitsToPixelsX(in, in->printMarginLeft);
            // Measured back from the paper's right edge. The page width and the mouse position are
            // both zoomed, so the difference is taken first and scaled afterwards.
            value = std::max(unzoom(p.pageWidth - p.rulerX - (x + sx)), 0);
            if (value + other >= pageW) value = pageW - other - 1;
            value = PixelsToUnitsX(in, std::max(value, 0));
            name = "right";
            break;
        }
        case kDragTop: {
            int32_t other = UnitsToPixelsY(in, std::max(in->printMarginBottom, 0));
            value = unzoom(std::max(y + sy - p.rulerY + 1, 0));
            if (value + other >= pageH) value = pageH - other - 1;
            value = PixelsToUnitsY(in, std::max(value, 0));
            name = "top";
            break;
        }
        default: {
            // The bottom margin mirrors the right one: it is measured up from the paper's lower
            // edge and limited by the top margin.
            int32_t other = UnitsToPixelsY(in, in->printMarginTop);
            value = std::max(unzoom(p.pageHeight - p.rulerY - (y + sy)), 0);
            if (value + other >= pageH) value = pageH - other - 1;
            value = PixelsToUnitsY(in, std::max(value, 0));
            name = "bottom";
            break;
        }
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "lorvantine.print.margin.%s=%ld", name, long(value));
    size_t i = 0;
    // The text is plain ASCII, so widening it character by character gives valid UTF-16.
    for (; text[i] != 0; ++i) request[i] = char16_t(text[i]);
    request[i] = 0;
    char16_t* error = ModifyInstance(in, request);
    if (error != nullptr) {
        // The error text comes from the instance's pool and is this method's to free; its wording
        // is dropped and the caller gets only -1.
        shPoolFree(in->pool, error);
        return -1;
    }
    // Raised only after the change was accepted, so a handler that reads the margin finds the new
    // value.
    if (IsEventEnabled(in, evPrinterChanged)) {
        SetEventArgs(in, {});
        NotifyOwner(in, evPrinterChanged);
    }
    return 1;
}
