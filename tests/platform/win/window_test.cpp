// Windows and classes: creation and destruction order, window longs and
// extra bytes, classes, atoms and properties, geometry, show/enable, text,
// subclassing, and the failure results for invalid handles.
#include "win_fixture.h"

using namespace wintest;

namespace {

using Msgs = std::vector<UINT>;

TEST_F(WinTest, CreateSendsNcCreateCreateSizeMoveWithTheCreationParameter) {
    // Static because the hook cannot capture. It leaves handled false, so the default procedure
    // still answers and creation goes on.
    static void* seen[2];
    TheHook() = [](HWND, UINT m, WPARAM, LPARAM lp, bool*) -> LRESULT {
        if (m == WM_NCCREATE) seen[0] = reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams;
        if (m == WM_CREATE) seen[1] = reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams;
        return 0;
    };
    int token = 7;
    HWND h = CreateWindowExW(0, kLogClass, u"title", WS_POPUP, 5, 6, 70, 40, nullptr, nullptr,
                             nullptr, &token);
    ASSERT_NE(h, nullptr);
    // The size and move messages follow WM_CREATE. WM_GETMINMAXINFO and WM_NCCALCSIZE are left out
    // of the list by the noise filter.
    EXPECT_EQ(Messages(h), (Msgs{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(seen[0], &token);
    EXPECT_EQ(seen[1], &token);
    char16_t buf[16];
    // The result counts the characters without the terminating null.
    EXPECT_EQ(GetWindowTextW(h, buf, 16), 5);
    EXPECT_EQ(std::u16string(buf), u"title");
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(WinTest, VisibleChildCreationNotifiesTheParentThenShows) {
    HWND top = Top();
    // Drops the parent's own creation messages, so that what follows comes from the child alone.
    Log().clear();
    HWND c = Child(top, 42);
    ASSERT_NE(c, nullptr);
    // The first four messages are those of any creation. WS_VISIBLE adds the last three, which
    // show the window once it exists.
    EXPECT_EQ(Messages(c), (Msgs{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                 WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    ASSERT_EQ(Count(top, WM_PARENTNOTIFY), 1);
    auto it = std::find_if(Log().begin(), Log().end(),
                           [&](const Entry& e) { return e.msg == WM_PARENTNOTIFY; });
    // WM_PARENTNOTIFY packs the event into the low word and the child's id into the high word,
    // with the child's handle in lp.
    EXPECT_EQ(LOWORD(it->wp), WM_CREATE);
    EXPECT_EQ(HIWORD(it->wp), 42);
    EXPECT_EQ(reinterpret_cast<HWND>(it->lp), c);
    EXPECT_EQ(GetParent(c), top);
    EXPECT_EQ(GetDlgCtrlID(c), 42);
    EXPECT_EQ(GetDlgItem(top, 42), c);
}

TEST_F(WinTest, CreationRefusedByTheProcedureFails) {
    struct Case {
        UINT refuse;
        LRESULT answer;
        Msgs expected;
    };
    // The clean-up matches how far creation got. Refused at WM_NCCREATE, the window gets just
    // WM_NCDESTROY; refused at WM_CREATE, it gets WM_DESTROY as well.
    const Case cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        // The hook cannot capture the loop variable, so it reaches the current case through this
        // static pointer, set before the window is created.
        static const Case* current;
        current = &c;
        Log().clear();
        TheHook() = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
            if (m != current->refuse) return 0;
            *handled = true;
            return current->answer;
        };
        HWND h = Top(WS_POPUP);
        EXPECT_EQ(h, nullptr);
        ASSERT_FALSE(Log().empty());
        // Creation returned null, so the handle is taken from the first logged message to check
        // that the window is really gone.
        EXPECT_FALSE(IsWindow(Log().front().hwnd));
        // Messages is called without a handle, so a message to any other window would also fail
        // the comparison.
        EXPECT_EQ(Messages(), c.expected) << "refusing " << c.refuse;
    }
}

TEST_F(WinTest, DestroyOrderOwnedFirstThenDestroyTopDownAndNcDestroyBottomUp) {
    HWND top = Top();
    // The tree is top with children a and b, a1 under a, and a popup that top owns but that is not
    // its child.
    HWND a = Child(top, 1);
    HWND b = Child(top, 2);
    HWND a1 = Child(a, 3);
    HWND popup = CreateWindowExW(0, kLogClass, u"owned", WS_POPUP, 0, 0, 10, 10, top, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(popup && a && b && a1);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& e : Log())
        if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) got.push_back({e.hwnd, e.msg});
    // The owned popup is destroyed completely before top gets its first message. WM_DESTROY then
    // goes parent first (top, a, a1, b) and WM_NCDESTROY children first (a1, a, b, top), so a
    // parent can still use its children in WM_DESTROY.
    std::vector<std::pair<HWND, UINT>> want = {
        {popup, WM_DESTROY}, {popup, WM_NCDESTROY}, {top, WM_DESTROY},  {a, WM_DESTROY},
        {a1, WM_DESTROY},    {b, WM_DESTROY},       {a1, WM_NCDESTROY}, {a, WM_NCDESTROY},
        {b, WM_NCDESTROY},   {top, WM_NCDESTROY}};
    EXPECT_EQ(got, want);
    for (HWND h : {top, a, b, a1, popup}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WinTest, ChildrenStillExistDuringTheParentsDestroyAndMayBeDestroyedThere) {
    static HWND child;
    // secondDestroy starts as true, so finding it false proves that the nested call ran and was
    // refused.
    static bool childAlive, secondDestroy = true;
    HWND top = Top();
    child = Child(top, 1);
    TheHook() = [](HWND h, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
        // Destroying the child sends WM_DESTROY through this same hook. Without the test for the
        // child the hook would run its destroy calls again from inside the child's own
        // destruction.
        if (m == WM_DESTROY && h != child) {
            childAlive = IsWindow(child);
            DestroyWindow(child);
            secondDestroy = DestroyWindow(h);  // already being destroyed
        }
        return 0;
    };
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_TRUE(childAlive);
    EXPECT_FALSE(secondDestroy);
    // The parent's destruction goes on after the hook and must not destroy the child a second
    // time.
    EXPECT_EQ(Count(child, WM_DESTROY), 1);
    EXPECT_EQ(Count(child, WM_NCDESTROY), 1);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WinTest, InvalidHandlesGiveTheFailureResult) {
    HWND dead = Top();
    DestroyWindow(dead);
    // One handle was valid once and the other never was. Both have to be recognised without
    // touching what they point to.
    HWND garbage = reinterpret_cast<HWND>(uintptr_t(0xDEAD0));
    for (HWND h : {dead, garbage}) {
        // Clears the error left by an earlier call, so the code checked below comes from this
        // round.
        SetLastError(0);
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(SetWindowLongPtrW(h, 0, 5), 0);
        EXPECT_EQ(SendMessageW(h, WM_USER, 1, 2), 0);
        EXPECT_FALSE(PostMessageW(h, WM_USER, 1, 2));
        EXPECT_FALSE(SetPropW(h, u"p", h));
        EXPECT_EQ(GetPropW(h, u"p"), nullptr);
        EXPECT_EQ(RemovePropW(h, u"p"), nullptr);
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(EnableWindow(h, FALSE));
        EXPECT_FALSE(MoveWindow(h, 0, 0, 1, 1, TRUE));
        RECT rc{1, 2, 3, 4};
        EXPECT_FALSE(GetClientRect(h, &rc));
        EXPECT_FALSE(GetWindowRect(h, &rc));
        POINT pt{0, 0};
        EXPECT_FALSE(ClientToScreen(h, &pt));
        EXPECT_EQ(MapWindowPoints(h, nullptr, &pt, 1), 0);
        EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 0u);
        EXPECT_FALSE(KillTimer(h, 1));
        EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
        EXPECT_FALSE(UpdateWindow(h));
        PAINTSTRUCT ps;
        EXPECT_EQ(BeginPaint(h, &ps), nullptr);
        EXPECT_EQ(GetDC(h), nullptr);
        EXPECT_EQ(SetFocus(h), nullptr);
        EXPECT_EQ(SetCapture(h), nullptr);
        EXPECT_EQ(GetParent(h), nullptr);
        EXPECT_EQ(GetDlgItem(h, 1), nullptr);
        EXPECT_FALSE(SetWindowTextW(h, u"x"));
        // The buffer starts with a letter to show that a failed GetWindowTextW still leaves an
        // empty string in it.
        char16_t buf[4] = {u'z', 0};
        EXPECT_EQ(GetWindowTextW(h, buf, 4), 0);
        EXPECT_EQ(buf[0], 0);
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 10, 1, 5, 0};
        EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 0);
        EXPECT_FALSE(GetScrollInfo(h, SB_VERT, &si));
        EXPECT_FALSE(EndDialog(h, 1));
        EXPECT_EQ(GetClassLongPtrW(h, GCLP_HCURSOR), 0u);
        EXPECT_FALSE(lvWindowSavePng(h, "/tmp/never.png"));
        // A dead parent makes the creation fail. The child is not turned into a top-level window
        // instead.
        EXPECT_EQ(CreateWindowExW(0, kLogClass, u"", WS_CHILD, 0, 0, 1, 1, h, nullptr, nullptr,
                                  nullptr),
                  nullptr);
    }
}

TEST_F(WinTest, ExtraBytesHoldPointerSizedCellsAt32BitOffsets) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    // The class asks for 4 bytes, room for one 32-bit long, yet a whole 64-bit value has to fit at
    // offset 0. Code written with 32-bit offsets can thus keep pointers in its extra bytes.
    wc.cbWndExtra = 4;
    wc.lpszClassName = u"LvExtra4";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND h4 = CreateWindowExW(0, u"LvExtra4", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr);
    const LONG_PTR big = LONG_PTR(0x123456789ABCDEF0LL);
    EXPECT_EQ(SetWindowLongPtrW(h4, 0, big), 0);
    EXPECT_EQ(GetWindowLongPtrW(h4, 0), big);
    // A 32-bit read of the same cell gives the low half of the value.
    EXPECT_EQ(GetWindowLongW(h4, 0), LONG(0x9ABCDEF0));

    struct Case {
        int cb, index;
        bool ok;
    };
    // An index is accepted when it is not negative, is a multiple of 4 and leaves 4 bytes up to
    // cb. So 8/4 passes since 4 + 4 = 8, while 4/2 is not aligned and 8/8 starts past the end.
    const Case cases[] = {{4, 0, true},  {4, 4, false}, {4, 2, false}, {8, 4, true},
                          {8, 8, false}, {0, 0, false}, {12, 8, true}, {8, -3, false}};
    for (const Case& c : cases) {
        HWND h = c.cb == 4 ? h4 : nullptr;
        if (!h) {
            // The class name comes from the size: 8 gives the letter I, 12 gives M. The three
            // cases of size 8 share one class, so the later registrations fail and their windows
            // use the first, which is why the result is not checked.
            std::u16string name = u"LvExtraCase" + std::u16string(1, char16_t(u'A' + c.cb));
            WNDCLASSW w2 = wc;
            w2.cbWndExtra = c.cb;
            w2.lpszClassName = name.c_str();
            RegisterClassW(&w2);
            h = CreateWindowExW(0, name.c_str(), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
        }
        ASSERT_NE(h, nullptr);
        SetLastError(0);
        SetWindowLongPtrW(h, c.index, 77);
        // A refused write stores nothing, and the read at the same index is refused as well and
        // gives 0.
        EXPECT_EQ(GetWindowLongPtrW(h, c.index), c.ok ? 77 : 0) << c.cb << "/" << c.index;
        EXPECT_EQ(GetLastError(), c.ok ? 0u : ERROR_INVALID_INDEX) << c.cb << "/" << c.index;
    }
    // A pointer at offset 0 and a long at offset 4 do not overlap.
    HWND h8 = Top(WS_POPUP);
    // In plain memory an 8-byte value at offset 0 would cover offset 4. Here the offsets name
    // separate cells, so both values survive.
    SetWindowLongPtrW(h8, 0, big);
    SetWindowLongW(h8, 4, -5);
    EXPECT_EQ(GetWindowLongPtrW(h8, 0), big);
    EXPECT_EQ(GetWindowLongW(h8, 4), -5);
    // A class cannot be removed while it has windows, so the window goes first.
    DestroyWindow(h4);
    EXPECT_TRUE(UnregisterClassW(u"LvExtra4", nullptr));
}

TEST_F(WinTest, NegativeWindowLongsRoundTrip) {
    HWND top = Top();
    HWND c = Child(top, 9);
    int inst = 0;
    struct Case {
        int index;
        LONG_PTR value;
    };
    // The user-data value needs more than 32 bits, so a path that cut it to a LONG would fail the
    // comparison.
    const Case cases[] = {{GWLP_USERDATA, LONG_PTR(0x7FFF00001234LL)},
                          {GWLP_ID, 1234},
                          {GWLP_HINSTANCE, reinterpret_cast<LONG_PTR>(&inst)},
                          {GWL_EXSTYLE, WS_EX_CLIENTEDGE}};
    for (const Case& k : cases) {
        LONG_PTR old = GetWindowLongPtrW(c, k.index);
        // A write returns the value it replaces, which has to equal what was read just before.
        EXPECT_EQ(SetWindowLongPtrW(c, k.index, k.value), old);
        EXPECT_EQ(GetWindowLongPtrW(c, k.index), k.value);
    }
    // GWLP_ID and GetDlgCtrlID read the same id, so the write in the loop shows here.
    EXPECT_EQ(GetDlgCtrlID(c), 1234);
    EXPECT_EQ(GetWindowLongPtrW(c, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));
    // An unknown negative index gives 0, which could also be a stored value. The error code tells
    // the two apart.
    EXPECT_EQ(GetWindowLongPtrW(c, -99), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    Log().clear();
    DWORD style = DWORD(GetWindowLongW(c, GWL_STYLE));
    SetWindowLongW(c, GWL_STYLE, LONG(style | WS_BORDER));
    EXPECT_EQ(Messages(c), (Msgs{WM_STYLECHANGING, WM_STYLECHANGED}));
    // In both style messages wp names the long that changes, here the style and not the extended
    // style.
    EXPECT_EQ(Log()[0].wp, WPARAM(GWL_STYLE));
    EXPECT_EQ(DWORD(GetWindowLongW(c, GWL_STYLE)), style | WS_BORDER);
}

LRESULT SubclassProc(HWND h, UINT m, WPARAM wp, LPARAM lp);
// Filled from the result of SetWindowLongPtrW. SubclassProc calls through it, so it has to be set
// before the window gets its next message.
WNDPROC g_previous;
int g_subclassSeen;

// Adds 100 to the previous procedure's answer for one message, keeps a second to itself and passes
// the rest on, so a result shows which procedures had a part in it.
LRESULT SubclassProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER + 1) {
        ++g_subclassSeen;
        return 100 + CallWindowProcW(g_previous, h, m, wp, lp);
    }
    if (m == WM_USER + 2) return 55;  // swallowed
    return CallWindowProcW(g_previous, h, m, wp, lp);
}

TEST_F(WinTest, SubclassingReplacesTheProcedureAndCanCallThePreviousOne) {
    HWND h = Top();
    // The logging procedure answers 1 to WM_USER + 1 and leaves everything else to the default
    // procedure.
    TheHook() = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
        *handled = m == WM_USER + 1;
        return 1;
    };
    g_subclassSeen = 0;
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(g_previous, &LoggingProc);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
    Log().clear();
    // 101 is 100 from SubclassProc plus 1 from the hook behind LoggingProc, so both procedures
    // ran.
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 101);
    EXPECT_EQ(SendMessageW(h, WM_USER + 2, 0, 0), 55);
    EXPECT_EQ(g_subclassSeen, 1);
    EXPECT_EQ(Messages(h), (Msgs{WM_USER + 1}));  // the swallowed one never reached it
    // Restored, the original procedure answers again.
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 1);
    // The count stays at 1, so the subclass no longer sees messages once the old procedure is
    // back.
    EXPECT_EQ(g_subclassSeen, 1);
}

TEST_F(WinTest, ClassRegistrationLookupAndRemoval) {
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof ex;
    ex.style = CS_DBLCLKS | CS_GLOBALCLASS;
    ex.lpfnWndProc = LoggingProc;
    // 8 bytes of class storage, shared by the windows of the class. Offset 4 is used below.
    ex.cbClsExtra = 8;
    ex.cbWndExtra = 8;
    ex.hCursor = LoadCursorW(nullptr, IDC_WAIT);
    ex.lpszClassName = u"LvRegTest";
    ATOM atom = RegisterClassExW(&ex);
    ASSERT_NE(atom, 0);
    // Registering the same name twice fails and leaves the first class as it was, as the lookup
    // that follows shows.
    EXPECT_EQ(RegisterClassExW(&ex), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(nullptr, u"lvregtest", &info));  // names ignore case
    EXPECT_EQ(info.style, CS_DBLCLKS | CS_GLOBALCLASS);
    EXPECT_EQ(info.cbWndExtra, 8);
    EXPECT_EQ(info.lpfnWndProc, &LoggingProc);
    // By atom too.
    HWND h = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetClassLongPtrW(h, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(ex.hCursor));
    EXPECT_EQ(GetClassLongPtrW(h, GCW_ATOM), atom);
    // The result is the previous value. It is 0 because class extra bytes start out cleared.
    EXPECT_EQ(SetClassLongPtrW(h, 4, 99), 0u);
    EXPECT_EQ(GetClassLongPtrW(h, 4), 99u);
    char16_t name[32];
    // The name comes back in the case it was registered with, although lookups ignore case.
    EXPECT_EQ(GetClassNameW(h, name, 32), 9);
    EXPECT_EQ(std::u16string(name), u"LvRegTest");
    // The window created above still uses the class, so removal is refused until that window is
    // destroyed.
    EXPECT_FALSE(UnregisterClassW(u"LvRegTest", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(u"LvRegTest", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"LvRegTest", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(CreateWindowExW(0, u"LvRegTest", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // Bad registrations.
    WNDCLASSEXW bad = ex;
    bad.cbSize = 12;
    EXPECT_EQ(RegisterClassExW(&bad), 0);
    bad = ex;
    bad.cbWndExtra = -1;
    EXPECT_EQ(RegisterClassExW(&bad), 0);
    EXPECT_EQ(RegisterClassW(nullptr), 0);
    // A child without a parent is refused.
    EXPECT_EQ(CreateWindowExW(0, kLogClass, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

TEST_F(WinTest, AtomsAreCountedAndCaseInsensitive) {
    struct Case {
        const char16_t* name;
        bool ok;
        ATOM integer;  // expected integer atom, 0 for a string atom
    };
    // A # followed by digits alone is an integer atom, valid from 1 to 0xBFFF. So #0 and #49152
    // (0xC000) are refused, while #12a is not a number and becomes a string atom.
    const Case cases[] = {{u"#123", true, 123},  {u"#0", false, 0},   {u"#49152", false, 0},
                          {u"#12a", true, 0},    {u"", false, 0},     {u"plain", true, 0}};
    for (const Case& c : cases) {
        ATOM a = AddAtomW(c.name);
        EXPECT_EQ(a != 0, c.ok) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        if (c.integer) {
            EXPECT_EQ(a, c.integer);
        }
        if (c.ok && !c.integer) {
            // String atoms start at 0xC000, above the integer atoms, so a value shows its kind.
            EXPECT_GE(a, 0xC000);
        }
        // Gives back the reference taken by AddAtomW, so that no case leaves an atom behind.
        if (a) DeleteAtom(a);
    }
    EXPECT_EQ(AddAtomW(MAKEINTATOM(0)), 0);
    // A string atom may have at most 255 characters.
    EXPECT_EQ(AddAtomW(std::u16string(256, u'x').c_str()), 0);

    // This call and the next add the same name, so the atom holds two references and has to be
    // deleted twice.
    ATOM a = AddAtomW(u"LxProp");
    EXPECT_EQ(AddAtomW(u"lxprop"), a);
    EXPECT_EQ(FindAtomW(u"LXPROP"), a);
    EXPECT_EQ(GlobalFindAtomW(u"LxProp"), 0);  // the tables are separate
    char16_t buf[8];
    // Four cells hold three characters and the terminating null. The result counts the characters
    // copied.
    EXPECT_EQ(GetAtomNameW(a, buf, 4), 3u);  // truncated
    EXPECT_EQ(std::u16string(buf), u"LxP");
    // DeleteAtom returns 0 on success, also when a reference remains, and returns the atom itself
    // on failure.
    EXPECT_EQ(DeleteAtom(a), 0);
    EXPECT_EQ(FindAtomW(u"lxprop"), a);  // one reference left
    EXPECT_EQ(DeleteAtom(a), 0);
    EXPECT_EQ(FindAtomW(u"lxprop"), 0);
    EXPECT_EQ(DeleteAtom(a), a);  // no longer there
    // An integer atom has a name without having been added: it is built from the number.
    EXPECT_EQ(GetAtomNameW(123, buf, 8), 4u);
    EXPECT_EQ(std::u16string(buf), u"#123");
}

TEST_F(WinTest, PropertiesByStringOrAtomAndTheirAtomsAreReleased) {
    HWND h = Top();
    int x = 0, y = 0;
    ASSERT_TRUE(SetPropW(h, u"lxprop", &x));
    // A property set by string keeps its name as a global atom, which is why it can be found here
    // and used as the key below.
    ATOM a = GlobalFindAtomW(u"LXPROP");
    ASSERT_NE(a, 0);
    EXPECT_EQ(GetPropW(h, MAKEINTATOM(a)), &x);
    EXPECT_EQ(GetPropW(h, u"LxProp"), &x);
    // Replacing a value must not take another reference on the atom. Otherwise the name would
    // still be found after the one RemovePropW below.
    ASSERT_TRUE(SetPropW(h, MAKEINTATOM(a), &y));  // replaces
    EXPECT_EQ(GetPropW(h, u"lxprop"), &y);
    EXPECT_EQ(GetPropW(h, u"other"), nullptr);
    SetPropW(h, u"CMPDILOG", &x);
    // Enumeration names string-keyed properties by their strings.
    EXPECT_EQ(EnumPropsW(h, [](HWND, LPCWSTR key, HANDLE) -> BOOL {
                  return !IS_INTRESOURCE(key) ? TRUE : FALSE;
              }),
              TRUE);
    // RemovePropW returns the value it removes. Here that is the replacement and not the first
    // one.
    EXPECT_EQ(RemovePropW(h, u"lxprop"), &y);
    EXPECT_EQ(GetPropW(h, u"lxprop"), nullptr);
    EXPECT_EQ(GlobalFindAtomW(u"lxprop"), 0);  // released with the property
    DestroyWindow(h);
    EXPECT_EQ(GlobalFindAtomW(u"CMPDILOG"), 0);  // released with the window
}

TEST_F(WinTest, ClientAreaFollowsStylesAndCoordinatesMap) {
    struct Case {
        DWORD style;
        DWORD exStyle;
        RECT client;
    };
    // The frame is taken off both sides: a border is 1 pixel (200 - 2 = 198), a sizing frame 4, a
    // client edge 2 and a scroll bar 16 on one side. A caption has a 3-pixel frame and a 19-pixel
    // title: 200 - 6 = 194 and 100 - 6 - 19 = 75.
    const Case cases[] = {
        {WS_POPUP, 0, {0, 0, 200, 100}},
        {WS_POPUP | WS_BORDER, 0, {0, 0, 198, 98}},
        {WS_POPUP | WS_VSCROLL, 0, {0, 0, 184, 100}},
        {WS_POPUP | WS_HSCROLL | WS_VSCROLL, 0, {0, 0, 184, 84}},
        {WS_POPUP | WS_CAPTION, 0, {0, 0, 194, 75}},
        {WS_POPUP | WS_THICKFRAME, 0, {0, 0, 192, 92}},
        {WS_POPUP, WS_EX_CLIENTEDGE, {0, 0, 196, 96}},
    };
    for (const Case& c : cases) {
        HWND h = CreateWindowExW(c.exStyle, kLogClass, u"", c.style, 10, 20, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        RECT rc;
        ASSERT_TRUE(GetClientRect(h, &rc));
        EXPECT_EQ(Str(rc), Str(c.client)) << std::hex << c.style;
        if (!(c.style & (WS_HSCROLL | WS_VSCROLL))) {  // scroll bars are not counted
            RECT adj = c.client;
            // Going the other way, the client size grown by the same frame has to give back the
            // outer 200 x 100.
            AdjustWindowRectEx(&adj, c.style, FALSE, c.exStyle);
            EXPECT_EQ(adj.right - adj.left, 200);
            EXPECT_EQ(adj.bottom - adj.top, 100);
        }
        DestroyWindow(h);
    }
    // The border moves the client origin of top to (11, 21). So c starts at (41, 61) and cc at
    // (46, 67) on the screen, and the points tested below are chosen from these.
    HWND top = CreateWindowExW(0, kLogClass, u"", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 20, 200,
                               100, nullptr, nullptr, nullptr, nullptr);
    HWND c = Child(top, 1, 30, 40, 50, 30);
    HWND cc = Child(c, 2, 5, 6, 10, 10);
    POINT p{1, 2};
    ClientToScreen(cc, &p);
    EXPECT_EQ(p.x, 10 + 1 + 30 + 5 + 1);
    EXPECT_EQ(p.y, 20 + 1 + 40 + 6 + 2);
    ScreenToClient(cc, &p);
    EXPECT_EQ(p.x, 1);
    RECT wr;
    GetWindowRect(c, &wr);
    EXPECT_EQ(Str(wr), "41,61,91,91");
    POINT q{0, 0};
    // From cc to top the offset is 30 + 5 across and 40 + 6 down. The result packs it, with the
    // horizontal part in the low word.
    int delta = MapWindowPoints(cc, top, &q, 1);
    EXPECT_EQ(q.x, 35);
    EXPECT_EQ(q.y, 46);
    EXPECT_EQ(LOWORD(uintptr_t(delta)), 35);
    // (47, 68) lies in cc, (45, 65) in c but left of and above cc, and (12, 22) in top alone. The
    // innermost window wins.
    EXPECT_EQ(WindowFromPoint(POINT{47, 68}), cc);
    EXPECT_EQ(WindowFromPoint(POINT{45, 65}), c);
    EXPECT_EQ(WindowFromPoint(POINT{12, 22}), top);
    // A hidden window lets the point through to its parent, and so does a disabled one, as the
    // next step shows.
    ShowWindow(cc, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{47, 68}), c);
    EnableWindow(c, FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{47, 68}), top);
    // This call takes client coordinates of top and, unlike WindowFromPoint, still returns a
    // disabled child.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{35, 45}), c);
    // With the disabled child skipped, no child holds the point, so the parent itself is returned.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{35, 45}, CWP_SKIPDISABLED), top);
    EXPECT_TRUE(IsChild(top, cc));
    EXPECT_FALSE(IsChild(cc, top));
    EXPECT_EQ(GetAncestor(cc, GA_ROOT), top);
}

TEST_F(WinTest, MoveAndSizeMessagesOnlyForWhatChanged) {
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    HWND c = Child(top, 1, 0, 0, 50, 30);
    struct Case {
        int x, y, w, h;
        Msgs expected;
    };
    // The moves build on each other: a row is compared with the rectangle the row before it left,
    // starting from 0,0 50x30. The last row repeats the one before it, so no message is sent,
    // though MoveWindow still succeeds.
    const Case cases[] = {
        {5, 5, 50, 30, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {5, 5, 60, 30, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {6, 7, 61, 31, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
        {6, 7, 61, 31, {}},
    };
    for (const Case& k : cases) {
        Log().clear();
        EXPECT_TRUE(MoveWindow(c, k.x, k.y, k.w, k.h, TRUE));
        EXPECT_EQ(Messages(c), k.expected) << k.x << "," << k.y << " " << k.w << "x" << k.h;
    }
    Log().clear();
    MoveWindow(c, 6, 7, 80, 40, TRUE);
    auto size = std::find_if(Log().begin(), Log().end(), [](const Entry& e) { return e.msg == WM_SIZE; });
    ASSERT_NE(size, Log().end());
    // WM_SIZE carries the client size. The child has no frame, so this equals the window size.
    EXPECT_EQ(size->lp, MAKELPARAM(80, 40));
}

TEST_F(WinTest, GrowingInvalidatesTheNewStripOrAllWithRedrawStyles) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpszClassName = u"LvRedraw";
    RegisterClassW(&wc);
    HWND plain = Top(WS_POPUP | WS_VISIBLE, 100, 50);
    HWND redraw = Top(WS_POPUP | WS_VISIBLE, 100, 50, u"LvRedraw");
    // Lets the first paints run, so that both update regions are empty and what is found later
    // comes from the resize.
    lvPumpMessages();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(plain, &r, FALSE));
    MoveWindow(plain, 0, 0, 120, 50, TRUE);
    MoveWindow(redraw, 0, 0, 120, 50, TRUE);
    GetUpdateRect(plain, &r, FALSE);
    // Growing from 100 to 120 wide leaves the old pixels valid and just the strip from 100 to 120
    // to paint.
    EXPECT_EQ(Str(r), "100,0,120,50");
    GetUpdateRect(redraw, &r, FALSE);
    // With the redraw styles the layout may depend on the size, so the whole client area has to be
    // painted again.
    EXPECT_EQ(Str(r), "0,0,120,50");
}

TEST_F(WinTest, ShowAndEnableReportThePreviousStateAndNotifyOnce) {
    HWND top = Top(WS_POPUP);
    HWND c = Child(top, 1);
    EXPECT_FALSE(IsWindowVisible(c));  // the parent is hidden
    Log().clear();
    // The result tells whether the window was visible before, not whether the call worked. So the
    // first call gives FALSE and the second TRUE.
    EXPECT_FALSE(ShowWindow(top, SW_SHOWNOACTIVATE));
    EXPECT_TRUE(ShowWindow(top, SW_SHOWNOACTIVATE));
    EXPECT_EQ(Count(top, WM_SHOWWINDOW), 1);
    // The child had its visible style all along. It counts as visible once its parent is shown
    // too.
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_TRUE(ShowWindow(c, SW_HIDE));
    EXPECT_FALSE(ShowWindow(c, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(c));

    ShowWindow(c, SW_SHOW);
    // The child takes the focus so that disabling it below has a focus to remove.
    SetFocus(c);
    ASSERT_EQ(GetFocus(), c);
    Log().clear();
    // The result tells whether the window was disabled before: FALSE on the first call and TRUE on
    // the second, which changes nothing and sends no second WM_ENABLE.
    EXPECT_FALSE(EnableWindow(c, FALSE));
    EXPECT_TRUE(EnableWindow(c, FALSE));
    EXPECT_EQ(Count(c, WM_ENABLE), 1);
    EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses the focus
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_TRUE(EnableWindow(c, TRUE));
    EXPECT_TRUE(IsWindowEnabled(c));
    EXPECT_EQ(Count(c, WM_ENABLE), 2);
}

TEST_F(WinTest, WindowTextRoundTripsAndTruncates) {
    HWND h = Top();
    EXPECT_TRUE(SetWindowTextW(h, u"Lorvantine report"));
    EXPECT_EQ(GetWindowTextLengthW(h), 17);
    char16_t buf[8];
    // Eight cells hold seven characters and the terminating null, so the text is cut to fit and
    // the result is what was copied.
    EXPECT_EQ(GetWindowTextW(h, buf, 8), 7);
    EXPECT_EQ(std::u16string(buf), u"Lorvant");
    EXPECT_EQ(GetWindowTextW(h, buf, 0), 0);
    // A null text clears the title and counts as success.
    EXPECT_TRUE(SetWindowTextW(h, nullptr));
    EXPECT_EQ(GetWindowTextLengthW(h), 0);
    EXPECT_EQ(FindWindowW(kLogClass, u""), h);
}

TEST_F(WinTest, TreeNavigationAndEnumeration) {
    HWND top = Top();
    HWND a = Child(top, 1), b = Child(top, 2), c = Child(top, 3);
    HWND a1 = Child(a, 4);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // creation order is the tab order
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM lp) {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // The enumeration goes depth first: a1 comes right after its parent a and before a's sibling
    // b.
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b, c}));
    // HWND_TOP puts the child first among its siblings, so z-order and the order seen by GetWindow
    // are one list. HWND_BOTTOM puts it last again.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    // GetAncestor names the desktop as the parent of a top-level window, while GetParent gives
    // null for it.
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(top, GA_PARENT));
    EXPECT_EQ(GetParent(top), nullptr);
}

// A window's owned popups stay above it whatever brings it forward: a popup
// made before its owner was activated or raised still takes the pointer
// over the owner, and so does the popup of a popup it owns.
TEST_F(WinTest, OwnedPopupsStayAboveTheirOwner) {
    HWND owner = Top(WS_POPUP | WS_VISIBLE, 200, 100);
    HWND list = CreateWindowExW(0, kLogClass, u"", WS_POPUP | WS_VISIBLE, 20, 30, 40, 40, owner, nullptr, nullptr,
                                nullptr);
    HWND inner = CreateWindowExW(0, kLogClass, u"", WS_POPUP | WS_VISIBLE, 25, 35, 10, 10, list, nullptr, nullptr,
                                 nullptr);
    // Covers exactly the same area as owner, so any test point inside it shows which of the two
    // groups is in front.
    HWND other = Top(WS_POPUP | WS_VISIBLE, 200, 100);
    // Both points are on the screen. (22, 32) is in list but outside inner, which starts at (25,
    // 35), and (27, 37) is inside both.
    const POINT onList{22, 32}, onInner{27, 37};
    struct Case {
        const char* what;
        void (*raise)(HWND);
    } cases[] = {
        {"activated", [](HWND h) { SetActiveWindow(h); }},
        {"raised", [](HWND h) { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }},
        {"brought to the top", [](HWND h) { BringWindowToTop(h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts other in front again, so a case does not profit from the raise of the case before.
        // The next check confirms that the popups really start out covered.
        SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(WindowFromPoint(onList), other);
        // The call names the owner alone. Its popup and that popup's own popup have to come
        // forward with it, in that order.
        c.raise(owner);
        EXPECT_EQ(WindowFromPoint(onList), list);
        EXPECT_EQ(WindowFromPoint(onInner), inner);
    }
}

}  // namespace
