// Message boxes, modal and modeless dialogs, the dialog manager's default
// behaviour, and the scripted headless UI handler.
#include <algorithm>
#include <deque>
#include <string>

#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

namespace {

// Pixels per 4 horizontal and 8 vertical dialog units.
constexpr int kBaseX = 6, kBaseY = 13;

// The handler used when no other is installed: each kind of UI has its own queue, answered first
// in, first out. With an empty queue it declines: a message box gets its safe answer, a dialog
// gets Cancel, and the print and file choosers report false.
struct Scripted final : lvUiHandler {
    std::deque<int> boxes;
    std::deque<lvDialogScript> dialogs;
    std::deque<lvOpenFileScript> files;
    std::deque<lvPrintDialogScript> prints;
    std::deque<lvSaveFileScript> saves;
    int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) override;
    void RunDialog(HWND dialog, uintptr_t templateId) override;
    bool ChooseOpenFile(HWND owner, const std::u16string& title, const std::u16string& filter,
                        std::u16string* path) override;
    bool RunOpenFile(HWND fileDialog, const OPENFILENAMEW& ofn, const std::u16string& title,
                     const std::u16string& filter, std::u16string* path) override;
    bool ChoosePrint(HWND owner, lvPrintChoice* choice) override;
    bool RunSaveFile(HWND fileDialog, HWND extension, std::u16string* path) override;
};

// All the state the UI calls share. A null handler means the scripted one; pendingProc is set just
// for the moment a dialog window is being created.
struct UiState {
    Scripted scripted;
    lvUiHandler* handler = nullptr;
    std::vector<lvUiEvent> events;
    lvDialogTemplateProvider provider = nullptr;
    void* providerContext = nullptr;
    DLGPROC pendingProc = nullptr;  // handed to the dialog window as it is created
};

// A function-local static is built on first use, so scripts queued from another static initialiser
// still find it constructed.
UiState& U() {
    static UiState u;
    return u;
}

lvUiHandler* Handler() { return U().handler ? U().handler : &U().scripted; }

// The answer that commits to least for each button set. The mask drops icon and default-button
// bits, so MB_YESNO with an icon still gives IDNO; MB_ABORTRETRYIGNORE has no Cancel button, hence
// IDABORT.
int SafeAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: return IDNO;
    }
    // MessageBoxW refuses types beyond the listed ones, but lvSafeMessageBoxAnswer passes its
    // argument straight here.
    return IDCANCEL;
}

int Scripted::MessageBox(HWND, LPCWSTR, LPCWSTR, UINT type) {
    if (boxes.empty()) return SafeAnswer(type);
    int a = boxes.front();
    boxes.pop_front();
    // MessageBoxW records its event right before calling the handler, so the last entry is the one
    // for this box.
    if (!U().events.empty()) U().events.back().scripted = true;
    return a;
}

bool Scripted::ChooseOpenFile(HWND, const std::u16string&, const std::u16string&, std::u16string* path) {
    if (files.empty()) return false;
    *path = files.front().path;
    files.pop_front();
    if (!U().events.empty()) U().events.back().scripted = true;
    // An empty scripted path plays a user who cancels: the script is used up and the call reports
    // false.
    return !path->empty();
}

bool Scripted::RunOpenFile(HWND fileDialog, const OPENFILENAMEW& ofn, const std::u16string&, const std::u16string&,
                           std::u16string* path) {
    if (files.empty()) return false;
    // Copied before the pop, which destroys the queued element; the action below may also queue
    // more scripts.
    lvOpenFileScript script = files.front();
    files.pop_front();
    if (!U().events.empty()) U().events.back().scripted = true;
    if (script.action != nullptr) script.action(fileDialog, ofn, script.context);
    *path = script.path;
    return !path->empty();
}

bool Scripted::ChoosePrint(HWND, lvPrintChoice* choice) {
    if (prints.empty()) return false;
    lvPrintDialogScript script = prints.front();
    prints.pop_front();
    if (!U().events.empty()) U().events.back().scripted = true;
    // The edit runs just for a script that prints, so a scripted cancel leaves the caller's choice
    // as it was.
    if (script.print && script.edit != nullptr) script.edit(choice, script.context);
    return script.print;
}

// Sends what a clicked button sends to its parent: the id in the low word, BN_CLICKED in the high
// word, the control in lParam. The message goes out even if no control has the id, so a dialog
// without a Cancel button can still be cancelled.
void Command(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Scripted::RunDialog(HWND dialog, uintptr_t templateId) {
    // Only the front script is looked at, and template id 0 in it matches any dialog. If the front
    // script is for 101 and dialog 102 opens, 102 is cancelled and the script stays queued for a
    // later 101.
    if (!dialogs.empty() && (dialogs.front().templateId == 0 || dialogs.front().templateId == templateId)) {
        lvDialogScript sc = dialogs.front();
        dialogs.pop_front();
        if (!U().events.empty()) U().events.back().scripted = true;
        // Fields are filled before the action and the button press, so both see the scripted
        // values. Every step may run dialog code that destroys the window, hence the IsWindow
        // tests. With press 0 no button is sent and the dialog goes on in the loop of RunModal.
        for (auto& [id, text] : sc.texts) SetDlgItemTextW(dialog, id, text.c_str());
        for (auto& [id, check] : sc.checks) CheckDlgButton(dialog, id, check);
        if (sc.action && IsWindow(dialog)) sc.action(dialog, sc.context);
        if (sc.press && IsWindow(dialog)) Command(dialog, sc.press);
        return;
    }
    Command(dialog, IDCANCEL);  // as the Escape key
}

}  // namespace

// True means that the control exists and the command was sent, not that the dialog accepted it or
// closed.
bool lvPressButton(HWND dialog, int id) {
    if (GetDlgItem(dialog, id) == nullptr) return false;
    Command(dialog, id);
    return true;
}

// Picks a row as a user would. With 3 rows, indexes 0 to 2 are accepted.
bool lvChooseListItem(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    if (list == nullptr || index < 0 || index >= SendMessageW(list, LB_GETCOUNT, 0, 0)) return false;
    SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
    // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE of a real click is sent by
    // hand, and just for lists whose style asks for notifications.
    if ((GetWindowLongW(list, GWL_STYLE) & LBS_NOTIFY) != 0)
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return true;
}

namespace {

// A destroyed window counts as ended, so the modal loop can stop without touching its Window
// record.
bool Ended(HWND dialog) {
    Window* w = Find(dialog);
    return !w || w->dlgEnded;
}

// Scales each field on its own, so it serves both for left, top, right, bottom and for x, y,
// width, height. A size of 280 by 80 units becomes 280*6/4 = 420 by 80*13/8 = 130 pixels; MulDiv
// rounds to nearest, so a height of 10 gives 16.
RECT ToPixels(const RECT& du) {
    return RECT{MulDiv(du.left, kBaseX, 4), MulDiv(du.top, kBaseY, 8), MulDiv(du.right, kBaseX, 4),
                MulDiv(du.bottom, kBaseY, 8)};
}

// Tab order is the order of the children. The control's own style bits are tested, not whether it
// is on screen, because Create calls this while the dialog is still hidden.
HWND FirstTabStop(HWND dialog) {
    Window* d = Find(dialog);
    if (!d) return nullptr;
    for (HWND h : d->children) {
        Window* c = Find(h);
        if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            return h;
    }
    return nullptr;
}

// Builds the window hidden, adds the controls in template order, sends WM_INITDIALOG, then shows
// it and sets the focus. Returns null if a window could not be made or if the procedure destroyed
// the dialog meanwhile, so a handle that comes back was alive at the end.
HWND Create(const lvDialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
    RECT px = ToPixels(tpl.rect);
    RECT wr{0, 0, px.right, px.bottom};  // rect holds x, y, cx, cy
    // Visibility is held back so that WM_INITDIALOG can fill the controls before anything shows;
    // the original bit is read again from tpl.style further down.
    DWORD style = tpl.style & ~WS_VISIBLE;
    // The template gives the client size. The frame is added around it, which can move left and
    // top below 0, so the window size has to be taken as a difference.
    AdjustWindowRectEx(&wr, style, FALSE, tpl.exStyle);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    int x = px.left, y = px.top;
    // A modal dialog is centred on the screen whatever its template position. Otherwise an owned
    // popup's position counts from the owner's client area and is converted to screen coordinates,
    // while a child keeps its parent-relative position.
    if ((tpl.style & DS_CENTER) || modal) {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    } else if (owner && !(style & WS_CHILD)) {
        POINT o{x, y};
        ClientToScreen(owner, &o);
        x = o.x;
        y = o.y;
    }
    // CreateWindowExW has no argument for the dialog procedure, so it waits here until DefDlgProcW
    // takes it at WM_NCCREATE, inside the call. Clearing it afterwards covers a creation that
    // failed before that message, so that a later dialog does not inherit it.
    U().pendingProc = proc;
    HWND dlg = CreateWindowExW(tpl.exStyle, MAKEINTATOM(kDialogClassAtom), tpl.title.c_str(), style,
                               x, y, w, h, owner, nullptr, nullptr, nullptr);
    U().pendingProc = nullptr;
    if (!dlg) return nullptr;
    for (auto& item : tpl.items) {
        RECT r = ToPixels(item.rect);
        HWND c = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(),
                                 item.style | WS_CHILD, r.left, r.top, r.right, r.bottom, dlg,
                                 reinterpret_cast<HMENU>(uintptr_t(item.id)), nullptr, nullptr);
        if (!c) {
            // The error code is set after the half-built dialog is destroyed, since destroying it
            // runs window code that could replace the code.
            DestroyWindow(dlg);
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
    }
    HWND first = FirstTabStop(dlg);
    // A nonzero answer asks for the default focus; zero means that the procedure placed the focus
    // itself.
    LRESULT focus = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg)) return nullptr;
    if (modal || (tpl.style & WS_VISIBLE)) ShowWindow(dlg, SW_SHOW);
    if (focus && IsWindow(dlg)) {
        // Looked up again, because WM_INITDIALOG may have hidden, disabled or destroyed the
        // control that was first before.
        HWND f = FirstTabStop(dlg);
        if (f) SetFocus(f);
    }
    return IsWindow(dlg) ? dlg : nullptr;
}

// Runs a dialog to its end: disables the owner's root, creates the window, lets the handler act,
// pumps messages, then enables the owner and destroys the window. Gives the EndDialog result, -1
// if the owner is invalid or creation failed, or 0 if the dialog was destroyed before its result
// could be read.
INT_PTR RunModal(const lvDialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param,
                 uintptr_t templateId) {
    State& s = S();
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Remembers whether this call is the one that disabled the root. A dialog opened from another
    // modal dialog's owner finds the root already disabled and must not enable it on the way out.
    bool reenable = root && IsWindowEnabled(root);
    if (reenable) EnableWindow(root, FALSE);
    // An index, not a reference: nested UI appends events and may move the vector, and lvResetUi
    // may empty it, which is why the answer is stored only after a bounds test.
    size_t eventIndex = U().events.size();
    U().events.push_back(lvUiEvent{lvUiEvent::DialogShown, owner, tpl.title, u"", 0, templateId, 0, false});
    HWND dlg = Create(tpl, owner, proc, param, true);
    INT_PTR result = -1;
    // Tells EndDialog which window to enable. If the procedure already ended the dialog in
    // WM_INITDIALOG, this was not yet set, and the code after the loop enables the root instead.
    if (dlg && reenable) Find(dlg)->dlgOwnerToEnable = root;
    if (dlg) {
        if (!Ended(dlg)) Handler()->RunDialog(dlg, templateId);
        // The modal loop, until EndDialog or until nothing is left to do.
        // A bound on the loop keeps a window that never validates its paint
        // from hanging a headless run.
        MSG m;
        for (long spins = 0; !Ended(dlg) && spins < 1000000; ++spins) {
            if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                // An idle callback that returns true did some work and may have posted messages,
                // so the queue is read again; such a pass also counts towards the bound.
                if (s.idle && s.idle(s.idleContext)) continue;
                break;
            }
            if (m.message == WM_QUIT) {
                // The quit request is meant for the outer message loop too, so it is posted again
                // before this loop gives up.
                PostQuitMessage(int(m.wParam));
                break;
            }
            // A true result means that the message was handled or already dispatched; only
            // messages for windows outside the dialog are dispatched here.
            if (!IsDialogMessageW(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
        if (IsWindow(dlg) && !Ended(dlg)) {
            // The loop stopped with the dialog still open, so it gets Cancel as from a user, and
            // its procedure can clean up. If the procedure ignores that, the dialog is ended with
            // IDCANCEL.
            Command(dlg, IDCANCEL);
            if (IsWindow(dlg) && !Ended(dlg)) EndDialog(dlg, IDCANCEL);
        }
        if (Window* w = Find(dlg)) result = w->dlgResult;
        else result = 0;  // destroyed without EndDialog
    }
    if (Window* w = Find(dlg)) {
        // EndDialog clears dlgOwnerToEnable when it enables the owner, so a null here means that
        // it is done and must not be repeated. If the window is already gone, reenable keeps its
        // value and the root is enabled below.
        reenable = reenable && w->dlgOwnerToEnable;
        w->dlgOwnerToEnable = nullptr;
    }
    // Enabled before the dialog is destroyed, so that activation can pass to the owner.
    if (reenable && IsWindow(root)) EnableWindow(root, TRUE);
    if (dlg && IsWindow(dlg)) DestroyWindow(dlg);
    if (eventIndex < U().events.size()) U().events[eventIndex].answer = result;
    return result;
}

// Lets dialogs run with no provider: the window has no controls, but its procedure still gets
// WM_INITDIALOG. Being static, it outlives the pointer that Lookup hands out.
const lvDialogTemplate& EmptyTemplate() {
    static const lvDialogTemplate t;
    return t;
}

// The template for (instance, name): the provider's, an empty one when no
// provider is installed, or null when the provider has none.
const lvDialogTemplate* Lookup(HINSTANCE instance, LPCWSTR name) {
    if (!U().provider) return &EmptyTemplate();
    const lvDialogTemplate* t = U().provider(U().providerContext, instance, name);
    if (!t) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return t;
}

// For these messages the dialog procedure's return value is itself the answer, such as a brush or
// an item index. For others a nonzero return just means handled, and the answer is in
// DWLP_MSGRESULT.
bool IsSpecialResult(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    }
    return false;
}

// Walks the direct children as a ring and returns the next one that can take the focus.
HWND NextTab(HWND dialog, HWND from, bool back) {
    Window* d = Find(dialog);
    if (!d || d->children.empty()) return nullptr;
    auto& kids = d->children;
    auto it = std::find(kids.begin(), kids.end(), from);
    size_t n = kids.size();
    // A control that is not a direct child starts the walk just outside the list, so forward
    // begins at the first child and back at the last.
    size_t start = it == kids.end() ? (back ? 0 : n - 1) : size_t(it - kids.begin());
    for (size_t step = 1; step <= n; ++step) {
        // With 4 children, forward from 3 gives (3+1)%4 = 0 and back from 0 gives (0+4-1)%4 = 3.
        // Adding n first keeps the unsigned value from going below zero, and the final step comes
        // back to the start, so a lone tab stop finds itself.
        size_t i = back ? (start + n - step) % n : (start + step) % n;
        Window* c = Find(kids[i]);
        if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            return kids[i];
    }
    return nullptr;
}

// Asks each control in turn instead of reading its style, so the control itself decides whether it
// is the default button at this moment.
HWND DefaultButton(HWND dialog) {
    Window* d = Find(dialog);
    if (!d) return nullptr;
    for (HWND h : d->children)
        if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return h;
    return nullptr;
}

}  // namespace

// ---- Message boxes ------------------------------------------------------------

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    if ((type & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    if (owner && !IsWindow(owner)) owner = nullptr;  // a message box still shows
    std::u16string t = text ? text : u"";
    std::u16string c = caption ? caption : u"Error";
    U().events.push_back(lvUiEvent{lvUiEvent::MessageBoxShown, owner, t, c, type, 0, 0, false});
    size_t index = U().events.size() - 1;
    int answer = Handler()->MessageBox(owner, t.c_str(), c.c_str(), type);
    // The handler may have shown more UI or reset the log, so the entry is found by index and only
    // if it still exists.
    if (index < U().events.size()) U().events[index].answer = answer;
    return answer;
}

BOOL WinHelpW(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    // The data argument changes meaning with the command: a pointer to a keyword for HELP_KEY, a
    // number for HELP_CONTEXT. For other commands the event records neither, and the handler still
    // gets the raw value.
    std::u16string keyword = command == HELP_KEY && data != 0 ? reinterpret_cast<const char16_t*>(data) : u"";
    uintptr_t context = command == HELP_CONTEXT ? data : 0;
    U().events.push_back(
        lvUiEvent{lvUiEvent::HelpRequested, owner, file ? file : u"", keyword, command, context, 0, false});
    size_t index = U().events.size() - 1;
    BOOL answer = Handler()->Help(owner, file, command, data);
    if (index < U().events.size()) U().events[index].answer = answer;
    return answer;
}

// ---- The print dialog ---------------------------------------------------------------

HDC lvShowPrintDialog(HWND owner, lvPrintChoice* choice) {
    if (choice == nullptr) return nullptr;
    if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
    U().events.push_back(lvUiEvent{lvUiEvent::PrintDialogShown, owner, choice->printerName, u"", 0, 0, IDCANCEL, false});
    size_t index = U().events.size() - 1;
    HDC dc = nullptr;
    if (Handler()->ChoosePrint(owner, choice)) {
        // The handler edits the choice in place, so the DC is made for the printer chosen, not the
        // one first offered. An empty name is passed as null.
        dc = CreateDCW(nullptr, choice->printerName.empty() ? nullptr : choice->printerName.c_str(), nullptr, nullptr);
    }
    // The logged answer follows the DC, so an accepted dialog whose DC could not be created is
    // recorded as IDCANCEL.
    if (index < U().events.size()) U().events[index].answer = dc != nullptr ? IDOK : IDCANCEL;
    return dc;
}

// ---- The save-file dialog --------------------------------------------------------

namespace {

// Window properties tie a file dialog to its hook's window and to the caller's record, since
// FileDialogProc is given neither.
constexpr const char16_t* kFileExtensionProperty = u"lvFileExtension";
constexpr const char16_t* kFileRequestProperty = u"lvFileRequest";

// The file dialog's window: its labels, name field, type list and buttons.
lvDialogTemplate FileDialogTemplate(const OPENFILENAMEW& ofn, const char16_t* action = u"Save",
                                    const char16_t* typeLabel = u"Save as type:") {
    lvDialogTemplate t;
    t.title = ofn.lpstrTitle ? ofn.lpstrTitle : (std::u16string(action) == u"Save" ? u"Save As" : u"Open");
    t.rect = {0, 0, 280, 80};
    t.AddItem(u"STATIC", u"File name:", lvFileNameLabel, 0, {6, 10, 60, 10});
    t.AddItem(u"EDIT", u"", lvFileNameField, WS_TABSTOP | WS_BORDER, {70, 8, 140, 12});
    t.AddItem(u"STATIC", typeLabel, lvFileTypeLabel, 0, {6, 30, 60, 10});
    // A combo box's height includes its dropped list, which is why it may exceed the dialog's own
    // height.
    t.AddItem(u"ComboBox", u"", lvFileTypeList, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, {70, 28, 140, 100});
    t.AddItem(u"BUTTON", action, IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, {220, 8, 50, 14});
    t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, WS_TABSTOP, {220, 26, 50, 14});
    if (ofn.Flags & OFN_SHOWHELP) t.AddItem(u"BUTTON", u"Help", lvFileHelpButton, WS_TABSTOP, {220, 44, 50, 14});
    return t;
}

// Tells the extension's hook of a file-dialog event; its answer.
LRESULT NotifyHook(HWND fileDialog, HWND extension, UINT code, OPENFILENAMEW* ofn) {
    if (extension == nullptr) return 0;
    // The hook gets a copy of the name buffer beside the record itself. All nMaxFile characters
    // are read, so the buffer must really be that long; both callers of the file dialogs' entry
    // points are refused a null buffer or a zero size.
    std::vector<char16_t> file(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile);
    OFNOTIFYW note{{fileDialog, 0, code}, ofn, file.data()};
    return SendMessageW(extension, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

// The help button of an open-file dialog tells the hook (CDN_HELP).
INT_PTR FileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    // Zero leaves every other message to DefDlgProcW. Until the properties are set after creation,
    // the lookups give null and a press of Help has no effect.
    if (msg != WM_COMMAND || LOWORD(wParam) != lvFileHelpButton) return 0;
    auto* extension = static_cast<HWND>(GetPropW(dialog, kFileExtensionProperty));
    auto* ofn = static_cast<OPENFILENAMEW*>(GetPropW(dialog, kFileRequestProperty));
    if (extension != nullptr && ofn != nullptr && IsWindow(extension)) NotifyHook(dialog, extension, CDN_HELP, ofn);
    return TRUE;
}

// The save dialog in progress. It lives on the stack of GetSaveFileNameW and borrows the caller's
// record.
struct SaveFileRun {
    OPENFILENAMEW* ofn;
    HWND extension;
};

// Returns the pointer by reference so that GetSaveFileNameW can set and clear it. It is non-null
// while the handler runs, which also bars a second save dialog from opening inside the first.
SaveFileRun*& CurrentSaveFile() {
    static SaveFileRun* run = nullptr;
    return run;
}

}  // namespace

// The record belongs to the caller of the file dialog, so the pointer must not be kept after that
// dialog closes.
const OPENFILENAMEW* lvFileDialogRequest(HWND fileDialog) {
    if (fileDialog == nullptr || !IsWindow(fileDialog)) return nullptr;
    return static_cast<const OPENFILENAMEW*>(GetPropW(fileDialog, kFileRequestProperty));
}

// The default for handlers that just pick a path: the dialog window is dropped and the simpler
// ChooseOpenFile decides.
bool lvUiHandler::RunOpenFile(HWND, const OPENFILENAMEW& ofn, const std::u16string& title,
                              const std::u16string& filter, std::u16string* path) {
    return ChooseOpenFile(ofn.hwndOwner, title, filter, path);
}

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return FALSE;
    HWND owner = ofn->hwndOwner && IsWindow(ofn->hwndOwner) ? ofn->hwndOwner : nullptr;
    std::u16string title = ofn->lpstrTitle ? ofn->lpstrTitle : u"Open";
    std::u16string filter;
    // The filter is a run of null-terminated strings closed by an empty one. Each is followed by a
    // tab in the log, so "Text", "*.txt" becomes "Text\t*.txt\t".
    for (const char16_t* p = ofn->lpstrFilter; p != nullptr && *p != 0; p += text16::Length(p) + 1) {
        filter += p;
        filter += u'\t';
    }
    U().events.push_back(lvUiEvent{lvUiEvent::FileDialogShown, owner, title, filter, 0, 0, IDCANCEL, false});
    size_t index = U().events.size() - 1;
    // A hooked dialog, or one with a help button, is a window: the hook's
    // extension is its child, and its help button tells the hook.
    HWND dialog = nullptr;
    HWND extension = nullptr;
    if ((ofn->Flags & (OFN_ENABLEHOOK | OFN_SHOWHELP)) != 0) {
        lvDialogTemplate tpl = FileDialogTemplate(*ofn, u"Open", u"Files of type:");
        dialog = Create(tpl, owner, FileDialogProc, 0, false);
        if (dialog == nullptr) return FALSE;
        if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook != nullptr) {
            lvDialogTemplate child;
            child.style = WS_CHILD | WS_VISIBLE;
            extension = Create(child, dialog, ofn->lpfnHook, reinterpret_cast<LPARAM>(ofn), false);
        }
        SetDlgItemTextW(dialog, lvFileNameField, ofn->lpstrFile);
        SetPropW(dialog, kFileExtensionProperty, extension);
        SetPropW(dialog, kFileRequestProperty, ofn);
    }
    std::u16string path;
    // The strict comparison keeps room for the terminator: a buffer of 260 takes at most 259
    // characters. A longer path counts as cancelled and leaves the buffer unchanged.
    bool chosen = Handler()->RunOpenFile(dialog, *ofn, title, filter, &path) && !path.empty() &&
                  path.size() < ofn->nMaxFile;
    if (chosen) {
        std::copy(path.begin(), path.end(), ofn->lpstrFile);
        ofn->lpstrFile[path.size()] = 0;
        // Sent after the path is copied, so the hook reads the chosen file from the record.
        if (extension != nullptr && IsWindow(extension)) NotifyHook(dialog, extension, CDN_FILEOK, ofn);
    }
    // The extension goes first, while the dialog still carries its properties, so the hook can
    // still look up the request during its own destruction.
    if (extension != nullptr && IsWindow(extension)) DestroyWindow(extension);
    if (dialog != nullptr && IsWindow(dialog)) {
        RemovePropW(dialog, kFileExtensionProperty);
        RemovePropW(dialog, kFileRequestProperty);
        DestroyWindow(dialog);
    }
    if (index < U().events.size()) U().events[index].answer = chosen ? IDOK : IDCANCEL;
    return chosen ? TRUE : FALSE;
}

// Filter indexes count from 1 and list rows from 0, so type 2 selects row 1. Does nothing outside
// a running save dialog or for index 0.
void lvSaveFileChooseType(HWND fileDialog, DWORD filterIndex) {
    SaveFileRun* run = CurrentSaveFile();
    if (run == nullptr || filterIndex == 0) return;
    SendDlgItemMessageW(fileDialog, lvFileTypeList, CB_SETCURSEL, filterIndex - 1, 0);
    // The record is updated before the hook is told, because the hook reads the new type from it.
    // CB_SETCURSEL sends no notification of its own.
    run->ofn->nFilterIndex = filterIndex;
    NotifyHook(fileDialog, run->extension, CDN_TYPECHANGE, run->ofn);
}

bool Scripted::RunSaveFile(HWND fileDialog, HWND extension, std::u16string* path) {
    if (saves.empty()) return false;
    lvSaveFileScript script = saves.front();
    saves.pop_front();
    if (!U().events.empty()) U().events.back().scripted = true;
    // Types are chosen in script order, each with its own notice to the hook, and the action then
    // sees the extension as the last type left it. Without an extension the action is skipped.
    for (DWORD type : script.types) lvSaveFileChooseType(fileDialog, type);
    if (script.action != nullptr && extension != nullptr) script.action(extension, script.context);
    *path = script.path;
    return !path->empty();
}

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) {
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0 || CurrentSaveFile() != nullptr) return FALSE;
    HWND owner = ofn->hwndOwner && IsWindow(ofn->hwndOwner) ? ofn->hwndOwner : nullptr;
    lvDialogTemplate tpl = FileDialogTemplate(*ofn);
    std::u16string filter;
    std::vector<std::u16string> labels;
    // Each turn takes a label and its pattern. "Text", "*.txt", "All", "*.*" gives the labels Text
    // and All for the type list, while the logged filter keeps all four strings. A last label
    // without a pattern is kept and ends the list.
    for (const char16_t* p = ofn->lpstrFilter; p != nullptr && *p != 0;) {
        labels.push_back(p);
        filter += p;
        filter += u'\t';
        p += text16::Length(p) + 1;
        if (*p == 0) break;
        filter += p;
        filter += u'\t';
        p += text16::Length(p) + 1;
    }
    U().events.push_back(
        lvUiEvent{lvUiEvent::SaveFileDialogShown, owner, tpl.title, filter, ofn->nFilterIndex, 0, IDCANCEL, false});
    size_t index = U().events.size() - 1;
    HWND dialog = Create(tpl, owner, FileDialogProc, 0, false);
    if (dialog == nullptr) return FALSE;
    for (const std::u16string& label : labels) {
        SendDlgItemMessageW(dialog, lvFileTypeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    // Only an index that names a label selects a row; 0 or a larger one leaves the list without a
    // selection.
    if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= labels.size()) {
        SendDlgItemMessageW(dialog, lvFileTypeList, CB_SETCURSEL, ofn->nFilterIndex - 1, 0);
    }
    SetDlgItemTextW(dialog, lvFileNameField, ofn->lpstrFile);
    // The extension: a child of the file dialog run by the hook, which gets
    // the record with WM_INITDIALOG.
    HWND extension = nullptr;
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook != nullptr) {
        // Works on a copy, because the style is replaced: whatever the caller's template says, the
        // extension must be a visible child of the file dialog.
        lvDialogTemplate child = (ofn->Flags & OFN_ENABLETEMPLATE) && ofn->lpTemplate ? *ofn->lpTemplate
                                                                                       : lvDialogTemplate{};
        child.style = WS_CHILD | WS_VISIBLE;
        extension = Create(child, dialog, ofn->lpfnHook, reinterpret_cast<LPARAM>(ofn), false);
    }
    SetPropW(dialog, kFileExtensionProperty, extension);
    SetPropW(dialog, kFileRequestProperty, ofn);
    SaveFileRun run{ofn, extension};
    // Set just before the handler runs, since lvSaveFileChooseType needs it, and cleared before
    // this function returns because it points to a local.
    CurrentSaveFile() = &run;
    std::u16string path;
    bool chosen = Handler()->RunSaveFile(dialog, extension, &path) && !path.empty() && path.size() < ofn->nMaxFile;
    if (chosen) {
        std::copy(path.begin(), path.end(), ofn->lpstrFile);
        ofn->lpstrFile[path.size()] = 0;
        LRESULT sel = SendDlgItemMessageW(dialog, lvFileTypeList, CB_GETCURSEL, 0, 0);
        // Reads the row back, so a type picked directly in the list is reported too: row 1 becomes
        // index 2. With no selection the result is negative and the caller's index stays.
        if (sel >= 0) ofn->nFilterIndex = DWORD(sel + 1);
        if (extension != nullptr && IsWindow(extension)) NotifyHook(dialog, extension, CDN_FILEOK, ofn);
    }
    CurrentSaveFile() = nullptr;
    if (extension != nullptr && IsWindow(extension)) DestroyWindow(extension);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (index < U().events.size()) U().events[index].answer = chosen ? IDOK : IDCANCEL;
    return chosen ? TRUE : FALSE;
}

// ---- Dialogs ----------------------------------------------------------------------

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
    const lvDialogTemplate* t = Lookup(instance, templateName);
    if (!t) return -1;
    // A template named by a string has no number and is reported as 0, so only a script with
    // template id 0 matches it.
    uintptr_t id = IS_INTRESOURCE(templateName) ? reinterpret_cast<uintptr_t>(templateName) : 0;
    return RunModal(*t, owner, proc, param, id);
}

// A modeless dialog logs no event, calls no handler and leaves its owner enabled. It shows at once
// only if its template has WS_VISIBLE.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
    const lvDialogTemplate* t = Lookup(instance, templateName);
    if (!t) return nullptr;
    return Create(*t, owner, proc, param, false);
}

INT_PTR lvDialogBoxTemplate(const lvDialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param,
                            uintptr_t templateId) {
    return RunModal(tpl, owner, proc, param, templateId);
}

HWND lvCreateDialogTemplate(const lvDialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param) {
    return Create(tpl, owner, proc, param, false);
}

// Marks and hides the dialog but does not destroy it, so the procedure that called this can finish
// with a live window. RunModal sees the mark, reads the result and destroys the window; a modeless
// dialog stays hidden until its owner code destroys it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = W(dialog);
    if (!w) return FALSE;
    w->dlgEnded = true;
    w->dlgResult = result;
    // The owner is enabled before the dialog hides, so that it becomes active.
    if (HWND owner = w->dlgOwnerToEnable) {
        // Cleared before the owner is enabled, both to tell RunModal that it is done and because
        // enabling runs window code that could come back here.
        w->dlgOwnerToEnable = nullptr;
        if (IsWindow(owner)) EnableWindow(owner, TRUE);
    }
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// The window procedure behind each dialog: it offers a message to the dialog procedure first and
// applies the default behaviour only if that returns zero.
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    // Takes over the procedure that Create left waiting. Clearing it at once keeps a dialog
    // created from within this one's creation from picking it up.
    if (msg == WM_NCCREATE && !w->dlgProc) {
        w->dlgProc = U().pendingProc;
        U().pendingProc = nullptr;
    }
    // Reset before the call, so that a procedure which returns TRUE without setting a result
    // yields 0 and not the answer to an earlier message.
    if (!w->extra.empty()) w->extra[0] = 0;  // DWLP_MSGRESULT
    INT_PTR r = 0;
    if (DLGPROC proc = w->dlgProc) r = proc(hwnd, msg, wp, lp);
    // The procedure may have destroyed the window, so the record is looked up again before it is
    // used.
    if (!(w = Find(hwnd))) return r;
    if (r) {
        if (IsSpecialResult(msg)) return r;
        return w->extra.empty() ? 0 : w->extra[0];
    }
    switch (msg) {
    case WM_INITDIALOG: return 0;
    // Closing acts as Cancel and leaves the decision to the dialog procedure. A disabled Cancel
    // button blocks it; a missing one does not.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel)) Command(hwnd, IDCANCEL);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // With lParam set, wParam is the control to focus; otherwise it is a direction, and
        // nonzero means backwards.
        HWND target = lp ? reinterpret_cast<HWND>(wp) : NextTab(hwnd, GetFocus(), wp != 0);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wp);
        // The dialog asks itself for the brush, so its own procedure can colour the background;
        // without an answer the button-face colour is used.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wp,
                                                           reinterpret_cast<LPARAM>(hwnd)));
        if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, brush);
        return 1;
    }
    case WM_GETDLGCODE: return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

namespace {

// The letter a control's text marks with "&" ("&Verify": v), folded; 0
// when it marks none ("&&" is an ampersand).
char16_t MnemonicOf(const std::u16string& text) {
    // In "Save && &Exit" the double ampersand is skipped as a pair and the result is e. The bound
    // leaves out an ampersand at the very end, which marks nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text16::ToLower(text[i + 1]);
    }
    return 0;
}

// Class names compare without regard to case, so a template's "BUTTON" matches "Button" here.
bool IsClass(const Window* w, const char16_t* name) {
    return w != nullptr && w->cls != nullptr && text16::EqualNoCase(w->cls->name, name);
}

// Alt and a letter (or the letter alone, where the focused control takes
// no characters): the control whose text marks the letter acts. A button
// is clicked; a label or a group box gives the keyboard to the control
// after it.
BOOL MnemonicKey(HWND dialog, char16_t typed) {
    char16_t letter = text16::ToLower(typed);
    Window* d = Find(dialog);
    if (d == nullptr || letter == 0 || letter == u' ') return FALSE;
    // A copy, since moving the focus or clicking runs window code that may add or destroy
    // children; each handle is looked up again before use.
    const std::vector<HWND> kids = d->children;
    for (size_t i = 0; i < kids.size(); ++i) {
        Window* c = Find(kids[i]);
        if (c == nullptr || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        const bool button = IsClass(c, u"Button");
        const bool label = IsClass(c, u"Static") && !(c->style & SS_NOPREFIX);
        if ((!button && !label) || MnemonicOf(c->text) != letter) continue;
        const DWORD type = c->style & BS_TYPEMASK;
        if (button && type != BS_GROUPBOX) {
            // Check boxes and radio buttons take the focus before the click, push buttons do not.
            // The focus change can destroy the control, hence the test that follows.
            if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) SetFocus(kids[i]);
            if (IsWindow(kids[i])) SendMessageW(kids[i], BM_CLICK, 0, 0);
            return TRUE;
        }
        // For "&Name:" before an edit field, the edit field gets the focus. Other labels, group
        // boxes and hidden or disabled controls are passed over.
        for (size_t j = i + 1; j < kids.size(); ++j) {
            Window* next = Find(kids[j]);
            if (next != nullptr && (next->style & WS_VISIBLE) && !(next->style & WS_DISABLED) &&
                !IsClass(next, u"Static") && !(IsClass(next, u"Button") && (next->style & BS_TYPEMASK) == BS_GROUPBOX)) {
                SetFocus(kids[j]);
                return TRUE;
            }
        }
        // The letter was matched, so the key counts as used even when no control after the label
        // can take the focus.
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Handles the dialog keys without dispatching anything; TRUE means that the key is used up.
// Messages for windows outside the dialog are refused.
BOOL lvDialogKey(HWND dialog, const MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_SYSCHAR) return MnemonicKey(dialog, char16_t(msg->wParam));
    if (msg->message == WM_CHAR) {
        LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        // An edit field asks for characters, so letters typed there stay text. The Alt form above
        // skips this question and works from any control.
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return FALSE;
        return MnemonicKey(dialog, char16_t(msg->wParam));
    }
    if (msg->message != WM_KEYDOWN) return FALSE;
    LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return FALSE;
    switch (int(msg->wParam)) {
    case VK_RETURN: {
        HWND def = DefaultButton(dialog);
        // Enter presses the default button, or sends IDOK when no control claims to be one.
        Command(dialog, def ? GetDlgCtrlID(def) : IDOK);
        return TRUE;
    }
    case VK_ESCAPE: Command(dialog, IDCANCEL); return TRUE;
    case VK_TAB:
        if (code & DLGC_WANTTAB) return FALSE;
        if (HWND next = NextTab(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
        return TRUE;
    }
    return FALSE;
}

bool lvIsDialogEnded(HWND dialog) { return Ended(dialog); }

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    // A key used here is not translated, so no WM_CHAR follows it. Any other message for the
    // dialog is dispatched here and still reported as TRUE, so the caller must not dispatch it
    // again.
    if (lvDialogKey(dialog, msg)) return TRUE;
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!W(dialog)) return nullptr;
    return NextTab(dialog, control, previous != FALSE);
}

BOOL MapDialogRect(HWND dialog, RECT* rc) {
    if (!W(dialog) || !rc) return FALSE;
    *rc = ToPixels(*rc);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int size) {
    // Emptied first, so the caller has a valid string even when the control does not exist.
    if (out && size > 0) out[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(GetWindowTextW(item, out, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits print in two ways: 0xFFFFFFFF gives "-1" when signed and "4294967295" when
    // not.
    std::string s = isSigned ? std::to_string(int(value)) : std::to_string(value);
    return SetDlgItemTextW(dialog, id, text16::FromUtf8(s).c_str());
}

// Reads the whole text as one decimal number, with spaces around it allowed. A failure returns 0,
// so only the translated flag tells it from a real zero.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char16_t buf[64];
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemTextW(dialog, id, buf, 64);
    std::u16string_view v(buf);
    while (!v.empty() && v.front() == u' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == u' ') v.remove_suffix(1);
    bool neg = false;
    if (!v.empty() && v.front() == u'-' && isSigned) {
        neg = true;
        v.remove_prefix(1);
    }
    if (v.empty()) return 0;
    uint64_t n = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + uint64_t(c - u'0');
        // Testing after each digit keeps n within 32 bits before the next multiplication, so the
        // 64-bit sum cannot overflow. The signed limit allows 2147483648 because -2147483648 is
        // valid; the test after the loop refuses it without the minus sign.
        if (n > (isSigned ? uint64_t(0x80000000) : uint64_t(0xFFFFFFFF))) return 0;
    }
    if (isSigned && !neg && n > 0x7FFFFFFF) return 0;
    if (translated) *translated = TRUE;
    // A negative number comes back as its two's complement bits, so "-5" gives 0xFFFFFFFB and the
    // caller casts it to int.
    return neg ? UINT(-int64_t(n)) : UINT(n);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing control gives 0, the same value as an unchecked one.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// ---- Handler, scripts and templates -------------------------------------------------

void lvSetDialogTemplateProvider(lvDialogTemplateProvider provider, void* context) {
    U().provider = provider;
    U().providerContext = context;
}

// Returns the previous handler so that the caller can put it back; null returns to the scripted
// one. The handler is not owned here and must outlive its use.
lvUiHandler* lvSetUiHandler(lvUiHandler* handler) {
    lvUiHandler* old = U().handler;
    U().handler = handler;
    return old;
}

void lvScriptMessageBox(int answer) { U().scripted.boxes.push_back(answer); }
int lvSafeMessageBoxAnswer(UINT type) { return SafeAnswer(type); }
void lvScriptDialog(const lvDialogScript& script) { U().scripted.dialogs.push_back(script); }
void lvScriptOpenFile(const std::u16string& path) { U().scripted.files.push_back(lvOpenFileScript{nullptr, nullptr, path}); }
void lvScriptOpenFile(const lvOpenFileScript& script) { U().scripted.files.push_back(script); }
void lvScriptPrintDialog(const lvPrintDialogScript& script) { U().scripted.prints.push_back(script); }
void lvScriptSaveFile(const lvSaveFileScript& script) { U().scripted.saves.push_back(script); }
// This is the live log: a later UI call may move its elements, so references to them should not be
// kept across one.
const std::vector<lvUiEvent>& lvUiEvents() { return U().events; }

// Empties the log and the script queues but leaves the installed handler and template provider in
// place.
void lvResetUi() {
    U().events.clear();
    U().scripted.boxes.clear();
    U().scripted.dialogs.clear();
    U().scripted.files.clear();
    U().scripted.prints.clear();
    U().scripted.saves.clear();
}
