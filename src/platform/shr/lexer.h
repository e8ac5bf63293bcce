// shLexer: the token stream over a wide text used by report syntax,
// expressions, Describe and Modify requests, style strings, page ranges,
// query criteria and the posted-back web context.
//
// Tokens
//   A token is a reference-counted pool block {int32 count; NUL-terminated
//   wide text} (the same layout as the engine's ExprString). A token handed
//   out by shLexerTake/shLexerTakeRest/shLexerTakeAny belongs to the caller
//   with one reference; the caller drops it with shTokenRelease (which frees
//   the block when the count reaches zero) or gives it back with
//   shLexerPushBack. Blocks live in the lexer's pool under the lexer's owner.
//
// Lexical rules
//   - Blanks, tabs and line ends separate tokens and are otherwise ignored.
//   - word (0): starts with a letter, "_" or "$"; goes on with letters,
//     digits, "_", "$", "#", and "." when a letter, digit, "_", "$" or "#"
//     follows it, so header.height, header.2 and emp_name.original are each
//     one word. UTF-16 surrogates count as letters.
//   - integer (3): digits. real (4): digits "." digits, ".5", and an exponent
//     e/E with optional sign (1.5e3, 2E-4). A "." belongs to a number only
//     when a digit follows it ("1." is an integer and a punctuation ".").
//   - decimal (5): an integer or a real without exponent followed directly by
//     "d" or "D" (12.50d); the suffix stays in the text.
//   - date (16): yyyy-mm-dd that exists in the calendar (2024-02-29, not
//     2023-02-29); anything else reads as numbers and minus signs, so
//     "2024-1-1 + 1" and "1000-20-30" are arithmetic. time (17): h[h]:mm,
//     h[h]:mm:ss, h[h]:mm:ss:f or h[h]:mm:ss.f with 1 to 6 fraction digits.
//     datetime (18): a date, one blank or "T", a time. Times are not
//     range-checked here (the date-time parser does that). A form that does
//     not match completely falls back to integer and punctuation tokens
//     ("1-3" is an integer, "-" and an integer).
//   - string (6): between double or single quotes (the other quote may appear
//     inside); "~" escapes the next character: "~t" TAB, "~n" line feed,
//     "~r" carriage return, "~" followed by any other character stands for
//     that character ("~~", "~\"", "~'"). The quotes are removed.
//   - column number (15): "#" directly followed by digits; the text is the
//     digits. A "." directly after it is its own token (7). "#" without a
//     digit is punctuation.
//   - "(" is 9, ")" is 10; "<=", ">=" and "<>" are one punctuation token each;
//     every other character is a one-character punctuation token (1). "-" is
//     always punctuation: a sign is the reader's business.
//   - end of text (12): an empty token, given again on every further read.
//   - error (shTokError): an unterminated string (a lone "~" at the end
//     included; the text runs to the end), or a number or column number
//     directly followed by a letter, "_" or "$" (the text is the whole run).
//     Its position is that of its first character.
//   The text ends at its length or at the first NUL character.
//
// Position
//   shLexerLine/shLexerColumn give the 1-based line and column of the current
//   token: the one the last read looked at (a token left in place by a failed
//   take, else the one just taken); before any read, 1 and 1. Columns count
//   characters (a surrogate pair is one); CR LF, LF and CR end a line.
#pragma once

#include <cstdint>
#include <string_view>

struct shPool;
struct shPoolOwner;
struct shLexer;

enum shTokenType : int {
    shTokWord = 0,
    shTokPunct = 1,
    shTokInteger = 3,
    shTokReal = 4,
    shTokDecimal = 5,
    shTokString = 6,
    shTokPeriod = 7,   // the period right after a column number
    shTokOpen = 9,     // "("
    shTokClose = 10,   // ")"
    shTokEnd = 12,
    shTokColumn = 15,  // "#" and digits
    shTokDate = 16,
    shTokTime = 17,
    shTokDateTime = 18,
    shTokRest = 30,    // the rest of the text, from shLexerTakeRest
    shTokError = 31,   // unterminated string or malformed number
};

struct shToken {
    int32_t count;  // references; the text follows this field
};

const char16_t* shTokenText(const shToken* token);
char16_t* shTokenText(shToken* token);
void shTokenAddRef(shToken* token);
// Drops one reference; frees the block at zero. Null is ignored.
void shTokenRelease(shPool* pool, shToken* token);

// Opens a stream over a copy of the text, in the pool under the owner (null:
// no owner). Destroying the owner or the pool frees the stream too. Null when
// memory is exhausted.
shLexer* shLexerCreate(shPool* pool, shPoolOwner* owner, std::u16string_view text);
shLexer* shLexerCreate(shPool* pool, shPoolOwner* owner, const char16_t* text);
void shLexerDestroy(shLexer* lexer);

// The next token when it has the given type (consumed), else null with the
// token left in place.
shToken* shLexerTake(shLexer* lexer, int type);
// The next token whatever its type; *type receives the type.
shToken* shLexerTakeAny(shLexer* lexer, int* type);
// True and the token consumed (and dropped) when the next token has the type.
bool shLexerPeekType(shLexer* lexer, int type);
// The type of the next token; nothing consumed.
int shLexerNextType(shLexer* lexer);

// Gives back a token taken from this stream: the stream returns to the start
// of that token, so it and everything taken after it are read again. The
// stream takes over the caller's reference. False (the caller keeps its
// reference) when the token is not one of the stream's recent tokens.
bool shLexerPushBack(shLexer* lexer, shToken* token);

// A token (type shTokRest) holding the text from the start of the next token
// to the end, unchanged (escapes and quotes kept); the stream is then at its
// end. Pushing it back restores the stream as before.
shToken* shLexerTakeRest(shLexer* lexer);
// The raw text right after the last consumed token (blanks included), as a
// view into the stream's copy; valid while the stream lives.
std::u16string_view shLexerRemainder(const shLexer* lexer);

int shLexerLine(shLexer* lexer);
int shLexerColumn(shLexer* lexer);
