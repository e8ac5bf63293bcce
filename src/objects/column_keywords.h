// The column object's attribute table (169 entries, ids 0-167; ACCENT and
// BORDER share id 15), sorted for FindKeyword.
#pragma once

#include <cstdint>

#include "definition/keyword_table.h"

const KeywordEntry* ColumnKeywords(uint16_t* count);
