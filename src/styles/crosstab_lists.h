// Changes of a crosstab's lists: matching new column, row and value lists
// against the old ones of a template report, and the report Modify of the
// crosstab attributes (columns, rows, values, dynamic, source names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CrosstabListChange;
struct LXInstance;
struct SyntaxContext;
struct TableData;

// Compiles the three texts as lists over the given table (made the
// template's current table meanwhile; in the other instance's name table
// when given) and matches them against the template's own lists: row keys
// and values found again give their old table columns their new positions,
// column keys found again fill the column mapping, and any difference sets
// the changed flags. Null (nothing kept) when the template has no crosstab
// object or a text does not compile or gives an empty list.
CrosstabListChange* SetCrosstabLists(LXInstance* templateInstance, const char16_t* columns, const char16_t* rows,
                                     const char16_t* values, TableData* table, LXInstance* other);
void FreeCrosstabListChange(LXInstance* templateInstance, CrosstabListChange* change);

// Report Modify: "crosstab.columns", "crosstab.rows" or "crosstab.values"
// (which: the attribute id) to a new list text; "crosstab.dynamic" yes;
// "crosstab.sourcenames" to a text. 0 done, 1 refused with nothing changed.
int ModifyCrosstabList(SyntaxContext* ctx, const char16_t* text, int32_t which);
int MakeCrosstabDynamic(SyntaxContext* ctx);
int ModifyCrosstabSourceNames(SyntaxContext* ctx, const char16_t* text);

// A crosstab's definition as the host reads it: the source's column names
// (a name that begins with a digit as "#" and its digits), and the item
// texts of the columns, rows and values lists.
struct CrosstabDefinitionTexts {
    std::vector<std::u16string> sourceNames;
    std::vector<std::u16string> columns;
    std::vector<std::u16string> rows;
    std::vector<std::u16string> values;
};
// 1 with the texts; -1 without a crosstab object or a source table; -2
// when a list does not compile over the source or is empty. The lists are
// compiled over the crosstab's source table (that of the source report the
// crosstab was made from, else the report's own).
int GetCrosstabDefinitionLists(LXInstance* instance, CrosstabDefinitionTexts* out);
