/*
 * Takes the tokens of Modify values from the context's lexer and turns them into numbers, choices,
 * strings and compiled holders. A token of the wrong type is left in place, so readers can be
 * chained: ParseModifyChoice tries ParseModifyInt, which falls back on ParseQuotedInt, before it
 * looks for a word. ParseAttributeValue reduces a number, string or word to one text and then has
 * it compiled. The two Note functions leave marks in the context's Modify state and do nothing
 * when there is none.
 */
#include "definition/modify_values.h"

#include <algorithm>
#include <climits>
#include <string>

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

constexpr int kHolderBool = 34;
constexpr int kHolderNumber = 35;
constexpr int kHolderLong = 36;
constexpr int kHolderString = 37;
constexpr int kHolderNoSplit = 175;

// Optional sign and decimal digits to a 32-bit value; an empty text, or a
// sign alone, reads as 0.
bool SignedDecimal(std::u16string_view text, int32_t* out) {
    bool negative = false;
    // The sign is stripped here and passed on as a flag: "-12" reaches DecimalToInt as "12" with
    // negative set.
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        *out = 0;
        return true;
    }
    return DecimalToInt(text, negative, out);
}

bool IsNumberToken(int type) {
    return type == shTokInteger || type == shTokReal || type == shTokDecimal;
}

}  // namespace

void NoteModify(SyntaxContext* ctx, uint32_t flag) {
    if (ctx->modify != nullptr) {
        ctx->modify->flags |= flag;
    }
}

void NoteEditorChanged(SyntaxContext* ctx, GobDefinition* column) {
    if (ctx->modify == nullptr || column == nullptr) return;
    std::vector<GobDefinition*>& changed = ctx->modify->editorsChanged;
    // A column is listed once, however often its edit style changes within a request.
    if (std::find(changed.begin(), changed.end(), column) == changed.end()) changed.push_back(column);
}

namespace lxmod {

int ParseModifyEquals(SyntaxContext* ctx) {
    return ParseEquals(ctx);
}

int ParseModifyPunct(SyntaxContext* ctx, std::u16string_view text) {
    return ParsePunct(ctx, text);
}

int ParseQuotedInt(SyntaxContext* ctx, int32_t* out) {
    shToken* token = shLexerTake(ctx->lexer, shTokString);
    if (token == nullptr) {
        return 0;
    }
    // The result goes through a local, so *out keeps its old value when the text is refused; the
    // string token is used up either way.
    int32_t value = 0;
    bool ok = SignedDecimal(shTokenText(token), &value);
    shTokenRelease(ctx->pool, token);
    if (!ok) {
        return 0;
    }
    *out = value;
    return 1;
}

int ParseModifyInt(SyntaxContext* ctx, int32_t* out) {
    bool negative = false;
    // Any punctuation is used up here and not pushed back, even when no integer follows, so a
    // caller that then tries another reading starts behind it.
    if (shToken* sign = shLexerTake(ctx->lexer, shTokPunct)) {
        negative = std::u16string_view(shTokenText(sign)) == u"-";
        shTokenRelease(ctx->pool, sign);
    }
    shToken* number = shLexerTake(ctx->lexer, shTokInteger);
    if (number == nullptr) {
        return ParseQuotedInt(ctx, out);
    }
    int32_t value = 0;
    bool ok = DecimalToInt(shTokenText(number), negative, &value);
    shTokenRelease(ctx->pool, number);
    if (!ok) {
        return 0;
    }
    *out = value;
    return 1;
}

int ParseModifyUnsigned(SyntaxContext* ctx, uint32_t* out) {
    shToken* number = shLexerTake(ctx->lexer, shTokInteger);
    if (number == nullptr) {
        return 1;
    }
    std::u16string_view text = shTokenText(static_cast<const shToken*>(number));
    unsigned long long value = 0;
    bool ok = !text.empty() && text.size() <= 255;
    for (char16_t c : text) {
        if (!ok || c < u'0' || c > u'9') {
            ok = false;
            break;
        }
        value = value * 10 + unsigned(c - u'0');
        // Checking after every digit keeps the next multiplication far inside 64 bits. 4294967295
        // passes, while 4294967296 fails at its last digit.
        ok = value <= 0xFFFFFFFFull;
    }
    if (!ok) {
        // A token that the lexer does not take back still belongs to this function, so it is
        // released here.
        if (!shLexerPushBack(ctx->lexer, number)) {
            shTokenRelease(ctx->pool, number);
        }
        return 1;
    }
    shTokenRelease(ctx->pool, number);
    *out = uint32_t(value);
    return 0;
}

int ParseModifyBool(SyntaxContext* ctx, int16_t* err) {
    shToken* token = shLexerTake(ctx->lexer, shTokWord);
    if (token == nullptr) {
        token = shLexerTake(ctx->lexer, shTokString);
    }
    return BoolOfToken(ctx, token, err);
}

char16_t* ParseModifyString(SyntaxContext* ctx) {
    return ParseStringLiteral(ctx);
}

AttrExpr* ParseAttributeValue(SyntaxContext* ctx, int16_t* err, int kind) {
    std::u16string text;
    bool found = false;
    if (kind == kHolderLong || kind == kHolderNumber) {
        bool negative = ParsePunct(ctx, u"-") != 0;
        shToken* number = shLexerTake(ctx->lexer, shTokInteger);
        // Real and decimal tokens are accepted for kHolderNumber alone; for kHolderLong they stay
        // unread and the value ends in *err.
        if (number == nullptr && kind == kHolderNumber) {
            int type = shLexerNextType(ctx->lexer);
            if (IsNumberToken(type)) {
                number = shLexerTake(ctx->lexer, type);
            }
        }
        // Once a minus has been taken only a number may follow; a string or word would otherwise
        // be compiled without its sign.
        if (number == nullptr && negative) {
            *err = 1;
            return nullptr;
        }
        if (number != nullptr) {
            text = negative ? u"-" : u"";
            text += shTokenText(number);
            shTokenRelease(ctx->pool, number);
            found = true;
        }
    }
    if (!found) {
        if (shToken* str = shLexerTake(ctx->lexer, shTokString)) {
            text = shTokenText(str);
            shTokenRelease(ctx->pool, str);
            found = true;
        }
    }
    if (!found) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            *err = 1;
            return nullptr;
        }
        std::u16string lower = text16::ToLower(shTokenText(word));
        shTokenRelease(ctx->pool, word);
        // Words are limited by kind: the numeric kinds store yes and true as 1, no and false as 0;
        // kHolderBool keeps the lower-case word; kHolderString takes yes and no but refuses true
        // and false; kHolderNoSplit accepts no word.
        bool yes = lower == u"true" || lower == u"yes";
        bool no = lower == u"false" || lower == u"no";
        if (kind == kHolderBool && (yes || no)) {
            text = lower;
        } else if ((kind == kHolderNumber || kind == kHolderLong) && (yes || no)) {
            text = yes ? u"1" : u"0";
        } else if (kind == kHolderString && (lower == u"yes" || lower == u"no")) {
            text = lower;
        } else {
            *err = 1;
            return nullptr;
        }
    }
    AttrExpr* holder = CompileValueText(ctx, text.c_str(), kind, kind != kHolderNoSplit);
    if (holder == nullptr) {
        *err = 1;
        return nullptr;
    }
    if (holder->tree != nullptr && kind != kHolderNoSplit) {
        ctx->instance->stateFlags |= lxStateHasExpressions;
    }
    return holder;
}

int ParseModifyChoice(SyntaxContext* ctx, const char16_t* const* names, int32_t count, int32_t* out) {
    int32_t number = 0;
    if (ParseModifyInt(ctx, &number) != 0) {
        if (number < 0 || number >= count) return 0;
        *out = number;
        return 1;
    }
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) return 0;
    // The text is copied because the comparison runs after the token has been released.
    std::u16string text(shTokenText(word));
    shTokenRelease(ctx->pool, word);
    // The closing punctuation is demanded before the name is looked up. With the names A, B, C the
    // input b! sets *out to 1, while b alone returns 0.
    shToken* punct = shLexerTake(ctx->lexer, shTokPunct);
    if (punct == nullptr) return 0;
    shTokenRelease(ctx->pool, punct);
    for (int32_t i = 0; i < count; ++i) {
        if (text16::EqualNoCase(text, names[i])) {
            *out = i;
            return 1;
        }
    }
    return 0;
}

}  // namespace lxmod
