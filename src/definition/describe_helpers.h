// Texts and Describe answers shared by the definition objects: a column's
// code table, the argument list of an update method, the table's select
// text with its parameter names, and the listing of attribute names.
#pragma once

#include <cstdint>
#include <string>

struct SyntaxContext;
struct ColumnDesc;
struct MethodArgumentList;
struct KeywordEntry;
struct LXInstance;

// The code table of a column as one text (display, TAB, data value, "/"
// after each entry, a "/" inside a value doubled); empty when the column has
// no code table or an empty one.
std::u16string CodeTableText(const ColumnDesc& column);
// Answers the column's code table text; false (and no answer) without one.
bool DescribeCodeTable(SyntaxContext* ctx, const ColumnDesc& column);

// The text of a method-argument list: "( " then per argument
// ( "name", COLUMN=("col", ORIG|NEW, IN|OUT|INOUT)), COMPUTE=("text")),
// EXPRESSION=("text")) or UNUSED), and the last ", " replaced by " )".
// describe: expression texts as Describe writes values; otherwise as the
// syntax writer quotes them. A list of no arguments gives " )".
std::u16string MethodArgumentsText(const MethodArgumentList* args, bool describe);
// Answers the Describe form of a method-argument list.
void DescribeUpdateArgs(SyntaxContext* ctx, const MethodArgumentList* args);

// The table's select text with every parameter placeholder replaced, in
// order, by its parameter name; with withCriteria the report's current
// where and sort criteria are added first. Empty (and *present false)
// without a select text.
std::u16string SelectTextWithNames(LXInstance* instance, bool withCriteria, bool* present = nullptr);
// The same as a new text of the instance pool (the caller frees it); null
// without a select text or when memory is short.
char16_t* BuildSelectText(SyntaxContext* ctx, bool withCriteria);

// Appends the listed names of a keyword table (entries whose flag is set),
// lower-cased and each after the prefix when one is given, TAB-separated.
// first: this table starts the answer (a line feed goes first when the
// output already holds an answer, and no TAB before its first name);
// otherwise every name follows a TAB.
void DescribeAttributeNames(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count, bool first,
                            const char16_t* prefix);
