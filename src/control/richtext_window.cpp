// The rich-text report window: a window of the engine's class "QVRTC105LX"
// served by the rich-text control module, a plug-in loaded only from the
// absolute path the settings give. The engine forwards every message of the
// window to the module's procedure and keeps the report's run time.
#include <cstring>

#include "control/control_services.h"
#include "control/control_window.h"
#include "control/report_window.h"
#include "core/instance.h"
#include "core/library.h"
#include "core/richtext_control.h"
#include "data/default_formats.h"
#include "definition/lorvantine.h"
#include "definition/richtext_settings.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"
#include "platform/win/module.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr DWORD kHorizontalBarStyle = 0x100000, kVerticalBarStyle = 0x200000, kPopupOverDesktop = 0x400;

using ControlEntry = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Null when the window carries no such property, which RichTextWindowProc takes as "no control
// yet".
RichTextControlRecord* ControlOf(HWND window) {
    return static_cast<RichTextControlRecord*>(GetPropW(window, kRichTextControlProperty));
}

// Hands the creation to the module's entry; the module keeps itself loaded
// through the report's own reference.
void CreateControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::u16string path = RichTextModulePath();
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) return;
    // A module that fails to load or lacks the entry isn't reported: RichTextWindowProc answers 0
    // to WM_CREATE either way, so creation goes on. Without a control record, later messages go to
    // DefWindowProcW.
    if (auto entry = reinterpret_cast<ControlEntry>(GetProcAddress(module, kRichTextEntry)))
        entry(window, message, wParam, lParam);
    FreeLibrary(module);
}

BOOL SetPropCall(HWND window, LPCWSTR name, HANDLE value) { return SetPropW(window, name, value); }
HANDLE RemovePropCall(HWND window, LPCWSTR name) { return RemovePropW(window, name); }
LRESULT DefaultProcCall(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}
// The table has static storage, so the pointer to it in the create block stays valid for as long
// as this program's own code is loaded.
constexpr RichTextHostCalls kHostCalls{SetPropCall, RemovePropCall, DefaultProcCall};

// Reduces a flag to exactly 1 or 0: options 0x14 with bit 0x4 masks to 4 and gives 1.
int32_t Bit(uint32_t options, uint32_t bit) { return (options & bit) != 0 ? 1 : 0; }

RichTextCreateBlock* MakeCreateBlock(LXInstance* in, const RichTextSettings* rt, DWORD style) {
    // The block comes zeroed from the report's pool, so a field not set below reads as zero.
    // Nothing here frees it; it belongs to the pool.
    auto* b = static_cast<RichTextCreateBlock*>(shPoolAllocZero(in->pool, sizeof(RichTextCreateBlock)));
    if (b == nullptr) return nullptr;
    uint32_t o = rt->options;
    b->host = &kHostCalls;
    b->inputFieldBackColor = rt->inputFieldBackColor;
    // The scroll bars travel as flags in the block because CreateRichTextControlWindow strips both
    // bits from the window style. A style of 0x300000 sets both flags and leaves a window style of
    // 0.
    b->horizontalScrollBar = (style & kHorizontalBarStyle) != 0 ? 1 : 0;
    b->verticalScrollBar = (style & kVerticalBarStyle) != 0 ? 1 : 0;
    b->wordWrap = Bit(o, rtOptWordWrap);
    b->pictureFrame = Bit(o, rtOptPictureFrame);
    b->returnsVisible = Bit(o, rtOptReturnsVisible);
    b->spacesVisible = Bit(o, rtOptSpacesVisible);
    b->tabsVisible = Bit(o, rtOptTabsVisible);
    b->fieldsVisible = Bit(o, rtOptFieldsVisible);
    b->fieldNamesVisible = Bit(o, rtOptFieldNamesVisible);
    b->rulerBar = Bit(o, rtOptRulerBar);
    b->tabBar = Bit(o, rtOptTabBar);
    b->toolBar = Bit(o, rtOptToolBar);
    b->headerFooter = Bit(o, rtOptHeaderFooter);
    b->popMenu = Bit(o, rtOptPopMenu);
    b->initialFile = rt->initialFile;
    b->backColor = rt->backColor;
    // Units of 2 give 1000 and any other value gives 2540; both fit in 16 bits.
    b->unitScale = int16_t(in->units == 2 ? 1000 : 2540);
    b->readOnly = Bit(o, rtOptReadOnly);
    b->marginLeft = in->printMarginLeft;
    b->marginTop = in->printMarginTop;
    b->marginRight = in->printMarginRight;
    b->marginBottom = in->printMarginBottom;
    b->paperSize = in->printPaperSize;
    b->orientation = in->printOrientation;
    return b;
}

}  // namespace

// WM_CREATE comes before the lookup because the module's entry has not yet run for this window.
// From then on the record's windowProc takes the messages, and DefWindowProcW stands in while
// there is no record or no procedure in it.
LRESULT RichTextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        CreateControl(window, message, wParam, lParam);
        return 0;
    }
    RichTextControlRecord* control = ControlOf(window);
    if (control == nullptr || control->windowProc == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // The order matters: the module's procedure handles the destruction while the report's run
        // time still exists, and only then is that torn down. The record isn't read again after
        // this call.
        CallWindowProcW(control->windowProc, window, message, wParam, lParam);
        auto* in = reinterpret_cast<LXInstance*>(GetWindowLongPtrW(window, 0));
        // Slot 0 is still zero if the window goes away before CreateRichTextControlWindow has
        // stored the instance. The second test spares a report whose current window is a different
        // one.
        if (in != nullptr && in->window == window) TearDownWindowRuntime(in);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return CallWindowProcW(control->windowProc, window, message, wParam, lParam);
}

// The class name argument is ignored, since the window is always of lxRichTextClass. Null comes
// back for a missing instance or settings, for a report that allows no user prompts, and when the
// module, the block or the window can't be had.
HWND CreateRichTextControlWindow(LPCWSTR windowName, DWORD exStyle, int useExStyle, LPCWSTR, DWORD style, int x,
                                 int y, int width, int height, HWND parent, HMENU menu, LXInstance* instance) {
    if (instance == nullptr || instance->NoUserPrompts()) return nullptr;
    RichTextSettings* rt = RichTextSettingsOf(instance);
    if (rt == nullptr) return nullptr;
    // The module once per report, from the configured path only.
    if (rt->module == nullptr) {
        std::u16string path = RichTextModulePath();
        HMODULE module = LoadLibraryW(path.c_str());
        if (module == nullptr) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // This reference is held in the settings, so the load and free inside CreateControl never
        // bring the count to zero. After a failed load the field stays null and the next call
        // tries again.
        rt->module = module;
    }
    RichTextCreateBlock* block = MakeCreateBlock(instance, rt, style);
    if (block == nullptr) return nullptr;
    DWORD windowStyle = style & ~(kHorizontalBarStyle | kVerticalBarStyle);
    // The desktop becomes the parent only if the 0x400 bit is set and the caller gave no parent.
    if ((style & kPopupOverDesktop) != 0 && parent == nullptr) parent = GetDesktopWindow();
    // WM_CREATE arrives before this call returns, so the module's entry runs inside it and finds
    // the block as the creation parameter. The instance is not yet in slot 0 at that time.
    HWND window = CreateWindowExW(useExStyle != 0 ? exStyle : 0, lxRichTextClass, windowName, windowStyle, x, y,
                                  width, height, parent, menu, lxModuleHandle(), block);
    // Stored before the steps that follow, because AnnounceRichTextFields takes the window from
    // the instance.
    instance->window = window;
    if (instance->root != nullptr) instance->root->CreateRuntimeObjects();
    ReadReportScreenMetrics(instance);
    MakeDefaultDisplayFormats(instance);
    if (window != nullptr) {
        // WM_DESTROY finds the report through this slot, so the window class must reserve extra
        // bytes for a pointer at offset 0.
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(instance));
        // The control learns the report's computed fields.
        AnnounceRichTextFields(instance);
    }
    return window;
}
