// Basic types of the in-process window system and its device contexts.
// Handles are opaque pointers; the numeric values of messages, styles and
// flags are those the engine's callers expect.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;
using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Distinct struct types keep the handles apart: the compiler refuses an HPEN where an HBRUSH is
// wanted. HGDIOBJ and HANDLE are void pointers and take any of them.
struct HWND__;
struct HDC__;
struct HINSTANCE__;
struct HMENU__;
struct HICON__;
struct HPEN__;
struct HBRUSH__;
struct HFONT__;
struct HBITMAP__;
struct HRGN__;
using HWND = HWND__*;
using HDC = HDC__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE__*;
using HMENU = HMENU__*;
using HICON = HICON__*;
using HCURSOR = HICON__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HGDIOBJ = void*;
using HANDLE = void*;

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// The right and bottom edges lie just outside, so the width is right - left: {0, 0, 10, 5} covers
// x from 0 to 9 and y from 0 to 4.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// The shift is done on an unsigned DWORD because hi may have its top bit set: MAKELONG(1, 0x8000)
// is 0x80000001, a negative LONG, from which HIWORD still gets 0x8000 back.
constexpr LONG MAKELONG(WORD lo, WORD hi) { return LONG(DWORD(lo) | (DWORD(hi) << 16)); }
// Red is in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x563412.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
