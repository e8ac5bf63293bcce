// Crosstab list changes: the matching of new lists against a template's and
// the report Modify of the crosstab attributes.
#include "styles/crosstab_lists.h"

#include <string_view>

#include "core/syntax_escape.h"
#include "data/crosstab_retrieve.h"
#include "data/result_table.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/describe_entry.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_def.h"
#include "styles/crosstab_source.h"

namespace {

// The instance a crosstab request works on: the displayed crosstab's outer
// instance when there is one.
LXInstance* TargetOf(SyntaxContext* ctx) {
    return ctx->modify != nullptr && ctx->modify->outer != nullptr ? ctx->modify->outer : ctx->instance;
}

// A null expression and one without text both read as an empty view, so list items can be compared
// without null checks. The view borrows the expression's text and must not outlive it.
std::u16string_view TextOf(const AttrExpr* value) {
    return value != nullptr && value->text != nullptr ? std::u16string_view(value->text) : std::u16string_view();
}

// The table made the instance's current one, with its column names, for
// the scope.
class CurrentTable {
public:
    // A null table, or the one already current, leaves the instance untouched, so callers can pass
    // either without a test of their own.
    CurrentTable(LXInstance* instance, TableData* table) : instance_(instance), saved_(instance->tableData) {
        if (table == nullptr || table == saved_) return;
        instance_->tableData = table;
        // The name table is rebuilt with every swap because expressions find their columns through
        // it; changing the table pointer alone would leave the names of the previous table in
        // force.
        BuildExprNameTable(instance_);
    }
    ~CurrentTable() {
        // An equal pointer means the constructor swapped nothing, so the rebuild is skipped. Where
        // a swapped-in table is freed by its owner, this scope has to end first.
        if (instance_->tableData == saved_) return;
        instance_->tableData = saved_;
        BuildExprNameTable(instance_);
    }
    // A copy would put the saved table back a second time, at the end of its own life.
    CurrentTable(const CurrentTable&) = delete;
    CurrentTable& operator=(const CurrentTable&) = delete;

private:
    LXInstance* instance_;
    TableData* saved_;
};

// The list compiled over the table's columns, or null when it does not
// compile or is empty.
AttrExpr* CompileList(LXInstance* instance, const char16_t* text, TableData* table) {
    // Returns a tree from the instance's pool that the caller frees with FreeList. A null table
    // compiles over whatever table is current, which is how the callers inside a
    // CrosstabSourceScope use it.
    if (instance == nullptr || text == nullptr) return nullptr;
    CurrentTable current(instance, table);
    AttrExpr* list = CompileReportExpression(instance, text, opHolderList);
    // A text that compiles to a list without items is freed and reported as null, so callers have
    // a single failure to test for.
    if (list != nullptr && ListHolderCount(list) == 0) {
        FreeExprTree(instance->pool, list);
        list = nullptr;
    }
    return list;
}

// Has to be given the instance the list was compiled with, as the tree goes back to that
// instance's pool. The caller's pointer is cleared, and a null list is accepted.
void FreeList(LXInstance* instance, AttrExpr*& list) {
    if (list != nullptr) FreeExprTree(instance->pool, list);
    list = nullptr;
}

// The index of the text among the list's items, or -1.
int IndexIn(const AttrExpr* list, std::u16string_view text) {
    // The match is on the exact text, and the first of equal items wins: looking for "a" in {a, b,
    // a} gives 0.
    for (int i = 0; i < ListHolderCount(list); ++i) {
        if (TextOf(ListHolderItem(list, i)) == text) return i;
    }
    return -1;
}

// Column slots count from 1, so 0 is refused along with anything at or past slotCount; a missing
// table is ignored too.
void SetValueNumber(TableData* table, int column, int number) {
    if (table != nullptr && column > 0 && column < table->slotCount) table->columns[column].crosstabValue = int16_t(number);
}

// The table a crosstab's lists name the columns of: the source rows of the
// last retrieve, else the columns the database describes for the report's
// select (kept until the scope ends), else the report's own table.
class CrosstabDataSet {
public:
    explicit CrosstabDataSet(LXInstance* instance) : instance_(instance) {
        table_ = CrosstabSnapshot(instance);
        if (table_ == nullptr) table_ = described_ = GetCrosstabSourceColumns(instance);
        // Has to be worked out before the fallback below: once table_ holds the report's own table
        // it is no longer null, and known_ would come out true with no select columns at hand.
        const CrosstabDefinition* crosstab = FindCrosstabObject(instance);
        // A report the crosstab is defined on reads the select itself.
        known_ = table_ != nullptr || (crosstab != nullptr && crosstab->crosstabOnly == 0);
        if (table_ == nullptr) table_ = instance->tableData;
    }
    ~CrosstabDataSet() {
        // Only the described table was obtained for this scope. The snapshot and the report's own
        // table are left alone.
        if (described_ != nullptr) FreeResultSetTableData(instance_, described_);
    }
    CrosstabDataSet(const CrosstabDataSet&) = delete;
    CrosstabDataSet& operator=(const CrosstabDataSet&) = delete;
    TableData* table() const { return table_; }
    // False while the select's columns are not known (no rows retrieved
    // yet and no connection to describe the select).
    bool known() const { return known_; }

private:
    LXInstance* instance_;
    TableData* table_ = nullptr;
    // Set only when the columns came from the database; it marks the one table the destructor has
    // to free.
    TableData* described_ = nullptr;
    bool known_ = false;
};

// Gives the address of the crosstab's list pointer rather than the list, so the caller can replace
// the tree and also name the slot that RecompileLists should pass over. An unknown number gives
// null.
AttrExpr** ListOf(CrosstabDefinition* crosstab, int32_t which) {
    switch (which) {
    case 89: return &crosstab->columns;
    case 90: return &crosstab->rows;
    case 93: return &crosstab->values;
    default: return nullptr;
    }
}

// Marks shared by a list change and making a crosstab dynamic. The report
// calculates again from the rows it keeps once the request is done (the
// Modify entry), else at its next retrieve.
void CommitDynamic(SyntaxContext* ctx, LXInstance* in, CrosstabDefinition* crosstab) {
    // Tested before the flag below is set, so crosstabMadeDynamic records only the change from
    // static to dynamic and not a later list change.
    if (crosstab->dynamic == 0) in->crosstabMadeDynamic = 1;
    crosstab->dynamic = 1;
    in->crosstabDynamic = 1;  // the written source keeps it
    in->stateFlags |= lxStateCrosstabChanged;
    NoteModify(ctx, lxModifyCrosstabDefinition);
    NoteModify(ctx, lxModifyRegenerateCrosstab);
}

// The crosstab's lists compiled again from their texts over the data set
// (but the one just replaced).
void RecompileLists(LXInstance* in, CrosstabDefinition* crosstab, TableData* dataSet, AttrExpr** except) {
    // The swap lasts for the whole loop, so the lists resolve their names against one and the same
    // table. The slot to leave out is compared by address; null recompiles all three.
    CurrentTable current(in, dataSet);
    for (AttrExpr** slot : {&crosstab->columns, &crosstab->rows, &crosstab->values})
        if (slot != except) RecompileValue(in, slot, opHolderList);
}

}  // namespace

// Compiles the three new lists, then matches their items by text against the template's own. Rows
// and values that are found again get their new number written into the template's table columns;
// columns are recorded as old and new positions in the returned change. Null when the template has
// no crosstab or a new list is empty or does not compile.
CrosstabListChange* SetCrosstabLists(LXInstance* templ, const char16_t* columns, const char16_t* rows,
                                     const char16_t* values, TableData* table, LXInstance* other) {
    CrosstabDefinition* crosstab = FindCrosstabObject(templ);
    if (crosstab == nullptr) return nullptr;
    LXInstance* compiler = other != nullptr ? other : templ;
    AttrExpr* newColumns = CompileList(compiler, columns, table);
    AttrExpr* newRows = CompileList(compiler, rows, table);
    AttrExpr* newValues = CompileList(compiler, values, table);
    auto* change = static_cast<CrosstabListChange*>(shPoolAllocZero(templ->pool, sizeof(CrosstabListChange)));
    // All or nothing: one failed list or allocation releases whatever was made. This stands before
    // the template's lists are recompiled and its columns renumbered.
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
    // Read only after the recompile above, which is handed the slots and may put new trees in
    // them.
    const AttrExpr* oldColumns = crosstab->columns;
    const AttrExpr* oldRows = crosstab->rows;
    const AttrExpr* oldValues = crosstab->values;
    change->oldColumnCount = ListHolderCount(oldColumns);
    change->oldRowCount = ListHolderCount(oldRows);
    change->oldValueCount = ListHolderCount(oldValues);
    uint16_t rowCount = ListHolderCount(newRows);
    uint16_t valueCount = ListHolderCount(newValues);
    uint16_t columnCount = ListHolderCount(newColumns);
    // The template's columns are addressed as row keys first and then values, from slot 1. With
    // old rows {a, b} and values {v}, and new rows {b} and values {v}, b is found at 1, so column
    // 2 gets number 1; v is found at 0, so column 0 + 2 + 1 = 3 gets 0 + 1 + 1 = 2.
    TableData* own = templ->tableData;
    bool matched = false;

    // A differing count catches removed items, which the loop over the new list cannot see: {a, b}
    // to {a} finds a in its old place.
    change->rowsChanged = rowCount != change->oldRowCount;
    for (int i = 0; i < rowCount; ++i) {
        int old = IndexIn(oldRows, TextOf(ListHolderItem(newRows, i)));
        // A moved item counts as a change as well: {a, b} to {b, a} has equal counts, but b is
        // found at 1 while i is 0.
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
            // The old position is offset by the old row count and the new number by the new one,
            // since the two can differ.
            SetValueNumber(own, old + change->oldRowCount + 1, i + rowCount + 1);
            matched = true;
        }
    }
    change->columnsChanged = columnCount != change->oldColumnCount;
    // The array comes zeroed, so a new column with no old counterpart keeps a first member of 0.
    // If the allocation fails, the count is 0 and the loop below is skipped.
    change->columnMapping =
        static_cast<CrosstabColumnMatch*>(shPoolAllocZero(templ->pool, sizeof(CrosstabColumnMatch) * columnCount));
    change->mappingCount = change->columnMapping != nullptr ? columnCount : 0;
    for (int i = 0; i < change->mappingCount; ++i) {
        int old = IndexIn(oldColumns, TextOf(ListHolderItem(newColumns, i)));
        if (old < 0 || old != i) change->columnsChanged = 1;
        if (old >= 0) {
            // With old columns {y, m} and new {m, q}, entry 0 becomes {1, 1, 0} and entry 1 stays
            // zero.
            change->columnMapping[i] = {1, int16_t(old), int16_t(i)};
            matched = true;
        }
    }
    // The flag is shared by the three lists: the mapping is dropped only when no row, value or
    // column was found again. One matched row is enough to keep a mapping whose entries are all
    // zero.
    if (!matched) {
        shPoolFree(templ->pool, change->columnMapping);
        change->columnMapping = nullptr;
        change->mappingCount = 0;
    }
    return change;
}

// An empty result means the list is good. The text is compiled over the instance's current table,
// so a caller that means another one swaps it in first, as ModifyCrosstabList does.
std::u16string CrosstabListProblem(LXInstance* instance, const char16_t* text, std::u16string_view which) {
    std::u16string list = text != nullptr ? std::u16string(text) : std::u16string();
    std::u16string said = u"The crosstab's " + std::u16string(which) + u" list '" + list + u"' ";
    // A null text has become an empty string by now, so null, empty and all-space lists get the
    // same message without being compiled.
    if (list.find_first_not_of(u' ') == std::u16string::npos)
        return u"The crosstab's " + std::u16string(which) + u" list is empty.";
    ExprNameTable* names = instance != nullptr ? BuildExprNameTable(instance) : nullptr;
    if (names == nullptr) return said + u"cannot be compiled.";
    char16_t error[kExprErrorChars] = {};
    // The compiler takes its source from the name table, so the text is lent to it for this one
    // call. The old pointer goes back at once, as list is local and its characters end with this
    // function.
    const char16_t* saved = names->text;
    names->text = list.c_str();
    AttrExpr* compiled = CompileExpression(names, opHolderList, false, error);
    names->text = saved;
    if (compiled != nullptr) {
        // The tree was only needed for the test and is freed here. A list that compiles but has no
        // items is still a problem.
        bool empty = ListHolderCount(compiled) == 0;
        FreeExprTree(instance->pool, compiled);
        return empty ? u"The crosstab's " + std::u16string(which) + u" list is empty." : std::u16string();
    }
    std::u16string columns;
    TableData* table = instance->tableData;
    // The message lists the columns that a name could have matched, so deleted and unnamed ones
    // are left out. Slot 0 is not a column.
    for (int c = 1; table != nullptr && c < table->slotCount; ++c) {
        if ((table->columns[c].flags & colFlagDeleted) != 0 || table->columns[c].name == nullptr) continue;
        columns += (columns.empty() ? u"" : u", ") + std::u16string(table->columns[c].name);
    }
    return said + u"does not fit the select's columns (" + columns + u"): " +
           (error[0] != 0 ? std::u16string(error) : std::u16string(u"it cannot be compiled."));
}

// Stops at the first list with a problem, in the order columns, rows, values, so the caller gets
// one message at a time.
std::u16string CrosstabListsProblem(LXInstance* instance, const char16_t* columns, const char16_t* rows,
                                    const char16_t* values) {
    std::u16string problem = CrosstabListProblem(instance, columns, u"columns");
    if (problem.empty()) problem = CrosstabListProblem(instance, rows, u"rows");
    if (problem.empty()) problem = CrosstabListProblem(instance, values, u"values");
    return problem;
}

void FreeCrosstabListChange(LXInstance* templ, CrosstabListChange* change) {
    // A null change is accepted, so the result of a failed SetCrosstabLists can be passed straight
    // on.
    if (templ == nullptr || change == nullptr) return;
    FreeList(templ, change->columns);
    FreeList(templ, change->rows);
    FreeList(templ, change->values);
    shPoolFree(templ->pool, change->columnMapping);
    shPoolFree(templ->pool, change);
}

// Returns 0 when the list was replaced and 1 when nothing changed. The new list is compiled first,
// then takes the slot, then the other two are compiled again over the same columns, and finally
// the crosstab is marked for regeneration.
int ModifyCrosstabList(SyntaxContext* ctx, const char16_t* text, int32_t which) {
    LXInstance* in = TargetOf(ctx);
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    AttrExpr** slot = crosstab != nullptr ? ListOf(crosstab, which) : nullptr;
    // An unknown attribute number, no crosstab or no table ends here without an error text; only a
    // list that is not accepted gets a message below.
    if (slot == nullptr || in->tableData == nullptr) return 1;
    // Stays alive to the end of the function, because the recompile near the end still reads a
    // table that this object may free.
    CrosstabDataSet dataSet(in);
    AttrExpr* fresh = CompileList(in, text, dataSet.table());
    if (fresh == nullptr) {
        std::u16string_view list = which == 89 ? u"columns" : which == 90 ? u"rows" : u"values";
        std::u16string problem;
        {
            // Swapped in again so that the message names the select's columns rather than the
            // report's. The block ends the swap before the fallback below builds the name table.
            CurrentTable current(in, dataSet.table());
            problem = CrosstabListProblem(in, text, list);
        }
        // Without the select's columns the list is kept as written: the
        // next retrieve calculates with it, or says why it cannot.
        if (!dataSet.known() && text != nullptr && std::u16string_view(text).find_first_not_of(u' ') != std::u16string_view::npos) {
            // The constant takes its text from the name table, so the pointer is lent and put back
            // as in CrosstabListProblem. The result holds the list's text without its names having
            // been resolved.
            ExprNameTable* names = BuildExprNameTable(in);
            if (names != nullptr) {
                const char16_t* saved = names->text;
                names->text = text;
                fresh = NewConstantAttrExpr(names, opHolderList);
                names->text = saved;
            }
        }
        // Still null when the select's columns are known, the text is blank or the fallback
        // failed. The general message serves when the second compile found nothing to complain of.
        if (fresh == nullptr) {
            ReportModifyError(ctx, problem.empty() ? u"the crosstab's " + std::u16string(list) + u" list is not valid"
                                                   : problem);
            return 1;
        }
    }
    // The old list is freed only once its replacement exists, so a refused request leaves the
    // crosstab as it was.
    FreeExpression(ctx, *slot);
    *slot = fresh;
    RecompileLists(in, crosstab, dataSet.table(), slot);
    CommitDynamic(ctx, in, crosstab);
    return 0;
}

// Changes no list text: the three lists are compiled again over the data set and the crosstab is
// marked. On a crosstab that is already dynamic it still asks for a regeneration.
int MakeCrosstabDynamic(SyntaxContext* ctx) {
    LXInstance* in = TargetOf(ctx);
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    if (crosstab == nullptr || in->tableData == nullptr) return 1;
    CrosstabDataSet dataSet(in);
    RecompileLists(in, crosstab, dataSet.table(), nullptr);
    CommitDynamic(ctx, in, crosstab);
    return 0;
}

// Works on the request's own instance and repeats the change in the outer one, unlike the list
// changes, which go to the outer instance alone when there is one.
int ModifyCrosstabSourceNames(SyntaxContext* ctx, const char16_t* text) {
    LXInstance* in = ctx->instance;
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    if (crosstab == nullptr || text == nullptr) return 1;
    LXInstance* outer = ctx->modify != nullptr ? ctx->modify->outer : nullptr;
    // An outer instance that is the same as this one is ruled out, or the names just stored would
    // be freed and replaced again below.
    CrosstabDefinition* outerCrosstab = outer != nullptr && outer != in ? FindCrosstabObject(outer) : nullptr;
    // Each instance gets a copy from its own pool. Both copies are made before either old text is
    // freed, so running out of memory leaves the two crosstabs unchanged and in step.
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
    // Only the definition is noted as changed; no regeneration is asked for here, unlike in
    // CommitDynamic.
    NoteModify(ctx, lxModifyCrosstabDefinition);
    return 0;
}

// Returns 1 when all three lists were read, -2 when at least one did not compile (the others are
// still filled in), and -1 without touching the output when there is no crosstab, output or table.
int GetCrosstabDefinitionLists(LXInstance* instance, CrosstabDefinitionTexts* out) {
    CrosstabDefinition* crosstab = instance != nullptr ? FindCrosstabObject(instance) : nullptr;
    if (crosstab == nullptr || out == nullptr) return -1;
    // Keeps the source's table current for the compiles below, which is why they pass a null
    // table.
    CrosstabSourceScope source(instance);
    TableData* table = source.Table();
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
            // A name such as "3_x" becomes "#3" from its leading digits; a column without a name
            // in slot 5 becomes "#5" from its slot.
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
        // The empty test also covers a null list, whose text must not be read. Passing null on
        // makes CompileList fail, so a missing list counts as -2.
        AttrExpr* compiled = CompileList(source.Instance(), TextOf(l.list).empty() ? nullptr : l.list->text, nullptr);
        if (compiled == nullptr) {
            result = -2;
            continue;
        }
        *l.texts = CrosstabListTexts(compiled);
        FreeList(source.Instance(), compiled);
    }
    return result;
}

// A crosstab with a source instance compiles there, over that instance's table, and nothing is
// swapped. Otherwise the table is chosen in the order CrosstabDataSet uses and made current in the
// crosstab itself.
CrosstabSourceScope::CrosstabSourceScope(LXInstance* crosstab) : crosstab_(crosstab), compiler_(crosstab) {
    if (crosstab == nullptr) return;
    if (crosstab->crosstabSource != nullptr) {
        compiler_ = crosstab->crosstabSource;
        table_ = compiler_->tableData;
        return;
    }
    table_ = CrosstabSnapshot(crosstab);
    if (table_ == nullptr) table_ = described_ = GetCrosstabSourceColumns(crosstab);
    if (table_ == nullptr) table_ = crosstab->tableData;
    if (table_ != nullptr && table_ != crosstab->tableData) {
        // Set only when a table is swapped in; the destructor goes by it.
        saved_ = crosstab->tableData;
        crosstab->tableData = table_;
        BuildExprNameTable(crosstab);
    }
}

CrosstabSourceScope::~CrosstabSourceScope() {
    // The swap is undone before the described table is freed below, since that may be the very
    // table the crosstab was pointing at.
    if (saved_ != nullptr) {
        crosstab_->tableData = saved_;
        BuildExprNameTable(crosstab_);
    }
    if (described_ != nullptr) FreeResultSetTableData(crosstab_, described_);
}

// Returns 0 when the lists were applied and 1 otherwise. The lists go through the ordinary Modify
// request, so ModifyCrosstabList does the replacing and marking.
int ApplyCrosstabDefinition(LXInstance* instance, const char16_t* columns, const char16_t* rows,
                            const char16_t* values) {
    if (instance == nullptr || FindCrosstabObject(instance) == nullptr) return 1;
    {
        // Every list must stand before any changes.
        CrosstabSourceScope source(instance);
        // A trial compile whose trees are thrown away. Without it, a bad values list would be
        // found only after the columns and rows had been replaced.
        for (const char16_t* text : {columns, rows, values}) {
            AttrExpr* list = CompileList(source.Instance(), text, nullptr);
            if (list == nullptr) return 1;
            FreeList(source.Instance(), list);
        }
    }
    std::u16string request = u"lorvantine.crosstab.columns=" + QuoteModifyValue(columns) +
                             u" lorvantine.crosstab.rows=" + QuoteModifyValue(rows) +
                             u" lorvantine.crosstab.values=" + QuoteModifyValue(values);
    // Null means success. An error text belongs to the instance's pool and is freed here; the
    // caller learns only that the request failed.
    char16_t* error = ModifyInstance(instance, request.c_str());
    if (error == nullptr) return 0;
    shPoolFree(instance->pool, error);
    return 1;
}
