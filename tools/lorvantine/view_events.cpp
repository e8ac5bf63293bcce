/*
 * Turns GDK input events into window-system messages with packed parameters, and cursor ids into
 * desktop cursor names, keeping no state between calls. MapGdkEvent picks the conversion by event
 * type, and pointer events share one packing of buttons and coordinates. Key presses and releases
 * go through VirtualKeyOf for the key and KeyData for its details; a press may add a control or
 * accelerator character. The shell sends key presses to MapKeyPress itself, because that call has
 * to know whether the input method is composing, and then appends the committed text from
 * MapCommittedText.
 */
#include "view_events.h"

#include <algorithm>
#include <cmath>

#include "platform/win/winconst.h"

namespace lvcli {

namespace {

// Keys the window system numbers apart from winconst.h's list.
constexpr int kVkProcessKey = 0xE5;
constexpr int kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
              kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE;

// Several key values may share one virtual key, as a character and its shifted partner do; the
// search in VirtualKeyOf takes the first entry that matches.
struct KeyEntry {
    guint keyval;
    int vk;
};

// Key values that are not letters, digits, function keys or keypad digits.
constexpr KeyEntry kKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},        {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},      {GDK_KEY_KP_Tab, VK_TAB},
    {GDK_KEY_Return, VK_RETURN},         {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_ISO_Enter, VK_RETURN},      {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},           {GDK_KEY_KP_Space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},         {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},        {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},               {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Home, VK_HOME},             {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},             {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},                 {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},           {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},             {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Insert, VK_INSERT},         {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},         {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_Shift_L, VK_SHIFT},         {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},     {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},            {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},           {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU}, {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},      {GDK_KEY_Scroll_Lock, VK_SCROLL},
    {GDK_KEY_Pause, VK_PAUSE},           {GDK_KEY_Print, VK_SNAPSHOT},
    {GDK_KEY_Menu, VK_APPS},             {GDK_KEY_Super_L, VK_LWIN},
    {GDK_KEY_Super_R, VK_RWIN},          {GDK_KEY_Help, VK_HELP},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},    {GDK_KEY_KP_Separator, VK_DECIMAL},
    {GDK_KEY_KP_Add, VK_ADD},            {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},  {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_semicolon, kVkOem1},        {GDK_KEY_colon, kVkOem1},
    {GDK_KEY_equal, kVkOemPlus},         {GDK_KEY_plus, kVkOemPlus},
    {GDK_KEY_comma, kVkOemComma},        {GDK_KEY_less, kVkOemComma},
    {GDK_KEY_minus, kVkOemMinus},        {GDK_KEY_underscore, kVkOemMinus},
    {GDK_KEY_period, kVkOemPeriod},      {GDK_KEY_greater, kVkOemPeriod},
    {GDK_KEY_slash, kVkOem2},            {GDK_KEY_question, kVkOem2},
    {GDK_KEY_grave, kVkOem3},            {GDK_KEY_asciitilde, kVkOem3},
    {GDK_KEY_bracketleft, kVkOem4},      {GDK_KEY_braceleft, kVkOem4},
    {GDK_KEY_backslash, kVkOem5},        {GDK_KEY_bar, kVkOem5},
    {GDK_KEY_bracketright, kVkOem6},     {GDK_KEY_braceright, kVkOem6},
    {GDK_KEY_apostrophe, kVkOem7},       {GDK_KEY_quotedbl, kVkOem7},
    // The shifted digits of the common layout are their digit keys.
    {GDK_KEY_exclam, '1'},               {GDK_KEY_at, '2'},
    {GDK_KEY_numbersign, '3'},           {GDK_KEY_dollar, '4'},
    {GDK_KEY_percent, '5'},              {GDK_KEY_asciicircum, '6'},
    {GDK_KEY_ampersand, '7'},            {GDK_KEY_asterisk, '8'},
    {GDK_KEY_parenleft, '9'},            {GDK_KEY_parenright, '0'},
};

// Navigation keys outside the main block set the extended-key bit.
bool IsExtended(guint keyval) {
    // The keypad's own arrows, Home, End and the like fall to the default: they share virtual keys
    // with the main ones, and this bit is what tells the two apart.
    switch (keyval) {
    case GDK_KEY_Page_Up: case GDK_KEY_Page_Down: case GDK_KEY_End: case GDK_KEY_Home:
    case GDK_KEY_Left: case GDK_KEY_Up: case GDK_KEY_Right: case GDK_KEY_Down:
    case GDK_KEY_Insert: case GDK_KEY_Delete: case GDK_KEY_KP_Enter: case GDK_KEY_KP_Divide:
    case GDK_KEY_Control_R: case GDK_KEY_Alt_R:
        return true;
    default:
        return false;
    }
}

uintptr_t MouseKeys(guint state) {
    uintptr_t k = 0;
    if (state & GDK_BUTTON1_MASK) k |= MK_LBUTTON;
    if (state & GDK_BUTTON2_MASK) k |= MK_MBUTTON;
    if (state & GDK_BUTTON3_MASK) k |= MK_RBUTTON;
    if (state & GDK_SHIFT_MASK) k |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) k |= MK_CONTROL;
    return k;
}

int16_t Coordinate(gdouble v) {
    return int16_t(std::clamp(std::floor(v), -32768.0, 32767.0));
}

// Packs x in the low word and y in the high word, negatives as two's complement: (-1, 5) gives
// 0x0005FFFF. Readers must sign-extend each word, as OnPopupPointer does.
intptr_t PointOf(gdouble x, gdouble y) {
    return intptr_t(MAKELPARAM(WORD(Coordinate(x)), WORD(Coordinate(y))));
}

intptr_t KeyData(const GdkEventKey& key, bool release) {
    uint32_t d = 1;  // repeat count
    // Hardware key codes run 8 above the scan codes; lower ones give 0 instead of wrapping round.
    // Code 38 becomes scan 30 (0x1E), so a plain press yields 0x001E0001 and its release
    // 0xC01E0001.
    uint32_t scan = key.hardware_keycode >= 8 ? uint32_t(key.hardware_keycode - 8) & 0xFF : 0;
    d |= scan << 16;
    if (IsExtended(key.keyval)) d |= 1u << 24;
    if (key.state & GDK_MOD1_MASK) d |= 1u << 29;
    if (release) d |= (1u << 30) | (1u << 31);
    // Going through int32_t carries the release bit into the upper half of a 64-bit value, so a
    // release is negative there too.
    return intptr_t(int32_t(d));
}

// The control character a key types (0 for none).
char16_t ControlCharacter(int vk, guint state) {
    bool ctrl = (state & GDK_CONTROL_MASK) != 0;
    bool alt = (state & GDK_MOD1_MASK) != 0;
    // Alt rules out a control character even together with Ctrl, which leaves MapKeyPress free to
    // send the accelerator instead.
    if (alt) return 0;
    switch (vk) {
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    case VK_TAB: return ctrl ? 0 : u'\t';
    case VK_RETURN: return ctrl ? u'\n' : u'\r';
    case VK_ESCAPE: return 0x1B;
    default: break;
    }
    // Letters reach here as capitals whatever the Shift state, so Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (ctrl && vk >= 'A' && vk <= 'Z') return char16_t(vk - 'A' + 1);
    return 0;
}

// The button must be 1 to 3 (left, middle, right), since it indexes the three tables; MapGdkEvent
// checks this first.
ViewMessage Button(const GdkEventButton& b, bool press) {
    static const uint32_t downs[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    static const uint32_t ups[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    static const uintptr_t bits[] = {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
    uintptr_t keys = MouseKeys(b.state);
    int i = int(b.button) - 1;
    // GDK's state describes the moment before the event, so the button's own bit is added on a
    // press and removed on a release.
    keys = press ? keys | bits[i] : keys & ~bits[i];
    return ViewMessage{press ? downs[i] : ups[i], keys, PointOf(b.x, b.y)};
}

std::vector<ViewMessage> Scroll(const GdkEventScroll& s) {
    uintptr_t keys = MouseKeys(s.state);
    intptr_t at = PointOf(s.x, s.y);
    // The low word carries buttons and modifiers, the high word the signed distance, 120 to a
    // notch; positive means up or right.
    auto wheel = [&](uint32_t message, int delta) {
        return ViewMessage{message, uintptr_t(MAKEWPARAM(WORD(keys), WORD(int16_t(delta)))), at};
    };
    switch (s.direction) {
    case GDK_SCROLL_UP: return {wheel(WM_MOUSEWHEEL, 120)};
    case GDK_SCROLL_DOWN: return {wheel(WM_MOUSEWHEEL, -120)};
    case GDK_SCROLL_LEFT: return {wheel(WM_MOUSEHWHEEL, -120)};
    case GDK_SCROLL_RIGHT: return {wheel(WM_MOUSEHWHEEL, 120)};
    case GDK_SCROLL_SMOOTH: {
        // Smooth deltas are in steps of one notch; the window system's wheel
        // carries what is short of a notch from one message to the next.
        std::vector<ViewMessage> out;
        // GDK counts downward scrolling as positive and the wheel message counts it as negative,
        // hence the sign change here and none for dx. A delta_y of 0.25 becomes -30. The clamp
        // keeps the result within the signed 16-bit word it is packed into.
        int dy = int(std::lround(std::clamp(-s.delta_y * 120, -32768.0, 32767.0)));
        int dx = int(std::lround(std::clamp(s.delta_x * 120, -32768.0, 32767.0)));
        if (dy != 0) out.push_back(wheel(WM_MOUSEWHEEL, dy));
        if (dx != 0) out.push_back(wheel(WM_MOUSEHWHEEL, dx));
        return out;
    }
    default: return {};
    }
}

}  // namespace

// The ranges are tested before the table. Both cases of a letter give its capital, so b and B are
// both 0x42. A keypad key follows the key value it sends: KP_7 gives the numeric pad's 7, KP_Home
// gives VK_HOME.
int VirtualKeyOf(guint keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return int('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return int('A' + (keyval - GDK_KEY_A));
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return int('0' + (keyval - GDK_KEY_0));
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + int(keyval - GDK_KEY_KP_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return VK_F1 + int(keyval - GDK_KEY_F1);
    for (const KeyEntry& e : kKeys)
        if (e.keyval == keyval) return e.vk;
    return 0;
}

std::vector<ViewMessage> MapKeyPress(const GdkEventKey& key, bool composing) {
    intptr_t data = KeyData(key, false);
    // This comes before the virtual key lookup, so a key taken for composing is reported even when
    // it has no virtual key of its own.
    if (composing) return {ViewMessage{WM_KEYDOWN, uintptr_t(kVkProcessKey), data}};
    int vk = VirtualKeyOf(key.keyval);
    if (vk == 0) return {};
    bool alt = (key.state & GDK_MOD1_MASK) != 0, ctrl = (key.state & GDK_CONTROL_MASK) != 0;
    // Alt with Ctrl counts as an ordinary key. VK_MENU is tested by itself because the state of
    // Alt's own press does not yet include Alt. The release branch of MapGdkEvent repeats this
    // rule, and the two must stay alike for downs and ups to match.
    bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
    std::vector<ViewMessage> out{ViewMessage{sys ? WM_SYSKEYDOWN : WM_KEYDOWN, uintptr_t(vk), data}};
    // The key down has to stay ahead of its character. Alt+F gives WM_SYSKEYDOWN with 'F', then
    // WM_SYSCHAR with 'f'.
    if (char16_t c = ControlCharacter(vk, key.state)) {
        out.push_back(ViewMessage{WM_CHAR, c, data});
    } else if (alt && !ctrl) {
        // Alt with a key that types a character: the accelerator character.
        gunichar u = gdk_keyval_to_unicode(gdk_keyval_to_lower(key.keyval));
        // Leaves out keys without a character (0) and control characters, and stops below the
        // surrogates so that the value fits one UTF-16 unit.
        if (u >= 0x20 && u < 0xD800) out.push_back(ViewMessage{WM_SYSCHAR, uintptr_t(u), data});
    }
    return out;
}

std::vector<ViewMessage> MapCommittedText(std::string_view utf8) {
    std::vector<ViewMessage> out;
    const gchar* p = utf8.data();
    const gchar* end = p + utf8.size();
    while (p < end) {
        gunichar c = g_utf8_get_char_validated(p, end - p);
        // -1 marks an invalid sequence and -2 one cut short. Either becomes U+FFFD and moves on by
        // a single byte, so valid text after a bad byte is still found.
        if (c == gunichar(-1) || c == gunichar(-2)) {
            c = 0xFFFD;
            ++p;
        } else {
            p = g_utf8_next_char(p);
        }
        if (c >= 0x10000) {
            // Splits a character beyond the first plane into a surrogate pair, high half first:
            // U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            c -= 0x10000;
            out.push_back(ViewMessage{WM_CHAR, uintptr_t(0xD800 + (c >> 10)), 1});
            out.push_back(ViewMessage{WM_CHAR, uintptr_t(0xDC00 + (c & 0x3FF)), 1});
        } else {
            out.push_back(ViewMessage{WM_CHAR, uintptr_t(c), 1});
        }
    }
    return out;
}

std::vector<ViewMessage> MapGdkEvent(const GdkEvent& event) {
    switch (event.type) {
    case GDK_MOTION_NOTIFY:
        return {ViewMessage{WM_MOUSEMOVE, MouseKeys(event.motion.state), PointOf(event.motion.x, event.motion.y)}};
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
        // Keeps Button's table index in range; further buttons send nothing.
        if (event.button.button < 1 || event.button.button > 3) return {};
        return {Button(event.button, event.type == GDK_BUTTON_PRESS)};
    case GDK_SCROLL:
        return Scroll(event.scroll);
    case GDK_KEY_PRESS:
        return MapKeyPress(event.key, false);
    case GDK_KEY_RELEASE: {
        // A release sends no character, and needs no word on composing, so OnKey passes releases
        // through here.
        int vk = VirtualKeyOf(event.key.keyval);
        if (vk == 0) return {};
        bool alt = (event.key.state & GDK_MOD1_MASK) != 0, ctrl = (event.key.state & GDK_CONTROL_MASK) != 0;
        bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
        return {ViewMessage{sys ? WM_SYSKEYUP : WM_KEYUP, uintptr_t(vk), KeyData(event.key, true)}};
    }
    case GDK_FOCUS_CHANGE:
        return {ViewMessage{event.focus_change.in ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0}};
    case GDK_LEAVE_NOTIFY:
        // Leaving into a child of the view, or a grab's crossing, is no leave.
        if (event.crossing.mode != GDK_CROSSING_NORMAL || event.crossing.detail == GDK_NOTIFY_INFERIOR) return {};
        return {ViewMessage{WM_MOUSELEAVE, 0, 0}};
    default:
        return {};
    }
}

// The names are those gdk_cursor_new_from_name takes, returned as string literals the caller must
// not free. The arrow, 32512, has no case of its own and gets its name from the default.
const char* CursorNameOf(int cursorId) {
    switch (cursorId) {
    case 32513: return "text";
    case 32514: return "wait";
    case 32515: return "crosshair";
    case 32516: return "n-resize";
    case 32640:
    case 32646: return "move";
    case 32642: return "nwse-resize";
    case 32643: return "nesw-resize";
    case 32644: return "ew-resize";
    case 32645: return "ns-resize";
    case 32648: return "not-allowed";
    case 32649: return "pointer";
    case 32650: return "progress";
    case 32651: return "help";
    default: return "default";
    }
}

}  // namespace lvcli
