// Print preview pages as PNG files: the report window's own print preview,
// turned page by page and saved as the window shows it.
#include "host/preview_pages.h"

#include <filesystem>
#include <system_error>

#include "control/scroll_manager.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "definition/describe_entry.h"
#include "host/render_pages.h"
#include "paint/print_manager.h"
#include "platform/shr/text16.h"
#include "platform/win/draw_library.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

void PaintNow(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    lvPumpMessages();
}

}  // namespace

bool RenderPreviewPages(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                        std::string* why) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir)) {
        *why = "cannot create the folder '" + dir + "'";
        return false;
    }
    HWND window = instance->window;
    if (window == nullptr || !IsWindow(window)) {
        *why = "the report has no window to preview in";
        return false;
    }
    int z = zoom > 0 ? zoom : 100;
    instance->screenPixelsPerInchX = instance->screenPixelsPerInchY = 96;
    std::u16string modify = u"lorvantine.print.preview=yes lorvantine.print.preview.zoom=" +
                            text16::FromUtf8(std::to_string(z == 100 ? 0 : z));
    if (char16_t* refused = ModifyInstance(instance, modify.c_str())) {
        *why = "the print preview could not be shown: " + text16::ToUtf8(refused);
        return false;
    }
    PrintManager* preview = PreviewManagerOf(instance);
    ScrollManager* scroll = ScrollManagerOf(instance);
    if (preview == nullptr || scroll == nullptr) {
        *why = "the print preview could not be shown";
        return false;
    }
    // Margins a print job refuses give no pages here either.
    if (!preview->PreviewRefusal().empty()) {
        *why = preview->PreviewRefusal();
        return false;
    }
    // The window holds one sheet.
    const PreviewGeometry& g = preview->Preview();
    SetWindowPos(window, nullptr, 0, 0, g.pageWidth, g.pageHeight, SWP_NOZORDER | SWP_NOMOVE);
    lvPumpMessages();
    // From the first page on, turned as the window's page keys turn it
    // (the page after the last answers 1).
    scroll->ScrollPreview(6, 0);
    for (int32_t p = 1;; ++p) {
        PaintNow(window);
        std::string path = (std::filesystem::path(dir) / ("page-" + std::to_string(p) + ".png")).string();
        cairo_surface_t* page = lvWindowSnapshot(window);
        if (page == nullptr) {
            *why = "cannot write '" + path + "': the preview's window is gone";
            return false;
        }
        const bool written = WritePagePng(page, path, why);
        cairo_surface_destroy(page);
        if (!written) return false;
        files->push_back(path);
        const int32_t shown = scroll->PreviewPage();
        if (!IsLiveInstance(instance) || scroll->ScrollPreview(10, 0) != 0 || scroll->PreviewPage() == shown) break;
    }
    return true;
}
