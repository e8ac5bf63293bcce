/*
 * Reads the release line and then the sequence of elements that make up a report source.
 * CompileElements takes a keyword, an optional bracketed number and an opening parenthesis, lets
 * the element's parser consume the content, and checks for the closing parenthesis before going
 * round again. Graphic objects pass through ParseGobElement, which can also hand the new record
 * back to its caller. A failure travels up as a nonzero code, while its text stays in the context,
 * where the first recorded error stands. The release line has to be read before the loop starts,
 * since the loop knows no such keyword.
 */
#include "definition/compiler.h"

#include <string>

#include "definition/attr_values.h"
#include "definition/data_element.h"
#include "definition/elements.h"
#include "definition/export_settings.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "definition/web_settings.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/crosstab.h"
#include "objects/graph.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/ole_gob.h"
#include "objects/rect.h"
#include "objects/report_gob.h"
#include "objects/text.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/text16.h"
#include "styles/tree.h"

namespace {

// Element ids (compiler.h has those Modify "create" needs).
enum : uint16_t {
    // These values must equal the ids in kElements, because the keyword lookup's result is
    // compared with them directly.
    kElemCombine = 3,
    kElemDetail = 9,
    kElemLorvantine = 8,
    kElemFooter = 14,
    kElemGroup = 16,
    kElemHeader = 18,
    kElemSummary = 30,
    kElemTable = 31,
    kElemTableColumn = lxElemTableColumn,
    kElemColumn = lxElemColumn,
    kElemCompute = lxElemCompute,
    kElemText = lxElemText,
    kElemGraph = lxElemGraph,
    kElemSparse = 29,
    kElemData = 7,
    kElemCSSGen = 6,
    kElemExportPDF = 11,
    kElemExportXHTML = 12,
    kElemExportXML = 13,
    kElemHTMLGen = 19,
    kElemHTMLTable = 20,
    kElemImportXML = 21,
    kElemJSGen = 23,
    kElemXHTMLGen = 36,
    kElemXMLGen = 37,
    kElemXSLTGen = 38,
    kElemTree = 35,
};

// The keywords are in alphabetical order and the ids are not quite: LORVANTINE has 8 but stands
// after LINE. OVAL and ELLIPSE share id 10 and so reach the same parser.
constexpr KeywordEntry kElements[] = {
    {u"BITMAP", 0, 1},       {u"BUTTON", 1, 1},        {u"COLUMN", 2, 1},
    {u"COMBINE", 3, 1},      {u"COMPUTE", 4, 1},       {u"CROSSTAB", 5, 1},
    {u"CSSGEN", 6, 1},       {u"DATA", 7, 1},          {u"DETAIL", 9, 1},
    {u"ELLIPSE", 10, 1},     {u"EXPORT.PDF", 11, 1},   {u"EXPORT.XHTML", 12, 1},
    {u"EXPORT.XML", 13, 1},  {u"FOOTER", 14, 1},       {u"GRAPH", 15, 1},
    {u"GROUP", 16, 1},       {u"GROUPBOX", 17, 1},     {u"HEADER", 18, 1},
    {u"HTMLGEN", 19, 1},     {u"HTMLTABLE", 20, 1},    {u"IMPORT.XML", 21, 1},
    {u"INKPIC", 22, 1},      {u"JSGEN", 23, 1},        {u"LINE", 24, 1},
    {u"LORVANTINE", 8, 1},   {u"OLE", 25, 1},          {u"OVAL", 10, 1},
    {u"RECTANGLE", 26, 1},   {u"REPORT", 27, 1},       {u"ROUNDRECTANGLE", 28, 1},
    {u"SPARSE", 29, 1},      {u"SUMMARY", 30, 1},      {u"TABLE", 31, 1},
    {u"TABLEBLOB", 32, 1},   {u"TABLECOLUMN", 33, 1},  {u"TEXT", 34, 1},
    {u"TREE", 35, 1},        {u"XHTMLGEN", 36, 1},     {u"XMLGEN", 37, 1},
    {u"XSLTGEN", 38, 1},
};

// The element's parser; 1 for the elements that have none yet (most
// graphic objects) and for TABLECOLUMN, which only Modify "create" takes.
int ParseElement(SyntaxContext* ctx, int id, int32_t headerNumber) {
    switch (id) {
    case kElemCombine:
        // Nothing is read for this element, so its parentheses must be empty for the closing check
        // in CompileElements to succeed.
        return 0;
    case kElemLorvantine:
        return ParseLorvantineElement(ctx);
    case kElemDetail:
        return ParseDetailElement(ctx);
    case kElemFooter:
        return ParseFooterElement(ctx);
    case kElemSummary:
        return ParseSummaryElement(ctx);
    case kElemHeader:
        return ParseHeaderElement(ctx, headerNumber);
    case kElemGroup:
        return ParseGroupElement(ctx);
    case kElemTable:
        // The objects and expressions before it were compiled against the
        // report's table: a second one would leave them naming columns it
        // may not have.
        if (ctx->instance->tableData != nullptr) {
            // The reason is recorded before returning; the plain syntax error that the loop
            // reports afterwards does not replace it.
            ReportSyntaxReason(ctx, u"a report has one table element");
            return 1;
        }
        return ParseTableElement(ctx);
    case kElemSparse:
        return ParseSparseElement(ctx);
    case kElemData:
        return ParseDataElement(ctx);
    case kElemHTMLTable: return ParseWebSettingsElement(ctx, webHTMLTable);
    case kElemHTMLGen: return ParseWebSettingsElement(ctx, webHTMLGen);
    case kElemXHTMLGen: return ParseWebSettingsElement(ctx, webXHTMLGen);
    case kElemCSSGen: return ParseWebSettingsElement(ctx, webCSSGen);
    case kElemXMLGen: return ParseWebSettingsElement(ctx, webXMLGen);
    case kElemXSLTGen: return ParseWebSettingsElement(ctx, webXSLTGen);
    case kElemJSGen: return ParseWebSettingsElement(ctx, webJSGen);
    case kElemExportXML: return ParseExportSettingsElement(ctx, exXML);
    case kElemImportXML: return ParseExportSettingsElement(ctx, exImportXML);
    case kElemExportPDF: return ParseExportSettingsElement(ctx, exPDF);
    case kElemExportXHTML: return ParseExportSettingsElement(ctx, exXHTML);
    case kElemTree: return ParseTreeElement(ctx);
    default: {
        // The new record is not needed here, hence the null. An id without an object parser gives
        // -1, which becomes an ordinary failure code of 1.
        int result = ParseGobElement(ctx, id, nullptr);
        return result < 0 ? 1 : result;
    }
    }
}

}  // namespace

// The ids without an object parser give -1 with no token read, which lets a caller tell "not an
// object" from a syntax error in one.
int ParseGobElement(SyntaxContext* ctx, int id, GobDefinition** out) {
    switch (id) {
    case kElemColumn:
        return ParseColumnElement(ctx, out);
    case kElemCompute:
        return ParseComputeElement(ctx, out);
    case kElemText:
        return ParseTextElement(ctx, out);
    case kElemGraph:
        return ParseGraphElement(ctx, out);
    case lxElemLine:
        return ParseLineElement(ctx, out);
    case lxElemRectangle:
        return ParseRectElement(ctx, out);
    case lxElemRoundRectangle:
        return ParseRoundRectElement(ctx, out);
    case lxElemButton:
        return ParseButtonElement(ctx, out);
    case lxElemBitmap:
        return ParseBitmapElement(ctx, out);
    case lxElemEllipse:
        return ParseEllipseElement(ctx, out);
    case lxElemGroupBox:
        return ParseGroupBoxElement(ctx, out);
    case lxElemTableBlob:
        return ParseTableBlobElement(ctx, out);
    case lxElemInkPicture:
        return ParseInkPicElement(ctx, out);
    case lxElemOle:
        return ParseOleElement(ctx, out);
    case lxElemCrosstab:
        return ParseCrosstabElement(ctx, out);
    case lxElemReport:
        return ParseReportGobElement(ctx, out);
    default:
        return -1;
    }
}

namespace {

// Returns the code it is given, so a caller can record the error and pass on a parser's own result
// in one statement.
int Fail(SyntaxContext* ctx, int code = 1) {
    ReportSyntaxError(ctx);
    return code;
}

// Step 3 of the loop: "[n]" after the keyword. 0 with bracketed set when a
// number was read, 0 when there was none, 1 for a malformed one.
int ReadBracketNumber(SyntaxContext* ctx, int32_t* number, bool* bracketed) {
    // Without a bracket the number is left as the caller set it. "header[2](" gives 2, while
    // "header(" keeps the caller's default.
    shToken* punct = shLexerTake(ctx->lexer, shTokPunct);
    if (punct == nullptr) {
        return 0;
    }
    bool open = std::u16string_view(shTokenText(punct)) == u"[";
    // The text is compared before this release, because it belongs to the token.
    shTokenRelease(ctx->pool, punct);
    if (!open) {
        return 0;  // a stray punctuation after the keyword is dropped
    }
    if (ParseSignedInt(ctx, number) != 0 || ParsePunct(ctx, u"]") == 0) {
        return 1;
    }
    *bracketed = true;
    return 0;
}

}  // namespace

// A missing ";" is not reported as an error here; the caller decides what it means.
int ExpectSemicolon(SyntaxContext* ctx) {
    shToken* token = shLexerTake(ctx->lexer, shTokPunct);
    if (token == nullptr) {
        return 0;
    }
    if (std::u16string_view(shTokenText(token)) == u";") {
        shTokenRelease(ctx->pool, token);
        return 1;
    }
    // A successful push-back hands the token to the lexer again. If it fails, the token is still
    // ours and has to be released.
    if (!shLexerPushBack(ctx->lexer, token)) {
        shTokenRelease(ctx->pool, token);
    }
    return 0;
}

namespace {

// The value of a number token provided a ";" follows it, else 0.
double NumberBeforeSemicolon(SyntaxContext* ctx, shToken* token) {
    // The value is taken before the token is released, as the text goes with it. "release 10"
    // without its semicolon therefore gives 0.0 and is refused later.
    double value = text16::ToDouble(shTokenText(token));
    shTokenRelease(ctx->pool, token);
    return ExpectSemicolon(ctx) ? value : 0.0;
}

}  // namespace

double ReadReleaseNumber(SyntaxContext* ctx) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) {
        return 0.0;
    }
    // Letter case does not matter, so "Release 10;" is read too.
    if (!text16::EqualNoCase(shTokenText(word), u"release")) {
        // The word is put back so that it is not lost to whoever reads next; the same ownership
        // rule applies as in ExpectSemicolon.
        if (!shLexerPushBack(ctx->lexer, word)) {
            shTokenRelease(ctx->pool, word);
        }
        return 0.0;
    }
    shTokenRelease(ctx->pool, word);
    // Whole and fractional numbers are different token types, so both are tried: "release 10;" is
    // taken here and "release 10.5;" by the next test.
    if (shToken* integer = shLexerTake(ctx->lexer, shTokInteger)) {
        return NumberBeforeSemicolon(ctx, integer);
    }
    if (shToken* real = shLexerTake(ctx->lexer, shTokReal)) {
        return NumberBeforeSemicolon(ctx, real);
    }
    return 0.0;
}

bool IsAcceptedRelease(double number) {
    // Rounding to single precision forgives tiny differences: 10.00000001 becomes 10.0 and is
    // accepted, while 9.5 matches no release.
    float value = float(number);
    for (int release = 2; release <= 10; ++release) {
        if (value == float(release)) {
            return true;
        }
    }
    return value == 10.5f;
}

// The caller receives the static table itself and must not free it.
const KeywordEntry* ElementKeywords(uint16_t* count) {
    *count = KeywordCount(kElements);
    return kElements;
}

int CompileElements(SyntaxContext* ctx) {
    for (;;) {
        if (shLexerNextType(ctx->lexer) == shTokEnd) {
            // A source whose text ends without a table element is refused, even if the elements it
            // has were parsed without error.
            if (ctx->instance->tableData == nullptr) {
                return Fail(ctx);
            }
            // The finishing step waits for the end of the text, when the elements have all been
            // read.
            return FinishCompile(ctx);
        }
        shToken* keyword = shLexerTake(ctx->lexer, shTokWord);
        if (keyword == nullptr) {
            return Fail(ctx);
        }
        // A header without a bracket counts as number 1, the same as "header[1]".
        int32_t headerNumber = 1;
        bool bracketed = false;
        if (ReadBracketNumber(ctx, &headerNumber, &bracketed) != 0) {
            shTokenRelease(ctx->pool, keyword);
            return Fail(ctx);
        }
        // A copy is needed because the token is released below, while the name is still used for
        // the error text and for ctx->element.
        const std::u16string element = text16::ToLower(shTokenText(keyword));
        int32_t id = FindKeyword(element, kElements, KeywordCount(kElements));
        shTokenRelease(ctx->pool, keyword);
        // Only the low 16 bits are judged, so a result of -1 and one of 65535 both mean that the
        // word was not found.
        if (int16_t(id) < 0) {
            ReportSyntaxReason(ctx, u"\"" + element + u"\" is not an element");
            return Fail(ctx);
        }
        if (!shLexerPeekType(ctx->lexer, shTokOpen)) {
            return Fail(ctx);
        }
        // Only a header may carry a number; "detail[2](" is a syntax error even though the bracket
        // itself was well formed.
        if (bracketed && id != kElemHeader) {
            return Fail(ctx);
        }
        // The keyword is in the table, so the lookup finds it; it has to be turned away here to be
        // refused in a report source.
        if (id == kElemTableColumn) {
            return Fail(ctx);
        }
        ctx->element = element.c_str();
        int result = ParseElement(ctx, id, headerNumber);
        // The pointer refers to this round's local string, so it is cleared before that string
        // goes out of scope.
        ctx->element = nullptr;
        if (result != 0) {
            // The parser's code is kept as the result. Fail only adds a general error text where
            // the parser left none.
            return Fail(ctx, result);
        }
        if (!shLexerPeekType(ctx->lexer, shTokClose)) {
            return Fail(ctx);
        }
    }
}
