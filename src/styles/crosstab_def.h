// The crosstab definition turned into a crosstab report: the names,
// headings and types of the columns the report needs (row keys, value
// columns, subtotals and grand totals), the style string and retrieval
// arguments handed to the source generator, and the steps after the
// generated source is compiled (the Modify text with sort, sparse and
// header data, the header texts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct AttrExpr;
struct CrosstabCalc;
struct LXInstance;
struct TableArgumentList;

// One column of the generated report's description.
struct CrosstabDescColumn {
    std::u16string name;
    uint8_t type;     // 1 string, 2 number, 3 datetime, 4 date, 5 time, 10 decimal
    int16_t length;   // 15 numbers, 20 others, 30 totals
    std::u16string heading;
    uint8_t decimals;  // decimal columns: the source column's places
    std::u16string compute;  // totals: the crosstab function; empty otherwise
    int16_t sourceColumn;    // 0: none
};

// An argument of the generated report: its name and type code (1 number,
// 3 string, 5 datetime, 7 date, 9 time, 11 decimal; the array forms one
// more).
struct CrosstabArgument {
    std::u16string name;
    int16_t type;
};

// Heading text of a name: underscores become blanks and every word starts
// with a capital letter, the rest in lower case.
std::u16string CrosstabNameToLabel(std::u16string_view name);

// A value expression's column name: the expression itself when it is a
// valid name; for "f(x for crosstab)" the first word of x when x is a valid
// name; "val" otherwise.
std::u16string CrosstabValueName(std::u16string_view expression);
// The heading of a value column when there are several values: "f of x"
// as a label ("Sum Of Amount"), a blank for an expression without "(".
std::u16string CrosstabValueHeading(std::u16string_view expression);
// "~" before every double quote and tilde.
std::u16string EscapeCrosstabText(std::u16string_view text);
// True for a value that begins with an aggregate function ("sum(", "max(",
// "min(", "count(", "avg(") and is longer than five characters.
bool IsCrosstabAggregateValue(std::u16string_view expression);
// The function name of a value (the text before "("), or empty.
std::u16string CrosstabFunctionName(std::u16string_view expression);

// The table column (from 1) an expression takes its values from: none (0)
// for count(...); else the first column it names whose type is the
// expression's (a number accepts decimal, real, long and unsigned long).
int16_t CrosstabSourceColumn(LXInstance* instance, const AttrExpr* holder);

// The texts of a list holder's items.
std::vector<std::u16string> CrosstabListTexts(const AttrExpr* list);

// The generated report's columns from the calculation's result columns:
// row keys, value columns each followed by its subtotals, then the grand
// totals. values: the value expressions' texts; sourceDecimals gives a
// source column's decimal places.
std::vector<CrosstabDescColumn> BuildCrosstabDescription(const CrosstabCalc& calc,
                                                         const std::vector<std::u16string>& rowKeys,
                                                         const std::vector<std::u16string>& values,
                                                         LXInstance* source);

// The style string of the source generator.
struct CrosstabStyle {
    int32_t columnKeys;
    int32_t rowKeys;
    int32_t values;
    bool dynamic;
    int32_t units;
    std::u16string columnsText;
    std::u16string rowsText;
    std::u16string valuesText;
    std::vector<std::u16string> sourceNames;
    std::vector<std::u16string> valueTexts;
};
std::u16string CrosstabStyleString(const CrosstabStyle& style);

// The retrieval arguments of the source table with their type codes.
std::vector<CrosstabArgument> CrosstabArguments(const TableArgumentList& arguments);
