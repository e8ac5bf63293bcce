/*
 * Swaps the table record of a live report for a newly parsed one, or adds one column to it, while
 * keeping the rows, query criteria and column objects that still fit. Both commands go the same
 * way round: rows are captured as texts, buffers are torn down, the record changes, and the rows
 * are loaded again through the instance's current table. Column numbers are what ties rows,
 * expressions and objects to the record, so a replacement first builds an old-to-new number map by
 * name and then compiles the dependent expressions again. Both return 0 on success and 1 on
 * refusal, and refuse a table that shares data in either direction.
 */
#include "definition/table_replace.h"

#include <optional>
#include <string>
#include <vector>

#include "data/aggregate_values.h"
#include "data/row_search.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/query_mode.h"
#include "data/group_compute.h"
#include "data/row_delete.h"
#include "data/runtime.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/band.h"
#include "definition/column_dependencies.h"
#include "definition/data_element.h"
#include "definition/elements.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "definition/modify_create.h"
#include "definition/modify_state.h"
#include "definition/object.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_register.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Every graphic object of the report, in band order.
std::vector<LXGob*> AllGobs(const LXLorvantine* root) {
    // The result is a snapshot of pointers. Once an object has been destroyed the list is stale
    // and must be taken again, as RecompileOverTable does before it registers the objects. A
    // missing band adds nothing.
    std::vector<LXGob*> out;
    auto add = [&out](const LXBand* band) {
        for (LXGob* g = band != nullptr ? band->firstGob : nullptr; g != nullptr; g = g->next) out.push_back(g);
    };
    add(root->background);
    for (const LXBand* b = root->firstHeader; b != nullptr; b = b->next) add(b);
    for (const LXBand* b : {root->detail, root->summary, root->footer, root->foreground}) add(b);
    for (const LXGroup* g = root->firstGroup; g != nullptr; g = g->next) {
        add(g->headerBand);
        add(g->trailerBand);
    }
    return out;
}

// A deleted column keeps its slot, so the numbers of the columns after it do not shift; loops over
// the slots have to skip it by this flag, and AddTableColumn can fill it again.
bool IsLiveColumn(const ColumnDesc& column) { return (column.flags & colFlagDeleted) == 0; }

// Rows as texts, one optional text per column of the target table.
using RowTexts = std::vector<std::vector<std::optional<std::u16string>>>;

// The rows of the table (its primary rows, or its inline rows not loaded
// yet), each value moved to the target column given by target[c] (0: none).
RowTexts CaptureRows(TableData* table, const std::vector<int>& target, int targetSlots) {
    // Slot 0 of a row stays unused, as column numbers start at 1. Example: old columns id (1) and
    // name (2), new columns name (1), city (2) and id (3) give target {0, 3, 1} and targetSlots 4,
    // so the row "7", "Ann" becomes {none, "Ann", none, "7"}.
    RowTexts rows;
    if (LXDataBuffer* primary = table->primaryBuffer) {
        for (int32_t r = 0; r < primary->rowCount; ++r) {
            std::vector<std::optional<std::u16string>> row(static_cast<size_t>(targetSlots));
            for (int c = 1; c < table->slotCount; ++c) {
                if (target[size_t(c)] == 0) continue;
                void* value = primary->GetItem(r, c);
                std::u16string text;
                // A null item, or one that ItemValueText gives no text for, leaves the entry
                // without a value, and ReloadRows passes that on as a null pointer.
                if (value != nullptr && ItemValueText(table->columns[c].type, value, &text))
                    row[size_t(target[size_t(c)])] = std::move(text);
                // The item from GetItem is given back for each non-null value, whether or not it
                // could be turned into text.
                if (value != nullptr) primary->ReleaseItemCopy(r, c, value);
            }
            rows.push_back(std::move(row));
        }
    }
    // Pending rows are already texts indexed by column number, so they need no conversion, only
    // the move to the target column. They follow the primary rows in the result.
    for (int32_t r = 0; r < table->pendingRowCount && table->pendingRows != nullptr; ++r) {
        auto** texts = static_cast<char16_t**>(table->pendingRows[r]);
        if (texts == nullptr) continue;
        std::vector<std::optional<std::u16string>> row(static_cast<size_t>(targetSlots));
        for (int c = 1; c < table->slotCount; ++c)
            if (target[size_t(c)] != 0 && texts[c] != nullptr) row[size_t(target[size_t(c)])] = texts[c];
        rows.push_back(std::move(row));
    }
    return rows;
}

// The captured rows become the current table's primary rows, sorted and
// filtered as loaded rows are.
void ReloadRows(LXInstance* instance, const RowTexts& rows) {
    TableData* table = instance->tableData;
    for (const auto& row : rows) {
        // AddInitialRow gets its texts from column 1 on, so slot 0 is dropped: a row of 4 slots
        // gives 3 texts, with column c at index c - 1. The pointers are borrowed from rows, which
        // must outlive the call.
        std::vector<const char16_t*> texts(row.size() > 0 ? row.size() - 1 : 0, nullptr);
        for (size_t c = 1; c < row.size(); ++c) texts[c - 1] = row[c] ? row[c]->c_str() : nullptr;
        AddInitialRow(instance, texts.data(), int(texts.size()));
    }
    if (table->runtimeReady == 0) return;  // loaded by the run-time set-up
    LoadInitialRows(instance);
    // Sorting comes before filtering, and each runs only if the current table has a sort or a
    // filter expression.
    if (table->sort != nullptr) SortPrimaryRows(instance, nullptr);
    if (table->filterExpression != nullptr) ApplyFilter(instance, 0, 0);
}

// The pointer is taken by reference and cleared, so a second call on the same field does nothing.
void FreeText(shPool* pool, char16_t*& text) {
    if (text != nullptr) shPoolFree(pool, text);
    text = nullptr;
}

// The compiled values of the report that read columns by number, compiled
// again over the current table: group by-values, the table's sort, each
// object's values; a computed field that no longer compiles is destroyed.
void RecompileOverTable(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* instance = root->instance;
    TableData* table = instance->tableData;
    // Needs the new record in instance->tableData and a name table built over it, since each
    // compile below resolves columns through the instance.
    ForgetFindExpression(instance);  // it read the old columns by number
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        g->aggregates = nullptr;
        for (uint16_t i = 0; i < g->byCount; ++i)
            if (g->by[i] != nullptr) RecompileValue(instance, &g->by[i], g->by[i]->opcode);
    }
    if (table->sortText != nullptr) {
        ExprSortList* parsed = nullptr;
        // A sort text that does not parse leaves table->sort as it was.
        if (ParseSortSpec(instance, table->sortText, &parsed) == 1) table->sort = parsed;
        table->sortText = nullptr;
    }
    for (int c = 1; c < table->slotCount; ++c) {
        ColumnDesc& column = table->columns[c];
        if (column.computeText != nullptr && column.compute == nullptr)
            column.compute = CompileReportExpression(instance, column.computeText, opHolderAny);
    }
    // Computed fields that fail are only collected here and destroyed after the walk, so that the
    // list being walked holds no destroyed object.
    std::vector<GobDefinition*> failed;
    for (LXGob* gob : AllGobs(root)) {
        GobDefinition* d = gob->definition;
        if (d == nullptr) continue;
        gob->RecompileExpressions(ctx);
        if (d->kind == gobCompute) {
            auto* compute = static_cast<ComputeDefinition*>(d);
            AttrExpr* before = compute->expression;
            const char16_t* text = before != nullptr ? before->text : nullptr;
            // The new expression is compiled before the old one is freed because the text belongs
            // to the old one. A computed field without an expression or text also ends up in
            // failed.
            AttrExpr* fresh = text != nullptr ? CompileReportExpression(instance, text, opHolderAny) : nullptr;
            if (fresh == nullptr) {
                failed.push_back(d);
                continue;
            }
            FreeExpression(ctx, compute->expression);
            compute->expression = fresh;
        }
    }
    for (GobDefinition* d : failed) DestroyGobByDefinition(root, ctx, d);
    // The list is taken afresh because the loop above may have destroyed objects. This
    // registration is the counterpart of the UnregisterObjectDependencies calls that
    // ReplaceTableCommand makes before the swap.
    for (LXGob* gob : AllGobs(root))
        if (gob->definition != nullptr) RegisterGobForRunningReport(instance, gob->definition);
}

}  // namespace

// Frees the column texts and compiled expressions, the column array, the table's own texts and
// filter, then the record; null is accepted. Rows, buffers and the item store are not touched, so
// the caller must have freed them or moved them to another record first.
void FreeTableRecord(SyntaxContext* ctx, TableData* table) {
    if (table == nullptr) return;
    shPool* pool = ctx->instance->pool;
    // Starts at slot 0, unlike the loops over real columns, so that whatever slot 0 holds is
    // released too.
    for (int c = 0; table->columns != nullptr && c < table->slotCount; ++c) {
        ColumnDesc& column = table->columns[c];
        for (char16_t** text : {&column.name, &column.dbName, &column.dbAlias, &column.computeText, &column.initial,
                                &column.values, &column.validationText, &column.validationMsgText})
            FreeText(pool, *text);
        FreeExpression(ctx, column.compute);
        FreeExpression(ctx, column.validation);
        FreeExpression(ctx, column.validationMsg);
    }
    if (table->columns != nullptr) shPoolFree(pool, table->columns);
    for (char16_t** text : {&table->updateTable, &table->selectText, &table->language, &table->sortSequence,
                            &table->sortText, &table->oleClientClass, &table->oleClientName})
        FreeText(pool, *text);
    if (table->filterExpression != nullptr) FreeExprTree(pool, table->filterExpression);
    shPoolFree(pool, table);
}

int ReplaceTableCommand(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* instance = root->instance;
    TableData* old = instance->tableData;
    // Data shown by other reports, or another report's data, stays as it is.
    if (old == nullptr || old->shareOwner != nullptr || old->sharers != nullptr) return 1;
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) return 1;
    // The parser leaves its result in instance->tableData, so the old record is reachable only
    // through old until it is put back.
    int status = ParseTableElement(ctx);
    TableData* fresh = instance->tableData;
    // Success needs status 0, a record other than the old one and a closing parenthesis next.
    // Otherwise the old record is put back, a new one is freed, and the name table is built again
    // over the old columns; no row has been touched yet.
    if (status != 0 || fresh == old || !shLexerPeekType(ctx->lexer, shTokClose)) {
        if (fresh != old) {
            instance->tableData = old;
            FreeTableRecord(ctx, fresh);
        }
        BuildExprNameTable(instance);
        return 1;
    }
    // The old record is current again while criteria, rows and buffers are taken down, because
    // those calls work through the instance.
    instance->tableData = old;
    // Old column numbers to new ones, by name.
    std::vector<int> target(size_t(old->slotCount), 0);
    // From here on the id of an old column holds its new number, with 0 for no match. The old
    // record is about to be freed, so the field can serve as the map.
    for (int c = 1; c < old->slotCount; ++c) old->columns[c].id = 0;
    for (int n = 1; n < fresh->slotCount; ++n) {
        ColumnDesc& column = fresh->columns[n];
        if (column.name == nullptr) continue;
        for (int c = 1; c < old->slotCount; ++c) {
            ColumnDesc& before = old->columns[c];
            // The test on id keeps an old column from being claimed twice: if two new columns have
            // the same name, the second can only take another old column of that name.
            if (!IsLiveColumn(before) || before.name == nullptr || before.id != 0 ||
                !text16::EqualNoCase(before.name, column.name))
                continue;
            column.object = before.object;
            before.object = nullptr;
            // The id is set even when the type differs, so objects still follow the column by
            // name, while target stays 0 and the values are not carried over. If "price" changes
            // type, its field on the report remains but its rows start out null. Computed columns
            // are left out of target as well.
            before.id = n;
            // A value moves only into a column of the same type.
            if (before.type == column.type && before.compute == nullptr && before.computeText == nullptr)
                target[size_t(c)] = n;
            break;
        }
    }
    // Query mode is left so that the retrieved rows are kept; the criteria
    // follow their columns (of the same type).
    std::vector<int> criteriaTarget(size_t(old->slotCount), 0);
    for (int c = 1; c < old->slotCount; ++c) {
        int n = old->columns[c].id;
        if (n > 0 && old->columns[c].type == fresh->columns[n].type) criteriaTarget[size_t(c)] = n;
    }
    std::unique_ptr<QueryArea> criteria = TakeCriteriaForNewColumns(instance, fresh->slotCount, criteriaTarget);
    // The rows must be copied before FreeAllRows and DestroyBuffers below, since the texts are the
    // only form in which they survive the change.
    RowTexts rows = CaptureRows(old, target, fresh->slotCount);
    std::vector<LXGob*> gobs = AllGobs(root);
    for (LXGob* gob : gobs)
        if (gob->definition != nullptr) UnregisterObjectDependencies(instance, gob->definition);
    FreeAllRows(instance, 0);
    DestroyBuffers(instance, false);
    // Column objects follow their columns; those of columns that went go.
    std::vector<GobDefinition*> orphans;
    for (LXGob* gob : gobs) {
        GobDefinition* d = gob->definition;
        if (d == nullptr || d->kind != gobColumn) continue;
        auto* column = static_cast<ColumnDefinition*>(d);
        // A number outside the old table's range counts as unmatched, like a column whose name is
        // gone; both get column 0 and are listed for destruction.
        int mapped = column->column >= 1 && column->column < old->slotCount ? old->columns[column->column].id : 0;
        column->column = int16_t(mapped);
        if (mapped == 0) orphans.push_back(d);
    }
    // The run-time state of the data goes over to the new record.
    fresh->instance = old->instance;
    fresh->itemStore = old->itemStore;
    fresh->itemHeap = old->itemHeap;
    fresh->dbRun = old->dbRun;
    fresh->runtimeFlags = old->runtimeFlags;
    fresh->geometrySlotCount = old->geometrySlotCount;
    fresh->geometrySlot = old->geometrySlot;
    fresh->runtimeReady = old->runtimeReady;
    if (fresh->itemStore != nullptr) fresh->itemStoreMode = old->itemStoreMode;
    // The item store, heap and database state are moved, not shared: clearing them here leaves the
    // new record as their single holder before the old one is freed. The pending rows are already
    // in rows as texts.
    old->itemStore = nullptr;
    old->itemHeap = nullptr;
    old->dbRun = nullptr;
    old->pendingRowCount = 0;
    old->pendingRows = nullptr;
    instance->tableData = fresh;
    // The old record can go only now, as the loops above read the number map from its columns.
    FreeTableRecord(ctx, old);
    BuildExprNameTable(instance);
    // Orphans are destroyed once the new table and its names are in place, and before
    // RecompileOverTable walks the objects.
    for (GobDefinition* d : orphans) DestroyGobByDefinition(root, ctx, d);
    instance->pageAggregates = nullptr;
    instance->objectAggregates = nullptr;
    instance->pageValues = nullptr;
    instance->objectValues = nullptr;
    RecompileOverTable(root, ctx);
    root->PrepareForUse();
    // Buffers have to exist before ReloadRows, which loads the rows at once when runtimeReady is
    // set. The criteria rows are rebuilt after that, and the aggregates and groups are computed
    // last, over the final rows.
    if (fresh->runtimeReady != 0) EnsureBuffers(instance);
    ReloadRows(instance, rows);
    if (criteria) RebuildCriteriaRows(instance, std::move(criteria));
    RecalcAggregates(instance);
    RecalcGroups(instance);
    NoteModify(ctx, lxModifyLayoutChanged);
    NoteModify(ctx, lxModifyAggregates);
    if (instance->HasGridColumnList()) NoteModify(ctx, lxModifyGridColumns);
    return 0;
}

// The new column takes the first deleted slot if there is one; otherwise the table grows at its
// end, so existing columns keep their numbers in both cases.
int AddTableColumn(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* instance = root->instance;
    TableData* table = instance->tableData;
    if (table == nullptr || table->shareOwner != nullptr || table->sharers != nullptr) return 1;
    if (instance->exprNames == nullptr) BuildExprNameTable(instance);
    ColumnDesc added{};
    if (ParseColumnDescAttributes(ctx, &added) != 0) return 1;
    bool taken = false;
    // Names are compared without regard to case and only against live columns, so the name of a
    // deleted column can be used again. A column without a name never clashes.
    for (int c = 1; c < table->slotCount && added.name != nullptr && !taken; ++c)
        taken = IsLiveColumn(table->columns[c]) && table->columns[c].name != nullptr &&
                text16::EqualNoCase(table->columns[c].name, added.name);
    int slot = 0;
    for (int c = 1; c < table->slotCount && slot == 0; ++c)
        if (!IsLiveColumn(table->columns[c])) slot = c;
    // CaptureRows copies only primary and pending rows, so growing the table would lose deleted or
    // filtered ones; growth is refused while there are any. Reusing a slot leaves the rows alone
    // and is allowed. The 0x7FFF limit keeps column numbers within the int16_t that column objects
    // store them in.
    bool rowsElsewhere = GetRowCount(table, bufferDelete) > 0 || GetRowCount(table, bufferFilter) > 0;
    if (taken || (slot == 0 && (rowsElsewhere || table->slotCount >= 0x7FFF))) {
        // No table has taken over the parsed texts yet, so they are given back to the pool here.
        ColumnDesc* one = &added;
        shPool* pool = instance->pool;
        for (char16_t** text : {&one->name, &one->dbName, &one->dbAlias, &one->computeText, &one->initial,
                                &one->values, &one->validationText, &one->validationMsgText})
            FreeText(pool, *text);
        return 1;
    }
    if (slot != 0) {
        // A destroyed slot: its items are null in every row already.
        ColumnDependency* dependents = table->columns[slot].displayObjects;
        table->columns[slot] = added;
        table->columns[slot].displayObjects = dependents;
        table->columns[slot].id = slot;
    } else {
        // The table grows by one slot; the rows are made again with a null
        // item for it.
        slot = table->slotCount;
        // An identity map for the same capture and reload steps as a replacement. With slotCount 4
        // the columns are 1 to 3, same is {0, 1, 2, 3}, each captured row has 5 slots, and the new
        // column 4 stays without a value.
        std::vector<int> same(size_t(table->slotCount), 0);
        for (int c = 1; c < table->slotCount; ++c) same[size_t(c)] = IsLiveColumn(table->columns[c]) ? c : 0;
        std::unique_ptr<QueryArea> criteria = TakeCriteriaForNewColumns(instance, table->slotCount + 1, same);
        RowTexts rows = CaptureRows(table, same, table->slotCount + 1);
        bool ready = table->runtimeReady != 0;
        FreeAllRows(instance, 0);
        DestroyBuffers(instance, false);
        // These rows are already in the captured texts and ReloadRows adds them again; left in
        // place they would appear twice.
        table->pendingRowCount = 0;
        table->pendingRows = nullptr;
        auto* columns = static_cast<ColumnDesc*>(
            shPoolAllocZero(instance->pool, sizeof(ColumnDesc) * size_t(table->slotCount + 1)));
        if (columns == nullptr) return 1;
        // The entries are copied as they are, so texts and compiled expressions pass to the new
        // array, and only the old array itself is freed, not what its entries point to.
        for (int c = 0; c < table->slotCount; ++c) columns[c] = table->columns[c];
        shPoolFree(instance->pool, table->columns);
        table->columns = columns;
        table->columns[slot] = added;
        table->columns[slot].id = slot;
        ++table->slotCount;
        if (ready) EnsureBuffers(instance);
        ReloadRows(instance, rows);
        if (criteria) RebuildCriteriaRows(instance, std::move(criteria));
    }
    ColumnDesc& column = table->columns[slot];
    if (column.computeText != nullptr) {
        ++table->computedCount;
        // The name table is rebuilt with the new column in it before its expression is compiled
        // against those names.
        BuildExprNameTable(instance);
        column.compute = CompileReportExpression(instance, column.computeText, opHolderAny);
    }
    if (column.type == colTypeBlob || column.type == 8) ++table->blobCount;
    if (column.validationText != nullptr)
        column.validation = CompileReportExpression(instance, column.validationText, opHolderBoolean);
    // An empty message text is kept as text but not compiled.
    if (column.validationMsgText != nullptr && column.validationMsgText[0] != 0)
        column.validationMsg = CompileReportExpression(instance, column.validationMsgText, opHolderString);
    BuildExprNameTable(instance);
    RecalcAggregates(instance);
    return 0;
}
