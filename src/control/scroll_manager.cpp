// The scroll manager's ranges, scroll bars, WM_HSCROLL / WM_VSCROLL, the
// moving of the window content and the split bar. Every vertical answer
// reads the row geometry that the row layout wrote, by binary search where
// a row must be found by its y, so that scrolling costs the same in a
// report of ten rows and of a million.
#include "control/scroll_manager.h"

#include <algorithm>

#include "control/scroll_rows.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "core/units.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/notify.h"
#include "data/paging.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "paint/print_manager.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Keeps the scroll positions of a report window, its bars and its drawn content in step.
// UpdateScrollBars works out the ranges after a layout change, then places the split-pane
// children. A scroll message goes through OnVScroll or OnHScroll, which turn the code into a
// clamped target position and hand it with its distance to ScrollContent. That method stores the
// position, refreshes the visible row range, sets the bar, moves or repaints the window and tells
// the host last. The maxima and pane widths written by the update are what the message handlers
// read, so an update has to come before a scroll can have an effect.
constexpr int kLeftBarId = 1;
constexpr int kRightBarId = 2;
constexpr int kVerticalBarId = 3;
constexpr int kSplitBarId = 4;
constexpr int kSizeBoxId = 5;

// Five quarters of the system frame width, in whole pixels: a frame of 8 gives a bar of 10.
// Layout, rubber band and the right pane's width all take the gap from here, so they agree.
int SplitBarWidth() {
    return GetSystemMetrics(SM_CXFRAME) * 5 / 4;
}

}  // namespace

// With 300 pixels visible and a maximum of 900, the page is 10,000 x 300 / 1,200 = 2,500 and the
// thumb has 7,500 left to travel; position 100 gives 7,500 x 100 / 900 = 833, rounded down. A
// maximum of 0 or less answers a full page at 0, which also keeps the divisions below away from a
// zero divisor. The products are 64-bit because a long report's pixel position times 10,000 would
// overflow 32 bits.
ScrollBarScale ScaleScrollBar(int64_t visible, int64_t maximum, int64_t position) {
    if (maximum <= 0 || visible + maximum <= 0) return {kScrollBarRange, 0};
    int page = int(kScrollBarRange * std::max<int64_t>(visible, 0) / (std::max<int64_t>(visible, 0) + maximum));
    int64_t at = (kScrollBarRange - page) * position / maximum;
    return {page, int(std::clamp<int64_t>(at, 0, kScrollBarRange - page))};
}

// Rounds up to undo the rounding down in ScaleScrollBar. For the page of 2,500 and maximum of 900,
// bar position 833 gives 99.96, and rounding up returns the 100 it came from, where rounding down
// would drift to 99. A full page or an empty range leaves the thumb no travel, so the answer is 0.
int32_t PixelOfScrollBar(int bar, int64_t maximum, int page) {
    int64_t span = kScrollBarRange - page;
    if (span <= 0 || maximum <= 0) return 0;
    return int32_t((int64_t(bar) * maximum + span - 1) / span);
}

ScrollManager* ScrollManagerOf(const LXInstance* instance) {
    return instance != nullptr && instance->root != nullptr ? instance->root->scrollManager : nullptr;
}

// The bars the window was made with: a bar without a range is hidden and
// its style bit cleared, so the creation style is what counts.
DWORD ScrollManager::WindowStyle() const {
    // The live style is joined with the two creation bits, so a bar that is hidden at the moment
    // still counts as present and can be brought back when a range appears.
    return DWORD(GetWindowLongW(instance->window, GWL_STYLE)) | (instance->creationStyle & (WS_HSCROLL | WS_VSCROLL));
}

int32_t ScrollManager::DetailRowHeight() const {
    return RowDetailHeightPixels(instance);
}

int32_t ScrollManager::RowAreaHeight() const {
    return instance->detailAreaHeight;
}

// Turns the 0-based row of the table data into a 1-based one, which leaves 0 free to mean that no
// row is shown.
int ScrollManager::FirstVisibleRow() const {
    TableData* table = instance->tableData;
    return table != nullptr && table->firstVisibleRow >= 0 && ScrollRowCount(instance) > 0
               ? table->firstVisibleRow + 1
               : 0;
}

// Sets one bar: the window's own (SB_HORZ, SB_VERT) or the split child
// that stands for it. A bar with nothing to scroll gets the range 0-0.
void ScrollManager::SetBar(int which, int32_t visible, int32_t maximum, int32_t position) {
    // The argument which is SB_HORZ (0), SB_VERT (1) or kRightBarId (2). kLeftBarId has the same
    // value as SB_VERT, so the left pane's bar must be asked for as SB_HORZ.
    HWND window = instance->window;
    int bar = which == kRightBarId ? SB_CTL : which;
    HWND target = window;
    int childId = which == SB_VERT ? kVerticalBarId : which == SB_HORZ ? kLeftBarId : kRightBarId;
    // A child control takes the place of the window's own bar when it exists. The right pane has
    // no window bar to fall back on, so without its child there is nothing to set.
    if (HWND child = GetDlgItem(window, childId)) {
        target = child;
        bar = SB_CTL;
    } else if (which == kRightBarId) {
        return;
    }
    SCROLLINFO now{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(target, bar, &now);
    // An empty range 0-0 makes Windows hide a standard bar. It is set just when the bar still has
    // a range, so that repeated updates of a short report do not touch the bar again.
    if (maximum <= 0) {
        if (now.nMax != now.nMin) SetScrollRange(target, bar, 0, 0, TRUE);
        return;
    }
    ScrollBarScale scale = ScaleScrollBar(visible, maximum, position);
    // A bar that already shows these values is left alone, which spares a redraw on each layout
    // and scroll that changes nothing.
    if (now.nMin == 0 && now.nMax == kScrollBarRange && int(now.nPage) == scale.page && now.nPos == scale.position) {
        return;
    }
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, kScrollBarRange, UINT(scale.page),
                  scale.position, 0};
    SetScrollInfo(target, bar, &si, TRUE);
    if (target != window) ShowScrollBar(target, SB_CTL, TRUE);
}

void ScrollManager::UpdateHorizontal() {
    LXInstance* in = instance;
    // Everything below is derived from this width. For a report 1,000 pixels wide in a client area
    // of 600, the maximum is 400. Split at 200 with a gap of 10, the panes are 200 and 390 wide
    // and their maxima 800 and 610.
    int32_t width = std::max<int32_t>(in->clientWidth, 0);
    if (PreviewManagerOf(in) != nullptr && in->paging != nullptr && in->paging->previewPageWidth > 0) {
        reportWidth = in->paging->previewPageWidth;  // the sheet
    } else {
        reportWidth = UnitsToPixelsX(in, in->reportWidth) + (in->IsGridLikeStyle() ? 1 : 0);
    }
    const bool split = (in->creationStyle & LXS_HSPLITSCROLL) != 0 && in->hSplitPosition > 0;
    paneWidth = split ? std::min<int32_t>(in->hSplitPosition, width) : width;
    paneWidth2 = split ? std::max<int32_t>(width - in->hSplitPosition - SplitBarWidth(), 0) : 0;
    hMaximum = std::max<int32_t>(reportWidth - paneWidth, 0);
    hMaximum2 = split ? std::max<int32_t>(reportWidth - paneWidth2, 0) : 0;
    // hRangeSet still holds the state of the previous update here, so the jump to the right end
    // happens when a range appears and not on later updates, which would undo the user's
    // scrolling. If the range goes away and comes back, the jump is made again.
    if (!hRangeSet && (in->creationStyle & LXS_RIGHTTOLEFT) != 0 && hMaximum > 0) {
        in->hScrollPosition = hMaximum;  // a right-to-left report opens at its right end
    }
    hRangeSet = hMaximum > 0;
    // A narrower report or a wider window can leave the old positions outside the new ranges.
    // Without a split hMaximum2 is 0, which also brings the right pane's position back to 0.
    in->hScrollPosition = std::clamp<int32_t>(in->hScrollPosition, 0, hMaximum);
    in->hScrollPosition2 = std::clamp<int32_t>(in->hScrollPosition2, 0, hMaximum2);
    if ((WindowStyle() & WS_HSCROLL) != 0 || GetDlgItem(in->window, kLeftBarId) != nullptr) {
        SetBar(SB_HORZ, paneWidth, hMaximum, in->hScrollPosition);
        if (split) SetBar(kRightBarId, paneWidth2, hMaximum2, in->hScrollPosition2);
    }
}

// The vertical range over the laid-out rows. The largest position stops on
// a row top, so that the last rows fill the row area.
bool ScrollManager::UpdateRowRanges() {
    LXInstance* in = instance;
    const int32_t count = ScrollRowCount(in);
    const int32_t area = RowAreaHeight();
    const int32_t h = DetailRowHeight();
    // A grouped report steps by a whole row area, others by one detail row. The 10 stands in when
    // the height is not known yet, so a line step is never zero.
    lineStep = in->groupCount > 0 ? area : h;
    if (lineStep <= 0) lineStep = 10;
    int32_t maximum = 0;
    if (count > 0 && area > 0) {
        // The laid-out height ends at the bottom of the last row, or at the paging total when that
        // is larger. It is summed in 64 bits so that top plus height cannot overflow.
        const int32_t lastTop = ScrollRowY(in, count - 1);
        int64_t laidOut = int64_t(lastTop) + ScrollRowHeight(in, count - 1);
        if (in->paging != nullptr) laidOut = std::max<int64_t>(laidOut, in->paging->totalHeight);
        // Three cases set the maximum. A last row as tall as the area stops where its bottom meets
        // the area's bottom, so its end can be reached. A grouped report stops on a multiple of
        // the area: 1,000 pixels in an area of 300 make four pages, so 900. Otherwise the maximum
        // is the first row top at or after height less area: ten rows of 30 in an area of 100 give
        // 210, the top of the eighth row, not 200. If the search finds no row, the last row's top
        // is used.
        if (laidOut > area) {
            if (laidOut - lastTop >= area) {
                maximum = int32_t(laidOut - area);
            } else if (in->groupCount > 0) {
                maximum = int32_t(int64_t(area) * ((laidOut + area - 1) / area - 1));
            } else {
                int32_t first = FindRowAtYBinary(in, int32_t(laidOut - area) - 1);
                maximum = first < count ? ScrollRowY(in, first) : lastTop;
            }
        }
    }
    // The position is clamped before it is passed on as the bar position, because the rows may
    // have become fewer since it was set.
    in->vScrollPosition = std::clamp<int32_t>(in->vScrollPosition, 0, std::max(maximum, 0));
    return SetVerticalRange(maximum, area, in->vScrollPosition);
}

// Returns true when the range appears or goes, since the bar then takes or gives back client width
// and UpdateScrollBars has to run its second pass. vRangeSet remembers which state was last
// reported.
bool ScrollManager::SetVerticalRange(int32_t maximum, int32_t visible, int64_t barPosition) {
    LXInstance* in = instance;
    const bool hasBar = (WindowStyle() & WS_VSCROLL) != 0 || GetDlgItem(in->window, kVerticalBarId) != nullptr;
    bool changed = false;
    // No range is kept while the client area has no height, except for a drop-down child, which
    // gets its range even then. Clearing the range also puts the report back to its top.
    if (maximum <= 0 || (in->clientHeight <= 0 && (in->creationStyle & LXS_DROPDOWNCHILD) == 0)) {
        vMaximum = 0;
        in->vScrollPosition = 0;
        if (vRangeSet) {
            vRangeSet = false;
            changed = true;
        }
        if (hasBar) SetBar(SB_VERT, visible, 0, 0);
        return changed;
    }
    vMaximum = maximum;
    if (hasBar) {
        // The first appearance of a range repaints the whole window with its background, because
        // the content has to fit beside the bar.
        if (!vRangeSet) {
            vRangeSet = true;
            InvalidateRect(in->window, nullptr, TRUE);
            changed = true;
        }
        SetBar(SB_VERT, visible, vMaximum, int32_t(std::clamp<int64_t>(barPosition, 0, vMaximum)));
    }
    return changed;
}

void ScrollManager::UpdateScrollBars() {
    LXInstance* in = instance;
    // Showing or hiding a bar resizes the client area, and the resize can lead back here while the
    // bars are being set. The updating flag makes that inner call return at once.
    if (in == nullptr || in->window == nullptr || updating ||
        (in->creationStyle & (LXS_WINDOWLESS | LXS_NOACTIVATE)) != 0) {
        return;
    }
    updating = true;
    // Each bar takes room from the other's direction: a vertical bar narrows the client area,
    // which can give a report that just fitted a horizontal range. The second pass works out the
    // ranges again for the new size. The limit of two keeps bars that make each other come and go
    // from looping for ever.
    for (int pass = 0; pass < 2; ++pass) {
        RECT before{};
        GetClientRect(in->window, &before);
        UpdateHorizontal();
        bool changed = PreviewManagerOf(in) != nullptr ? UpdatePreviewRanges() : UpdateRowRanges();
        RECT after{};
        GetClientRect(in->window, &after);
        if (!changed && before.right == after.right && before.bottom == after.bottom) break;
        // The bands are laid out again when the client area no longer has the size recorded in the
        // instance, before the next pass measures rows and widths.
        if (after.right != in->clientWidth || after.bottom != in->clientHeight) {
            CurrentReportWorkers().LayoutBands(in, after.right, after.bottom);
        }
    }
    UpdateVisibleRowRange(in);
    // The split-pane children: the split bar at the split, the left and
    // right bars beside it, the size box in the corner when both bars show.
    if (HWND splitBar = GetDlgItem(in->window, kSplitBarId)) {
        // In a client area 600 wide with a gap of 10 and no split, the split bar lies at 0 to 10
        // and the left bar at 10 to 600. Split at 200, the left bar runs from 0 to 200, the split
        // bar from 200 to 210 and the right bar from 210 to 600.
        int barHeight = GetSystemMetrics(SM_CYHSCROLL);
        int width = in->clientWidth;
        int split = in->hSplitPosition > 0 ? in->hSplitPosition : 0;
        int gap = SplitBarWidth();
        SetWindowPos(splitBar, nullptr, split, in->clientHeight, gap, barHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The split bar stays visible while a split exists even if the left pane has nothing to
        // scroll, so the user can still drag the split away.
        ShowWindow(splitBar, hMaximum > 0 || split > 0 ? SW_SHOWNA : SW_HIDE);
        if (HWND left = GetDlgItem(in->window, kLeftBarId)) {
            int x = split > 0 ? 0 : gap;
            SetWindowPos(left, nullptr, x, in->clientHeight, std::max((split > 0 ? split : width) - x, 0), barHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (HWND right = GetDlgItem(in->window, kRightBarId)) {
            SetWindowPos(right, nullptr, split + gap, in->clientHeight, std::max(width - split - gap, 0), barHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(right, split > 0 ? SW_SHOWNA : SW_HIDE);
        }
        if (HWND box = GetDlgItem(in->window, kSizeBoxId)) {
            ShowWindow(box, hMaximum > 0 && vMaximum > 0 ? SW_SHOWNA : SW_HIDE);
        }
    }
    updating = false;
}

// The top of the row shown at a y (the first row of its line), so that a
// thumb position stops on a row; never past the largest position.
int32_t ScrollManager::SnapToRow(int32_t y) const {
    // The clamp comes before the search, and the row top is held to vMaximum again after it.
    // Without rows the clamped y itself is the answer.
    y = std::clamp<int32_t>(y, 0, vMaximum);
    if (ScrollRowCount(instance) == 0) return y;
    int32_t row = FindRowAtY(instance, y);
    return row >= 0 ? std::min(ScrollRowY(instance, row), vMaximum) : y;
}

// The new vertical position for a scroll code.
int32_t ScrollManager::VerticalTarget(int code, int position) const {
    // The result may lie outside 0 to vMaximum; OnVScroll clamps it, so the line and page cases
    // can simply add or subtract. A code that moves nothing answers the current position, which
    // OnVScroll sees as a distance of 0.
    LXInstance* in = instance;
    TableData* table = in->tableData;
    const int32_t count = ScrollRowCount(in);
    const int32_t pos = in->vScrollPosition;
    const int32_t area = RowAreaHeight();
    const int32_t first = table != nullptr ? table->firstVisibleRow : -1;
    const int32_t across = std::max<int32_t>(RowsAcrossOf(in), 1);
    // With this flag the line codes are turned into page codes before the switch, so arrows and
    // paging share the same cases.
    if (in->Flag4(lxFlag4ScrollByPage)) {
        if (code == SB_LINEUP) code = SB_PAGEUP;
        if (code == SB_LINEDOWN) code = SB_PAGEDOWN;
    }
    switch (code) {
    case SB_LINEUP:
        // Steps to the top of the row before the first one shown, so a tall or short row is still
        // one step. With no earlier row the fixed step is taken and clamped later.
        if (count > 0 && first > 0) return ScrollRowY(in, first - 1);
        return pos - lineStep;
    case SB_LINEDOWN: {
        // Rows side by side share one top, so the next line starts at least across rows further
        // on. If no such row exists, the fixed step carries the view towards the end of the range.
        int32_t r = first + across;
        if (count > 0 && first >= 0 && r < count) {
            // The first row from r on that starts a new line.
            int32_t next = FindRowAtYBinary(in, ScrollRowY(in, first));
            return next < count ? ScrollRowY(in, next) : pos + lineStep;
        }
        return pos + lineStep;
    }
    case SB_PAGEUP: {
        // At the first row, or without rows, the move is a plain area upwards. Taking the larger
        // of area and line step keeps it from being zero when the area has no height.
        if (count == 0 || first <= 0) return pos - std::max(area, lineStep);
        int32_t row = FindRowAtYBinary(in, pos - area - 1);  // earliest top at most one area above
        // Stepping at least one row above the first one shown guarantees progress. If the row
        // above is 150 pixels tall and the area 100, no earlier top lies within one area, and
        // without this line the view would stay where it is.
        row = std::min(row, first - 1);
        return ScrollRowY(in, row);
    }
    case SB_PAGEDOWN: {
        if (count == 0 || table == nullptr || table->lastVisibleRow < 0) return pos + std::max(area, lineStep);
        // The row after the last visible one becomes the new top, limited to the last row of the
        // report.
        int32_t row = std::min(table->lastVisibleRow + 1, count - 1);
        return ScrollRowY(in, row);
    }
    case SB_THUMBTRACK:
        // Without the tracking style the drag messages answer the current position, so the content
        // moves when the thumb is released.
        if ((in->creationStyle & LXS_THUMBTRACK) == 0) return pos;
        [[fallthrough]];
    case SB_THUMBPOSITION: {
        // The thumb arrives in bar units and must be converted with the same page the bar was set
        // with. For an area of 500 and a maximum of 2,000 the page is 2,000, so bar position 4,000
        // stands for pixel 1,000, which is then moved to the top of its row.
        ScrollBarScale scale = ScaleScrollBar(area, vMaximum, pos);
        return SnapToRow(PixelOfScrollBar(position, vMaximum, scale.page));
    }
    case SB_TOP: return 0;
    case SB_BOTTOM: return vMaximum;
    case kScrollToPixel: return SnapToRow(position);
    default: return pos;
    }
}

void ScrollManager::OnVScroll(HWND, int position, int code) {
    LXInstance* in = instance;
    if (in->window == nullptr || vMaximum <= 0) return;
    // In print preview the position counts within pages and not rows, so the row-based target must
    // not be used. If no preview manager is there, the message is dropped.
    if (in->Flag2(lxFlag2PrintPreview)) {
        if (PreviewManagerOf(in) != nullptr) OnPreviewVScroll(position, code);
        return;
    }
    int32_t target = std::clamp<int32_t>(VerticalTarget(code, position), 0, vMaximum);
    int32_t dy = target - in->vScrollPosition;
    if (dy == 0) return;
    // The window is updated while the old position still stands. ScrollContent then stores the new
    // position and shifts the pixels.
    CurrentReportWorkers().UpdateWindow(in);
    ScrollContent(in->hScrollPosition, target, 0, dy, 1);
}

void ScrollManager::OnHScroll(HWND bar, int position, int code) {
    LXInstance* in = instance;
    if (in->window == nullptr) return;
    // A message from the right pane's bar works on the second set of position, width and maximum.
    // A null bar, as sent for the window's own bar, means the left pane.
    const bool right = bar != nullptr && bar == GetDlgItem(in->window, kRightBarId);
    const int32_t maximum = right ? hMaximum2 : hMaximum;
    const int32_t width = right ? paneWidth2 : paneWidth;
    const int32_t pos = right ? in->hScrollPosition2 : in->hScrollPosition;
    if (maximum <= 0) return;
    const int32_t step = in->hScrollStep > 0 ? in->hScrollStep : 10;
    int32_t dx = 0;
    switch (code) {
    case SB_LINELEFT: dx = -step; break;
    case SB_LINERIGHT: dx = step; break;
    case SB_PAGELEFT: dx = -width; break;
    case SB_PAGERIGHT: dx = width; break;
    case SB_THUMBTRACK:
        // Tracking moves the content live when the style asks for it or in print preview.
        // Otherwise the drag is ignored until the thumb is released.
        if ((in->creationStyle & LXS_THUMBTRACK) == 0 && !in->Flag2(lxFlag2PrintPreview)) return;
        [[fallthrough]];
    case SB_THUMBPOSITION:
        dx = PixelOfScrollBar(position, maximum, ScaleScrollBar(width, maximum, pos).page) - pos;
        break;
    case SB_LEFT: dx = -pos; break;
    case SB_RIGHT: dx = maximum - pos; break;
    case kScrollToPixel: dx = std::clamp<int32_t>(position, 0, maximum) - pos; break;
    default: return;
    }
    // Shortens the distance to what the range allows: at 590 of 600 a step of 25 becomes 10.
    // ScrollContent needs the real distance, since its dx decides whether anything is set or
    // reported.
    dx = std::clamp<int32_t>(pos + dx, 0, maximum) - pos;
    if (dx == 0) return;
    CurrentReportWorkers().UpdateWindow(in);
    ScrollContent(pos + dx, in->vScrollPosition, dx, 0, right ? 2 : 1);
}

// The caller passes positions already clamped, and dx and dy as new less old. They are not checked
// here. OnVScroll, OnHScroll and Move each pass one of the two distances as 0, so one of their
// calls moves one axis and raises at most one of the two host events.
void ScrollManager::ScrollContent(int32_t newH, int32_t newV, int32_t dx, int32_t dy, int pane) {
    LXInstance* in = instance;
    if (pane == 2) {
        in->hScrollPosition2 = newH;
    } else {
        in->hScrollPosition = newH;
    }
    in->vScrollPosition = newV;
    TableData* table = in->tableData;
    // The visible rows are noted before UpdateVisibleRowRange overwrites them; the comparison
    // afterwards decides whether the bands around the rows need drawing again.
    const int32_t firstBefore = table != nullptr ? table->firstVisibleRow : -1;
    const int32_t lastBefore = table != nullptr ? table->lastVisibleRow : -1;
    UpdateVisibleRowRange(in);
    const bool otherRows =
        table != nullptr && (table->firstVisibleRow != firstBefore || table->lastVisibleRow != lastBefore);
    if (in->window != nullptr) {
        if (dx != 0) SetBar(pane == 2 ? kRightBarId : SB_HORZ, pane == 2 ? paneWidth2 : paneWidth,
                            pane == 2 ? hMaximum2 : hMaximum, newH);
        if (dy != 0 && PreviewManagerOf(in) != nullptr) {
            SetPreviewBar();
        } else if (dy != 0) {
            SetBar(SB_VERT, RowAreaHeight(), vMaximum, newV);
        }
        // With redraw off the positions, the bar and the host events are still brought up to date;
        // just the drawing is left out.
        if (!in->Flag2(lxFlag2RedrawOff)) {
            // Rows and columns move under the fixed bands: the detail band
            // area for a vertical move, the pane for a horizontal one. The
            // foreground and background layers stay, so they are drawn again.
            RECT area{0, 0, in->clientWidth, in->clientHeight};
            // Shifting pixels works for a purely vertical move outside preview when no fixed layer
            // lies over or under the rows. The other moves invalidate the whole client area.
            if (dx == 0 && !in->Flag2(lxFlag2PrintPreview) && in->detailBand != nullptr && in->foregroundBand == nullptr &&
                in->backgroundBand == nullptr) {
                area = RECT{in->detailBand->windowLeft, in->detailBand->windowTop, in->detailBand->windowRight,
                            in->detailBand->windowBottom};
                // A positive dy moves the content up, hence the minus sign. The area is both the
                // scrolled part and the clip, so the bands outside it keep their pixels, and
                // SW_INVALIDATE marks the uncovered strip for painting.
                ScrollWindowEx(in->window, 0, -dy, &area, &area, nullptr, nullptr, SW_INVALIDATE);
                // The bands above and below show values of the first and
                // last rows shown (their page, a column): drawn again once
                // other rows are shown.
                if (otherRows) {
                    const RECT above{0, 0, in->clientWidth, area.top};
                    const RECT below{0, area.bottom, in->clientWidth, in->clientHeight};
                    if (above.bottom > 0) InvalidateRect(in->window, &above, FALSE);
                    if (below.top < below.bottom) InvalidateRect(in->window, &below, FALSE);
                }
            } else {
                InvalidateRect(in->window, &area, FALSE);
            }
        }
    }
    // The host is told after positions, rows and bar agree, so a handler that asks for the scroll
    // state reads the new one. The position goes out in report units, with the pane number 1 or 2.
    if (dx != 0 && IsEventEnabled(in, evScrolledHorizontally)) {
        SetEventArgs(in, {PixelsToUnitsX(in, newH), pane == 2 ? 2 : 1});
        NotifyOwner(in, evScrolledHorizontally);
    }
    if (dy != 0 && IsEventEnabled(in, evScrolledVertically)) {
        SetEventArgs(in, {PixelsToUnitsY(in, newV)});
        NotifyOwner(in, evScrolledVertically);
    }
}

bool ScrollManager::HitSplitBar(int x, int y) const {
    LXInstance* in = instance;
    if ((in->creationStyle & LXS_HSPLITSCROLL) == 0 || in->Flag2(lxFlag2PrintPreview)) return false;
    HWND bar = GetDlgItem(in->window, kSplitBarId);
    if (bar == nullptr || !IsWindowVisible(bar)) return false;
    RECT r{};
    GetWindowRect(bar, &r);
    // GetWindowRect answers screen coordinates. The corner is mapped to the client area and the
    // rectangle shifted by the same amount, so that x and y can be compared with it.
    POINT corner{r.left, r.top};
    ScreenToClient(in->window, &corner);
    OffsetRect(&r, corner.x - r.left, corner.y - r.top);
    // The outermost pixels do not count as a hit: for a bar from 200 to 210, x must be 201 to 208.
    return x > r.left && x < r.right - 1 && y > r.top && y < r.bottom - 1;
}

void ScrollManager::TrackSplitBar(int x, bool eraseOnly) {
    LXInstance* in = instance;
    HDC dc = GetDC(in->window);
    if (dc == nullptr) return;
    // In this drawing mode, painting the same rectangle twice gives the old pixels back. The band
    // is therefore removed by drawing it again at splitDrag, and the old one must go before the
    // new one is drawn. The null pen leaves out a border.
    int old = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int gap = SplitBarWidth();
    auto band = [&](int at) { Rectangle(dc, at - 1, 0, at - 1 + gap, in->clientHeight + 1); };
    if (splitDrag >= 0) band(splitDrag);
    splitDrag = -1;
    if (!eraseOnly) {
        // A pointer outside the client area shows the band at 0, the place that stands for no
        // split.
        if (x < 0 || x >= in->clientWidth) x = 0;
        band(x);
        splitDrag = int16_t(x);
    }
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SetROP2(dc, old);
    ReleaseDC(in->window, dc);
}

void ScrollManager::EndSplitDrag(int x) {
    LXInstance* in = instance;
    if (x <= 0) {
        in->hSplitPosition = 0;
        in->hScrollPosition2 = 0;
        in->SetFlag3(lxOption3SplitActive, false);
    } else if (x < in->clientWidth) {
        bool wasSplit = in->hSplitPosition > 0;
        in->hSplitPosition = x - 1;
        // A new split opens the right pane on what was already shown there. With the left pane
        // scrolled to 100, a drop at 201 and a gap of 10, the pane begins at pixel 210 of the
        // window and so at 100 + 200 + 10 = 310 of the report. UpdateHorizontal later clamps this
        // to the pane's maximum. Moving an existing split keeps the right pane's position.
        if (!wasSplit && x > 1) in->hScrollPosition2 = in->hScrollPosition + x - 1 + SplitBarWidth();
        in->SetFlag3(lxOption3SplitActive, true);
    } else {
        in->hSplitPosition = 0;
    }
    ReportWorkers& workers = CurrentReportWorkers();
    // The scroll bars come first, because they set the pane widths and clamp both positions for
    // the new split before the bands are laid out and the window is repainted.
    UpdateScrollBars();
    workers.LayoutBands(in, in->clientWidth, in->clientHeight);
    UpdateVisibleRowRange(in);
    InvalidateRect(in->window, nullptr, TRUE);
}
