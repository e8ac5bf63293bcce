/*
 * Reads the source again token by token up to the place of a syntax error and looks for a stray
 * quote there. Only the token at that exact place and the one just before it decide the answer;
 * when no token starts there, the reason stays empty.
 */
#include "definition/unclosed_quote.h"

#include "platform/shr/lexer.h"

namespace {

std::u16string Place(int line, int column) {
    std::string text = "line " + std::to_string(line) + ", column " + std::to_string(column);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string UnclosedQuoteReason(shPool* pool, std::u16string_view source, int line, int column) {
    shLexer* lexer = shLexerCreate(pool, nullptr, source);
    if (lexer == nullptr) return {};
    std::u16string reason;
    bool afterString = false;  // the token before was a quoted text
    int stringLine = 0;
    int stringColumn = 0;
    for (;;) {
        int type = 0;
        shToken* token = shLexerTakeAny(lexer, &type);
        if (token == nullptr) break;
        const int l = shLexerLine(lexer);
        const int c = shLexerColumn(lexer);
        // Read before the release, as the text belongs to the token.
        const char16_t first = shTokenText(token)[0];
        shTokenRelease(pool, token);
        if (type == shTokEnd || l > line || (l == line && c > column)) break;
        if (l == line && c == column) {
            if (type == shTokError && (first == u'"' || first == u'\''))
                reason = u"the quote at " + Place(l, c) + u" is never closed";
            else if (afterString && stringLine < l)
                reason = u"the text quoted from " + Place(stringLine, stringColumn) +
                         u" runs on to here; its closing quote may be missing";
            break;
        }
        afterString = type == shTokString;
        stringLine = l;
        stringColumn = c;
    }
    shLexerDestroy(lexer);
    return reason;
}
