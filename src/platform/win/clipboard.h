// The clipboard of the in-process window system: one Unicode text
// (CF_UNICODETEXT), shared by every report of the process. A desktop shell
// may carry it to the system's clipboard.
#pragma once

#include <string>
#include <string_view>

// Replaces the clipboard's text; false when memory ran out.
bool shClipboardSetText(std::u16string_view text);
// The clipboard's text; false (and *text empty) when it holds none.
bool shClipboardGetText(std::u16string* text);
// Empties the clipboard.
void shClipboardClear();
