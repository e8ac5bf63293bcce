// The crosstab root's own operations: rebuilding its rows from the source
// rows it keeps. The crosstab calculation and its column matching are in
// crosstab_calculate.cpp; the label root's operations in label_layout.cpp.
// The remaining slots answer 0: their work is done by the free functions the
// calculation and the rebuild call (crosstab_calculate.h, crosstab_source.h).
#include "definition/lorvantine.h"

#include "core/instance.h"
#include "core/report_workers.h"
#include "data/crosstab_retrieve.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/report_relayout.h"
#include "styles/crosstab_base.h"

namespace {

constexpr intptr_t kStatusReadingData = 171;  // "Reading data."
constexpr intptr_t kStatusReady = 172;        // "Ready"

// The crosstab's rows made again from the source rows of its last retrieve,
// laid out again unless it is drawn inside a parent.
void RebuildFromSourceRows(LXInstance* instance, bool status) {
    if (instance == nullptr || instance->root == nullptr) return;
    if (status) instance->root->SetStatusText(kStatusReadingData);
    bool rebuilt = RecalculateCrosstabFromSnapshot(instance);
    if (status && !rebuilt) instance->root->SetStatusText(kStatusReady);
    if (rebuilt && !instance->Flag3(lxFlag3NestedInstance)) {
        CurrentReportWorkers().ComputeRowLayout(instance, true);
        RelayoutReport(instance);
    }
}

}  // namespace

void LXCrosstabLX::Regenerate() {
    // A kept base table made current: its rows, when it holds any, are the
    // source the crosstab is made from again; else the source rows of the
    // last retrieve are, with the crosstab's own table current.
    TableData* own = CrosstabRegenerationTarget(instance);
    TableData* current = instance != nullptr ? instance->tableData : nullptr;
    if (own != nullptr && current != own) {
        if (current != nullptr && GetRowCount(current, bufferPrimary) > 0) {
            SetStatusText(kStatusReadingData);
            Calculate(reinterpret_cast<intptr_t>(own));
            if (!instance->Flag3(lxFlag3NestedInstance)) {
                CurrentReportWorkers().ComputeRowLayout(instance, true);
                RelayoutReport(instance);
            }
            return;
        }
        instance->tableData = own;
    }
    RebuildFromSourceRows(instance, true);
}

void LXCrosstabLX::BuildFromBuffer() {
    RebuildFromSourceRows(instance, false);
}
int LXCrosstabLX::ExpandValueExpr(intptr_t, intptr_t) {
    return 0;
}
void LXCrosstabLX::SaveAsData(intptr_t, intptr_t) {}
int LXCrosstabLX::GetSourceColumns() {
    return 0;
}
void LXCrosstabLX::ModifyCrosstabGob(intptr_t, intptr_t, intptr_t) {}
