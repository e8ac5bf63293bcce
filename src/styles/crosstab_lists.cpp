// Crosstab list changes: the matching of new lists against a template's and
// the report Modify of the crosstab attributes.
#include "styles/crosstab_lists.h"

#include <string_view>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_def.h"

namespace {

// The instance a crosstab request works on: the displayed crosstab's outer
// instance when there is one.
LXInstance* TargetOf(SyntaxContext* ctx) {
    return ctx->modify != nullptr && ctx->modify->outer != nullptr ? ctx->modify->outer : ctx->instance;
}

std::u16string_view TextOf(const AttrExpr* value) {
    return value != nullptr && value->text != nullptr ? std::u16string_view(value->text) : std::u16string_view();
}

// The list compiled over the table (the instance's current table meanwhile),
// or null when it does not compile or is empty.
AttrExpr* CompileList(LXInstance* instance, const char16_t* text, TableData* table) {
    if (instance == nullptr || text == nullptr) return nullptr;
    TableData* saved = instance->tableData;
    instance->tableData = table != nullptr ? table : saved;
    AttrExpr* list = CompileReportExpression(instance, text, opHolderList);
    instance->tableData = saved;
    if (list != nullptr && ListHolderCount(list) == 0) {
        FreeExprTree(instance->pool, list);
        list = nullptr;
    }
    return list;
}

void FreeList(LXInstance* instance, AttrExpr*& list) {
    if (list != nullptr) FreeExprTree(instance->pool, list);
    list = nullptr;
}

// The index of the text among the list's items, or -1.
int IndexIn(const AttrExpr* list, std::u16string_view text) {
    for (int i = 0; i < ListHolderCount(list); ++i) {
        if (TextOf(ListHolderItem(list, i)) == text) return i;
    }
    return -1;
}

void SetValueNumber(TableData* table, int column, int number) {
    if (table != nullptr && column > 0 && column < table->slotCount) table->columns[column].crosstabValue = int16_t(number);
}

// A rebuilt crosstab report for the instance's changed definition. Null:
// none is made yet (the rebuild of dynamic crosstabs comes with the
// crosstab generator); a report without a window then keeps the changed
// definition alone.
LXInstance* RebuildDynamicCrosstab(LXInstance*, CrosstabListChange*) {
    return nullptr;
}

AttrExpr** ListOf(CrosstabDefinition* crosstab, int32_t which) {
    switch (which) {
    case 89: return &crosstab->columns;
    case 90: return &crosstab->rows;
    case 93: return &crosstab->values;
    default: return nullptr;
    }
}

// Steps shared by a list change and making a crosstab dynamic: the rebuild
// and, on success, the marks. A report with a window needs a rebuilt
// crosstab; without one the changed definition stands alone.
bool CommitDynamic(LXInstance* in, CrosstabDefinition* crosstab) {
    LXInstance* made = RebuildDynamicCrosstab(in, nullptr);
    if (made == nullptr && in->window != nullptr) return false;
    if (crosstab->dynamic == 0) in->crosstabMadeDynamic = 1;
    crosstab->dynamic = 1;
    in->crosstabDynamic = 1;  // the written source keeps it
    in->stateFlags |= lxStateCrosstabChanged;
    return true;
}

}  // namespace

CrosstabListChange* SetCrosstabLists(LXInstance* templ, const char16_t* columns, const char16_t* rows,
                                     const char16_t* values, TableData* table, LXInstance* other) {
    CrosstabDefinition* crosstab = FindCrosstabObject(templ);
    if (crosstab == nullptr) return nullptr;
    LXInstance* compiler = other != nullptr ? other : templ;
    AttrExpr* newColumns = CompileList(compiler, columns, table);
    AttrExpr* newRows = CompileList(compiler, rows, table);
    AttrExpr* newValues = CompileList(compiler, values, table);
    auto* change = static_cast<CrosstabListChange*>(shPoolAllocZero(templ->pool, sizeof(CrosstabListChange)));
    if (newColumns == nullptr || newRows == nullptr || newValues == nullptr || change == nullptr) {
        FreeList(compiler, newColumns);
        FreeList(compiler, newRows);
        FreeList(compiler, newValues);
        shPoolFree(templ->pool, change);
        return nullptr;
    }
    change->templateInstance = templ;
    change->columns = newColumns;
    change->rows = newRows;
    change->values = newValues;

    // The template's own lists, compiled again from their texts.
    for (AttrExpr** slot : {&crosstab->columns, &crosstab->rows, &crosstab->values})
        RecompileValue(templ, slot, opHolderList);
    const AttrExpr* oldColumns = crosstab->columns;
    const AttrExpr* oldRows = crosstab->rows;
    const AttrExpr* oldValues = crosstab->values;
    change->oldColumnCount = ListHolderCount(oldColumns);
    change->oldRowCount = ListHolderCount(oldRows);
    change->oldValueCount = ListHolderCount(oldValues);
    uint16_t rowCount = ListHolderCount(newRows);
    uint16_t valueCount = ListHolderCount(newValues);
    uint16_t columnCount = ListHolderCount(newColumns);
    TableData* own = templ->tableData;
    bool matched = false;

    change->rowsChanged = rowCount != change->oldRowCount;
    for (int i = 0; i < rowCount; ++i) {
        int old = IndexIn(oldRows, TextOf(ListHolderItem(newRows, i)));
        if (old < 0 || old != i) change->rowsChanged = 1;
        if (old >= 0) {
            SetValueNumber(own, old + 1, i + 1);
            matched = true;
        }
    }
    change->valuesChanged = valueCount != change->oldValueCount;
    for (int i = 0; i < valueCount; ++i) {
        int old = IndexIn(oldValues, TextOf(ListHolderItem(newValues, i)));
        if (old < 0 || old != i) change->valuesChanged = 1;
        if (old >= 0) {
            SetValueNumber(own, old + change->oldRowCount + 1, i + rowCount + 1);
            matched = true;
        }
    }
    change->columnsChanged = columnCount != change->oldColumnCount;
    change->columnMapping =
        static_cast<CrosstabColumnMatch*>(shPoolAllocZero(templ->pool, sizeof(CrosstabColumnMatch) * columnCount));
    change->mappingCount = change->columnMapping != nullptr ? columnCount : 0;
    for (int i = 0; i < change->mappingCount; ++i) {
        int old = IndexIn(oldColumns, TextOf(ListHolderItem(newColumns, i)));
        if (old < 0 || old != i) change->columnsChanged = 1;
        if (old >= 0) {
            change->columnMapping[i] = {1, int16_t(old), int16_t(i)};
            matched = true;
        }
    }
    if (!matched) {
        shPoolFree(templ->pool, change->columnMapping);
        change->columnMapping = nullptr;
        change->mappingCount = 0;
    }
    return change;
}

void FreeCrosstabListChange(LXInstance* templ, CrosstabListChange* change) {
    if (templ == nullptr || change == nullptr) return;
    FreeList(templ, change->columns);
    FreeList(templ, change->rows);
    FreeList(templ, change->values);
    shPoolFree(templ->pool, change->columnMapping);
    shPoolFree(templ->pool, change);
}

int ModifyCrosstabList(SyntaxContext* ctx, const char16_t* text, int32_t which) {
    LXInstance* in = TargetOf(ctx);
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    AttrExpr** slot = crosstab != nullptr ? ListOf(crosstab, which) : nullptr;
    if (slot == nullptr || in->tableData == nullptr) return 1;
    // The crosstab's data set is the report's table: the lists name its
    // columns.
    AttrExpr* fresh = CompileList(in, text, in->tableData);
    if (fresh == nullptr) return 1;
    AttrExpr* old = *slot;
    *slot = fresh;
    if (!CommitDynamic(in, crosstab)) {
        *slot = old;
        FreeList(in, fresh);
        return 1;
    }
    FreeExpression(ctx, old);
    for (AttrExpr** other : {&crosstab->columns, &crosstab->rows, &crosstab->values})
        if (other != slot) RecompileValue(in, other, opHolderList);
    NoteModify(ctx, lxModifyCrosstabDefinition);
    return 0;
}

int MakeCrosstabDynamic(SyntaxContext* ctx) {
    LXInstance* in = TargetOf(ctx);
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    if (crosstab == nullptr || in->tableData == nullptr) return 1;
    if (!CommitDynamic(in, crosstab)) return 1;
    for (AttrExpr** slot : {&crosstab->columns, &crosstab->rows, &crosstab->values})
        RecompileValue(in, slot, opHolderList);
    NoteModify(ctx, lxModifyCrosstabDefinition);
    return 0;
}

int ModifyCrosstabSourceNames(SyntaxContext* ctx, const char16_t* text) {
    LXInstance* in = ctx->instance;
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    if (crosstab == nullptr || text == nullptr) return 1;
    LXInstance* outer = ctx->modify != nullptr ? ctx->modify->outer : nullptr;
    CrosstabDefinition* outerCrosstab = outer != nullptr && outer != in ? FindCrosstabObject(outer) : nullptr;
    char16_t* copy = outerCrosstab != nullptr ? shPoolStrDup(outer->pool, text) : nullptr;
    if (outerCrosstab != nullptr && copy == nullptr) return 1;
    char16_t* mine = shPoolStrDup(in->pool, text);
    if (mine == nullptr) {
        if (copy != nullptr) shPoolFree(outer->pool, copy);
        return 1;
    }
    shPoolFree(in->pool, crosstab->sourceNames);
    crosstab->sourceNames = mine;
    if (outerCrosstab != nullptr) {
        shPoolFree(outer->pool, outerCrosstab->sourceNames);
        outerCrosstab->sourceNames = copy;
    }
    NoteModify(ctx, lxModifyCrosstabDefinition);
    return 0;
}

int GetCrosstabDefinitionLists(LXInstance* instance, CrosstabDefinitionTexts* out) {
    CrosstabDefinition* crosstab = instance != nullptr ? FindCrosstabObject(instance) : nullptr;
    if (crosstab == nullptr || out == nullptr) return -1;
    LXInstance* source = instance->crosstabSource != nullptr ? instance->crosstabSource : instance;
    TableData* table = source->tableData;
    if (table == nullptr) return -1;
    *out = CrosstabDefinitionTexts{};
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        if ((column.flags & colFlagDeleted) != 0) continue;
        std::u16string name = column.name != nullptr ? column.name : u"";
        if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) {
            // A numbered column: "#" and its number.
            size_t digits = 0;
            while (digits < name.size() && name[digits] >= u'0' && name[digits] <= u'9') ++digits;
            name = u"#" + (digits > 0 ? name.substr(0, digits) : text16::FromUtf8(std::to_string(c)));
        }
        out->sourceNames.push_back(std::move(name));
    }
    int result = 1;
    struct {
        const AttrExpr* list;
        std::vector<std::u16string>* texts;
    } lists[] = {{crosstab->columns, &out->columns}, {crosstab->rows, &out->rows}, {crosstab->values, &out->values}};
    for (auto& l : lists) {
        AttrExpr* compiled = CompileList(source, TextOf(l.list).empty() ? nullptr : l.list->text, table);
        if (compiled == nullptr) {
            result = -2;
            continue;
        }
        *l.texts = CrosstabListTexts(compiled);
        FreeList(source, compiled);
    }
    return result;
}
