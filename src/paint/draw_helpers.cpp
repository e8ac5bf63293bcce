/*
 * Draws the report's separator lines, grid lines and focus frame, and wraps three window-system
 * calls so that their outcome is kept in a Win32ErrorHolder. The drawing routines put back the
 * device context objects and colours they change, and delete a pen, brush or bitmap they made
 * after use. The wrappers accept a null holder, and otherwise record the result straight after the
 * call, because a later system call could replace the thread's last error.
 */
#include "paint/draw_helpers.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/instance.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

void Win32ErrorHolder::Record(bool ok) {
    if (ok) {
        lastError = 0;
        message.clear();
        return;
    }
    // The code is read before anything else is called. Error 5, for example, gives the text
    // "Window system error 5."
    lastError = GetLastError();
    char text[64];
    std::snprintf(text, sizeof text, "Window system error %u.", unsigned(lastError));
    message.assign(text, text + std::char_traits<char>::length(text));
    if (message.size() > 500) message.resize(500);
}

namespace {

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;

// The 8 x 8 monochrome dot patterns: alternating pixels along a row for a
// horizontal line, alternating rows for a vertical one (word-aligned rows).
HBITMAP DotPattern(bool horizontal) {
    // CreateBitmap expects each scan line padded to 16 bits, hence one uint16_t for eight pixels,
    // which sit in its low byte. 0xAA and 0x55 are shifted by one pixel, so a horizontal line gets
    // alternating dots on whichever pattern row it falls.
    uint16_t rows[8];
    for (int i = 0; i < 8; ++i) rows[i] = horizontal ? (i % 2 ? 0x55 : 0xAA) : (i % 2 ? 0x00 : 0xFF);
    return CreateBitmap(8, 8, 1, 1, rows);
}

bool Printing(const LXInstance* in) { return in->Flag2(lxFlag2Printing); }

}  // namespace

void DrawDottedLine(LXInstance* instance, HDC dc, int x1, int y1, int x2, int y2) {
    if (instance == nullptr || dc == nullptr) return;
    COLORREF window = GetSysColor(COLOR_WINDOW);
    // Dots are black unless the window colour itself is black, where they would vanish.
    COLORREF dot = window != kBlack ? kBlack : kWhite;
    // On a printer the line is solid, drawn with a stock pen that needs no deletion.
    if (Printing(instance)) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(dot == kBlack ? BLACK_PEN : WHITE_PEN));
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        SelectObject(dc, old);
        return;
    }
    bool horizontal = y1 == y2;
    HBITMAP pattern = DotPattern(horizontal);
    HBRUSH brush = pattern != nullptr ? CreatePatternBrush(pattern) : nullptr;
    if (brush != nullptr) {
        // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
        // background colour, so these two calls choose the dots and the gaps.
        COLORREF oldText = SetTextColor(dc, dot);
        COLORREF oldBack = SetBkColor(dc, window);
        // FillRect leaves out the right and bottom edges, so 1 is added to include the end point,
        // and the ends may come in either order. From x 10 to x 4 at y 7 the rectangle is {4, 7,
        // 11, 8}. A line that is not horizontal is drawn as vertical at x1, and x2 is ignored.
        RECT rc = horizontal ? RECT{x1 < x2 ? x1 : x2, y1, (x1 < x2 ? x2 : x1) + 1, y1 + 1}
                             : RECT{x1, y1 < y2 ? y1 : y2, x1 + 1, (y1 < y2 ? y2 : y1) + 1};
        FillRect(dc, &rc, brush);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
        DeleteObject(brush);
    }
    if (pattern != nullptr) DeleteObject(pattern);
}

void DrawGridLine(LXInstance*, HDC dc, int x1, int y1, int x2, int y2, COLORREF color, bool usePrinterEscape) {
    if (dc == nullptr) return;
    if (!usePrinterEscape) {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        // The pen must leave the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
        return;
    }
    // The pattern rectangle record: position, size (a horizontal or
    // vertical line is one unit thick), style 0, pattern 0.
    int32_t width = x2 - x1, height = y2 - y1;
    // A line from (10, 20) to (110, 20) gives width 100 and height 0, which becomes 1. The colour
    // argument plays no part on this path.
    if (height == 0) height = 1;
    if (width == 0) width = 1;
    int32_t fields[5] = {x1, y1, width, height, 0};
    char record[20];
    // Four 32-bit values are written low byte first, whatever the padding or byte order of the
    // build: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) record[i * 4 + b] = char((uint32_t(fields[i]) >> (8 * b)) & 0xFF);
    record[16] = record[17] = record[18] = record[19] = 0;  // style and pattern
    Escape(dc, DRAWPATTERNRECT, int(sizeof record), record, nullptr);
}

void DrawFocusFrame(LXInstance* instance, HDC dc, const RECT& rect) {
    if (instance == nullptr || dc == nullptr) return;
    if (Printing(instance) || instance->Flag2(lxFlag2PrintPreview) || instance->Flag2(lxFlag2ReadOnly) ||
        instance->Flag3(lxFlag3MetafileCopy))
        return;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    COLORREF oldBack = SetBkColor(dc, kWhite);
    COLORREF oldText = SetTextColor(dc, kBlack);
    int oldMode = SetBkMode(dc, OPAQUE);
    // DrawFocusRect combines with the pixels by XOR, so drawing the same rectangle a second time
    // removes the frame.
    DrawFocusRect(dc, &rect);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

int DrawTextChecked(Win32ErrorHolder* holder, HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
    // A negative count means the text runs to its terminator, and a null text counts as empty. A
    // count of 0 or more is trusted, so that many characters must be readable. The extra element
    // keeps the copy terminated and its pointer valid even for length 0.
    size_t n = text == nullptr ? 0 : count >= 0 ? size_t(count) : std::char_traits<char16_t>::length(text);
    std::vector<char16_t> copy(n + 1, 0);
    for (size_t i = 0; i < n; ++i) copy[i] = text[i];
    DRAWTEXTPARAMS params{};
    params.cbSize = sizeof params;
    params.iTabLength = 1;
    int result = DrawTextExW(dc, reinterpret_cast<LPWSTR>(copy.data()), int(n), rect,
                             format | DT_EXPANDTABS, &params);
    if (holder != nullptr) holder->Record(result > 0);
    return result;
}

BOOL InvalidateRectChecked(Win32ErrorHolder* holder, HWND window, const RECT* rect, BOOL erase) {
    BOOL ok = InvalidateRect(window, rect, erase);
    if (holder != nullptr) holder->Record(ok != FALSE);
    return ok;
}

HCURSOR LoadCursorChecked(Win32ErrorHolder* holder, HINSTANCE module, LPCWSTR name) {
    HCURSOR cursor = LoadCursorW(module, name);
    if (holder != nullptr) holder->Record(cursor != nullptr);
    return cursor;
}
