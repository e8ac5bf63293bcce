/*
 * Draws a whole report once on an off-screen cairo image and gives the pixels and the recorded
 * drawing calls to a sink. The drawing borrows the live instance: its client size, scrolling,
 * flags, paging and visible rows are changed, and SavedLayout puts them back on each way out,
 * after the sink has run. SaveAsMetafile asks for a picture that measures itself and uses
 * WriteMetafile as the sink, which turns the calls into metafile records and writes the file.
 */
#include "files/metafile_output.h"
#include "core/save_as_types.h"

#include <algorithm>
#include <vector>

#include "control/report_paint.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/report_walk.h"
#include "files/save_as.h"
#include "objects/gob.h"
#include "paint/band_regions.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"
#include "platform/shr/files.h"
#include "platform/win/dc_surface.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/metafile.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "platform/win/metafile_records.h"

// The length is spelled out because a view made from the pointer alone would end at the first
// null: 41 characters and three nulls make 44.
const std::u16string_view kEnhMetafileDescription{u"Quintalvaris Lorvantine Enhanced Metafile\0\0\0", 44};

namespace {

// The layout values a picture changes, put back when it is done.
struct SavedLayout {
    // Must be built before the first change to the instance, since it records whatever it finds.
    explicit SavedLayout(LXInstance* in) : instance(in) {
        clientWidth = in->clientWidth;
        clientHeight = in->clientHeight;
        vScroll = in->vScrollPosition;
        hScroll = in->hScrollPosition;
        flags2 = in->flags2;
        flags3 = in->flags3;
        if (TableData* t = in->tableData) {
            firstVisible = t->firstVisibleRow;
            lastVisible = t->lastVisibleRow;
        }
        if (in->detailBand != nullptr) scrolls = in->detailBand->scrollsWithRows;
        const LXPagingState& p = PagingOf(in);
        paging = p;
    }
    ~SavedLayout() {
        LXInstance* in = instance;
        in->clientWidth = clientWidth;
        in->clientHeight = clientHeight;
        in->vScrollPosition = vScroll;
        in->hScrollPosition = hScroll;
        in->flags2 = flags2;
        in->flags3 = flags3;
        if (TableData* t = in->tableData) {
            t->firstVisibleRow = firstVisible;
            t->lastVisibleRow = lastVisible;
        }
        if (in->detailBand != nullptr) in->detailBand->scrollsWithRows = scrolls;
        // The cache and the object geometry were made for the picture, so they are dropped before
        // the regions and rows are laid out again from the restored sizes.
        FreeGdiCache(in, false);
        InvalidateObjectGeometry(in);
        if (LXPagingState* p = EnsurePagingState(in)) {
            // Just the three paging fields that LayOut sets are put back, not the whole copy.
            p->pageHeight = paging.pageHeight;
            p->screenPages = paging.screenPages;
            p->singlePage = paging.singlePage;
        }
        LXRegion(in).Layout(in->clientWidth, in->clientHeight);
        ComputeRowLayout(in, true);
    }
    LXInstance* instance;
    int16_t clientWidth = 0, clientHeight = 0;
    int32_t vScroll = 0, hScroll = 0;
    uint32_t flags2 = 0, flags3 = 0;
    int32_t firstVisible = -1, lastVisible = -1;
    int16_t scrolls = 0;
    LXPagingState paging{};
};

// Lays the report out on a client area of width x height with the rows in
// one page; the detail area's height.
int32_t LayOut(LXInstance* in, int32_t width, int32_t height) {
    // The client size is held in 16 bits; both calls keep width and height within
    // kMetafileMaxPixels.
    in->clientWidth = int16_t(width);
    in->clientHeight = int16_t(height);
    in->vScrollPosition = 0;
    in->hScrollPosition = 0;
    InvalidateObjectGeometry(in);
    LXRegion(in).Layout(width, height);
    if (LXPagingState* paging = EnsurePagingState(in)) {
        paging->pageHeight = 0;
        paging->screenPages = false;
        paging->singlePage = true;
    }
    ComputeRowLayout(in, true);
    return in->detailAreaHeight;
}

bool HasGraphSizedToDisplay(LXInstance* in) {
    // The visitor answers 1 for a match, and an object coming back from the walk means that one
    // was found.
    auto sized = [](LXInstance*, GobDefinition* g, void*) { return (g->flags & gobFlagSizeToDisplay) != 0 ? 1 : 0; };
    return ForEachBandObject(in, nullptr, sized, gobGraph) != nullptr;
}

}  // namespace

// A width and height that are both nonzero fix the size; otherwise it is measured, which takes a
// first layout at the greatest height and a second at the final size. False when there is no table
// or root, the size is out of range, the surface cannot be made or the sink fails.
bool RenderReportPicture(LXInstance* in, int32_t width, int32_t height,
                         bool (*sink)(const MetafilePicture& picture, const std::vector<LvDrawOp>& ops, void* context),
                         void* context) {
    if (in == nullptr || in->tableData == nullptr || in->root == nullptr) return false;
    SavedLayout saved(in);
    in->SetFlag2(lxFlag2PrintPreview, false);
    in->SetFlag3(lxFlag3MetafileCopy, true);
    FreeGdiCache(in, false);
    if (in->detailBand != nullptr) in->detailBand->scrollsWithRows = 1;
    const int32_t rows = GetRowCount(in->tableData, bufferPrimary);
    int32_t w = ReportWidthPixels(in) + 8;
    // The bands above and below the rows, then every row's height.
    int32_t area = LayOut(in, std::min(w, kMetafileMaxPixels), kMetafileMaxPixels);
    // What the detail area leaves of the greatest height is the bands' share. If the maximum were
    // 10000, a detail area of 9900 and rows totalling 500 would give 100 + 500 = 600. The sum is
    // 64 bits wide so that a very long report is refused below instead of wrapping.
    int64_t h = int64_t(kMetafileMaxPixels - area) + PagingOf(in).totalHeight;
    if (width != 0 && height != 0) {
        w = width;
        h = height;
    } else if (HasGraphSizedToDisplay(in)) {
        // A graph that fills the display (the graph style's) is drawn on a
        // picture of the screen's size, the display the report would fill;
        // its own position and size are placeholders.
        w = GetSystemMetrics(SM_CXSCREEN);
        h = GetSystemMetrics(SM_CYSCREEN);
    }
    if (w < 1 || h < 1 || std::max<int64_t>(w, h) > kMetafileMaxPixels) return false;
    LayOut(in, w, int32_t(h));
    // The whole primary buffer counts as visible: 5 rows give 0 to 4, and an empty report gives -1
    // and -1.
    in->tableData->firstVisibleRow = rows > 0 ? 0 : -1;
    in->tableData->lastVisibleRow = rows - 1;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, int(h));
    // Cairo reports failure through the status of the surface, not by a null pointer, and a failed
    // surface may still be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    HDC dc = lvDcCreateForSurface(surface, nullptr);
    // The drawing calls are kept as they are made, each text run where it
    // is drawn.
    lvDcSetRecording(dc, true);
    lvDcSetRecordTextRuns(dc, true);
    RECT all{0, 0, w, int32_t(h)};
    // Filled with recording on and before the painter runs, so the background lies beneath the
    // report.
    FillWithBackground(in, dc, all);
    PaintRecord paint;
    paint.dc = dc;
    {
        // The block ends the painter's life before the calls are collected and its DC is freed.
        LXPainter painter(in, &paint);
        in->root->Accept(&painter);
    }
    // Taken before the DC is freed, as the recording belongs to it.
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    lvDcFree(dc);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    MetafilePicture picture;
    // The pixels belong to the surface, which is destroyed right after the sink returns, so a sink
    // must not keep the pointer.
    picture.pixels = cairo_image_surface_get_data(surface);
    picture.stride = cairo_image_surface_get_stride(surface);
    picture.width = w;
    picture.height = int(h);
    bool ok = sink(picture, ops, context);
    cairo_surface_destroy(surface);
    return ok;
}

namespace {

// Travels through the sink's untyped context pointer: the type and file name go in, and whether
// the file was completed comes out.
struct MetafileWrite {
    int32_t type;
    std::u16string fileName;
    bool written = false;
};

// The picture as the records of its drawing calls: texts as text, shapes
// as shapes, pictures as bitmaps.
bool WriteMetafile(const MetafilePicture& picture, const std::vector<LvDrawOp>& ops, void* context) {
    auto* write = static_cast<MetafileWrite*>(context);
    std::string bytes;
    if (write->type == saveAsEnhancedMetafile) {
        bytes = EnhMetafileRecords(picture, ops, kEnhMetafileDescription);
    } else {
        // The placeable header goes first; it carries the bounds and scale that plain Windows
        // metafile records lack.
        bytes = PlaceableMetafileHeader(picture) +
                WinMetafileRecords(picture, ops);
    }
    shFile* file = shFileOpenWrite(write->fileName);
    if (file == nullptr) return false;
    // A short write is discarded instead of closed, and written stays false.
    if (shFileWrite(file, bytes.data(), bytes.size()) != bytes.size()) {
        shFileDiscard(file);
        return false;
    }
    // Closing can fail too, so its result decides whether the file counts as written.
    write->written = shFileClose(file);
    return write->written;
}

}  // namespace

// Returns the number of primary rows, so 0 is a success with an empty report and -1 is the
// failure.
int32_t SaveAsMetafile(SaveAsOptions& options) {
    LXInstance* in = options.instance;
    if (in == nullptr || in->tableData == nullptr || options.fileName.empty()) return -1;
    // Any type other than the enhanced one is written as a plain metafile.
    MetafileWrite write{options.type == saveAsEnhancedMetafile ? saveAsEnhancedMetafile : saveAsMetafile,
                        options.fileName};
    if (!RenderReportPicture(in, 0, 0, WriteMetafile, &write) || !write.written) return -1;
    return GetRowCount(in->tableData, bufferPrimary);
}
