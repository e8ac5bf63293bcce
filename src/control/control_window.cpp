#include "control/control_window.h"

#include "paint/band_regions.h"
#include "control/control_services.h"
#include "data/query_mode.h"
#include "data/db_context.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/richtext_settings.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "core/library.h"
#include "definition/template_release.h"
#include "objects/graph.h"
#include "objects/ole_gob.h"
#include "paint/gdi_cache.h"
#include "paint/paint_services.h"
#include "platform/com/live.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/module.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "styles/grid_columns.h"

namespace {

constexpr DWORD kRightToLeftExStyle = 0x6000;
constexpr DWORD kClipStyles = 0x6000000;  // clip siblings and children
constexpr int kUseDefault = int(0x80000000);

HWND CreateReportWindow(DWORD exStyle, bool useExStyle, LPCWSTR windowName, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, LXInstance* instance) {
    if (instance == nullptr) {
        return nullptr;
    }
    if (instance->presentationStyle == lxStyleRichText) {
        return CreateRichTextControlWindow(windowName, useExStyle ? exStyle : 0, useExStyle ? 1 : 0,
                                           windowName, style, x, y, width, height, parent, menu, instance);
    }
    if (!useExStyle) {
        exStyle = 0;
    }
    // The report is given here itself: the bit that has the window read it
    // from a record of the host's does not apply, whatever style the host
    // passes (GetControlClassInfo's has it).
    style &= ~uint32_t(LXS_PARAMRECORD);
    if (style & lxCreateSplit) {
        style |= lxCreateHScroll;
    }
    if (style & lxCreateRightToLeft) {
        exStyle = useExStyle ? (exStyle | kRightToLeftExStyle) : kRightToLeftExStyle;
    } else if ((style & lxCreateWindowless) && lxWindowedCreation() == 0) {
        instance->creationStyle = style;
        if (instance->root != nullptr) {
            instance->root->InitRuntime();
        }
        return nullptr;
    }
    HWND window = CreateWindowExW(exStyle, lxReportClass, windowName, style | kClipStyles, x, y, width, height,
                                  parent, menu, lxModuleHandle(), instance);
    if (window != nullptr && width != 0 && width != kUseDefault && height != 0) {
        // Forces the first layout pass.
        MoveWindow(window, x, y, width + 5, height, FALSE);
        MoveWindow(window, x, y, width, height, TRUE);
        InvalidateRect(window, nullptr, TRUE);
    }
    return window;
}

}  // namespace

HWND lxCreateControlWindow(LPCWSTR, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                           HWND parent, HMENU menu, HINSTANCE, LXInstance* instance) {
    return CreateReportWindow(0, false, windowName, style, x, y, width, height, parent, menu, instance);
}

HWND lxCreateControlWindowEx(DWORD exStyle, LPCWSTR, LPCWSTR windowName, DWORD style, int x, int y, int width,
                             int height, HWND parent, HMENU menu, HINSTANCE, LXInstance* instance) {
    return CreateReportWindow(exStyle, true, windowName, style, x, y, width, height, parent, menu, instance);
}

int lxDestroyInstance(LXInstance* instance) {
    if (instance == nullptr) {
        return 0;
    }
    if (instance->resizeCursor != nullptr) {
        DestroyCursor(instance->resizeCursor);
        instance->resizeCursor = nullptr;
    }
    // The report's reference to the rich-text control module.
    if (instance->richText != nullptr && instance->richText->module != nullptr) {
        FreeLibrary(static_cast<HMODULE>(instance->richText->module));
        instance->richText->module = nullptr;
    }
    // A report that was run but not torn down (a window-less report
    // destroyed at once) lets its data go here: an open retrieve, its links
    // to reports sharing the data, the rows and what they keep outside the
    // pool, the item store. After DestroyRuntime there is nothing left to do.
    if (instance->tableData != nullptr) {
        DestroyReportData(instance);
    }
    ReleaseExportTemplates(instance);
    ReleaseImportTemplates(instance);
    ReleaseQueryMode(instance);
    if (instance->savedFile != nullptr) {
        Services().releaseSavedReport(instance->savedFile);
        instance->savedFile = nullptr;
    }
    LXRegion(instance).ReleaseRegions();
    DestroyGdiCache(instance);
    // A report set up without a window has had no window teardown to free
    // its screen renderer (a heap object, not in the pool).
    if (instance->screenRenderer != nullptr) {
        if (instance->currentRenderer == instance->screenRenderer) instance->currentRenderer = nullptr;
        DestroyScreenRenderer(instance->screenRenderer);
        instance->screenRenderer = nullptr;
    }
    FreeGridColumns(instance);
    // Charts belong to the graph engine, not to the report's pool; so do the
    // sites of OLE objects, which belong to the thread's OLE state.
    FreeReportGraphData(instance, true);
    for (OleGobDefinition* record : ReportOleObjects(instance)) CloseOleGobSites(instance, record, 1);
    delete instance->root;
    instance->root = nullptr;
    DestroyControlObject(instance->ctrl);
    instance->ctrl = nullptr;
    WipeTransParams(instance);
    ComForgetOwnedBy(instance);  // what the host was handed from the pool
    UnregisterLiveInstance(instance);
    instance->signature[0] = 0;
    shPoolDestroy(instance->pool);
    return 1;
}
