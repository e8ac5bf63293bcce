/*
 * Keeps a report's paging record and turns page numbers into row ranges for print preview.
 * ShowPreviewPageRows brings the page counters into range, then ShowPreviewLayoutPage looks the
 * page up in the page table, stores its rows and offset, and recalculates the page aggregates if
 * the rows changed. Reading through PagingOf allocates nothing; EnsurePagingState may.
 */
#include "data/paging.h"

#include <algorithm>

#include "core/instance.h"
#include "data/aggregate_values.h"
#include "data/table_data.h"
#include "platform/shr/pool.h"

LXPagingState* EnsurePagingState(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    if (instance->paging == nullptr) {
        auto* state = static_cast<LXPagingState*>(shPoolAllocZero(instance->pool, sizeof(LXPagingState)));
        if (state == nullptr) return nullptr;
        state->summaryY = -1;
        instance->paging = state;
    }
    return instance->paging;
}

const LXPagingState& PagingOf(const LXInstance* instance) {
    // One record serves every report without a state of its own, so a reference to it does not
    // follow a state made later.
    static const LXPagingState kNone = [] {
        LXPagingState s{};
        s.summaryY = -1;
        return s;
    }();
    return instance != nullptr && instance->paging != nullptr ? *instance->paging : kNone;
}

bool PageTableRows(const LXPagingState& paging, int32_t layoutPage, int32_t* first, int32_t* last) {
    *first = *last = -1;
    if (paging.pages == nullptr || paging.pageCount <= 0) return false;
    const PageRecord* begin = paging.pages;
    const PageRecord* end = begin + paging.pageCount;
    // The table must be in ascending order of pagesBefore. With entries at 0, 1 and 4 whose spans
    // are 1, 3 and 1, page 2 finds the entry at 4 and steps back to the one at 1; page 5 lies past
    // the last span and is refused.
    const PageRecord* e = std::upper_bound(begin, end, layoutPage,
                                           [](int32_t page, const PageRecord& r) { return page < r.pagesBefore; });
    if (e == begin) return false;
    --e;
    if (layoutPage >= e->pagesBefore + std::max(e->span, 1)) return false;
    *first = e->firstRow;
    *last = e->lastRow;
    return true;
}

float PreviewRowScale(const LXInstance* in) {
    // Screen 150, printer 600 and zoom 50 give 0.125.
    float zoom = in->previewZoom == 0 || in->previewZoom == 100 ? 1.0f : float(in->previewZoom) / 100.0f;
    return in->pixelsPerInchY > 0 ? float(in->screenPixelsPerInchY) / float(in->pixelsPerInchY) * zoom : 1.0f;
}

bool ShowPreviewLayoutPage(LXInstance* in, int32_t layoutPage) {
    LXPagingState* paging = in->paging;
    TableData* t = in->tableData;
    if (!in->Flag2(lxFlag2PrintPreview) || in->Flag2(lxFlag2Printing) || paging == nullptr ||
        paging->pages == nullptr || t == nullptr)
        return false;
    // A page outside the table leaves -1 for both: no row is visible, yet the call returns true.
    int32_t first = -1, last = -1;
    PageTableRows(*paging, layoutPage, &first, &last);
    // Rows of the page sit below its top, which the layout puts at whole
    // printable page heights.
    in->rowAreaOffset = int32_t(float(int64_t(layoutPage) * paging->printablePageHeight) * PreviewRowScale(in));
    bool changed = first != t->firstVisibleRow || last != t->lastVisibleRow;
    t->firstVisibleRow = first;
    t->lastVisibleRow = last;
    if (changed) RecalcPageAggregates(in);
    return true;
}

bool ShowPreviewPageRows(LXInstance* in) {
    LXPagingState* paging = in->paging;
    if (!in->Flag2(lxFlag2PrintPreview) || in->Flag2(lxFlag2Printing) || paging == nullptr ||
        paging->pages == nullptr || paging->pageCount <= 0)
        return false;
    // The page counters count layout pages (newspaper columns each); a
    // sheet starts at its first column's.
    const PageRecord& lastEntry = paging->pages[paging->pageCount - 1];
    int32_t pages = std::max(lastEntry.pagesBefore + std::max(lastEntry.span, 1), 1);
    int32_t columns = in->printColumns >= 2 ? in->printColumns : 1;
    // Clamping comes first, then rounding down to the sheet's first column: with 7 pages and 3
    // columns, page 5 becomes 3 and page 9 becomes 6.
    paging->printPage = std::clamp(paging->printPage, 0, pages - 1);
    paging->printPage -= paging->printPage % columns;
    paging->printLastPage = pages - 1;
    return ShowPreviewLayoutPage(in, paging->printPage);
}
