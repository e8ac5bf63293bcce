// The view command's mapping from GTK's events to the messages of the
// library's window system: pure functions of the event, usable without a
// display.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <gdk/gdk.h>

namespace lvcli {

// One window-system message with its parameters, as lvViewInput takes it.
struct ViewMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const ViewMessage&) const = default;
};

// The messages a pointer, wheel, key, focus or leave event stands for;
// none for the events the view does not take (double-click events, which
// the window system makes itself, extra buttons, keys without a virtual
// key). A key press maps as MapKeyPress(key, false).
std::vector<ViewMessage> MapGdkEvent(const GdkEvent& event);

// A key press after the input method saw it: while it composes (it took the
// key and committed nothing) the key goes as the "processed by the input
// method" key; otherwise the key down and, for keys that type a control
// character (Backspace, Tab, Enter, Escape, Ctrl+letter) or an Alt
// accelerator, that character. Printable text comes from the input method
// (MapCommittedText), never from here.
std::vector<ViewMessage> MapKeyPress(const GdkEventKey& key, bool composing);

// Text the input method committed (UTF-8): one WM_CHAR per UTF-16 unit.
std::vector<ViewMessage> MapCommittedText(std::string_view utf8);

// The virtual key of a key value (0 when it has none).
int VirtualKeyOf(guint keyval);

// The name of the desktop's cursor for a window-system cursor id (32512
// arrow, 32513 text beam, ...); "default" for ids it does not know.
const char* CursorNameOf(int cursorId);

}  // namespace lvcli
