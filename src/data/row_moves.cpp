/*
 * Moves, copies and discards ranges of rows by working on each buffer's array of row pointers.
 * Within one report a move only relinks the pointers; otherwise the rows are copied into the
 * target and the source rows are freed unless they are to be kept. Room is made before the arrays
 * are touched, and the rows in question are held aside while the arrays shift. Range operations
 * then correct the current row, renumber blob rows, recalculate aggregates when the primary buffer
 * changed, and resync the views that share the data. Bad arguments give -5.
 */
#include "data/row_moves.h"
#include "data/changed_rows.h"

#include <cstring>
#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/row_delete.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "core/instance.h"

namespace {

// Room for n more rows in a buffer's array.
bool MakeRoom(LXDataBuffer* buffer, int32_t n) {
    // The array is allocated on first use, so a buffer that has never held a row can still be a
    // target.
    if (buffer->rows == nullptr) buffer->AllocRowArray();
    if (buffer->rows == nullptr) return false;
    // The comparison is strict, so one slot stays free after the rows are in: capacity 101 with
    // 100 rows is not enough for one more.
    if (buffer->capacity - buffer->rowCount > n) return true;
    // At least 101 is asked for, even for one row, so that a series of single moves does not grow
    // the array each time.
    return buffer->Grow((n > 100 ? n : 100) + 1);
}

// Puts rows into a buffer at a 0-based index (room was made).
void InsertRows(LXDataBuffer* buffer, int32_t at, ItemSlot* const* rows, int32_t n) {
    // The tail shifts first, with memmove because the two ranges may overlap. With at equal to
    // rowCount nothing shifts and the rows are appended.
    std::memmove(buffer->rows + at + n, buffer->rows + at, size_t(buffer->rowCount - at) * sizeof(ItemSlot*));
    std::memcpy(buffer->rows + at, rows, size_t(n) * sizeof(ItemSlot*));
    buffer->rowCount += n;
}

// Takes rows [at, at + n) out of a buffer, closing the hole.
void RemoveRows(LXDataBuffer* buffer, int32_t at, int32_t n) {
    std::memmove(buffer->rows + at, buffer->rows + at + n,
                 size_t(buffer->rowCount - at - n) * sizeof(ItemSlot*));
    buffer->rowCount -= n;
    // The slots left over at the end are cleared so that no pointer to a row that moved or was
    // freed stays behind the count.
    std::memset(buffer->rows + buffer->rowCount, 0, size_t(n) * sizeof(ItemSlot*));
}

// Rows that change between the delete buffer and another gain or lose the
// deleted mark.
void MarkDeleted(TableData* table, ItemSlot* row, int from, int to) {
    // Moves between the primary and filter buffers leave the status alone.
    if (from == to || (from != bufferDelete && to != bufferDelete)) return;
    if (to == bufferDelete) {
        RowHeaderOf(row)->status |= rowStatusDeleted;
        // Only a row entering the delete buffer is noted as changed; one that leaves it just loses
        // the mark.
        NoteRowChanged(table, row);
    } else {
        RowHeaderOf(row)->status &= uint16_t(~rowStatusDeleted);
    }
    SetTableFlag(table, tableFlagRowsChanged, true);
}

// The current row after rows [first, first + n) (0-based) left the
// primary buffer.
int32_t CurrentRowAfterMoveOut(int32_t current, int32_t first, int32_t n) {
    // When rows 2 to 4 leave (first 2, n 3), current row 1 stays, 6 becomes 3, and 3, which left
    // itself, becomes 1, the row before the gap. If the gap starts at row 0 the result is 0, even
    // when no row is left.
    if (current < first) return current;
    if (current >= first + n) return current - n;
    return first > 0 ? first - 1 : 0;
}

// What a primary buffer's change leaves to do: aggregates, blob rows and
// the views that share the data.
void AfterPrimaryChange(LXInstance* instance) {
    TableData* table = instance->tableData;
    // Uses the buffer as it now stands, so call this only after the pointers and the count are
    // final.
    RenumberBlobRows(table, table->primaryBuffer);
    RecalcAggregates(instance);
    ResyncSharedViews(instance);
}

}  // namespace

// Relinks one row and updates its mark and the data generation, nothing more. The current row,
// aggregates, blob rows and shared views are not touched, so a caller that depends on them has to
// refresh them.
int MoveRowToBuffer(LXInstance* instance, int fromBuffer, int32_t index, int toBuffer) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || !EnsureBuffers(instance)) return -5;
    LXDataBuffer* from = GetBuffer(table, fromBuffer);
    LXDataBuffer* to = GetBuffer(table, toBuffer);
    if (from == nullptr || to == nullptr || index < 0 || index >= from->rowCount) return -5;
    if (from == to) return 0;
    // Room comes before removal: if it fails, the row is still in its old buffer.
    if (!MakeRoom(to, 1)) return -5;
    ItemSlot* row = from->rows[index];
    RemoveRows(from, index, 1);
    InsertRows(to, to->rowCount, &row, 1);
    MarkDeleted(table, row, fromBuffer, toBuffer);
    ++table->dataGeneration;
    return 0;
}

int16_t RowsCopyMove(LXInstance* source, int32_t start, int32_t end, int sourceBuffer, LXInstance* target,
                     int32_t before, int targetBuffer, int32_t flags) {
    if (flags == 0) flags = rowsMove;
    if (sourceBuffer < 0 || sourceBuffer > 2 || targetBuffer < 0 || targetBuffer > 2) return -5;
    if (source == nullptr || target == nullptr || source->tableData == nullptr || target->tableData == nullptr)
        return -5;
    // A report that shows another's data works on the owner's rows.
    if (source->tableData->shareOwner != nullptr) {
        LXInstance* owner = source->tableData->shareOwner;
        // When both sides were the same report, the owner replaces both, so the call still counts
        // as a move within one report.
        return RowsCopyMove(owner, start, end, sourceBuffer, target == source ? owner : target, before,
                            targetBuffer, flags);
    }
    if (target->tableData->shareOwner != nullptr) target = target->tableData->shareOwner;
    bool sameReport = source == target;
    if (!sameReport && !SameColumnTypes(source->tableData, target->tableData)) return -5;
    if (!EnsureBuffers(source) || !EnsureBuffers(target)) return -5;
    TableData* sTable = source->tableData;
    TableData* tTable = target->tableData;
    LXDataBuffer* from = GetBuffer(sTable, sourceBuffer);
    LXDataBuffer* to = GetBuffer(tTable, targetBuffer);
    // An end past the last row is cut back. For an empty buffer that makes it 0, which the next
    // test refuses.
    if (end > from->rowCount) end = from->rowCount;
    if (start < 1 || end < 1 || before < 1 || end < start) return -5;
    if (before > to->rowCount) before = to->rowCount + 1;
    const int32_t n = end - start + 1;
    // The range would land inside itself, so there is nothing to do.
    if (sameReport && from == to && start <= before && before <= end) return 0;
    if (!MakeRoom(to, n)) return -5;

    ++sTable->dataGeneration;
    if (!sameReport) ++tTable->dataGeneration;
    // A separate list of pointers is needed because closing the gap or inserting into the same
    // array overwrites these slots.
    std::vector<ItemSlot*> moving(from->rows + start - 1, from->rows + end);
    // Relinking needs one report and the move flag, and it wins when both flags are set. Between
    // two reports rowsMove copies the rows and then frees the source.
    bool relink = (flags & rowsMove) != 0 && sameReport;
    bool keepSource = !relink && (flags & rowsCopy) != 0;
    bool outOfPrimary = sourceBuffer == bufferPrimary && (relink || !keepSource);
    if (outOfPrimary) sTable->currentRow = CurrentRowAfterMoveOut(sTable->currentRow, start - 1, n);

    int32_t at = before - 1;
    if (relink) {
        RemoveRows(from, start - 1, n);
        // Moving rows 1 and 2 before row 5: at is 4, but once both are out, row 5 sits at index 2,
        // so they go in there.
        if (from == to && start - 1 < at) at -= n;  // the range was above the insertion point
        InsertRows(to, at, moving.data(), n);
        for (ItemSlot* row : moving) MarkDeleted(sTable, row, sourceBuffer, targetBuffer);
    } else {
        std::vector<ItemSlot*> copies;
        for (ItemSlot* row : moving) {
            ItemSlot* copy = AllocRowInBuffer(target, nullptr, 0);
            if (copy == nullptr) {
                // No copy has been linked into the target yet, so the ones made so far are freed
                // here.
                for (ItemSlot* made : copies) FreeRowCompletely(target, made);
                return -5;
            }
            CopyRowFromInstance(target, copy, source, row);
            RowHeaderOf(copy)->status = 0;
            // The copy starts with a clear status and is treated as coming from the primary
            // buffer, so it gets the deleted mark only when the target is the delete buffer.
            MarkDeleted(tTable, copy, bufferPrimary, targetBuffer);
            copies.push_back(copy);
        }
        // With start 4 and two copies inserted at index 0, the source range now begins at row 6;
        // the removal below needs the new place.
        if (from == to && start - 1 >= at) start += n;  // the range moves down past the copies
        InsertRows(to, at, copies.data(), n);
        if (!keepSource) {
            // Rows are freed while the array still points to them; the end index is inclusive.
            // Only then is the gap closed.
            FreeRows(source, from->rows, start - 1, start - 1 + n - 1);
            RemoveRows(from, start - 1, n);
        }
    }
    if (targetBuffer == bufferPrimary) {
        if (tTable->currentRow >= at && !relink) tTable->currentRow += n;
        AfterPrimaryChange(target);
    } else {
        RenumberBlobRows(tTable, to);
        ResyncSharedViews(target);
    }
    // Skipped when source and target are the same primary buffer, which has just been brought up
    // to date.
    if (outOfPrimary && !(sameReport && targetBuffer == bufferPrimary)) AfterPrimaryChange(source);
    if (!keepSource && from != to) RenumberBlobRows(sTable, from);
    return 0;
}

int16_t DiscardRowRange(LXInstance* instance, int32_t start, int32_t end, int buffer) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || buffer < 0 || buffer > 2) return -5;
    LXDataBuffer* rows = GetBuffer(table, buffer);
    if (rows == nullptr) return -5;
    if (end > rows->rowCount) end = rows->rowCount;
    // Also catches a start beyond the last row, because end was cut to the row count.
    if (start < 1 || end < 1 || end < start) return -5;
    const int32_t n = end - start + 1;
    ++table->dataGeneration;
    if (buffer == bufferPrimary) table->currentRow = CurrentRowAfterMoveOut(table->currentRow, start - 1, n);
    FreeRows(instance, rows->rows, start - 1, end - 1);
    RemoveRows(rows, start - 1, n);
    if (buffer == bufferPrimary) {
        // After the last rows go, the current row may point past the end. With no rows left it
        // becomes -1, and the next line keeps it at 0 or above while rows remain.
        if (table->currentRow >= rows->rowCount) table->currentRow = rows->rowCount - 1;
        if (table->currentRow < 0 && rows->rowCount > 0) table->currentRow = 0;
        AfterPrimaryChange(instance);
    } else {
        RenumberBlobRows(table, rows);
        ResyncSharedViews(instance);
    }
    return 0;
}
