// Renders a retrieved report's screen view to PNG files: the row layout
// splits the rows into screen pages, the painter draws each page into a
// device context over a cairo image surface.
#include "host/render_pages.h"

#include <cairo.h>

#include <filesystem>
#include <system_error>

#include "control/band_regions.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "host/instance.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_layout.h"
#include "platform/win/dc_surface.h"
#include "platform/win/gdi.h"

void PaintScreenPage(LXInstance* instance, HDC dc, int firstRow) {
    if (instance->tableData != nullptr) instance->tableData->firstVisibleRow = firstRow;
    RECT all{0, 0, instance->clientWidth, instance->clientHeight};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    PaintRecord paint;
    paint.dc = dc;
    LXPainter painter(instance, &paint);
    instance->root->Accept(&painter);
}

namespace {

// Sets the view up as one screen page and lays the rows out on it.
void LayOutScreenPages(LXInstance* instance, int zoom) {
    instance->screenPixelsPerInchX = instance->screenPixelsPerInchY = 96;
    instance->pixelsPerInchX = instance->pixelsPerInchY = 96;
    instance->zoom = int16_t(zoom);
    instance->clientWidth = kRenderPageWidth;
    instance->clientHeight = kRenderPageHeight;
    LXRegion(instance).Layout(kRenderPageWidth, kRenderPageHeight);
    if (LXPagingState* paging = EnsurePagingState(instance)) paging->pageHeight = kRenderPageHeight;
    ComputeRowLayout(instance, true);
}

}  // namespace

bool RenderPagesToPng(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                      std::string* why) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir)) {
        *why = "cannot create the folder '" + dir + "'";
        return false;
    }
    LayOutScreenPages(instance, zoom);
    std::vector<int> firstRows;
    const LXPagingState* paging = EnsurePagingState(instance);
    if (paging != nullptr) {
        for (int32_t p = 0; p < paging->pageCount; ++p) firstRows.push_back(paging->pages[p].firstRow);
    }
    if (firstRows.empty()) firstRows.push_back(0);  // no rows: the bands alone
    for (size_t p = 0; p < firstRows.size(); ++p) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kRenderPageWidth,
                                                              kRenderPageHeight);
        HDC dc = lvDcCreateForSurface(surface, nullptr);
        PaintScreenPage(instance, dc, firstRows[p]);
        lvDcFree(dc);
        std::string path = (std::filesystem::path(dir) / ("page-" + std::to_string(p + 1) + ".png")).string();
        cairo_surface_flush(surface);
        cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            *why = "cannot write '" + path + "': " + cairo_status_to_string(status);
            return false;
        }
        files->push_back(path);
    }
    return true;
}
