// The top level of the report source compiler: the release line and the
// element loop.
#pragma once

#include <cstdint>

struct SyntaxContext;
struct KeywordEntry;

// The number of the release line ("release 10.5;"), 0 when there is no
// valid release line. Nothing is consumed when the first word is not
// "release".
double ReadReleaseNumber(SyntaxContext* ctx);
// True for the release numbers the compiler accepts: 2 to 10 and 10.5,
// compared as single-precision values.
bool IsAcceptedRelease(double number);
// 1 when the next token is ";" (taken), else 0 with the token left in place.
int ExpectSemicolon(SyntaxContext* ctx);
// Compiles the elements up to the end of the text: 0 when all compiled, else
// the code of the first failure (the context's first-error text is filled).
int CompileElements(SyntaxContext* ctx);
// Records message 93 with the token stream's line and column as the first
// error, unless an error is already recorded.
void ReportSyntaxError(SyntaxContext* ctx);
// The element keyword table (40 entries).
const KeywordEntry* ElementKeywords(uint16_t* count);
