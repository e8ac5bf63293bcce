// Table data that describes the result columns of an executed statement
// (crosstab source data), and the keyword search in SQL texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LXInstance;
struct TableData;
struct shTransaction;

// A new TableData in the report's pool with one column per result column
// of the statement prepared on t (described when not yet): names from the
// database (generated "column_%4.4d" when none; table-qualified when the
// statement reads from two or more tables; made unique with "_%d"), types
// by the database kinds. Null when memory ran out or nothing is described.
TableData* BuildResultSetTableData(LXInstance* instance, shTransaction* t, int tableCount);

// A column of a table made from a description (a saved stream's column
// records): its name, type code, decimals and storage size.
struct DescribedColumn {
    std::u16string name;
    uint8_t type = 0;
    uint8_t decimals = 0;
    int32_t width = 0;
};
// A new TableData in the report's pool, as BuildResultSetTableData makes
// one, with the columns described (column 0 is the pseudo column and not
// among them). Null when memory ran out.
TableData* BuildDescribedTableData(LXInstance* instance, const std::vector<DescribedColumn>& columns);

// Frees a table BuildResultSetTableData or BuildDescribedTableData made (not the report's current
// one): its rows and buffers, its item heap, its run state (unless
// cleared), its column texts and the record.
void FreeResultSetTableData(LXInstance* instance, TableData* table);

// Finds a keyword in SQL text outside literals and comments: 1 with
// *found at it; 0 when not found or for an empty keyword; 1 and *found
// null for a null text.
int FindSelectKeyword(const char16_t* keyword, const char16_t** found, const char16_t* text);
