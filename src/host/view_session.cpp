// The desktop view entries of liblorvantine.so: one report window of the
// window system, retrieved over a database opened for writing, whose input
// comes from a desktop shell and whose pixels go back to it. The shell
// carries things across; everything else is the report window's own doing.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "core/window_codes.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "host/run_args.h"
#include "host/run_database.h"
#include "host/utf8_source.h"
#include "lorvantine.h"
#include "paint/row_layout.h"
#include "platform/shr/text16.h"
#include "platform/win/clipboard.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/screen.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// Message boxes of the report go to the shell (or get their cancelling
// answer from the headless handler it replaces).
class ShellPrompts : public lvUiHandler {
public:
    lvUiHandler* headless = nullptr;
    lvViewPrompt prompt = nullptr;
    void* context = nullptr;

    int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) override {
        if (prompt == nullptr) return headless->MessageBox(owner, text, caption, type);
        std::string t = text != nullptr ? text16::ToUtf8(text) : std::string();
        std::string c = caption != nullptr ? text16::ToUtf8(caption) : std::string();
        return prompt(context, t.c_str(), c.c_str(), type);
    }
    // Dialogs are not shown: one that its procedure does not end is cancelled.
    void RunDialog(HWND, uintptr_t) override {}
};

}  // namespace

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
};

namespace {

lvView* gView = nullptr;

LRESULT OnViewEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    lvView* v = gView;
    if (v == nullptr) return 0;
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

// Draws the parts of the screen that changed into the pixels.
void DrawChanges(lvView* v) {
    std::vector<RECT> damage = lvTakeScreenDamage();
    if (damage.empty()) return;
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

void FocusReport(lvView* v) {
    HWND f = GetFocus();
    if (f == v->window || IsChild(v->window, f)) return;
    HWND to = v->lastFocus != nullptr && IsWindow(v->lastFocus) &&
                      (v->lastFocus == v->window || IsChild(v->window, v->lastFocus))
                  ? v->lastFocus
                  : v->window;
    SetFocus(to);
}

int Input(lvView* v, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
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
        HWND to = GetFocus() != nullptr ? GetFocus() : v->window;
        PostMessageW(to, WM_MOUSEHWHEEL, wParam, lParam);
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
        if (GetFocus() == nullptr) FocusReport(v);
        lvInjectKey(int(wParam), message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
        return 0;
    case WM_CHAR:
        if (GetFocus() == nullptr) FocusReport(v);
        lvInjectChar(char16_t(wParam));
        return 0;
    case WM_SYSCHAR:
        if (GetFocus() == nullptr) FocusReport(v);
        PostMessageW(GetFocus() != nullptr ? GetFocus() : v->window, WM_SYSCHAR, wParam, lParam);
        return 0;
    case WM_SETFOCUS:
        SetActiveWindow(v->window);
        FocusReport(v);
        return 0;
    case WM_KILLFOCUS:
        v->lastFocus = GetFocus();
        SetFocus(nullptr);
        return 0;
    default:
        return -1;
    }
}

int Run(lvView* v) {
    // Input messages are handed on as they came: characters come from the
    // shell's text input, never made from keys here.
    MSG m;
    for (int n = 0; n < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (m.message == WM_QUIT) continue;
        DispatchMessageW(&m);
        if (!IsWindow(v->window)) return -1;
    }
    DrawChanges(v);
    return int(std::min<long>(lvNextTimerDelay(), 0x7FFFFFFF));
}

void Close(lvView* v) {
    lvSetUiHandler(v->prompts.headless);
    lvTrackScreenDamage(false);
    if (v->window != nullptr && IsWindow(v->window)) DestroyWindow(v->window);
    RestoreScreenSize(v);
    if (v->instance != nullptr) DestroyRuntime(v->instance);
    if (v->pixels != nullptr) cairo_surface_destroy(v->pixels);
    lvResetQueue();
    if (gView == v) gView = nullptr;
    delete v;
}

int Open(const char* source, size_t length, const char* database, const char* const* argNames,
         const char* const* argValues, size_t argCount, int width, int height, lvView** out, char* message,
         size_t capacity) {
    *out = nullptr;
    if (gView != nullptr) {
        CopyOut("a view is open already", message, capacity);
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
    EventEnable e = EventEnableOf(evDbError);
    uint32_t masks[3] = {};
    if (e.mask == 1 || e.mask == 2) masks[e.mask] |= e.bit;
    SetEventMasks(instance, masks[1], masks[2]);
    RetrievalArgList* args = nullptr;
    std::string wrong = BuildRunArgs(instance, argNames, argValues, argCount, &args);
    if (wrong.empty() && !SetRunDatabase(instance, database, false, &wrong) && wrong.empty())
        wrong = "the database cannot be used";
    if (!wrong.empty()) {
        FreeRetrievalArgs(instance, args);
        return fail(wrong);
    }
    int rows = RetrieveEntry(instance, 0, args);
    FreeRetrievalArgs(instance, args);
    if (rows < 0) return fail(v->dbError.empty() ? "the retrieve failed" : v->dbError);
    v->dbError.clear();
    // The rows are laid out for the window and its bars set, as after a
    // resize.
    ComputeRowLayout(instance, true);
    CurrentReportWorkers().UpdateScrollBars(instance);
    shClipboardGetText(&v->clipboard);
    SetActiveWindow(v->window);
    SetFocus(v->window);
    lvTrackScreenDamage(true);
    NewPixels(v, width, height);
    Run(v);
    *out = v;
    return 0;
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

extern "C" int lvViewOpen(const char* source, size_t length, const char* database, const char* const* argNames,
                          const char* const* argValues, size_t argCount, int width, int height, lvView** view,
                          char* message, size_t capacity) {
    if (view == nullptr) return -1;
    *view = nullptr;
    try {
        return Open(source, length, database, argNames, argValues, argCount, width, height, view, message, capacity);
    } catch (...) {
        CopyOut("internal error", message, capacity);
        return -1;
    }
}

extern "C" void lvViewClose(lvView* view) {
    if (view == nullptr) return;
    Guarded(
        [&] {
            Close(view);
            return 0;
        },
        0);
}

extern "C" void lvViewResize(lvView* view, int width, int height) {
    if (view == nullptr) return;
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
    if (view == nullptr) return -1;
    return Guarded([&] { return Input(view, message, wParam, lParam); }, -1);
}

extern "C" int lvViewRun(lvView* view) {
    if (view == nullptr) return -1;
    return Guarded([&] { return Run(view); }, -1);
}

extern "C" size_t lvViewTakeChanges(lvView* view, int32_t* rects, size_t capacity) {
    if (view == nullptr) return 0;
    std::vector<RECT> changed;
    changed.swap(view->changed);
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

extern "C" const unsigned char* lvViewPixels(lvView* view, int* width, int* height, int* stride) {
    if (view == nullptr || view->pixels == nullptr) return nullptr;
    cairo_surface_flush(view->pixels);
    if (width != nullptr) *width = Width(view);
    if (height != nullptr) *height = Height(view);
    if (stride != nullptr) *stride = cairo_image_surface_get_stride(view->pixels);
    return cairo_image_surface_get_data(view->pixels);
}

extern "C" int lvViewCursor(lvView* view) {
    if (view == nullptr) return 0;
    return int(lvCursorId(GetCursor()));
}

extern "C" void lvViewSetClipboard(lvView* view, const char* text) {
    if (view == nullptr) return;
    Guarded(
        [&] {
            view->clipboard = text16::FromUtf8(text != nullptr ? text : "");
            shClipboardSetText(view->clipboard);
            return 0;
        },
        0);
}

extern "C" int lvViewTakeClipboard(lvView* view, char** text) {
    if (view == nullptr || text == nullptr) return 0;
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
    if (view == nullptr) return 0;
    return Guarded(
        [&] {
            if (SendMessageW(view->window, LXM_ACCEPTTEXT, 0, 0) < 0) return -1;
            LRESULT modified = SendMessageW(view->window, LXM_MODIFIEDCOUNT, 0, 0);
            LRESULT deleted = SendMessageW(view->window, LXM_DELETEDCOUNT, 0, 0);
            return int(std::max<LRESULT>(modified, 0) + std::max<LRESULT>(deleted, 0));
        },
        -1);
}

extern "C" int lvViewSave(lvView* view, char* message, size_t capacity) {
    if (view == nullptr) return 1;
    return Guarded(
        [&] {
            view->dbError.clear();
            if (SendMessageW(view->window, LXM_UPDATE, 0, 0) >= 0) {
                CopyOut("", message, capacity);
                return 0;
            }
            CopyOut(view->dbError.empty() ? "the changes were not written" : view->dbError, message, capacity);
            return 1;
        },
        1);
}

extern "C" void lvViewSetPrompt(lvView* view, lvViewPrompt prompt, void* context) {
    if (view == nullptr) return;
    view->prompts.prompt = prompt;
    view->prompts.context = context;
}
