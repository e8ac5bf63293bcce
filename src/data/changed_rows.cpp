/*
 * Answers which rows of a buffer carry change marks, or are selected in a view, without walking
 * the whole buffer at each question. The first question builds the set with a scan; from then on
 * reported rows are added to it. Places are taken as hints: a question first repairs those that no
 * longer match the buffers, then rereads each row's own status or selection flags, drops rows that
 * no longer qualify and returns sorted 0-based indexes.
 */
#include "data/changed_rows.h"

#include <algorithm>
#include <unordered_map>

#include "core/instance.h"
#include "data/table_data.h"

struct ChangedRowSet {
    // Where the row was last seen. Rows may move without telling the set, so the place is checked
    // against the buffer before use.
    struct Place {
        int buffer;
        int32_t index;
    };
    using Rows = std::unordered_map<ItemSlot*, Place>;
    Rows changed;
    Rows selected;
    // False: the rows were not all reported; the next question scans.
    bool changedComplete = false;
    bool selectedComplete = false;
};

namespace {

// Past this many reported rows the set is dropped and rebuilt by one scan
// at the next question (select-all and the like).
constexpr size_t kMostNoted = 1u << 16;

// Reports that show another's data keep their marks with the owner's rows.
TableData* KeeperOf(TableData* table) {
    if (table != nullptr && table->shareOwner != nullptr && table->shareOwner->tableData != nullptr)
        return table->shareOwner->tableData;
    return table;
}

// With make false a null result means that no question has been asked yet, so reports cost nothing
// until then; the first scan finds those rows anyway.
ChangedRowSet* SetOf(TableData* table, bool make) {
    TableData* keeper = KeeperOf(table);
    if (keeper == nullptr) return nullptr;
    if (keeper->changedRows == nullptr && make) keeper->changedRows = new ChangedRowSet();
    return keeper->changedRows;
}

// Compares pointers without reading the row, because a noted row's block may already be freed.
bool StillAt(TableData* table, ItemSlot* row, const ChangedRowSet::Place& place) {
    if (place.index < 0) return false;
    const LXDataBuffer* buffer = GetBuffer(table, place.buffer);
    return buffer != nullptr && place.index < buffer->rowCount && buffer->rows[place.index] == row;
}

// Finds the rows whose place is out of date by one pass over the row
// pointers of the buffers; rows found nowhere left the table.
void Relocate(TableData* table, ChangedRowSet::Rows* rows, int lastBuffer) {
    std::vector<ItemSlot*> stale;
    for (const auto& [row, place] : *rows)
        if (!StillAt(table, row, place)) stale.push_back(row);
    if (stale.empty()) return;
    std::sort(stale.begin(), stale.end());
    // Index -1 marks a row as not found yet; what still has it after the pass is erased.
    for (ItemSlot* row : stale) (*rows)[row].index = -1;
    ItemSlot* const low = stale.front();
    ItemSlot* const high = stale.back();
    for (int b = bufferPrimary; b <= lastBuffer; ++b) {
        const LXDataBuffer* buffer = GetBuffer(table, b);
        if (buffer == nullptr) continue;
        for (int32_t i = 0; i < buffer->rowCount; ++i) {
            ItemSlot* row = buffer->rows[i];
            // The address range check spares most rows the binary search. Example: a row noted at
            // index 5 that now sits at 4 is stale, is met at i = 4 and gets that index.
            if (row < low || row > high || !std::binary_search(stale.begin(), stale.end(), row)) continue;
            (*rows)[row] = ChangedRowSet::Place{b, i};
        }
    }
    for (ItemSlot* row : stale) {
        auto it = rows->find(row);
        if (it != rows->end() && it->second.index < 0) rows->erase(it);
    }
}

bool SelectedInSlot(const ItemSlot* row, int slot) {
    const RowHeader* h = RowHeaderOf(row);
    // geometryCount is negative while the row has no records, and the union then holds pendingY,
    // so this test must come before geometry is read.
    if (h->geometryCount <= slot || slot < 0) return false;
    const RowGeometry* g = h->geometry[slot];
    return g != nullptr && (g->flags & rowGeometrySelected) != 0;
}

bool SelectedInAnySlot(const ItemSlot* row) {
    const RowHeader* h = RowHeaderOf(row);
    for (int s = 0; s < h->geometryCount; ++s)
        if (SelectedInSlot(row, s)) return true;
    return false;
}

void ScanChanged(TableData* table, ChangedRowSet* set) {
    set->changed.clear();
    for (int b = bufferPrimary; b <= bufferFilter; ++b) {
        const LXDataBuffer* buffer = GetBuffer(table, b);
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i)
            if (RowHeaderOf(buffer->rows[i])->status & kRowChangeMarks) set->changed[buffer->rows[i]] = {b, i};
    }
    set->changedComplete = true;
}

// Reads the selection without giving rows a geometry they do not have. A
// selected row that was filtered out keeps its selection and is kept too.
void ScanSelected(TableData* table, ChangedRowSet* set) {
    set->selected.clear();
    for (int b = bufferPrimary; b <= bufferFilter; ++b) {
        const LXDataBuffer* buffer = GetBuffer(table, b);
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i)
            if (SelectedInAnySlot(buffer->rows[i])) set->selected[buffer->rows[i]] = {b, i};
    }
    set->selectedComplete = true;
}

void Note(ChangedRowSet::Rows* rows, bool* complete, ItemSlot* row, int buffer, int32_t index) {
    if (!*complete || row == nullptr) return;
    // At 65536 entries the next report, even of a row already held, empties the set; later reports
    // are ignored until a question scans again.
    if (rows->size() >= kMostNoted) {
        rows->clear();
        *complete = false;
        return;
    }
    (*rows)[row] = ChangedRowSet::Place{buffer, index};
}

}  // namespace

void NoteRowChanged(TableData* table, ItemSlot* row, int buffer, int32_t index) {
    if (ChangedRowSet* set = SetOf(table, false)) Note(&set->changed, &set->changedComplete, row, buffer, index);
}

void NoteRowSelected(TableData* table, ItemSlot* row, int32_t index) {
    if (ChangedRowSet* set = SetOf(table, false))
        Note(&set->selected, &set->selectedComplete, row, bufferPrimary, index);
}

void NoteRowsUntracked(TableData* table) {
    // A table that now shares another's data can still hold a set from before, so both are reset;
    // when the two are the same table, the second round changes nothing.
    for (TableData* t : {table, KeeperOf(table)}) {
        if (t == nullptr || t->changedRows == nullptr) continue;
        t->changedRows->changedComplete = false;
        t->changedRows->selectedComplete = false;
        t->changedRows->changed.clear();
        t->changedRows->selected.clear();
    }
}

void FreeChangedRows(TableData* table) {
    if (table == nullptr) return;
    // Frees the table's own set, not the keeper's, which belongs to the owner's table.
    delete table->changedRows;
    table->changedRows = nullptr;
}

std::vector<int32_t> RowsWithMarks(TableData* table, int buffer, uint16_t marks) {
    std::vector<int32_t> found;
    ChangedRowSet* set = SetOf(table, true);
    if (set == nullptr || GetBuffer(table, buffer) == nullptr) return found;
    // Either branch leaves just rows that are in a buffer now, which the loop below relies on when
    // it reads their headers.
    if (!set->changedComplete)
        ScanChanged(table, set);
    else
        Relocate(table, &set->changed, bufferFilter);
    for (auto it = set->changed.begin(); it != set->changed.end();) {
        const uint16_t status = RowHeaderOf(it->first)->status;
        if ((status & kRowChangeMarks) == 0) {
            // A row dropped here comes back through a new report or a full scan.
            it = set->changed.erase(it);
            continue;
        }
        if (it->second.buffer == buffer && (status & marks) != 0) found.push_back(it->second.index);
        ++it;
    }
    // The map has no useful order, so the indexes are sorted into row order.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<int32_t> SelectedRows(TableData* table, int slot) {
    std::vector<int32_t> found;
    ChangedRowSet* set = SetOf(table, true);
    if (set == nullptr || GetBuffer(table, bufferPrimary) == nullptr) return found;
    if (!set->selectedComplete)
        ScanSelected(table, set);
    else
        Relocate(table, &set->selected, bufferFilter);
    for (auto it = set->selected.begin(); it != set->selected.end();) {
        // The set serves all views: a row stays while any slot selects it, and the slot asked for
        // is tested separately below.
        if (!SelectedInAnySlot(it->first)) {
            it = set->selected.erase(it);
            continue;
        }
        if (it->second.buffer == bufferPrimary && SelectedInSlot(it->first, slot)) found.push_back(it->second.index);
        ++it;
    }
    std::sort(found.begin(), found.end());
    return found;
}
