/*
 * Turns the tokens of an attribute into values and compiled expressions, and writes values,
 * answers and errors back as text. The parse functions take tokens from the context's lexer and
 * release them or give them back. Value text is compiled through the instance's expression name
 * table, and text that does not compile becomes a constant. Compiled values with equal text can be
 * merged through the context's share hash, which leaves a mark that freeing has to respect. Output
 * goes to one growing buffer, and the context holds one error, the first reported.
 */
#include "definition/attr_values.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "core/strbuf.h"
#include "platform/shr/hash.h"
#include "platform/shr/lexer.h"
#include "platform/shr/list.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

constexpr KeywordEntry kBoolWords[] = {
    {u"FALSE", 0, 1},
    {u"NO", 0, 1},
    {u"TRUE", 1, 1},
    {u"YES", 1, 1},
};

// The caller is done with the token either way: when the lexer does not take it back, it is
// released here.
void GiveBack(SyntaxContext* ctx, shToken* token) {
    if (!shLexerPushBack(ctx->lexer, token)) {
        shTokenRelease(ctx->pool, token);
    }
}

// The punctuation token equal to text is consumed; another is given back.
int TakePunct(SyntaxContext* ctx, std::u16string_view text) {
    shToken* token = shLexerTake(ctx->lexer, shTokPunct);
    if (token == nullptr) {
        return 0;
    }
    // Answers 0 both for no punctuation and for a different mark. The different mark goes back to
    // the lexer, so callers can try "=", "," and "|" in turn.
    if (std::u16string_view(shTokenText(token)) == text) {
        shTokenRelease(ctx->pool, token);
        return 1;
    }
    GiveBack(ctx, token);
    return 0;
}

// Builds the table on first use. The answer can still be null after that, so callers test it.
ExprNameTable* NamesOf(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    if (instance->exprNames == nullptr) {
        BuildExprNameTable(instance);
    }
    return instance->exprNames;
}

}  // namespace

// Decimal text of at most 255 characters to a 32-bit value; false when it
// does not fit.
bool DecimalToInt(std::u16string_view digits, bool negative, int32_t* out) {
    if (digits.empty() || digits.size() > 255) {
        return false;
    }
    long long value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c - u'0');
        // The limit is one above INT32_MAX so that the digits of INT32_MIN get through:
        // "2147483648" passes here, then fits as -2147483648 when negative and is refused below
        // when positive. Stopping inside the loop also keeps a long run of digits from overflowing
        // the 64-bit value.
        if (value > 2147483648LL) {
            return false;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX || value < INT32_MIN) {
        return false;
    }
    *out = int32_t(value);
    return true;
}

// Answers 0 for success and 1 for failure, the reverse of TakePunct and the functions built on it.
// The out value is written only on success. A sign, once accepted, stays consumed even when no
// integer follows.
int ParseSignedInt(SyntaxContext* ctx, int32_t* out) {
    bool opened = shLexerPeekType(ctx->lexer, shTokOpen);
    bool negative = false;
    // Only "-" and "+" sign a number: any other mark (a stray ",") is not one.
    if (shToken* sign = shLexerTake(ctx->lexer, shTokPunct)) {
        std::u16string_view mark(shTokenText(sign));
        if (mark != u"-" && mark != u"+") {
            GiveBack(ctx, sign);
            return 1;
        }
        negative = mark == u"-";
        shTokenRelease(ctx->pool, sign);
    }
    shToken* number = shLexerTake(ctx->lexer, shTokInteger);
    if (number == nullptr) {
        return 1;
    }
    int32_t value = 0;
    bool ok = DecimalToInt(shTokenText(number), negative, &value);
    shTokenRelease(ctx->pool, number);
    if (!ok) {
        return 1;
    }
    if (opened) {
        shLexerPeekType(ctx->lexer, shTokClose);
    }
    *out = value;
    return 0;
}

char16_t* ParseStringLiteral(SyntaxContext* ctx) {
    shToken* token = shLexerTake(ctx->lexer, shTokString);
    if (token == nullptr) {
        return nullptr;
    }
    // The copy goes into the instance's pool before the token is released, because the token and
    // its text belong to the parse.
    char16_t* text = shPoolStrDup(ctx->instance->pool, shTokenText(token));
    shTokenRelease(ctx->pool, token);
    return text;
}

// Takes over the token and releases it, also when the word is unknown. The answer 0 can mean
// FALSE, NO or failure, so only err tells them apart; it is set on failure but not cleared on
// success, so callers zero it first.
int BoolOfToken(SyntaxContext* ctx, shToken* token, int16_t* err) {
    if (token == nullptr) {
        *err = 1;
        return 0;
    }
    int32_t id = FindKeyword(shTokenText(token), kBoolWords, KeywordCount(kBoolWords));
    shTokenRelease(ctx->pool, token);
    // Only the low 16 bits are tested, as a signed number, for the negative "not found" answer.
    if (int16_t(id) < 0) {
        *err = 1;
        return 0;
    }
    return id;
}

int ParseBoolWord(SyntaxContext* ctx, int16_t* err) {
    return BoolOfToken(ctx, shLexerTake(ctx->lexer, shTokWord), err);
}

char16_t* ParseLowerWord(SyntaxContext* ctx, int16_t* err) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) {
        *err = 1;
        return nullptr;
    }
    char16_t* text = shPoolStrDup(ctx->instance->pool, text16::ToLower(shTokenText(word)));
    shTokenRelease(ctx->pool, word);
    return text;
}

int ParseEquals(SyntaxContext* ctx) {
    return TakePunct(ctx, u"=");
}

int ParseComma(SyntaxContext* ctx) {
    return TakePunct(ctx, u",");
}

int ParseBar(SyntaxContext* ctx) {
    return TakePunct(ctx, u"|");
}

int ParsePunct(SyntaxContext* ctx, std::u16string_view text) {
    return TakePunct(ctx, text);
}

// Compares without regard to case and consumes the word only on a match, so a caller can test
// several words one after the other.
bool ParseWordIs(SyntaxContext* ctx, std::u16string_view text) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) {
        return false;
    }
    if (text16::EqualNoCase(shTokenText(word), text)) {
        shTokenRelease(ctx->pool, word);
        return true;
    }
    GiveBack(ctx, word);
    return false;
}

// Parsing and recompiling both ask here, so a value recompiled with its kind kept is split by the
// same rule as when it was first read.
bool KindAllowsSplit(int kind) {
    return kind != opHolderAny && kind != opHolderNumber;
}

AttrExpr* CompileValueText(SyntaxContext* ctx, const char16_t* text, int kind, bool split) {
    ExprNameTable* names = NamesOf(ctx);
    if (names == nullptr || text == nullptr) {
        return nullptr;
    }
    // The name table is shared by the whole instance and carries the text being compiled. The
    // previous text is put back afterwards, so a compile that was already under way finds its own
    // text again.
    const char16_t* saved = names->text;
    names->text = text;
    AttrExpr* holder = CompileExpression(names, kind, split, nullptr);
    names->text = saved;
    return holder;
}

AttrExpr* MakeFallbackConstant(SyntaxContext* ctx, const char16_t* text, int kind) {
    ExprNameTable* names = NamesOf(ctx);
    if (names == nullptr) {
        return nullptr;
    }
    const char16_t* saved = names->text;
    names->text = text;
    AttrExpr* holder = NewConstantAttrExpr(names, kind);
    names->text = saved;
    if (holder == nullptr) {
        return nullptr;
    }
    // The flag marks text kept as it stands, not compiled; the sharing functions below leave such
    // holders out.
    holder->flags |= exprFlagPlainValue;
    // With a deferred list, the holder, its wanted kind and the current lexer position are noted.
    // The entry points to the very holder the caller gets, not to a copy. If the entry cannot be
    // allocated, the holder is still returned.
    if (ctx->deferred != nullptr) {
        auto* entry = static_cast<DeferredValue*>(shPoolAlloc(ctx->pool, sizeof(DeferredValue), ctx->owner));
        if (entry != nullptr) {
            entry->holder = holder;
            entry->kind = kind;
            entry->line = ctx->lexer != nullptr ? shLexerLine(ctx->lexer) : 0;
            entry->column = ctx->lexer != nullptr ? shLexerColumn(ctx->lexer) : 0;
            shListAppend(ctx->deferred, entry);
        }
    }
    return holder;
}

AttrExpr* ParseListExpressionString(SyntaxContext* ctx, int16_t* err) {
    shToken* token = shLexerTake(ctx->lexer, shTokString);
    if (token == nullptr) {
        *err = 1;
        return nullptr;
    }
    AttrExpr* value = CompileValueText(ctx, shTokenText(token), opHolderList, false);
    if (value == nullptr) {
        // The deferred list is taken off the context during the fallback, so a list expression
        // that does not compile is not entered there. It must be put back before returning, or
        // later values would go unrecorded.
        shList* deferred = ctx->deferred;
        ctx->deferred = nullptr;
        value = MakeFallbackConstant(ctx, shTokenText(token), opHolderList);
        ctx->deferred = deferred;
        if (value == nullptr) {
            *err = 1;
        }
    }
    shTokenRelease(ctx->pool, token);
    return value;
}

AttrExpr* ParseExpressionString(SyntaxContext* ctx, int16_t* err, int kind) {
    shToken* token = shLexerTake(ctx->lexer, shTokString);
    if (token == nullptr) {
        *err = 1;
        return nullptr;
    }
    bool split = KindAllowsSplit(kind);
    AttrExpr* holder = CompileValueText(ctx, shTokenText(token), kind, split);
    if (holder == nullptr) {
        holder = MakeFallbackConstant(ctx, shTokenText(token), kind);
        if (holder == nullptr) {
            *err = 1;
        }
    } else if (holder->tree != nullptr && split) {
        // Set only for a value that compiled to a tree and whose kind allows splitting; a fallback
        // constant does not count as an expression.
        ctx->instance->stateFlags |= lxStateHasExpressions;
    }
    shTokenRelease(ctx->pool, token);
    return holder;
}

namespace {

// Equal text is not enough to share a holder: two long values "100" with different unit kinds must
// stay apart, as must two formats for different data types. The plain flag is tested on the first
// value only, since ShareExpression has already passed the second through IsShareable.
bool SameShareKind(const AttrExpr* a, const AttrExpr* b) {
    if (a->opcode != b->opcode || (a->flags & exprFlagPlainValue) != 0) {
        return false;
    }
    switch (a->opcode) {
    case opHolderLong:
        return a->unitKind == b->unitKind;
    case opHolderFormat:
        return a->dataType == b->dataType;
    default:
        return (a->textConstant == nullptr) == (b->textConstant == nullptr);
    }
}

// The text must be present because it is the hash key.
bool IsShareable(const AttrExpr* value) {
    switch (value->opcode) {
    case opHolderLong:
    case opHolderString:
    case opHolderFormat:
    case opHolderPointer:
        return (value->flags & exprFlagPlainValue) == 0 && value->text != nullptr;
    default:
        return false;
    }
}

}  // namespace

// The value passed in may be freed, so the caller must go on with the returned pointer.
AttrExpr* ShareExpression(SyntaxContext* ctx, AttrExpr* value) {
    if (value == nullptr || ctx->shareHash == nullptr || !IsShareable(value)) {
        return value;
    }
    // One text can have several entries, one for each variant that SameShareKind keeps apart, so
    // the search walks them all before inserting a new one.
    for (shHashEntry* e = shHashFindEntry(ctx->shareHash, value->text); e != nullptr;
         e = shHashNextSameKey(ctx->shareHash, e)) {
        auto* kept = static_cast<AttrExpr*>(shHashEntryValue(e));
        // The identity test covers a holder that is already in the hash: without it, the holder
        // would match itself, be freed and then be returned.
        if (kept != value && SameShareKind(kept, value)) {
            FreeExprTree(ctx->instance->pool, value);
            kept->sharedMark = 1;
            return kept;
        }
    }
    shHashInsert(ctx->shareHash, value->text, value);
    return value;
}

void FreeExpression(SyntaxContext* ctx, AttrExpr* value) {
    if (value == nullptr) {
        return;
    }
    // A marked holder of these kinds was handed out more than once, so freeing it for one user
    // would leave the others with a dangling pointer.
    if ((value->opcode == opHolderLong || value->opcode == opHolderString) && value->sharedMark != 0) {
        return;
    }
    FreeExprTree(ctx->instance->pool, value);
}

// Compiles the value's own text again and replaces the holder in the slot. Without keepKind the
// result is of the general kind and is not split.
void RecompileExpression(LXInstance* instance, AttrExpr** slot, bool keepKind) {
    if (instance == nullptr || slot == nullptr || *slot == nullptr) {
        return;
    }
    AttrExpr* old = *slot;
    // A constant of any type is kept as kind 247.
    int kind = keepKind && old->opcode != opHolderConstant ? int(old->opcode) : int(opHolderAny);
    AttrExpr* fresh = nullptr;
    if (old->text != nullptr) {
        if (instance->exprNames == nullptr) {
            BuildExprNameTable(instance);
        }
        if (ExprNameTable* names = instance->exprNames) {
            const char16_t* saved = names->text;
            names->text = old->text;
            fresh = CompileExpression(names, kind, keepKind && KindAllowsSplit(kind), nullptr);
            names->text = saved;
        }
    }
    // Unit kind and data type are not passed to the compiler, so they are carried over from the
    // old holder when both are of the same kind.
    if (fresh != nullptr && fresh->opcode == opHolderLong && old->opcode == opHolderLong) {
        fresh->unitKind = old->unitKind;
    }
    if (fresh != nullptr && fresh->opcode == opHolderFormat && old->opcode == opHolderFormat) {
        fresh->dataType = old->dataType;
    }
    // The old holder can go only now, because the compile read its text and the lines above read
    // its fields. The slot then receives the new holder, or null when there was no text or it did
    // not compile.
    FreeExprTree(instance->pool, old);
    *slot = fresh;
}

int32_t CountChar(const char16_t* text, char16_t ch) {
    int32_t n = 0;
    for (const char16_t* c = text; c != nullptr && *c != 0; ++c) {
        n += *c == ch ? 1 : 0;
    }
    return n;
}

namespace {

// Cuts the text to leave room for the terminating zero, which the copy does not add. It overwrites
// what is there; keeping the first error is up to the callers, which test HasError.
void RecordError(SyntaxContext* ctx, const std::u16string& text, int line, int column) {
    size_t n = std::min(text.size(), size_t(lxFirstErrorCapacity - 1));
    text.copy(ctx->firstError, n);
    ctx->firstError[n] = 0;
    ctx->errorLine = line;
    ctx->errorColumn = column;
}

}  // namespace

void ReportSyntaxError(SyntaxContext* ctx) {
    ReportSyntaxErrorAt(ctx, ctx->lexer != nullptr ? shLexerLine(ctx->lexer) : 1,
                        ctx->lexer != nullptr ? shLexerColumn(ctx->lexer) : 1);
}

void ReportSyntaxErrorAt(SyntaxContext* ctx, int line, int column) {
    if (ctx->HasError()) {
        return;
    }
    RecordError(ctx, shFormatMessage(93, {shMsgArg(line), shMsgArg(column)}), line, column);
}

void ReportSyntaxReason(SyntaxContext* ctx, std::u16string_view reason) {
    ReportSyntaxReasonAt(ctx, ctx->lexer != nullptr ? shLexerLine(ctx->lexer) : 1,
                         ctx->lexer != nullptr ? shLexerColumn(ctx->lexer) : 1, reason);
}

void ReportSyntaxReasonAt(SyntaxContext* ctx, int line, int column, std::u16string_view reason) {
    if (ctx->HasError()) return;
    std::u16string text = shFormatMessage(93, {shMsgArg(line), shMsgArg(column)});
    // The final period of the position message makes way for the reason: "X." with reason "r"
    // becomes "X: r."
    if (!text.empty() && text.back() == u'.') text.pop_back();
    RecordError(ctx, text + u": " + std::u16string(reason) + u".", line, column);
}

// With element "column", what "has no attribute" and word "foo", the reason reads: column has no
// attribute "foo".
void ReportUnknownWord(SyntaxContext* ctx, std::u16string_view what, std::u16string_view word) {
    // Modify's "create" has no element name at hand.
    std::u16string reason = std::u16string(ctx->element != nullptr ? ctx->element : u"the element") + u" ";
    reason += std::u16string(what) + u" \"" + std::u16string(word) + u"\"";
    ReportSyntaxReason(ctx, reason);
}

void ReportModifyError(SyntaxContext* ctx, std::u16string_view reason) {
    if (ctx->HasError()) return;
    int line = ctx->lexer != nullptr ? shLexerLine(ctx->lexer) : 1;
    int column = ctx->lexer != nullptr ? shLexerColumn(ctx->lexer) : 1;
    std::string where = "Line " + std::to_string(line) + "  Column " + std::to_string(column) + ": ";
    RecordError(ctx, std::u16string(where.begin(), where.end()) + std::u16string(reason), line, column);
    ctx->errorHasReason = true;
}

int32_t AppendOut(SyntaxContext* ctx, std::u16string_view text) {
    return StrBufAppend(ctx->pool, ctx->owner, ctx->outText, ctx->outCapacity, ctx->outLength, text);
}

int32_t AppendOutNumber(SyntaxContext* ctx, long long value) {
    std::string digits = std::to_string(value);
    return AppendOut(ctx, std::u16string(digits.begin(), digits.end()));
}

// Each word brings its leading space, so it can be appended directly after other text. Zero and
// values above 3 count as " A".
std::u16string_view SortDirectionWord(uint8_t direction) {
    switch (direction) {
    case 1: return u" D";
    case 2: return u" AS";
    case 3: return u" DS";
    default: return u" A";
    }
}

// Puts "~" before quotes, backslashes and "~" itself: a"b~c becomes a~"b~~c. The surrounding
// quotes are left to WriteQuoted.
std::u16string QuoteSyntaxText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 8);
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\' || c == u'~') {
            out.push_back(u'~');
        }
        out.push_back(c);
    }
    return out;
}

void WriteQuoted(SyntaxContext* ctx, const char16_t* text) {
    AppendOut(ctx, u"\"");
    AppendOut(ctx, QuoteSyntaxText(text != nullptr ? text : u""));
    AppendOut(ctx, u"\"");
}

// Writes the source text, not the compiled form. A missing value writes nothing, while a value
// without text writes the name with empty quotes. The trailing space separates it from the next
// attribute.
void WriteAttribute(SyntaxContext* ctx, const AttrExpr* value, std::u16string_view name) {
    if (value == nullptr) {
        return;
    }
    AppendOut(ctx, name);
    AppendOut(ctx, u"=");
    WriteQuoted(ctx, value->text);
    AppendOut(ctx, u" ");
}

namespace {

// Puts a newline between answers, not after them; a null buffer means that nothing has been
// answered yet.
void AnswerSeparator(SyntaxContext* ctx) {
    if (ctx->outText != nullptr) {
        AppendOut(ctx, u"\n");
    }
}

}  // namespace

void DescribeLong(SyntaxContext* ctx, long long n) {
    AnswerSeparator(ctx);
    AppendOutNumber(ctx, n);
}

// Null gives an empty answer that still has its separator, so later answers keep their place: 5,
// null, 7 comes out as 5, an empty line, 7.
void DescribeText(SyntaxContext* ctx, const char16_t* text) {
    AnswerSeparator(ctx);
    AppendOut(ctx, text != nullptr ? text : u"");
}

void DescribeString(SyntaxContext* ctx, const char16_t* text) {
    DescribeText(ctx, text);
}

void DescribeYesNo(SyntaxContext* ctx, bool flag) {
    AnswerSeparator(ctx);
    AppendOut(ctx, flag ? u"yes" : u"no");
}

std::u16string DescribeValueText(const AttrExpr* value) {
    if (value == nullptr || value->text == nullptr) {
        return u"?";
    }
    int kind = value->opcode;
    // The range test relies on the numeric order of the holder opcodes; renumbering them changes
    // which kinds are described.
    bool known = (kind >= opHolderBoolean && kind <= opHolderPointer) || kind == opHolderList ||
                 kind == opHolderDecimal;
    if (!known) {
        return u"?";
    }
    std::u16string_view text = value->text;
    // A bare "?" stands for "no value", so text containing "?" is quoted to tell the two apart, as
    // is text with "!", a tab, a newline or a leading quote. Thus a"b stays as it is, while a?"b
    // becomes "a?~"b".
    bool plain = text.find_first_of(u"?!\t\n") == std::u16string_view::npos &&
                 (text.empty() || text[0] != u'"');
    if (plain) {
        return std::u16string(text);
    }
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'"') {
            out.push_back(u'~');
        }
        out.push_back(c);
    }
    out.push_back(u'"');
    return out;
}

void DescribeValue(SyntaxContext* ctx, const AttrExpr* value) {
    AnswerSeparator(ctx);
    AppendOut(ctx, DescribeValueText(value));
}
