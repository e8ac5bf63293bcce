// Renders a retrieved report's screen view to PNG files: the row layout
// splits the rows into screen pages, the painter draws each page into a
// device context over a cairo image surface.
#include "host/render_pages.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "paint/band_regions.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"
#include "platform/win/dc_surface.h"
#include "platform/win/gdi.h"

namespace {

const RowGeometry* GeometryOf(LXInstance* instance, int32_t row) {
    TableData* t = instance->tableData;
    if (t == nullptr || row < 0 || row >= GetRowCount(t, bufferPrimary)) return nullptr;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

}  // namespace

int32_t ScreenPageTop(LXInstance* instance, int firstRow) {
    const RowGeometry* g = GeometryOf(instance, firstRow);
    if (g == nullptr || firstRow == 0) return 0;
    // A page that begins inside (or at the start of) a group repeats the
    // group headers above its first row.
    return g->y - (instance->groups != nullptr ? RepeatedHeaderPixels(instance) : 0);
}

void PaintScreenPage(LXInstance* instance, HDC dc, int firstRow) {
    // Scrolled so that the page's top is the top of the detail area.
    if (TableData* t = instance->tableData) {
        t->firstVisibleRow = firstRow;
        instance->vScrollPosition = ScreenPageTop(instance, firstRow);
    }
    RECT all{0, 0, instance->clientWidth, instance->clientHeight};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    PaintRecord paint;
    paint.dc = dc;
    LXPainter painter(instance, &paint);
    instance->root->Accept(&painter);
}

void LayOutScreenPages(LXInstance* instance, int zoom) {
    instance->screenPixelsPerInchX = instance->screenPixelsPerInchY = 96;
    instance->pixelsPerInchX = instance->pixelsPerInchY = 96;
    instance->zoom = int16_t(zoom);
    InvalidateObjectGeometry(instance);  // positions cached at another zoom
    instance->clientWidth = kRenderPageWidth;
    instance->clientHeight = kRenderPageHeight;
    LXRegion(instance).Layout(kRenderPageWidth, kRenderPageHeight);
    // The rows (and the group bands and summary drawn with them) scroll; a
    // screen page is the detail area, so that the layout's page breaks
    // (with the group headers repeated at a page top) fall on its pages.
    if (instance->detailBand != nullptr) instance->detailBand->scrollsWithRows = 1;
    int32_t area = instance->detailAreaHeight > 0 ? instance->detailAreaHeight : kRenderPageHeight;
    if (LXPagingState* paging = EnsurePagingState(instance)) paging->pageHeight = area;
    ComputeRowLayout(instance, true);
}

std::vector<int> ScreenPageFirstRows(LXInstance* instance) {
    std::vector<int> firstRows;
    TableData* t = instance->tableData;
    int32_t rows = t != nullptr ? GetRowCount(t, bufferPrimary) : 0;
    // A page holds the rows that fit whole in the detail area below its
    // first row (a row taller than the area gets a page of its own).
    // A new page also begins where the layout began one (a group that did
    // not fit).
    int32_t area = instance->detailAreaHeight > 0 ? instance->detailAreaHeight : kRenderPageHeight;
    int32_t pageTop = 0;
    int32_t page = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const RowGeometry* g = GeometryOf(instance, r);
        if (g == nullptr) break;
        int32_t bottom = std::max(g->y + g->height,
                                  TrailerBottom(instance, static_cast<GroupBreakRecord*>(g->groupBreaks)));
        if (firstRows.empty() || g->segmentPageNumber != page || bottom > pageTop + area) {
            firstRows.push_back(r);
            pageTop = ScreenPageTop(instance, r);
        }
        page = g->segmentPageNumber;
    }
    if (firstRows.empty()) firstRows.push_back(0);  // no rows: the bands alone
    return firstRows;
}

bool RenderPagesToPng(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                      std::string* why) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir)) {
        *why = "cannot create the folder '" + dir + "'";
        return false;
    }
    LayOutScreenPages(instance, zoom);
    std::vector<int> firstRows = ScreenPageFirstRows(instance);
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
