// Renders a retrieved report's screen view to PNG files: the row layout
// splits the rows into pages and keeps the page table, the painter draws
// each page into a device context over a cairo image surface.
#include "host/render_pages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "control/report_paint.h"
#include "paint/band_regions.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/units.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"
#include "platform/win/dc_surface.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi.h"
#include "styles/label_layout.h"

namespace {

cairo_status_t PngBytes(void* file, const unsigned char* data, unsigned int length) {
    return shFileWrite(static_cast<shFile*>(file), data, length) == length ? CAIRO_STATUS_SUCCESS
                                                                          : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool WritePagePng(cairo_surface_t* surface, const std::string& path, std::string* why) {
    shFile* file = shFileOpenWriteNoFollow(text16::FromUtf8(path));
    cairo_status_t status = file != nullptr ? cairo_surface_write_to_png_stream(surface, PngBytes, file)
                                            : CAIRO_STATUS_WRITE_ERROR;
    if (status != CAIRO_STATUS_SUCCESS) {
        shFileDiscard(file);
    } else if (!shFileClose(file)) {
        status = CAIRO_STATUS_WRITE_ERROR;
    }
    if (status == CAIRO_STATUS_SUCCESS) return true;
    *why = "cannot write '" + path + "': " + cairo_status_to_string(status);
    return false;
}

void PaintScreenPage(LXInstance* instance, HDC dc, const ScreenPage& page) {
    // Scrolled so that the page's top is the top of the detail area; the
    // footer and page numbers see the page's last row.
    if (TableData* t = instance->tableData) {
        t->firstVisibleRow = page.lastRow >= 0 ? page.firstRow : -1;
        t->lastVisibleRow = page.lastRow;
    }
    instance->vScrollPosition = page.top;
    RECT all{0, 0, instance->clientWidth, instance->clientHeight};
    FillWithBackground(instance, dc, all);
    PaintRecord paint;
    paint.dc = dc;
    LXPainter painter(instance, &paint);
    instance->root->Accept(&painter);
}

void PaintScreenPage(LXInstance* instance, HDC dc, int firstRow) {
    for (const ScreenPage& page : ScreenPages(instance)) {
        if (page.firstRow == firstRow) {
            PaintScreenPage(instance, dc, page);
            return;
        }
    }
}

void LayOutScreenPages(LXInstance* instance, int zoom) {
    instance->screenPixelsPerInchX = instance->screenPixelsPerInchY = 96;
    instance->pixelsPerInchX = instance->pixelsPerInchY = 96;
    instance->zoom = int16_t(zoom);
    // The screen's view, also of a report that shows child reports (whose
    // window would open in print preview).
    instance->SetFlag2(lxFlag2PrintPreview, false);
    InvalidateObjectGeometry(instance);  // positions cached at another zoom
    // As wide as the report, with a small margin.
    int32_t margin = 8 * (zoom > 0 ? zoom : 100) / 100;
    int32_t width = std::max(kRenderPageWidth, ReportWidthPixels(instance) + margin);
    instance->clientWidth = width;
    instance->clientHeight = kRenderPageHeight;
    LXRegion(instance).Layout(width, kRenderPageHeight);
    // The rows (and the group bands and summary drawn with them) scroll; a
    // page is the detail area, and the layout breaks the rows into pages
    // as it does on paper, keeping the page table.
    if (instance->detailBand != nullptr) instance->detailBand->scrollsWithRows = 1;
    int32_t area = instance->detailAreaHeight > 0 ? instance->detailAreaHeight : kRenderPageHeight;
    if (LXPagingState* paging = EnsurePagingState(instance)) {
        paging->pageHeight = area;
        paging->screenPages = true;
    }
    ComputeRowLayout(instance, true);
}

namespace {

// The pages the last block of a label report takes: only as far down as
// its last label reaches, not the whole sheet's height.
int32_t LastLabelBlockSpan(LXInstance* instance, const PageRecord& e, int32_t pageHeight) {
    const int32_t perBlock = LabelsPerBlock(instance);
    if (e.lastRow < 0 || pageHeight <= 0) return e.span;
    const int32_t used = e.lastRow % perBlock + 1;
    int32_t bottom = 0;
    for (int32_t slot = 0; slot < used; ++slot)
        bottom = std::max(bottom, LabelSlotPlace(instance, slot).y + int32_t(instance->labelHeight));
    const int32_t pixels = UnitsToPixelsY(instance, bottom);
    return std::clamp((pixels + pageHeight - 1) / pageHeight, 1, std::max(e.span, 1));
}

}  // namespace

std::vector<ScreenPage> ScreenPages(LXInstance* instance) {
    std::vector<ScreenPage> pages;
    const LXPagingState& paging = PagingOf(instance);
    for (int32_t i = 0; paging.pages != nullptr && i < paging.pageCount; ++i) {
        const PageRecord& e = paging.pages[i];
        const bool lastLabels = i == paging.pageCount - 1 && instance->presentationStyle == lxStyleLabel;
        const int32_t span = lastLabels ? LastLabelBlockSpan(instance, e, paging.pageHeight) : e.span;
        // A row taller than a page runs over the pages the entry spans.
        for (int32_t k = 0; k < std::max(span, 1); ++k)
            pages.push_back(ScreenPage{e.firstRow, e.lastRow, e.printY + k * paging.pageHeight});
    }
    if (pages.empty()) pages.push_back(ScreenPage{0, -1, 0});  // no rows: the bands alone
    return pages;
}

std::vector<int> ScreenPageFirstRows(LXInstance* instance) {
    std::vector<int> firstRows;
    for (const ScreenPage& page : ScreenPages(instance)) firstRows.push_back(page.firstRow);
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
    std::vector<ScreenPage> pages = ScreenPages(instance);
    for (size_t p = 0; p < pages.size(); ++p) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, instance->clientWidth,
                                                              instance->clientHeight);
        HDC dc = lvDcCreateForSurface(surface, nullptr);
        PaintScreenPage(instance, dc, pages[p]);
        lvDcFree(dc);
        std::string path = (std::filesystem::path(dir) / ("page-" + std::to_string(p + 1) + ".png")).string();
        cairo_surface_flush(surface);
        const bool written = WritePagePng(surface, path, why);
        cairo_surface_destroy(surface);
        if (!written) return false;
        files->push_back(path);
    }
    return true;
}
