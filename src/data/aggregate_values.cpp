// Aggregate value arrays and the recomputation entries of the report and
// page ranges.
#include "data/aggregate_values.h"

#include <cstring>

#include "data/buffer.h"
#include "data/table_data.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "expression/expr_aggregates.h"
#include "core/instance.h"
#include "platform/shr/pool.h"

namespace {

// Gives up what a filled slot owns and marks it empty. Strings and cumulative blocks are
// references to pool memory; numbers, dates and decimals lie in the union itself and need no
// release. The kind selects the union member, so it must still match the stored value when this
// runs.
void ReleaseSlot(LXInstance* instance, AggregateSlot* slot) {
    if (!slot->filled) return;
    if (slot->kind == aggResultString && slot->string != nullptr) ReleaseExprString(instance->pool, slot->string);
    // A cumulative block can have several holders: with references at 2 this release leaves 1 and
    // the block stays, and the next release frees it.
    if (slot->kind == aggResultCumulative && slot->cumulative != nullptr && --slot->cumulative->references <= 0)
        shPoolFree(instance->pool, slot->cumulative);
    slot->filled = 0;
}

// Printing overrides the redraw switch: with redraw off but printing on, the answer is false and
// the values are computed at once.
bool Deferred(const LXInstance* instance) {
    return instance->Flag2(lxFlag2RedrawOff) && !instance->Flag2(lxFlag2Printing);
}

bool ListEmpty(const AggregateList* list) { return list == nullptr || list->count == 0; }

}  // namespace

AggregateValues* ResizeAggregateValues(LXInstance* instance, AggregateValues* values, const AggregateList* list) {
    if (instance == nullptr) return values;
    uint16_t count = list != nullptr ? list->count : 0;
    // An array with other holders is not reused even when its count fits, because computing into
    // it would change the values they still read. A kept array retains its slots, so aggregates
    // that are not due keep their results.
    if (values != nullptr && values->count == count && values->references == 1) return values;
    // From here on the caller's old pointer has lost its reference, so the caller must store the
    // returned pointer in its place, null included.
    ReleaseAggregateValues(instance, values);
    if (count == 0) return nullptr;
    // Header and slots share one block, the slots directly behind the header where
    // AggregateValueSlots looks for them. Zeroed memory leaves filled at 0, so a slot reads as
    // null until it is computed.
    auto* made = static_cast<AggregateValues*>(
        shPoolAllocZero(instance->pool, sizeof(AggregateValues) + size_t(count) * sizeof(AggregateSlot)));
    if (made == nullptr) return nullptr;
    made->references = 1;
    made->count = count;
    return made;
}

void ReleaseAggregateValues(LXInstance* instance, AggregateValues* values) {
    // The count drops on each call, but only the last holder goes on to free the slots and the
    // block.
    if (instance == nullptr || values == nullptr || --values->references > 0) return;
    AggregateSlot* slots = AggregateValueSlots(values);
    for (uint16_t i = 0; i < values->count; ++i) ReleaseSlot(instance, &slots[i]);
    shPoolFree(instance->pool, values);
}

AggregateValues* RetainAggregateValues(AggregateValues* values) {
    if (values != nullptr) ++values->references;
    return values;
}

// Numbers, dates and decimals are answered as pointers into the array itself, so they last no
// longer than the array. A filled string slot can also answer null, for the null string.
const void* AggregateSlotValue(const AggregateValues* values, int16_t index) {
    if (values == nullptr || index < 0 || index >= values->count) return nullptr;
    const AggregateSlot& slot = AggregateValueSlots(values)[index];
    if (!slot.filled) return nullptr;
    switch (slot.kind) {
    case aggResultNumber: return &slot.number;
    case aggResultString: return slot.string;
    case aggResultDateTime: return &slot.dateTime;
    case aggResultDecimal: return &slot.decimal;
    case aggResultCumulative: return slot.cumulative;
    default: return nullptr;
    }
}

bool HasAggregates(const LXInstance* instance) {
    if (instance == nullptr) return false;
    const TableData* table = instance->tableData;
    return !ListEmpty(table != nullptr ? table->aggregates : nullptr) || !ListEmpty(instance->pageAggregates);
}

void RecalcReportAggregates(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || ListEmpty(table->aggregates)) return;
    table->aggregateValues = ResizeAggregateValues(instance, table->aggregateValues, table->aggregates);
    int32_t rows = table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
    EvalContext ctx{instance, table, 0};
    ComputeAggregateList(ctx, table->aggregates, table->aggregateValues, 0, rows);
}

namespace {

void ComputePageRange(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr || ListEmpty(instance->pageAggregates)) return;
    instance->pageValues = ResizeAggregateValues(instance, instance->pageValues, instance->pageAggregates);
    int32_t first = table->firstVisibleRow < 0 ? 0 : table->firstVisibleRow;
    // The last visible row is inclusive while the computed range excludes its end: rows 10 to 19
    // give first 10 and end 20. A negative last row gives end equal to first, an empty range.
    int32_t end = table->lastVisibleRow < 0 ? first : table->lastVisibleRow + 1;
    EvalContext ctx{instance, table, 0};
    ComputeAggregateList(ctx, instance->pageAggregates, instance->pageValues, first, end);
}

}  // namespace

void RecalcAggregates(LXInstance* instance) {
    if (!HasAggregates(instance)) return;
    if (Deferred(instance)) {
        instance->SetFlag2(lxFlag2AggregatesPending, true);
        return;
    }
    instance->SetFlag2(lxFlag2AggregatesPending, false);
    RecalcReportAggregates(instance);
}

// Leaves out the Deferred test, so the report values are brought up to date even while redraw is
// off.
void RecalcAggregatesNow(LXInstance* instance) {
    if (!HasAggregates(instance)) return;
    instance->SetFlag2(lxFlag2AggregatesPending, false);
    RecalcReportAggregates(instance);
}

void RecalcAllAggregates(LXInstance* instance) {
    if (!HasAggregates(instance)) return;
    if (Deferred(instance)) {
        instance->SetFlag2(lxFlag2AggregatesPending, true);
        return;
    }
    instance->SetFlag2(lxFlag2AggregatesPending, false);
    RecalcReportAggregates(instance);
    ComputePageRange(instance);
}

// Looks at the page list alone: a report with aggregates only in the table's list is neither
// computed nor marked pending here.
void RecalcPageAggregates(LXInstance* instance) {
    if (instance == nullptr || ListEmpty(instance->pageAggregates)) return;
    if (Deferred(instance)) {
        instance->SetFlag2(lxFlag2AggregatesPending, true);
        return;
    }
    instance->SetFlag2(lxFlag2AggregatesPending, false);
    ComputePageRange(instance);
}
