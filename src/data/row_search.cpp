/*
 * Scans a report's buffers for the host by expression, group break, missing value or row id. The
 * entries speak 1-based rows and turn them into 0-based buffer indexes, which leaves 0 for "not
 * found" and negative numbers for bad input. FindRow goes through SearchExpression, which keeps
 * one compiled expression and its text in the table data; ForgetFindExpression frees and clears
 * the two together. FindRequired uses its row and column arguments both as starting point and as
 * answer, and leans on ObjectForItem and RequiresValue to judge a null item.
 */
#include "data/row_search.h"

#include <algorithm>

#include "data/buffer.h"
#include "platform/shr/code_table_text.h"
#include "data/group_compute.h"
#include "data/item_edit.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "definition/object_aggregates.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "expression/match_pass.h"
#include "core/instance.h"
#include "objects/column.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

bool IsBufferCode(int buffer) {
    return buffer == bufferPrimary || buffer == bufferDelete || buffer == bufferFilter;
}

// The kept search expression for the text: the same text reuses it, a new
// one is compiled and replaces it. Null when the text does not compile,
// with the compiler's message and where the text went wrong in *why.
const ExprNode* SearchExpression(LXInstance* instance, TableData* table, const char16_t* text, std::u16string* why) {
    // The node returned belongs to the table data and is freed by the next search for another
    // text, so callers must not keep it.
    if (table->findExpression != nullptr && table->findText != nullptr && std::u16string_view(table->findText) == text) {
        return table->findExpression->tree != nullptr ? table->findExpression->tree : table->findExpression;
    }
    AttrExpr* compiled = CompileReportExpression(instance, text, opHolderBoolean, why);
    if (compiled == nullptr) return nullptr;
    // Aggregates get values over the rows held now, as for Describe's
    // evaluate; unregistered they would never be computed.
    RegisterRunTimeAggregates(instance, compiled);
    char16_t* copy = shPoolStrDup(instance->pool, text);
    if (copy == nullptr) {
        FreeExprTree(instance, compiled);
        return nullptr;
    }
    // The old search is dropped only now, after compiling and copying succeeded, so a text that
    // fails leaves the earlier one in place. The call also clears both fields and must therefore
    // come before they are set.
    ForgetFindExpression(instance);
    table->findExpression = compiled;
    table->findText = copy;
    return compiled->tree != nullptr ? compiled->tree : compiled;
}

// True when a null item of the column object needs a value: its edit
// style says so, or it is a check box or radio buttons whose choices hold
// no "null!".
bool RequiresValue(const ColumnDefinition* object, const ColumnDesc& column) {
    if (IsItemRequired(object)) return true;
    uint32_t style = EditStyleOf(object) & colStyleMask;
    if (style == colStyleCheckbox) {
        const auto* s = static_cast<const CheckboxSettings*>(object->styleSettings);
        if (s == nullptr) return true;
        for (const char16_t* text : {s->text, s->on, s->off, s->other}) {
            if (text != nullptr && std::u16string_view(text) == u"null!") return false;
        }
        return true;
    }
    if (style == colStyleRadioButtons) {
        if (column.values == nullptr) return true;
        for (const CodeTablePair& pair : ParseCodeTableText(column.values)) {
            // A choice is judged by its data, and by its display text only when it has no data: a
            // pair shown as "None" with data "null!" lets the item stay null.
            if ((pair.hasData ? pair.data : pair.display) == u"null!") return false;
        }
        return true;
    }
    return false;
}

// The column object of a column in a row: in a detail of several rows per
// record the tab object of that column on the row's line of the record.
const ColumnDefinition* ObjectForItem(LXInstance* instance, TableData* table, int column, int32_t row) {
    int32_t perRecord = instance->rowsPerDetail > 1 ? instance->rowsPerDetail : 1;
    if (perRecord > 1 && table->tabObjects != nullptr) {
        for (int16_t i = 0; i < table->tabObjectCount; ++i) {
            const GobDefinition* g = table->tabObjects[i];
            if (g == nullptr || g->kind != gobColumn) continue;
            const auto* c = static_cast<const ColumnDefinition*>(g);
            if (c->column == column && c->rowInDetail == row % perRecord) return c;
        }
    }
    const GobDefinition* g = table->columns[column].object;
    return g != nullptr && g->kind == gobColumn ? static_cast<const ColumnDefinition*>(g) : nullptr;
}

}  // namespace

void ForgetFindExpression(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return;
    if (table->findExpression != nullptr) FreeExprTree(instance, table->findExpression);
    if (table->findText != nullptr) shPoolFree(instance->pool, table->findText);
    table->findExpression = nullptr;
    table->findText = nullptr;
}

int32_t FindRow(LXInstance* instance, const char16_t* text, int32_t start, int32_t end, std::u16string* why) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || text == nullptr) return -5;
    const ExprNode* node = SearchExpression(instance, table, text, why);
    if (node == nullptr) return -5;
    int32_t count = GetRowCount(table, bufferPrimary);
    if (count <= 0) return 0;
    // With 10 rows, start 20 and end 5 become indexes 9 and 4, so the search runs backwards over
    // rows 10 to 5.
    int32_t from = std::clamp(start - 1, 0, count - 1);
    int32_t to = std::clamp(end - 1, 0, count - 1);
    int32_t step = to < from ? -1 : 1;
    MatchPass pass("find", text);
    for (int32_t i = from;; i += step) {
        EvalContext ctx{instance, table, i};
        // Only 1 is a match; a null result (-1) is passed over like false. The end test comes
        // after the row is tried and before the step, so the end row is included and i stays
        // within the rows in both directions.
        if (EvalExprBool(node, ctx) == 1) return i + 1;
        if (i == to) break;
    }
    return 0;
}

int32_t FindGroupChange(LXInstance* instance, int32_t start, int32_t level) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return -5;
    int32_t count = GetRowCount(table, bufferPrimary);
    int wanted = std::max(level - 1, 0);
    for (int32_t i = std::max(start - 1, 0); i < count; ++i) {
        const GroupBreakRecord* breaks = RowGroupBreaks(instance, i);
        if (breaks == nullptr || breaks->firstBegins == nullptr) continue;
        // Levels in the break records count from 0: a level of 2 gives wanted 1, which accepts a
        // firstBegins of level 0 or 1 and passes over 2. A level below 1 acts as 1.
        if (wanted >= breaks->firstBegins->level) return i + 1;
    }
    return 0;
}

int FindRequired(LXInstance* instance, int buffer, int32_t* row, int32_t* column, std::u16string* name,
                 bool modifiedOnly) {
    if (row == nullptr || column == nullptr || name == nullptr) return -5;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // Read before the outputs are zeroed, as both pass through the same arguments. Values below 1
    // start at the first row or column.
    int32_t fromRow = std::max(*row, 1);
    int fromColumn = std::max(*column, 1);
    *row = 0;
    *column = 0;
    name->clear();
    if (table == nullptr) return -5;
    // A column past the last moves on to the next row, so a host can continue by passing the found
    // column plus one: with slotCount 5, row 3 and column 5 become row 4 and column 1.
    if (fromColumn >= table->slotCount) {
        fromColumn = 1;
        ++fromRow;
    }
    // Query mode keeps criteria, not values: nothing is missing there.
    if (instance->Flag2(lxFlag2QueryMode)) return 0;
    if (buffer != bufferPrimary && buffer != bufferFilter) return 0;
    LXDataBuffer* rows = GetBuffer(table, buffer);
    if (rows == nullptr) return 0;
    TableData* owner = ItemOwnerTable(instance);
    // Only the first row begins at fromColumn; the loop step sets it back to 1, also after a row
    // skipped as unmodified.
    for (int32_t r = fromRow - 1; r < rows->rowCount; ++r, fromColumn = 1) {
        const ItemSlot* items = rows->rows[r];
        if (modifiedOnly && (RowHeaderOf(items)->status & rowStatusModified) == 0) continue;
        for (int c = fromColumn; c < table->slotCount; ++c) {
            const ColumnDesc& desc = owner->columns[c];
            if (items[c] != 0) continue;
            if (modifiedOnly && (desc.flags & colFlagUpdate) == 0) continue;
            const ColumnDefinition* object = ObjectForItem(instance, table, c, r);
            if (object == nullptr || !RequiresValue(object, desc)) continue;
            *row = r + 1;
            *column = c;
            if (object->name != nullptr) *name = object->name;
            return 0;
        }
    }
    return 0;
}

int32_t GetRowIdFromRow(LXInstance* instance, int32_t row, int buffer) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || !IsBufferCode(buffer)) return -5;
    LXDataBuffer* rows = GetBuffer(table, buffer);
    if (rows == nullptr || row < 1 || row > rows->rowCount) return -1;
    return RowHeaderOf(rows->rows[row - 1])->rowId;
}

int32_t GetRowFromRowId(LXInstance* instance, int32_t id, int buffer) {
    TableData* table = instance != nullptr ? ItemOwnerTable(instance) : nullptr;
    if (table == nullptr || !IsBufferCode(buffer)) return -5;
    if (id < 1 || id > table->lastRowId) return -1;
    LXDataBuffer* rows = GetBuffer(table, buffer);
    if (rows == nullptr) return 0;
    // Ids grow with the rows, so a high id is likelier near the end.
    if (id > table->lastRowId / 2) {
        // Either direction covers the whole buffer, so the choice changes only the speed. With
        // lastRowId 100, id 80 is looked for from the end and id 50 from the start.
        for (int32_t i = rows->rowCount - 1; i >= 0; --i) {
            if (RowHeaderOf(rows->rows[i])->rowId == id) return i + 1;
        }
    } else {
        for (int32_t i = 0; i < rows->rowCount; ++i) {
            if (RowHeaderOf(rows->rows[i])->rowId == id) return i + 1;
        }
    }
    return 0;
}
