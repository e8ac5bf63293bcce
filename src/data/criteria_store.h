// The criteria a report keeps for its next retrieves: one cell per column
// and criteria row, as typed and parsed.
#pragma once

#include <string>
#include <string_view>

#include "data/criteria.h"

struct LXInstance;

// Adds a criterion for the named column (without case) in the first
// criteria row whose cell of that column is empty: criteria of different
// columns join with "and", further criteria of one column with "or".
// 1 when added; 0 with *why when the column is unknown, computed, or the
// text is no valid criterion for the column.
int AddColumnCriteria(LXInstance* instance, std::u16string_view column, std::u16string_view text, std::string* why);
// The criteria grid for the report's select text; empty rows when none.
CriteriaGrid QueryCriteriaGrid(LXInstance* instance, std::u16string_view select);
bool HasColumnCriteria(LXInstance* instance);
// Drops the report's criteria (when the report is destroyed).
void ClearColumnCriteria(LXInstance* instance);
