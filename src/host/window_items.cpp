// The window-handle functions over rows, searches, column properties, the
// current item and the full state: each finds the live report behind the
// handle (-5, or 0 or null where window_api.h says so) and runs one entry.
#include <string>

#include "control/report_window.h"
#include "core/report_workers.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/code_table.h"
#include "data/column_props.h"
#include "data/data_entries.h"
#include "data/edit_text.h"
#include "files/full_state_form.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/row_moves.h"
#include "data/row_search.h"
#include "data/row_select.h"
#include "expression/modify_expression_dialog.h"
#include "host/iface_frame.h"
#include "host/info_services.h"
#include "host/window_api.h"
#include "platform/shr/pool.h"

namespace {

// An instance without a root counts as no report, so the entries below are never run on one.
LXInstance* ReportOf(HWND window) {
    LXInstance* instance = GetWindowInstance(window);
    return instance != nullptr && instance->root != nullptr ? instance : nullptr;
}

// Runs an entry on the window's report; -5 without one.
template <class F>
int OnReport(HWND window, F&& entry) {
    // The entry runs before this returns, which is why the callers' lambdas may capture their
    // parameters by reference. Its result is passed back as an int, so lxBadHandle shares the
    // return value with whatever codes or lengths the entry gives.
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? int(lxBadHandle) : int(entry(instance));
}

}  // namespace

int lxFindRow(HWND window, const char16_t* expression, int32_t start, int32_t end) {
    // The row range and the expression go to the entry unchecked; only the handle is tested at
    // this level, and the same holds for most of the wrappers below.
    return OnReport(window, [&](LXInstance* x) { return FindRow(x, expression, start, end); });
}

int lxFindGroupChange(HWND window, int32_t row, int32_t level) {
    return OnReport(window, [&](LXInstance* x) { return FindGroupChange(x, row, level); });
}

int lxFindRequired(HWND window, int32_t buffer, int32_t* row, int32_t* column, char16_t* name, int32_t capacity,
                   int32_t modifiedOnly) {
    return OnReport(window, [&](LXInstance* x) {
        // The name is collected in a local string and copied out whatever the result code, so when
        // the entry finds nothing and leaves it untouched the caller gets an empty name. Any
        // nonzero modifiedOnly counts as true.
        std::u16string found;
        int rc = FindRequired(x, buffer, row, column, &found, modifiedOnly != 0);
        CopyToBuffer(found.c_str(), name, capacity);
        return rc;
    });
}

int lxGroupCalc(HWND window) {
    // An entry that needs nothing but the instance is passed directly, without a lambda.
    return OnReport(window, GroupCalcEntry);
}

int lxGetColumnExpression(HWND window, int32_t column, char16_t* text, int32_t capacity) {
    return OnReport(window, [&](LXInstance* x) { return GetColumnTypedExprText(x, column, text, capacity); });
}

int lxGetColumnExpressionLength(HWND window, int32_t column) {
    return OnReport(window, [&](LXInstance* x) { return GetColumnTypedExprLength(x, column); });
}

int lxSetColumnExpression(HWND window, int32_t column, const char16_t* text) {
    return OnReport(window, [&](LXInstance* x) { return SetColumnTypedExpr(x, column, text); });
}

int lxGetValidationRule(HWND window, int32_t column, char16_t* text, int32_t capacity) {
    return OnReport(window, [&](LXInstance* x) { return GetValidationRule(x, column, text, capacity); });
}

int lxGetValidationRuleLength(HWND window, int32_t column) {
    return OnReport(window, [&](LXInstance* x) { return GetValidationRuleLength(x, column); });
}

int lxSetValidationRule(HWND window, int32_t column, const char16_t* text) {
    return OnReport(window, [&](LXInstance* x) { return SetValidationRule(x, column, text); });
}

int lxGetCodeTableValue(HWND window, int32_t column, int32_t index, char16_t* text, int32_t capacity) {
    // The entry takes the index last, after the buffer and its capacity, unlike this function's
    // own parameter order; swapping two integers here would still compile.
    return OnReport(window, [&](LXInstance* x) { return GetCodeTableValue(x, column, text, capacity, index); });
}

int lxGetCodeTableValueLength(HWND window, int32_t column, int32_t index) {
    return OnReport(window, [&](LXInstance* x) { return GetCodeTableValueLength(x, column, index); });
}

int lxSetCodeTableValue(HWND window, int32_t column, int32_t index, const char16_t* value) {
    // As with the getter, the index moves behind the value in the entry's order.
    return OnReport(window, [&](LXInstance* x) { return SetCodeTableValue(x, column, value, index); });
}

int lxClearCodeTable(HWND window, int32_t column) {
    return OnReport(window, [&](LXInstance* x) { return ClearCodeTable(x, column); });
}

int lxGetText(HWND window, char16_t* text, int32_t capacity) {
    return OnReport(window, [&](LXInstance* x) { return GetEditTextEntry(x, text, capacity); });
}

int lxGetTextLength(HWND window) {
    return OnReport(window, GetEditTextLength);
}

int lxSetText(HWND window, const char16_t* text) {
    return OnReport(window, [&](LXInstance* x) { return SetEditTextEntry(x, text); });
}

int lxGetEventBuffer(HWND window) {
    return OnReport(window, GetSqlPreviewBuffer);
}

int lxGetEventRow(HWND window) {
    return OnReport(window, GetSqlPreviewRow);
}

int lxGetCurrentColumn(HWND window) {
    return OnReport(window, GetCurrentColumnNumber);
}

char16_t* lxGetCurrentColumnName(HWND window) {
    LXInstance* instance = ReportOf(window);
    // Column number 0 means no current column, and gives null just as a handle without a report
    // does.
    if (instance == nullptr || GetCurrentColumnNumber(instance) == 0) return nullptr;
    // The name is duplicated in the report's pool before it is handed out, so the host gets a copy
    // and not the string the report itself uses.
    return HandOut(instance, shPoolStrDup(instance->pool, GetCurrentColumnName(instance)));
}

int lxGetCurrentRowColumn(HWND window, int32_t* row, int32_t* column) {
    return OnReport(window, [&](LXInstance* x) {
        // Locals take the entry's output so that the host may pass null for either value. A value
        // the entry does not set comes out as 0.
        int32_t r = 0, c = 0;
        int rc = GetCurrentRowColumn(x, &r, &c);
        if (row != nullptr) *row = r;
        if (column != nullptr) *column = c;
        return rc;
    });
}

int lxSetRowColumn(HWND window, int32_t row, int32_t column) {
    return OnReport(window, [&](LXInstance* x) { return SetRowColumn(x, row, column); });
}

int lxGetItemValue(HWND window, int32_t row, int32_t column, int32_t buffer, int32_t original) {
    // What comes back is the item's length as GetItemLength reports it, not its contents. The
    // buffer goes first in the entry's order, before row and column.
    return OnReport(window, [&](LXInstance* x) { return GetItemLength(x, buffer, row, column, original); });
}

int lxGetItemType(HWND window, int32_t column) {
    return OnReport(window, [&](LXInstance* x) { return GetColumnType(x, column); });
}

int lxRowsCopyMove(HWND window, int32_t start, int32_t end, int32_t sourceBuffer, HWND target, int32_t before,
                   int32_t targetBuffer, int32_t move) {
    // Both handles need a live report. The target is resolved first, so a bad target returns
    // before the source is looked at; either failure gives the same lxBadHandle.
    LXInstance* other = ReportOf(target);
    if (other == nullptr) return lxBadHandle;
    return OnReport(window, [&](LXInstance* x) {
        return RowsCopyMove(x, start, end, sourceBuffer, other, before, targetBuffer, move);
    });
}

int lxRowsDiscard(HWND window, int32_t start, int32_t end, int32_t buffer) {
    return OnReport(window, [&](LXInstance* x) { return RowsDiscardEntry(x, start, end, buffer); });
}

int32_t lxGetFullState(HWND window, void** bytes) {
    // Cleared before the lookup, so a handle without a report leaves the host with null and not a
    // stale pointer.
    if (bytes != nullptr) *bytes = nullptr;
    return OnReport(window, [&](LXInstance* x) {
        uint8_t* data = nullptr;
        int32_t length = GetFullStateBlock(x, &data);
        // The block comes from the report's pool. It is handed out when the host gave a place for
        // it and freed at once otherwise; the length is returned in both cases, so passing null
        // bytes asks only for the size.
        if (bytes != nullptr) *bytes = HandOut(x, data);
        else if (data != nullptr) shPoolFree(x->pool, data);
        return length;
    });
}

int32_t lxSetFullState(HWND window, const void* bytes, int32_t length, LXHostContext* hostContext,
                       LXInstance** created) {
    // Cleared ahead of the argument test, so each failing path below leaves null unless the loader
    // itself stores something.
    if (created != nullptr) *created = nullptr;
    // The test on length also keeps the cast to size_t below from turning a negative number into a
    // huge one. A null created is refused because the new report could not be returned.
    if (bytes == nullptr || length <= 0 || created == nullptr) return -1;
    // Another handle builds a new report from the bytes alone.
    return LoadFullState(ReportOf(window), static_cast<const uint8_t*>(bytes), size_t(length), hostContext,
                         created);
}

char16_t* lxGetMessageText(HWND window) {
    LXInstance* instance = ReportOf(window);
    // The text is already a copy, so unlike the column name it is handed out without another
    // duplicate.
    return instance == nullptr ? nullptr : HandOut(instance, GetMessageTextCopy(instance));
}

int lxGetRowIdFromRow(HWND window, int32_t row, int32_t buffer) {
    return OnReport(window, [&](LXInstance* x) { return RowIdFromRowEntry(x, row, buffer); });
}

int lxGetRowFromRowId(HWND window, int32_t id, int32_t buffer) {
    return OnReport(window, [&](LXInstance* x) { return RowFromRowIdEntry(x, id, buffer); });
}

int lxEditExpression(HWND window, HWND parent, char16_t** text, int32_t emptyAllowed) {
    return OnReport(window, [&](LXInstance* x) {
        // A dialog result of 0 or less gives -9, and the text is then not handed out. Only a
        // positive result goes on to the next line.
        if (ShowModifyExpressionDialog(x, parent, nullptr, text, emptyAllowed) <= 0) return -9;
        // The host already receives the pointer through text, so HandOut is called for its effect
        // on the report and its return value is dropped.
        if (text != nullptr) HandOut(x, *text);
        return 0;
    });
}

int lxEditBoolExpression(HWND window, HWND parent, char16_t** text, int32_t emptyAllowed) {
    return OnReport(window, [&](LXInstance* x) {
        // Same contract as lxEditExpression: -9 for a result of 0 or less, otherwise 0 with the
        // text handed out.
        if (ShowModifyBoolExpressionDialog(x, parent, nullptr, text, emptyAllowed) <= 0) return -9;
        if (text != nullptr) HandOut(x, *text);
        return 0;
    });
}

int lxAcceptAll(HWND window, void* value) {
    return OnReport(window, [&](LXInstance* x) {
        // The callback gets the report's host context with the host's value. A null value skips
        // the call and still returns 0; -5 is the only other result.
        if (value != nullptr) AlwaysTrueCallback(x->hostContext, value);
        return 0;
    });
}

int lxChangeStyle(HWND window, uint32_t style) {
    return OnReport(window, [&](LXInstance* x) {
        // The exclusive or leaves exactly the bits that differ: 0101 against 0110 gives 0011. It
        // must be taken before the new style is stored, or nothing would ever count as changed.
        uint32_t changed = x->creationStyle ^ style;
        x->creationStyle = style;
        // The scroll bars are created anew only when a scroll or split bit flipped, in either
        // direction, while the update after it runs on each call. Both run after the new style is
        // stored on the instance.
        if ((changed & (lxCreateHScroll | lxCreateVScroll | lxCreateSplit)) != 0) CreateSplitScrollBars(x);
        CurrentReportWorkers().UpdateScrollBars(x);
        return 0;
    });
}
