// Turning the pages of the print preview in the report window: the
// vertical range over every previewed page, WM_VSCROLL within the sheet
// and on to the next or previous page (messages 1318 and 1319 to the
// window), the moves of the keys and messages in preview, and the tip that
// names the page while the thumb is dragged.
#include <algorithm>
#include <string>

#include "control/scroll_manager.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "core/window_codes.h"
#include "data/paging.h"
#include "data/retrieve.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "paint/print_manager.h"
#include "platform/shr/messages.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr unsigned kPageText = 274;

// Layout pages a previewed sheet holds: its newspaper columns.
int32_t SheetColumns(const LXInstance* in) {
    // A count of 1, 0 or less gives 1, so the divisions by this value further down never meet a
    // zero.
    return in->printColumns >= 2 ? in->printColumns : 1;
}

// The last record gives the total: the pages before it plus its own span, where a span below 1
// counts as 1. With 6 pages before it and a span of 3 the answer is 9; with a span of 0 it is 7.
// No records give 0.
int32_t LayoutPages(const LXPagingState* paging) {
    if (paging == nullptr || paging->pages == nullptr || paging->pageCount <= 0) return 0;
    const PageRecord& last = paging->pages[paging->pageCount - 1];
    return std::max(last.pagesBefore + std::max(last.span, 1), 1);
}

// The answer is 0 outside the preview, so a caller that divides by the height has to test it
// first, as the thumb code in OnPreviewVScroll does.
int32_t PreviewSheetHeight(const LXInstance* in) {
    PrintManager* preview = PreviewManagerOf(in);
    return preview != nullptr ? preview->Preview().pageHeight : 0;
}

}  // namespace

int32_t ScrollManager::PreviewPageCount() const {
    if (PreviewManagerOf(instance) == nullptr) return 0;
    int32_t columns = SheetColumns(instance);
    // Rounds up, so a partly filled sheet counts: 7 layout pages in 3 columns give (7 + 2) / 3 = 3
    // sheets, and no layout pages give 0.
    return (LayoutPages(instance->paging) + columns - 1) / columns;
}

int32_t ScrollManager::PreviewPage() const {
    // A count of 0 also covers a null paging state, so this test must stay ahead of the read of
    // printPage below.
    if (PreviewPageCount() == 0) return 0;
    // printPage is a layout page counted from 0, the answer a sheet counted from 1: layout page 6
    // in 3 columns lies on sheet 3.
    return instance->paging->printPage / SheetColumns(instance) + 1;
}

int32_t ScrollManager::PagesAcross() const {
    PrintManager* preview = PreviewManagerOf(instance);
    return preview != nullptr ? preview->PreviewPagesAcross() : 1;
}

int32_t ScrollManager::PreviewLine(int32_t page) const {
    const int32_t pagesAcross = PagesAcross();
    if (pagesAcross <= 1) return std::max(page, 1);
    return std::max((page + pagesAcross - 1) / pagesAcross, 1);
}

const PageRecord* ScrollManager::FindPreviewPage(int32_t row) const {
    const LXPagingState* paging = instance->paging;
    if (paging == nullptr || paging->pages == nullptr || paging->pageCount <= 0 || row < 0) return nullptr;
    const PageRecord* begin = paging->pages;
    const PageRecord* end = begin + paging->pageCount;
    // The search relies on records in ascending order of lastRow and finds the first that ends at
    // or after the row. The test of firstRow then rejects a row between two records: with rows 0
    // to 9 and 15 to 20, row 12 finds the second record and gives null.
    const PageRecord* e =
        std::lower_bound(begin, end, row, [](const PageRecord& r, int32_t wanted) { return r.lastRow < wanted; });
    return e != end && e->firstRow <= row ? e : nullptr;
}

int32_t ScrollManager::PreviewVisibleHeight() const {
    return std::max<int32_t>(std::min<int32_t>(instance->clientHeight, PreviewSheetHeight(instance)), 0);
}

// The bar runs over every line of pages; the thumb stands at the line's
// top plus the position within the sheet.
void ScrollManager::SetPreviewBar() {
    if (vMaximum <= 0 || instance->window == nullptr) return;
    int64_t at = int64_t(PreviewLine(PreviewPage()) - 1) * PreviewSheetHeight(instance) + instance->vScrollPosition;
    SetBar(SB_VERT, PreviewVisibleHeight(), vMaximum, int32_t(std::min<int64_t>(at, vMaximum)));
}

bool ScrollManager::UpdatePreviewRanges() {
    LXInstance* in = instance;
    const int32_t sheet = PreviewSheetHeight(in);
    const int32_t visible = PreviewVisibleHeight();
    lineStep = std::max(visible / 5, 1);
    const int32_t pages = PreviewPageCount();
    // The range ends where the last line's bottom meets the bottom of the visible part: 4 lines of
    // 1000 pixels with 600 visible give 3400.
    int64_t maximum = pages > 0 && sheet > 0 ? int64_t(sheet) * PreviewLine(pages) - visible : 0;
    // A taller window or a smaller sheet can leave the old position past the sheet's end. It is
    // clamped first because the call below adds it to the top of the line.
    in->vScrollPosition = std::clamp<int32_t>(in->vScrollPosition, 0, std::max(sheet - visible, 0));
    return SetVerticalRange(int32_t(std::min<int64_t>(maximum, INT32_MAX)), visible,
                            int64_t(PreviewLine(PreviewPage()) - 1) * sheet + in->vScrollPosition);
}

bool ScrollManager::ShowPreviewPage(int32_t page) {
    LXInstance* in = instance;
    int32_t pages = PreviewPageCount();
    if (pages == 0) return false;
    page = std::clamp(page, 1, pages);
    // Sheets side by side: the line's first page leads.
    page = (PreviewLine(page) - 1) * PagesAcross() + 1;
    bool changed = page != PreviewPage();
    if (changed) {
        // Back from a sheet to its first layout page: sheet 3 with 2 columns sets 4. The visible
        // rows are updated only after this is stored.
        in->paging->printPage = (page - 1) * SheetColumns(in);
        UpdateVisibleRowRange(in);
        if (thumbTip != nullptr) ShowThumbTip(page);
    }
    // The bar and the repaint also follow when the page stays the same, because ScrollPreview may
    // have set the position to 0 just before the call.
    SetPreviewBar();
    if (in->window != nullptr && !in->Flag2(lxFlag2RedrawOff)) InvalidateRect(in->window, nullptr, TRUE);
    return changed;
}

// The read-only tip right of the middle of the window: "Page: n".
void ScrollManager::ShowThumbTip(int32_t page) {
    LXInstance* in = instance;
    const char16_t* word = shFindMessage(kPageText);
    std::u16string text = std::u16string(word != nullptr ? word : u"Page") + u": ";
    for (char c : std::to_string(page)) text += char16_t(c);
    // A kept handle whose window no longer exists is replaced by a new tip; otherwise only the
    // text changes.
    if (thumbTip == nullptr || !IsWindow(thumbTip)) {
        thumbTip = CreateWindowExW(0, u"edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY,
                                   in->clientWidth - 100, in->clientHeight / 2, 80, 25, in->window, nullptr,
                                   nullptr, nullptr);
        return;
    }
    SetWindowTextW(thumbTip, text.c_str());
}

void ScrollManager::OnPreviewVScroll(int position, int code) {
    LXInstance* in = instance;
    const int32_t sheet = PreviewSheetHeight(in);
    const int32_t visible = PreviewVisibleHeight();
    const int32_t limit = std::max(sheet - visible, 0);
    const int32_t pos = in->vScrollPosition;
    // A scroll past the sheet asks the window for the next or previous
    // page; at the first or last page the sheet stays where it is.
    auto turn = [&](UINT message, int32_t at) {
        // Page and position are compared around the send, which returns only when the window has
        // handled the message. The answer is false if the page stayed or the instance ended, and
        // this is what stops the loops of the thumb code.
        int32_t before = PreviewPage();
        in->vScrollPosition = at;
        SendMessageW(in->window, message, 0, 0);
        if (!IsLiveInstance(in)) return false;
        if (PreviewPage() == before) in->vScrollPosition = pos;
        SetPreviewBar();
        return PreviewPage() != before;
    };
    int32_t target = pos;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        // Within the sheet the step may overshoot, and the clamp at the end catches it: position
        // 50 less a step of 120 gives -70 and then 0. The sheet's edge is thus shown before a
        // further step turns the page, which then opens at its bottom.
        if (pos > 0) {
            target = pos - (code == SB_LINEUP ? lineStep : std::max(visible, 1));
        } else {
            turn(LXM_SCROLLPRIORPAGE, limit);
            return;
        }
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        // When the whole sheet is visible, limit is 0 and each step down asks for the next page,
        // which opens at its top.
        if (pos < limit) {
            target = pos + (code == SB_LINEDOWN ? lineStep : std::max(visible, 1));
        } else {
            turn(LXM_SCROLLNEXTPAGE, 0);
            return;
        }
        break;
    case SB_TOP: SendMessageW(in->window, LXM_MOVEFIRSTROW, 0, 0); return;
    case SB_BOTTOM: SendMessageW(in->window, LXM_MOVELASTROW, 0, 0); return;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        if (sheet <= 0) return;
        int64_t bar = int64_t(PreviewLine(PreviewPage()) - 1) * sheet + pos;
        ScrollBarScale scale = ScaleScrollBar(visible, vMaximum, bar);
        int64_t pixel = PixelOfScrollBar(position, vMaximum, scale.page);
        int32_t line = int32_t(std::clamp<int64_t>(pixel / sheet + 1, 1, PreviewLine(PreviewPageCount())));
        if (code == SB_THUMBTRACK && thumbTip == nullptr) ShowThumbTip((line - 1) * PagesAcross() + 1);
        // Pages turn one message at a time with the position held at pos; the scroll within the
        // sheet follows once the line is reached.
        while (PreviewLine(PreviewPage()) < line && turn(LXM_SCROLLNEXTPAGE, pos)) {
        }
        // The loop above may have ended because the instance is gone, so this is tested before the
        // pages are read.
        while (IsLiveInstance(in) && PreviewLine(PreviewPage()) > line && turn(LXM_SCROLLPRIORPAGE, pos)) {
        }
        if (!IsLiveInstance(in)) return;
        if (code == SB_THUMBPOSITION && thumbTip != nullptr) {
            if (IsWindow(thumbTip)) DestroyWindow(thumbTip);
            thumbTip = nullptr;
        }
        target = int32_t(std::clamp<int64_t>(pixel - int64_t(line - 1) * sheet, 0, limit));
        break;
    }
    // Here position is a pixel within the current sheet, not a place on the bar, and the clamp
    // below keeps it in range.
    case kScrollToPixel: target = position; break;
    default: return;
    }
    target = std::clamp(target, 0, limit);
    int32_t dy = target - in->vScrollPosition;
    if (dy == 0) return;
    CurrentReportWorkers().UpdateWindow(in);
    ScrollContent(in->hScrollPosition, target, 0, dy, 1);
}

// Answers 1 when a move by a line of pages (9 and 10) finds nowhere to go, and 0 otherwise, also
// outside the preview.
int ScrollManager::ScrollPreview(int action, int argument) {
    LXInstance* in = instance;
    if (PreviewManagerOf(in) == nullptr) return 0;
    const int32_t page = PreviewPage();
    switch (action) {
    case 1: OnPreviewVScroll(0, SB_LINEUP); return 0;
    case 2: OnPreviewVScroll(0, SB_LINEDOWN); return 0;
    case 5: OnHScroll(nullptr, 0, SB_LEFT); return 0;
    case 7: OnHScroll(nullptr, 0, SB_RIGHT); return 0;
    case 6:
        // Cleared before the call, since ShowPreviewPage places the thumb from this position.
        in->vScrollPosition = 0;
        ShowPreviewPage(1);
        return 0;
    case 8:
        in->vScrollPosition = 0;
        ShowPreviewPage(PreviewPageCount());
        return 0;
    case 9:
        if (PreviewLine(page) <= 1) return 1;
        ShowPreviewPage(page - PagesAcross());
        return 0;
    case 10:
        if (PreviewLine(page) >= PreviewLine(PreviewPageCount())) {
            // Rows retrieved as needed: the next batch may fill more pages.
            TableData* table = in->tableData;
            if (table == nullptr || table->retrieveAsNeeded == 0 || FetchMoreRows(in, 0) == 0) return 1;
            if (!IsLiveInstance(in)) return 1;
            // The page count comes from the paging state, so the metrics are brought up to date
            // before the end is tested again; rows that fill no further line still answer 1.
            CurrentReportWorkers().UpdatePrintMetrics(in);
            if (PreviewLine(page) >= PreviewLine(PreviewPageCount())) return 1;
        }
        ShowPreviewPage(page + PagesAcross());
        return 0;
    case 11: {
        // The argument is a row counted from 1. An argument of 0 becomes row -1, for which no page
        // is found, and nothing moves.
        const PageRecord* entry = FindPreviewPage(argument - 1);
        if (entry != nullptr) ShowPreviewPage(entry->pagesBefore / SheetColumns(in) + 1);
        return 0;
    }
    default: return 0;
    }
}
