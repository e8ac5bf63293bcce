// Print preview in the report window: the report laid out for its printer
// and scaled onto the preview's sheet, the previewed page's rows, and the
// bands placed on the sheet at the margins with their clip regions.
#include <algorithm>

#include "core/instance.h"
#include "core/units.h"
#include "data/paging.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/band_definition.h"
#include "paint/band_regions.h"
#include "paint/gdi_cache.h"
#include "paint/page_room.h"
#include "paint/painter.h"
#include "paint/print_manager.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "styles/label_layout.h"

namespace {

constexpr int kHeader = 1, kFooter = 2, kDetail = 3, kForeground = 4, kBackground = 5;

int16_t Short(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

void Replace(HRGN__*& region, HRGN made) {
    if (region != nullptr) DeleteObject(region);
    region = made;
}

}  // namespace

PrintManager* PreviewManagerOf(const LXInstance* in) {
    if (in == nullptr || in->root == nullptr || !in->Flag2(lxFlag2PrintPreview) || in->Flag2(lxFlag2Printing) ||
        in->HasNestedParent())
        return nullptr;
    return in->root->printManager;
}

void PrintManager::PlaceBandInPreview(int kind, BandDefinition* band) {
    LXInstance* in = instance_;
    if (band == nullptr) return;
    const PreviewGeometry& p = preview_;
    int32_t sx = in->hScrollPosition, sy = in->vScrollPosition;
    // Tops and bottoms are measured from the printable area's top.
    int32_t printableBottom = p.pageHeight - p.margins.bottom - p.margins.top;
    int32_t headers = 0, above = 0;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        if (b == band) above = headers;
        headers += BandPixelHeight(in, b);
    }
    int32_t footer = BandPixelHeight(in, in->footerBand);
    int32_t top = 0, bottom = 0;
    switch (kind) {
    case kHeader:
        top = above;
        bottom = top + BandPixelHeight(in, band);
        break;
    case kFooter:
        bottom = printableBottom;
        top = bottom - footer;
        break;
    case kDetail:
        top = headers;
        bottom = printableBottom - footer;
        break;
    default:
        // Foreground and background cover the printable area (not the
        // bottom margin below it).
        top = 0;
        bottom = printableBottom;
        break;
    }
    int32_t x = p.margins.left - sx + (kind == kHeader ? 1 : 0);
    band->windowLeft = x;
    band->windowTop = top;
    band->windowRight = in->clientWidth;
    band->windowBottom = bottom;
    int32_t clipTop = p.margins.top + top - sy - 1;
    int32_t clipBottom = bottom + p.margins.top - sy;
    int32_t split = in->hSplitPosition;
    int32_t printableRight = p.pageWidth - p.margins.right;
    int32_t right = split > 0 ? split : std::min<int32_t>(in->clientWidth, printableRight - sx);
    Replace(band->clipRegion, CreateRectRgn(x, clipTop, right, clipBottom));
    if (split > 0) {
        // The right pane: from the split bar to the printable right edge as
        // that pane scrolls, at the same height as the left pane (the sheet
        // scrolls down in both).
        int32_t bar = split + GetSystemMetrics(SM_CXFRAME) * 5 / 4;
        int32_t paneRight = std::min<int32_t>(in->clientWidth, bar + printableRight - in->hScrollPosition2);
        Replace(band->clipRegionRight, CreateRectRgn(bar - 1, clipTop, paneRight, clipBottom));
    } else {
        Replace(band->clipRegionRight, nullptr);
    }
}

void PrintManager::PlacePreviewBands() {
    LXInstance* in = instance_;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) PlaceBandInPreview(kHeader, b);
    PlaceBandInPreview(kFooter, in->footerBand);
    PlaceBandInPreview(kDetail, in->detailBand);
    PlaceBandInPreview(kForeground, in->foregroundBand);
    PlaceBandInPreview(kBackground, in->backgroundBand);
}

void PrintManager::UpdatePreviewMetrics() {
    LXInstance* in = instance_;
    LXPagingState* paging = EnsurePagingState(in);
    if (paging == nullptr || in->Flag2(lxFlag2Printing)) return;
    if (!in->Flag2(lxFlag2PrintPreview)) {
        if (!previewShown_) return;
        // Back to the window's own layout at the screen's resolution.
        previewShown_ = false;
        in->pixelsPerInchX = in->screenPixelsPerInchX;
        in->pixelsPerInchY = in->screenPixelsPerInchY;
        in->pageLeftOffset = in->pageTopOffset = 0;
        in->rowAreaOffset = 0;
        paging->printPage = paging->printLastPage = 0;
        paging->previewPageWidth = 0;
        FreeGdiCache(in, false);
        InvalidateObjectGeometry(in);
        LXRegion regions(in);
        regions.Layout(in->clientWidth, in->clientHeight);
        regions.BuildClipRegions();
        ComputeRowLayout(in, true);
        UpdateVisibleRowRange(in);
        return;
    }
    ComputePreviewGeometry(in->clientWidth, in->clientHeight);
    const PreviewGeometry& p = preview_;
    in->pixelsPerInchX = Short(p.printerPpiX);
    in->pixelsPerInchY = Short(p.printerPpiY);
    {
        // The rows of a page, in printer pixels, as a print job lays them
        // out: what the header and footer bands leave between the margins.
        uint32_t flags2 = in->flags2;
        in->SetFlag2(lxFlag2Printing, true);
        in->SetFlag2(lxFlag2PrintPreview, false);
        int32_t area = p.printableHeight - p.printerMargins.top - p.printerMargins.bottom;
        if (in->presentationStyle == lxStyleLabel && previewRefusal_.empty()) {
            // As many labels a page as fit on it whole, as a print job has them.
            int32_t width = 0, height = 0;
            LabelRoom(in, p.printerMargins, PrinterPage{0, 0, p.printableWidth, p.printableHeight}, &width, &height);
            ApplyLabelFit(in, LabelFitForPage(in, width, height));
        }
        // Margins a print job refuses leave no page to break the rows into:
        // they are laid out as one, and the sheet shows the refusal.
        paging->printablePageHeight = previewRefusal_.empty() ? std::max(DetailAreaHeight(in, area), 1) : 0;
        in->flags2 = flags2;
    }
    paging->printableWidth = std::max(p.pageWidth - p.margins.left - p.margins.right, 1);
    paging->previewPageWidth = p.pageWidth;
    paging->screenPages = false;
    in->pageLeftOffset = Short(p.margins.left);
    in->pageTopOffset = Short(p.margins.top);
    FreeGdiCache(in, false);
    InvalidateObjectGeometry(in);
    ComputeRowLayout(in, true);
    UpdateVisibleRowRange(in);
    PlacePreviewBands();
    previewShown_ = true;
}

int32_t PrintManager::PreviewPagesAcross() const {
    const LXInstance* in = instance_;
    if (preview_.pageWidth <= 0 || in->hSplitPosition > 0) return 1;
    return std::max<int32_t>(in->clientWidth / preview_.pageWidth, 1);
}

int32_t PrintManager::PreviewSheetAt(int32_t x) const {
    const LXInstance* in = instance_;
    const LXPagingState* paging = in->paging;
    if (paging == nullptr || paging->pages == nullptr || in->tableData == nullptr || preview_.pageWidth <= 0) return 0;
    const int32_t across = PreviewPagesAcross();
    const int32_t at = x + in->hScrollPosition;
    if (across < 2 || at < 0) return 0;
    return std::min(at / preview_.pageWidth, across - 1);
}

void PrintManager::ShowPreviewSheet(int32_t sheet) {
    LXInstance* in = instance_;
    LXPagingState* paging = in->paging;
    if (paging == nullptr || sheet == sheetShown_) return;
    if (sheetShown_ == 0) {
        sheetFirstPage_ = paging->printPage;
        sheetScroll_ = in->hScrollPosition;
    }
    // A sheet holds a page's newspaper columns.
    const int32_t columns = in->printColumns >= 2 ? in->printColumns : 1;
    paging->printPage = sheetFirstPage_ + sheet * columns;
    in->hScrollPosition = sheetScroll_ - sheet * preview_.pageWidth;
    ShowPreviewLayoutPage(in, paging->printPage);
    PlacePreviewBands();
    sheetShown_ = sheet;
}

int32_t PrintManager::PreviewColumnAt(int32_t x) const {
    const LXInstance* in = instance_;
    const int32_t columns = in->printColumns >= 2 ? in->printColumns : 1;
    const int32_t step = UnitsToPixelsX(in, in->printColumnWidth);
    if (columns < 2 || step <= 0 || in->paging == nullptr || in->paging->pages == nullptr) return 0;
    // The first column starts at the report's left edge on the sheet.
    const int32_t start = in->pageLeftOffset - in->hScrollPosition - in->hColumnOffset;
    if (x < start) return 0;
    return std::min((x - start) / step, columns - 1);
}

void PrintManager::ShowPreviewColumn(int32_t column) {
    LXInstance* in = instance_;
    LXPagingState* paging = in->paging;
    if (paging == nullptr || column == columnShown_) return;
    if (columnShown_ == 0) columnOffset_ = in->hColumnOffset;
    in->hColumnOffset = columnOffset_ - column * UnitsToPixelsX(in, in->printColumnWidth);
    paging->newspaperColumn = column > 0 ? column + 1 : 0;
    ShowPreviewLayoutPage(in, paging->printPage + column);
    columnShown_ = column;
}

void PrintManager::PaintPreview(PaintRecord* paint) {
    LXInstance* in = instance_;
    LXPagingState* paging = in->paging;
    const int32_t across = paging != nullptr && paging->pages != nullptr && in->tableData != nullptr
                               ? PreviewPagesAcross()
                               : 1;
    if (across < 2) {
        PaintPreviewSheet(paint);
        return;
    }
    // Sheets side by side, one sheet's width apart, each with its own
    // pages; the last stops at the report's last page.
    const int32_t columns = in->printColumns >= 2 ? in->printColumns : 1;
    const int32_t first = paging->printPage;
    for (int32_t a = 0; a < across; ++a) {
        if (a > 0 && first + a * columns > paging->printLastPage) break;
        ShowPreviewSheet(a);
        PaintPreviewSheet(paint);
    }
    ShowPreviewSheet(0);
}

void PrintManager::PaintPreviewSheet(PaintRecord* paint) {
    LXInstance* in = instance_;
    auto paintOnce = [&] {
        LXPainter painter(in, paint);
        in->root->Accept(&painter);
    };
    int32_t columns = in->printColumns >= 2 ? in->printColumns : 1;
    LXPagingState* paging = in->paging;
    if (columns < 2 || paging == nullptr || paging->pages == nullptr || in->tableData == nullptr) {
        paintOnce();
        return;
    }
    // Newspaper columns: the sheet's layout pages side by side, a column
    // width apart; the sheet is drawn with the first.
    int32_t shift = in->hColumnOffset;
    int32_t step = UnitsToPixelsX(in, in->printColumnWidth);
    for (int32_t c = 0; c < columns; ++c) {
        int32_t layoutPage = paging->printPage + c;
        if (c > 0 && layoutPage > paging->printLastPage) break;
        paging->newspaperColumn = c + 1;
        in->hColumnOffset = shift - c * step;
        ShowPreviewLayoutPage(in, layoutPage);
        paintOnce();
    }
    paging->newspaperColumn = 0;
    in->hColumnOffset = shift;
    ShowPreviewLayoutPage(in, paging->printPage);
}

PreviewSheetScope::PreviewSheetScope(LXInstance* instance, int32_t x) {
    PrintManager* manager = PreviewManagerOf(instance);
    if (manager == nullptr) return;
    sheet_ = manager->PreviewSheetAt(x);
    if (sheet_ > 0) manager->ShowPreviewSheet(sheet_);
    column_ = manager->PreviewColumnAt(x);
    if (column_ > 0) manager->ShowPreviewColumn(column_);
    if (sheet_ > 0 || column_ > 0) manager_ = manager;
}

PreviewSheetScope::~PreviewSheetScope() {
    if (manager_ == nullptr) return;
    if (column_ > 0) manager_->ShowPreviewColumn(0);
    if (sheet_ > 0) manager_->ShowPreviewSheet(0);
}
