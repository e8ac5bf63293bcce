// The criteria cells of query mode: storing a cell from its text, the checks
// of criteria.required columns, criteria added by the host, and the grid and
// sort row handed to the WHERE and ORDER builders.
#include <algorithm>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/query_mode.h"
#include "data/nested_context.h"
#include "data/select.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "objects/column.h"
#include "platform/db/sqltext.h"
#include "platform/shr/text16.h"

namespace {

// Null when the report, its table data or the area is absent. Callers test this result before they
// use CellCount or FirstCriteriaCell, which read the instance without a check.
QueryArea* AreaOf(LXInstance* instance) {
    return instance != nullptr && instance->tableData != nullptr ? instance->tableData->queryArea : nullptr;
}

// One past the last cell index in use, not a number of criteria rows: with sorting on, index 0
// belongs to the sort row. Loops over criteria run from FirstCriteriaCell up to this value.
int CellCount(const LXInstance* instance) {
    return instance->querySort != 0 ? kCriteriaCellsMax : kCriteriaRows;
}

// The first cell index of the criteria rows (the sort row comes before).
int FirstCriteriaCell(const LXInstance* instance) {
    return instance->querySort != 0 ? 1 : 0;
}

// The kind test is what makes the downcast valid; an object of another kind is treated like no
// object. A column without a column object can therefore not be a required one.
const ColumnDefinition* ColumnObject(const TableData* t, int slot) {
    const GobDefinition* object = t->columns[slot].object;
    return object != nullptr && object->kind == gobColumn ? static_cast<const ColumnDefinition*>(object) : nullptr;
}

bool IsCriteriaRequired(const TableData* t, int slot) {
    const ColumnDefinition* object = ColumnObject(t, slot);
    return object != nullptr && (object->columnFlags & colFlagCriteriaRequired) != 0;
}

// A column takes part in the criteria unless its column object is hidden. A
// column shown by no object can only have criteria from the host: they count.
bool TakesPart(LXInstance* instance, int slot) {
    const GobDefinition* object = instance->tableData->columns[slot].object;
    if (object == nullptr || object->visible == nullptr) return true;
    // The visible attribute is evaluated on each call, so a column may join or leave the criteria
    // as its value changes.
    return EvalAttrLong(instance, object->visible) != 0;
}

bool ValidSlot(const TableData* t, int slot) {
    return t != nullptr && slot >= 1 && slot < t->slotCount;
}

// Null means that no cell was ever asked for in this column. The area's list can be shorter than
// the table's slot count and can hold empty entries, because CriteriaCellAt makes the cells of a
// column on first use.
const CriteriaColumn* ColumnCells(const QueryArea* area, int slot) {
    return area != nullptr && slot >= 1 && size_t(slot) < area->columns.size() ? area->columns[size_t(slot)].get()
                                                                                 : nullptr;
}

// Whether a criterion stands before a cell: the nearest cell with tokens in
// an earlier column of the same row, else in any column of an earlier row.
bool HasPreviousCriteria(LXInstance* instance, int slot, int row) {
    const QueryArea* area = AreaOf(instance);
    int first = FirstCriteriaCell(instance);
    for (size_t c = 1; c < area->columns.size(); ++c) {
        const CriteriaColumn* column = area->columns[c].get();
        if (column == nullptr) continue;
        // For slot 3 in row 2, a cell in slot 2 of row 2 counts and one in slot 4 of row 2 does
        // not, while one in slot 4 of row 1 does. Hidden columns count here as well.
        if (int(c) < slot && !column->cells[row].empty()) return true;
        for (int r = first; r < row; ++r) {
            if (!column->cells[r].empty()) return true;
        }
    }
    return false;
}

// The marks of a walk over criteria tokens.
struct RequiredMarks {
    bool equality = false;
    bool otherOperator = false;
    bool orSeen = false;   // an "or", or a value after a value without a connector
    bool valueSeen = false;

    // The marks add up over successive calls, so one object walks all the cells of a column.
    // valueSeen carries over from cell to cell: values in two rows with no connector between them
    // count as an "or".
    void Walk(const CriteriaCell& cell) {
        for (const CriteriaToken& token : cell) {
            if (token.kind == criteriaOperator) {
                (token.text == u"=" ? equality : otherOperator) = true;
            } else if (token.kind == criteriaConnector) {
                if (text16::EqualNoCase(token.text, u"or")) orSeen = true;
                // Any connector allows another value to follow; orSeen, once set, stays set.
                valueSeen = false;
            } else if (token.kind == criteriaValue) {
                if (valueSeen) orSeen = true;
                valueSeen = true;
            }
        }
    }
    // An equality must be present, and an "or" must not offer a way round it through another
    // operator. "= 5" or "= 7" holds, "= 5" and "> 3" holds, "= 5" or "> 7" does not, and "> 5"
    // alone fails for want of an equality.
    bool Holds() const { return equality && !(otherOperator && orSeen); }
};

// The column's name in the database, every part a quoted identifier.
std::u16string QuotedDbName(const ColumnDesc& column) {
    std::u16string_view name = column.dbName != nullptr ? column.dbName : column.name;
    std::u16string out;
    std::u16string part;
    size_t start = 0;
    for (int n = 0; n < 3; ++n) {
        // At most three parts are split off, and the third takes the rest with its dots: a.b.c.d
        // gives a, b and c.d. A part that shDbQuoteName refuses is put in as it stands.
        size_t dot = n < 2 ? name.find(u'.', start) : std::u16string_view::npos;
        std::u16string_view segment = name.substr(start, dot == std::u16string_view::npos ? dot : dot - start);
        if (!out.empty()) out += u'.';
        out += shDbQuoteName(nullptr, segment, &part) ? part : std::u16string(segment);
        if (dot == std::u16string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

CriteriaColumnRef ColumnRef(const ColumnDesc& column, std::u16string_view sql) {
    CriteriaColumnRef ref;
    ref.dataType = column.type;
    ref.number = column.id;
    // The select's own text for the column is preferred; the quoted database name is used when the
    // lookup fails or gives an empty text.
    if (!shSqlSelectItem(sql, column.id, &ref.reference) || ref.reference.empty()) ref.reference = QuotedDbName(column);
    return ref;
}

// The slot of the named column, 0 when none.
int FindColumn(const TableData* table, std::u16string_view name) {
    // Slots start at 1, which leaves 0 free to mean that nothing was found. Removed columns are
    // passed over, so one of them cannot hide a live column of the same name.
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        if (column.name != nullptr && (column.flags & colFlagDeleted) == 0 && text16::EqualNoCase(column.name, name)) {
            return c;
        }
    }
    return 0;
}

// Computed and removed columns take no criteria.
bool IsComputed(const ColumnDesc& c) {
    return c.compute != nullptr || c.computeText != nullptr || (c.flags & colFlagDeleted) != 0;
}

}  // namespace

// Together with CriteriaRowsEnd this gives a half-open range of cell indexes, 1 up to the end with
// a sort row and 0 up to the end without. Both need a non-null instance.
int32_t FirstCriteriaRow(const LXInstance* instance) { return FirstCriteriaCell(instance); }

int32_t CriteriaRowsEnd(const LXInstance* instance) { return CellCount(instance); }

// Makes the column's cells on first access, so even a look at an empty cell can allocate. Row 0 is
// accepted with sorting on and is then the sort cell. The cells hang from a pointer in the area's
// list, so a later growth of that list does not move the cell returned here.
CriteriaCell* CriteriaCellAt(LXInstance* instance, int column, int32_t row) {
    QueryArea* area = AreaOf(instance);
    if (area == nullptr || !ValidSlot(instance->tableData, column) || IsComputed(instance->tableData->columns[column]) ||
        row < 0 || row >= CellCount(instance)) {
        return nullptr;
    }
    // A column added to the table since the area was made.
    if (size_t(column) >= area->columns.size()) area->columns.resize(size_t(column) + 1);
    if (!area->columns[size_t(column)]) area->columns[size_t(column)] = std::make_unique<CriteriaColumn>();
    return &area->columns[size_t(column)]->cells[row];
}

int SetCriteriaCell(LXInstance* instance, int column, int32_t row, std::u16string_view text) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (!ValidSlot(t, column) || IsComputed(t->columns[column])) return 1;
    CriteriaCell* cell = CriteriaCellAt(instance, column, row);
    if (cell == nullptr) return 1;
    // A sort choice is not parsed but kept whole as one value token. An empty text is replaced by
    // the text for 282, the one that HasQueryAreaCriteria does not count as a criterion.
    if (instance->querySort != 0 && row == 0) {
        CriteriaToken token;
        token.kind = criteriaValue;
        token.text = text.empty() ? SortChoiceText(282) : std::u16string(text);
        *cell = {token};
        return 0;
    }
    CriteriaCell old = std::move(*cell);
    cell->clear();
    bool required = IsCriteriaRequired(t, column);
    CriteriaCell parsed;
    int result = ParseCriteriaCell(instance->pool, text, CriteriaClassOf(t->columns[column].type),
                                   HasPreviousCriteria(instance, column, row), &parsed);
    // A refused text leaves the cell as it was: it still matches the text
    // the row shows.
    if (result == 0) {
        *cell = std::move(parsed);
        // The new tokens must be in the cell before this check, which reads the whole column from
        // the area. A text that parses but takes away the only equality of a required column is
        // refused, and the old tokens come back.
        if (!required || CheckRequiredCriteria(column, instance) == 0) return 0;
    }
    *cell = std::move(old);
    return 1;
}

// Returns 0 when the column's criteria satisfy the requirement and 1 when they do not, also when
// the column has no cells at all. The rows are judged together, so an equality in one row serves
// the whole column; the sort row is left out.
int CheckRequiredCriteria(int column, LXInstance* instance) {
    const CriteriaColumn* cells = ColumnCells(AreaOf(instance), column);
    if (cells == nullptr) return 1;
    RequiredMarks marks;
    for (int r = FirstCriteriaCell(instance); r < CellCount(instance); ++r) marks.Walk(cells->cells[r]);
    return marks.Holds() ? 0 : 1;
}

void FindMissingRequiredCriteria(LXInstance* instance, int32_t* row, int* column, std::u16string* name,
                                 int32_t startRow, int startColumn) {
    *row = 0;
    *column = 0;
    // The outputs are cleared before the first return, so row 0 and column 0 tell the caller that
    // nothing was reported. Neither can come from a report, whose rows and columns start at 1.
    name->clear();
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    QueryArea* area = AreaOf(instance);
    if (t == nullptr || area == nullptr) return;
    // startRow counts from 1, and smaller values are taken as 1. Row 1 is cell 1 with a sort row
    // and cell 0 without.
    int start = std::max(startRow, 1) - 1 + FirstCriteriaCell(instance);
    auto report = [&](int slot, int32_t r) {
        *row = r;
        *column = slot;
        const ColumnDefinition* object = ColumnObject(t, slot);
        // The column object's name goes before the table column's; with neither, the name stays
        // empty.
        const char16_t* text = object != nullptr && object->name != nullptr ? object->name : t->columns[slot].name;
        if (text != nullptr) *name = text;
    };
    for (int c = std::max(startColumn, 1); c < t->slotCount; ++c) {
        if (!IsCriteriaRequired(t, c)) continue;
        const CriteriaColumn* cells = ColumnCells(area, c);
        if (cells == nullptr) {
            report(c, 1);
            return;
        }
        // The marks of one column: another column's "or" says nothing here.
        RequiredMarks marks;
        for (int r = start; r < CellCount(instance); ++r) {
            marks.Walk(cells->cells[r]);
            if (marks.otherOperator && (marks.orSeen || r == start)) {
                report(c, r + 1);
                return;
            }
        }
    }
}

int32_t CountCriteriaRows(LXInstance* instance) {
    QueryArea* area = AreaOf(instance);
    if (area == nullptr) return 0;
    int32_t used = -1;
    for (size_t c = 1; c < area->columns.size(); ++c) {
        const CriteriaColumn* column = area->columns[c].get();
        if (column == nullptr || !TakesPart(instance, int(c))) continue;
        for (int r = FirstCriteriaCell(instance); r < CellCount(instance); ++r) {
            if (!column->cells[r].empty() && r > used) used = r;
        }
    }
    // The result is the highest used index plus one, so gaps and the sort row's place are
    // included: a lone criterion in cell 3 gives 4, and none at all gives 0.
    return used + 1;
}

// Puts the text in the primary buffer, where the row shows it; the criteria cell itself is set by
// SetCriteriaCell. Returns 0 without a change when the buffer has no such row or the slot is out
// of range.
int StoreCriteriaItem(LXInstance* instance, int32_t row, int column, std::u16string_view text) {
    TableData* t = instance->tableData;
    LXDataBuffer* p = t != nullptr ? t->primaryBuffer : nullptr;
    if (p == nullptr || row < 0 || row >= p->rowCount || !ValidSlot(t, column)) return 0;
    // The old value is released before its slot is written again.
    p->FreeItem(row, column);
    // The view need not end in a zero, which the c_str() of a copy does. An empty text is stored
    // as a null item.
    std::u16string copy(text);
    return p->PutItem(row, column, copy.empty() ? nullptr : NewItemText(instance, copy.c_str()));
}

int AddColumnCriteria(LXInstance* instance, std::u16string_view name, std::u16string_view text, std::string* why) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    int slot = table != nullptr ? FindColumn(table, name) : 0;
    if (slot == 0) {
        *why = "no column is named " + text16::ToUtf8(name);
        return 0;
    }
    if (IsComputed(table->columns[slot])) {
        *why = "the column " + text16::ToUtf8(name) + " is computed and takes no criteria";
        return 0;
    }
    // Query mode is switched on only for the time of the call if it was off. The name and the
    // computed test come earlier, so their failures return without having touched the mode.
    bool wasOn = instance->Flag2(lxFlag2QueryMode);
    if (!wasOn && ToggleQueryMode(instance, 0) == 0) {
        *why = "the report's select cannot take criteria";
        return 0;
    }
    int result = 1;
    int32_t row = -1;
    // Takes the first row in which this column is empty, whatever other columns hold there. The
    // sort row is not considered.
    for (int r = FirstCriteriaCell(instance); r < CellCount(instance) && row < 0; ++r) {
        CriteriaCell* cell = CriteriaCellAt(instance, slot, r);
        if (cell != nullptr && cell->empty()) row = r;
    }
    if (row < 0) {
        *why = "every criteria row of the column " + text16::ToUtf8(name) + " is taken";
        result = 0;
    } else if (SetCriteriaCell(instance, slot, row, text) != 0) {
        *why = "the criterion '" + text16::ToUtf8(text) + "' is not valid for the column " + text16::ToUtf8(name);
        result = 0;
    } else {
        StoreCriteriaItem(instance, row, slot, text);
    }
    // Reached on success and on the two failures above alike, so the caller gets back the mode it
    // had.
    if (!wasOn) ToggleQueryMode(instance, 0);
    return result;
}

// A criteria text that cannot be imported leaves no criteria behind: none
// of them applies rather than a part of them.
static int FailImport(LXInstance* instance) {
    ClearCriteria(instance);
    return 0;
}

// Each non-empty line fills one criteria row, and its tab-separated fields go to the columns that
// take criteria. Query mode must already be on. Cells that the text does not name keep their
// criteria, unless the import fails.
int ImportCriteriaText(LXInstance* instance, std::u16string_view text) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr || AreaOf(instance) == nullptr || !instance->Flag2(lxFlag2QueryMode)) return 0;
    int32_t row = FirstCriteriaCell(instance);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(start, end - start);
        start = end + 1;
        // A carriage return with a line feed after it is one line end; either of them alone is one
        // too.
        if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
        // An empty line uses up no row, whereas a line of tabs alone does.
        if (line.empty()) continue;
        if (row >= CellCount(instance)) return FailImport(instance);
        int slot = 1;
        size_t from = 0;
        // Computed and removed columns have no field in the text. With column 2 computed, "x", a
        // tab and "y" put x in column 1 and y in column 3.
        for (;;) {
            while (slot < t->slotCount && IsComputed(t->columns[slot])) ++slot;
            size_t tab = line.find(u'\t', from);
            std::u16string_view field = line.substr(from, tab == std::u16string_view::npos ? line.npos : tab - from);
            if (!field.empty()) {
                // Empty fields past the last column do no harm, but a text there fails the import,
                // as a refused criterion does.
                if (slot >= t->slotCount || SetCriteriaCell(instance, slot, row, field) != 0) return FailImport(instance);
                StoreCriteriaItem(instance, row, slot, field);
            }
            if (tab == std::u16string_view::npos) break;
            from = tab + 1;
            ++slot;
        }
        ++row;
    }
    return 1;
}

bool QueryCriteriaGrid(LXInstance* instance, std::u16string_view sql, CriteriaGrid* grid) {
    *grid = CriteriaGrid();
    QueryArea* area = AreaOf(instance);
    if (area == nullptr) return false;
    const TableData* t = instance->tableData;
    int first = FirstCriteriaCell(instance);
    int rows = CellCount(instance) - first;
    bool any = false;
    for (int c = 1; c < t->slotCount && size_t(c) < area->columns.size(); ++c) {
        const CriteriaColumn* column = area->columns[size_t(c)].get();
        if (column == nullptr || IsComputed(t->columns[c]) || !TakesPart(instance, c)) continue;
        bool used = false;
        // Only criteria rows are looked at, so a column with nothing but a sort choice stays out
        // of the grid.
        for (int r = first; r < CellCount(instance); ++r) used = used || !column->cells[r].empty();
        if (!used) continue;
        any = true;
        size_t index = grid->columns.size();
        grid->columns.push_back(ColumnRef(t->columns[c], sql));
        grid->rows.resize(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            // Every row grows with each column added, which keeps position index in a row matched
            // to grid->columns[index]. Rows without criteria stay in the grid as empty cells.
            grid->rows[size_t(r)].resize(index + 1);
            grid->rows[size_t(r)][index] = column->cells[first + r];
        }
    }
    // A nested child's ":name" values read its parent row.
    if (any && instance->Flag3(lxFlag3NestedInstance) && NestedHooks().parentItemText != nullptr) {
        // The function keeps the bare instance pointer, so the grid must not be used after the
        // report is gone.
        grid->parentValue = [instance](std::u16string_view name, std::u16string* text) {
            return NestedHooks().parentItemText(instance, name, text);
        };
    }
    return any;
}

bool QuerySortList(LXInstance* instance, std::u16string_view sql, std::u16string* order) {
    order->clear();
    QueryArea* area = AreaOf(instance);
    if (area == nullptr || instance->querySort == 0) return false;
    const TableData* t = instance->tableData;
    std::vector<CriteriaColumnRef> columns;
    std::vector<CriteriaCell> sortRow;
    // columns and sortRow are filled in step, entry for entry, in slot order. Hidden, computed and
    // removed columns are left out even when they hold a sort choice.
    for (int c = 1; c < t->slotCount && size_t(c) < area->columns.size(); ++c) {
        const CriteriaColumn* column = area->columns[size_t(c)].get();
        if (column == nullptr || column->cells[0].empty() || IsComputed(t->columns[c]) || !TakesPart(instance, c)) {
            continue;
        }
        columns.push_back(ColumnRef(t->columns[c], sql));
        sortRow.push_back(column->cells[0]);
    }
    return BuildCriteriaOrderSql(columns, sortRow, instance->querySortByName != 0, order);
}

bool HasQueryAreaCriteria(LXInstance* instance) {
    QueryArea* area = AreaOf(instance);
    if (area == nullptr) return false;
    std::u16string none = SortChoiceText(282);
    for (const auto& column : area->columns) {
        if (!column) continue;
        for (int r = 0; r < CellCount(instance); ++r) {
            const CriteriaCell& cell = column->cells[r];
            if (cell.empty()) continue;
            // Any token in a criteria row counts. In the sort row a cell counts only if its text
            // differs from the one for 282, so a report whose sort cells all hold that text has no
            // criteria. Hidden columns are included.
            if (r > 0 || instance->querySort == 0) return true;
            if (cell.front().text != none) return true;
        }
    }
    return false;
}
