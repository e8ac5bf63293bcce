#include "data/tab_order.h"

#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/current_item.h"
#include "data/entry.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "objects/column.h"

namespace {


bool IsTabStop(const ColumnDefinition* c) {
    return c->tabSequence != 0 && c->tabSequence != colNoTabStop;
}

// The first tab stop of the sorted tab list, or null.
const ColumnDefinition* FirstTabStop(const TableData* table) {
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
    int16_t wanted = order == 0 || order >= colNoTabStop ? colNoTabStop : int16_t(order);
    int16_t old = target->tabSequence;
    int previous = old == colNoTabStop ? 0 : old;
    bool wasCurrent = GetCurrentColumnObject(instance) == target;
    bool hadCurrent = GetCurrentColumnObject(instance) != nullptr;
    if (wanted != old) {
        target->tabSequence = wanted;
        SortTabOrder(instance);
    }
    int rc = RunDataEntry(instance, EntryOptions(), [&](LXInstance*) {
        const ColumnDefinition* first = FirstTabStop(table);
        int32_t row = table->currentRow >= 0 ? table->currentRow + 1 : 1;
        if (wasCurrent && !IsTabStop(target)) {
            if (first != nullptr) {
                SetRowColumn(instance, row, first->column);
                VerifyInstanceAlive(instance);
            }
            if (first == nullptr || GetCurrentColumnObject(instance) == target) table->currentColumn = 0;
            CurrentReportWorkers().ShowEditControl(instance);
        } else if (!hadCurrent && first != nullptr && RowCount(table) > 0) {
            SetRowColumn(instance, row, first->column);
            VerifyInstanceAlive(instance);
            CurrentReportWorkers().ShowEditControl(instance);
        }
        return 0;
    });
    return rc < 0 ? -1 : previous;
}

int SetTabOrder(LXInstance* instance, int32_t column, int32_t order) {
    return SetObjectTabOrder(instance, column, order, nullptr);
}
