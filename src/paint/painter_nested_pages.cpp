// A nested report's child printed inside its parent's pages: the part of
// the child that falls on the page being printed. The child's rows were
// laid out over the parent's pages (none straddles a page), so each page
// shows its own rows below the child's header (at the object's top on the
// child's first page, at the page's top on the pages it continues on) and
// the footer trails the last row or stands at the page's bottom; a footer
// too tall to repeat runs on to the next pages.
#include <algorithm>

#include "core/instance.h"
#include "core/units.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "paint/band_regions.h"
#include "paint/nested_paint.h"
#include "styles/nested_child.h"

namespace {

void SetBand(BandDefinition* band, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (band == nullptr) return;
    band->windowLeft = left;
    band->windowRight = right;
    band->windowTop = top;
    band->windowBottom = std::max(top, bottom);
}

// Newspaper columns of a framed child (each column a page entry); a child
// that holds report objects prints in one.
int32_t ChildColumns(const LXInstance* child) {
    return child->printColumns >= 2 && !child->Flag3(lxFlag3NestedReport) ? child->printColumns : 1;
}

// The rows of the page entry; -1s for none.
void EntryRows(const LXPagingState& paging, int32_t entry, int32_t* first, int32_t* last) {
    *first = *last = -1;
    if (paging.pages == nullptr || entry < 0 || entry >= paging.pageCount) return;
    *first = paging.pages[entry].firstRow;
    *last = paging.pages[entry].lastRow;
}

void ShowRows(LXInstance* child, int32_t first, int32_t last, int32_t nextFirst) {
    TableData* t = child->tableData;
    if (t == nullptr) return;
    // A page without rows of its own keeps its next page's rows, which lie
    // below the page and so are cut away.
    if (first < 0) first = last = nextFirst;
    t->firstVisibleRow = std::max(first, 0);
    t->lastVisibleRow = std::max(last, 0);
}

}  // namespace

bool PlaceNestedChildOnPage(LXInstance* parent, LXInstance* child, NestedChildRecord* record, const RECT& rc,
                            int32_t objectTop, RECT* clip) {
    const LXPagingState& outer = PagingOf(parent);
    const int32_t pageHeight = outer.printablePageHeight;
    if (pageHeight <= 0) return false;
    // Print preview shows a page's rows scaled from printer pixels; its
    // newspaper columns show the layout pages after the previewed one.
    const bool preview = !parent->Flag2(lxFlag2Printing);
    const float scale = preview ? PreviewRowScale(parent) : 1.0f;
    auto scaled = [scale](int64_t v) { return int32_t(float(v) * scale); };
    const int32_t shown = outer.printPage + (preview && outer.newspaperColumn > 1 ? outer.newspaperColumn - 1 : 0);
    const int32_t page = shown - record->firstPage;
    LayOutNestedChild(parent, child, rc.right - rc.left, record);
    LXPagingState* paging = EnsurePagingState(child);
    if (paging == nullptr) return false;
    const int32_t columns = ChildColumns(child);
    const int32_t rowPages = std::max((paging->pageCount + columns - 1) / columns, 1);
    const int32_t header = NestedHeaderHeights(child);
    const int32_t footer = BandPixelHeight(child, child->footerBand);
    // Window y of the top of the child's page k (the parent's row area on
    // that page).
    auto pageTopOf = [&](int64_t k) { return objectTop - scaled(record->pageStart) + scaled(k * pageHeight); };
    const int32_t detailTop = objectTop + header;  // the child's row y 0
    const int32_t trailingTop = detailTop + std::max(paging->totalHeight, 0);
    // Header and footer too tall to repeat stand once: the header at the
    // object's top (running over the pages it needs), the footer below the
    // last row, running on over the pages it needs below the last row's page.
    const bool headerRepeats = paging->nestedTop > 0;
    int32_t pages = rowPages;
    if (paging->nestedBottom == 0 && footer > 0 && scaled(pageHeight) > 0)
        while (trailingTop + footer > pageTopOf(pages) && pages < INT16_MAX) ++pages;
    if (page < 0 || page >= pages) return false;
    int32_t first = -1, last = -1, next = -1, unused = -1;
    EntryRows(*paging, page * columns, &first, &last);
    EntryRows(*paging, page * columns + 1, &next, &unused);
    const int32_t pageTop = pageTopOf(page);
    const int32_t pageBottom = pageTopOf(int64_t(page) + 1);
    // The last row's page or one the footer runs on to (which shows the
    // footer only).
    const bool lastPage = page >= rowPages - 1;
    const bool footerOnly = page >= rowPages;
    // (Not on a page that the header alone fills.)
    const bool footerRepeats = paging->nestedBottom > 0 && (headerRepeats || first >= 0);
    const int32_t footerTop = lastPage ? trailingTop : pageBottom - (footerRepeats ? footer : 0);
    const int32_t footerBottom = lastPage || footerRepeats ? footerTop + footer : footerTop;

    int32_t y = page == 0 || !headerRepeats || footerOnly ? objectTop : pageTop;
    for (BandDefinition* b = child->headerBands; b != nullptr; b = b->next) {
        int32_t h = BandPixelHeight(child, b);
        SetBand(b, rc.left, y, rc.right, y + h);
        y += h + 1;
    }
    // A page the child's rows skipped (they start on the next) shows no row.
    SetBand(child->detailBand, rc.left, first >= 0 ? std::max(detailTop, y) : footerTop, rc.right, footerTop);
    SetBand(child->footerBand, rc.left, footerTop, rc.right, footerBottom);
    const int32_t top = std::max(objectTop, pageTop);
    const int32_t bottom = std::min(lastPage ? footerTop + footer + 1 : pageBottom, pageBottom);
    for (BandDefinition* b : {child->backgroundBand, child->foregroundBand}) SetBand(b, rc.left, top, rc.right, bottom);
    child->clientWidth = int16_t(std::clamp<int32_t>(rc.right, 0, INT16_MAX));
    child->clientHeight = int16_t(std::clamp<int32_t>(bottom, 0, INT16_MAX));
    child->nestedOriginX = rc.left;
    child->nestedOriginY = detailTop;
    ShowRows(child, first, last, next);
    // The child's own page for the children nested in it.
    paging->printPage = page;
    paging->newspaperColumn = columns >= 2 ? 1 : 0;
    child->hColumnOffset = 0;
    *clip = RECT{rc.left, top, rc.right, bottom};
    return bottom > top;
}

int32_t NestedChildColumns(const LXInstance* child) { return ChildColumns(child); }

bool ShowNestedChildColumn(LXInstance* child, int32_t column) {
    LXPagingState* paging = EnsurePagingState(child);
    const int32_t columns = ChildColumns(child);
    if (paging == nullptr || column < 0 || column >= columns) return false;
    int32_t entry = paging->printPage * columns + column;
    if (column > 0 && entry >= paging->pageCount) return false;
    int32_t first = -1, last = -1, next = -1, unused = -1;
    EntryRows(*paging, entry, &first, &last);
    EntryRows(*paging, entry + 1, &next, &unused);
    if (column > 0 && first < 0) return false;
    ShowRows(child, first, last, next);
    paging->newspaperColumn = columns >= 2 ? column + 1 : 0;
    // Each column stands one column width right of the one before.
    child->hColumnOffset = -column * UnitsToPixelsX(child, child->printColumnWidth);
    return true;
}
