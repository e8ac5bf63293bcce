// SQL texts with SQLite's rules: quoted identifiers and string literals,
// number and date-time literals, and the keyword search in statement texts.
// Values should travel as bound parameters; these helpers serve the places
// where a statement text must carry a literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct shTransaction;
struct shDateTime;

// The identifier in the transaction's quote character (double quotes), every
// quote inside doubled: ab"c -> "ab""c". Never answers an empty text for a
// name: an empty name or one holding NUL fails (status on t when given).
bool shDbQuoteName(shTransaction* t, std::u16string_view name, std::u16string* out);
// The text escaped for the inside of '...' (every ' doubled), without the
// enclosing quotes. A NUL character fails.
bool shSqlQuoteString(shTransaction* t, std::u16string_view text, std::u16string* out);
// The whole literal: '...' with the inside escaped.
bool shSqlStringLiteral(std::u16string_view text, std::u16string* out);
// A number text written with `separator` as decimal separator rewritten for
// SQL ("." separator, no blanks or group marks). Anything but a number fails.
bool shSqlValueText(shTransaction* t, std::u16string_view text, char16_t separator, int option,
                    std::u16string* out);
// A decimal number text as SQLite reads it (checked, unchanged).
bool shDecimalLiteral(shTransaction* t, std::u16string_view text, std::u16string* out);
// A date-time value as an SQL literal: 'yyyy-mm-dd hh:mm:ss[.ffffff]';
// a value without time part gives 'yyyy-mm-dd', one without date part
// 'hh:mm:ss'; a null value NULL. Invalid fields fail (status on t).
bool shDateTimeToText(shTransaction* t, const shDateTime& value, std::u16string* out);
// Length of the string literal ('...'), quoted name ("...", `...`, [...])
// or comment (-- to the end of the line, /* ... */) that starts at text[i];
// 0 when none starts there. An unclosed one runs to the end of the text.
// Every reader of statement texts here uses this one rule.
size_t shSqlQuotedLength(std::u16string_view text, size_t i);
// A retrieval argument's marker in a select: ":" and a name (a letter, then
// letters, digits, "_" and "$").
struct shSqlMarker {
    size_t start;   // the ":"
    size_t length;  // the ":" and the name
};
// The first marker at or after `from` (a start of the text or the end of a
// marker found before), false when none is left. Markers are never read
// inside string literals, quoted names or comments, nor in a type cast
// ("id::text"). In the query form (a text starting "QVSELECT") the SQL
// parts stand in double quotes, so only string literals are skipped there.
// Every reader of retrieval arguments uses this one rule.
bool shSqlNextMarker(std::u16string_view text, size_t from, shSqlMarker* out);
// Offset of the keyword (one or more words, matched without case, any white
// space between words, whole words only) in an SQL text, skipping string
// literals, quoted identifiers and comments; -1 when not found.
long shSqlFindKeyword(std::u16string_view keyword, std::u16string_view text);

// A possibly qualified column name split into its parts (quotes removed).
struct shSqlName {
    std::u16string owner;   // first of three parts
    std::u16string table;   // second to last part
    std::u16string column;  // last part
    bool notAName = false;  // the text is not a plain, possibly qualified column name
};
// Splits "owner.table.column", "table.column" or "column" (parts plain or
// quoted with "", [] or ``; each at most 128 characters).
void shSqlSplitName(std::u16string_view text, shSqlName* name);
// The expression of select-list item n (from 1) of the statement's first
// SELECT, without a trailing "AS alias"; false when there is no such item.
bool shSqlSelectItem(std::u16string_view sql, int n, std::u16string* out);
// The statement with item n (from 1) of its first SELECT's list taken out,
// and a comma with it. False (out empty) when there is no such item or it
// is the only one, when an item is "*" or "name.*" (the items then do not
// stand one for one for the result columns), or when the statement joins
// several selects (UNION, INTERSECT, EXCEPT).
bool shSqlWithoutSelectItem(std::u16string_view sql, int n, std::u16string* out);

// ---------------------------------------------------------------------------
// The query form: a select described by clauses instead of SQL text.
//
//   QVSELECT( [DISTINCT] TABLE(NAME="t" [ALIAS="a"]) ...
//             COLUMN(NAME="t.c" [ALIAS="x"]) ... COMPUTE(NAME="expression") ...
//             JOIN(LEFT="t.c" OP="=" RIGHT="u.c" [OUTER=yes]) ...
//             WHERE(EXP1="..." OP="..." EXP2="..." [LOGIC="and"]) ...
//             GROUP(NAME="t.c") ... HAVING(EXP1=... OP=... EXP2=... [LOGIC=...]) ... )
//   [ORDER(NAME="t.c" ASC=yes|no) ...] [ARG(NAME="a" TYPE=number) ...]
//   [UNION [ALL] QVSELECT(...) ...]
//
// Keywords are matched without case. A value is a double-quoted text, in
// which ~" stands for " and ~~ for ~, or a bare word. In a WHERE or HAVING
// item, NEST = QVSELECT(...) in place of EXP2 gives a parenthesised
// sub-select. Table and column names that read as (qualified) names are
// written as quoted identifiers; other column texts, COMPUTE texts and the
// EXP1, OP, EXP2 and LOGIC parts are SQL written as they stand, so that the
// argument placeholders (U+0001) they hold stay in place. ORDER names that
// are numbers sort by result column position. ARG clauses declare arguments
// and write nothing. An inner JOIN becomes a condition of the WHERE clause;
// OUTER=yes joins the table of the RIGHT column as a LEFT OUTER JOIN.
// A malformed text fails (status and error text on t when given).
bool shQVSelectToSql(shTransaction* t, std::u16string_view text, std::u16string* out);
// The query form with its n-th COLUMN or COMPUTE clause (its n-th result
// column, from 1) taken out. False (out empty) when there is no such clause
// or it is the only one, or the form joins several selects (UNION).
bool shQVSelectWithoutColumn(std::u16string_view text, int n, std::u16string* out);

// The statement text tidied for sending: comments removed, every run of
// white space outside literals and quoted names made one blank, leading and
// trailing blanks and a final ";" dropped. Never longer than the input;
// false (and an empty text) for an empty result.
bool shSqlPrepareText(std::u16string_view text, std::u16string* out);

// Offset of the first of the keywords (upper case, whole words, matched
// without case) at the outer level of the text (outside parentheses,
// literals, quoted names and comments) at or after from; -1 when none.
long shSqlFindOuter(std::u16string_view text, size_t from, std::initializer_list<std::u16string_view> words);

// Where a WHERE clause belongs in a select that has none: the offset of the
// first GROUP BY, HAVING, WINDOW, ORDER BY, LIMIT, UNION, INTERSECT or
// EXCEPT at the outer level after the FROM clause; -1 when the clause goes
// at the end of the text (or the text has no FROM).
long shSqlFindWhere(std::u16string_view text);

// The tables named in the outer FROM clause of a select (sub-selects in the
// FROM clause count as no table). resultSet is the result set a procedure
// call describes (always 1 here).
struct shDbDescription {
    int32_t tableCount;
    char16_t** tables;  // table names as written, quotes removed (t's pool)
    int32_t resultSet;
    char16_t** owners;  // per table the schema it is qualified with, else empty (t's pool)
};
// A description in the transaction's pool, or null (status on t) when the
// text is no select.
shDbDescription* shDbDescribe(shTransaction* t, const char16_t* text);
void shDbDescribeFree(shTransaction* t, shDbDescription* description);
