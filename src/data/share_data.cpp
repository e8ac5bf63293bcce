/*
 * Lets one report show another's rows without copying the row blocks, and undoes that again.
 * ShareData enters the secondary in the owner's sharer list, gives each row a geometry record in a
 * new slot, then copies the owner's counts and row arrays into the secondary's buffers;
 * DetachSharer reverses these steps. List place and slot go together: the view at list index i
 * uses slot i + 1, and slot 0 is not a secondary's. The copied buffers do not follow the owner by
 * themselves, so ResyncSharedViews or SyncSharedBuffers has to run after the owner's buffers
 * change.
 */
#include "data/share_data.h"

#include <cstring>
#include <initializer_list>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/item_store.h"
#include "data/row_delete.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_registry.h"

namespace {

// A count of 0 stands for a table without sharers, which still reserves slot 0. The first
// secondary therefore gets slot 1 and the count becomes 2.
int32_t SlotsOf(const TableData* table) { return table->geometrySlotCount > 0 ? table->geometrySlotCount : 1; }

// Gives every row of the owner's buffers a zeroed geometry record for the
// secondary's slot (the last one), with the secondary's detail height and
// y positions that follow one another in the primary buffer.
bool AddGeometrySlot(LXInstance* owner, LXInstance* secondary, int slot) {
    TableData* table = owner->tableData;
    // The record is followed by one intptr_t per group of the secondary; a negative group count is
    // taken as none.
    size_t groups = size_t(secondary->groupCount > 0 ? secondary->groupCount : 0);
    int32_t height = RowDetailHeightPixels(secondary);
    int32_t across = RowsAcrossOf(secondary);
    for (int code : {bufferPrimary, bufferDelete, bufferFilter}) {
        LXDataBuffer* buffer = GetBuffer(table, code);
        int32_t y = 0;
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i) {
            RowGeometry** geometry = EnsureRowGeometrySlots(buffer->rows[i], slot + 1);
            size_t bytes = sizeof(RowGeometry) + groups * sizeof(intptr_t);
            // The record is allocated through the owner although it describes the secondary,
            // because RemoveGeometrySlot later frees it through the owner.
            auto* g = static_cast<RowGeometry*>(NewItemValue(owner, bytes));
            // Rows already handled keep their new records on failure; ShareData then takes the
            // slot out again.
            if (geometry == nullptr || g == nullptr) return false;
            std::memset(static_cast<void*>(g), 0, bytes);
            g->groupSlotCount = uint16_t(groups);
            g->height = height;
            g->owner = secondary;
            // Only the first row of each line moves y on. With 3 rows across and a height of 20,
            // rows 0 to 2 get y 0 and rows 3 to 5 get y 20.
            if (code == bufferPrimary && i > 0 && i % across == 0) y += height;
            g->y = code == bufferPrimary ? y : 0;
            FreeItemValue(owner, geometry[slot]);
            geometry[slot] = g;
        }
    }
    return true;
}

// Takes a slot out of every row's geometry: its record is freed and the
// later slots move down.
void RemoveGeometrySlot(LXInstance* owner, int slot) {
    TableData* table = owner->tableData;
    for (int code : {bufferPrimary, bufferDelete, bufferFilter}) {
        LXDataBuffer* buffer = GetBuffer(table, code);
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i) {
            RowHeader* h = RowHeaderOf(buffer->rows[i]);
            // A negative count is a number of slots whose records do not exist yet, so it shrinks
            // towards zero: removing slot 1 turns -3 into -2.
            if (slot > 0 && h->geometryCount < 0 && slot < -h->geometryCount) ++h->geometryCount;  // none made yet
            // Slot 0 is never removed, and rows that do not reach the slot are skipped, which lets
            // this also clean up after a half-finished AddGeometrySlot.
            if (slot <= 0 || slot >= h->geometryCount) continue;
            FreeItemValue(owner, h->geometry[slot]);
            for (int v = slot; v + 1 < h->geometryCount; ++v) h->geometry[v] = h->geometry[v + 1];
            --h->geometryCount;
        }
    }
}

// Makes the view's buffer on first use, with the view as its instance; the result can be null,
// which the caller checks.
LXDataBuffer* ViewBuffer(LXInstance* view, int code) {
    TableData* own = view->tableData;
    switch (code) {
    case bufferPrimary:
        if (own->primaryBuffer == nullptr) own->primaryBuffer = NewPrimaryBuffer(view, own);
        return own->primaryBuffer;
    case bufferDelete:
        if (own->deleteBuffer == nullptr) own->deleteBuffer = NewDeleteBuffer(view, own);
        return own->deleteBuffer;
    default:
        if (own->filterBuffer == nullptr) own->filterBuffer = NewFilterBuffer(view, own);
        return own->filterBuffer;
    }
}

// The view's buffers take the source table's counts and row arrays; with
// keepPosition the view's current row stays where it was while the rows
// still reach it.
void MirrorBuffersIntoView(LXInstance* view, TableData* source, bool keepPosition = false) {
    for (int code : {bufferPrimary, bufferDelete, bufferFilter}) {
        LXDataBuffer* from = GetBuffer(source, code);
        // A missing delete or filter buffer leaves the view's own as it is, while a missing
        // primary buffer empties the view's.
        if (from == nullptr && code != bufferPrimary) continue;
        LXDataBuffer* to = ViewBuffer(view, code);
        if (to == nullptr) continue;
        if (from == nullptr) {
            to->Reset();
        } else {
            to->Assign(*from);
        }
    }
    // A reference, so the reset below writes to the table itself. If the rows shrink from 10 to 8,
    // a current row of 7 stays and one of 8 becomes -1.
    int32_t& current = view->tableData->currentRow;
    if (!keepPosition || current >= GetRowCount(view->tableData, bufferPrimary)) current = -1;
    RecalcAggregates(view);
}

// The list holds plain pointers, so liveness is tested before the table is read; the view must
// also name this owner in return.
bool IsViewOf(LXInstance* owner, LXInstance* view) {
    return IsLiveInstance(view) && view->tableData != nullptr && view->tableData->shareOwner == owner;
}

}  // namespace

void ResyncSharedViews(LXInstance* owner, bool keepPosition) {
    TableData* table = owner != nullptr ? owner->tableData : nullptr;
    if (table == nullptr || table->sharers == nullptr) return;
    for (int32_t i = 0; i < table->sharers->count; ++i) {
        LXInstance* view = table->sharers->items[i];
        if (IsViewOf(owner, view)) MirrorBuffersIntoView(view, table, keepPosition);
    }
}

void SyncSharedBuffers(LXInstance* owner) {
    ResyncSharedViews(owner, true);
}

bool HasSharers(const LXInstance* owner) {
    return owner != nullptr && owner->tableData != nullptr && owner->tableData->sharers != nullptr &&
           owner->tableData->sharers->count > 0;
}

void DetachSharer(LXInstance* owner, LXInstance* secondary) {
    TableData* table = owner != nullptr ? owner->tableData : nullptr;
    if (table == nullptr || table->sharers == nullptr) return;
    // Each inner call removes the first entry. The last one also frees the list, which is why the
    // list pointer is tested again on every round.
    if (owner == secondary) {
        while (table->sharers != nullptr && table->sharers->count > 0) DetachSharer(owner, table->sharers->items[0]);
        return;
    }
    SharerList* list = table->sharers;
    // The place must be found before RemoveSharer runs, since it gives the slot to take out of the
    // rows.
    int32_t at = -1;
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->items[i] == secondary) at = i;
    }
    if (at < 0) return;
    RemoveSharer(table, secondary);
    // A secondary that is no longer alive is not touched, but its geometry slot is still removed
    // below.
    if (IsLiveInstance(secondary) && secondary->tableData != nullptr) {
        TableData* own = secondary->tableData;
        // The row blocks remain the owner's, so the buffers are only reset and FreeAllRows is not
        // used here.
        for (LXDataBuffer* buffer : {static_cast<LXDataBuffer*>(own->primaryBuffer),
                                     static_cast<LXDataBuffer*>(own->deleteBuffer),
                                     static_cast<LXDataBuffer*>(own->filterBuffer)}) {
            if (buffer != nullptr) buffer->Reset();
        }
        own->currentRow = -1;
        own->geometrySlot = 0;
        own->shareOwner = nullptr;
        RecalcAggregates(secondary);
    }
    RemoveGeometrySlot(owner, at + 1);
    // The remaining views take the slots of their places in the list.
    table->geometrySlotCount = int16_t(1 + list->count);
    // Must match the shift done in RemoveGeometrySlot. When the first of three views leaves, slots
    // 2 and 3 become 1 and 2, and the slot count is 3.
    for (int32_t i = 0; i < list->count; ++i) {
        LXInstance* view = list->items[i];
        if (IsLiveInstance(view) && view->tableData != nullptr) view->tableData->geometrySlot = int16_t(i + 1);
    }
    if (list->count == 0) {
        FreeSharers(owner);
        table->geometrySlotCount = 0;
    }
}

// Handles both roles: first the report's own secondaries are let go, then the report leaves its
// owner if it has one.
int ShareDataOff(LXInstance* report) {
    TableData* table = report != nullptr ? report->tableData : nullptr;
    if (table == nullptr) return 0;
    if (table->sharers != nullptr) DetachSharer(report, report);
    if (table->shareOwner != nullptr) DetachSharer(table->shareOwner, report);
    return 0;
}

int ShareData(LXInstance* owner, LXInstance* secondary) {
    if (owner == nullptr || secondary == nullptr || owner == secondary || owner->tableData == nullptr ||
        secondary->tableData == nullptr) {
        return -5;
    }
    // Chains are flattened, so slots are handed out by one table only. If the secondary is itself
    // that topmost owner, the inner call refuses it with -5 and no cycle arises.
    if (LXInstance* top = owner->tableData->shareOwner) return ShareData(top, secondary);
    if (!SameColumnTypes(owner->tableData, secondary->tableData)) return -5;
    TableData* own = secondary->tableData;
    // A repeated request must not add a second list entry and slot.
    if (own->shareOwner == owner) return 0;
    // Detaching comes before the row check below; otherwise rows belonging to another owner could
    // reach FreeAllRows. A later -5 leaves the secondary detached from its former partners.
    if (own->shareOwner != nullptr) DetachSharer(own->shareOwner, secondary);
    if (own->sharers != nullptr) DetachSharer(secondary, secondary);
    if (!EnsureBuffers(owner)) return -5;
    if (GetRowCount(own, bufferPrimary) + GetRowCount(own, bufferDelete) + GetRowCount(own, bufferFilter) > 0) {
        FreeAllRows(secondary, 0);
    }
    TableData* table = owner->tableData;
    // Read before the count is raised: with two secondaries present the count is 3, so the new one
    // gets slot 3.
    int slot = SlotsOf(table);
    if (!AddSharer(owner, secondary)) return -5;
    if (!AddGeometrySlot(owner, secondary, slot)) {
        RemoveSharer(table, secondary);
        RemoveGeometrySlot(owner, slot);
        return -5;
    }
    // Both reports read the same row blocks, so the secondary takes over the owner's item store
    // mode.
    own->itemStoreMode = table->itemStoreMode;
    own->shareOwner = owner;
    own->geometrySlot = int16_t(slot);
    table->geometrySlotCount = int16_t(slot + 1);
    // Runs without keepPosition, so the secondary starts with no current row.
    MirrorBuffersIntoView(secondary, table);
    return 0;
}
