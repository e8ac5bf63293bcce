// The crosstab report's calculation: the rows of the source table turned
// into the rows of the crosstab's own table, and the header matching that
// the crosstab functions of the expression language use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LXInstance;
struct TableData;

enum CrosstabOutcome : int {
    crosstabNothing = 0,     // no crosstab object, no source rows or a list missing
    crosstabDone = 1,
    crosstabRefresh = 2,     // the definition does not fit the data: "Please refresh ..."
    crosstabTooManyColumns = 3,  // done with the columns that fit
};

// Calculates the crosstab from the rows of the instance's current table
// (the source) into the given table (the crosstab's own, which is the
// instance's current table afterwards whatever the outcome). A refresh
// failure or an overflow shows its warning unless prompts are off.
CrosstabOutcome CalculateCrosstab(LXInstance* instance, TableData* own);

// The value text with each "@" and what follows it up to the next blank
// replaced by the name.
std::u16string ExpandCrosstabValueExpr(std::u16string_view name, std::u16string_view text);
