// The top level of the report source compiler: the release line and the
// element loop.
#pragma once

#include <cstdint>

struct SyntaxContext;
struct KeywordEntry;
struct GobDefinition;

// Ids of the element keyword table that Modify "create" treats apart.
enum : uint16_t {
    lxElemBitmap = 0,
    lxElemButton = 1,
    lxElemColumn = 2,
    lxElemCompute = 4,
    lxElemCrosstab = 5,
    lxElemEllipse = 10,
    lxElemGraph = 15,
    lxElemGroupBox = 17,
    lxElemInkPicture = 22,
    lxElemLine = 24,
    lxElemOle = 25,
    lxElemRectangle = 26,
    lxElemReport = 27,
    lxElemRoundRectangle = 28,
    lxElemTableBlob = 32,
    lxElemTableColumn = 33,
    lxElemText = 34,
};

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
// Parses a graphic object element (after its opening parenthesis) by its
// element id and returns the new record through out (may be null): 0 made,
// 1 a syntax error, -1 for an id that is no object kind the compiler makes.
int ParseGobElement(SyntaxContext* ctx, int id, GobDefinition** out);
