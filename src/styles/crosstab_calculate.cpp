// The crosstab report's calculation (static crosstabs: the computed cells
// copied into the columns the report's source declares), the header
// matching of its value columns and its status notifications.
#include "styles/crosstab_calculate.h"

#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/crosstab_retrieve.h"
#include "data/data_services.h"
#include "data/db_context.h"
#include "data/group_compute.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_compute.h"
#include "styles/crosstab_dynamic.h"
#include "styles/crosstab_lists.h"
#include "styles/crosstab_texts.h"

namespace {

constexpr uint16_t kMessageRefresh = 100;         // "Please refresh your crosstab definition."
constexpr uint16_t kMessageTooManyColumns = 102;  // "Warning: Crosstab can hold up to 300 columns only."
constexpr intptr_t kStatusPopulating = 169;       // "Populating crosstab."
constexpr size_t kStatusTextLimit = 256;

const char16_t* ListText(const AttrExpr* list) {
    return list != nullptr ? list->text : nullptr;
}

// Said in a box, or kept for the host where boxes are suppressed (a
// generated crosstab shows none), so the run, the export and the window
// say it too.
void Warn(LXInstance* instance, uint16_t id) {
    std::u16string text = MessageString(id);
    ShowReportWarning(instance, text.c_str());
}

int32_t PrimaryRows(const TableData* table) {
    return table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
}

// Frees the rows of the table's primary buffer (the table is current).
void FreePrimaryRows(LXInstance* instance, TableData* table) {
    LXDataBuffer* buffer = table->primaryBuffer;
    if (buffer == nullptr) return;
    for (int32_t r = buffer->rowCount; r > 0; --r) FreeRowCompletely(instance, buffer->rows[r - 1]);
    SetRowCount(table, bufferPrimary, 0);
}

// Every value column of the own table learns its value (from 1); false
// when a column's type differs from its value's result type or a row-key
// column's from its key's.
bool StoreValueNumbers(const CrosstabCalc* calc, TableData* own) {
    int k = calc->firstValueColumn;
    int values = calc->valueCount;
    for (int j = 1; j < own->slotCount; ++j) {
        ColumnDesc& column = own->columns[j];
        if (j <= k) {
            column.crosstabValue = 0;
            if (j - 1 < calc->columnCount && column.type != calc->columns[j - 1]->type) return false;
            continue;
        }
        int n = (j - k) % values;
        if (n == 0) n = values;
        column.crosstabValue = int16_t(n);
        if (k + n - 1 < calc->columnCount && column.type != calc->columns[k + n - 1]->type) return false;
    }
    return true;
}

// Copies the result rows into the own table (current): row-key columns from
// the row-key result columns, each group of value columns from the result
// group whose column-key texts equal the group's kept header texts; a group
// not found leaves its items null.
bool FillStaticRows(LXInstance* instance, const CrosstabCalc* calc, TableData* own) {
    int k = calc->firstValueColumn;
    int values = calc->valueCount;
    std::vector<int> groupOf(size_t(own->slotCount), -1);
    for (int j = k + 1; j < own->slotCount; j += values) {
        const ColumnDesc& column = own->columns[j];
        groupOf[size_t(j)] = FindCrosstabColumnGroup(calc, column.crosstabHeaders, column.crosstabHeaderCount);
    }
    for (int32_t r = 0; r < calc->resultRowCount; ++r) {
        int32_t row = PrimaryRows(own);
        for (int j = 1; j < own->slotCount; ++j) {
            const void* cell = nullptr;
            if (j <= k) {
                cell = CrosstabCell(calc->columns[j - 1], r);
            } else {
                int first = groupOf[size_t(k + 1 + ((j - k - 1) / values) * values)];
                if (first >= 0) cell = CrosstabCell(calc->columns[first + (j - k - 1) % values], r);
            }
            // A null value still makes the row.
            if (SetPrimaryItem(instance, row, j, cell) == 0) return false;
        }
    }
    return true;
}

CrosstabOutcome CalculateStatic(LXInstance* instance, CrosstabCalc* calc, TableData* own) {
    calc->dataValues = 1;
    int k = calc->firstValueColumn;
    int slots = own->slotCount;
    if (slots < k + 1 || (slots - k - 1) % calc->valueCount != 0 || own->crosstabDataCount == 0 ||
        own->crosstabData == nullptr) {
        return crosstabRefresh;
    }
    if (!StoreValueNumbers(calc, own)) return crosstabRefresh;
    if (ParseCrosstabHeaderData(instance, *calc) != 0) return crosstabRefresh;
    for (int j = k + 1; j < slots; ++j) {
        if (own->columns[j].crosstabHeaderCount != calc->columnKeyCount) return crosstabRefresh;
    }
    if (instance->root != nullptr) instance->root->SetStatusText(kStatusPopulating);
    FreePrimaryRows(instance, own);
    if (!FillStaticRows(instance, calc, own)) return crosstabRefresh;
    StoreValueNumbers(calc, own);
    return calc->overflow != 0 ? crosstabTooManyColumns : crosstabDone;
}

}  // namespace

CrosstabOutcome CalculateCrosstab(LXInstance* instance, TableData* own) {
    if (instance == nullptr) return crosstabNothing;
    TableData* source = instance->tableData;
    if (own == nullptr) own = source;
    CrosstabDefinition* crosstab = FindCrosstabObject(instance);
    const char16_t* columns = crosstab != nullptr ? ListText(crosstab->columns) : nullptr;
    const char16_t* rows = crosstab != nullptr ? ListText(crosstab->rows) : nullptr;
    const char16_t* values = crosstab != nullptr ? ListText(crosstab->values) : nullptr;
    if (source == nullptr || PrimaryRows(source) == 0 || columns == nullptr || rows == nullptr || values == nullptr) {
        instance->tableData = own;
        return crosstabNothing;
    }

    // The lists name the source's columns.
    BuildExprNameTable(instance);
    CrosstabCalc* calc = BeginCrosstabCalc(instance, crosstab, crosstabModeCells, columns, rows, values);
    CrosstabOutcome outcome = crosstabRefresh;
    std::u16string failure;
    if (calc == nullptr) failure = CrosstabListsProblem(instance, columns, rows, values);
    if (calc != nullptr) {
        LXDataBuffer* buffer = source->primaryBuffer;
        std::vector<ItemSlot*> copy(buffer->rows, buffer->rows + buffer->rowCount);
        int computed = ComputeCrosstabCells(calc, copy.data(), int32_t(copy.size()));
        instance->tableData = own;
        BuildExprNameTable(instance);
        bool dynamic = crosstab->dynamic != 0 || (instance->stateFlags & lxStateCrosstabChanged) != 0;
        // A dynamic crosstab (or one whose lists changed) gets the columns of
        // the data first; its rows then fill as a static crosstab's do.
        if (computed == 0 && dynamic) {
            if (BuildDynamicColumns(instance, calc) == 0) {
                own = instance->tableData;
                outcome = CalculateStatic(instance, calc, own);
            }
        } else if (computed == 0) {
            outcome = CalculateStatic(instance, calc, own);
        }
        EndCrosstabCalc(calc);
    }
    instance->tableData = own;
    if (outcome != crosstabNothing) BuildExprNameTable(instance);
    if (outcome == crosstabDone || outcome == crosstabTooManyColumns) {
        RecalcAggregates(instance);
        RecalcGroups(instance);
    }
    // The retrieve (or the Modify) that asked says why no rows were made.
    if (outcome == crosstabRefresh)
        SetCrosstabFailure(instance, failure.empty() ? MessageString(kMessageRefresh) : failure);
    if (outcome == crosstabTooManyColumns) Warn(instance, kMessageTooManyColumns);
    return outcome;
}

std::u16string ExpandCrosstabValueExpr(std::u16string_view name, std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'@') {
            out += text[i++];
            continue;
        }
        out += name;
        while (i < text.size() && text[i] != u' ') ++i;
    }
    return out;
}

void LXCrosstabLX::Calculate(intptr_t a) {
    CalculateCrosstab(instance, reinterpret_cast<TableData*>(a));
}

int LXCrosstabLX::IsColumnOfGroup(intptr_t a, intptr_t b) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (a == 0 || b == 0 || table == nullptr || a < 1 || a >= table->slotCount) return 0;
    return table->columns[a].crosstabValue == b ? 1 : 0;
}

int LXCrosstabLX::MatchesColumnHeader(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    if (IsColumnOfGroup(a, b) == 0 || d == 0) return 0;
    const ColumnDesc& column = instance->tableData->columns[a];
    int n = column.crosstabHeaderCount;
    int level = int(c);
    if (column.crosstabHeaders == nullptr || level < 1 || level > n) return 0;
    // Headers are kept outermost first; level 1 is the innermost.
    std::u16string header;
    if (n <= 2) {
        const char16_t* h = column.crosstabHeaders[n - level];
        header = h != nullptr ? h : u"";
    } else {
        for (int i = 0; i <= n - level; ++i) {
            if (column.crosstabHeaders[i] != nullptr) header += column.crosstabHeaders[i];
        }
    }
    return header == reinterpret_cast<const char16_t*>(d) ? 1 : 0;
}

void LXCrosstabLX::SetStatusText(intptr_t a) {
    if (!IsEventEnabled(instance, evStatusText)) return;
    std::u16string text = MessageString(uint16_t(a));
    if (text.size() > kStatusTextLimit) text.resize(kStatusTextLimit);
    char16_t* copy = SetEventText(instance, text.c_str());
    SetEventArgs(instance, {reinterpret_cast<intptr_t>(copy)});
    NotifyOwner(instance, evStatusText);
}
