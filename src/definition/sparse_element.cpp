// The sparse element: the TAB-separated names or numbers of the columns
// whose repeating values are suppressed.
#include "definition/attr_values.h"
#include "definition/elements.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"

namespace {

constexpr KeywordEntry kSparseAttributes[] = {{u"NAMES", 0, 0}};

}  // namespace

int ParseSparseElement(SyntaxContext* ctx) {
    LXInstance* in = ctx->instance;
    char16_t* names = nullptr;
    int result = 0;
    while (shToken* word = shLexerTake(ctx->lexer, shTokWord)) {
        int32_t id = FindKeyword(shTokenText(word), kSparseAttributes, 1);
        shTokenRelease(ctx->pool, word);
        char16_t* text = int16_t(id) < 0 || !ParseEquals(ctx) ? nullptr : ParseStringLiteral(ctx);
        if (text == nullptr) {
            result = 1;
            break;
        }
        if (names != nullptr) {
            shPoolFree(in->pool, names);  // the last string wins
        }
        names = text;
    }
    if (result != 0 || names == nullptr) {
        if (names != nullptr) {
            shPoolFree(in->pool, names);
        }
        return 1;
    }
    if (in->sparseColumnText != nullptr) {
        shPoolFree(in->pool, in->sparseColumnText);
    }
    in->sparseColumnText = names;
    return 0;
}
