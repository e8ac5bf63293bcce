// The selection of a whole grid column by a press on its header: the grid
// interaction asks, the report window's selection list answers (installed
// at start-up; until then a header press selects nothing).
#pragma once

struct GobDefinition;
struct LXInstance;

using GridHeaderSelect = void (*)(LXInstance* instance, GobDefinition* column);
void SetGridHeaderSelect(GridHeaderSelect select);
// Selects the column over every row (with Shift and Ctrl as a selection
// gesture), through the installed answer.
void SelectGridColumnOfHeader(LXInstance* instance, GobDefinition* column);
