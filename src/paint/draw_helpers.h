// Small drawing routines of the report window (dotted separator lines, grid
// lines, the focus frame) and wrappers of window-system calls that record
// the last error of the call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

struct LXInstance;

// The last error of the wrapped calls: 0 and no message after a success.
struct Win32ErrorHolder {
    DWORD lastError = 0;
    std::u16string message;  // empty after a success
    void Record(bool ok);
};

void DrawDottedLine(LXInstance* instance, HDC dc, int x1, int y1, int x2, int y2);
// A solid one-pixel line, or with usePrinterEscape the printer's pattern
// rectangle escape.
void DrawGridLine(LXInstance* instance, HDC dc, int x1, int y1, int x2, int y2, COLORREF color,
                  bool usePrinterEscape);
// The focus frame; nothing while printing or previewing, in a read-only
// report or in the hidden copy made for a metafile picture.
void DrawFocusFrame(LXInstance* instance, HDC dc, const RECT& rect);

// DrawTextExW on a private copy of the text, tabs expanded at a tab length
// of 1; a result of 0 or less counts as a failure.
int DrawTextChecked(Win32ErrorHolder* holder, HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
BOOL InvalidateRectChecked(Win32ErrorHolder* holder, HWND window, const RECT* rect, BOOL erase);
HCURSOR LoadCursorChecked(Win32ErrorHolder* holder, HINSTANCE module, LPCWSTR name);
