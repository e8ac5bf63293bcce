/*
 * Changes the tab sequence of columns and keeps some columns out of tabbing while remembering the
 * number declared for them. A held column has colNoTabStop as its tabSequence and its number in
 * the declaredTabSequence of its run-time record, where 0 means nothing is held. The functions
 * that hold or return a column do not sort the tab list; SetObjectTabOrder does, and then adjusts
 * the current column inside RunDataEntry.
 */
#include "data/tab_order.h"

#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/current_item.h"
#include "data/entry.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "objects/column.h"
#include "objects/gob_runtime.h"

namespace {

// Creation style of a report made as the child of another report.
constexpr uint32_t kCreateChildReport = 0x10;

// Both 0 and colNoTabStop mean that the column is not a stop.
bool IsTabStop(const ColumnDefinition* c) {
    return c->tabSequence != 0 && c->tabSequence != colNoTabStop;
}

// The first tab stop of the sorted tab list, or null.
const ColumnDefinition* FirstTabStop(const TableData* table) {
    // The first match is the lowest stop only while the list is sorted, so SortTabOrder has to run
    // after a sequence changes.
    for (int16_t i = 0; table->tabObjects != nullptr && i < table->tabObjectCount; ++i) {
        const GobDefinition* g = table->tabObjects[i];
        if (g != nullptr && g->kind == gobColumn && IsTabStop(static_cast<const ColumnDefinition*>(g)))
            return static_cast<const ColumnDefinition*>(g);
    }
    return nullptr;
}

int32_t RowCount(const TableData* table) {
    return table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
}

}  // namespace

// One condition is enough: a column outside the detail band, a label report, a child report or a
// nested one. Objects other than columns give false.
bool OutsideRunTimeTabOrder(const LXInstance* instance, const GobDefinition* object) {
    if (instance == nullptr || object == nullptr || object->kind != gobColumn) return false;
    return object->band != instance->detailBand || instance->presentationStyle == lxStyleLabel ||
           (instance->creationStyle & kCreateChildReport) != 0 ||
           (instance->flags3 & (lxFlag3NestedInstance | lxFlag3NestedReport)) != 0;
}

void HoldOutOfTabOrder(LXInstance* instance, ColumnDefinition* column) {
    // The second test keeps a repeated call from overwriting the saved number with colNoTabStop.
    if (column == nullptr || column->tabSequence == colNoTabStop) return;
    GobRuntime* runtime = EnsureObjectRuntime(instance, column);
    // Without its run-time record the declared order could not be kept:
    // the column stays as it is rather than lose it.
    if (runtime == nullptr) return;
    runtime->declaredTabSequence = column->tabSequence;
    column->tabSequence = colNoTabStop;
}

// Looks through the hold: a column declared as 30 and held has colNoTabStop in its live field, yet
// 30 is returned.
int16_t DeclaredTabSequence(const ColumnDefinition* column) {
    if (column == nullptr) return colNoTabStop;
    const auto* runtime = static_cast<const GobRuntime*>(column->runtime);
    if (column->tabSequence == colNoTabStop && runtime != nullptr && runtime->declaredTabSequence != 0)
        return runtime->declaredTabSequence;
    return column->tabSequence;
}

void ReturnToTabOrder(ColumnDefinition* column) {
    auto* runtime = column != nullptr ? static_cast<GobRuntime*>(column->runtime) : nullptr;
    if (runtime == nullptr || runtime->declaredTabSequence == 0) return;
    // A number set on the column since it was held wins over the saved one; the saved one is
    // cleared either way.
    if (column->tabSequence == colNoTabStop) column->tabSequence = runtime->declaredTabSequence;
    runtime->declaredTabSequence = 0;
}

// False means that nothing was changed, because the column is not one kept outside the run-time
// order.
bool DeclareHeldTabSequence(LXInstance* instance, ColumnDefinition* column, int16_t sequence) {
    if (!OutsideRunTimeTabOrder(instance, column)) return false;
    if (sequence == colNoTabStop) {
        // The saved number has to go too, or ReturnToTabOrder would bring the old stop back.
        if (auto* runtime = static_cast<GobRuntime*>(column->runtime)) runtime->declaredTabSequence = 0;
        column->tabSequence = colNoTabStop;
        return true;
    }
    // The number is written to the live field first because HoldOutOfTabOrder takes it from there.
    column->tabSequence = sequence;
    HoldOutOfTabOrder(instance, column);
    return true;
}

// Gives the previous order, with 0 for no tab stop, or a negative code. A null object stands for
// the column's own object in the table.
int SetObjectTabOrder(LXInstance* instance, int32_t column, int32_t order, GobDefinition* object) {
    if (instance == nullptr || order < 0 || instance->Flag3(lxFlag3NestedInstance)) return lxBadInstance;
    TableData* table = instance->tableData;
    if (instance->presentationStyle == lxStyleCrosstab || table == nullptr || column < 1 ||
        column >= table->slotCount) {
        return lxBadColumn;
    }
    if (object == nullptr) object = table->columns[column].object;
    if (object == nullptr) return -1;
    if (object->kind != gobColumn || object->band != instance->detailBand) return lxBadColumn;
    auto* target = static_cast<ColumnDefinition*>(object);
    // Order 0 and values from colNoTabStop upwards both mean no stop, so only smaller numbers
    // reach the cast to int16_t.
    int16_t wanted = order == 0 || order >= colNoTabStop ? colNoTabStop : int16_t(order);
    int16_t old = target->tabSequence;
    int previous = old == colNoTabStop ? 0 : old;
    // Both states are taken before the sequence changes, as the steps below depend on where the
    // entry stood beforehand.
    bool wasCurrent = GetCurrentColumnObject(instance) == target;
    bool hadCurrent = GetCurrentColumnObject(instance) != nullptr;
    if (wanted != old) {
        target->tabSequence = wanted;
        SortTabOrder(instance);
    }
    int rc = RunDataEntry(instance, EntryOptions(), [&](LXInstance*) {
        const ColumnDefinition* first = FirstTabStop(table);
        // The table counts rows from 0 and SetRowColumn from 1: current row 4 becomes 5, and no
        // current row becomes 1.
        int32_t row = table->currentRow >= 0 ? table->currentRow + 1 : 1;
        // The current column has just lost its stop, so entry moves to the first remaining one in
        // the same row.
        if (wasCurrent && !IsTabStop(target)) {
            if (first != nullptr) {
                SetRowColumn(instance, row, first->column);
                VerifyInstanceAlive(instance);
            }
            // With no stop left, or when the move did not take place, the current column is
            // cleared so that it does not stay on a column without a stop.
            if (first == nullptr || GetCurrentColumnObject(instance) == target) table->currentColumn = 0;
            CurrentReportWorkers().ShowEditControl(instance);
        } else if (!hadCurrent && first != nullptr && RowCount(table) > 0) {
            // A report that had no current column gets one as soon as it has both a stop and a
            // row.
            SetRowColumn(instance, row, first->column);
            VerifyInstanceAlive(instance);
            CurrentReportWorkers().ShowEditControl(instance);
        }
        return 0;
    });
    // A failure in data entry gives -1, but the new sequence and the sorted list stay in place.
    return rc < 0 ? -1 : previous;
}

int SetTabOrder(LXInstance* instance, int32_t column, int32_t order) {
    return SetObjectTabOrder(instance, column, order, nullptr);
}
