// ScrollManager: the report window's scroll service object, made with the
// report root's run-time objects when a window is created. It keeps the
// scroll ranges of the laid-out rows and of the report width, sets the
// window's scroll bars (or the split-pane bar children), answers
// WM_HSCROLL and WM_VSCROLL, moves the window content, drags the split
// bar, and makes every move of the current row and column
// (scroll_move.cpp): keys, move messages and the host's navigation.
//
// Positions are pixels of the laid-out report; every scroll bar runs from
// 0 to 10,000 with a page proportional to the visible part.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;
struct PageRecord;

// The bar range every scroll bar of a report window uses.
constexpr int kScrollBarRange = 10000;
// SB_ code of the engine's own: scroll to the absolute pixel position.
constexpr int kScrollToPixel = 1000;

// The page and thumb position of a bar for a visible extent, the largest
// scroll position and the position: page = 10,000 x visible / (visible +
// maximum); position = (10,000 - page) x position / maximum, kept inside
// 0 .. 10,000 - page.
struct ScrollBarScale {
    int page;
    int position;
};
ScrollBarScale ScaleScrollBar(int64_t visible, int64_t maximum, int64_t position);
// The pixel position a thumb at a bar position stands for: ceiling(bar x
// maximum / (10,000 - page)).
int32_t PixelOfScrollBar(int bar, int64_t maximum, int page);

class ScrollManager;
// The report's scroll manager (null without a root or before the window's
// run time is made).
ScrollManager* ScrollManagerOf(const LXInstance* instance);

class ScrollManager {
public:
    explicit ScrollManager(LXInstance* owner) : instance(owner) {}
    ScrollManager(const ScrollManager&) = delete;
    ScrollManager& operator=(const ScrollManager&) = delete;

    // Ranges, positions, pane widths and the split-pane children after a
    // layout, resize or row change.
    void UpdateScrollBars();
    // WM_HSCROLL and WM_VSCROLL (codes SB_ 0-8 and kScrollToPixel).
    void OnHScroll(HWND bar, int position, int code);
    void OnVScroll(HWND bar, int position, int code);
    // Moves the content to the new positions (pane 1 left, 2 right) and
    // tells the host (0x90d, 0x90e).
    void ScrollContent(int32_t newH, int32_t newV, int32_t dx, int32_t dy, int pane);
    // The split bar: hit, rubber band while dragged, drop, paint.
    bool HitSplitBar(int x, int y) const;
    void TrackSplitBar(int x, bool eraseOnly);
    void EndSplitDrag(int x);

    // ---- Moves (scroll_move.cpp) ----
    // A move action 1-18: 0 made, not needed or refused by the edit check;
    // 1 at an edge or without rows.
    int Move(int action, int argument);
    // Messages 1315-1319, 1324-1327 and 1348: the first visible row after
    // the move, 1-based (0 without rows).
    int OnMoveMessage(UINT message, int argument);
    // A navigation key with the Shift, Ctrl and Alt states: 1 when Tab or
    // Shift+Tab left the report, else 0.
    LRESULT OnNavigationKey(WPARAM key, bool shift, bool ctrl, bool alt);
    // The first visible row, 1-based (0 when none).
    int FirstVisibleRow() const;

    // ---- Print preview pages (scroll_preview.cpp) ----
    // A move action in print preview: rows scroll the sheet a line, pages
    // and the first and last rows turn the previewed page, a row shows the
    // page that holds it. 0 when made, 1 at the first or last page.
    int ScrollPreview(int action, int argument);
    // The page table entry whose rows hold row (0-based); null when none.
    const PageRecord* FindPreviewPage(int32_t row) const;
    // The line of preview pages a page (1-based) is on, at least 1.
    int32_t PreviewLine(int32_t page) const;
    // Preview sheets side by side (1 outside preview).
    int32_t PagesAcross() const;
    // The previewed page (1-based; a sheet of newspaper columns counts
    // once) and the number of pages; 0 outside preview.
    int32_t PreviewPage() const;
    int32_t PreviewPageCount() const;

    // Detail row height in pixels and the row-area height.
    int32_t DetailRowHeight() const;
    int32_t RowAreaHeight() const;

    LXInstance* instance;
    int32_t vMaximum = 0;    // largest vertical position
    int32_t lineStep = 10;   // vertical line step
    int32_t hMaximum = 0;    // largest horizontal position of the left pane
    int32_t hMaximum2 = 0;   // ... of the right pane
    int32_t paneWidth = 0;   // left pane (the whole width without a split)
    int32_t paneWidth2 = 0;  // right pane
    int32_t reportWidth = 0;
    int16_t splitDrag = -1;  // x of the rubber band, -1 when none
    bool vRangeSet = false;
    bool hRangeSet = false;
    bool updating = false;       // an update is running
    bool rowMoveRunning = false; // a row or page move is running
    bool rowEventRunning = false;
    HWND thumbTip = nullptr;   // the page shown while the thumb is dragged in preview

private:
    bool UpdateRowRanges();  // true when the client area changed
    // Sets the vertical range (0: none) and the bar; true when the client
    // area changed because the bar appeared or went.
    bool SetVerticalRange(int32_t maximum, int32_t visible, int64_t barPosition);
    void UpdateHorizontal();
    void SetBar(int which, int32_t visible, int32_t maximum, int32_t position);
    int32_t VerticalTarget(int code, int position) const;
    int32_t SnapToRow(int32_t y) const;
    DWORD WindowStyle() const;
    // Print preview: the vertical range over the pages, WM_VSCROLL within
    // the page and across pages, the page shown, the bar and the thumb tip.
    bool UpdatePreviewRanges();
    void OnPreviewVScroll(int position, int code);
    bool ShowPreviewPage(int32_t page);
    int32_t PreviewVisibleHeight() const;
    void SetPreviewBar();
    void ShowThumbTip(int32_t page);
};
