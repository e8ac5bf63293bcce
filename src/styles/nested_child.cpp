/*
 * Lends one child instance to many parent rows by exchanging buffer pointers instead of copying
 * rows. A lookup goes from the parent row's geometry to a block of band slots, then to a list and
 * to the object's record. GetNestedInstance puts that record's arrays into the child and counts a
 * use; ReleaseNestedInstance, at the last use, stores the arrays back and empties the child. Each
 * successful activation therefore needs one release before another row can have the child. The
 * NestingLink in the child's nested context holds the use count, the active record and the parent,
 * which the depth and path functions follow upwards.
 */
#include "styles/nested_child.h"

#include "core/instance.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/changed_rows.h"
#include "data/crosstab_retrieve.h"
#include "data/db_context.h"
#include "data/nested_context.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/report_walk.h"
#include "objects/report_gob.h"
#include "platform/shr/pool.h"

namespace {

// The slot of a band kind in a row's nine list pointers.
int SlotOfBandCode(uint16_t code) {
    // No code leads to slot 7. An unknown code lands in the detail slot, so a caller has to rule
    // out foreign bands first, as NestedListForRow does.
    switch (code) {
    case nestedBandDetail: return 0;
    case nestedBandHeader: return 1;
    case nestedBandFooter: return 2;
    case nestedBandGroupHeader: return 3;
    case nestedBandGroupTrailer: return 4;
    case nestedBandForeground: return 5;
    case nestedBandBackground: return 6;
    case nestedBandSummary: return 8;
    default: return 0;
    }
}

// Hangs from the row geometry's presentation pointer and is indexed by SlotOfBandCode. It is
// allocated zeroed, so a null entry means that no list was made for that band kind yet.
struct RowNestedSlots {
    NestedChildList* lists[9];
};

// The zeroed block would name row 0, a real row, so both row fields are set to -1 for "none". The
// result is null when the pool has no room.
NestedReportContext* EnsureContext(LXInstance* instance) {
    if (instance->nestedContext == nullptr) {
        instance->nestedContext =
            static_cast<NestedReportContext*>(shPoolAllocZero(instance->pool, sizeof(NestedReportContext)));
        if (instance->nestedContext != nullptr) {
            instance->nestedContext->currentNestedRow = -1;
            instance->nestedContext->parentRow = -1;
        }
    }
    return instance->nestedContext;
}

// The child's three buffers, made when missing.
bool ChildBuffers(LXInstance* child, LXDataBuffer** primary, LXFilterBuffer** filter, LXDeleteBuffer** deleted) {
    // True promises three usable buffers, so callers use them without further checks. On false the
    // out pointers may be unset or null.
    TableData* t = child->tableData;
    if (t == nullptr || !EnsureBuffers(child)) return false;
    if (t->filterBuffer == nullptr) t->filterBuffer = NewFilterBuffer(child, t);
    if (t->deleteBuffer == nullptr) t->deleteBuffer = NewDeleteBuffer(child, t);
    *primary = t->primaryBuffer;
    *filter = t->filterBuffer;
    *deleted = t->deleteBuffer;
    return *primary != nullptr && *filter != nullptr && *deleted != nullptr;
}

// Frees nothing: the row array must already be held by a record, otherwise its last pointer is
// lost here.
void Detach(LXDataBuffer* b) {
    b->rowCount = 0;
    b->capacity = 0;
    b->rows = nullptr;
}

}  // namespace

NestingLink* NestingLinkOf(const LXInstance* instance) {
    return instance != nullptr && instance->nestedContext != nullptr ? instance->nestedContext->link : nullptr;
}

// Repeated calls return the same link. A new one starts with row -1, because the zero from the
// allocation would mean the first parent row.
NestingLink* EnsureNestingLink(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    NestedReportContext* context = EnsureContext(instance);
    if (context == nullptr) return nullptr;
    if (context->link == nullptr) {
        context->link = static_cast<NestingLink*>(shPoolAllocZero(instance->pool, sizeof(NestingLink)));
        if (context->link != nullptr) context->link->row = -1;
    }
    return context->link;
}

// The link alone is not enough, since a root carries one too for its root-only fields. A true
// result also guarantees a link, which is why the loops up the parent chain use NestingLinkOf
// without a null check.
bool IsNestedChildReport(const LXInstance* instance) {
    return instance != nullptr && instance->Flag3(lxFlag3NestedInstance) && NestingLinkOf(instance) != nullptr;
}

LXInstance* NestedRootOf(LXInstance* instance) {
    if (!IsNestedChildReport(instance)) return instance;
    LXInstance* root = NestingLinkOf(instance)->root;
    return root != nullptr ? root : instance;
}

// Even with create the result can be null, when a check or an allocation fails. Slots that were
// made before the list's allocation failed stay on the row and serve the next request.
NestedChildList* NestedListForRow(LXInstance* parent, const BandDefinition* band, int32_t row, bool create) {
    if (parent == nullptr || parent->tableData == nullptr || band == nullptr) return nullptr;
    // A band of another report has no slot here (the band-kind code falls
    // back to the detail kind for it).
    if (NestedBandCode(parent, band) == nestedBandDetail && band != parent->detailBand) return nullptr;
    LXDataBuffer* primary = parent->tableData->primaryBuffer;
    if (primary == nullptr || row < 0 || row >= primary->rowCount || primary->rows == nullptr) return nullptr;
    RowGeometry* g = RowGeometryOf(primary->Row(row), 0);
    if (g == nullptr) return nullptr;
    auto* slots = static_cast<RowNestedSlots*>(g->presentation);
    if (slots == nullptr) {
        if (!create) return nullptr;
        slots = static_cast<RowNestedSlots*>(shPoolAllocZero(parent->pool, sizeof(RowNestedSlots)));
        if (slots == nullptr) return nullptr;
        g->presentation = slots;
    }
    // A reference to the slot itself, so the assignment below hangs the new list on the row. A
    // summary band, for example, uses lists[8].
    NestedChildList*& list = slots->lists[SlotOfBandCode(NestedBandCode(parent, band))];
    if (list == nullptr && create) {
        // The new list has count 0 and no entries, so record lookups still answer null until
        // entries are added.
        list = static_cast<NestedChildList*>(shPoolAllocZero(parent->pool, sizeof(NestedChildList)));
    }
    return list;
}

int GetCellState(LXInstance* parent, const BandDefinition* band, int32_t row, NestedChildList** out, bool create) {
    NestedChildList* list = NestedListForRow(parent, band, row, create);
    if (out != nullptr) *out = list;
    return list != nullptr ? 1 : 0;
}

void InvalidateBandObjects(LXInstance* parent) {
    if (parent == nullptr || parent->detailBand == nullptr || parent->tableData == nullptr) return;
    LXDataBuffer* primary = parent->tableData->primaryBuffer;
    if (primary == nullptr || primary->rows == nullptr) return;
    for (GobDefinition* g = parent->detailBand->firstGob; g != nullptr; g = g->next) {
        // The cast below is valid only for report objects, so the kind has to be tested first.
        if (g->kind != gobReport) continue;
        auto* object = static_cast<ReportGobDefinition*>(g);
        // Only rows whose state exists already: nothing is made here.
        for (int32_t row = 0; row < primary->rowCount; ++row) {
            NestedChildRecord* record = NestedRecordOf(parent, object, row);
            if (record != nullptr) record->flags |= nestedRecordRemeasure;
        }
    }
}

namespace {

// Wraps the pointer because the walk hands its callback a plain void*, to which a const pointer
// does not convert.
struct ReleasedTransaction {
    const void* record;
};

// Called for one object at a time; the cast relies on ForgetNestedTransaction asking the walk for
// gobReport objects only.
int ForgetInChildren(LXInstance* parent, GobDefinition* g, void* value) {
    const void* record = static_cast<ReleasedTransaction*>(value)->record;
    auto* object = static_cast<ReportGobDefinition*>(g);
    const int32_t rows = GetRowCount(parent->tableData, bufferPrimary);
    for (int32_t row = 0; row < rows; ++row) {
        NestedChildRecord* nested = NestedRecordOf(parent, object, row);
        LXInstance* child = nested != nullptr ? nested->child : nullptr;
        DbRunState* state = child != nullptr && child->tableData != nullptr ? DbRunStateOf(child) : nullptr;
        // Only a child whose own run state holds this very record is changed; a child on another
        // transaction keeps it.
        if (state != nullptr && state->transaction == record) SetTransObject(child, nullptr);
    }
    return 0;
}

}  // namespace

void ForgetNestedTransaction(LXInstance* parent, const void* transaction) {
    if (parent == nullptr || transaction == nullptr || parent->tableData == nullptr) return;
    ReleasedTransaction released{transaction};
    ForEachBandObject(parent, &released, ForgetInChildren, gobReport);
}

// The list may be shorter than the band's number of objects: index0 2 needs a count of at least 3.
// An entry within the count is returned as it is, so it may be null.
NestedChildRecord* GetNestedChildForRow(LXInstance* parent, int index0, int32_t row, const BandDefinition* band) {
    NestedChildList* list = NestedListForRow(parent, band, row, false);
    if (list == nullptr || index0 < 0 || list->count < index0 + 1) return nullptr;
    return list->entries[index0];
}

// Object indexes start at 1. An index of 0 becomes -1, which the lookup refuses.
NestedChildRecord* NestedRecordOf(LXInstance* parent, const ReportGobDefinition* object, int32_t row) {
    if (object == nullptr) return nullptr;
    return GetNestedChildForRow(parent, int(object->objectIndex) - 1, row, object->band);
}

// The first use swaps the row's data in; further uses for the same row only raise the count. Every
// non-null result must be matched by one ReleaseNestedInstance. The last parameter is not used.
LXInstance* GetNestedInstance(LXInstance* parent, int index0, int32_t row, const BandDefinition* band,
                              ReportGobDefinition*) {
    if (parent == nullptr || row < 0) return nullptr;
    NestedChildRecord* record = GetNestedChildForRow(parent, index0, row, band);
    if (record == nullptr || record->child == nullptr) return nullptr;
    LXInstance* child = record->child;
    NestingLink* link = NestingLinkOf(child);
    if (link == nullptr) return nullptr;
    // With row 4 active at count 1, a second request for row 4 makes it 2, while one for row 5
    // gets null and leaves row 4's data in place.
    if (link->useCount != 0) {
        // Busy for another row: nothing changes.
        if (link->row != row || link->active != record) return nullptr;
        ++link->useCount;
        return child;
    }
    // When the child's own buffers are live, they already hold the rows being worked on. Loading
    // the record would overwrite them, so only the link is updated.
    if ((link->flags & nestingBuffersLive) == 0) {
        LXDataBuffer* primary = nullptr;
        LXFilterBuffer* filter = nullptr;
        LXDeleteBuffer* deleted = nullptr;
        if (!ChildBuffers(child, &primary, &filter, &deleted)) return nullptr;
        // Only counts and pointers move, so record and child name the same arrays while the child
        // is active. If the child reallocates one, the record's pointer is out of date until the
        // release stores the new one.
        primary->rowCount = record->primaryCount;
        primary->capacity = record->primaryCapacity;
        primary->rows = record->primaryRows;
        filter->rowCount = record->filterCount;
        filter->capacity = record->filterCapacity;
        filter->rows = record->filterRows;
        deleted->rowCount = record->deleteCount;
        deleted->capacity = record->deleteCapacity;
        deleted->rows = record->deleteRows;
        if (DbRunState* state = DbRunStateOf(child)) state->boundArgs = record->retrievalArgs;
        // A crosstab child's source rows are the row's own too.
        if (child->presentationStyle == lxStyleCrosstab) UnparkCrosstabSnapshot(child, record);
        // Starts at the first row, or at -1 when this parent row has no child rows.
        child->tableData->currentRow = record->primaryCount > 0 ? 0 : -1;
        // Which rows carry changes is the row's own too: the child looks at
        // them again when asked.
        NoteRowsUntracked(child->tableData);
        // The totals are the row's own.
        RecalcAggregatesNow(child);
    }
    link->row = row;
    child->nestedContext->parentRow = row;
    // The release stores the buffers into this record, so it must stay set until the last use
    // ends.
    link->active = record;
    link->height = record->height;
    link->x = record->x;
    link->y = record->y;
    link->previewY = record->previewY;
    link->bandCode = record->bandCode;
    ++link->useCount;
    return child;
}

LXInstance* ActivateNestedChild(LXInstance* parent, ReportGobDefinition* object, int32_t row) {
    if (object == nullptr) return nullptr;
    return GetNestedInstance(parent, int(object->objectIndex) - 1, row, object->band, object);
}

namespace {

// The child's current buffers into the record (the arrays may have moved
// while the child was active).
void StoreIntoRecord(LXInstance* child, NestedChildRecord* record) {
    // A null record or a missing buffer leaves everything as it was.
    LXDataBuffer* primary = nullptr;
    LXFilterBuffer* filter = nullptr;
    LXDeleteBuffer* deleted = nullptr;
    if (record == nullptr || !ChildBuffers(child, &primary, &filter, &deleted)) return;
    // Capacity travels with count and pointer, since all three describe the same array and may
    // have changed together.
    record->primaryCount = primary->rowCount;
    record->primaryCapacity = primary->capacity;
    record->primaryRows = primary->rows;
    record->filterCount = filter->rowCount;
    record->filterCapacity = filter->capacity;
    record->filterRows = filter->rows;
    record->deleteCount = deleted->rowCount;
    record->deleteCapacity = deleted->capacity;
    record->deleteRows = deleted->rows;
    if (DbRunState* state = DbRunStateOf(child)) record->retrievalArgs = state->boundArgs;
}

// Every buffer of the child forgets its rows (they belong to the records);
// the filter buffer too, whether or not it holds a filter, so that no row
// of one parent row is ever shown or freed for another.
void DetachChildBuffers(LXInstance* child) {
    LXDataBuffer* primary = nullptr;
    LXFilterBuffer* filter = nullptr;
    LXDeleteBuffer* deleted = nullptr;
    if (!ChildBuffers(child, &primary, &filter, &deleted)) return;
    Detach(primary);
    Detach(filter);
    Detach(deleted);
    // The arguments belong to the record as well; left here, they would pass for the next row's.
    if (DbRunState* state = DbRunStateOf(child)) state->boundArgs = nullptr;
    child->tableData->currentRow = -1;
    NoteRowsUntracked(child->tableData);
}

}  // namespace

// A call without a held use does nothing. Otherwise only the step from 1 to 0 gives the data back:
// from 2 to 1 the child stays active for its row.
void ReleaseNestedInstance(LXInstance* child) {
    NestingLink* link = NestingLinkOf(child);
    if (link == nullptr || link->useCount == 0) return;
    if (--link->useCount != 0) return;
    if ((link->flags & nestingBuffersLive) == 0) {
        // Storing must come before detaching, or the record would receive the emptied buffers and
        // the rows would be lost.
        StoreIntoRecord(child, link->active);
        if (child->presentationStyle == lxStyleCrosstab) ParkCrosstabSnapshot(child, link->active);
        DetachChildBuffers(child);
    } else if (child->nestedContext != nullptr) {
        child->nestedContext->currentNestedRow = -1;
    }
    // Only the active record is cleared. link->row keeps the last row, which
    // BuildNestedInstancePath still reads after the release.
    link->active = nullptr;
}

// Does the storing half of a release for a record the caller chooses; neither the use count nor
// the link's active record is consulted or changed.
void CaptureNestedRecord(LXInstance* child, NestedChildRecord* record) {
    StoreIntoRecord(child, record);
    if (child->presentationStyle == lxStyleCrosstab) ParkCrosstabSnapshot(child, record);
    DetachChildBuffers(child);
}

// Stores without detaching, so the child goes on using its buffers and the record points to the
// same arrays. Nothing happens for an instance without a parent, an object or a record in row 0.
void WriteBackNestedData(LXInstance* child) {
    NestingLink* link = NestingLinkOf(child);
    if (link == nullptr || link->parent == nullptr || link->object == nullptr) return;
    NestedChildRecord* record = NestedRecordOf(link->parent, link->object, 0);
    if (record == nullptr) return;
    StoreIntoRecord(child, record);
}

// Without releaseOnEnd_ the use remains counted after this object is gone, and someone else has to
// release it.
LXNestedReport::~LXNestedReport() {
    if (child_ != nullptr && releaseOnEnd_) ReleaseNestedInstance(child_);
}

LXInstance* LXNestedReport::Activate(LXInstance* parent, int index0, int32_t row, const BandDefinition* band,
                                     ReportGobDefinition* object) {
    // The earlier use has to go first: a child still held for row 2 would refuse row 3.
    if (releaseOnEnd_) Release();
    LXInstance* child = GetNestedInstance(parent, index0, row, band, object);
    if (child != nullptr) {
        parent_ = parent;
        child_ = child;
        row_ = row;
    }
    return child;
}

// Works whatever releaseOnEnd_ says. Clearing child_ keeps the destructor from dropping a second
// use.
void LXNestedReport::Release() {
    if (child_ == nullptr) return;
    ReleaseNestedInstance(child_);
    child_ = nullptr;
}

// A grandchild with start 0 gives 2: itself and its parent each count once, and the root ends the
// loop. The limit of 10000 stops the walk should the parent links form a circle.
int GetNestingDepth(const LXInstance* instance, int start) {
    int depth = start;
    for (const LXInstance* in = instance; IsNestedChildReport(in) && depth < 10000;) {
        ++depth;
        in = NestingLinkOf(in)->parent;
    }
    return depth;
}

namespace {

// Widening char by char is enough because the number consists of digits only. Empty text gets no
// leading underscore.
std::u16string ExtendPath(const std::u16string& text, unsigned long n) {
    std::u16string number;
    for (char c : std::to_string(n)) number += char16_t(c);
    return text.empty() ? number : text + u"_" + number;
}

}  // namespace

// The numbers are object indexes, not rows. They are appended to the given text: "7" for a child
// of a root's object 3 gives "7_3". A link without an object adds 0.
std::u16string BuildNestedRowPath(const LXInstance* instance, const std::u16string& text) {
    std::u16string path = text;
    for (const LXInstance* in = instance; IsNestedChildReport(in); in = NestingLinkOf(in)->parent) {
        const NestingLink* link = NestingLinkOf(in);
        path = ExtendPath(path, link->object != nullptr ? link->object->objectIndex : 0);
    }
    return path;
}

std::u16string BuildNestedInstancePath(const LXInstance* instance, const std::u16string& text) {
    std::u16string path = text;
    for (const LXInstance* in = instance; IsNestedChildReport(in); in = NestingLinkOf(in)->parent) {
        // Rows are stored from 0 and shown from 1. A child that was never activated has row -1 and
        // shows as 0.
        path = ExtendPath(path, static_cast<unsigned long>(NestingLinkOf(in)->row + 1));
    }
    return path;
}

// Drops one use at each level, innermost first: a count of 2 becomes 1 and that child keeps its
// data. The link outlives the release, so the step to the parent still works.
void ReleaseNestingChain(LXInstance* instance) {
    for (LXInstance* in = instance; IsNestedChildReport(in); in = NestingLinkOf(in)->parent) {
        if (NestingLinkOf(in)->useCount != 0) ReleaseNestedInstance(in);
    }
}
