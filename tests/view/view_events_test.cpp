// The view command's event mapping: GTK events built by hand (no display)
// against the window-system messages they stand for.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/winconst.h"
#include "view_events.h"

using lvcli::MapCommittedText;
using lvcli::MapGdkEvent;
using lvcli::MapKeyPress;
using lvcli::ViewMessage;

namespace {

// GdkEvent is a union, so the type is set through the same member as the other fields. GDK reports
// state as it stood just before the event: a press does not have its own button in it yet, a
// release still has it, and the table's rows pass it that way.
GdkEvent Button(GdkEventType type, guint button, double x, double y, guint state = 0) {
    GdkEvent e{};
    e.button.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.state = state;
    return e;
}

GdkEvent Motion(double x, double y, guint state) {
    GdkEvent e{};
    e.motion.type = GDK_MOTION_NOTIFY;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

// The plain directions stand for one whole notch and pass zero deltas; dx and dy carry the
// distance for GDK_SCROLL_SMOOTH. The pointer is fixed at (30, 40), so every wheel row expects
// At(30, 40).
GdkEvent Scroll(GdkScrollDirection direction, double dx, double dy, guint state = 0) {
    GdkEvent e{};
    e.scroll.type = GDK_SCROLL;
    e.scroll.direction = direction;
    e.scroll.delta_x = dx;
    e.scroll.delta_y = dy;
    e.scroll.x = 30;
    e.scroll.y = 40;
    e.scroll.state = state;
    return e;
}

// The hardware keycode is 8 above the scan code: the row with 56 expects 48 in the bits from 16
// up. Rows that leave it at 0 expect scan code 0.
GdkEvent Key(GdkEventType type, guint keyval, guint state = 0, guint16 keycode = 0) {
    GdkEvent e{};
    e.key.type = type;
    e.key.keyval = keyval;
    e.key.state = state;
    e.key.hardware_keycode = keycode;
    return e;
}

// Each coordinate goes through int16_t so that a negative one keeps its sign within its 16-bit
// word: At(-4, 2) has 0xFFFC in the low word and 2 in the high word.
constexpr intptr_t At(int x, int y) { return MAKELPARAM(WORD(int16_t(x)), WORD(int16_t(y))); }
// The keys take the low word and the signed distance the high word, where -120 is stored as
// 0xFF88.
constexpr uintptr_t Wheel(uintptr_t keys, int delta) { return MAKEWPARAM(WORD(keys), WORD(int16_t(delta))); }
constexpr intptr_t kKeyDown = 1;                                  // repeat count 1
// The step through int32_t sign-extends, so with a 64-bit intptr_t this is 0xFFFFFFFFC0000001.
// Show prints the full width, so a mapping that leaves the upper half zero does not match.
constexpr intptr_t kKeyUp = intptr_t(int32_t(0xC0000001u));       // previous state and transition bits
// Repeat count 1 with bit 24, the extended-key flag that arrows, paging keys and the keypad's
// Enter carry.
constexpr intptr_t kExtended = 1 | (1 << 24);
// Bit 29 says that Alt is held. Ctrl+Alt+e keeps it in its data although its message is the plain
// WM_KEYDOWN.
constexpr intptr_t kAlt = 1 | (1 << 29);

struct Case {
    const char* what;
    GdkEvent event;
    // The messages in the order they must come; an empty list means the event maps to nothing.
    std::vector<ViewMessage> expected;
};

// Comparing text instead of the structs makes a failed row print its messages in hex, and still
// checks their number and order.
std::string Show(const std::vector<ViewMessage>& ms) {
    std::string out;
    for (const ViewMessage& m : ms) {
        // The longest entry, with a 32-bit message and two 64-bit values, takes 53 characters, so
        // 96 leaves room.
        char buf[96];
        std::snprintf(buf, sizeof buf, "{0x%x, 0x%llx, 0x%llx} ", m.message, (unsigned long long)m.wParam,
                      (unsigned long long)m.lParam);
        out += buf;
    }
    return out;
}

}  // namespace

// Wheel distances are notches times 120, and GDK's vertical axis points the other way: a smooth dy
// of 1/3 gives -40 and -2 gives 240, while a dx of 0.5 keeps its sign and gives 60. When both axes
// move, the vertical message comes first.
TEST(ViewEvents, EventTable) {
    // A plain letter expects no WM_CHAR, because typed text comes through MapCommittedText. Keys
    // that type a control character get theirs here, such as 0x03 for Ctrl+C, and Alt+letter gets
    // a WM_SYSCHAR in lower case, even for GDK_KEY_N with Shift.
    const Case cases[] = {
        {"left press adds its button to the keys", Button(GDK_BUTTON_PRESS, 1, 10.7, 20.2),
         {{WM_LBUTTONDOWN, MK_LBUTTON, At(10, 20)}}},
        {"right press with Shift", Button(GDK_BUTTON_PRESS, 3, 5, 6, GDK_SHIFT_MASK),
         {{WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, At(5, 6)}}},
        {"middle press with Ctrl", Button(GDK_BUTTON_PRESS, 2, 1, 2, GDK_CONTROL_MASK),
         {{WM_MBUTTONDOWN, MK_MBUTTON | MK_CONTROL, At(1, 2)}}},
        {"left release drops its button", Button(GDK_BUTTON_RELEASE, 1, 10, 20, GDK_BUTTON1_MASK),
         {{WM_LBUTTONUP, 0, At(10, 20)}}},
        {"release of one button keeps the other",
         Button(GDK_BUTTON_RELEASE, 3, 4, 4, GDK_BUTTON1_MASK | GDK_BUTTON3_MASK),
         {{WM_RBUTTONUP, MK_LBUTTON, At(4, 4)}}},
        {"double-click events are the window system's to make", Button(GDK_2BUTTON_PRESS, 1, 10, 20), {}},
        {"extra buttons are not the view's", Button(GDK_BUTTON_PRESS, 8, 10, 20), {}},
        {"motion while dragging", Motion(300.5, 7.9, GDK_BUTTON1_MASK), {{WM_MOUSEMOVE, MK_LBUTTON, At(300, 7)}}},
        {"motion left of the view keeps its sign", Motion(-3.5, 2, 0), {{WM_MOUSEMOVE, 0, At(-4, 2)}}},
        {"wheel up is one notch forward", Scroll(GDK_SCROLL_UP, 0, 0), {{WM_MOUSEWHEEL, Wheel(0, 120), At(30, 40)}}},
        {"wheel down with Ctrl (zoom)", Scroll(GDK_SCROLL_DOWN, 0, 0, GDK_CONTROL_MASK),
         {{WM_MOUSEWHEEL, Wheel(MK_CONTROL, -120), At(30, 40)}}},
        {"wheel right", Scroll(GDK_SCROLL_RIGHT, 0, 0), {{WM_MOUSEHWHEEL, Wheel(0, 120), At(30, 40)}}},
        {"wheel left", Scroll(GDK_SCROLL_LEFT, 0, 0), {{WM_MOUSEHWHEEL, Wheel(0, -120), At(30, 40)}}},
        {"smooth scroll down by a third of a notch", Scroll(GDK_SCROLL_SMOOTH, 0, 1.0 / 3),
         {{WM_MOUSEWHEEL, Wheel(0, -40), At(30, 40)}}},
        {"smooth scroll both ways", Scroll(GDK_SCROLL_SMOOTH, 0.5, -2),
         {{WM_MOUSEWHEEL, Wheel(0, 240), At(30, 40)}, {WM_MOUSEHWHEEL, Wheel(0, 60), At(30, 40)}}},
        {"a letter goes down as its upper-case key", Key(GDK_KEY_PRESS, GDK_KEY_a), {{WM_KEYDOWN, 'A', kKeyDown}}},
        {"the scan code rides in the data", Key(GDK_KEY_PRESS, GDK_KEY_b, 0, 56),
         {{WM_KEYDOWN, 'B', kKeyDown | (48 << 16)}}},
        {"a shifted digit is its digit key", Key(GDK_KEY_PRESS, GDK_KEY_exclam, GDK_SHIFT_MASK),
         {{WM_KEYDOWN, '1', kKeyDown}}},
        {"keypad decimal", Key(GDK_KEY_PRESS, GDK_KEY_KP_Decimal), {{WM_KEYDOWN, VK_DECIMAL, kKeyDown}}},
        {"keypad digit", Key(GDK_KEY_PRESS, GDK_KEY_KP_7), {{WM_KEYDOWN, VK_NUMPAD0 + 7, kKeyDown}}},
        {"arrow keys are extended", Key(GDK_KEY_PRESS, GDK_KEY_Down), {{WM_KEYDOWN, VK_DOWN, kExtended}}},
        {"page down", Key(GDK_KEY_PRESS, GDK_KEY_Page_Down), {{WM_KEYDOWN, VK_NEXT, kExtended}}},
        {"F10 is a system key", Key(GDK_KEY_PRESS, GDK_KEY_F10), {{WM_SYSKEYDOWN, VK_F10, kKeyDown}}},
        {"Backspace types its control character", Key(GDK_KEY_PRESS, GDK_KEY_BackSpace),
         {{WM_KEYDOWN, VK_BACK, kKeyDown}, {WM_CHAR, 0x08, kKeyDown}}},
        {"Tab types a tab", Key(GDK_KEY_PRESS, GDK_KEY_Tab),
         {{WM_KEYDOWN, VK_TAB, kKeyDown}, {WM_CHAR, '\t', kKeyDown}}},
        {"Shift+Tab is Tab with Shift held", Key(GDK_KEY_PRESS, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK),
         {{WM_KEYDOWN, VK_TAB, kKeyDown}, {WM_CHAR, '\t', kKeyDown}}},
        {"Ctrl+Tab types nothing", Key(GDK_KEY_PRESS, GDK_KEY_Tab, GDK_CONTROL_MASK),
         {{WM_KEYDOWN, VK_TAB, kKeyDown}}},
        {"Enter", Key(GDK_KEY_PRESS, GDK_KEY_Return), {{WM_KEYDOWN, VK_RETURN, kKeyDown}, {WM_CHAR, '\r', kKeyDown}}},
        {"keypad Enter is extended", Key(GDK_KEY_PRESS, GDK_KEY_KP_Enter),
         {{WM_KEYDOWN, VK_RETURN, kExtended}, {WM_CHAR, '\r', kExtended}}},
        {"Escape", Key(GDK_KEY_PRESS, GDK_KEY_Escape), {{WM_KEYDOWN, VK_ESCAPE, kKeyDown}, {WM_CHAR, 0x1B, kKeyDown}}},
        {"Ctrl+C types its control character", Key(GDK_KEY_PRESS, GDK_KEY_c, GDK_CONTROL_MASK),
         {{WM_KEYDOWN, 'C', kKeyDown}, {WM_CHAR, 0x03, kKeyDown}}},
        {"Alt+n is a system key with its accelerator", Key(GDK_KEY_PRESS, GDK_KEY_N, GDK_MOD1_MASK | GDK_SHIFT_MASK),
         {{WM_SYSKEYDOWN, 'N', kAlt}, {WM_SYSCHAR, 'n', kAlt}}},
        {"the Alt key itself", Key(GDK_KEY_PRESS, GDK_KEY_Alt_L), {{WM_SYSKEYDOWN, VK_MENU, kKeyDown}}},
        {"Ctrl+Alt is no system key", Key(GDK_KEY_PRESS, GDK_KEY_e, GDK_MOD1_MASK | GDK_CONTROL_MASK),
         {{WM_KEYDOWN, 'E', kAlt}}},
        {"Shift", Key(GDK_KEY_PRESS, GDK_KEY_Shift_R), {{WM_KEYDOWN, VK_SHIFT, kKeyDown}}},
        {"a key without a virtual key", Key(GDK_KEY_PRESS, GDK_KEY_Cyrillic_a), {}},
        {"key up", Key(GDK_KEY_RELEASE, GDK_KEY_a), {{WM_KEYUP, 'A', kKeyUp}}},
        {"Alt key up", Key(GDK_KEY_RELEASE, GDK_KEY_Alt_L, GDK_MOD1_MASK),
         {{WM_SYSKEYUP, VK_MENU, kKeyUp | (1 << 29)}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(MapGdkEvent(c.event)), Show(c.expected)) << c.what;
}

TEST(ViewEvents, FocusAndLeave) {
    GdkEvent in{};
    in.focus_change.type = GDK_FOCUS_CHANGE;
    in.focus_change.in = 1;
    EXPECT_EQ(MapGdkEvent(in), (std::vector<ViewMessage>{{WM_SETFOCUS, 0, 0}}));
    in.focus_change.in = 0;
    EXPECT_EQ(MapGdkEvent(in), (std::vector<ViewMessage>{{WM_KILLFOCUS, 0, 0}}));

    GdkEvent leave{};
    leave.crossing.type = GDK_LEAVE_NOTIFY;
    leave.crossing.mode = GDK_CROSSING_NORMAL;
    leave.crossing.detail = GDK_NOTIFY_ANCESTOR;
    EXPECT_EQ(MapGdkEvent(leave), (std::vector<ViewMessage>{{WM_MOUSELEAVE, 0, 0}}));
    leave.crossing.mode = GDK_CROSSING_GRAB;  // a grab moves no pointer
    EXPECT_TRUE(MapGdkEvent(leave).empty());
    // The mode goes back to normal so that the detail alone decides the next check.
    leave.crossing.mode = GDK_CROSSING_NORMAL;
    // The pointer went into a child window and so is still within the view, which must not see it
    // as leaving.
    leave.crossing.detail = GDK_NOTIFY_INFERIOR;
    EXPECT_TRUE(MapGdkEvent(leave).empty());
}

TEST(ViewEvents, KeysTheInputMethodTook) {
    // One event serves both calls, so only the flag makes the difference: while composing, 0xE5
    // (VK_PROCESSKEY) stands in place of 'A', with the same key data.
    GdkEvent a = Key(GDK_KEY_PRESS, GDK_KEY_a);
    // Composing: the key is the input method's; the text comes later.
    EXPECT_EQ(MapKeyPress(a.key, true), (std::vector<ViewMessage>{{WM_KEYDOWN, 0xE5, kKeyDown}}));
    // Committed at once: the key goes down, and no character is made of it.
    EXPECT_EQ(MapKeyPress(a.key, false), (std::vector<ViewMessage>{{WM_KEYDOWN, 'A', kKeyDown}}));
}

TEST(ViewEvents, CommittedTextIsUtf16Units) {
    // Each UTF-16 unit gets its own WM_CHAR, so four characters make five messages: U+1F600 lies
    // above 0xFFFF and splits into 0xD83D and 0xDE00.
    std::vector<ViewMessage> ms = MapCommittedText("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");  // a é 日 😀
    std::vector<uintptr_t> units;
    for (const ViewMessage& m : ms) {
        EXPECT_EQ(m.message, uint32_t(WM_CHAR));
        units.push_back(m.wParam);
    }
    EXPECT_EQ(units, (std::vector<uintptr_t>{u'a', 0xE9, 0x65E5, 0xD83D, 0xDE00}));
    // A broken sequence types the replacement character and goes on.
    ms = MapCommittedText("x\xC3y");
    // 0xC3 opens a two-byte sequence, but 'y' cannot continue it. The lone byte becomes U+FFFD and
    // 'y' is read afresh, not swallowed, which makes three messages. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(ms.size(), 3u);
    EXPECT_EQ(ms[1].wParam, 0xFFFDu);
    EXPECT_EQ(ms[2].wParam, uintptr_t(u'y'));
}

TEST(ViewEvents, CursorNames) {
    // The last two rows are ids with no cursor of their own, which fall back to "default".
    const std::pair<int, const char*> cases[] = {{32512, "default"}, {32513, "text"},      {32514, "wait"},
                                                 {32644, "ew-resize"}, {32645, "ns-resize"}, {32649, "pointer"},
                                                 {0, "default"},       {12345, "default"}};
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char* would compare addresses.
    for (auto [id, name] : cases) EXPECT_STREQ(lvcli::CursorNameOf(id), name) << id;
}
