#include "data/runtime.h"

#include "data/buffer.h"
#include "data/item_heap.h"
#include "data/item_store.h"
#include "data/retrieve.h"
#include "data/table_data.h"
#include "host/control_window.h"
#include "host/instance.h"
#include "host/instance_registry.h"
#include "host/recovery.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

constexpr int32_t kTimerCap = 60000;
constexpr UINT_PTR kReportTimer = 1;

// A report that showed another's data forgets the rows it mirrored (they
// belong to the owner) and keeps no link to it.
void DetachFromOwner(LXInstance* sharer) {
    TableData* table = sharer->tableData;
    LXDataBuffer* buffers[3] = {table->primaryBuffer, table->deleteBuffer, table->filterBuffer};
    for (LXDataBuffer* buffer : buffers) {
        if (buffer != nullptr) {
            buffer->Reset();
        }
    }
    table->shareOwner = nullptr;
}

}  // namespace

int RunWindowlessSetup(LXInstance* instance) {
    if (instance == nullptr || !HasInstanceSignature(instance)) {
        return 0;
    }
    TableData* table = instance->tableData;
    if (table != nullptr && table->runtimeReady != 0) {
        return 0;
    }
    instance->creationStyle |= lxCreateWindowless;
    if (table != nullptr) {
        table->instance = instance;
        if (table->geometrySlotCount == 0) {
            table->geometrySlotCount = 1;
        }
        if (!EnsureBuffers(instance)) {
            return 0;
        }
        if (table->filterExpression != nullptr && table->filterBuffer->filterExpression == nullptr) {
            table->filterBuffer->filterExpression = table->filterExpression;
        }
    }
    if (instance->recovery == nullptr) {
        instance->recovery = static_cast<LXRecoveryFrame*>(shPoolAllocZero(instance->pool, sizeof(LXRecoveryFrame)));
    }
    instance->charWidth = 16;
    instance->charHeight = 10;
    instance->pixelsPerInchX = 96;
    instance->screenPixelsPerInchX = 96;
    instance->pixelsPerInchY = 96;
    instance->screenPixelsPerInchY = 96;
    instance->eventMask1 = 0xFFFFFFFFu;
    instance->eventMask2 = 0xFFFFFFFFu;
    if (table != nullptr) {
        OpenTempItemStore(instance);
        LoadInitialRows(instance);
        table->runtimeReady = 1;
    }
    if (instance->timerWanted != 0) {
        if (instance->timerInterval == 0) {
            instance->timerInterval = kTimerCap;
        }
        if (instance->window != nullptr) {
            UINT interval = UINT(instance->timerInterval > kTimerCap ? kTimerCap : instance->timerInterval);
            if (SetTimer(instance->window, kReportTimer, interval, nullptr) != 0) {
                instance->timerRunning = 1;
            }
        }
    }
    return 1;
}

int32_t LoadInitialRows(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) {
        return 0;
    }
    // The inline data rows are set item by item from their texts by the typed
    // item access; until that exists the pending rows stay with the table.
    return GetRowCount(table, bufferPrimary);
}

void DestroyReportData(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr) {
        return;
    }
    TableData* table = instance->tableData;
    // Sharing ends first: no report may keep pointing at this one's data.
    if (LXInstance* owner = table->shareOwner) {
        if (IsLiveInstance(owner)) {
            RemoveSharer(owner->tableData, instance);
        }
        DetachFromOwner(instance);
    }
    if (table->sharers != nullptr) {
        for (int32_t i = 0; i < table->sharers->count; ++i) {
            LXInstance* sharer = table->sharers->items[i];
            if (IsLiveInstance(sharer) && sharer->tableData != nullptr && sharer->tableData->shareOwner == instance) {
                DetachFromOwner(sharer);
            }
        }
        FreeSharers(instance);
    }
    if (instance->timerRunning != 0 && instance->window != nullptr) {
        KillTimer(instance->window, kReportTimer);
        instance->timerRunning = 0;
    }
    // An open retrieve-as-needed statement and a connection the report
    // opened itself close with its data.
    ReleaseRetrieveState(instance);
    DestroyBuffers(instance);
    if (table->shareOwner == nullptr) {
        CloseTempItemStore(instance);
        ItemHeapDestroy(table->itemHeap);
        table->itemHeap = nullptr;
    }
    table->runtimeReady = 0;
}

void DestroyRuntime(LXInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    DestroyReportData(instance);
    instance->signature[0] = 'x';
    lxDestroyInstance(instance);
}
