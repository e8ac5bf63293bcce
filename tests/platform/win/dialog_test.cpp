// Message boxes and dialogs: default and scripted answers, the modal loop,
// WM_INITDIALOG, dialog items, the owner's disabling, and a host's handler.
#include "win_fixture.h"

using namespace wintest;

namespace {

constexpr int kName = 101, kCheck = 102;

// Rectangles are in dialog units, not pixels. The order of the items is the tab order, so the edit
// comes first and the check box after it, which the Tab test relies on. The ids IDOK and IDCANCEL
// are those the dialog manager uses for Enter and Escape.
lvDialogTemplate SampleTemplate() {
    lvDialogTemplate t;
    t.title = u"Modify Expression";
    t.rect = RECT{0, 0, 200, 100};
    t.items = {
        {u"EDIT", u"", kName, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, {10, 10, 100, 12}},
        {u"BUTTON", u"Distinct", kCheck, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, {10, 30, 60, 10}},
        {u"BUTTON", u"OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {10, 80, 50, 14}},
        {u"BUTTON", u"Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, {70, 80, 50, 14}},
    };
    return t;
}

// Holds what a dialog procedure saw while it ran, because the controls no longer exist once a
// modal dialog has returned. In SampleProc commands counts cancel requests; in ListProc it adds up
// control ids.
struct DlgRecord {
    LPARAM initParam = 0;
    // Starts as true so that a dialog whose WM_INITDIALOG never ran fails the check for a disabled
    // owner.
    bool ownerEnabledInside = true;
    std::u16string nameAtOk;
    UINT checkAtOk = 0;
    int commands = 0;
    bool ignoreCancel = false;
};
DlgRecord g_rec;
HWND g_owner;

// Ends with 42 on OK, a value that is no button id, so a test can tell that the result came from
// EndDialog and not from the button pressed.
INT_PTR SampleProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        g_rec.initParam = lp;
        g_rec.ownerEnabledInside = IsWindowEnabled(g_owner);
        SetDlgItemTextW(dlg, kName, u"initial");
        // TRUE asks the dialog manager to give the focus to the first control that can take it.
        return TRUE;
    case WM_COMMAND:
        // Counted before ignoreCancel is looked at, so a cancel that the procedure refuses is
        // still recorded.
        if (LOWORD(wp) == IDCANCEL) ++g_rec.commands;
        if (LOWORD(wp) == IDOK) {
            char16_t buf[64];
            // The text is read and stored before EndDialog, while the edit control still exists.
            GetDlgItemTextW(dlg, kName, buf, 64);
            g_rec.nameAtOk = buf;
            g_rec.checkAtOk = IsDlgButtonChecked(dlg, kCheck);
            EndDialog(dlg, 42);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL && !g_rec.ignoreCancel) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

class DialogTest : public WinTest {
protected:
    // The base class is set up before the owner window is created. Record and owner are made anew
    // for each test, so no answers carry over from the one before.
    void SetUp() override {
        WinTest::SetUp();
        g_rec = DlgRecord{};
        g_owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
};

TEST_F(DialogTest, MessageBoxDefaultsToTheSafeAnswer) {
    struct Case {
        UINT type;
        int answer;
    };
    // Without a script the answer is Cancel where there is such a button, No for a Yes/No box,
    // Abort for Abort/Retry/Ignore, and OK where that is the sole button. Icon and modality flags
    // share the value with the button type and must not change the answer.
    const Case cases[] = {{MB_OK, IDOK},
                          {MB_OKCANCEL, IDCANCEL},
                          {MB_YESNO | MB_ICONQUESTION, IDNO},
                          {MB_YESNOCANCEL, IDCANCEL},
                          {MB_ABORTRETRYIGNORE, IDABORT},
                          {MB_RETRYCANCEL, IDCANCEL},
                          {MB_TASKMODAL | MB_ICONWARNING, IDOK}};
    for (const Case& c : cases) EXPECT_EQ(MessageBoxW(g_owner, u"text", u"cap", c.type), c.answer);
    EXPECT_EQ(MessageBoxW(nullptr, u"bad", nullptr, 0x7), 0);  // no such type
    // The refused box with type 0x7 leaves no event, so the count equals the number of table rows.
    ASSERT_EQ(lvUiEvents().size(), std::size(cases));
    EXPECT_EQ(lvUiEvents()[0].text, u"text");
    EXPECT_FALSE(lvUiEvents()[0].scripted);
}

TEST_F(DialogTest, MessageBoxAnswersComeFromTheScriptInOrder) {
    lvScriptMessageBox(IDYES);
    lvScriptMessageBox(IDRETRY);
    EXPECT_EQ(MessageBoxW(g_owner, u"Delete?", nullptr, MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxW(g_owner, u"Again?", u"Lorvantine", MB_RETRYCANCEL), IDRETRY);
    // Both scripted answers are used up by now, so this box falls back to its default and its
    // event is not marked as scripted.
    EXPECT_EQ(MessageBoxW(g_owner, u"Third", nullptr, MB_OKCANCEL), IDCANCEL);
    const auto& ev = lvUiEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].caption, u"Error");  // the default caption
    EXPECT_TRUE(ev[0].scripted);
    EXPECT_EQ(ev[1].answer, IDRETRY);
    EXPECT_FALSE(ev[2].scripted);
}

TEST_F(DialogTest, ScriptedModalDialogRunsInitAndEndsWithTheProceduresResult) {
    // The script applies because its id, 18, is the one passed to the dialog below. WM_INITDIALOG
    // first sets "initial", then the script overwrites the name, ticks the box and presses OK, and
    // SampleProc records both values and ends with 42.
    lvScriptDialog(lvDialogScript{18, {{kName, u"Sum(amount)"}}, {{kCheck, BST_CHECKED}}, IDOK});
    lvDialogTemplate t = SampleTemplate();
    INT_PTR r = lvDialogBoxTemplate(t, g_owner, SampleProc, 1234, 18);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(g_rec.initParam, 1234);
    EXPECT_FALSE(g_rec.ownerEnabledInside);  // the owner is disabled while it runs
    EXPECT_TRUE(IsWindowEnabled(g_owner));
    EXPECT_EQ(GetActiveWindow(), g_owner);  // and active again afterwards
    EXPECT_EQ(g_rec.nameAtOk, u"Sum(amount)");
    EXPECT_EQ(g_rec.checkAtOk, BST_CHECKED);
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(lvUiEvents()[0].kind, lvUiEvent::DialogShown);
    EXPECT_EQ(lvUiEvents()[0].text, u"Modify Expression");
    EXPECT_EQ(lvUiEvents()[0].answer, 42);
    EXPECT_TRUE(lvUiEvents()[0].scripted);
    // 0x8002 is 32770, the atom of the system's dialog class, so the search would find a dialog
    // window left behind.
    EXPECT_EQ(FindWindowW(MAKEINTATOM(0x8002), nullptr), nullptr);  // destroyed afterwards
}

TEST_F(DialogTest, UnscriptedDialogsAreCancelledEvenIfTheProcedureIgnoresCancel) {
    lvDialogTemplate t = SampleTemplate();
    EXPECT_EQ(lvDialogBoxTemplate(t, g_owner, SampleProc, 0), IDCANCEL);
    EXPECT_EQ(g_rec.commands, 1);  // the scripted Escape
    g_rec = DlgRecord{};
    // The procedure now counts the cancel but doesn't end the dialog. The loop then has to cancel
    // and finish by itself, or the call would never return.
    g_rec.ignoreCancel = true;
    EXPECT_EQ(lvDialogBoxTemplate(t, g_owner, SampleProc, 0), IDCANCEL);
    EXPECT_EQ(g_rec.commands, 2);  // the script's Escape, then the loop's cancel
    // A script for another dialog does not apply.
    lvScriptDialog(lvDialogScript{99, {}, {}, IDOK});
    g_rec = DlgRecord{};
    EXPECT_EQ(lvDialogBoxTemplate(t, g_owner, SampleProc, 0, 18), IDCANCEL);
}

TEST_F(DialogTest, ScriptActionsAndPostedInputRunInTheModalLoop) {
    lvDialogScript sc;
    // With no button to press, the dialog ends only through what the action sets off.
    sc.press = 0;  // the action drives the dialog
    sc.action = [](HWND dlg, void*) {
        HWND edit = GetDlgItem(dlg, kName);
        SetFocus(edit);
        // Selects the whole text, so the typed x replaces "initial" instead of being added to it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        lvInjectChar(u'x');
        // The injected keys wait in the queue until the modal loop takes them. Enter reaches OK
        // because that button has the BS_DEFPUSHBUTTON style.
        lvInjectKey(VK_RETURN, true);  // the default button, through the dialog manager
        lvInjectKey(VK_RETURN, false);
    };
    lvScriptDialog(sc);
    lvDialogTemplate t = SampleTemplate();
    EXPECT_EQ(lvDialogBoxTemplate(t, g_owner, SampleProc, 0), 42);
    EXPECT_EQ(g_rec.nameAtOk, u"x");
}

// A list box that notifies and one that does not: choosing an item selects
// it in both, and only the first tells the dialog.
INT_PTR ListProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        for (int id : {201, 202})
            for (const char16_t* item : {u"one", u"two"})
                SendDlgItemMessageW(dlg, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return TRUE;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE) {
        // Adds the id instead of 1, so the total also shows who sent it: 201 means one message
        // from the first list, and a message from the second as well would make 403.
        g_rec.commands += LOWORD(wp);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
        EndDialog(dlg, 5);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogTest, ScriptsChooseListItemsAndPressButtons) {
    lvDialogTemplate t = SampleTemplate();
    // LBS_NOTIFY is the one style in which the two lists differ, and it decides whether the parent
    // is told about a selection.
    t.items.push_back({u"LISTBOX", u"", 201, WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, {10, 50, 60, 20}});
    t.items.push_back({u"LISTBOX", u"", 202, WS_CHILD | WS_VISIBLE, 0, {80, 50, 60, 20}});
    lvDialogScript sc;
    sc.press = 0;
    sc.action = [](HWND dlg, void*) {
        EXPECT_TRUE(lvChooseListItem(dlg, 201, 1));
        EXPECT_TRUE(lvChooseListItem(dlg, 202, 0));
        // An index past the two items and an id without a control are both refused. The selection
        // read back below is still 1, so the failed call left it alone.
        EXPECT_FALSE(lvChooseListItem(dlg, 201, 5));
        EXPECT_FALSE(lvChooseListItem(dlg, 999, 0));
        EXPECT_EQ(SendDlgItemMessageW(dlg, 201, LB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageW(dlg, 202, LB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(lvPressButton(dlg, 999));
        // Comes last, because OK makes ListProc end the dialog.
        EXPECT_TRUE(lvPressButton(dlg, IDOK));
    };
    lvScriptDialog(sc);
    EXPECT_EQ(lvDialogBoxTemplate(t, g_owner, ListProc, 0), 5);
    EXPECT_EQ(g_rec.commands, 201);  // one notification, from the notifying list
}

// Takes over both message boxes and dialogs while it is installed. Its results, IDRETRY and 7,
// differ from the defaults and from SampleProc's 42, so the tests can tell who answered.
struct HostHandler : lvUiHandler {
    int boxes = 0;
    int MessageBox(HWND, LPCWSTR, LPCWSTR, UINT) override {
        ++boxes;
        return IDRETRY;
    }
    // Ending the dialog here is enough: the procedure gets no OK or Cancel, and 7 becomes the
    // result of the call.
    void RunDialog(HWND dlg, uintptr_t) override { EndDialog(dlg, 7); }
};

TEST_F(DialogTest, AHostHandlerReplacesTheScript) {
    HostHandler host;
    lvUiHandler* old = lvSetUiHandler(&host);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", MB_RETRYCANCEL), IDRETRY);
    lvDialogTemplate t = SampleTemplate();
    EXPECT_EQ(lvDialogBoxTemplate(t, g_owner, SampleProc, 0), 7);
    // Setting a handler returns the one before it. The handler is a local object, so it must be
    // removed before the test returns, or a pointer to a dead object would stay installed.
    EXPECT_EQ(lvSetUiHandler(nullptr), &host);
    // The dialog went to RunDialog and was not counted as a box.
    EXPECT_EQ(host.boxes, 1);
}

const lvDialogTemplate* Provide(void*, HINSTANCE, LPCWSTR name) {
    // Static, so that the pointer handed out stays valid after the function returns.
    static lvDialogTemplate t = SampleTemplate();
    // A resource name is either a number packed into the pointer or a real string, and
    // IS_INTRESOURCE tells them apart. Null means there is no such template.
    return IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 11 ? &t : nullptr;
}

TEST_F(DialogTest, DialogBoxParamUsesTheTemplateProvider) {
    // With no provider installed the call gives IDCANCEL. With one that doesn't know the name, as
    // with 12 below, it gives -1 and sets the last error.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(11), g_owner, SampleProc, 5), IDCANCEL);
    lvSetDialogTemplateProvider(Provide, nullptr);
    // The script's id is the number of the dialog resource, 11.
    lvScriptDialog(lvDialogScript{11, {{kName, u"a"}}, {}, IDOK});
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(11), g_owner, SampleProc, 5), 42);
    EXPECT_EQ(g_rec.nameAtOk, u"a");
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(12), g_owner, SampleProc, 5), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // 0x4444 is not a window, and an invalid owner makes the call fail even though the template
    // exists.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(11),
                              reinterpret_cast<HWND>(uintptr_t(0x4444)), SampleProc, 5),
              -1);
    // The provider outlasts the test unless it is removed here.
    lvSetDialogTemplateProvider(nullptr, nullptr);
}

TEST_F(DialogTest, ModelessDialogItemsAndTheDialogManager) {
    lvDialogTemplate t = SampleTemplate();
    // A modeless dialog is shown on creation only if its template has WS_VISIBLE.
    t.style |= WS_VISIBLE;
    HWND dlg = lvCreateDialogTemplate(t, g_owner, SampleProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kName));  // WM_INITDIALOG said TRUE
    char16_t buf[32];
    EXPECT_EQ(GetDlgItemTextW(dlg, kName, buf, 32), 7u);
    EXPECT_EQ(std::u16string(buf), u"initial");
    // For an unknown item the length is 0 and the buffer is made an empty string, so the caller
    // doesn't read the earlier text.
    EXPECT_EQ(GetDlgItemTextW(dlg, 999, buf, 32), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_FALSE(SetDlgItemTextW(dlg, 999, u"x"));
    // The value travels as a UINT; the last argument makes both calls treat it as signed, so -25
    // survives the way there and back.
    EXPECT_TRUE(SetDlgItemInt(dlg, kName, UINT(-25), TRUE));
    BOOL ok = FALSE;
    EXPECT_EQ(int(GetDlgItemInt(dlg, kName, &ok, TRUE)), -25);
    EXPECT_TRUE(ok);
    SetDlgItemTextW(dlg, kName, u"12x");
    // The x makes the text no number. ok was TRUE before this call, so the check below shows that
    // it was written.
    GetDlgItemInt(dlg, kName, &ok, FALSE);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(CheckDlgButton(dlg, kCheck, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
    SendDlgItemMessageW(dlg, kCheck, BM_CLICK, 0, 0);  // an auto check box toggles
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_UNCHECKED);
    // Tab moves among tab stops; Escape sends IDCANCEL.
    auto pump = [dlg] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
    };
    lvInjectKey(VK_TAB, true);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCheck));
    lvInjectKey(VK_ESCAPE, true);
    pump();
    EXPECT_FALSE(IsWindowVisible(dlg));  // ended: hidden, to be destroyed by its owner
    // The window still exists after EndDialog, so its procedure can still be read. That is why
    // DestroyWindow has to follow below.
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&SampleProc));
    // 4 horizontal units are one average character width and 8 vertical units one character
    // height, so this rectangle yields the base units themselves, 6 by 13 pixels.
    RECT r{0, 0, 4, 8};
    MapDialogRect(dlg, &r);
    EXPECT_EQ(Str(r), "0,0,6,13");
    EXPECT_TRUE(DestroyWindow(dlg));
}

TEST_F(DialogTest, DialogResultsGoThroughMsgResult) {
    lvDialogTemplate t = SampleTemplate();
    HWND dlg = lvCreateDialogTemplate(
        t, g_owner,
        [](HWND d, UINT msg, WPARAM, LPARAM) -> INT_PTR {
            if (msg == WM_USER) {
                // TRUE from a dialog procedure means only that the message was handled; the value
                // for the sender has to be stored in DWLP_MSGRESULT. WM_CTLCOLORDLG is an
                // exception, and its return value goes straight to the sender.
                SetWindowLongPtrW(d, DWLP_MSGRESULT, 1234);
                return TRUE;
            }
            if (msg == WM_CTLCOLORDLG) return 77;  // returned as is
            return FALSE;
        },
        0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(SendMessageW(dlg, WM_USER, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORDLG, 0, 0), 77);
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 1, 0, 0), 0);
}

TEST_F(DialogTest, ListAndComboBoxesKeepTheirItems) {
    HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | LBS_SORT, 0, 0, 50, 50, g_owner,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    for (const char16_t* t : {u"pear", u"Apple", u"fig"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    char16_t buf[16];
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(std::u16string(buf), u"Apple");  // sorted without case
    // A start of -1 searches from the top. LB_FINDSTRING matches a prefix without regard to case,
    // so "PE" finds pear at index 2, while the exact search wants the whole text and finds nothing
    // for "pe".
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"PE")), 2);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"pe")),
              LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(buf)), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 5, 0), LB_ERR);
    // Inserting uses the given index and doesn't sort, so the list becomes Apple, kiwi, fig, pear.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"kiwi")), 1);
    // Deleting returns how many items remain: 4 - 1 = 3.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);

    HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 50, 50,
                                 g_owner, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"two"));
    // The 99 belongs to the item at index 1 and is read back through that index, apart from the
    // item's text.
    SendMessageW(combo, CB_SETITEMDATA, 1, 99);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 99);
    GetWindowTextW(combo, buf, 16);
    EXPECT_EQ(std::u16string(buf), u"two");
    // Emptying the list also drops the selection and the text shown for it.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(GetWindowTextLengthW(combo), 0);
}


// A mnemonic letter is underlined on its button and label; Alt and the
// letter (or the letter alone where the focus takes no characters) clicks
// the button, and a label's letter gives the keyboard to the control after
// it.
TEST_F(DialogTest, MnemonicsAreShownAndTaken) {
    constexpr int kVerify = 103, kPlain = 104, kLabel = 105, kField = 106;
    lvDialogTemplate t;
    t.title = u"Mnemonics";
    t.style = WS_POPUP | WS_VISIBLE;
    t.rect = RECT{0, 0, 200, 100};
    // kVerify and kPlain have the same size and differ only in the ampersand, so their pictures
    // can be compared. The label stands directly before the edit, which is how its letter finds
    // the field.
    t.items = {
        {u"BUTTON", u"&Verify", kVerify, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, {10, 10, 50, 14}},
        {u"BUTTON", u"Verify", kPlain, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, {70, 10, 50, 14}},
        {u"STATIC", u"&Name:", kLabel, WS_CHILD | WS_VISIBLE, 0, {10, 40, 40, 10}},
        {u"EDIT", u"", kField, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, {60, 40, 100, 12}},
        {u"BUTTON", u"OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {10, 80, 50, 14}},
    };
    // Static, because a lambda passed as a plain function pointer can't capture a local. It is
    // reset on the next line since its value would outlast a repeated run.
    static int verified = 0;
    verified = 0;
    HWND dlg = lvCreateDialogTemplate(
        t, g_owner,
        [](HWND, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
            if (msg == WM_COMMAND && LOWORD(wp) == kVerify) ++verified;
            return msg == WM_COMMAND;
        },
        0);
    ASSERT_NE(dlg, nullptr);
    auto pump = [dlg] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
    };
    pump();
    // The two buttons differ only by the underline under the V.
    auto dark = [&](HWND control) {
        RECT r{};
        GetClientRect(control, &r);
        int n = 0;
        for (int y = 3; y < r.bottom - 3; ++y)
            for (int x = 3; x < r.right - 3; ++x)
                if (GetGValue(lvWindowPixel(control, x, y)) < 80) ++n;
        return n;
    };
    // The background and the letters cancel out in the difference, which leaves the underline. A
    // drawn ampersand would add more dark pixels than the upper limit allows.
    const int marked = dark(GetDlgItem(dlg, kVerify)), plain = dark(GetDlgItem(dlg, kPlain));
    EXPECT_GT(plain, 20) << "the text is drawn";
    EXPECT_GE(marked - plain, 4) << "the V is underlined";
    EXPECT_LT(marked - plain, 16) << "and no ampersand is drawn";

    // The focus has to be on a button, since in the edit field a plain letter would be typed
    // instead of acting as a mnemonic.
    SetFocus(GetDlgItem(dlg, IDOK));
    PostMessageW(GetFocus(), WM_SYSCHAR, u'v', 0);  // Alt+V
    pump();
    EXPECT_EQ(verified, 1);
    // Capital V clicks as well as the small v did, so the letter's case doesn't matter.
    PostMessageW(GetFocus(), WM_CHAR, u'V', 0);  // a button takes no characters
    pump();
    EXPECT_EQ(verified, 2);
    // A label can't hold the focus itself, so the next control in the template's order gets it.
    PostMessageW(GetFocus(), WM_SYSCHAR, u'n', 0);  // the label's letter: the field after it
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kField));
    PostMessageW(GetFocus(), WM_CHAR, u'v', 0);  // typed into the field
    pump();
    // The count stays at 2: with the focus in the field the letter is text, as the check of its
    // content below confirms.
    EXPECT_EQ(verified, 2);
    char16_t typed[8] = {};
    GetDlgItemTextW(dlg, kField, typed, 8);
    EXPECT_EQ(std::u16string(typed), u"v");
    DestroyWindow(dlg);
}

}  // namespace
