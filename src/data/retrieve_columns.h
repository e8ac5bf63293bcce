// What the database says of the columns a report's retrieve statement
// yields, without running it: per result column its name, the database's
// data kind, whether it may hold null and the table column it fills. The
// writers that declare exported values (the XML Schema of an export) read
// it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LXInstance;

// Nullability codes of a described column.
enum : int32_t { retrieveColumnNoNulls = 0, retrieveColumnNullable = 20 };

struct RetrieveColumn {
    std::u16string name;
    int32_t dataKind = 0;  // shDbKind...
    int32_t nullability = retrieveColumnNullable;
    int tableColumn = 0;   // the 1-based table column the retrieve fills from it; 0 none
};

// Describes the statement the report's retrieve would run (its SQL, its
// query form made SQL, or its procedure call), through a statement context
// of its own on the report's transaction or a connection made from the
// report's connection texts. False (out empty), showing nothing, when the
// report has no database, no retrieve text, arguments it has no values
// for, or the statement cannot be made or described.
bool DescribeRetrieveColumns(LXInstance* instance, std::vector<RetrieveColumn>* out);

// The described column of a column or table-blob object's table column
// (1-based); null for 0 or when none fills it.
const RetrieveColumn* FindDescribedColumn(const std::vector<RetrieveColumn>& columns, int tableColumn);
// The first described column of the name (blanks around it trimmed); null
// when none.
const RetrieveColumn* FindDescribedColumnByName(const std::vector<RetrieveColumn>& columns, std::u16string_view name);
