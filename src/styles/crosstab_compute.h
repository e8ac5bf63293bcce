// The crosstab calculation core: turns the rows of the report's current
// table into the crosstab's result columns (row-key columns first, then one
// group of value columns per distinct column-key combination) and, when
// asked, the cells of every result row. Keys are read once per row and the
// rows sorted by them; distinct keys are runs of the sorted rows, result
// rows are found through a hash of the row-key values.
#pragma once

#include <cstdint>

#include "data/buffer.h"

struct AttrExpr;
struct CrosstabCalc;
struct CrosstabColumn;
struct CrosstabDefinition;
struct LXInstance;

// Result column types.
enum : uint8_t {
    crosstabTypeString = 1,
    crosstabTypeNumber = 2,
    crosstabTypeDateTime = 3,
    crosstabTypeDate = 4,
    crosstabTypeTime = 5,
    crosstabTypeDecimal = 10,
};

// The result column type of a key or value holder over the instance's
// current table: number and long holders number, date, time, date-time
// (a date-time holder over a bare date column: date), decimal, any other
// string.
uint8_t CrosstabTypeOfHolder(const LXInstance* instance, const AttrExpr* holder);

// Starts a calculation over the instance's current table: a calc record in
// a pool owner "CrosstabCalcData" of its own, the three list texts compiled
// as lists over the table (column keys, row keys, values; each must give at
// least one item), the aggregates of the values entered into a fresh
// object-aggregate list (the report's own list is put aside until
// EndCrosstabCalc), and, in the cells mode, one "row_column" result column
// per row key. Null when a text is missing, does not compile or gives an
// empty list, or memory is short (nothing is left changed). crosstab may be
// null; when given its aggregate range is set.
CrosstabCalc* BeginCrosstabCalc(LXInstance* instance, CrosstabDefinition* crosstab, uint16_t mode,
                                const char16_t* columns, const char16_t* rows, const char16_t* values);
// The columns-only mode (a crosstab definition): one result column per row
// key, named by the key's text when that is a valid crosstab name (marked
// name-is-identifier), else "row_column". False when memory ran out.
bool AddCrosstabRowKeyColumns(CrosstabCalc* calc);
// Names the row-key result columns so (the cells mode names them
// "row_column"); false when memory ran out.
bool NameCrosstabRowKeyColumns(CrosstabCalc* calc);
// A dynamic crosstab's definition: one template group of value columns,
// named "@" and the last column key's text ("@col" when that is no valid
// name), whose header texts are the keys' texts with "@" before them; its
// last column closes every upper column group. False when memory ran out.
bool MakeCrosstabTemplateGroup(CrosstabCalc* calc);
// Frees the calc with everything it made (lists, cells, hashes) and gives
// the report its object-aggregate list back. Null is ignored.
void EndCrosstabCalc(CrosstabCalc* calc);

// Computes the result columns from count rows of the current table's
// primary buffer (any order; the array is not changed) and, in the cells
// mode, the result rows and cells. The rows are shown to the expressions in
// sorted order meanwhile; the buffer has its own array back afterwards.
// Grouping stops before a column group that would take the result past the
// column limit (the overflow flag is set). 0, or 1 when memory ran short.
int ComputeCrosstabCells(CrosstabCalc* calc, ItemSlot** rows, int32_t count);

// The result column of a column group (0-based) and value (0-based), or
// null.
CrosstabColumn* CrosstabValueColumn(const CrosstabCalc* calc, int group, int value);
// The index of the first value column of the column group whose column-key
// texts (outermost first) are these, or -1.
int FindCrosstabColumnGroup(const CrosstabCalc* calc, const char16_t* const* keyTexts, int keyCount);

// A cell of a result column: null for a null cell. Typed cells (the
// report is a crosstab report): double (number), char16_t text (string),
// shDateTime (date, time, date-time), shDecimal (decimal); in any other
// report the display text.
const void* CrosstabCell(const CrosstabColumn* column, int32_t row);
