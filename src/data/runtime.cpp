#include "data/runtime.h"

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/crosstab_retrieve.h"
#include "data/query_mode.h"
#include "data/group_compute.h"
#include "data/data_services.h"
#include "data/db_context.h"
#include "data/default_formats.h"
#include "data/item_heap.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/nested_context.h"
#include "data/retrieve.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/band.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/instance_children.h"
#include "core/instance_registry.h"
#include "core/keyword.h"
#include "core/recovery.h"
#include "core/report_workers.h"
#include "definition/template_release.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "styles/nested_check.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

constexpr int32_t kTimerCap = 60000;
constexpr UINT_PTR kReportTimer = 1;

// Second state word (flags3): the system is of version 4 or later.
constexpr uint32_t kFlag3ModernSystem = 0x20;
// Creation style: the report is a child of another report; the selection
// follows the current row.
constexpr uint32_t kCreateChild = 0x10;
constexpr uint32_t kCreateSelectionFollows = 0x04;
// State word (flags2) bits that a fresh run time starts without.
constexpr uint32_t kFlag2StartCleared = 0x2000 | 0x100 | 0x8000 | 0x02000000;

void FreeInitialRows(LXInstance* instance, TableData* table) {
    for (int32_t r = 0; r < table->pendingRowCount; ++r) {
        auto** texts = static_cast<char16_t**>(table->pendingRows[r]);
        if (texts == nullptr) {
            continue;
        }
        for (int c = 1; c < table->slotCount; ++c) {
            if (texts[c] != nullptr) {
                shPoolFree(instance->pool, texts[c]);
            }
        }
        shPoolFree(instance->pool, texts);
    }
    if (table->pendingRows != nullptr) {
        shPoolFree(instance->pool, table->pendingRows);
    }
    table->pendingRows = nullptr;
    table->pendingRowCount = 0;
}

bool IsComputedColumn(const ColumnDesc& column) {
    return column.computeText != nullptr || column.compute != nullptr;
}

bool IsTabStop(const GobDefinition* r) {
    if (r == nullptr || r->kind != gobColumn) {
        return false;
    }
    int16_t tab = static_cast<const ColumnDefinition*>(r)->tabSequence;
    return tab != 0 && tab != colNoTabStop;
}

int CountTabStops(const BandDefinition* band) {
    int n = 0;
    for (const GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) {
        n += IsTabStop(r) ? 1 : 0;
    }
    return n;
}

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

// The window property through which a child report finds its owner window.
constexpr const char16_t* kOwnerProperty = u"lxprop";

// Sharing ends first: no report may keep pointing at this one's data.
void StopSharing(LXInstance* instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return;
    }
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
}

void KillReportTimers(LXInstance* instance) {
    HWND window = instance->window;
    if (instance->timerRunning != 0) {
        if (window != nullptr) {
            KillTimer(window, kReportTimer);
        }
        instance->timerRunning = 0;
    }
    if (instance->secondTimerId != 0) {
        if (window != nullptr) {
            KillTimer(window, instance->secondTimerId);
        }
        instance->secondTimerId = 0;
    }
}

// The open retrieve, the item store, the kept arguments and the rows.
void ReleaseTableRuntime(LXInstance* instance) {
    // A crosstab's source rows go with the report's data (a nested
    // crosstab's of every parent row).
    ReleaseAllCrosstabSnapshots(instance);
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return;
    }
    // An open retrieve-as-needed statement and a connection the report
    // opened itself close with its data.
    ReleaseRetrieveState(instance);
    // The rows kept aside by query mode and its criteria.
    ReleaseQueryMode(instance);
    // Blob items go with the rows below; OLE and ink items are released
    // here once OLE objects exist.
    if (table->itemStoreMode == 1) {
        CloseTempItemStore(instance);
    }
    if (table->dbRun != nullptr && !instance->Flag3(lxFlag3NestedInstance) && !HasSharers(table)) {
        FreeRetrievalArgs(instance, table->dbRun->boundArgs);
        table->dbRun->boundArgs = nullptr;
    }
    DestroyBuffers(instance, table->shareOwner == nullptr);
    if (table->shareOwner == nullptr) {
        CloseTempItemStore(instance);
        ItemHeapDestroy(table->itemHeap);
        table->itemHeap = nullptr;
    }
    table->runtimeReady = 0;
}

void DeleteKeptFile(LXInstance* instance, char16_t** name) {
    if (*name != nullptr) {
        DeleteTempFile(*name);
        shPoolFree(instance->pool, *name);
        *name = nullptr;
    }
}

// The cursors, bitmaps and files the instance keeps.
void ReleaseInstanceResources(LXInstance* instance) {
    if (instance->resizeCursor != nullptr) {
        DestroyCursor(instance->resizeCursor);
        instance->resizeCursor = nullptr;
    }
    if (instance->focusIndicatorKind == 2 && instance->focusIndicatorBitmap != nullptr) {
        DeleteObject(instance->focusIndicatorBitmap);
    }
    instance->focusIndicatorBitmap = nullptr;
    if (instance->focusIndicatorPicture != nullptr) {
        shPoolFree(instance->pool, instance->focusIndicatorPicture);
        instance->focusIndicatorPicture = nullptr;
    }
    DeleteKeptFile(instance, &instance->tempFileName);
    // A kept crosstab base holds its rows in a file of its own.
    Services().releaseCrosstabBase(instance);
    // The column edit records (drop-down child reports, edit masks, column
    // brushes, edit windows and popups) are released here once the column
    // editors keep them.
}

void InvalidateBandGeometry(LXBand* band) {
    for (LXGob* gob = band != nullptr ? band->firstGob : nullptr; gob != nullptr; gob = gob->next) {
        gob->InvalidateGeometry();
    }
}

void InvalidateAllGeometry(LXInstance* instance) {
    LXLorvantine* root = instance->root;
    if (root == nullptr) {
        return;
    }
    InvalidateBandGeometry(root->background);
    for (LXBand* band = root->firstHeader; band != nullptr; band = band->next) {
        InvalidateBandGeometry(band);
    }
    for (LXBand* band : {root->detail, root->summary, root->footer, root->foreground}) {
        InvalidateBandGeometry(band);
    }
    for (LXGroup* group = root->firstGroup; group != nullptr; group = group->next) {
        InvalidateBandGeometry(group->headerBand);
        InvalidateBandGeometry(group->trailerBand);
    }
}

}  // namespace

char16_t ReadDecimalSeparator() {
    char16_t buffer[257] = {};
    size_t n = shProfileRead(u"intl", u"sDecimal", u".", buffer, 257);
    return n > 0 && buffer[0] != 0 ? buffer[0] : u'.';
}

int RunWindowlessSetup(LXInstance* instance) {
    if (instance == nullptr || !HasInstanceSignature(instance)) {
        return 0;
    }
    TableData* table = instance->tableData;
    if (table != nullptr && table->runtimeReady != 0) {
        return 0;
    }
    if (instance->root != nullptr) {
        instance->root->CreateRuntimeObjects();
    }
    if (instance->hostContext != nullptr) {
        instance->hostWord = instance->hostContext->hostWord;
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
    // A report without a window offers no retrieval-criteria dialog.
    instance->SetFlag3(lxFlag3NoUserPrompts, true);
    instance->SetFlag3(kFlag3ModernSystem, true);
    instance->charWidth = 16;
    instance->charHeight = 10;
    instance->pixelsPerInchX = 96;
    instance->screenPixelsPerInchX = 96;
    instance->pixelsPerInchY = 96;
    instance->screenPixelsPerInchY = 96;
    if (instance->screenRenderer == nullptr) {
        instance->screenRenderer = Services().createScreenRenderer(instance);
    }
    instance->currentRenderer = instance->screenRenderer;
    instance->eventMask1 = 0xFFFFFFFFu;
    instance->eventMask2 = 0xFFFFFFFFu;
    instance->decimalSeparator = ReadDecimalSeparator();
    // The label style's layout: a block of labels per detail, shown as pages.
    if (instance->presentationStyle == lxStyleLabel) {
        CurrentReportWorkers().BuildLabelLayout(instance);
    }
    if (instance->Flag3(lxFlag3NestedReport) && instance->nestedContext == nullptr) {
        // A report with nested reports is always shown in print preview.
        instance->SetFlag2(lxFlag2PrintPreview, true);
        instance->nestedContext =
            static_cast<NestedReportContext*>(shPoolAllocZero(instance->pool, sizeof(NestedReportContext)));
    }
    if (instance->presentationStyle == lxStyleLabel && instance->Flag2(lxFlag2PrintPreview)) {
        CurrentReportWorkers().UpdatePrintMetrics(instance);
    }
    MakeDefaultDisplayFormats(instance);
    if ((instance->creationStyle & kCreateChild) != 0) {
        instance->creationStyle |= kCreateSelectionFollows;
    }
    // The root's run-time start: name hashes, current item, tab order.
    if (instance->root != nullptr) {
        instance->root->PrepareForUse();
    }
    // The child reports of the drop-down report columns (without windows).
    CurrentReportWorkers().MakeDropDownChildren(instance);
    // The nested reports it names, warned of now when they cannot be made.
    WarnOfUnmadeNestedReports(instance);
    if (table != nullptr) {
        OpenTempItemStore(instance);
        LoadInitialRows(instance);
        // The loaded rows are sorted and filtered as a retrieve's are.
        if (table->sort != nullptr) {
            SortPrimaryRows(instance, nullptr);
        }
        if (table->filterExpression != nullptr) {
            ApplyFilter(instance, 0, 0);
        }
        // The aggregates and groups of the loaded rows; the row layout and
        // the visible row range belong to the layout code.
        RecalcAggregates(instance);
        RecalcGroups(instance);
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
    instance->flags2 &= ~kFlag2StartCleared;
    return 1;
}

bool AddInitialRow(LXInstance* instance, const char16_t* const* texts, int count) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->slotCount < 1 || count < 0) {
        return false;
    }
    auto** row = static_cast<char16_t**>(shPoolAllocZero(instance->pool, size_t(table->slotCount) * sizeof(char16_t*)));
    if (row == nullptr) {
        return false;
    }
    bool ok = true;
    for (int c = 1; c < table->slotCount && c <= count && ok; ++c) {
        if (texts[c - 1] != nullptr) {
            row[c] = shPoolStrDup(instance->pool, texts[c - 1]);
            ok = row[c] != nullptr;
        }
    }
    // The list grows by doubling (16, 32, 64, ... entries), so that many
    // rows are added in linear time.
    int32_t rows = table->pendingRowCount;
    void* grown = table->pendingRows;
    if (ok && (grown == nullptr || (rows >= 16 && (rows & (rows - 1)) == 0))) {
        size_t bytes = size_t(rows < 16 ? 16 : 2 * rows) * sizeof(void*);
        grown = grown == nullptr ? shPoolAlloc(instance->pool, bytes)
                                 : shPoolRealloc(instance->pool, table->pendingRows, bytes);
    }
    if (!ok || grown == nullptr) {
        for (int c = 1; c < table->slotCount; ++c) {
            if (row[c] != nullptr) {
                shPoolFree(instance->pool, row[c]);
            }
        }
        shPoolFree(instance->pool, row);
        return false;
    }
    table->pendingRows = static_cast<void**>(grown);
    table->pendingRows[table->pendingRowCount++] = row;
    return true;
}

int32_t LoadInitialRows(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) {
        return 0;
    }
    if (table->pendingRowCount > 0 && table->pendingRows != nullptr) {
        if (table->primaryBuffer == nullptr) {
            table->primaryBuffer = NewPrimaryBuffer(instance, table);
        }
        LXDataBuffer* primary = table->primaryBuffer;
        // The rows go into memory: the item store is switched off meanwhile.
        TableData* owner = ItemOwnerTable(instance);
        int16_t mode = owner->itemStoreMode;
        owner->itemStoreMode = 0;
        for (int32_t r = 0; primary != nullptr && r < table->pendingRowCount; ++r) {
            auto** texts = static_cast<char16_t**>(table->pendingRows[r]);
            if (texts == nullptr) {
                continue;
            }
            int32_t row = primary->rowCount;
            bool stored = false;
            for (int c = 1; c < table->slotCount; ++c) {
                const ColumnDesc& column = table->columns[c];
                if (IsComputedColumn(column) || column.type == itemBlob) {
                    continue;
                }
                void* value = nullptr;
                NewItemFromText(instance, c, texts[c], &value);
                if (primary->PutItem(row, c, value) == 0) {
                    break;  // memory ran out: the row is not made
                }
                stored = true;
            }
            if (!stored && table->slotCount > 1) {
                primary->PutItem(row, 1, nullptr);
            }
        }
        owner->itemStoreMode = mode;
    }
    FreeInitialRows(instance, table);
    // Graph objects and open OLE objects refresh from the loaded rows once
    // the graph and OLE objects exist.
    return GetRowCount(table, bufferPrimary);
}

GobRuntime* EnsureObjectRuntime(LXInstance* instance, GobDefinition* object) {
    if (instance == nullptr || object == nullptr) {
        return nullptr;
    }
    if (object->runtime == nullptr) {
        object->runtime = shPoolAllocZero(instance->pool, sizeof(GobRuntime));
    }
    return static_cast<GobRuntime*>(object->runtime);
}

bool HasColumnObjects(const LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr) {
        return false;
    }
    const TableData* table = instance->tableData;
    if (table->tabObjects != nullptr) {
        // The column objects in tab order, once the list is built.
        for (int16_t i = 0; i < table->tabObjectCount; ++i) {
            if (IsTabStop(table->tabObjects[i])) {
                return true;
            }
        }
        return false;
    }
    int stops = 0;
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        stops += CountTabStops(b);
    }
    for (const BandDefinition* b : {instance->detailBand, instance->footerBand, instance->summaryBand,
                                    instance->backgroundBand, instance->foregroundBand}) {
        stops += CountTabStops(b);
    }
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        stops += CountTabStops(g->header) + CountTabStops(g->trailer);
    }
    return stops > 0;
}

void DestroyReportData(LXInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    StopSharing(instance);
    // The nested child reports of the rows end here (an OLE object active
    // in place would too, once OLE objects exist).
    if (NestedHooks().destroyAll != nullptr) NestedHooks().destroyAll(instance);
    KillReportTimers(instance);
    ReleaseTableRuntime(instance);
}

void DestroyRuntime(LXInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    DestroyReportData(instance);
    ReleaseInstanceResources(instance);
    // A nested child report window (or window-less nested child) and open
    // OLE objects end here once nested reports and OLE objects exist.
    if (instance->window != nullptr && IsWindow(instance->window)) {
        SetWindowLongPtrW(instance->window, 0, 0);
    }
    if ((instance->creationStyle & kCreateChild) != 0) {
        RemoveChildInstance(instance);
    }
    // From here on every copy of the pointer fails the validity check.
    instance->signature[0] = 'x';
    instance->nextChild = nullptr;
    // Children that outlive this report must not keep a link to it.
    ReleaseChildInstances(instance);
    // Cached fonts, pens and brushes, graph objects and layout regions are
    // released here once the painting code keeps them.
    InvalidateAllGeometry(instance);
    if ((instance->creationStyle & kCreateChild) != 0 && instance->window != nullptr && IsWindow(instance->window)) {
        RemovePropW(instance->window, kOwnerProperty);
    }
    // A library module loaded for the report is freed here once reports load
    // one.
    if (instance->screenRenderer != nullptr) {
        Services().destroyScreenRenderer(instance->screenRenderer);
    }
    instance->screenRenderer = nullptr;
    instance->currentRenderer = nullptr;
    if (instance->savedFile != nullptr) {
        Services().releaseSavedReport(instance->savedFile);
        instance->savedFile = nullptr;
    }
    ReleaseExportTemplates(instance);
    ReleaseImportTemplates(instance);
    Services().destroyInstance(instance);
}
