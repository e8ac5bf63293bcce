// The crosstab calculation core: key reading, grouping of the sorted rows
// into column groups and result rows, and the cells.
#include "styles/crosstab_compute.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/aggregate_values.h"
#include "data/row_sort.h"
#include "data/table_data.h"
#include "definition/object_aggregates.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "core/hashsize.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "objects/crosstab.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_texts.h"

namespace {

constexpr int32_t kFirstCellCapacity = 256;
// The cap takes effect from a capacity of 8000 cells, where a quarter of the capacity reaches
// 2000.
constexpr int32_t kMostCellGrowth = 2000;
constexpr intptr_t kStatusColumns = 167;  // "Calculating crosstab columns."
constexpr intptr_t kStatusRows = 168;     // "Calculating crosstab rows."


// The calc record and what it keeps beside the record while it lives: the
// report's own object-aggregate list, put aside.
struct CalcBlock {
    // Must stay the first member: BlockOf turns a pointer to the calc back into a pointer to the
    // whole block.
    CrosstabCalc calc;
    AggregateList* objectAggregates;
    AggregateValues* objectValues;
};

// Valid only for a calc made by BeginCrosstabCalc, which allocates the enclosing block.
CalcBlock* BlockOf(CrosstabCalc* calc) {
    return reinterpret_cast<CalcBlock*>(calc);
}

// The copy belongs to the calc's owner and goes when EndCrosstabCalc destroys that owner, so it is
// not freed singly.
char16_t* CalcText(CrosstabCalc* calc, std::u16string_view text) {
    return shPoolStrDup(calc->pool, text, calc->owner);
}

// True when the whole expression is a plain reference to a type 4 column at the current row.
// CrosstabTypeOfHolder then narrows the date-time holder to a date. The opcode is tested before
// the cast to a column reference, and the range test guards the access to the columns.
bool IsDateColumnRef(const LXInstance* instance, const AttrExpr* holder) {
    const ExprNode* tree = holder->tree;
    if (tree == nullptr || tree->opcode != opColumnDate) return false;
    auto* ref = static_cast<const ExprColumnRef*>(tree);
    const TableData* table = instance->tableData;
    return ref->rowOffset == 0 && table != nullptr && ref->column >= 1 && ref->column < table->slotCount &&
           table->columns[ref->column].type == 4;
}

// The row-key and column-key texts are joined with each text's length in
// front, so that no two key combinations give the same joined text.
void AppendKeyPart(std::u16string& out, std::u16string_view text) {
    // The parts "a" and "bc" give "1:a2:bc", while "ab" and "c" give "2:ab1:c"; joined plainly,
    // both would be "abc".
    std::string length = std::to_string(text.size());
    for (char c : length) out += char16_t(c);
    out += u':';
    out += text;
}

std::u16string TextOf(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// Judges by the beginning of the text alone, ignoring case: "Sum(a) / 2" counts as an aggregate,
// "2 * sum(a)" does not. Texts of five characters or fewer are turned down first, so "sum(a" fails
// and "sum(a)" passes.
bool IsAggregateValueText(const char16_t* text) {
    if (text == nullptr) return false;
    std::u16string_view t(text);
    if (t.size() <= 5) return false;
    for (std::u16string_view prefix : {u"sum(", u"max(", u"min(", u"count(", u"avg("}) {
        if (t.size() >= prefix.size() && text16::EqualNoCase(t.substr(0, prefix.size()), prefix)) return true;
    }
    return false;
}

// The record comes zeroed, so cell count, subtotal levels and headers start empty. A null name
// stays null for the caller to fill in later. The column is not yet in the calc's list; the caller
// appends it.
CrosstabColumn* NewColumn(CrosstabCalc* calc, const char16_t* name, uint8_t type, int16_t position) {
    auto* column = static_cast<CrosstabColumn*>(shPoolAllocZero(calc->pool, sizeof(CrosstabColumn), calc->owner));
    if (column == nullptr) return nullptr;
    column->name = name != nullptr ? CalcText(calc, name) : nullptr;
    column->type = type;
    column->position = position;
    column->cellCapacity = kFirstCellCapacity;
    column->cells = static_cast<void**>(
        shPoolAllocZero(calc->pool, sizeof(void*) * size_t(kFirstCellCapacity), calc->owner));
    if (column->cells == nullptr) return nullptr;
    return column;
}

// Appends a cell (null: a null cell); false when memory is short.
bool AppendCell(CrosstabCalc* calc, CrosstabColumn* column, void* cell) {
    if (column->cellCount >= column->cellCapacity) {
        // Grows by a quarter, at least 1 and at most 2000 cells: 256 becomes 320, then 400. The
        // lower bound keeps a tiny capacity from growing by nothing.
        int32_t growth = std::clamp(column->cellCapacity / 4, 1, kMostCellGrowth);
        void* grown = shPoolRealloc(calc->pool, column->cells, sizeof(void*) * size_t(column->cellCapacity + growth));
        if (grown == nullptr) return false;
        column->cells = static_cast<void**>(grown);
        column->cellCapacity += growth;
    }
    column->cells[column->cellCount++] = cell;
    return true;
}

// The holder's value at the row (the instance's current row) as a cell.
void* EvaluateCell(CrosstabCalc* calc, const AttrExpr* holder, uint8_t type) {
    LXInstance* instance = calc->instance;
    TableData* table = instance->tableData;
    // Outside the crosstab style, and for boolean holders in any style, the cell is display text
    // whatever type was asked for. A reader of the cells must take this into account before
    // casting by column type.
    if (instance->presentationStyle != lxStyleCrosstab || holder->opcode == opHolderBoolean) {
        char16_t* text = EvalExprAsText(instance, holder);
        // Copied into the calc's owner because the evaluated text is freed right below. A null
        // result becomes an empty text here, not a null cell.
        char16_t* cell = CalcText(calc, TextOf(text));
        if (text != nullptr) shPoolFree(instance->pool, text);
        return cell;
    }
    int32_t last = table->primaryBuffer != nullptr ? GetRowCount(table, bufferPrimary) - 1 : 0;
    // Keeps the row inside the primary buffer: with 10 rows, a current row of 12 is read as 9.
    // With no rows the context gets row 0.
    EvalContext ctx{instance, table, std::min(table->currentRow, std::max(last, 0))};
    const ExprNode* node = holder->tree != nullptr ? holder->tree : holder;
    switch (type) {
    case crosstabTypeNumber: {
        double v = EvalExprDouble(node, ctx);
        // A null number becomes a null cell, which keeps it apart from a real zero.
        if (IsNullNumber(v)) return nullptr;
        auto* cell = static_cast<double*>(shPoolAlloc(calc->pool, sizeof(double), calc->owner));
        if (cell != nullptr) *cell = v;
        return cell;
    }
    case crosstabTypeDate: case crosstabTypeTime: case crosstabTypeDateTime: {
        shDateTime v{};
        // Set to null beforehand, so that a value the evaluation leaves unset reads as null rather
        // than as a zeroed date.
        shDateTimeSetNull(&v);
        EvalExprDateTime(&v, node, ctx);
        // A time is judged by its time part; dates and date-times are judged by their date part.
        bool null = type == crosstabTypeTime ? shTimeIsNull(v) : shDateIsNull(v);
        if (null) return nullptr;
        auto* cell = static_cast<shDateTime*>(shPoolAlloc(calc->pool, sizeof(shDateTime), calc->owner));
        if (cell != nullptr) *cell = v;
        return cell;
    }
    case crosstabTypeDecimal: {
        shDecimal v{};
        EvalExprDecimal(&v, node, ctx);
        if (shDecimalIsNull(v)) return nullptr;
        auto* cell = static_cast<shDecimal*>(shPoolAlloc(calc->pool, sizeof(shDecimal), calc->owner));
        if (cell != nullptr) *cell = v;
        return cell;
    }
    default: {
        // A missing string gives an empty text cell. The string is released only after its text
        // has been copied.
        ExprString* s = EvalExprString(node, ctx);
        char16_t* cell = CalcText(calc, s != nullptr ? std::u16string_view(ExprStringText(s)) : u"");
        ReleaseEvalString(ctx, s);
        return cell;
    }
    }
}

// The key's display text at the instance's current row (a pool text of the
// calc).
char16_t* KeyText(CrosstabCalc* calc, const AttrExpr* key) {
    // The caller sets the current row first; MakeValueColumns relies on ComputeCrosstabCells
    // having moved it to the group's last row.
    char16_t* text = EvalExprAsText(calc->instance, key);
    char16_t* copy = CalcText(calc, TextOf(text));
    if (text != nullptr) shPoolFree(calc->instance->pool, text);
    return copy;
}

// Shows a sorted row array as the primary buffer while it lives.
class SortedRowsView {
public:
    // Borrows the array without copying it, so the array must outlive the view.
    // ComputeCrosstabCells declares its sorted vector before the view, and it is therefore
    // destroyed after it.
    SortedRowsView(LXDataBuffer* buffer, ItemSlot** rows, int32_t count) : buffer_(buffer) {
        rows_ = buffer->rows;
        count_ = buffer->rowCount;
        buffer->rows = rows;
        buffer->rowCount = count;
    }
    // Runs on the early error returns too, so the source buffer gets its own rows back whatever
    // the outcome.
    ~SortedRowsView() {
        buffer_->rows = rows_;
        buffer_->rowCount = count_;
    }
    // A copy would restore the buffer a second time, possibly while another view is still in use.
    SortedRowsView(const SortedRowsView&) = delete;
    SortedRowsView& operator=(const SortedRowsView&) = delete;

private:
    LXDataBuffer* buffer_;
    ItemSlot** rows_;
    int32_t count_;
};

using Words = std::vector<uint64_t>;

// The order words of a list's keys for every row; keyStart[k] is the first
// part of key k (a date-time key has two parts), keyStart[count] the end.
struct KeyWords {
    std::vector<Words> parts;
    std::vector<size_t> keyStart;

    // Words are indexed as parts[part][row], with the row's position in the array passed in. A
    // date-time key followed by a number key gives the key starts 0, 2 and 3. Call it once on an
    // empty object, as it appends.
    void Read(LXInstance* instance, const AttrExpr* list, ItemSlot** rows, int32_t count) {
        for (int k = 0; k < ListHolderCount(list); ++k) {
            keyStart.push_back(parts.size());
            AttrExpr* key = ListHolderItem(list, k);
            // A key the comparison cannot read compares equal for every row.
            if (!ReadKeyOrderWords(instance, instance->tableData, key, true, rows, count, parts))
                parts.emplace_back(size_t(count), 0);
        }
        // The closing entry lets Equal find the end of the last key and makes KeyCount the size
        // less one.
        keyStart.push_back(parts.size());
    }
    // Keys [0, upTo) equal for the rows (original indexes).
    bool Equal(uint32_t a, uint32_t b, size_t upTo) const {
        // Comparing zero keys looks at no part and gives true, which puts all rows into one run.
        for (size_t p = 0; p < keyStart[upTo]; ++p) {
            if (parts[p][a] != parts[p][b]) return false;
        }
        return true;
    }
    // Needs a prior Read: on an empty keyStart the unsigned subtraction would wrap around.
    size_t KeyCount() const { return keyStart.size() - 1; }
};

// Mixes the words in order, so the same words in another order usually hash differently. The map
// still compares the full vectors, so a collision costs time but cannot merge two rows.
struct WordsHash {
    size_t operator()(const Words& w) const {
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (uint64_t x : w) {
            h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        }
        return size_t(h);
    }
};

// A half-open range of positions in the sorted order, not of original row indexes: {2, 5} covers
// positions 2, 3 and 4.
struct Run {
    int32_t first;
    int32_t end;
};

// Makes the value columns of one column group from the group's last row
// (the current row).
bool MakeValueColumns(CrosstabCalc* calc, bool fromData) {
    // With fromData the header texts are the keys' values at the current row; without it they are
    // "@" plus the key's expression text, so no row is read. The columns are appended without a
    // limit test, which ComputeCrosstabCells makes before calling.
    int keys = calc->columnKeyCount;
    std::vector<char16_t*> texts(size_t(keys), nullptr);
    for (int k = 0; k < keys; ++k) {
        const AttrExpr* key = ListHolderItem(calc->columnKeys_, k);
        if (fromData) {
            texts[size_t(k)] = KeyText(calc, key);
        } else {
            texts[size_t(k)] = CalcText(calc, u"@" + TextOf(key != nullptr ? key->text : nullptr));
        }
        if (texts[size_t(k)] == nullptr) return false;
    }
    // One column for each value expression. All columns of the group point to the same header
    // texts, so a text must not be changed through one of them.
    for (int v = 0; v < calc->valueCount; ++v) {
        const AttrExpr* value = ListHolderItem(calc->values_, v);
        // The position repeats in each group: with two row keys and two values, the value columns
        // get 3 and 4 in the first group and again in the second.
        CrosstabColumn* column =
            NewColumn(calc, fromData ? texts[size_t(keys - 1)] : nullptr, CrosstabTypeOfHolder(calc->instance, value),
                      int16_t(v + calc->firstValueColumn + 1));
        if (column == nullptr) return false;
        column->headers = static_cast<CrosstabHeaderValue*>(
            shPoolAllocZero(calc->pool, sizeof(CrosstabHeaderValue) * size_t(keys), calc->owner));
        if (column->headers == nullptr) return false;
        std::u16string joined;
        for (int k = 0; k < keys; ++k) {
            CrosstabHeaderValue& h = column->headers[k];
            h.text = texts[size_t(k)];
            // Levels count down to 1 at the innermost key: three keys get 3, 2 and 1.
            h.level = int16_t(keys - k);
            // Gathers the texts from the outermost key inwards. Keys showing "2001", "Q1" and
            // "Jan" are kept as "2001", "2001Q1" and "2001Q1Jan". With one or two keys an empty
            // text is stored instead.
            joined += texts[size_t(k)];
            h.joined = CalcText(calc, keys >= 3 ? std::u16string_view(joined) : std::u16string_view());
            if (h.joined == nullptr) return false;
        }
        // Brings a new column up to the result rows made so far, so that a result row's index is
        // valid in it as well.
        for (int32_t r = 0; r < calc->resultRowCount; ++r) {
            if (!AppendCell(calc, column, nullptr)) return false;
        }
        calc->columns[calc->columnCount++] = column;
    }
    return true;
}

}  // namespace

// Booleans and a missing holder fall to the string type, in line with EvaluateCell, which delivers
// booleans as text.
uint8_t CrosstabTypeOfHolder(const LXInstance* instance, const AttrExpr* holder) {
    if (holder == nullptr) return crosstabTypeString;
    switch (holder->opcode) {
    case opHolderNumber: case opHolderLong: return crosstabTypeNumber;
    case opHolderDate: return crosstabTypeDate;
    case opHolderTime: return crosstabTypeTime;
    case opHolderDateTime: return IsDateColumnRef(instance, holder) ? crosstabTypeDate : crosstabTypeDateTime;
    case opHolderDecimal: return crosstabTypeDecimal;
    default: return crosstabTypeString;
    }
}

// Starts a calculation: compiles the three lists, puts the instance's object aggregates aside and
// registers those of the values. ComputeCrosstabCells then makes the columns and cells, which
// FindCrosstabColumnGroup and CrosstabCell look up. A calc that is returned must be handed to
// EndCrosstabCalc, since until then the instance holds the calc's aggregates in place of the
// report's. The crosstab may be null; null comes back when an input is missing, a list has no
// items or memory is short.
CrosstabCalc* BeginCrosstabCalc(LXInstance* instance, CrosstabDefinition* crosstab, uint16_t mode,
                                const char16_t* columns, const char16_t* rows, const char16_t* values) {
    if (instance == nullptr || instance->pool == nullptr || instance->tableData == nullptr || columns == nullptr ||
        rows == nullptr || values == nullptr) {
        return nullptr;
    }
    ExprNameTable* names = instance->exprNames != nullptr ? instance->exprNames : BuildExprNameTable(instance);
    if (names == nullptr) return nullptr;
    // Collects the calc's allocations, so a failure or the normal end can drop them together.
    shPoolOwner* owner = shPoolOwnerCreate(instance->pool, "CrosstabCalcData");
    if (owner == nullptr) return nullptr;
    auto* block = static_cast<CalcBlock*>(shPoolAllocZero(instance->pool, sizeof(CalcBlock), owner));
    if (block == nullptr) {
        shPoolOwnerDestroy(instance->pool, owner);
        return nullptr;
    }
    CrosstabCalc* calc = &block->calc;
    calc->mode = mode;
    calc->crosstab = crosstab;
    calc->columnLimit = kCrosstabColumnLimit;
    calc->owner = owner;
    calc->pool = instance->pool;
    calc->instance = instance;

    // The lists are compiled in the calc's owner, so that they go with it.
    shPoolOwner* namesOwner = names->owner;
    names->owner = owner;
    calc->columnKeys_ = CompileReportExpression(instance, columns, opHolderList);
    calc->rowKeys_ = CompileReportExpression(instance, rows, opHolderList);
    calc->values_ = CompileReportExpression(instance, values, opHolderList);
    // Put back before any return, as the name table outlives the calc and must not keep an owner
    // that is about to be destroyed.
    names->owner = namesOwner;
    calc->columnKeyCount = ListHolderCount(calc->columnKeys_);
    calc->rowKeyCount = ListHolderCount(calc->rowKeys_);
    calc->valueCount = ListHolderCount(calc->values_);
    // Each list needs at least one item. Destroying the owner is enough here because the
    // instance's aggregates have not been exchanged yet.
    if (calc->columnKeyCount == 0 || calc->rowKeyCount == 0 || calc->valueCount == 0) {
        shPoolOwnerDestroy(instance->pool, owner);
        return nullptr;
    }
    // Value columns follow the row-key columns: two row keys put the first value column at index
    // 2. The index arithmetic in the functions below depends on this order.
    calc->firstValueColumn = calc->rowKeyCount;

    // The values' aggregates go to a list of their own while the calc runs.
    block->objectAggregates = instance->objectAggregates;
    block->objectValues = instance->objectValues;
    // Cleared so that registration starts a fresh list instead of adding to the report's own.
    instance->objectAggregates = nullptr;
    instance->objectValues = nullptr;
    ExprAggregateSite site = ReportAggregateSite(instance);
    site.owner = owner;
    for (int v = 0; v < calc->valueCount; ++v) {
        AttrExpr* value = ListHolderItem(calc->values_, v);
        // A holder is never itself an aggregate: its root stays.
        if (value != nullptr && value->tree != nullptr) value->tree = RegisterExprAggregates(&site, value->tree);
        // Counted from the source text, not the compiled tree; the count is the multiplier for the
        // subtotal totals.
        if (value != nullptr && IsAggregateValueText(value->text)) ++calc->aggregateValueCount;
    }
    if (crosstab != nullptr) {
        // The list was empty before, so the range from 0 to its count is exactly what the values
        // registered. ComputeCrosstabCells computes this range for each run of rows.
        crosstab->firstAggregate = 0;
        crosstab->lastAggregate = instance->objectAggregates != nullptr ? instance->objectAggregates->count : 0;
    }

    // In cells mode the row-key columns are made here, ahead of the value columns. In other modes
    // AddCrosstabRowKeyColumns does it when called.
    if (mode == crosstabModeCells) {
        for (int k = 0; k < calc->rowKeyCount; ++k) {
            CrosstabColumn* column =
                NewColumn(calc, u"row_column", CrosstabTypeOfHolder(instance, ListHolderItem(calc->rowKeys_, k)),
                          int16_t(k));
            if (column == nullptr) {
                // From here on a failure must go through EndCrosstabCalc, which also gives the
                // report its aggregates back.
                EndCrosstabCalc(calc);
                return nullptr;
            }
            calc->columns[calc->columnCount++] = column;
        }
    }
    return calc;
}

// Call it once, before any value column is made, since the naming works on the first entries of
// the column list. After a start in cells mode it would add a second set.
bool AddCrosstabRowKeyColumns(CrosstabCalc* calc) {
    if (calc == nullptr) return false;
    for (int k = 0; k < calc->rowKeyCount; ++k) {
        const AttrExpr* key = ListHolderItem(calc->rowKeys_, k);
        CrosstabColumn* column = NewColumn(calc, u"row_column", CrosstabTypeOfHolder(calc->instance, key), int16_t(k));
        if (column == nullptr) return false;
        calc->columns[calc->columnCount++] = column;
    }
    return NameCrosstabRowKeyColumns(calc);
}

// A key whose text is a valid name lends it to its column. Other keys keep "row_column" with
// nameIsIdentifier 0, so several columns may share that name. The second loop bound covers a calc
// whose row-key columns are not all made.
bool NameCrosstabRowKeyColumns(CrosstabCalc* calc) {
    for (int k = 0; k < calc->rowKeyCount && k < calc->columnCount; ++k) {
        const AttrExpr* key = ListHolderItem(calc->rowKeys_, k);
        std::u16string text = TextOf(key != nullptr ? key->text : nullptr);
        bool named = IsValidCrosstabName(text);
        char16_t* name = CalcText(calc, named ? text : std::u16string(u"row_column"));
        if (name == nullptr) return false;
        calc->columns[k]->name = name;
        calc->columns[k]->nameIsIdentifier = named ? 1 : 0;
    }
    return true;
}

// Makes a single column group from the key expressions instead of the data, for which neither rows
// nor a current row are needed.
bool MakeCrosstabTemplateGroup(CrosstabCalc* calc) {
    if (calc == nullptr || calc->columnKeyCount == 0) return false;
    int first = calc->columnCount;
    if (!MakeValueColumns(calc, false)) return false;
    const AttrExpr* last = ListHolderItem(calc->columnKeys_, calc->columnKeyCount - 1);
    std::u16string text = TextOf(last != nullptr ? last->text : nullptr);
    // A last key with the text "region" names the columns "@region"; one whose text is not a valid
    // name gives "@col".
    char16_t* name = CalcText(calc, IsValidCrosstabName(text) ? u"@" + text : std::u16string(u"@col"));
    if (name == nullptr) return false;
    for (int c = first; c < calc->columnCount; ++c) calc->columns[c]->name = name;
    // The group's last value column carries the subtotals, one level for each key but the
    // innermost. Three column keys and two aggregate values give 2 levels and a subtotal count of
    // 4.
    calc->columns[calc->columnCount - 1]->subtotalLevels = int16_t(calc->columnKeyCount - 1);
    calc->subtotalCount = uint16_t((calc->columnKeyCount - 1) * calc->aggregateValueCount);
    calc->columnGroupCount = 1;
    return true;
}

void EndCrosstabCalc(CrosstabCalc* calc) {
    if (calc == nullptr) return;
    LXInstance* instance = calc->instance;
    CalcBlock* block = BlockOf(calc);
    // Must come before the report's pointers are put back, or the report's values would be
    // released instead of the calc's.
    ReleaseAggregateValues(instance, instance->objectValues);
    instance->objectAggregates = block->objectAggregates;
    instance->objectValues = block->objectValues;
    // The tables are still null when the cells were never computed.
    if (calc->columnKeys != nullptr) shHashDestroy(calc->columnKeys);
    if (calc->rowKeys != nullptr) shHashDestroy(calc->rowKeys);
    // Comes last: the calc and its block live in this owner, so neither may be read afterwards.
    shPoolOwnerDestroy(instance->pool, calc->owner);
}

// Returns 0 on success and 1 on unusable input or short memory. Running out of columns also
// returns 0, with the overflow flag set and the groups that fit kept. The given row array is left
// in its order; the work is done on a sorted copy.
int ComputeCrosstabCells(CrosstabCalc* calc, ItemSlot** rows, int32_t count) {
    if (calc == nullptr) return 1;
    LXInstance* instance = calc->instance;
    TableData* table = instance->tableData;
    if (table == nullptr || table->primaryBuffer == nullptr || count < 0 || (rows == nullptr && count > 0)) return 1;

    if (instance->root != nullptr) instance->root->SetStatusText(kStatusColumns);
    KeyWords columnWords, rowWords;
    columnWords.Read(instance, calc->columnKeys_, rows, count);
    rowWords.Read(instance, calc->rowKeys_, rows, count);
    // Column keys come before row keys, so sorting puts each column group in one stretch and,
    // within it, equal row keys side by side. Both run searches below compare neighbours only and
    // depend on this.
    std::vector<Words> all = columnWords.parts;
    all.insert(all.end(), rowWords.parts.begin(), rowWords.parts.end());
    std::vector<uint32_t> order = StableOrderByWords(all, size_t(count));
    std::vector<ItemSlot*> sorted(static_cast<size_t>(count));
    // The entry order[i] is the original index of the row at sorted position i. The key words stay
    // in original order, so they are reached through order, while the table is addressed by sorted
    // position.
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = rows[order[i]];
    // From here the current row means a sorted position. The key words had to be read before this,
    // from the rows as given.
    SortedRowsView view(table->primaryBuffer, sorted.data(), count);
    int32_t savedRow = table->currentRow;
    // Declared after the view and so undone first: the row number is put back, then the buffer it
    // belongs to.
    struct RestoreRow {
        TableData* table;
        int32_t row;
        ~RestoreRow() { table->currentRow = row; }
    } restoreRow{table, savedRow};

    // Column groups: runs of equal column keys.
    size_t columnKeys = columnWords.KeyCount();
    std::vector<Run> groups;
    // Column keys A, A, B give the runs {0, 2} and {2, 3}. No rows give no runs.
    for (int32_t i = 0; i < count;) {
        int32_t end = i + 1;
        while (end < count && columnWords.Equal(order[size_t(i)], order[size_t(end)], columnKeys)) ++end;
        groups.push_back({i, end});
        i = end;
    }

    // Cells mode takes its headers from the data; in other modes dataValues decides between data
    // and "@" texts.
    bool fromData = calc->mode == crosstabModeCells || calc->dataValues != 0;
    calc->columnKeys = shHashCreate(calc->pool, NextHashSize(uint32_t(groups.size())), calc->owner,
                                    shHashExactKeys);
    if (calc->columnKeys == nullptr) return 1;
    size_t made = 0;
    for (const Run& g : groups) {
        // The first group without room ends the making, and the groups after it are left out even
        // if sorted rows remain for them.
        if (calc->columnCount + calc->columnKeyCount * calc->valueCount > calc->columnLimit) {
            calc->overflow = 1;
            break;
        }
        // The group's last row supplies its header texts. Any row would agree on the key words.
        table->currentRow = g.end - 1;
        int first = calc->columnCount;
        if (!MakeValueColumns(calc, fromData)) return 1;
        std::u16string key;
        // Built from the display texts in the same way as in FindCrosstabColumnGroup; change both
        // together or lookups will miss.
        for (int k = 0; k < calc->columnKeyCount; ++k) AppendKeyPart(key, calc->columns[first]->headers[k].text);
        // The index is stored plus one, so that index 0 would not become a null pointer, which the
        // lookup takes for "not found".
        shHashInsert(calc->columnKeys, key, reinterpret_cast<void*>(intptr_t(first) + 1));
        ++made;
    }
    // After an overflow this is less than the number of runs, so the loops below go by the groups
    // made.
    calc->columnGroupCount = uint16_t(made);
    // Subtotals: the last value column of a group ends every upper column
    // key whose value changes after it.
    for (size_t g = 0; g < made; ++g) {
        // With two row keys and three values, the first group ends at column 2 + 3 - 1 = 4. This
        // needs the row-key columns to be in place already, in other modes than cells too.
        CrosstabColumn* last = calc->columns[calc->firstValueColumn + (g + 1) * calc->valueCount - 1];
        for (size_t d = 1; d < columnKeys; ++d) {
            // Compares the first d keys with those of the next group. For year and quarter, the
            // groups (2001, Q1), (2001, Q2), (2002, Q1) end a year at the second and third. The
            // last group made ends all levels, and testing that first keeps the read of the next
            // run within bounds.
            bool ends = g + 1 == made ||
                        !columnWords.Equal(order[size_t(groups[g].first)], order[size_t(groups[g + 1].first)], d);
            if (!ends) continue;
            ++last->subtotalLevels;
            calc->subtotalCount = uint16_t(calc->subtotalCount + calc->aggregateValueCount);
        }
    }
    // Other modes need the columns and their subtotals but no cells.
    if (calc->mode != crosstabModeCells) return 0;

    if (instance->root != nullptr) instance->root->SetStatusText(kStatusRows);
    // Result rows: within each column group, runs of equal row keys; the
    // first sight of a row-key combination makes its result row.
    std::unordered_map<Words, int32_t, WordsHash> resultRows;
    // The reservation stops at 1048576 entries, so a large source does not claim memory for result
    // rows it may never have.
    resultRows.reserve(std::min<size_t>(size_t(count), 1u << 20));
    int firstAggregate = calc->crosstab != nullptr ? calc->crosstab->firstAggregate : 0;
    // Without a crosstab object the range covers the whole current list, which holds the calc's
    // own aggregates.
    int lastAggregate = calc->crosstab != nullptr ? calc->crosstab->lastAggregate
                        : instance->objectAggregates != nullptr ? instance->objectAggregates->count
                                                                : 0;
    Words key(rowWords.keyStart.back());
    size_t rowKeys = rowWords.KeyCount();
    for (size_t g = 0; g < made; ++g) {
        // Counts groups from 1, while g and the group argument of CrosstabValueColumn count from
        // 0.
        calc->currentColumnGroup = uint16_t(g + 1);
        calc->currentSourceRow = groups[g].first;
        for (int32_t i = groups[g].first; i < groups[g].end;) {
            int32_t end = i + 1;
            while (end < groups[g].end && rowWords.Equal(order[size_t(i)], order[size_t(end)], rowKeys)) ++end;
            // Done before the values are evaluated, for the rows of this one cell, so that its
            // aggregates do not still hold the previous run's results.
            if (lastAggregate > firstAggregate) ComputeObjectAggregates(instance, firstAggregate, lastAggregate, i, end);
            // The run's last row is the one at which row keys and values are evaluated, so a value
            // without an aggregate shows that row's content.
            table->currentRow = end - 1;
            for (size_t p = 0; p < key.size(); ++p) key[p] = rowWords.parts[p][order[size_t(end - 1)]];
            // A combination already seen in an earlier column group gets its existing result row
            // back. Result rows therefore stand in order of first sight: rows A, C in the first
            // group and A, B in the second give A, C, B.
            auto [found, added] = resultRows.try_emplace(key, calc->resultRowCount);
            int32_t resultRow = found->second;
            if (added) {
                ++calc->resultRowCount;
                // Row-key cells are filled once, when the result row is made; later column groups
                // reuse them.
                for (int k = 0; k < calc->rowKeyCount; ++k) {
                    CrosstabColumn* column = calc->columns[k];
                    void* cell = EvaluateCell(calc, ListHolderItem(calc->rowKeys_, k), column->type);
                    if (!AppendCell(calc, column, cell)) return 1;
                }
                // Gives the new row a cell in the value columns of all groups, keeping the columns
                // equally long. Combinations without source rows stay null.
                for (int c = calc->firstValueColumn; c < calc->columnCount; ++c) {
                    if (!AppendCell(calc, calc->columns[c], nullptr)) return 1;
                }
            }
            for (int v = 0; v < calc->valueCount; ++v) {
                // The value columns of group g start g times valueCount after the first: with two
                // row keys and three values, group 1 begins at column 5.
                CrosstabColumn* column = calc->columns[calc->firstValueColumn + int(g) * calc->valueCount + v];
                column->cells[resultRow] = EvaluateCell(calc, ListHolderItem(calc->values_, v), column->type);
            }
            i = end;
        }
    }
    calc->currentSourceRow = count;
    return 0;
}

// Groups count from 0. A group past the last one made is caught by the column count and gives
// null.
CrosstabColumn* CrosstabValueColumn(const CrosstabCalc* calc, int group, int value) {
    if (calc == nullptr || group < 0 || value < 0 || value >= calc->valueCount) return nullptr;
    int index = calc->firstValueColumn + group * calc->valueCount + value;
    return index < calc->columnCount ? calc->columns[index] : nullptr;
}

// Returns the index in calc->columns of the group's first value column, not the group's number, or
// -1. The texts must be the display texts of all column keys, outermost first; a null text counts
// as empty. Before ComputeCrosstabCells has made the table, the answer is -1.
int FindCrosstabColumnGroup(const CrosstabCalc* calc, const char16_t* const* keyTexts, int keyCount) {
    if (calc == nullptr || calc->columnKeys == nullptr || keyTexts == nullptr || keyCount != calc->columnKeyCount)
        return -1;
    std::u16string key;
    for (int k = 0; k < keyCount; ++k) AppendKeyPart(key, keyTexts[k] != nullptr ? keyTexts[k] : u"");
    void* found = shHashFind(calc->columnKeys, key);
    return found != nullptr ? int(reinterpret_cast<intptr_t>(found) - 1) : -1;
}

// Null stands for a null cell as well as for a row out of range. The cell remains owned by the
// calc, so it must not be used after EndCrosstabCalc.
const void* CrosstabCell(const CrosstabColumn* column, int32_t row) {
    if (column == nullptr || row < 0 || row >= column->cellCount) return nullptr;
    return column->cells[row];
}
