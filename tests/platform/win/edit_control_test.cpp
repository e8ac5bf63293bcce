// The edit control's caret and selection keys, clipboard and mouse.
#include "platform/win/clipboard.h"
#include "platform/win/gdi.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

// Builds a live edit control in a window of its own, sends it key, character and mouse messages
// directly, and reads the outcome back from the control. Edit makes the control and leaves its
// parent in top, which either the test or TearDown destroys. Modifiers has to run before a key
// message, because the message itself does not say whether Shift or Ctrl is down. The mouse tests
// ask the control where a character is with Pos and pack a point near it with At, so they depend
// on no fixed glyph widths.
class EditControlTest : public WinTest {
protected:
    // A new edit control on a window of its own (earlier ones stay till the end).
    HWND Edit(const char16_t* text, DWORD style = 0) {
        top = Top(WS_POPUP | WS_VISIBLE, 300, 120);
        HWND e = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 250, 80, top, nullptr,
                                 nullptr, nullptr);
        // One font serves the controls of a test: it is made on the first call and kept, since a
        // control uses the font it is given without owning it. The negative height asks for a
        // character height of 13, not a cell height.
        if (!font) font = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
        SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetWindowTextW(e, text);
        SetFocus(e);
        return e;
    }
    void TearDown() override {
        // The window goes before the font, so its control never holds a deleted one.
        if (top) DestroyWindow(top);
        if (font) DeleteObject(font);
        WinTest::TearDown();
    }
    // Replaces the thread's whole key table, in which the high bit, 0x80, marks a key as down. A
    // key that is not asked for is thereby released, so Modifiers(false, false) lets go of both.
    static void Modifiers(bool shift, bool ctrl) {
        BYTE keys[256] = {};
        if (shift) keys[VK_SHIFT] = 0x80;
        if (ctrl) keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
    }
    // EM_GETSEL gives the lower end first, so the pair does not tell at which end the caret is.
    // Two equal numbers mean an empty selection.
    static std::pair<int, int> Sel(HWND e) {
        DWORD a = 0, b = 0;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {int(a), int(b)};
    }
    static std::u16string Text(HWND e) {
        char16_t buf[256] = {};
        GetWindowTextW(e, buf, 256);
        return buf;
    }
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
    // The answer packs x and y into 16 bits each; the casts to short keep the sign of a position
    // scrolled off to the left or the top.
    static POINT Pos(HWND e, int at) {
        LRESULT r = SendMessageW(e, EM_POSFROMCHAR, WPARAM(at), 0);
        return POINT{short(LOWORD(r)), short(HIWORD(r))};
    }

    HWND top = nullptr;
    HFONT font = nullptr;
};

struct Key {
    int vk;
    bool shift = false, ctrl = false;
};

// The wanted pair is ordered, start before end. In "the anchor stays" the caret goes from 5 to 3
// and then three steps right to 6 while the anchor remains at 5, which gives 5 and 6. In "down
// keeps the column" the second line of "abc\r\nd" starts at 5, so column 1 on it is 6.
struct KeyCase {
    const char* name;
    const char16_t* text;
    bool multiline;
    int selStart, selEnd;  // before; selEnd is where the caret is
    std::vector<Key> keys;
    int wantA, wantB;
};

TEST_F(EditControlTest, KeysMoveTheCaretAndExtendTheSelection) {
    const KeyCase cases[] = {
        {"shift left twice", u"hello world", false, 5, 5, {{VK_LEFT, true}, {VK_LEFT, true}}, 3, 5},
        {"the anchor stays", u"hello world", false, 5, 5,
         {{VK_LEFT, true}, {VK_LEFT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT, true}}, 5, 6},
        {"shift home", u"hello world", false, 5, 5, {{VK_HOME, true}}, 0, 5},
        {"shift end", u"hello world", false, 5, 5, {{VK_END, true}}, 5, 11},
        {"left collapses a selection to its start", u"hello world", false, 2, 7, {{VK_LEFT}}, 2, 2},
        {"right collapses a selection to its end", u"hello world", false, 2, 7, {{VK_RIGHT}}, 7, 7},
        {"ctrl right to the next word", u"hello world", false, 0, 0, {{VK_RIGHT, false, true}}, 6, 6},
        {"ctrl left to the word start", u"hello world", false, 11, 11, {{VK_LEFT, false, true}}, 6, 6},
        {"ctrl shift right selects a word", u"hello world", false, 0, 0, {{VK_RIGHT, true, true}}, 0, 6},
        {"left at the start stays", u"ab", false, 0, 0, {{VK_LEFT}}, 0, 0},
        {"right at the end stays", u"ab", false, 2, 2, {{VK_RIGHT}}, 2, 2},
        {"a CR LF is one step left", u"ab\r\ncd", true, 4, 4, {{VK_LEFT}}, 2, 2},
        {"a CR LF is one step right", u"ab\r\ncd", true, 2, 2, {{VK_RIGHT}}, 4, 4},
        {"home goes to the line's start", u"ab\r\ncd", true, 5, 5, {{VK_HOME}}, 4, 4},
        {"end goes to the line's end", u"ab\r\ncd", true, 0, 0, {{VK_END}}, 2, 2},
        {"ctrl home goes to the text's start", u"ab\r\ncd", true, 5, 5, {{VK_HOME, false, true}}, 0, 0},
        {"up keeps the column", u"ab\r\ncd", true, 5, 5, {{VK_UP}}, 1, 1},
        {"down keeps the column", u"abc\r\nd", true, 1, 1, {{VK_DOWN}}, 6, 6},
        {"shift down selects to the next line", u"ab\r\ncd", true, 1, 1, {{VK_DOWN, true}}, 1, 5},
        {"up and down do nothing on one line", u"abc", false, 1, 1, {{VK_UP}, {VK_DOWN}}, 1, 1},
        {"ctrl delete deletes to the next word", u"hello world", false, 0, 0, {{VK_DELETE, false, true}}, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = Edit(c.text, c.multiline ? ES_MULTILINE : 0);
        SendMessageW(e, EM_SETSEL, WPARAM(c.selStart), LPARAM(c.selEnd));
        for (const Key& k : c.keys) {
            Modifiers(k.shift, k.ctrl);
            SendMessageW(e, WM_KEYDOWN, WPARAM(k.vk), 0);
        }
        // Key state belongs to the thread and outlives the window, so it is cleared before the
        // next case.
        Modifiers(false, false);
        EXPECT_EQ(Sel(e), std::make_pair(c.wantA, c.wantB));
        DestroyWindow(top);
        // With top null, TearDown does not destroy the last case's window a second time.
        top = nullptr;
    }
}

// The key table above can check only the caret, which stays at 0; this checks the text. The next
// word starts at 6, so characters 0 to 5, the space among them, are removed.
TEST_F(EditControlTest, CtrlDeleteTakesTheWordAndItsSpace) {
    HWND e = Edit(u"hello world");
    SendMessageW(e, EM_SETSEL, 0, 0);
    Modifiers(false, true);
    SendMessageW(e, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(e), u"world");
}

TEST_F(EditControlTest, TheClipboardKeysCopyCutAndPaste) {
    HWND e = Edit(u"alpha beta");
    SendMessageW(e, WM_CHAR, 0x01, 0);  // Ctrl+A
    EXPECT_EQ(Sel(e), std::make_pair(0, 10));
    // Selects "alpha", the characters 0 to 4, as the end is exclusive. Pasting it at 10 appends
    // it, and cutting 5 to 10 then takes " beta" out of the middle.
    SendMessageW(e, EM_SETSEL, 0, 5);
    SendMessageW(e, WM_CHAR, 0x03, 0);  // Ctrl+C
    std::u16string clip;
    ASSERT_TRUE(shClipboardGetText(&clip));
    EXPECT_EQ(clip, u"alpha");
    SendMessageW(e, EM_SETSEL, 10, 10);
    SendMessageW(e, WM_CHAR, 0x16, 0);  // Ctrl+V
    EXPECT_EQ(Text(e), u"alpha betaalpha");
    SendMessageW(e, EM_SETSEL, 5, 10);
    SendMessageW(e, WM_CHAR, 0x18, 0);  // Ctrl+X
    EXPECT_EQ(Text(e), u"alphaalpha");
    ASSERT_TRUE(shClipboardGetText(&clip));
    EXPECT_EQ(clip, u" beta");

    // A password is never copied or cut; a read-only text is not changed.
    HWND secret = Edit(u"s3cret", ES_PASSWORD);
    SendMessageW(secret, EM_SETSEL, 0, -1);
    SendMessageW(secret, WM_CHAR, 0x03, 0);
    SendMessageW(secret, WM_CHAR, 0x18, 0);
    // The clipboard still holds the earlier cut, which shows that neither key put the password
    // there.
    ASSERT_TRUE(shClipboardGetText(&clip));
    EXPECT_EQ(clip, u" beta");
    EXPECT_EQ(Text(secret), u"s3cret");
    HWND fixed = Edit(u"fixed", ES_READONLY);
    SendMessageW(fixed, EM_SETSEL, 0, -1);
    SendMessageW(fixed, WM_CHAR, 0x18, 0);
    // The clipboard holds text at this point, so the unchanged control shows a refused paste and
    // not an empty one.
    SendMessageW(fixed, WM_CHAR, 0x16, 0);
    EXPECT_EQ(Text(fixed), u"fixed");
    shClipboardClear();
}

TEST_F(EditControlTest, TheMousePlacesTheCaretAndDragsASelection) {
    HWND e = Edit(u"MMMM MMMM");
    // Every boundary is hit back where it shows.
    for (int i = 0; i <= 9; ++i) {
        // Ten boundaries for nine characters, the last being the end of the text. One pixel to the
        // right of a boundary is still nearest to that boundary, so the hit must round back to i.
        POINT p = Pos(e, i);
        LRESULT r = SendMessageW(e, EM_CHARFROMPOS, 0, At(POINT{p.x + 1, p.y + 2}));
        EXPECT_EQ(LOWORD(r), i);
    }
    POINT third = Pos(e, 3), seventh = Pos(e, 7), end = Pos(e, 9);
    SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{third.x + 1, third.y + 2}));
    EXPECT_EQ(Sel(e), std::make_pair(3, 3));
    // The capture keeps the mouse messages of a drag coming when the pointer leaves the control;
    // it has to be given up with the button.
    EXPECT_EQ(GetCapture(), e);
    SendMessageW(e, WM_MOUSEMOVE, MK_LBUTTON, At(POINT{seventh.x + 1, seventh.y + 2}));
    EXPECT_EQ(Sel(e), std::make_pair(3, 7));
    SendMessageW(e, WM_LBUTTONUP, 0, At(POINT{seventh.x + 1, seventh.y + 2}));
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageW(e, WM_MOUSEMOVE, 0, At(POINT{end.x, end.y + 2}));
    EXPECT_EQ(Sel(e), std::make_pair(3, 7)) << "moving without the button changes nothing";
    // Shift extends from the anchor; past the text's end is its end.
    SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(POINT{end.x + 100, end.y + 2}));
    // The anchor is still the 3 of the first click, although the button has been released since.
    EXPECT_EQ(Sel(e), std::make_pair(3, 9));
    SendMessageW(e, WM_LBUTTONUP, 0, 0);
    // A double click selects the word under the pointer.
    SendMessageW(e, WM_LBUTTONDBLCLK, MK_LBUTTON, At(POINT{seventh.x + 1, seventh.y + 2}));
    // Boundary 7 lies inside the second word, which runs from 5 to 9.
    EXPECT_EQ(Sel(e), std::make_pair(5, 9));
}

TEST_F(EditControlTest, AClickPicksTheLineOfAMultilineText) {
    HWND e = Edit(u"ab\r\ncdef", ES_MULTILINE);
    // The CR LF counts as two characters, so the second line starts at 4 and index 6 is its third
    // character.
    POINT second = Pos(e, 6);
    EXPECT_GT(second.y, Pos(e, 0).y);
    SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{second.x + 1, second.y + 2}));
    SendMessageW(e, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Sel(e), std::make_pair(6, 6));
    LRESULT r = SendMessageW(e, EM_CHARFROMPOS, 0, At(POINT{second.x + 1, second.y + 2}));
    EXPECT_EQ(HIWORD(r), 1) << "the second line";
}

}  // namespace
