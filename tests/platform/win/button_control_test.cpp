// Push buttons under the mouse: a press takes the mouse and shows the
// button pushed while the pointer is over it; only a release over it
// clicks it.
#include "win_fixture.h"

using namespace wintest;

namespace {

class ButtonControlTest : public WinTest {};

TEST_F(ButtonControlTest, APressIsAClickOnlyWhenReleasedOverTheButton) {
    HWND parent = Top(WS_POPUP | WS_VISIBLE, 200, 100);
    struct Move {
        int x, y;
        bool pushed;  // shown pushed after the move
    };
    struct Case {
        const char* name;
        // Positions are relative to the button, which is 80 by 24: (70, 20) is inside, (120, 10)
        // is to the right of it and (20, -30) above it.
        std::vector<Move> moves;  // with the button held, after the press at (20, 10)
        int releaseX, releaseY;
        bool clicked;
    } cases[] = {
        {"released where pressed", {}, 20, 10, true},
        {"dragged within", {{70, 20, true}}, 70, 20, true},
        {"dragged out", {{120, 10, false}}, 120, 10, false},
        {"dragged out and back in", {{20, -30, false}, {30, 12, true}}, 30, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a child window the menu argument carries its id. The 5 given here is what the count
        // of clicks below looks for in WM_COMMAND.
        HWND button = CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10,
                                      80, 24, parent, reinterpret_cast<HMENU>(uintptr_t(5)), nullptr, nullptr);
        ASSERT_NE(button, nullptr);
        lvPumpMessages();
        // The corner pixel belongs to the button's edge, which is drawn differently when pushed.
        // It can be read only after the pump has let the button paint.
        const COLORREF raised = lvWindowPixel(button, 0, 0);
        Log().clear();
        lvInjectMouseClient(button, WM_LBUTTONDOWN, 20, 10);
        lvPumpMessages();
        // Capture sends moves and the release to the button even when the pointer has left it.
        // Without it a release outside would go unseen and the button would stay pushed.
        EXPECT_EQ(GetCapture(), button);
        EXPECT_EQ(GetFocus(), button);
        EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
        EXPECT_NE(lvWindowPixel(button, 0, 0), raised) << "drawn pushed";
        for (const Move& m : c.moves) {
            lvInjectMouseClient(button, WM_MOUSEMOVE, m.x, m.y);
            lvPumpMessages();
            // BM_GETSTATE returns check and focus bits as well, so the pushed bit is masked out
            // before comparing.
            EXPECT_EQ((SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, m.pushed);
        }
        lvInjectMouseClient(button, WM_LBUTTONUP, c.releaseX, c.releaseY);
        lvPumpMessages();
        // Capture must be given up after a release outside too, or the button would go on taking
        // the mouse from other windows.
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
        EXPECT_EQ(lvWindowPixel(button, 0, 0), raised) << "raised again";
        int clicks = 0;
        // The low word of wParam is the control's id and the high word the notification code, so
        // other notifications from the button don't count as clicks.
        for (const Entry& e : Log())
            if (e.hwnd == parent && e.msg == WM_COMMAND && LOWORD(e.wp) == 5 && HIWORD(e.wp) == BN_CLICKED) ++clicks;
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        DestroyWindow(button);
        // Separates this case's click in time from the next case's press, as presses close
        // together can be joined into a double click.
        clock.Advance(2000);
    }
}

TEST_F(ButtonControlTest, TheSpaceBarPushesAndClicks) {
    HWND parent = Top(WS_POPUP | WS_VISIBLE, 200, 100);
    HWND button = CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24, parent,
                                  reinterpret_cast<HMENU>(uintptr_t(5)), nullptr, nullptr);
    SetFocus(button);
    // Cleared after the focus change, so that nothing it sends is counted below.
    Log().clear();
    SendMessageW(button, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // Pressing the key only pushes the button; the click is sent when the key goes up.
    // SendMessageW returns after the message is handled, so no pump is needed between the two.
    EXPECT_EQ(Count(parent, WM_COMMAND), 0);
    SendMessageW(button, WM_KEYUP, VK_SPACE, 1);
    EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(Count(parent, WM_COMMAND), 1);
}

}  // namespace
