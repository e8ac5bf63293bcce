/*
 * Passes scrolling, focus, selection and mouse requests for a report on to the code that does the
 * work, once the report is known to be live and to have the object concerned. Scroll and focus
 * requests need a scroll manager, redraw and selection need the control object, and both groups
 * end in the current report workers. Mouse input on check boxes, radio buttons and drop-downs goes
 * straight to the root's style objects. Page lookups are answered here from the paging records. A
 * request that fails its check does nothing or returns 0 or null.
 */
#include "control/root_forwarders.h"

#include "control/report_window.h"
#include "core/report_workers.h"
#include "control/scroll_manager.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "paint/edit_styles.h"
#include "platform/win/paint.h"

namespace {

// The scroll manager of a live report, or null.
ScrollManager* ScrollerOf(LXInstance* instance) {
    // The live check must come first, as the instance is read only after it has passed.
    if (!IsLiveInstance(instance) || instance->root == nullptr) return nullptr;
    return instance->root->scrollManager;
}

// The control object of a live report, or null.
LXLorvantineCtrl* ControlOf(LXInstance* instance) {
    return IsLiveInstance(instance) ? instance->ctrl : nullptr;
}

}  // namespace

int RootScrollToRow(LXInstance* instance, int32_t row) {
    // The scroll manager serves only as a test here; the worker gets the instance itself.
    return ScrollerOf(instance) != nullptr ? CurrentReportWorkers().ScrollToRow(instance, row) : 0;
}

int RootMoveFocus(LXInstance* instance, int action, int column) {
    return ScrollerOf(instance) != nullptr ? CurrentReportWorkers().MoveAction(instance, action, column) : 0;
}

// Translates a message into a move action, so LXM_MOVELASTROW becomes lxMoveLastRow with column 0.
// An unknown message returns 0 before the instance is looked at.
int RootMoveByMessage(LXInstance* instance, UINT message) {
    int action = 0;
    switch (message) {
    case LXM_SCROLLNEXTROW: action = lxMoveNextRow; break;
    case LXM_SCROLLPRIORROW: action = lxMovePriorRow; break;
    case LXM_SCROLLNEXTPAGE: action = lxMoveNextPage; break;
    case LXM_SCROLLPRIORPAGE: action = lxMovePriorPage; break;
    case LXM_MOVEFIRSTROW: action = lxMoveFirstRow; break;
    case LXM_MOVELASTROW: action = lxMoveLastRow; break;
    default: return 0;
    }
    return RootMoveFocus(instance, action, 0);
}

void RootOnHScroll(LXInstance* instance, HWND bar, int position, int code) {
    if (ScrollerOf(instance) != nullptr) CurrentReportWorkers().OnHScroll(instance, bar, position, code);
}

void RootOnVScroll(LXInstance* instance, HWND bar, int position, int code) {
    if (ScrollerOf(instance) != nullptr) CurrentReportWorkers().OnVScroll(instance, bar, position, code);
}

void RootSetHorizontalSplit(LXInstance* instance, int position) {
    if (ScrollerOf(instance) != nullptr) CurrentReportWorkers().SetHorizontalSplit(instance, position);
}

// Binary search over the page records. With five pages of ten rows from row 0, row 35 first tries
// page index 2 (rows 20 to 29), moves low to 3 and finds rows 30 to 39. A row in no record gives
// null. The result points into the paging array, so it is good only while that array stands.
const PageRecord* RootFindPageOfRow(LXInstance* instance, int32_t row) {
    if (ScrollerOf(instance) == nullptr || row < 0) return nullptr;
    const LXPagingState& paging = PagingOf(instance);
    if (paging.pages == nullptr || paging.pageCount <= 0) return nullptr;
    // The records follow one another in row order.
    int32_t low = 0;
    int32_t high = paging.pageCount - 1;
    while (low <= high) {
        // Written this way so that low + high can't overflow.
        int32_t middle = low + (high - low) / 2;
        const PageRecord& page = paging.pages[middle];
        if (row < page.firstRow) {
            high = middle - 1;
        } else if (row > page.lastRow) {
            low = middle + 1;
        } else {
            return &page;
        }
    }
    return nullptr;
}

int32_t RootGetPageOfCurrentRow(LXInstance* instance) {
    if (ScrollerOf(instance) == nullptr || instance->tableData == nullptr) return 0;
    const PageRecord* page = RootFindPageOfRow(instance, instance->tableData->currentRow);
    // Page numbers start at 1: a pagesBefore of 0 gives 1, and a current row on no page gives 0.
    return page != nullptr ? page->pagesBefore + 1 : 0;
}

void RootRedrawControl(LXInstance* instance) {
    if (ControlOf(instance) == nullptr || instance->window == nullptr) return;
    // This only marks the whole client area for repainting with its background erased; the
    // worker's update follows it.
    InvalidateRect(instance->window, nullptr, TRUE);
    CurrentReportWorkers().UpdateWindow(instance);
}

int RootSetSelectionList(LXInstance* instance, const char16_t* text) {
    if (ControlOf(instance) == nullptr) return 0;
    // Null text becomes an empty string, so the worker gets a real pointer from here.
    return CurrentReportWorkers().SetSelectionList(instance, text != nullptr ? text : u"");
}

void RootResetSelectionList(LXInstance* instance) {
    RootSetSelectionList(instance, u"");
}

int RootCheckBoxInput(LXInstance* instance, int32_t x, int32_t y) {
    // No scroll manager is needed here, only a live report whose root has this style object. The
    // radio button and drop-down calls below follow the same pattern, each with its own style.
    if (!IsLiveInstance(instance) || instance->root == nullptr || instance->root->checkBoxStyle == nullptr) return 0;
    return instance->root->checkBoxStyle->Toggle(x, y);
}

int RootRadioButtonsInput(LXInstance* instance, int32_t x, int32_t y) {
    if (!IsLiveInstance(instance) || instance->root == nullptr || instance->root->radioButtonStyle == nullptr) return 0;
    return instance->root->radioButtonStyle->Input(x, y);
}

int RootDropDownMouseInput(LXInstance* instance, int32_t x, int32_t y, HWND popup, HWND editor) {
    if (!IsLiveInstance(instance) || instance->root == nullptr || instance->root->dropDownStyle == nullptr) return 0;
    return instance->root->dropDownStyle->MouseInput(x, y, popup, editor);
}

int RootDropDownHitTest(LXInstance* instance, int32_t row, const ColumnDefinition* object, RECT* rect,
                        int32_t minimumHeight) {
    if (!IsLiveInstance(instance) || instance->root == nullptr || instance->root->dropDownStyle == nullptr) return 0;
    return instance->root->dropDownStyle->GetEditArea(row, object, rect, minimumHeight);
}
