// The desktop view entries of liblorvantine.so: one report window of the
// window system, retrieved over a database opened for writing, whose input
// comes from a desktop shell and whose pixels go back to it. The shell
// carries things across; everything else is the report window's own doing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "control/control_window.h"
#include "control/crosstab_dialog.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "core/window_codes.h"
#include "data/arg_prompt.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "definition/report_walk.h"
#include "host/entry_failure.h"
#include "host/run_args.h"
#include "host/run_database.h"
#include "host/shutdown.h"
#include "host/host_warnings.h"
#include "host/stored_report.h"
#include "host/utf8_source.h"
#include "host/view_child_rows.h"
#include "host/view_choosers.h"
#include "host/view_graph_sheet.h"
#include "lorvantine.h"
#include "lorvantine_interfaces.h"
#include "objects/gob.h"
#include "paint/print_manager.h"
#include "paint/row_layout.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/clipboard.h"
#include "platform/win/dialog.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi_config.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/screen.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// Message boxes and modal dialogs of the report go to the shell (or get
// their cancelling answer from the headless handler it replaces).
class ShellPrompts : public lvUiHandler {
public:
    lvUiHandler* headless = nullptr;
    lvViewPrompt prompt = nullptr;
    void* context = nullptr;
    lvViewDialogRunner runner = nullptr;
    void* runnerContext = nullptr;

    int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) override {
        if (prompt == nullptr)
            return headless != nullptr ? headless->MessageBox(owner, text, caption, type) : lvSafeMessageBoxAnswer(type);
        std::string t = text != nullptr ? text16::ToUtf8(text) : std::string();
        std::string c = caption != nullptr ? text16::ToUtf8(caption) : std::string();
        return prompt(context, t.c_str(), c.c_str(), type);
    }
    // Without a runner a dialog is not shown: one that its procedure does
    // not end is cancelled by the modal loop.
    void RunDialog(HWND dialog, uintptr_t templateId) override;
    // The file and print dialogs are the shell's (cancelled without its
    // choosers).
    ViewChoosers choosers;
    bool RunOpenFile(HWND fileDialog, const OPENFILENAMEW& ofn, const std::u16string& title, const std::u16string&,
                     std::u16string* path) override {
        return ChooseFileOnDesktop(choosers, fileDialog, nullptr, ofn, title, false, path);
    }
    bool RunSaveFile(HWND fileDialog, HWND extension, std::u16string* path) override {
        const OPENFILENAMEW* ofn = lvFileDialogRequest(fileDialog);
        if (ofn == nullptr) return false;
        std::u16string title(size_t(std::max(GetWindowTextLengthW(fileDialog), 0)) + 1, u'\0');
        title.resize(size_t(std::max(GetWindowTextW(fileDialog, title.data(), int(title.size())), 0)));
        return ChooseFileOnDesktop(choosers, fileDialog, extension, *ofn, title, true, path);
    }
    bool ChoosePrint(HWND, lvPrintChoice* choice) override { return ChoosePrintOnDesktop(choosers, choice); }
};

// What the shell set for the view opened next.
struct NextHooks {
    lvViewPrompt prompt = nullptr;
    void* promptContext = nullptr;
    lvViewDialogRunner runner = nullptr;
    void* runnerContext = nullptr;
};
NextHooks gNext;

}  // namespace

struct lvViewDialog {
    lvView* view = nullptr;
    HWND window = nullptr;
    std::string title;
    cairo_surface_t* pixels = nullptr;
    std::vector<RECT> changed;
    HWND lastFocus = nullptr;
    WPARAM eatChar = 0;  // the character of a key the dialog manager took
    // The popup it shows over itself (an open drop-down list), drawn apart
    // from it: the shell shows it as a window of its own.
    HWND popup = nullptr;
    RECT popupRect{};  // screen coordinates
    cairo_surface_t* popupPixels = nullptr;
    bool popupChanged = false;
};

struct lvView {
    LXInstance* instance = nullptr;
    HWND window = nullptr;
    LXHostContext context{};
    cairo_surface_t* pixels = nullptr;
    std::vector<RECT> changed;
    HWND lastFocus = nullptr;
    std::u16string clipboard;  // the clipboard's text as last seen
    std::string dbError;       // the last database error the report raised
    ShellPrompts prompts;
    std::vector<std::pair<int, int>> screenBefore;  // the screen metrics the view replaced
    std::vector<lvViewDialog*> dialogs;             // the dialogs running, innermost last
    std::u16string printerBefore;                   // the default printer the view replaced
    lvReportGraphFunctions* graphs = nullptr;       // asks the report's graphs what a click hit
    std::u16string lastGraph;                       // the graph clicked last
    std::u16string menuGraph;                       // the graph the graph menu was asked for over
    WPARAM ownKey = 0;                              // the view's own key being pressed
    // The connection a report with child reports shares with them (they
    // use it by reference); the report's own connection texts otherwise.
    shTransaction* shared = nullptr;
};

namespace {

lvView* gView = nullptr;

// A click on a graph of the report: the graph functions tell which part,
// series and data point lie under the pointer, and the view says so on its
// error stream ("graph NAME: part P, series S, point N").
void ReportGraphClick(lvView* v) {
    const auto word = v->instance->eventArgs.words[3];
    const char16_t* name = reinterpret_cast<const char16_t*>(word);
    if (name == nullptr || name[0] == 0) return;
    if (v->graphs == nullptr && LX_CreateGraphFunctions(&v->graphs) != 1) return;
    int32_t series = 0, point = 0, part = 0;
    if (v->graphs->slots->HitTestCursor(v->graphs, v->instance, name, &series, &point, &part) != 1) return;
    if (part < 0) return;  // no graph of that name
    v->lastGraph = name;
    std::fprintf(stderr, "graph %s: part %d, series %d, point %d\n", text16::ToUtf8(name).c_str(), int(part),
                 int(series), int(point));
    std::fflush(stderr);
}

// A double-click on the rows a child report shows for a row opens them in a
// window of their own, where they are edited.
LRESULT ReportChildDoubleClick(lvView* v) {
    const auto& words = v->instance->eventArgs.words;
    const char16_t* name = reinterpret_cast<const char16_t*>(words[3]);
    const int32_t row = int32_t(words[2]) - 1;
    ReportGobDefinition* object = DetailReportObjectNamed(v->instance, name);
    if (object == nullptr || row < 0) return 0;
    return EditChildRows(v->instance, object, row) ? 1 : 0;
}

LRESULT OnViewEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    lvView* v = gView;
    if (v == nullptr) return 0;
    if (uint16_t(wParam >> 16) == evClicked) ReportGraphClick(v);
    if (uint16_t(wParam >> 16) == evDoubleClicked) return ReportChildDoubleClick(v);
    if (uint16_t(wParam >> 16) == evDbError) {
        // The text goes to the shell, which shows it; the report shows no box.
        auto word = v->instance->eventArgs.words[1];
        v->dbError = word != 0 ? text16::ToUtf8(reinterpret_cast<const char16_t*>(word)) : std::string();
        SetActionCode(v->instance, 1);
    }
    return 0;
}

// The report's screen is the view: popups (drop-down lists, drop-down
// reports) that would pass its bottom or right edge are placed above their
// item or moved left, so that they show whole in the desktop window.
constexpr int kScreenMetrics[] = {SM_CXSCREEN,       SM_CYSCREEN,        SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN,
                                  SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN, SM_CXFULLSCREEN,   SM_CYFULLSCREEN};

void SetScreenSize(lvView* v, int width, int height) {
    if (v->screenBefore.empty())
        for (int m : kScreenMetrics) v->screenBefore.emplace_back(m, GetSystemMetrics(m));
    const int values[] = {width, height, 0, 0, width, height, width, height};
    for (size_t i = 0; i < std::size(kScreenMetrics); ++i) lvSetSystemMetric(kScreenMetrics[i], values[i]);
}

void RestoreScreenSize(lvView* v) {
    for (const auto& [metric, value] : v->screenBefore) lvSetSystemMetric(metric, value);
    v->screenBefore.clear();
}

int Width(const lvView* v) { return cairo_image_surface_get_width(v->pixels); }
int Height(const lvView* v) { return cairo_image_surface_get_height(v->pixels); }

void NewPixels(lvView* v, int width, int height) {
    if (v->pixels != nullptr) cairo_surface_destroy(v->pixels);
    v->pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Everything is drawn anew.
    lvTakeScreenDamage();
    InvalidateRect(v->window, nullptr, TRUE);
    v->changed.assign(1, RECT{0, 0, width, height});
    cairo_t* cr = cairo_create(v->pixels);
    lvDrawWindowTree(v->window, cr);
    cairo_destroy(cr);
}

// Draws the parts of the screen that changed into the pixels (none before
// the view has pixels).
void DrawDamage(lvView* v, const std::vector<RECT>& damage) {
    if (damage.empty() || v->pixels == nullptr) return;
    RECT bounds{0, 0, Width(v), Height(v)};
    cairo_t* cr = cairo_create(v->pixels);
    bool any = false;
    for (const RECT& d : damage) {
        RECT r;
        if (!IntersectRect(&r, &d, &bounds)) continue;
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        v->changed.push_back(r);
        any = true;
    }
    if (any) {
        cairo_clip(cr);
        lvDrawWindowTree(v->window, cr);
    }
    cairo_destroy(cr);
    cairo_surface_mark_dirty(v->pixels);
}

// Draws a dialog's client area into its pixels: the parts of the screen
// that changed, or all of it (damage null, or the dialog's size changed).
void DrawDialog(lvViewDialog* d, const std::vector<RECT>* damage) {
    if (!IsWindow(d->window)) return;
    RECT client{};
    GetClientRect(d->window, &client);
    int width = std::max<int>(client.right, 1), height = std::max<int>(client.bottom, 1);
    if (d->pixels == nullptr || cairo_image_surface_get_width(d->pixels) != width ||
        cairo_image_surface_get_height(d->pixels) != height) {
        if (d->pixels != nullptr) cairo_surface_destroy(d->pixels);
        d->pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        damage = nullptr;
    }
    POINT origin{0, 0};
    ClientToScreen(d->window, &origin);
    RECT frame{};
    GetWindowRect(d->window, &frame);
    cairo_t* cr = cairo_create(d->pixels);
    bool any = damage == nullptr;
    if (damage == nullptr) {
        d->changed.assign(1, RECT{0, 0, width, height});
    } else {
        RECT bounds{origin.x, origin.y, origin.x + width, origin.y + height};
        for (const RECT& part : *damage) {
            RECT r;
            if (!IntersectRect(&r, &part, &bounds)) continue;
            OffsetRect(&r, -origin.x, -origin.y);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            d->changed.push_back(r);
            any = true;
        }
        if (any) cairo_clip(cr);
    }
    if (any) {
        // The tree is drawn from the frame's corner; the caption is the
        // desktop's, its popups windows of their own.
        cairo_translate(cr, frame.left - origin.x, frame.top - origin.y);
        lvDrawWindowTree(d->window, cr, false);
    }
    cairo_destroy(cr);
    cairo_surface_mark_dirty(d->pixels);
}

void DropPopup(lvViewDialog* d) {
    if (d->popupPixels != nullptr) cairo_surface_destroy(d->popupPixels);
    d->popupPixels = nullptr;
    if (d->popup != nullptr) d->popupChanged = true;
    d->popup = nullptr;
}

// Draws the popup the dialog shows (the topmost) whole when it showed,
// moved or any of it changed; none shown, it is forgotten.
void DrawDialogPopup(lvViewDialog* d, const std::vector<RECT>* damage) {
    std::vector<HWND> shown = IsWindow(d->window) ? lvShownPopups(d->window) : std::vector<HWND>();
    if (shown.empty()) {
        DropPopup(d);
        return;
    }
    HWND popup = shown.back();
    RECT r{};
    GetWindowRect(popup, &r);
    bool redraw = damage == nullptr || popup != d->popup || !EqualRect(&r, &d->popupRect) || d->popupPixels == nullptr;
    for (size_t i = 0; !redraw && damage != nullptr && i < damage->size(); ++i) {
        RECT both;
        redraw = IntersectRect(&both, &(*damage)[i], &r) != FALSE;
    }
    if (!redraw) return;
    d->popup = popup;
    d->popupRect = r;
    int width = std::max<int>(r.right - r.left, 1), height = std::max<int>(r.bottom - r.top, 1);
    if (d->popupPixels == nullptr || cairo_image_surface_get_width(d->popupPixels) != width ||
        cairo_image_surface_get_height(d->popupPixels) != height) {
        if (d->popupPixels != nullptr) cairo_surface_destroy(d->popupPixels);
        d->popupPixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    cairo_t* cr = cairo_create(d->popupPixels);
    lvDrawWindowTree(popup, cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(d->popupPixels);
    d->popupChanged = true;
}

// The changed parts of the screen go to the view and to every dialog open.
void DrawChanges(lvView* v) {
    std::vector<RECT> damage = lvTakeScreenDamage();
    if (damage.empty()) return;
    DrawDamage(v, damage);
    for (lvViewDialog* d : v->dialogs) {
        DrawDialog(d, &damage);
        DrawDialogPopup(d, &damage);
    }
}

// Shift and Ctrl as the shell saw them with a pointer message.
void MatchModifiers(WPARAM keys) {
    BYTE state[256];
    GetKeyboardState(state);
    bool changed = false;
    auto match = [&](int vk, bool down) {
        if (bool(state[vk] & 0x80) == down) return;
        state[vk] = BYTE(down ? state[vk] | 0x80 : state[vk] & ~0x80);
        changed = true;
    };
    match(VK_SHIFT, (keys & MK_SHIFT) != 0);
    match(VK_CONTROL, (keys & MK_CONTROL) != 0);
    if (changed) SetKeyboardState(state);
}

// Shift, Ctrl and Alt up, as they are when the keyboard comes back.
void ReleaseModifiers() {
    BYTE state[256];
    GetKeyboardState(state);
    bool changed = false;
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU}) {
        changed |= (state[vk] & 0x80) != 0;
        state[vk] = BYTE(state[vk] & ~0x80);
    }
    if (changed) SetKeyboardState(state);
}

// Where input goes: the view's report window or a dialog, with the point of
// its client area's corner on the screen.
struct InputTarget {
    HWND top;
    HWND* lastFocus;  // the focus when the desktop window lost the keyboard
    HWND fallback;    // the focus when there is no last one
    POINT origin;
    bool dialog;
};

bool Within(HWND top, HWND w) { return w != nullptr && (w == top || IsChild(top, w)); }

void FocusTarget(const InputTarget& t) {
    if (Within(t.top, GetFocus())) return;
    HWND last = *t.lastFocus;
    SetFocus(last != nullptr && IsWindow(last) && Within(t.top, last) ? last : t.fallback);
}

// Keys go to the focus; with none (or, in a dialog, one outside it) the
// target takes it first.
void ClaimKeys(const InputTarget& t) {
    if (GetFocus() == nullptr || (t.dialog && !Within(t.top, GetFocus()))) FocusTarget(t);
}

int Input(const InputTarget& t, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    POINT pt{int16_t(LOWORD(lParam)) + t.origin.x, int16_t(HIWORD(lParam)) + t.origin.y};
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        MatchModifiers(wParam);
        lvInjectMouse(message, pt);
        return 0;
    case WM_MOUSEWHEEL:
        MatchModifiers(LOWORD(wParam));
        lvInjectMouse(WM_MOUSEWHEEL, pt, int16_t(HIWORD(wParam)));
        return 0;
    case WM_MOUSEHWHEEL: {
        // Sideways turns go where the forward ones go: the window with the
        // keyboard, with the pointer in screen coordinates.
        MatchModifiers(LOWORD(wParam));
        HWND to = GetFocus() != nullptr ? GetFocus() : t.top;
        PostMessageW(to, WM_MOUSEHWHEEL, wParam, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
        return 0;
    }
    case WM_MOUSELEAVE:
        // The pointer left for somewhere no window of the view is.
        lvInjectMouse(WM_MOUSEMOVE, POINT{-32000, -32000});
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == 0 || wParam > 0xFE) return -1;
        ClaimKeys(t);
        lvInjectKey(int(wParam), message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
        return 0;
    case WM_CHAR:
        ClaimKeys(t);
        lvInjectChar(char16_t(wParam));
        return 0;
    case WM_SYSCHAR:
        ClaimKeys(t);
        PostMessageW(GetFocus() != nullptr ? GetFocus() : t.top, WM_SYSCHAR, wParam, lParam);
        return 0;
    case WM_SETFOCUS:
        ReleaseModifiers();
        SetActiveWindow(t.top);
        FocusTarget(t);
        return 0;
    case WM_KILLFOCUS:
        // A modifier let go of while another window had the keyboard (Ctrl
        // of Ctrl+S, when the save opened a box) must not stay held.
        ReleaseModifiers();
        *t.lastFocus = GetFocus();
        SetFocus(nullptr);
        return 0;
    default:
        return -1;
    }
}

int Run(lvView* v);

// The report asks for no dialogs (it, or its host, says nouserprompt).
bool NoDialogs(const LXInstance* in) {
    return in->NoUserPrompts() || (in->hostContext != nullptr && in->hostContext->noUserPrompts != 0);
}

bool CtrlAlone() {
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 && (GetAsyncKeyState(VK_SHIFT) & 0x8000) == 0 &&
           (GetAsyncKeyState(VK_MENU) & 0x8000) == 0;
}

// The view's own keys. Escape leaves print preview (which the report's
// Preview button turns on, and whose pages show none of the report's
// buttons); Ctrl+T opens a crosstab's definition dialog. The character and
// release of such a key go with it.
bool ViewOwnKey(lvView* v, uint32_t message, uintptr_t wParam) {
    LXInstance* in = v->instance;
    if (message == WM_KEYDOWN && wParam == 'T' && in->presentationStyle == lxStyleCrosstab && CtrlAlone()) {
        v->ownKey = 'T';
        Run(v);  // what came before the key is taken first
        if (IsLiveInstance(in) && ShowCrosstabDialog(v->window) == 0 && IsLiveInstance(in) && NoDialogs(in)) {
            std::fprintf(stderr, "lorvantine view: the report shows no dialogs (nouserprompt)\n");
            std::fflush(stderr);
        }
        return true;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE && in->Flag2(lxFlag2PrintPreview)) {
        const int16_t modified = in->syntaxModified;
        char16_t* error = ModifyInstance(in, u"lorvantine.print.preview=no");
        v->ownKey = VK_ESCAPE;
        if (!IsLiveInstance(in)) return true;
        if (error != nullptr) shPoolFree(in->pool, error);
        in->syntaxModified = modified;  // the report's source is as it was
        return true;
    }
    if (v->ownKey == 0) return false;
    if (message == WM_CHAR && wParam == (v->ownKey == VK_ESCAPE ? 0x1B : 0x14)) return true;
    if (message == WM_KEYUP && wParam == v->ownKey) {
        v->ownKey = 0;
        return true;
    }
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) v->ownKey = 0;
    return false;
}

InputTarget ViewTarget(lvView* v) { return InputTarget{v->window, &v->lastFocus, v->window, POINT{0, 0}, false}; }

InputTarget DialogTarget(lvViewDialog* d) {
    POINT origin{0, 0};
    ClientToScreen(d->window, &origin);
    HWND first = GetNextDlgTabItem(d->window, nullptr, FALSE);
    return InputTarget{d->window, &d->lastFocus, first != nullptr ? first : d->window, origin, true};
}

// The control character a key the dialog manager takes also types.
WPARAM CharOfKey(WPARAM vk) {
    switch (vk) {
    case VK_RETURN: return u'\r';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return u'\t';
    default: return 0;
    }
}

int RunDialogMessages(lvViewDialog* d) {
    // Enter, Escape and Tab are the dialog manager's unless the control
    // wants them; the character the shell sent with such a key is dropped
    // with it. Nothing is translated: characters come from the shell.
    MSG m;
    for (int n = 0; n < 100000 && !lvIsDialogEnded(d->window) && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (m.message == WM_QUIT) continue;
        // The character comes after its key, with only painting or timers
        // between them.
        const bool keyboard = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
        WPARAM eat = keyboard ? d->eatChar : 0;
        if (keyboard) d->eatChar = 0;
        if (m.message == WM_CHAR && eat != 0 && m.wParam == eat) continue;
        if (lvDialogKey(d->window, &m)) {
            d->eatChar = CharOfKey(m.wParam);
            continue;
        }
        DispatchMessageW(&m);
    }
    DrawChanges(d->view);
    if (lvIsDialogEnded(d->window)) return -2;
    return int(std::min<long>(lvNextTimerDelay(), 0x7FFFFFFF));
}

void ShellPrompts::RunDialog(HWND dialog, uintptr_t) {
    lvView* v = gView;
    if (runner == nullptr || v == nullptr) return;
    lvViewDialog d;
    d.view = v;
    d.window = dialog;
    std::u16string title(size_t(std::max(GetWindowTextLengthW(dialog), 0)) + 1, u'\0');
    title.resize(size_t(std::max(GetWindowTextW(dialog, title.data(), int(title.size())), 0)));
    d.title = text16::ToUtf8(title);
    v->dialogs.push_back(&d);
    struct Done {
        lvView* v;
        lvViewDialog* d;
        ~Done() {
            std::erase(v->dialogs, d);
            if (d->pixels != nullptr) cairo_surface_destroy(d->pixels);
            DropPopup(d);
        }
    } done{v, &d};
    // What was drawn before the dialog showed goes to the view; the dialog
    // is drawn whole.
    DrawChanges(v);
    DrawDialog(&d, nullptr);
    runner(runnerContext, &d);
}

// The documents printed for a print queue go to it once printing ended
// (a print runs within the message that started it); a queue that refuses
// one is said so. False when one was refused.
bool SendPrinted(lvView* v) {
    if (v->prompts.choosers.spools.empty()) return true;
    const char16_t* name = v->instance->printDocumentName;
    std::string title = name != nullptr && name[0] != 0 ? text16::ToUtf8(name) : std::string("Lorvantine");
    const std::vector<std::string> refused = SendSpooledDocuments(v->prompts.choosers, title);
    for (const std::string& why : refused) {
        std::u16string text = u"The report was not printed: " + text16::FromUtf8(why);
        MessageBoxW(v->window, text.c_str(), u"Print", MB_OK | MB_ICONHAND);
    }
    return refused.empty();
}

int Run(lvView* v) {
    // Input messages are handed on as they came: characters come from the
    // shell's text input, never made from keys here.
    MSG m;
    for (int n = 0; n < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (m.message == WM_QUIT) continue;
        DispatchMessageW(&m);
        if (!IsWindow(v->window)) return -1;
        SendPrinted(v);
    }
    DrawChanges(v);
    return int(std::min<long>(lvNextTimerDelay(), 0x7FFFFFFF));
}

void Close(lvView* v) {
    lvSetUiHandler(v->prompts.headless);
    RemoveSpools(v->prompts.choosers);
    if (!v->printerBefore.empty()) lvGdiSetDefaultPrinter(v->printerBefore);
    lvTrackScreenDamage(false);
    if (v->window != nullptr && IsWindow(v->window)) DestroyWindow(v->window);
    RestoreScreenSize(v);
    if (v->instance != nullptr) DestroyRuntime(v->instance);
    if (v->shared != nullptr) shDbRelease(v->shared);
    if (v->pixels != nullptr) cairo_surface_destroy(v->pixels);
    lvResetQueue();
    if (v->graphs != nullptr) v->graphs->slots->Release(v->graphs);
    if (gView == v) gView = nullptr;
    delete v;
}

// The values given for the declared arguments, by position (null where
// none was given), for the dialog that asks for the others.
const char16_t* const* gGivenArgs = nullptr;

RetrievalArgList* AskWithGivenArgs(LXInstance* instance, int* failed) {
    return PromptRetrievalArguments(instance, failed, gGivenArgs);
}

int Open(const char* source, size_t length, const char* database, const char* const* argNames,
         const char* const* argValues, size_t argCount, int width, int height, lvView** out, char* message,
         size_t capacity) {
    *out = nullptr;
    if (gView != nullptr) {
        CopyOut("a view is open already", message, capacity);
        return 1;
    }
    if (std::string unreadable = CheckRunArgArrays(argNames, argValues, argCount); !unreadable.empty()) {
        CopyOut(unreadable, message, capacity);
        return 1;
    }
    int id = 0;
    LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, nullptr, nullptr);
    if (instance == nullptr) return id;
    auto* v = new lvView;
    v->instance = instance;
    instance->hostContext = &v->context;
    gView = v;
    v->prompts.headless = lvSetUiHandler(&v->prompts);
    // The report's own Print button prints without a dialog: on the desktop
    // to the default print queue.
    v->printerBefore = lvGdiDefaultPrinter();
    UseDefaultPrintQueue(v->prompts.choosers);
    v->prompts.prompt = gNext.prompt;
    v->prompts.context = gNext.promptContext;
    v->prompts.runner = gNext.runner;
    v->prompts.runnerContext = gNext.runnerContext;
    gNext = NextHooks{};
    auto fail = [&](const std::string& why) {
        CopyOut(why, message, capacity);
        Close(v);
        return 1;
    };
    width = std::max(width, 1);
    height = std::max(height, 1);
    SetScreenSize(v, width, height);
    // A popup: the desktop's window is its frame.
    v->window = lxCreateControlWindow(nullptr, u"report", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                      width, height, nullptr, nullptr, nullptr, instance);
    if (v->window == nullptr || instance->tableData == nullptr) return fail("the report has no table to show");
    instance->notifyCallback = OnViewEvent;
    // The view hears of database errors, of clicks (on graphs) and of
    // double-clicks (on child reports).
    uint32_t masks[3] = {};
    for (uint16_t code : {uint16_t(evDbError), uint16_t(evClicked), uint16_t(evDoubleClicked)}) {
        const EventEnable e = EventEnableOf(code);
        if (e.mask == 1 || e.mask == 2) masks[e.mask] |= e.bit;
    }
    SetEventMasks(instance, masks[1], masks[2]);
    // With a dialog runner, arguments not given are asked for in the
    // report's own dialog as the retrieve starts.
    // Those given show in it already.
    const TableArgumentList& declared = instance->tableData->arguments;
    std::vector<std::u16string> given(declared.count);
    std::vector<const char16_t*> givenTexts(declared.count, nullptr);
    for (uint16_t a = 0; a < declared.count; ++a)
        for (size_t i = 0; i < argCount; ++i)
            if (text16::EqualNoCase(text16::FromUtf8(argNames[i]), declared.items[a].name)) {
                given[a] = text16::FromUtf8(argValues[i]);
                givenTexts[a] = given[a].c_str();
            }
    bool ask = v->prompts.runner != nullptr &&
               std::find(givenTexts.begin(), givenTexts.end(), nullptr) != givenTexts.end();
    RetrievalArgList* args = nullptr;
    std::string wrong = ask ? CheckRunArgNames(instance, argNames, argCount)
                            : BuildRunArgs(instance, argNames, argValues, argCount, &args);
    if (wrong.empty() && database != nullptr && instance->Flag3(lxFlag3NestedReport)) {
        // Child reports retrieve through the report's connection, which
        // must be the host's for them to reach it.
        v->shared = OpenRunDatabase(database, false, &wrong);
        if (v->shared != nullptr) SetTransObject(instance, v->shared);
    } else if (wrong.empty() && database != nullptr && !SetRunDatabase(instance, database, false, &wrong) &&
               wrong.empty()) {
        wrong = "the database cannot be used";
    }
    // Without a database the window shows the report's own rows, or those
    // of a saved-report file.
    if (wrong.empty() && database == nullptr && LoadStoredRows(instance, source, length, &wrong) < 0 && wrong.empty())
        wrong = "the saved rows cannot be read";
    if (!wrong.empty()) {
        FreeRetrievalArgs(instance, args);
        return fail(wrong);
    }
    // The dialogs shown meanwhile are drawn from the changes.
    lvTrackScreenDamage(true);
    struct AskScope {
        bool on;
        explicit AskScope(bool ask, const char16_t* const* given) : on(ask) {
            if (!on) return;
            gGivenArgs = given;
            SetRetrievalArgPrompt(AskWithGivenArgs);
        }
        ~AskScope() {
            if (!on) return;
            SetRetrievalArgPrompt(nullptr);
            gGivenArgs = nullptr;
        }
    };
    int rows = 0;
    if (database != nullptr) {
        AskScope scope(ask, givenTexts.data());
        rows = RetrieveEntry(instance, 0, args);
    }
    FreeRetrievalArgs(instance, args);
    if (rows < 0 && ask && v->dbError.empty()) return fail("the retrieval arguments were not given");
    if (rows < 0) return fail(v->dbError.empty() ? "the retrieve failed" : v->dbError);
    v->dbError.clear();
    // What the retrieve warned of (a crosstab's columns left out) is said
    // in a box on the desktop, also for a report that shows no boxes itself.
    std::u16string warning = TakeReportWarning(instance);
    if (!warning.empty()) MessageBoxW(v->window, warning.c_str(), u"Lorvantine", MB_OK | MB_ICONWARNING);
    // The rows are laid out for the window and its bars set, as after a
    // resize.
    ComputeRowLayout(instance, true);
    CurrentReportWorkers().UpdateScrollBars(instance);
    shClipboardGetText(&v->clipboard);
    SetActiveWindow(v->window);
    SetFocus(v->window);
    NewPixels(v, width, height);
    Run(v);
    *out = v;
    return 0;
}

size_t TakeChanges(std::vector<RECT>* from, int32_t* rects, size_t capacity) {
    std::vector<RECT> changed;
    changed.swap(*from);
    if (changed.empty() || rects == nullptr || capacity == 0) return changed.size();
    if (changed.size() > capacity) {
        RECT all = changed[0];
        for (const RECT& r : changed) UnionRect(&all, &all, &r);
        changed.assign(1, all);
    }
    for (size_t i = 0; i < changed.size(); ++i) {
        const RECT& r = changed[i];
        rects[4 * i] = r.left;
        rects[4 * i + 1] = r.top;
        rects[4 * i + 2] = r.right - r.left;
        rects[4 * i + 3] = r.bottom - r.top;
    }
    return changed.size();
}

const unsigned char* PixelsOf(cairo_surface_t* pixels, int* width, int* height, int* stride) {
    cairo_surface_flush(pixels);
    if (width != nullptr) *width = cairo_image_surface_get_width(pixels);
    if (height != nullptr) *height = cairo_image_surface_get_height(pixels);
    if (stride != nullptr) *stride = cairo_image_surface_get_stride(pixels);
    return cairo_image_surface_get_data(pixels);
}

// Whether w is the window top or lies in it: a child of it, or in a popup
// it owns (an open list, a drop-down report).
bool InWindow(HWND top, HWND w) {
    for (HWND root = GetAncestor(w, GA_ROOT); root != nullptr; root = GetWindow(root, GW_OWNER))
        if (root == top) return true;
    return false;
}

// The caret shown in the window top (not in a dialog of the view over it),
// relative to the point origin of the screen.
int CaretIn(lvView* v, HWND top, POINT origin, int* x, int* y, int* width, int* height) {
    const lvCaretState caret = lvGetCaret();
    if (caret.owner == nullptr || !IsWindowVisible(caret.owner) || !InWindow(top, caret.owner)) return 0;
    for (const lvViewDialog* d : v->dialogs)
        if (d->window != top && InWindow(d->window, caret.owner)) return 0;
    POINT at{caret.x, caret.y};
    ClientToScreen(caret.owner, &at);
    if (x != nullptr) *x = at.x - origin.x;
    if (y != nullptr) *y = at.y - origin.y;
    if (width != nullptr) *width = caret.width;
    if (height != nullptr) *height = caret.height;
    return 1;
}

template <typename F>
auto Guarded(F f, decltype(f()) failed) {
    try {
        return f();
    } catch (...) {
        return failed;
    }
}

}  // namespace

namespace {

// The view lvViewOpen handed out and its dialogs while they run: a pointer
// the library did not hand out, or one closed already, is never read.
bool IsLiveView(const lvView* view) { return view != nullptr && view == gView; }

bool IsLiveDialog(const lvViewDialog* dialog) {
    return dialog != nullptr && gView != nullptr &&
           std::find(gView->dialogs.begin(), gView->dialogs.end(), dialog) != gView->dialogs.end();
}

}  // namespace

extern "C" int lvViewOpen(const char* source, size_t length, const char* database, const char* const* argNames,
                          const char* const* argValues, size_t argCount, int width, int height, lvView** view,
                          char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (view == nullptr) return -1;
    *view = nullptr;
    try {
        // What the report warned of while it was read and retrieved (a
        // picture or a drop-down report not found) goes back with the view.
        WarningCollector warnings;
        const int rc =
            Open(source, length, database, argNames, argValues, argCount, width, height, view, message, capacity);
        if (rc == 0) CopyOut(warnings.Text(), message, capacity);
        return rc;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" void lvViewClose(lvView* view) {
    if (!IsLiveView(view)) return;
    Guarded(
        [&] {
            Close(view);
            return 0;
        },
        0);
}

extern "C" void lvViewResize(lvView* view, int width, int height) {
    if (!IsLiveView(view)) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == Width(view) && height == Height(view)) return;
    Guarded(
        [&] {
            SetScreenSize(view, width, height);
            MoveWindow(view->window, 0, 0, width, height, TRUE);
            NewPixels(view, width, height);
            return 0;
        },
        0);
}

extern "C" int lvViewInput(lvView* view, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!IsLiveView(view)) return -1;
    return Guarded(
        [&] {
            if (ViewOwnKey(view, message, wParam)) return 0;
            return Input(ViewTarget(view), message, wParam, lParam);
        },
        -1);
}

extern "C" int lvViewRun(lvView* view) {
    if (!IsLiveView(view)) return -1;
    return Guarded([&] { return Run(view); }, -1);
}

extern "C" size_t lvViewTakeChanges(lvView* view, int32_t* rects, size_t capacity) {
    if (!IsLiveView(view)) return 0;
    return TakeChanges(&view->changed, rects, capacity);
}

extern "C" const unsigned char* lvViewPixels(lvView* view, int* width, int* height, int* stride) {
    if (!IsLiveView(view) || view->pixels == nullptr) return nullptr;
    return PixelsOf(view->pixels, width, height, stride);
}

extern "C" int lvViewCursor(lvView* view) {
    if (!IsLiveView(view)) return 0;
    return int(lvCursorId(GetCursor()));
}

extern "C" int lvViewCaret(lvView* view, int* x, int* y, int* width, int* height) {
    if (!IsLiveView(view)) return 0;
    // The view's window fills the screen from its corner.
    return Guarded([&] { return CaretIn(view, view->window, POINT{0, 0}, x, y, width, height); }, 0);
}

extern "C" void lvViewSetClipboard(lvView* view, const char* text) {
    if (!IsLiveView(view)) return;
    Guarded(
        [&] {
            view->clipboard = text16::FromUtf8(text != nullptr ? text : "");
            shClipboardSetText(view->clipboard);
            return 0;
        },
        0);
}

extern "C" int lvViewTakeClipboard(lvView* view, char** text) {
    if (!IsLiveView(view) || text == nullptr) return 0;
    *text = nullptr;
    return Guarded(
        [&] {
            std::u16string now;
            shClipboardGetText(&now);
            if (now == view->clipboard) return 0;
            view->clipboard = now;
            std::string utf8 = text16::ToUtf8(now);
            *text = static_cast<char*>(std::malloc(utf8.size() + 1));
            if (*text == nullptr) return 0;
            std::copy(utf8.begin(), utf8.end(), *text);
            (*text)[utf8.size()] = 0;
            return 1;
        },
        0);
}

extern "C" int lvViewPendingChanges(lvView* view) {
    if (!IsLiveView(view)) return 0;
    return Guarded(
        [&] {
            if (SendMessageW(view->window, LXM_ACCEPTTEXT, 0, 0) < 0) return -1;
            LRESULT modified = SendMessageW(view->window, LXM_MODIFIEDCOUNT, 0, 0);
            LRESULT deleted = SendMessageW(view->window, LXM_DELETEDCOUNT, 0, 0);
            return int(std::max<LRESULT>(modified, 0) + std::max<LRESULT>(deleted, 0) +
                       PendingChildChanges(view->instance));
        },
        -1);
}

namespace {

// The report's changes and its children's in one unit of work on the
// connection they share: every row keeps its changes until all of them are
// in the database, so a refusal anywhere leaves everything to try again.
int SaveWithChildren(lvView* view, char* message, size_t capacity) {
    shTransaction* t = view->shared;
    if (SendMessageW(view->window, LXM_ACCEPTTEXT, 0, 0) < 0) {
        CopyOut("the edited text was refused", message, capacity);
        return 1;
    }
    shDbBeginWork(t);
    std::string why;
    bool ok = t->status == shDbOk;
    if (!ok) why = text16::ToUtf8(t->errorText);
    if (ok && SendMessageW(view->window, LXM_UPDATE, 0, 1) < 0) {
        ok = false;
        why = view->dbError.empty() ? "the changes were not written" : view->dbError;
    }
    if (ok && IsWindow(view->window)) ok = UpdateChildren(view->instance, t, &why);
    if (ok) {
        shDbCommit(t);
        if (t->status != shDbOk) {
            ok = false;
            why = text16::ToUtf8(t->errorText);
        }
    }
    if (!ok) {
        shDbRollback(t);
        CopyOut(why.empty() ? "the changes were not written" : why, message, capacity);
        return 1;
    }
    ResetUpdateEntry(view->instance);
    ResetChildUpdates(view->instance);
    InvalidateRect(view->window, nullptr, TRUE);
    CopyOut("", message, capacity);
    return 0;
}

}  // namespace

extern "C" int lvViewSave(lvView* view, char* message, size_t capacity) {
    if (!IsLiveView(view)) return 1;
    return Guarded(
        [&] {
            view->dbError.clear();
            if (view->shared != nullptr) return SaveWithChildren(view, message, capacity);
            if (SendMessageW(view->window, LXM_UPDATE, 0, 0) >= 0) {
                CopyOut("", message, capacity);
                return 0;
            }
            CopyOut(view->dbError.empty() ? "the changes were not written" : view->dbError, message, capacity);
            return 1;
        },
        1);
}

namespace {

// The graph named, else the report's first named graph; empty for none.
std::u16string GraphOfView(lvView* view, const std::u16string& named) {
    if (!named.empty()) return named;
    GobDefinition* first = ForEachBandObject(
        view->instance, nullptr, [](LXInstance*, GobDefinition* g, void*) { return g->name != nullptr ? 1 : 0; },
        gobGraph);
    return first != nullptr ? std::u16string(first->name) : std::u16string();
}

}  // namespace

extern "C" int lvViewSaveGraph(lvView* view, char* message, size_t capacity) {
    if (!IsLiveView(view)) return 1;
    return Guarded(
        [&] {
            const std::u16string name = GraphOfView(view, view->lastGraph);
            if (name.empty()) {
                CopyOut("the report has no graph", message, capacity);
                return 1;
            }
            if (view->graphs == nullptr && LX_CreateGraphFunctions(&view->graphs) != 1) {
                CopyOut("the graph functions are not available", message, capacity);
                return 1;
            }
            // No file name: the chart asks for file, type, header row and
            // encoding in its "Save Graph As" dialog, which the shell shows as
            // the desktop's file chooser. Cancelling writes nothing.
            int32_t written = 0;
            constexpr int32_t kText = 2, kUtf16 = 8;
            if (view->graphs->slots->SaveAs(view->graphs, view->instance, name.c_str(), u"", kText, 1, kUtf16,
                                            &written) != 1 ||
                written != 1) {
                CopyOut("the data of the graph '" + text16::ToUtf8(name) + "' could not be written", message, capacity);
                return 1;
            }
            CopyOut("", message, capacity);
            return 0;
        },
        1);
}

extern "C" int lvViewGraphAt(lvView* view, int x, int y) {
    if (!IsLiveView(view)) return 0;
    return Guarded(
        [&] {
            std::u16string name;
            if (!GraphUnderPoint(view->instance, POINT{x, y}, &name)) return 0;
            view->menuGraph = name;
            return 1;
        },
        0);
}

extern "C" int lvViewGraphProperties(lvView* view, char* message, size_t capacity) {
    if (!IsLiveView(view)) return 1;
    return Guarded(
        [&] {
            const std::u16string name =
                GraphOfView(view, !view->menuGraph.empty() ? view->menuGraph : view->lastGraph);
            if (name.empty()) {
                CopyOut("the report has no graph", message, capacity);
                return 1;
            }
            std::string why;
            if (!ShowGraphProperties(view->instance, name, &why)) {
                CopyOut(why, message, capacity);
                return 1;
            }
            CopyOut("", message, capacity);
            return 0;
        },
        1);
}

extern "C" void lvViewSetPrompt(lvView* view, lvViewPrompt prompt, void* context) {
    if (view == nullptr) {
        gNext.prompt = prompt;
        gNext.promptContext = context;
        return;
    }
    if (!IsLiveView(view)) return;
    view->prompts.prompt = prompt;
    view->prompts.context = context;
}

extern "C" void lvViewSetDialogRunner(lvView* view, lvViewDialogRunner runner, void* context) {
    if (view == nullptr) {
        gNext.runner = runner;
        gNext.runnerContext = context;
        return;
    }
    if (!IsLiveView(view)) return;
    view->prompts.runner = runner;
    view->prompts.runnerContext = context;
}

extern "C" void lvViewSetFileChooser(lvView* view, lvViewFileChooser chooser, void* context) {
    if (!IsLiveView(view)) return;
    view->prompts.choosers.file = chooser;
    view->prompts.choosers.fileContext = context;
}

extern "C" void lvViewSetPrintChooser(lvView* view, lvViewPrintChooser chooser, void* context) {
    if (!IsLiveView(view)) return;
    view->prompts.choosers.print = chooser;
    view->prompts.choosers.printContext = context;
}

namespace {

// The report's range of pages as numbers ("1-3,5-5"; empty: every page).
std::u16string ReportPageRange(const LXInstance* instance) {
    std::u16string range;
    for (const PrintPageRange& r : ParsePageRange(instance->printPageRange)) {
        if (!range.empty()) range += u",";
        range += text16::FromUtf8(std::to_string(r.from) + "-" + std::to_string(r.to));
    }
    return range;
}

}  // namespace

extern "C" int lvViewPrint(lvView* view) {
    if (!IsLiveView(view)) return -1;
    return Guarded(
        [&] {
            // The dialog starts on the report's own range of pages; the one
            // chosen there is this print's only.
            const std::u16string range = ReportPageRange(view->instance);
            LRESULT rc = SendMessageW(view->window, LXM_PRINT, 0x10, 0);
            if (IsLiveInstance(view->instance) && ReportPageRange(view->instance) != range)
                ModifyKeepingSyntaxState(view->instance, (u"lorvantine.print.page.range='" + range + u"'").c_str());
            // A document its print queue refused was not printed.
            const bool sent = !IsWindow(view->window) || SendPrinted(view);
            return rc >= 0 && sent ? 0 : -1;
        },
        -1);
}

extern "C" const char* lvViewDialogTitle(lvViewDialog* dialog) {
    return IsLiveDialog(dialog) ? dialog->title.c_str() : "";
}

extern "C" void lvViewDialogSize(lvViewDialog* dialog, int* width, int* height) {
    RECT client{};
    if (IsLiveDialog(dialog) && IsWindow(dialog->window)) GetClientRect(dialog->window, &client);
    if (width != nullptr) *width = std::max<int>(client.right, 1);
    if (height != nullptr) *height = std::max<int>(client.bottom, 1);
}

extern "C" int lvViewDialogInput(lvViewDialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!IsLiveDialog(dialog) || lvIsDialogEnded(dialog->window)) return -1;
    return Guarded([&] { return Input(DialogTarget(dialog), message, wParam, lParam); }, -1);
}

extern "C" int lvViewDialogRun(lvViewDialog* dialog) {
    if (!IsLiveDialog(dialog)) return -2;
    return Guarded([&] { return RunDialogMessages(dialog); }, -2);
}

extern "C" size_t lvViewDialogTakeChanges(lvViewDialog* dialog, int32_t* rects, size_t capacity) {
    if (!IsLiveDialog(dialog)) return 0;
    return TakeChanges(&dialog->changed, rects, capacity);
}

extern "C" const unsigned char* lvViewDialogPixels(lvViewDialog* dialog, int* width, int* height, int* stride) {
    if (!IsLiveDialog(dialog) || dialog->pixels == nullptr) return nullptr;
    return PixelsOf(dialog->pixels, width, height, stride);
}

extern "C" int lvViewDialogPopup(lvViewDialog* dialog, int* x, int* y, int* width, int* height) {
    if (!IsLiveDialog(dialog) || dialog->popup == nullptr || dialog->popupPixels == nullptr) {
        bool gone = dialog != nullptr && dialog->popupChanged;
        if (dialog != nullptr) dialog->popupChanged = false;
        return gone ? -1 : 0;
    }
    POINT origin{0, 0};
    ClientToScreen(dialog->window, &origin);
    const RECT& r = dialog->popupRect;
    if (x != nullptr) *x = r.left - origin.x;
    if (y != nullptr) *y = r.top - origin.y;
    if (width != nullptr) *width = r.right - r.left;
    if (height != nullptr) *height = r.bottom - r.top;
    bool changed = dialog->popupChanged;
    dialog->popupChanged = false;
    return changed ? 2 : 1;
}

extern "C" int lvViewDialogCaret(lvViewDialog* dialog, int* x, int* y, int* width, int* height) {
    if (!IsLiveDialog(dialog) || lvIsDialogEnded(dialog->window)) return 0;
    return Guarded(
        [&] {
            POINT origin{0, 0};
            ClientToScreen(dialog->window, &origin);
            return CaretIn(dialog->view, dialog->window, origin, x, y, width, height);
        },
        0);
}

extern "C" const unsigned char* lvViewDialogPopupPixels(lvViewDialog* dialog, int* width, int* height, int* stride) {
    if (!IsLiveDialog(dialog) || dialog->popupPixels == nullptr) return nullptr;
    return PixelsOf(dialog->popupPixels, width, height, stride);
}

extern "C" int lvViewDialogCursor(lvViewDialog*) { return int(lvCursorId(GetCursor())); }

extern "C" void lvViewDialogClose(lvViewDialog* dialog) {
    if (!IsLiveDialog(dialog) || lvIsDialogEnded(dialog->window)) return;
    HWND cancel = GetDlgItem(dialog->window, IDCANCEL);
    PostMessageW(dialog->window, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}
