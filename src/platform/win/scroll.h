// Scroll bars: the window's own bars (SB_HORZ, SB_VERT; shown by WS_HSCROLL
// and WS_VSCROLL, which take their width off the client area) and "SCROLLBAR"
// child controls (SB_CTL), which send WM_HSCROLL / WM_VSCROLL to their parent
// with lParam = the control, when clicked.
//
// A window bar hides itself when its range becomes empty (max <= min, or a
// page larger than the range), unless SIF_DISABLENOSCROLL keeps it shown and
// disabled; showing or hiding a bar resizes the client area (WM_SIZE).
#pragma once

#include "platform/win/types.h"
#include "platform/win/winconst.h"

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// Sets the track position a window bar or control reports while its thumb is
// dragged (SIF_TRACKPOS); for tests that simulate thumb tracking.
BOOL lvSetScrollTrackPos(HWND hwnd, int bar, int trackPos);
