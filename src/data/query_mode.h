// Query mode: the report's primary buffer shows 24 criteria rows (25 with the
// sort row on top) instead of its retrieved rows, which are kept aside in the
// query area until query mode is switched off. The query area also keeps the
// parsed criteria of every cell; the next retrieve builds its WHERE and ORDER
// from them (select_criteria.h), whether query mode is on or off.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/criteria.h"

#include "platform/win/types.h"

struct LXInstance;
struct TableData;
using ItemSlot = uintptr_t;

// Criteria rows without the sort row, and the most cells a column keeps.
constexpr int kCriteriaRows = 24;
constexpr int kCriteriaCellsMax = kCriteriaRows + 1;

// The cells of one column: index r is the cell of primary row r (with query
// sort on, cell 0 is the sort row's cell). An empty cell holds no tokens.
struct CriteriaColumn {
    CriteriaCell cells[kCriteriaCellsMax];
};

struct QueryArea {
    // The other buffer: the retrieved rows while query mode is on, the
    // criteria rows while it is off.
    int32_t otherCount = 0;
    int32_t otherCapacity = 0;
    int32_t otherFirstVisible = 0;
    int32_t otherLastVisible = 0;
    int32_t otherCurrentRow = -1;
    ItemSlot** otherRows = nullptr;  // a row array of the report's pool
    // One entry per column slot (slot 0 unused); null: no criteria yet.
    std::vector<std::unique_ptr<CriteriaColumn>> columns;
};

// 1 when the report can enter query mode, 0 when it cannot, -5 when neither
// a window holding a report nor an instance is given.
int IsQueryCapable(HWND window, LXInstance* instance);
// Switches query mode on when off and off when on: 1, or 0 when the report
// cannot enter query mode (leaving it always succeeds). repaint 0: nothing is
// redrawn (the pairs of calls around work on the retrieved rows).
int ToggleQueryMode(LXInstance* instance, int repaint);
// Switches the sort row on or off (entering query mode first when needed).
void ToggleQuerySort(LXInstance* instance);
// Frees every criterion, switches query sort off and gives the report 24
// fresh empty criteria rows (entering query mode for it and leaving it again
// when it was off).
void ClearCriteria(LXInstance* instance);
// The sort row's column texts by string id: 280 "Ascending", 281
// "Descending", 282 "(not sorted)".
std::u16string SortChoiceText(int id);

// Leaves query mode for the scope (the retrieved rows in the primary buffer)
// and enters it again at the end; nothing when query mode is off.
class QueryModeLeave {
public:
    explicit QueryModeLeave(LXInstance* instance);
    ~QueryModeLeave();
    QueryModeLeave(const QueryModeLeave&) = delete;
    QueryModeLeave& operator=(const QueryModeLeave&) = delete;
    bool Left() const { return left_; }

private:
    LXInstance* instance_;
    bool left_ = false;
};

// Stores one cell (0-based primary row of the criteria rows, column slot)
// from its text: 0 on success; non-zero when the text is no valid criterion
// for the column or the column's required criteria would not hold (the cell
// then keeps no tokens of the failed text; a refused emptying keeps the cell).
int SetCriteriaCell(LXInstance* instance, int column, int32_t row, std::u16string_view text);
// 0 when a criteria.required column's criteria hold an equality that is not
// joined by "or" to another comparison, 1 otherwise (also without criteria).
int CheckRequiredCriteria(int column, LXInstance* instance);
// The first criteria.required column from startColumn on (rows from the
// 1-based startRow on) without valid criteria: *row (1-based) and *column set
// and *name its column object's name; all 0 / empty when every one holds.
void FindMissingRequiredCriteria(LXInstance* instance, int32_t* row, int* column, std::u16string* name,
                                 int32_t startRow, int startColumn);
// 1 + the primary-row index of the last criteria row holding a token in a
// visible column (the sort row never counts as used); 0 without criteria.
int32_t CountCriteriaRows(LXInstance* instance);
// The cell of a column slot and primary row (0-based; with query sort row 0
// is the sort row), made when missing; null without a query area or out of
// range.
CriteriaCell* CriteriaCellAt(LXInstance* instance, int column, int32_t row);
// Writes a cell's text as the criteria row's item (an empty text: null),
// without events. 1, or 0 when the row or column does not exist.
int StoreCriteriaItem(LXInstance* instance, int32_t row, int column, std::u16string_view text);
// Adds a criterion for the named column (without case) in the first criteria
// row whose cell of that column is empty: criteria of different columns join
// with "and", further criteria of one column with "or". Query mode is entered
// for it and left again when it was off. 1 when added; 0 with *why when the
// report cannot take criteria, the column is unknown or computed, no row is
// free, or the text is no valid criterion for the column.
int AddColumnCriteria(LXInstance* instance, std::u16string_view column, std::u16string_view text, std::string* why);
// The criteria rows of the primary buffer while query mode is on: from the
// first (0-based; 1 when the sort row is on top) up to the end (exclusive).
int32_t FirstCriteriaRow(const LXInstance* instance);
int32_t CriteriaRowsEnd(const LXInstance* instance);
// Imports a criteria text while query mode is on: each line fills the next
// criteria row, its tab-separated fields the criteria of the report's columns
// in column order (computed columns take none; an empty field leaves the
// cell empty). 1, or 0 when a field is no valid criterion for its column or
// the text has more lines than criteria rows or more fields than columns.
int ImportCriteriaText(LXInstance* instance, std::u16string_view text);

// The criteria grid and sort row for the builders, for a select text (SQL):
// the columns that take part (slot order), their select-list references.
// False when the report keeps no criteria (rows) or no sort choices (order).
bool QueryCriteriaGrid(LXInstance* instance, std::u16string_view sql, CriteriaGrid* grid);
bool QuerySortList(LXInstance* instance, std::u16string_view sql, std::u16string* order);
// True when the report's query area holds a criterion or a sort choice.
bool HasQueryAreaCriteria(LXInstance* instance);

// Bookkeeping when the table's columns change.
// A new empty area for a table of slotCount slots.
std::unique_ptr<QueryArea> NewQueryArea(int slotCount);
// Moves a column's criteria from one area's slot to another's.
void MoveCriteriaColumn(QueryArea* from, QueryArea* to, int fromSlot, int toSlot);
// With the new area and the report's new columns: criteria rows built from
// the cells' texts, kept as the area's other buffer; the primary buffer keeps
// its rows and query mode ends up off. The area becomes the table's.
void RebuildCriteriaRows(LXInstance* instance, std::unique_ptr<QueryArea> area);
// Before the table's columns change: query mode left, the criteria taken
// into a new area of newSlotCount slots (map[old slot]: the new slot, 0
// drops the column's criteria), the old area and its criteria rows freed.
// Null without a query area. Hand the result to RebuildCriteriaRows once
// the new columns and rows are in place.
std::unique_ptr<QueryArea> TakeCriteriaForNewColumns(LXInstance* instance, int newSlotCount,
                                                     const std::vector<int>& map);
// A column that goes: its criteria, and its items in the rows kept aside.
void ForgetCriteriaColumn(LXInstance* instance, int slot);
// Frees an area: its other buffer's rows (of the instance's current table)
// and its cells.
void FreeQueryArea(LXInstance* instance, QueryArea* area);
// The report's query state at teardown: the area and its rows, the query-mode
// child windows.
void ReleaseQueryMode(LXInstance* instance);
