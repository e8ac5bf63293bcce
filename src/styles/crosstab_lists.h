// Changes of a crosstab's lists: matching new column, row and value lists
// against the old ones of a template report, and the report Modify of the
// crosstab attributes (columns, rows, values, dynamic, source names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// Why a crosstab list text does not fit the instance's current table (the
// select's columns): it is empty, or it does not compile, said with the
// compiler's message and the names of the table's columns. Empty when it
// fits. which: "columns", "rows" or "values".
std::u16string CrosstabListProblem(LXInstance* instance, const char16_t* text, std::u16string_view which);
// The first problem of the columns, rows and values texts, in that order.
std::u16string CrosstabListsProblem(LXInstance* instance, const char16_t* columns, const char16_t* rows,
                                    const char16_t* values);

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

// The columns a crosstab's lists name, made current for the length of the
// scope: the table of the source report the crosstab was made from (that
// report then compiles), else the crosstab's own instance with the source
// rows of its last retrieve, the columns the database describes for its
// select, or its own table, in that order, put in place of its table (with
// their names) until the scope ends.
class CrosstabSourceScope {
public:
    explicit CrosstabSourceScope(LXInstance* crosstab);
    ~CrosstabSourceScope();
    CrosstabSourceScope(const CrosstabSourceScope&) = delete;
    CrosstabSourceScope& operator=(const CrosstabSourceScope&) = delete;
    // The instance expressions over the source compile in.
    LXInstance* Instance() const { return compiler_; }
    TableData* Table() const { return table_; }

private:
    LXInstance* crosstab_;
    LXInstance* compiler_;
    TableData* table_ = nullptr;
    TableData* described_ = nullptr;
    TableData* saved_ = nullptr;
};

// The crosstab's three lists replaced at once by new texts: the crosstab
// becomes dynamic and calculates again from the rows of its last retrieve
// (else at its next one). 0 done; 1 with nothing changed when a text is
// empty, does not compile over the crosstab's source, or the report
// refuses the change.
int ApplyCrosstabDefinition(LXInstance* instance, const char16_t* columns, const char16_t* rows,
                            const char16_t* values);
