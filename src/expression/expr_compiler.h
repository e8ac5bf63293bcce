// The expression compiler: attribute texts into typed holders (AttrExpr).
//
// The text to compile is the name table's text. Trees and texts are
// allocated in the name table's pool and owner; a compile that fails leaves
// no block behind. Only the first error of a compile is kept: its message
// (from the string table) goes to the caller's buffer of 256 characters
// (at most 255 kept) and its id to *errorId.
//
// The parser's recursion (parentheses and function arguments take two levels
// each, "not" and unary minus one) is limited to kExprMaxNesting levels and
// the depth of a finished tree to kExprMaxTreeDepth; deeper texts fail with
// message 8, so hostile texts cannot exhaust the stack of the parser or of
// the code that walks the trees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct AttrExpr;
struct ExprNameTable;
struct ExprNode;
struct LXInstance;

constexpr int kExprMaxNesting = 200;
constexpr int kExprMaxTreeDepth = 400;
constexpr int kExprErrorChars = 256;

// Compiles the name table's text into a holder of the requested kind (175:
// any type; 182: a list of expressions). With split, a TAB ends a constant
// part and the expression follows it; without a TAB the whole text is the
// constant. Null on failure (message in error) and for an empty or blank
// text (empty message). error and errorId may be null.
AttrExpr* CompileExpression(ExprNameTable* names, int kind, bool split, char16_t* error,
                            int* errorId = nullptr);

// Builds the report's name table on first use and compiles the text (split
// for kinds 36 and 38 only). When it does not compile, *why (when given)
// receives the compiler's message and, unless that names the word that
// stood there, where the text went wrong: "The quote at column 12 is never
// closed.", "The text ends at column 9 before the expression does.", "It is
// not understood from column 8: ") > 1"." (a line too for a text of
// several).
AttrExpr* CompileReportExpression(LXInstance* instance, const char16_t* text, int kind,
                                  std::u16string* why = nullptr);

// A holder of the plain column: its text is the column name when that begins
// with a letter, else "#n". Null (error 31 in the table's lastError) for a
// column of another type or a bad number.
AttrExpr* CompileColumnReference(ExprNameTable* names, int column);
// The same, with the holder's text as the author spelled the column's name.
AttrExpr* CompileColumnReference(ExprNameTable* names, int column, std::u16string_view spelling);

// Sort lists: {count; count x {holder, direction}}. Directions 0 ascending,
// 1 descending, 2 and 3 the "s" forms.
struct ExprSortEntry {
    AttrExpr* key;
    uint8_t direction;
};
struct alignas(8) ExprSortList {
    uint16_t count;
};
inline ExprSortEntry* ExprSortEntries(ExprSortList* l) { return reinterpret_cast<ExprSortEntry*>(l + 1); }
// Compiles the name table's text as sort keys with optional direction words.
// The list is returned when keep is set and freed (null) otherwise; null on
// failure (the message id in the table's lastError, its text in *error when
// error is given).
ExprSortList* CompileSortList(ExprNameTable* names, bool keep, std::u16string* error = nullptr);
void FreeSortList(ExprNameTable* names, ExprSortList* list);

// The display width estimate of a tree, in characters (column widths from
// the name table; the report's table is built when missing).
int16_t EstimateExprWidth(const ExprNameTable* names, const ExprNode* node);
int16_t EstimateReportExprWidth(LXInstance* instance, const ExprNode* node);
