// The columns of a crosstab's source as the database describes them: the
// report's select (or procedure call) prepared with its arguments replaced
// by typed stand-ins and described without running it.
#pragma once

#include <string>
#include <vector>

struct LXInstance;
struct TableData;

// A new table record (the report's pool) with one column per result column
// of the report's retrieve text, or null without a transaction, when the
// text cannot be prepared or nothing is described. The report's own
// retrieve text is never changed.
TableData* GetCrosstabSourceColumns(LXInstance* instance);

// The names a crosstab's lists give the select's columns: the crosstab
// object's source names, else those of the report's own table when the
// report reads the select itself (a report a crosstab is defined on);
// empty when neither gives a valid name to every column.
std::vector<std::u16string> CrosstabSourceNames(LXInstance* instance);
