// SQL texts with SQLite's rules: quoted identifiers and string literals,
// number and date-time literals, and the keyword search in statement texts.
// Values should travel as bound parameters; these helpers serve the places
// where a statement text must carry a literal.
#pragma once

#include <cstddef>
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
