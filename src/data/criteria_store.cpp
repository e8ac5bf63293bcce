// The report's criteria store: cells parsed by the column's class, kept per
// report until it is destroyed, and the grid the condition is built from.
#include "data/criteria_store.h"

#include <map>
#include <vector>

#include "data/select.h"
#include "data/table_data.h"
#include "host/instance.h"
#include "platform/db/sqltext.h"
#include "platform/shr/text16.h"

namespace {

// Column slot -> cells by criteria row.
using Store = std::map<int, std::vector<CriteriaCell>>;

// The key is the report's address alone, so the entry has to be erased before that address is used
// for another report, which would otherwise start with the old criteria.
std::map<const LXInstance*, Store>& Stores() {
    static std::map<const LXInstance*, Store> stores;
    return stores;
}

// The slot of the named column, 0 when none.
int FindColumn(const TableData* table, std::u16string_view name) {
    // Slot 0 is passed over, which leaves 0 free to mean that nothing matched.
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        if (column.name != nullptr && text16::EqualNoCase(column.name, name)) return c;
    }
    return 0;
}

// The column's name in the database, every part a quoted identifier.
std::u16string QuotedDbName(const ColumnDesc& column) {
    std::u16string_view name = column.dbName != nullptr ? column.dbName : column.name;
    std::u16string out;
    std::u16string part;
    size_t start = 0;
    for (int n = 0; n < 3; ++n) {
        // Splits at the first two dots at most, and the third piece takes the rest: a.b.c.d gives
        // a, b and c.d. A piece that shDbQuoteName refuses is put in unquoted.
        size_t dot = n < 2 ? name.find(u'.', start) : std::u16string_view::npos;
        std::u16string_view piece = name.substr(start, dot == std::u16string_view::npos ? dot : dot - start);
        if (!out.empty()) out += u'.';
        out += shDbQuoteName(nullptr, piece, &part) ? part : std::u16string(piece);
        if (dot == std::u16string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

}  // namespace

int AddColumnCriteria(LXInstance* instance, std::u16string_view name, std::u16string_view text, std::string* why) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    int slot = table != nullptr ? FindColumn(table, name) : 0;
    if (slot == 0) {
        *why = "no column is named " + text16::ToUtf8(name);
        return 0;
    }
    const ColumnDesc& column = table->columns[slot];
    if (column.computeText != nullptr || column.compute != nullptr) {
        *why = "the column " + text16::ToUtf8(name) + " is computed and takes no criteria";
        return 0;
    }
    Store& store = Stores()[instance];
    std::vector<CriteriaCell>& cells = store[slot];
    // Stops at the first gap, or at cells.size() when the column has none.
    size_t row = 0;
    while (row < cells.size() && !cells[row].empty()) ++row;
    // A criterion earlier in the same row or in any earlier row.
    bool hasPrevious = row > 0;
    for (const auto& [other, otherCells] : store) {
        // Slots to the left count only if filled in this same row. With slot 3 filled in row 0, a
        // first criterion for slot 5 has a previous one, while one for slot 2 has not.
        if (other < slot && row < otherCells.size() && !otherCells[row].empty()) hasPrevious = true;
    }
    CriteriaCell cell;
    if (ParseCriteriaCell(instance->pool, text, CriteriaClassOf(column.type), hasPrevious, &cell) != 0) {
        *why = "the criterion '" + text16::ToUtf8(text) + "' is not valid for the column " + text16::ToUtf8(name);
        // The lookup of store[slot] made an entry even for a refused text; left there, it would
        // make HasColumnCriteria answer true.
        if (cells.empty()) store.erase(slot);
        return 0;
    }
    if (cell.empty()) return 1;
    // row never exceeds cells.size(), so one new cell is enough.
    if (row == cells.size()) cells.emplace_back();
    cells[row] = std::move(cell);
    return 1;
}

bool HasColumnCriteria(LXInstance* instance) {
    auto it = Stores().find(instance);
    // A report can have a store without slots, left by a refused first criterion, so finding the
    // report is not enough.
    return it != Stores().end() && !it->second.empty();
}

CriteriaGrid QueryCriteriaGrid(LXInstance* instance, std::u16string_view select) {
    CriteriaGrid grid;
    auto it = Stores().find(instance);
    if (it == Stores().end() || instance->tableData == nullptr) return grid;
    const TableData* table = instance->tableData;
    std::u16string sql(select);
    if (IsQueryForm(sql.c_str())) {
        std::u16string converted;
        sql = shQVSelectToSql(nullptr, sql, &converted) ? converted : u"";
    }
    // The map runs in ascending slot order, the same order by which AddColumnCriteria decided
    // whether a criterion has a previous one.
    for (const auto& [slot, cells] : it->second) {
        const ColumnDesc& column = table->columns[slot];
        CriteriaColumn c;
        c.dataType = column.type;
        c.number = column.id;
        // The select's own expression for the column's number comes first; the quoted database
        // name stands in when there is none.
        if (!shSqlSelectItem(sql, column.id, &c.reference) || c.reference.empty()) c.reference = QuotedDbName(column);
        size_t index = grid.columns.size();
        grid.columns.push_back(std::move(c));
        if (grid.rows.size() < cells.size()) grid.rows.resize(cells.size());
        for (size_t r = 0; r < cells.size(); ++r) {
            // Rows grow only as far as the column being written. If the first column has two cells
            // and the second one, row 0 ends with two cells and row 1 with one, so a row can be
            // shorter than grid.columns.
            grid.rows[r].resize(index + 1);
            grid.rows[r][index] = cells[r];
        }
    }
    return grid;
}

void ClearColumnCriteria(LXInstance* instance) {
    Stores().erase(instance);
}
