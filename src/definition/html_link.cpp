/*
 * Turns the argument text of a web link into an array of named expressions, replaces that array
 * and frees it. Compiling and re-parsing share one reader and differ in how a value is compiled
 * and in what happens to it after a failure. Records, names and argument arrays come from the
 * instance's pool, while tokens and lexers use the context's pool. A replacement is parsed into a
 * separate record first and moved over only once it has succeeded.
 */
#include "definition/html_link.h"

#include "definition/attr_values.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"

namespace {

// Appends one argument; false when memory is short (nothing changed).
bool AppendArgument(shPool* pool, HtmlLink* link, char16_t* name, AttrExpr* value) {
    // Room for one more entry: with argCount 2 this asks for 3. The result is checked before
    // link->args is overwritten, so a failed call keeps the old array reachable.
    size_t bytes = sizeof(HtmlLinkArgument) * size_t(link->argCount + 1);
    void* grown = link->args == nullptr ? shPoolAlloc(pool, bytes) : shPoolRealloc(pool, link->args, bytes);
    if (grown == nullptr) {
        return false;
    }
    link->args = static_cast<HtmlLinkArgument*>(grown);
    link->args[link->argCount] = HtmlLinkArgument{name, value};
    ++link->argCount;
    return true;
}

// The value of one argument: the string token after "=", compiled as any
// type. While compiling the source a text that does not compile yet becomes
// a constant retried later; a re-parse takes only texts that compile.
AttrExpr* ReadArgumentValue(SyntaxContext* ctx, bool compiling) {
    if (compiling) {
        int16_t err = 0;
        AttrExpr* value = ParseExpressionString(ctx, &err, opHolderAny);
        return err != 0 ? nullptr : ShareExpression(ctx, value);
    }
    shToken* token = shLexerTake(ctx->lexer, shTokString);
    if (token == nullptr) {
        return nullptr;
    }
    AttrExpr* value = CompileValueText(ctx, shTokenText(token), opHolderAny, false);
    shTokenRelease(ctx->pool, token);
    return value;
}

// Reads "name='value' | name='value' ..." to the end of its own token
// stream. False at the first thing out of place.
bool ReadArguments(SyntaxContext* ctx, HtmlLink* link, bool compiling) {
    shPool* pool = ctx->instance->pool;
    // An empty text is at its end at once and succeeds with no arguments.
    while (shLexerNextType(ctx->lexer) != shTokEnd) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            return false;
        }
        char16_t* name = shPoolStrDup(pool, shTokenText(word));
        shTokenRelease(ctx->pool, word);
        AttrExpr* value = nullptr;
        // The steps run left to right and stop at the first failure, so value is still null if the
        // name or the "=" failed. Once appended, name and value belong to link.
        if (name == nullptr || !ParseEquals(ctx) || (value = ReadArgumentValue(ctx, compiling)) == nullptr ||
            !AppendArgument(pool, link, name, value)) {
            if (!compiling) {
                // (while compiling, a value may wait in the retry list)
                FreeExpression(ctx, value);
            }
            if (name != nullptr) {
                shPoolFree(pool, name);
            }
            return false;
        }
        // In a='1' b='2' neither a bar nor the end follows '1', so reading fails with a already
        // stored in link.
        if (!ParseBar(ctx) && shLexerNextType(ctx->lexer) != shTokEnd) {
            return false;
        }
    }
    return true;
}

HtmlLink* ParseInto(SyntaxContext* ctx, int16_t* err, const char16_t* text, HtmlLink* link, bool compiling) {
    if (link == nullptr) {
        link = static_cast<HtmlLink*>(shPoolAllocZero(ctx->instance->pool, sizeof(HtmlLink)));
        if (link == nullptr) {
            *err = 1;
            return nullptr;
        }
    }
    // The copied context gets its own lexer, so reading the argument text does not move the
    // caller's token stream.
    SyntaxContext inner = *ctx;
    inner.lexer = shLexerCreate(ctx->pool, ctx->owner, text != nullptr ? text : u"");
    if (inner.lexer == nullptr) {
        *err = 1;
        return link;
    }
    if (!ReadArguments(&inner, link, compiling)) {
        *err = 1;
    }
    shLexerDestroy(inner.lexer);
    return link;
}

}  // namespace

HtmlLink* ParseLinkArguments(SyntaxContext* ctx, int16_t* err, const char16_t* text, HtmlLink* link) {
    return ParseInto(ctx, err, text, link, true);
}

HtmlLink* ReparseLinkArguments(SyntaxContext* ctx, int16_t* err, const char16_t* text, HtmlLink* link) {
    // The reader appends, so old arguments left here would stay ahead of the new ones.
    if (link != nullptr) {
        FreeLinkArguments(ctx, link);
    }
    return ParseInto(ctx, err, text, link, false);
}

int ModifyLinkArguments(SyntaxContext* ctx, HtmlLink** slot) {
    shToken* token = shLexerTake(ctx->lexer, shTokString);
    if (token == nullptr) {
        return 1;
    }
    shPool* pool = ctx->instance->pool;
    // The new text is parsed aside, so that a text that does not parse
    // leaves the object's link as it was.
    HtmlLink parsed{};
    int16_t err = 0;
    ReparseLinkArguments(ctx, &err, shTokenText(token), &parsed);
    // Copied before the token is released below; text stays null after a parse error, which leads
    // into the failure branch.
    char16_t* text = err == 0 ? shPoolStrDup(pool, shTokenText(token)) : nullptr;
    shTokenRelease(ctx->pool, token);
    HtmlLink* link = *slot;
    if (text != nullptr && link == nullptr) {
        link = static_cast<HtmlLink*>(shPoolAllocZero(pool, sizeof(HtmlLink)));
    }
    if (text == nullptr || link == nullptr) {
        // A failed parse may have stored arguments before it stopped, and these belong to parsed
        // alone.
        FreeLinkArguments(ctx, &parsed);
        if (text != nullptr) {
            shPoolFree(pool, text);
        }
        return 1;
    }
    FreeLinkArguments(ctx, link);
    if (link->argText != nullptr) {
        shPoolFree(pool, link->argText);
    }
    link->argText = text;
    // Ownership of the array passes to link; parsed is a plain struct, so nothing frees it when it
    // goes out of scope.
    link->args = parsed.args;
    link->argCount = parsed.argCount;
    *slot = link;
    return 0;
}

void FreeLinkArguments(SyntaxContext* ctx, HtmlLink* link) {
    if (link == nullptr) {
        return;
    }
    shPool* pool = ctx->instance->pool;
    for (int16_t i = 0; i < link->argCount; ++i) {
        if (link->args[i].name != nullptr) {
            shPoolFree(pool, link->args[i].name);
        }
        FreeExpression(ctx, link->args[i].value);
    }
    if (link->args != nullptr) {
        shPoolFree(pool, link->args);
    }
    // Clearing both lets the record be filled again, or passed here again, without touching the
    // old array.
    link->args = nullptr;
    link->argCount = 0;
}

void FreeHtmlLink(SyntaxContext* ctx, HtmlLink** slot) {
    if (slot == nullptr || *slot == nullptr) {
        return;
    }
    HtmlLink* link = *slot;
    FreeExpression(ctx, link->link);
    FreeExpression(ctx, link->target);
    if (link->argText != nullptr) {
        shPoolFree(ctx->instance->pool, link->argText);
    }
    FreeLinkArguments(ctx, link);
    shPoolFree(ctx->instance->pool, link);
    *slot = nullptr;
}
