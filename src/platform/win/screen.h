// The window system's screen as a desktop shell shows it: a window drawn
// whole (its client pixels, the frame parts the window system draws itself,
// its visible children and the popups it owns) and the parts of the screen
// whose pixels changed since the shell last looked.
//
// Changes are gathered only while tracking is on: the area of each paint
// (EndPaint), of each window DC released, of pixels moved by ScrollWindowEx,
// of windows that moved, changed size, showed, hid or went, and of scroll
// bars whose state changed.
#pragma once

#include <vector>

#include "platform/win/types.h"

typedef struct _cairo cairo_t;

// Starts (or stops and forgets) gathering the changed parts of the screen.
void lvTrackScreenDamage(bool on);
// The rectangles (screen coordinates) that changed since the last call,
// and none from then on until something changes again.
std::vector<RECT> lvTakeScreenDamage();

// Draws hwnd as the screen shows it with the top left corner of its window
// rectangle at the origin of cr: window scroll bars and the size box in
// the classic look, the client area's pixels, then every visible child
// (scroll-bar controls drawn as bars) and, over them, the visible popups
// the window owns (not those with a caption, such as dialogs: the desktop
// shows them as windows of their own), at their places relative to it. Parts never painted are
// left as they are in cr. Without popups: the window alone, for a shell
// that shows its popups as windows of their own (lvShownPopups).
void lvDrawWindowTree(HWND hwnd, cairo_t* cr, bool withPopups = true);
// The visible popups without a caption that the window owns (itself, or
// through its children and their popups), lowest in the z-order first:
// what lvDrawWindowTree draws over the window.
std::vector<HWND> lvShownPopups(HWND hwnd);
