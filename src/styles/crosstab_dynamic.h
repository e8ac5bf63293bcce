// A dynamic crosstab's columns made again from the data after each
// calculation.
#pragma once

struct CrosstabCalc;
struct LXInstance;

// Replaces the report's table and objects by those of the calculated column
// groups (cells mode, computed over the report's source) and writes the
// header data that names them; the report's current table is the new one
// afterwards. 0, or 1 when the new report could not be made (the report is
// then left as it was when the generated source does not compile, else
// without its objects).
int BuildDynamicColumns(LXInstance* instance, CrosstabCalc* calc);
