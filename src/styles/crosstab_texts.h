// The texts a crosstab report keeps in its source and the names it is built
// from: the header data of the value columns (written as the table's
// crosstabdata attributes and read back into each column's header texts),
// the sort and sparse texts of the row keys, the source column names of the
// crosstab object, and the placeholder filling of generated texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CrosstabCalc;
struct LXInstance;
struct TableData;

// A crosstab column or object name: at most 261 characters, starting with
// a letter, without a double quote, %, ', (, ), *, +, -, /, : or = (blanks,
// commas and points are allowed).
bool IsValidCrosstabName(std::u16string_view name);

// "\r\n\tlorvantine.table.crosstabdata(0)=\"...\" " with the innermost header
// text of every value column, then one numbered attribute per upper
// column-key level with each group's header text and span. Header texts
// come from the data: each is written escaped ("~" before every double
// quote and tilde), so a Modify reads it back as it was.
std::u16string CrosstabHeaderDataText(const CrosstabCalc& calc);
// " lorvantine.table.sort = \"region A, year A\"" over the row-key columns.
std::u16string CrosstabSortText(const CrosstabCalc& calc);
// " lorvantine.sparse = \"...\"" with the row-key columns but the last,
// separated by tabs; empty with fewer than two row keys.
std::u16string CrosstabSparseText(const CrosstabCalc& calc);

// Reads the table's crosstab data texts (the plain attribute first, then
// the numbered ones) into the header texts of the value columns (table
// columns after calc.firstValueColumn). 0, or 1 when a span is not a number
// or the spans of a level do not cover the value columns exactly.
int ParseCrosstabHeaderData(LXInstance* instance, const CrosstabCalc& calc);
// Dynamic crosstab: every value column gets one header text per column key,
// "@" and the key's text, or "@col" when the text is no valid name.
void SetDynamicHeaderTexts(LXInstance* instance, const CrosstabCalc& calc);
// Frees the header texts of every column of the table.
void FreeCrosstabHeaders(LXInstance* instance, TableData* table);

// Every character with code 1 of the text replaced by the next text of the
// list, in order (nothing once the list is used up).
std::u16string FillCrosstabPlaceholders(std::u16string_view text, const std::vector<std::u16string>& fills);
