// Query criteria: the small language a user types into a criteria cell, the
// token list a cell parses into, and the SQL condition and sort list built
// from the cells. Every value a user typed reaches the SQL text only as a
// checked number, a quoted string literal or a database date-time literal,
// or stays out of the text as a value the statement binds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CriteriaValue;
struct shPool;
struct shTransaction;

// How a column's values are read and written in criteria.
enum CriteriaClass : uint8_t { criteriaString = 0, criteriaNumeric = 1, criteriaDateLike = 2 };
// The class of a column data type: 2, 10, 11, 12, 13 numeric; 3, 4, 5 date-like.
CriteriaClass CriteriaClassOf(int dataType);

enum : uint8_t { criteriaOperator = 1, criteriaConnector = 2, criteriaValue = 3 };

struct CriteriaToken {
    uint8_t kind = 0;
    std::u16string text;
    // 1: an "=" the parser supplied; on a value, criteriaParentValue: the
    // value ":name" names a column of a nested report's parent row.
    uint8_t extra = 0;
    // The items of an "in" list (string items unquoted); text then shows
    // the list as "(item,item)" with string items in single quotes.
    std::vector<std::u16string> items;
};
using CriteriaCell = std::vector<CriteriaToken>;

// Parses a cell's text for a column of the class and appends its tokens to
// *cell. 0 when the text is valid, 1 when not: the tokens of an invalid cell
// are dropped, except a leading connector without a previous criterion
// (hasPrevious false), which keeps what was parsed. A blank text is valid
// and adds nothing. The pool holds the lexer while it runs.
int ParseCriteriaCell(shPool* pool, std::u16string_view text, CriteriaClass cls, bool hasPrevious,
                      CriteriaCell* cell);

// One column of the criteria grid as the builders see it.
struct CriteriaColumnRef {
    std::u16string reference;  // SQL text naming the column (select-list expression or quoted name)
    int dataType = 0;          // column data type (its class and date-time kind)
    int number = 0;            // result column number from 1 (sort by number)
};

// Criteria rows: rows[r][c] is the cell of column c in row r (a row may be
// shorter than the column list).
constexpr uint8_t criteriaParentValue = 2;

// The item of the parent row's column of that name, for a nested report's
// criteria: 1 with its text, 0 for a null item, -1 when there is none.
using CriteriaParentLookup = std::function<int(std::u16string_view name, std::u16string* text)>;

struct CriteriaGrid {
    std::vector<CriteriaColumnRef> columns;
    std::vector<std::vector<CriteriaCell>> rows;
    // Set for a nested report's child: ":name" values take the parent row's
    // items. Without it such a value stands for itself.
    CriteriaParentLookup parentValue;
};

// The SQL condition of all cells, "(((c >  5)))" for one cell "> 5". A
// ":name" value of a nested child is the parent row's item of that column
// (bound as any value); a null item makes the criterion "column is NULL";
// a name the parent does not have refuses the condition.
// False (and an empty text) when no cell holds tokens, or when a value
// cannot be written safely (a list item or text the database cannot quote).
// Without values, every value is written as its SQL literal (the condition
// as a user reads it); with values, each value is a kCriteriaValueMark in
// the text and its value the next entry of *values, for the statement to
// bind.
bool BuildCriteriaWhereSql(shTransaction* t, const CriteriaGrid& grid, std::u16string* out,
                           std::vector<CriteriaValue>* values = nullptr);

// The sort list of the query-sort row: one cell per column (a value token
// "Ascending", "Descending" or "(not sorted)"). byName: column references,
// else result column numbers. False when nothing is sorted.
bool BuildCriteriaOrderSql(const std::vector<CriteriaColumnRef>& columns, const std::vector<CriteriaCell>& sortRow,
                           bool byName, std::u16string* out);

// The report syntax's escape: "~" before every double quote and every "~".
std::u16string EscapeSyntaxQuotes(std::u16string_view text);
