// Print preview pages as PNG files: the report printed page by page onto a
// printer of the default printer's paper at the screen's resolution and
// the preview zoom, each page then laid onto the preview's sheet with its
// outline, rulers and margin markers.
#include "host/preview_pages.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/instance.h"
#include "paint/print_manager.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dc_surface.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

constexpr const char16_t* kPreviewPrinter = u"Lorvantine Preview";

// The report's printer name for the length of a scope.
class PrinterNameSwap {
public:
    PrinterNameSwap(LXInstance* in, char16_t* name) : in_(in), saved_(in->printerName) { in_->printerName = name; }
    ~PrinterNameSwap() { in_->printerName = saved_; }
    PrinterNameSwap(const PrinterNameSwap&) = delete;
    PrinterNameSwap& operator=(const PrinterNameSwap&) = delete;

private:
    LXInstance* in_;
    char16_t* saved_;
};

}  // namespace

bool RenderPreviewPages(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                        std::string* why) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir)) {
        *why = "cannot create the folder '" + dir + "'";
        return false;
    }
    int z = zoom > 0 ? zoom : 100;
    instance->previewZoom = int16_t(z == 100 ? 0 : z);
    instance->screenPixelsPerInchX = instance->screenPixelsPerInchY = 96;
    instance->hScrollPosition = instance->vScrollPosition = 0;
    // The sheet of the report's printer.
    PrintManager sheet(instance);
    sheet.ComputePreviewGeometry(0, 0);
    const PreviewGeometry& g = sheet.Preview();
    // The pages, printed at the preview's resolution on the same paper.
    PrinterConfig config;
    const char16_t* named = instance->printerName;
    if (!lvGdiGetPrinter(named != nullptr ? named : u"", &config)) lvGdiGetPrinter(u"", &config);
    config.name = kPreviewPrinter;
    config.dpi = std::max(96 * z / 100, 1);
    config.defaultOutput.clear();
    lvGdiSetPrinter(config);
    std::string pattern = (std::filesystem::path(dir) / "sheet-%d.png").string();
    int32_t printed = 0;
    int rc;
    {
        char16_t* name = shPoolStrDup(instance->pool, kPreviewPrinter);
        PrinterNameSwap swap(instance, name);
        PrintManager pages(instance);
        pages.SetOutputFile(text16::FromUtf8(pattern), PrintOutput::Png);
        rc = pages.PrintReport(false, nullptr, false);
        printed = pages.PagesPrinted();
        shPoolFree(instance->pool, name);
    }
    bool ok = rc == 0;
    if (!ok) *why = "the preview pages could not be drawn";
    for (int32_t p = 1; p <= printed; ++p) {
        std::string sheetFile = (std::filesystem::path(dir) / ("sheet-" + std::to_string(p) + ".png")).string();
        if (!ok) {
            std::remove(sheetFile.c_str());
            continue;
        }
        cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, g.pageWidth, g.pageHeight);
        cairo_t* cr = cairo_create(page);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);  // around the sheet
        cairo_paint(cr);
        HDC dc = lvDcCreateForSurface(page, nullptr);
        sheet.DrawPreviewPage(dc);
        lvDcFree(dc);
        cairo_surface_t* printedPage = cairo_image_surface_create_from_png(sheetFile.c_str());
        if (cairo_surface_status(printedPage) == CAIRO_STATUS_SUCCESS) {
            // Multiplied: the page's white leaves the outline and the
            // rulers' marks below it as they are.
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            cairo_set_source_surface(cr, printedPage, g.rulerX, g.rulerY);
            cairo_paint(cr);
        }
        cairo_surface_destroy(printedPage);
        cairo_destroy(cr);
        std::remove(sheetFile.c_str());
        std::string path = (std::filesystem::path(dir) / ("page-" + std::to_string(p) + ".png")).string();
        cairo_surface_flush(page);
        cairo_status_t status = cairo_surface_write_to_png(page, path.c_str());
        cairo_surface_destroy(page);
        if (status != CAIRO_STATUS_SUCCESS) {
            *why = "cannot write '" + path + "': " + cairo_status_to_string(status);
            ok = false;
            continue;
        }
        files->push_back(path);
    }
    return ok;
}
