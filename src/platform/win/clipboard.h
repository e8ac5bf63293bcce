// The clipboard of the in-process window system: one Unicode text
// (CF_UNICODETEXT) and one bitmap (CF_BITMAP), shared by every report of
// the process. A desktop shell may carry the text to the system's
// clipboard.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/types.h"

// Replaces the clipboard's text; false when memory ran out.
bool shClipboardSetText(std::u16string_view text);
// The clipboard's text; false (and *text empty) when it holds none.
bool shClipboardGetText(std::u16string* text);
// Empties the clipboard.
void shClipboardClear();

// The window-handle form: a window opens the clipboard (FALSE while another
// window holds it open), empties it, places data and closes it. Placed data
// belongs to the clipboard from then on (a bitmap is deleted when it is
// replaced or emptied).
constexpr UINT CF_BITMAP = 2, CF_UNICODETEXT = 13;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The data of a format placed while the clipboard is open (null when it is
// not open by the caller, or for a format other than CF_BITMAP).
HANDLE SetClipboardData(UINT format, HANDLE data);
// The bitmap on the clipboard; null without one or for another format.
HANDLE GetClipboardData(UINT format);

// Formats registered by name: the same name (compared without case) always
// gives the same id, from 0xC000 up; 0 for a null or empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
