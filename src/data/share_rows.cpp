#include "data/share_rows.h"

#include <cstring>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_registry.h"

namespace {

// Points the sharer's buffer of a code at the owner's rows.
LXDataBuffer* MirrorBuffer(LXInstance* sharer, TableData* table, const LXDataBuffer* source, int code) {
    switch (code) {
    case bufferPrimary:
        if (table->primaryBuffer == nullptr) {
            table->primaryBuffer = NewPrimaryBuffer(sharer, table);
        }
        if (table->primaryBuffer != nullptr) {
            table->primaryBuffer->Assign(*source);
        }
        return table->primaryBuffer;
    case bufferDelete:
        if (table->deleteBuffer == nullptr) {
            table->deleteBuffer = NewDeleteBuffer(sharer, table);
        }
        if (table->deleteBuffer != nullptr) {
            table->deleteBuffer->Assign(*source);
        }
        return table->deleteBuffer;
    default:
        if (table->filterBuffer == nullptr) {
            table->filterBuffer = NewFilterBuffer(sharer, table);
        }
        if (table->filterBuffer != nullptr) {
            table->filterBuffer->Assign(*static_cast<const LXFilterBuffer*>(source));
        }
        return table->filterBuffer;
    }
}

// A zeroed geometry record of the sharer's view for a row of the owner.
RowGeometry* NewViewGeometry(LXInstance* owner, LXInstance* sharer) {
    size_t groups = size_t(sharer->groupCount > 0 ? sharer->groupCount : 0);
    size_t bytes = sizeof(RowGeometry) + groups * sizeof(intptr_t);
    auto* g = static_cast<RowGeometry*>(NewItemValue(owner, bytes));
    if (g == nullptr) {
        return nullptr;
    }
    std::memset(static_cast<void*>(g), 0, bytes);
    g->groupSlotCount = uint16_t(groups);
    g->height = RowDetailHeightPixels(sharer);
    g->owner = sharer;
    return g;
}

}  // namespace

void ShareNewRow(LXInstance* owner, int32_t row, int code) {
    if (owner == nullptr || owner->tableData == nullptr || code < bufferPrimary || code > bufferFilter) {
        return;
    }
    TableData* table = owner->tableData;
    if (SharerCount(table) == 0 || owner->Flag2(lxFlag2QueryModeSwitching)) {
        return;
    }
    LXDataBuffer* source = GetBuffer(table, code);
    if (source == nullptr || row < 0 || row >= source->rowCount) {
        return;
    }
    ItemSlot* block = source->rows[row];
    RowHeader* header = RowHeaderOf(block);
    for (int32_t i = 0; i < table->sharers->count; ++i) {
        LXInstance* sharer = table->sharers->items[i];
        if (!IsLiveInstance(sharer) || sharer->tableData == nullptr) {
            continue;
        }
        TableData* own = sharer->tableData;
        MirrorBuffer(sharer, own, source, code);
        int slot = own->geometrySlot;
        // The views of shared data lay out every row: the row gets its
        // geometry now. A row made before this view joined has no entry for
        // it.
        if (slot <= 0 || RowGeometryOf(block, 0) == nullptr || slot >= header->geometryCount) {
            continue;
        }
        RowGeometry* g = header->geometry[slot];
        if (g == nullptr) {
            g = NewViewGeometry(owner, sharer);
            if (g == nullptr) {
                continue;
            }
            header->geometry[slot] = g;
        }
        // Rows of one line of an n-up layout share a y; the next line
        // starts one detail height lower.
        g->y = 0;
        if (code == bufferPrimary && row > 0) {
            const RowGeometry* previous = RowGeometryOf(source->rows[row - 1], slot);
            int32_t y = previous != nullptr ? previous->y : 0;
            g->y = row % RowsAcrossOf(sharer) == 0 ? y + RowDetailHeightPixels(sharer) : y;
        }
    }
}
