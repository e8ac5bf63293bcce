// List boxes and combo boxes as a user meets them: clicks, drags, keys,
// typing and the wheel change the selection and tell the parent; the
// pixels show the items, the selection and the open list, which is a
// window of its own over the dialog.
#include <cairo.h>

#include "platform/win/gdi.h"
#include "platform/win/screen.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

// The cases below name items by their index here, so a new or moved item shifts what they expect:
// 'g' goes to Grape at 6, Guava at 7 and back to 6, and 'p' finds Papaya at 15.
const char16_t* const kFruit[] = {u"Apple",  u"Banana", u"Cherry", u"Date",   u"Elder",  u"Fig",    u"Grape",
                                  u"Guava",  u"Kiwi",   u"Lemon",  u"Lime",   u"Mango",  u"Melon",  u"Olive",
                                  u"Orange", u"Papaya", u"Peach",  u"Pear",   u"Plum",   u"Quince"};
constexpr int kFruitCount = int(std::size(kFruit));

// What a user does to a control, in its client coordinates (or, for the
// open list of a combo box, in the list's).
struct Step {
    // Click is a press and a release in one step, while Press leaves the button down until a
    // Release. ListClick aims at the open list instead of the control, and Later sends no input
    // and only moves the clock.
    enum Kind { Click, Press, Move, Release, Key, Char, Wheel, ListClick, Later } kind;
    int x = 0, y = 0;  // Key: the virtual key; Char: the character; Wheel: the delta
};

class ListControlTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        // The parent has to be visible for its controls to be hit by the mouse and to have pixels.
        // Its 300 by 240 is repeated as the size of the surface in the drawing test, so change
        // both together.
        parent_ = Top(WS_POPUP | WS_VISIBLE, 300, 240);
        ASSERT_NE(parent_, nullptr);
    }

    // The style decides what a test can see: without LBS_NOTIFY the parent hears nothing, and with
    // WS_BORDER the client area is 118 wide instead of 120.
    HWND MakeList(DWORD style, int height) {
        HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, height, parent_,
                                    reinterpret_cast<HMENU>(uintptr_t(7)), nullptr, nullptr);
        for (const char16_t* t : kFruit) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        return list;
    }
    HWND MakeCombo(int count = kFruitCount) {
        // The 150 is not the height of the closed control: a drop-down combo box counts its list
        // in it, and the field shown is one row high plus its frame.
        HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 150,
                                     10, 120, 150, parent_, reinterpret_cast<HMENU>(uintptr_t(8)), nullptr, nullptr);
        for (int i = 0; i < count; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFruit[i]));
        return combo;
    }
    // The open list of a combo box.
    static HWND ListOf(HWND combo) {
        // Works only while the list is open: the combo box gives the list's rectangle in screen
        // coordinates, and the window found under its middle is taken for the list. With the list
        // closed, this yields whatever else lies at that point.
        RECT r{};
        SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
        POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        return WindowFromPoint(mid);
    }

    // Injected input only waits in the queue, so each step ends with a pump. The next step then
    // meets the control as the last one left it, which ListClick needs: its list must already be
    // open when it is looked up.
    void Do(HWND control, const Step& s) {
        switch (s.kind) {
        case Step::Click:
            lvInjectMouseClient(control, WM_LBUTTONDOWN, s.x, s.y);
            lvInjectMouseClient(control, WM_LBUTTONUP, s.x, s.y);
            break;
        case Step::Press: lvInjectMouseClient(control, WM_LBUTTONDOWN, s.x, s.y); break;
        case Step::Move: lvInjectMouseClient(control, WM_MOUSEMOVE, s.x, s.y); break;
        case Step::Release: lvInjectMouseClient(control, WM_LBUTTONUP, s.x, s.y); break;
        case Step::Key:
            // Injected keys go to whichever window has the focus, not to a given handle, so the
            // control takes the focus first.
            SetFocus(control);
            lvInjectKey(s.x, true);
            lvInjectKey(s.x, false);
            break;
        case Step::Char:
            SetFocus(control);
            lvInjectChar(char16_t(s.x));
            break;
        case Step::Wheel:
            SetFocus(control);
            // The pointer stays at a fixed point inside the control, which leaves x free to carry
            // the delta; -120 is one notch towards the user.
            lvInjectMouseClient(control, WM_MOUSEWHEEL, 5, 5, s.x);
            break;
        case Step::ListClick: {
            HWND list = ListOf(control);
            lvInjectMouseClient(list, WM_LBUTTONDOWN, s.x, s.y);
            lvInjectMouseClient(list, WM_LBUTTONUP, s.x, s.y);
            break;
        }
        // Two seconds are longer than the double-click time, so the next click counts as a first
        // click again.
        case Step::Later: clock.Advance(2000); break;
        }
        lvPumpMessages();
    }

    // The notification codes the parent heard from the control.
    std::vector<int> Heard(HWND control) const {
        // A notification is a WM_COMMAND with the code in the high word of wParam and the
        // control's handle in lParam. Matching the handle keeps out the codes of other controls of
        // the same parent.
        std::vector<int> out;
        for (const Entry& e : Log())
            if (e.hwnd == parent_ && e.msg == WM_COMMAND && reinterpret_cast<HWND>(e.lp) == control)
                out.push_back(HIWORD(e.wp));
        return out;
    }

    HWND parent_ = nullptr;
};

TEST_F(ListControlTest, ListBoxesTakeClicksKeysTypingAndTheWheel) {
    // The row height depends on the font, so a throwaway list is asked for it and the cases are
    // then written in rows, not pixels.
    const int row = [&] {
        HWND probe = MakeList(0, 50);
        int h = int(SendMessageW(probe, LB_GETITEMHEIGHT, 0, 0));
        DestroyWindow(probe);
        return h;
    }();
    ASSERT_GT(row, 7);
    // Gives the middle of a row counted from the top of the view, so it names an item only while
    // the list is unscrolled. With rows of 16 pixels, at(2) is 40.
    auto at = [&](int r) { return row * r + row / 2; };
    // The last three fields are the state expected after all steps: the selected item or -1, the
    // first visible item, and the codes heard in order. In the drag case the view holds items 0 to
    // 4; the move below it scrolls one row, so item 5 is selected, 1 is on top, and rows 1, 3 and
    // 5 have each sent a code.
    struct Case {
        const char* name;
        DWORD style;
        std::vector<Step> steps;
        int selected, top;
        std::vector<int> heard;
    } cases[] = {
        {"click", LBS_NOTIFY, {{Step::Click, 20, at(2)}}, 2, 0, {LBN_SELCHANGE}},
        {"click, same row again later", LBS_NOTIFY, {{Step::Click, 20, at(2)}, {Step::Later}, {Step::Click, 20, at(2)}},
         2, 0, {LBN_SELCHANGE}},
        {"double click", LBS_NOTIFY, {{Step::Click, 20, at(1)}, {Step::Click, 20, at(1)}}, 1, 0,
         {LBN_SELCHANGE, LBN_DBLCLK}},
        {"without LBS_NOTIFY", 0, {{Step::Click, 20, at(3)}}, 3, 0, {}},
        {"press and drag down past the end", LBS_NOTIFY,
         {{Step::Press, 20, at(1)}, {Step::Move, 20, at(3)}, {Step::Move, 20, at(5) + 4}, {Step::Release, 20, at(5)}},
         5, 1, {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}},
        {"down arrows", LBS_NOTIFY, {{Step::Key, VK_DOWN}, {Step::Key, VK_DOWN}, {Step::Key, VK_DOWN}}, 2, 0,
         {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}},
        {"end, then up", LBS_NOTIFY, {{Step::Key, VK_END}, {Step::Key, VK_UP}}, kFruitCount - 2, kFruitCount - 5,
         {LBN_SELCHANGE, LBN_SELCHANGE}},
        {"page down", LBS_NOTIFY, {{Step::Key, VK_DOWN}, {Step::Key, VK_NEXT}}, 4, 0, {LBN_SELCHANGE, LBN_SELCHANGE}},
        {"typed letters go round", LBS_NOTIFY, {{Step::Char, 'g'}, {Step::Char, 'G'}, {Step::Char, 'g'}}, 6, 3,
         {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}},
        {"a letter no item starts with", LBS_NOTIFY, {{Step::Char, 'z'}}, -1, 0, {}},
        {"the wheel scrolls only", LBS_NOTIFY, {{Step::Wheel, -120}}, -1, 3, {}},
    };
    // Each case starts on a new list with nothing selected. The first Down therefore selects item
    // 0, and three of them end on 2. End selects 19 with 15 on top, and Up goes to 18 without
    // scrolling. Page Down from item 0 goes to 4, the last row in view.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five whole rows.
        HWND list = MakeList(WS_VSCROLL | WS_BORDER | c.style, row * 5 + 2);
        ASSERT_NE(list, nullptr);
        // Drops what creating and filling the list logged, so that only the steps count.
        Log().clear();
        for (const Step& s : c.steps) Do(list, s);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.selected);
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.top);
        EXPECT_EQ(Heard(list), c.heard);
        // Also covers the drag: the list takes the mouse while the button is down and has to give
        // it back on release.
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(list);
        // Keeps the last click of this case from pairing with the first click of the next, which
        // lands on a list at the same place.
        clock.Advance(2000);
    }
}

TEST_F(ListControlTest, ListBoxPixelsShowTheItemsTheSelectionAndTheBar) {
    HWND list = MakeList(WS_VSCROLL | WS_BORDER | LBS_NOTIFY, 100);
    const int row = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_LT(client.right, 120 - 2) << "the bar is shown: the items pass the height";
    // Painting happens when the queue is pumped, so every change below is followed by a pump
    // before pixels are read.
    lvPumpMessages();
    // Text is counted as the pixels in neither the window colour nor the highlight colour, so an
    // empty row gives 0 whether it is selected or not. The row is a position in the view, not an
    // item index.
    auto ink = [&](int r) {
        int n = 0;
        for (int x = 0; x < client.right; ++x)
            for (int y = r * row; y < (r + 1) * row; ++y) {
                COLORREF p = lvWindowPixel(list, x, y);
                if (p != GetSysColor(COLOR_WINDOW) && p != GetSysColor(COLOR_HIGHLIGHT)) ++n;
            }
        return n;
    };
    // One pixel near the right edge is enough, because the highlight fills the row's width and not
    // just the text. The width is read through the captured client rectangle, which has to be up
    // to date.
    auto highlighted = [&](int r) { return lvWindowPixel(list, client.right - 4, r * row + row / 2) ==
                                           GetSysColor(COLOR_HIGHLIGHT); };
    // The division leaves out a row cut off at the bottom, whose text might show too few pixels.
    for (int r = 0; r < client.bottom / row; ++r) EXPECT_GT(ink(r), 5) << "row " << r << " shows its item";
    EXPECT_FALSE(highlighted(1));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    lvPumpMessages();
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(0));
    // Scrolled to the end, the last rows show the last items and nothing
    // is drawn below them.
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    lvPumpMessages();
    const int top = int(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    // The end of the list is reached when the last item fills the last whole row: with six whole
    // rows, 20 items stop at top index 14.
    EXPECT_EQ(top, kFruitCount - client.bottom / row);
    // Item 1 is still selected but has scrolled out of view, so the highlight must have gone with
    // it and not stayed at a fixed row.
    EXPECT_FALSE(highlighted(0));

    // Few items: no bar, and empty rows stay empty.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Only"));
    lvPumpMessages();
    // Without the bar the client area is wider, and ink goes by this rectangle, so it is read
    // again before the rows are counted.
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 120 - 2) << "no bar";
    // The view stood at the end of 20 items; emptying the list has to bring it back to the top.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_GT(ink(0), 5);
    EXPECT_EQ(ink(1), 0);
    EXPECT_EQ(ink(2), 0);
}

TEST_F(ListControlTest, ComboBoxesOpenTheirListAndTakeTheChoice) {
    const int row = [&] {
        HWND probe = MakeCombo(1);
        int h = int(SendMessageW(probe, CB_GETITEMHEIGHT, 0, 0));
        DestroyWindow(probe);
        return h;
    }();
    auto at = [&](int r) { return row * r + row / 2; };
    // The open field serves two checks, the dropped state and the mouse capture. While the list is
    // open, arrow keys only move a provisional choice: F4, Down, Down, Enter sends one
    // CBN_SELCHANGE, on Enter, and Escape goes back to -1 with none. With the list closed, each
    // key that changes the selection sends its own.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool open;
        int selected;
        std::vector<int> heard;
    } cases[] = {
        {"click opens", {{Step::Click, 20, 8}}, true, -1, {CBN_DROPDOWN}},
        {"click an item", {{Step::Click, 20, 8}, {Step::ListClick, 20, at(3)}}, false, 3,
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}},
        {"click outside closes unchanged", {{Step::Click, 20, 8}, {Step::Later}, {Step::Click, -100, 150}}, false, -1,
         {CBN_DROPDOWN, CBN_CLOSEUP}},
        {"click the field again closes", {{Step::Click, 20, 8}, {Step::Later}, {Step::Click, 20, 8}}, false, -1,
         {CBN_DROPDOWN, CBN_CLOSEUP}},
        {"press, drag to an item, release", {{Step::Press, 20, 8}, {Step::Move, 20, 0}, {Step::Release, 20, 0}}, false,
         1, {CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}},
        {"F4, down, down, Enter", {{Step::Key, VK_F4}, {Step::Key, VK_DOWN}, {Step::Key, VK_DOWN}, {Step::Key, VK_RETURN}},
         false, 1, {CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}},
        {"F4, down, Escape", {{Step::Key, VK_F4}, {Step::Key, VK_DOWN}, {Step::Key, VK_ESCAPE}}, false, -1,
         {CBN_DROPDOWN, CBN_CLOSEUP}},
        {"closed: down, end", {{Step::Key, VK_DOWN}, {Step::Key, VK_END}}, false, kFruitCount - 1,
         {CBN_SELCHANGE, CBN_SELCHANGE}},
        {"closed: typed letter", {{Step::Char, 'p'}}, false, 15, {CBN_SELCHANGE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND combo = MakeCombo();
        ASSERT_NE(combo, nullptr);
        RECT field{};
        GetWindowRect(combo, &field);
        EXPECT_EQ(field.bottom - field.top, row + 6) << "the field is one row high";
        Log().clear();
        for (const Step& s : c.steps) {
            // The press-and-drag case moves to the list's second item.
            Step step = s;
            // A y of 0 in a Move or Release stands for the list's second row. These steps are in
            // the combo box's coordinates, and the list begins at the field's lower edge with a
            // one-pixel border: with rows of 16 the field is 22 high, giving 22 + 1 + 24 = 47.
            if (s.kind == Step::Move || s.kind == Step::Release) {
                if (s.y == 0) step.y = (field.bottom - field.top) + 1 + at(1);
            }
            Do(combo, step);
        }
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.open);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selected);
        EXPECT_EQ(Heard(combo), c.heard);
        // The capture is how a click outside reaches the list and closes it, so it must be held
        // exactly while the list is open.
        EXPECT_EQ(GetCapture() != nullptr, c.open) << "the open list has the mouse";
        // The first case gets here with its list still open. The later cases expect no capture at
        // their end, so nothing of that list may outlive its combo box.
        DestroyWindow(combo);
        clock.Advance(2000);
    }
}

TEST_F(ListControlTest, TheOpenListIsAWindowOfItsOwnOverTheParent) {
    HWND combo = MakeCombo(4);
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    lvPumpMessages();
    RECT field{};
    GetClientRect(combo, &field);
    // Counts text in a rectangle whose right and lower bounds are excluded. Highlight pixels are
    // left out as well as the ground, so a selection or focus mark does not pass for text.
    auto ink = [](HWND hwnd, int x0, int x1, int y0, int y1, COLORREF ground) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (lvWindowPixel(hwnd, x, y) != ground && lvWindowPixel(hwnd, x, y) != GetSysColor(COLOR_HIGHLIGHT))
                    ++n;
        return n;
    };
    // The three-pixel margin keeps the field's frame out of the count.
    EXPECT_GT(ink(combo, 3, 60, 3, field.bottom - 3, GetSysColor(COLOR_WINDOW)), 5) << "the field shows the choice";
    EXPECT_TRUE(lvShownPopups(parent_).empty());

    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    lvPumpMessages();
    HWND list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    // Had the list not opened, the lookup by point could have found the parent below it, so a
    // handle that is not null proves too little.
    EXPECT_NE(list, parent_);
    EXPECT_EQ(GetAncestor(list, GA_PARENT), GetDesktopWindow()) << "a top-level window";
    // The list is a child of the desktop, yet it must still be found as a popup belonging to this
    // parent.
    EXPECT_EQ(lvShownPopups(parent_), std::vector<HWND>{list});
    RECT r{}, f{};
    GetWindowRect(list, &r);
    GetWindowRect(combo, &f);
    EXPECT_EQ(r.top, f.bottom);
    EXPECT_EQ(r.left, f.left);
    const int row = int(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // The 2 is the border's upper and lower line. The list shrinks to its four items although the
    // combo box was created with a height of 150.
    EXPECT_EQ(r.bottom - r.top, 4 * row + 2) << "as high as its items";
    // The selected item's text is drawn on the highlight in the highlight
    // text colour (a crisp face leaves no blended pixels to count): its ink
    // is what differs from the highlight inside the item, clear of any frame.
    auto inkOn = [&](int y0, int y1, COLORREF ground) {
        int n = 0;
        // Starts two pixels inside the item on each measured side, and each comparison adds 0 or 1
        // to the count.
        for (int x = 2; x < 60; ++x)
            for (int y = y0 + 2; y < y1 - 2; ++y) n += lvWindowPixel(list, x, y) != ground;
        return n;
    };
    for (int i = 0; i < 4; ++i) {
        if (i == 2)
            EXPECT_GT(inkOn(i * row, (i + 1) * row, GetSysColor(COLOR_HIGHLIGHT)), 5) << "item " << i;
        else
            EXPECT_GT(ink(list, 0, 60, i * row, (i + 1) * row, GetSysColor(COLOR_WINDOW)), 5) << "item " << i;
    }
    EXPECT_EQ(lvWindowPixel(list, 100, 2 * row + row / 2), GetSysColor(COLOR_HIGHLIGHT)) << "the selection marked";

    // Drawn with its popups, the parent shows the list over itself; drawn
    // alone (a shell shows the list as a window of its own), it does not.
    auto draw = [&](bool withPopups) {
        // As large as the parent, so a point in the parent's client coordinates is also a pixel of
        // the surface.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 240);
        cairo_t* cr = cairo_create(s);
        lvDrawWindowTree(parent_, cr, withPopups);
        cairo_destroy(cr);
        // Cairo may hold back drawing, so the surface is flushed before its memory is read
        // directly.
        cairo_surface_flush(s);
        // The middle of the selected third row, one pixel further down for the list's border. It
        // is worked out on the screen, where the list lives, and then moved into the parent's
        // coordinates.
        POINT p{r.left + 100, r.top + 1 + 2 * row + row / 2};
        ScreenToClient(parent_, &p);
        // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels. The
        // value has to be taken before the surface is destroyed.
        uint32_t v = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                       p.y * cairo_image_surface_get_stride(s))[p.x];
        cairo_surface_destroy(s);
        // Cairo keeps red in bits 16 to 23 while a COLORREF keeps it in the lowest byte, so the
        // bytes are taken apart and put together again: 0xFF112233 becomes 0x00332211.
        return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    };
    EXPECT_EQ(draw(true), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(draw(false), GetSysColor(COLOR_HIGHLIGHT));

    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // This is false for a hidden window and for a destroyed one, so the test does not fix which of
    // the two closing does.
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_TRUE(lvShownPopups(parent_).empty());
}

// In a dialog, Enter and Escape close an open list and leave the dialog
// alone; with the list closed they are the dialog's again.
TEST_F(ListControlTest, TheDialogManagerLeavesAnOpenListItsKeys) {
    lvDialogTemplate t;
    t.title = u"Choose";
    t.rect = RECT{0, 0, 160, 80};
    // The item rectangles hold a position and a size, not two corners: the button's 110, 6, 40, 14
    // is 40 wide and 14 high.
    t.AddItem(u"COMBOBOX", u"", 8, CBS_DROPDOWNLIST | WS_TABSTOP, RECT{6, 6, 100, 60});
    t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{110, 6, 40, 14});
    // Static because the dialog procedure is a lambda without captures, and set to 0 by hand
    // because a static keeps its value if the test runs again in the same process.
    static int ended;
    ended = 0;
    HWND dialog = lvCreateDialogTemplate(
        t, parent_,
        [](HWND d, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
            if (msg == WM_INITDIALOG) {
                for (const char16_t* s : {u"one", u"two", u"three"})
                    SendDlgItemMessageW(d, 8, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
                return TRUE;
            }
            // Enter arrives as IDOK through the default button and Escape as IDCANCEL, even with
            // no such button. The procedure only notes the id and leaves the dialog standing, so
            // the test can go on sending keys.
            if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
                ended = LOWORD(wp);
                return TRUE;
            }
            return FALSE;
        },
        0);
    ASSERT_NE(dialog, nullptr);
    HWND combo = GetDlgItem(dialog, 8);
    SetFocus(combo);
    // Plays a dialog's own message loop. IsDialogMessageW sees each message first, since it is
    // what turns Enter and Escape into commands; only what it declines is dispatched.
    auto key = [&](int vk) {
        lvInjectKey(vk, true);
        lvInjectKey(vk, false);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(dialog, &m)) DispatchMessageW(&m);
    };
    key(VK_F4);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    key(VK_DOWN);
    key(VK_RETURN);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The first Down in the open list selects item 0, and Enter keeps it. The command id is still
    // 0 afterwards, so the key went to the list and not to the OK button.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ended, 0);
    key(VK_F4);
    key(VK_ESCAPE);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(ended, 0);
    // The same key as before, now with the list closed, has to reach the default button.
    key(VK_RETURN);
    EXPECT_EQ(ended, IDOK);
    DestroyWindow(dialog);
}

}  // namespace
