// Attribute values in report syntax: the token readers of the element
// parsers, expression values (compiled, deferred or shared), the quoting of
// written text and the writers of Describe answers and syntax attributes.
#pragma once

#include <cstdint>
#include <string_view>

struct SyntaxContext;
struct AttrExpr;
struct LXInstance;
struct shToken;

// An entry of the deferred list: a fallback constant and the holder kind to
// retry it with.
struct DeferredValue {
    AttrExpr* holder;
    int kind;
    int32_t line;  // where the value's text ended in the source (0: unknown)
    int32_t column;
};
// The kind of a deferred entry noted after the retries: a table's or a
// group's sort whose text does not read as sort keys (it names no column,
// or does not compile) and so sorts nothing.
constexpr int kDeferredSortKeys = -1;
// A table's filter that compiles but holds an aggregate: the aggregate is
// worked out over the rows the filter keeps, only after it ran, so such a
// filter cannot run.
constexpr int kDeferredFilterAggregate = -2;

// Decimal digits (at most 255) to a 32-bit value, negated when asked;
// false when the text is empty, holds a non-digit or does not fit.
bool DecimalToInt(std::u16string_view digits, bool negative, int32_t* out);

// The yes/no value (TRUE, YES 1; FALSE, NO 0; any case) of a word or string
// token, which it releases; null or another word sets *err and gives 0.
int BoolOfToken(SyntaxContext* ctx, shToken* token, int16_t* err);

// Reads an optional "(", an optional punctuation ("-" negates, any other is
// dropped), an integer and, after "(", an optional ")". 0 with the value, 1
// when no integer follows (or it does not fit 32 bits).
int ParseSignedInt(SyntaxContext* ctx, int32_t* out);
// A string token as a new text of the instance pool; null when none follows.
char16_t* ParseStringLiteral(SyntaxContext* ctx);
// A yes/no/true/false word: 1 or 0; an absent or unknown word sets *err.
int ParseBoolWord(SyntaxContext* ctx, int16_t* err);
// A word as a new lower-cased text of the instance pool; null and *err set
// when no word follows.
char16_t* ParseLowerWord(SyntaxContext* ctx, int16_t* err);
// Consumes the punctuation "=", "," or "|": 1; another punctuation is left in
// place: 0.
int ParseEquals(SyntaxContext* ctx);
int ParseComma(SyntaxContext* ctx);
int ParseBar(SyntaxContext* ctx);
// Consumes the punctuation token equal to text: 1, else 0.
int ParsePunct(SyntaxContext* ctx, std::u16string_view text);
// True when the next token is the word (any case); it is consumed.
bool ParseWordIs(SyntaxContext* ctx, std::u16string_view word);

// The expression value of a string token compiled as a holder of the kind;
// a text that does not compile gives a marked constant that joins the
// deferred list. Null and *err set without a string token.
AttrExpr* ParseExpressionString(SyntaxContext* ctx, int16_t* err, int kind);
// A list value (holder 182) of a string token: compiled, or a plain
// constant when the text does not compile (yet). The constant does not join
// the deferred list, whose retry copies a value record in place: the owner
// of a list compiles it again itself. Null and *err set without a string.
AttrExpr* ParseListExpressionString(SyntaxContext* ctx, int16_t* err);
// Compiles a text as a holder of the kind: split as given. Null on failure.
AttrExpr* CompileValueText(SyntaxContext* ctx, const char16_t* text, int kind, bool split);
// A constant of the kind holding text, marked compile-failed, appended to the
// deferred list when the context has one. Null when memory is short.
AttrExpr* MakeFallbackConstant(SyntaxContext* ctx, const char16_t* text, int kind);
// True for the kinds compiled with the constant/expression split.
bool KindAllowsSplit(int kind);
// Returns an equal shared holder in place of value (freeing value) for long
// and string holders, else value itself.
AttrExpr* ShareExpression(SyntaxContext* ctx, AttrExpr* value);
// Frees a holder unless it is shared.
void FreeExpression(SyntaxContext* ctx, AttrExpr* value);
// Compiles the holder in *slot again from its source text (after changes
// that invalidate compiled expressions): with keepKind as its own kind, split
// as that kind is on reading, else as any type (175) without the split. A
// long holder keeps its unit kind and a display format its data type. The
// old holder is freed; *slot is null when the text no longer compiles. For
// values that are never shared.
void RecompileExpression(LXInstance* instance, AttrExpr** slot, bool keepKind);

// The number of times ch occurs in text (0 for null).
int32_t CountChar(const char16_t* text, char16_t ch);

// Records message 93 with the token stream's line and column as the first
// error, unless an error is already recorded.
void ReportSyntaxError(SyntaxContext* ctx);
// The same at a place the caller names.
void ReportSyntaxErrorAt(SyntaxContext* ctx, int line, int column);
// Message 93 with what was wrong after it ("...: incorrect syntax: column
// has no attribute "widht".") at the token stream's place, unless an error
// is already recorded. Unlike ReportModifyError the source is still badly
// written: callers that tell the two apart see a syntax error.
void ReportSyntaxReason(SyntaxContext* ctx, std::u16string_view reason);
void ReportSyntaxReasonAt(SyntaxContext* ctx, int line, int column, std::u16string_view reason);
// The reason for a word that is none of those an element takes:
// `what` "has no attribute", `word` "widht" gives
// `column has no attribute "widht"` with the element being compiled
// ("the element" where none is known).
void ReportUnknownWord(SyntaxContext* ctx, std::u16string_view what, std::u16string_view word);
// Records "Line L  Column C: " and the reason as the first error of a
// request that is well written but cannot be carried out, unless an error
// is already recorded.
void ReportModifyError(SyntaxContext* ctx, std::u16string_view reason);

// Output helpers (the context's output text). -1 when memory is short.
int32_t AppendOut(SyntaxContext* ctx, std::u16string_view text);
int32_t AppendOutNumber(SyntaxContext* ctx, long long value);
// The direction word written after a sort key: " A" or " D", or " AS" or
// " DS" for a key whose texts compare by code unit rather than by collation.
std::u16string_view SortDirectionWord(uint8_t direction);
// "~" before every double quote, backslash and tilde.
std::u16string QuoteSyntaxText(std::u16string_view text);
// name="quoted source text" and a blank; nothing for a null value.
void WriteAttribute(SyntaxContext* ctx, const AttrExpr* value, std::u16string_view name);
// A double quote, the quoted text and a double quote.
void WriteQuoted(SyntaxContext* ctx, const char16_t* text);

// Describe answers: a line feed goes first when the output already exists.
void DescribeLong(SyntaxContext* ctx, long long n);
void DescribeText(SyntaxContext* ctx, const char16_t* text);
// As DescribeText, for a text that is never null.
void DescribeString(SyntaxContext* ctx, const char16_t* text);
void DescribeYesNo(SyntaxContext* ctx, bool flag);
void DescribeValue(SyntaxContext* ctx, const AttrExpr* value);
// The written form of a value's source text as DescribeValue answers it.
std::u16string DescribeValueText(const AttrExpr* value);
