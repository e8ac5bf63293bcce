// The element parsers of report source. Each is called after the element's
// opening parenthesis, reads its attributes up to (not including) the
// closing parenthesis and returns 0, or 1 for a syntax error.
#pragma once

#include <cstdint>

struct SyntaxContext;
struct LXInstance;

int ParseLorvantineElement(SyntaxContext* ctx);
int ParseDetailElement(SyntaxContext* ctx);
int ParseFooterElement(SyntaxContext* ctx);
int ParseSummaryElement(SyntaxContext* ctx);
int ParseHeaderElement(SyntaxContext* ctx, int32_t number);
int ParseGroupElement(SyntaxContext* ctx);
// sparse(names="..."): replaces the report's sparse column text.
int ParseSparseElement(SyntaxContext* ctx);
// Rebuilds the report's sparse object array from its sparse text: each
// TAB-separated item that begins with a digit is a column number (1 ..
// the column count) and gives that column's object; any other item gives
// the object of the column of that name (without case), else the detail
// object of that name. Items that give nothing are skipped.
void ParseColumnList(LXInstance* instance);
int ParseTableElement(SyntaxContext* ctx);

// Runs once after the last element: compiles the kept texts, retries the
// deferred values, drops computed columns, settles groups and sorts. 0.
int FinishCompile(SyntaxContext* ctx);
