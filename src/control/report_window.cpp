// The report window class procedure with its recovery guard and window-less
// filter, the creation of a report window (binding or loading its instance
// and setting up its run time), its tear-down, and the engine's ways of
// reaching a report window.
#include "control/report_window.h"

#include <dlfcn.h>

#include <new>

#include "control/control_services.h"
#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/default_formats.h"
#include "data/entry.h"
#include "data/nested_context.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "core/recovery.h"
#include "paint/paint_services.h"
#include "platform/shr/clock.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/window.h"

namespace {

// Carries a report window from creation to tear-down. Messages enter ReportWindowClassProc, which
// looks up the instance kept in window long 0; once there is one, Dispatch passes them under a
// recovery guard to the control object's WindowProc. Creation runs through CreateReport, OnCreate,
// Bind, EnsureBuffers and SetUpRuntime, and window long 0 is filled midway through the last, so
// messages sent before that get the default answer. Host notifications during set-up can destroy
// the report, hence the repeated IsLiveInstance checks. TearDownWindowRuntime undoes the window's
// side and leaves the instance allocated.
constexpr const char16_t* kOwnerProperty = u"lxprop";
// The ids double as the children's control ids, so GetDlgItem finds them again and no handles have
// to be stored.
constexpr int kSplitChildIds[] = {1, 2, 4, 3, 5};  // left and right bars, split bar, vertical bar, size box

// The order of the tests matters: the window-less filter comes first, so an inert window raises no
// hit-test event, and the control object is tested last, so the owner is asked about a hit test
// even while none is bound. With the limit of 1024, WM_PAINT (15) is filtered out for a
// window-less report and message 1305 passes.
LRESULT Dispatch(LXInstance* instance, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window-less report's window is inert: only private messages,
    // WM_DESTROY and WM_SIZE reach the report.
    if ((instance->creationStyle & LXS_WINDOWLESS) != 0 && message < 1024 && message != WM_DESTROY &&
        message != WM_SIZE) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCHITTEST) {
        // Screen coordinates can be negative on a monitor left of or above the primary one, so the
        // words are read as signed: a low word of 0xFFF6 is x = -10, not 65526.
        SetEventArgs(instance, {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))});
        int32_t answer = NotifyOwner(instance, evHitTest);
        // Zero from the owner means no answer of its own, and the default procedure decides; any
        // other value becomes the hit-test code as it stands.
        return answer != 0 ? LRESULT(answer) : DefWindowProcW(window, message, wParam, lParam);
    }
    if (instance->ctrl == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return instance->ctrl->WindowProc(message, wParam, lParam);
}

// Creation: a control object binds or loads the instance; it stays only
// when an instance was bound.
LRESULT CreateReport(HWND window, WPARAM wParam, LPARAM lParam) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* ctrl = new (std::nothrow) LXLorvantineCtrl;
    if (ctrl == nullptr || create == nullptr) {
        // Either pointer may be the missing one; deleting a null control object does nothing.
        delete ctrl;
        return DefWindowProcW(window, WM_CREATE, wParam, lParam);
    }
    LRESULT result = ctrl->OnCreate(window, create);
    LXInstance* instance = GetWindowInstance(window);
    // Creation succeeded when the window leads to an instance that points back at this very
    // control object. Otherwise the object is released here, unless the case below finds that an
    // instance already holds it.
    if (instance == nullptr || instance->ctrl != ctrl) {
        if (instance == nullptr && ctrl->instance != nullptr && IsLiveInstance(ctrl->instance) &&
            ctrl->instance->ctrl == ctrl) {
            return result;  // bound but set up no window long (a failed set-up): the instance owns it
        }
        delete ctrl;
        return result;
    }
    ReportWorkers& workers = CurrentReportWorkers();
    // The steps run from data to display: group values, row layout, visible range, scroll bars,
    // and then the scroll to the stored position. A later step works on what the earlier ones
    // left, so keep the order.
    if (workers.HasGroupAggregates(instance)) {
        workers.RecalcGroups(instance);
        workers.ComputeRowLayout(instance, false);
        workers.UpdateVisibleRowRange(instance);
        workers.UpdateScrollBars(instance);
        // A negative stored position is sent as 0: -1 scrolls to 0, while 250 stays 250.
        workers.ScrollVertically(instance, 1000, instance->vScrollPosition > 0 ? instance->vScrollPosition : 0);
        InvalidateRect(window, nullptr, TRUE);
    }
    return result;
}

// Cuts after the last slash, backslash or colon: "/opt/app/libx.so" gives "libx.so". A text
// without a separator comes back whole, and one that ends in a separator gives an empty name.
std::u16string ModuleFileOf(const std::u16string& path) {
    size_t cut = path.find_last_of(u"/\\:");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// The system font's cell and the screen's resolution.
void ReadScreenMetrics(LXInstance* instance) {
    // These values stand when no screen DC can be had. If just the text metrics fail, the cell
    // keeps 10 by 16 while the resolution is still read from the device.
    int16_t height = 10;
    int16_t width = 16;
    int16_t ppiX = 96;
    int16_t ppiY = 96;
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        TEXTMETRICW tm{};
        if (GetTextMetricsW(dc, &tm)) {
            height = int16_t(tm.tmHeight);
            width = int16_t(tm.tmAveCharWidth);
        }
        // The DC must get its former font back before it is released; the stock font itself is not
        // deleted.
        SelectObject(dc, old);
        ppiX = int16_t(GetDeviceCaps(dc, LOGPIXELSX));
        ppiY = int16_t(GetDeviceCaps(dc, LOGPIXELSY));
        ReleaseDC(nullptr, dc);
    }
    instance->charHeight = height;
    instance->charWidth = width;
    instance->pixelsPerInchX = instance->screenPixelsPerInchX = ppiX;
    instance->pixelsPerInchY = instance->screenPixelsPerInchY = ppiY;
}

HWND SplitChild(HWND window, int id) {
    return window != nullptr ? GetDlgItem(window, id) : nullptr;
}

void DestroySplitChild(HWND window, int id) {
    if (HWND child = SplitChild(window, id)) {
        DestroyWindow(child);
    }
}

// An existing child is kept as it is, so the function can be called again after a style change
// without losing a scroll bar's state.
void EnsureSplitChild(HWND window, int id, const char16_t* className, DWORD style) {
    if (SplitChild(window, id) != nullptr) {
        return;
    }
    // The child starts with no size and without WS_VISIBLE, so nothing shows until it has been
    // placed and shown.
    constexpr DWORD kChildStyles = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    CreateWindowExW(0, className, nullptr, kChildStyles | style, 0, 0, 0, 0, window,
                    reinterpret_cast<HMENU>(intptr_t(id)), lxModuleHandle(), nullptr);
}

}  // namespace

// Serves both the system and the direct calls of SendReportMessage. An exception ends in the
// answer -1; for WM_CREATE that answer makes the system give up the window.
LRESULT ReportWindowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This message can arrive before WM_CREATE, so it is answered without an instance. The limits
    // let the window shrink to nothing and grow to 32767, the largest signed 16-bit coordinate.
    if (message == WM_GETMINMAXINFO) {
        if (auto* info = reinterpret_cast<lxMinMaxInfo*>(lParam)) {
            info->minTrackSize = POINT{0, 0};
            info->maxTrackSize = POINT{32767, 32767};
        }
        return 0;
    }
    try {
        LXInstance* instance = GetWindowInstance(window);
        if (instance == nullptr) {
            if (message == WM_CREATE) {
                return CreateReport(window, wParam, lParam);
            }
            return DefWindowProcW(window, message, wParam, lParam);
        }
        // Armed for the length of this one message. WM_CREATE has returned above without a guard,
        // so the set-up relies on its own liveness checks.
        RecoveryArm recovery(instance);
        return Dispatch(instance, window, message, wParam, lParam);
    } catch (const LXReportDestroyed&) {
        // The host destroyed the report during a notification.
        return -1;
    } catch (...) {
        // Nothing thrown leaves the window procedure.
        return -1;
    }
}

void ReadReportScreenMetrics(LXInstance* instance) {
    ReadScreenMetrics(instance);
}

// Looks for the instance in the creation parameter, then in a parameter record, then by the window
// text, and binds and sets up the one it finds. The answer is 0, or -1 when the report did not
// survive its set-up.
LRESULT LXLorvantineCtrl::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    auto fail = [&] { return DefWindowProcW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(create)); };
    uint32_t style = uint32_t(create->style);
    ReportWorkers& workers = CurrentReportWorkers();

    // 1. The instance, or the record that holds it.
    auto* given = static_cast<LXInstance*>(create->lpCreateParams);
    // A live report passed itself is never read as a record.
    if ((style & LXS_PARAMRECORD) != 0 && !IsLiveInstance(given)) {
        // The record is read as an array of pointers with the instance in the fourth place. An
        // empty place fails the creation; the window text is not tried in that case.
        auto* record = static_cast<void**>(create->lpCreateParams);
        given = record != nullptr ? static_cast<LXInstance*>(record[3]) : nullptr;
        if (given == nullptr) {
            return fail();
        }
    }
    // 2. A report named by the window text. Only a registered live
    // instance counts as one: an unknown pointer is never read.
    if ((style & LXS_LOADBYNAME) != 0 || given == nullptr || !IsLiveInstance(given) ||
        !HasInstanceSignature(given)) {
        std::u16string library;
        std::u16string object;
        // A text without parentheses still passes, with an empty object name, and the load then
        // decides. A text without a library part fails here.
        if (!ParseReportWindowText(create->lpszName, &library, &object)) {
            return fail();
        }
        given = workers.LoadLibraryReport(library.c_str(), object.c_str(), nullptr);
        if (given == nullptr || !IsLiveInstance(given)) {
            return fail();
        }
        // Must be set before SetUpRuntime, which reads it when it decides about start rows.
        loadedByName = true;
    }
    LXInstance* in = given;

    // 3. Binding.
    Bind(hwnd, in);
    // SetUpRuntime and CreateSplitScrollBars read the style from the instance, so it is stored
    // before the set-up starts.
    in->creationStyle = style;
    // 4. Buffers.
    EnsureBuffers();
    SetUpRuntime(style);
    if (!IsLiveInstance(in)) {
        return -1;  // a notification of the set-up destroyed the report
    }
    return 0;
}

// Links window, control object and instance in both directions. Binding the same control object a
// second time is allowed: the test against this keeps it from destroying itself.
void LXLorvantineCtrl::Bind(HWND hwnd, LXInstance* in) {
    window = hwnd;
    instance = in;
    if (in->ctrl != nullptr && in->ctrl != this) {
        // A new window replaces the report's previous control object.
        DestroyControlObject(in->ctrl);
    }
    in->ctrl = this;
    root = in->root;
    if (root != nullptr) {
        // Comes before the scroll manager is copied, so that a manager made by this call is the
        // one the control object keeps.
        root->CreateRuntimeObjects();
        scrollManager = root->scrollManager;
    }
    if (in->hostContext != nullptr) {
        in->hostWord = in->hostContext->hostWord;
    }
    in->window = hwnd;
    if (in->tableData != nullptr) {
        in->tableData->instance = in;
    }
}

void LXLorvantineCtrl::EnsureBuffers() {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return;
    }
    if (table->geometrySlotCount == 0) {
        table->geometrySlotCount = 1;
    }
    // The leading :: is needed, since the plain name would call this method again. The filter
    // buffer takes the table's filter expression when it has none of its own; one already there is
    // kept.
    if (::EnsureBuffers(instance) && table->filterExpression != nullptr &&
        table->filterBuffer->filterExpression == nullptr) {
        table->filterBuffer->filterExpression = table->filterExpression;
    }
}

// Unlike OnCreate this leaves window long 0 and the creation style alone and runs no SetUpRuntime.
// A null instance changes nothing.
void LXLorvantineCtrl::BindInstance(HWND hwnd, LXInstance* in) {
    if (in == nullptr) {
        return;
    }
    Bind(hwnd, in);
    EnsureBuffers();
}

// Takes a bound instance through steps 5 to 18. It returns early and silently when the report is
// destroyed on the way, so the caller has to ask IsLiveInstance itself.
void LXLorvantineCtrl::SetUpRuntime(uint32_t style) {
    LXInstance* in = instance;
    ReportWorkers& workers = CurrentReportWorkers();
    bool windowless = (style & LXS_WINDOWLESS) != 0;
    // 5. Option flags.
    in->SetFlag3(lxFlag3NoUserPrompts, windowless || in->Flag3(lxFlag3NoUserPrompts));
    in->SetFlag3(lxOption3ModernLook, true);
    // 6-8. Screen metrics, renderer, event masks, decimal separator.
    ReadScreenMetrics(in);
    // A renderer that the instance already has is kept. The tear-down clears the pointer, so a
    // later window of the same instance makes a new one.
    if (in->screenRenderer == nullptr) {
        in->screenRenderer = CreateScreenRenderer(in);
    }
    in->currentRenderer = in->screenRenderer;
    in->eventMask1 = 0xFFFFFFFFu;
    in->eventMask2 = 0xFFFFFFFFu;
    in->decimalSeparator = ReadDecimalSeparator();
    // 9. Label style.
    if (in->presentationStyle == lxStyleLabel) {
        workers.BuildLabelLayout(in);
    }
    // 10. A report with nested reports is shown in print preview.
    if (in->Flag3(lxFlag3NestedReport) && in->nestedContext == nullptr) {
        // The preview flag is set before the test below, so the print metrics are computed in this
        // same pass.
        in->SetFlag2(lxFlag2PrintPreview, true);
        in->nestedContext =
            static_cast<NestedReportContext*>(shPoolAllocZero(in->pool, sizeof(NestedReportContext)));
    }
    if (in->Flag2(lxFlag2PrintPreview)) {
        workers.UpdatePrintMetrics(in);
    }
    // 11. Default display formats.
    MakeDefaultDisplayFormats(in);
    // 12. Scroll bars at rest; the window knows its report from here on.
    in->SetFlag3(lxOption3VScrollChild, false);
    // An equal minimum and maximum hides a standard scroll bar.
    SetScrollRange(window, SB_HORZ, 0, 0, FALSE);
    SetScrollRange(window, SB_VERT, 0, 0, FALSE);
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(in));
    // 13. Styles.
    if ((in->creationStyle & LXS_DROPDOWNCHILD) != 0) {
        // Added before the pick-list test below, so drop-down children get the row indicator set
        // there as well.
        in->creationStyle |= LXS_PICKLIST;
    }
    if ((in->creationStyle & (LXS_DROPDOWNCHILD | LXS_NOACTIVATE | LXS_PICKLIST)) != 0) {
        in->SetFlag2(lxFlag2SelectedMouse, false);
    }
    if ((in->creationStyle & LXS_PICKLIST) != 0) {
        workers.SetBackgroundImage(in, 1, 0);
    }
    if ((in->creationStyle & LXS_HSPLITSCROLL) != 0) {
        CreateSplitScrollBars(in);
    }
    // 14. Run time: root set-up, item store, stored rows, sort, filter,
    // aggregates and groups.
    workers.RunRootSetup(in);
    workers.PrepareRows(in);
    if (in->tableData != nullptr) {
        in->tableData->runtimeReady = 1;
    }
    if (!IsLiveInstance(in)) {
        return;
    }
    // 15. Layout and scroll bars.
    if (!in->Flag3(lxFlag3NestedInstance)) {
        // A bar that appears takes client area from the rows, so the bars are settled before the
        // layout. They are updated again below, once the visible range is known.
        if (!windowless) {
            workers.UpdateScrollBars(in);
        }
        workers.ComputeRowLayout(in, true);
    }
    workers.UpdateVisibleRowRange(in);
    if (!windowless) {
        workers.UpdateScrollBars(in);
    }
    if (!IsLiveInstance(in)) {
        return;
    }
    // 16. The report timer.
    if (in->timerWanted != 0) {
        // A missing or negative interval becomes the cap. A longer one is capped for the system
        // timer alone: timerInterval keeps the full value, and the tick count stored below gives
        // the elapsed time its starting point.
        if (in->timerInterval <= 0) {
            in->timerInterval = lxReportTimerCap;
        }
        UINT interval = UINT(in->timerInterval > lxReportTimerCap ? lxReportTimerCap : in->timerInterval);
        if (SetTimer(window, lxReportTimerId, interval, nullptr) != 0) {
            in->timerRunning = 1;
        }
        in->lastTimerRefresh = shGetTickCount();
    }
    // 17. Start rows.
    int32_t rows = in->tableData != nullptr ? GetRowCount(in->tableData, bufferPrimary) : 0;
    if (loadedByName && rows == 0 && IsInDialogEditor() != 0) {
        PostMessageW(window, LXM_INSERTROW, 0, 0);
        PostMessageW(window, LXM_INSERTROW, 0, 0);
    } else if (rows > 0) {
        if (!windowless) {
            workers.ShowEditControl(in);
            if (!IsLiveInstance(in)) {
                return;
            }
        }
        in->SetFlag2(lxFlag2AggregatesPending, true);
    }
    // 18. A fresh state.
    in->flags2 &= ~(uint32_t(lxFlag2ModifyRunning) | 0x8000u | lxState2MouseCaptured);
    // The instance can outlive its window, so what an earlier window left in these fields is
    // dropped here.
    in->wheelRemainder = 0;
    in->objectTimerCount = 0;
    in->objectTimers = nullptr;
}

int LXLorvantineCtrl::IsInDialogEditor() const {
    // The dialog editor ("dlgedit.exe") hosts report windows on another
    // platform only: no top-level window here belongs to it.
    return 0;
}

// The window field is cleared at the very end, so the steps before it still find the window
// through the instance. The drop-down children go before the data run time.
void TearDownWindowRuntime(LXInstance* instance) {
    if (instance == nullptr || !IsLiveInstance(instance)) {
        return;
    }
    HWND window = instance->window;
    // The drop-down children live with their popups, owned by this window.
    if (EditManager* editors = EditManagerOf(instance)) {
        for (EditSlot& slot : editors->slots) DestroyDropDownChild(&slot);
    }
    DestroyReportData(instance);
    // The window may be gone already; then its timers and children went with it, and just the
    // fields below are reset.
    if (window != nullptr && IsWindow(window)) {
        KillTimer(window, lxDragScrollTimerId);
        // The timer ids run from the base by index: a count of 3 stops base, base + 1 and base +
        // 2. The count must therefore stay valid until this loop is done.
        for (int32_t i = 0; i < instance->objectTimerCount; ++i) {
            KillTimer(window, lxObjectTimerBase + UINT_PTR(i));
        }
        for (int id : kSplitChildIds) {
            DestroySplitChild(window, id);
        }
        RemovePropW(window, kOwnerProperty);
        // Messages that still arrive after this find no instance and get the default answer.
        SetWindowLongPtrW(window, 0, 0);
    }
    instance->objectTimerCount = 0;
    instance->objectTimers = nullptr;
    if (instance->ctrl != nullptr && instance->ctrl->input.editorBrush != nullptr) {
        DeleteObject(instance->ctrl->input.editorBrush);
        instance->ctrl->input.editorBrush = nullptr;
    }
    if (instance->screenRenderer != nullptr) {
        DestroyScreenRenderer(instance->screenRenderer);
    }
    instance->screenRenderer = nullptr;
    // Set-up points this at the screen renderer, which has just been destroyed, so both pointers
    // are cleared together.
    instance->currentRenderer = nullptr;
    instance->window = nullptr;
}

// Brings the children in line with the styles and can be repeated. The horizontal pair and the
// split bar need both LXS_HSPLITSCROLL and WS_HSCROLL, the vertical bar and the size box
// WS_VSCROLL besides; without the first two all five are removed.
void CreateSplitScrollBars(LXInstance* instance) {
    if (instance == nullptr || instance->window == nullptr) {
        return;
    }
    HWND window = instance->window;
    instance->SetFlag3(lxOption3SplitActive, false);
    // The window's present style is read, not the one it was created with, so a call after a style
    // change follows the change.
    DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    if ((instance->creationStyle & LXS_HSPLITSCROLL) != 0 && (style & WS_HSCROLL) != 0) {
        EnsureSplitChild(window, 1, u"ScrollBar", SBS_HORZ);
        EnsureSplitChild(window, 2, u"ScrollBar", SBS_HORZ);
        EnsureSplitChild(window, 4, u"Static", SS_BLACKRECT);
        if ((style & WS_VSCROLL) != 0) {
            instance->SetFlag3(lxOption3VScrollChild, false);
            EnsureSplitChild(window, 3, u"ScrollBar", SBS_VERT);
            EnsureSplitChild(window, 5, u"Static", 0);
        } else {
            DestroySplitChild(window, 3);
            DestroySplitChild(window, 5);
        }
        return;
    }
    for (int id : kSplitChildIds) {
        DestroySplitChild(window, id);
    }
    instance->hSplitPosition = 0;
}

// A rich-text report does not run on this class procedure, so a direct call would pass its own
// window procedure by.
LRESULT SendReportMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LXInstance* instance = GetWindowInstance(window);
    if (instance != nullptr && instance->presentationStyle == lxStyleRichText) {
        return SendMessageW(window, message, wParam, lParam);
    }
    return ReportWindowClassProc(window, message, wParam, lParam);
}

// The answer 1 says that there is an instance; the object stored through ctrl is still null when
// none is bound to it.
int GetControlObject(LXInstance* instance, LXLorvantineCtrl** ctrl) {
    if (instance == nullptr) {
        if (ctrl != nullptr) {
            *ctrl = nullptr;
        }
        return 0;
    }
    if (ctrl != nullptr) {
        *ctrl = instance->ctrl;
    }
    return 1;
}

const std::u16string& EngineModulePath() {
    static const std::u16string path = [] {
        Dl_info info{};
        // The address of this function leads to the module that contains it, whether that is a
        // shared library or the program. A failed lookup gives an empty path.
        if (dladdr(reinterpret_cast<void*>(&EngineModulePath), &info) != 0 && info.dli_fname != nullptr) {
            std::u16string p = text16::FromUtf8(info.dli_fname);
            // Longer paths are cut to 260 characters.
            return p.size() > 260 ? p.substr(0, 260) : p;
        }
        return std::u16string();
    }();
    return path;
}

const std::u16string& EngineModuleFileName() {
    static const std::u16string name = ModuleFileOf(EngineModulePath());
    return name;
}

// "lxo(d_list)" gives the library "qvlxo105.dll" and the object "d_list". On false, as for
// "(d_list)", neither output is written.
bool ParseReportWindowText(const char16_t* text, std::u16string* library, std::u16string* object) {
    std::u16string whole = text != nullptr ? std::u16string(text) : std::u16string();
    size_t open = whole.find(u'(');
    std::u16string lib = whole.substr(0, open);
    std::u16string name;
    if (open != std::u16string::npos) {
        size_t close = whole.find(u')', open + 1);
        // For "a(b)c" the parentheses stand at 1 and 3, so 3 - 1 - 1 = 1 character is taken, "b",
        // and the rest is dropped. Without a closing parenthesis the name runs to the end of the
        // text.
        name = whole.substr(open + 1, close == std::u16string::npos ? std::u16string::npos : close - open - 1);
    }
    if (lib.empty()) {
        return false;
    }
    if (text16::CompareNoCase(lib, u"lxo") == 0) {
        lib = u"qvlxo105.dll";
    } else if (text16::CompareNoCase(lib, u"typ") == 0) {
        lib = u"qvvm105.dll";
    } else if (!EngineModuleFileName().empty() && text16::CompareNoCase(lib, EngineModuleFileName()) == 0) {
        lib = EngineModulePath();
    }
    *library = lib;
    *object = name;
    return true;
}
