#include "data/import_finish.h"

#include "core/instance.h"
#include "core/report_workers.h"
#include "core/richtext_control.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/group_compute.h"
#include "data/nested_context.h"
#include "data/row_show.h"
#include "data/table_data.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"

namespace {

bool IsNestedChild(const LXInstance* instance) {
    return instance->Flag3(lxFlag3NestedInstance) && instance->nestedContext != nullptr;
}

// The rows, their values and their order after new rows came at the end.
void CatchUpWithNewRows(LXInstance* instance) {
    TableData* table = instance->tableData;
    RecalcAggregates(instance);
    const bool sorted = table->sort != nullptr;
    if (sorted) SortPrimaryRows(instance, nullptr);
    // Appended rows lie past every group's end: the groups are found again
    // also when the rows keep their order.
    if (sorted || instance->groups != nullptr) {
        if (sorted) RecalcAggregates(instance);
        RecalcGroups(instance);
    }
    // A nested child working on parent row 0 (the host's import into a
    // composite report's child) hands its rows back to that row.
    if (IsNestedChild(instance) && instance->nestedContext->parentRow == 0 && NestedHooks().writeBack != nullptr) {
        NestedHooks().writeBack(instance);
    }
}

// The window shows the rows as they are now.
void ShowImportedRows(LXInstance* instance, bool intoCriteria, bool wasEmpty) {
    HWND window = instance->window;
    if (window == nullptr || (instance->creationStyle & lxCreateWindowless) != 0 || IsNestedChild(instance)) return;
    if (instance->presentationStyle == lxStyleRichText) return;
    ReportWorkers& workers = CurrentReportWorkers();
    if (!intoCriteria) {
        LayOutRowsAgain(instance);
        TableData* table = instance->tableData;
        if (wasEmpty && GetRowCount(table, bufferPrimary) > 0) {
            if (table->currentRow < 0) table->currentRow = 0;
            workers.ShowEditControl(instance);
        }
    }
    InvalidateRect(window, nullptr, TRUE);
    workers.UpdateWindow(instance);
}

}  // namespace

bool ImportIntoEmptyReport(const LXInstance* instance) {
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    return table == nullptr || GetRowCount(table, bufferPrimary) == 0;
}

void FinishImport(LXInstance* instance, int result, bool intoCriteria, bool wasEmpty) {
    if (result < 0 || instance == nullptr || instance->tableData == nullptr) return;
    if (!intoCriteria && result > 0) CatchUpWithNewRows(instance);
    ShowImportedRows(instance, intoCriteria, wasEmpty);
    if (instance->presentationStyle == lxStyleRichText && instance->window != nullptr) {
        SendMessageW(instance->window, kRichTextRefreshMessage, 0, 0);
    }
}
