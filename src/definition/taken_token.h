// A token taken from a syntax context's stream, released when it goes out of
// scope unless it was given back.
#pragma once

#include <string_view>

#include "definition/syntax_context.h"
#include "platform/shr/lexer.h"

class TakenToken {
public:
    TakenToken(SyntaxContext* ctx, shToken* token) : ctx_(ctx), token_(token) {}
    ~TakenToken() {
        if (token_ != nullptr) shTokenRelease(ctx_->pool, token_);
    }
    TakenToken(const TakenToken&) = delete;
    TakenToken& operator=(const TakenToken&) = delete;
    explicit operator bool() const { return token_ != nullptr; }
    std::u16string_view Text() const { return token_ != nullptr ? shTokenText(token_) : u""; }
    void PushBack() {
        if (token_ != nullptr && shLexerPushBack(ctx_->lexer, token_)) token_ = nullptr;
    }

private:
    SyntaxContext* ctx_;
    shToken* token_;
};
