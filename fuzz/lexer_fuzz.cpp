// Lexes arbitrary UTF-16 text to its end, taking every token by type.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"

// Reads the input as UTF-16 units and pulls tokens until the end, an error token, a failed take or
// 100000 rounds. Each token is taken by the type just peeked and released to the pool; the lexer
// is destroyed before that pool.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    shPool* pool = shPoolCreateSized("fuzz");
    shLexer* lexer = shLexerCreate(pool, nullptr, std::u16string_view(text));
    if (lexer) {
        for (int i = 0; i < 100000; ++i) {
            int type = shLexerNextType(lexer);
            if (type == shTokEnd) break;
            shToken* token = shLexerTake(lexer, type);
            if (!token) break;
            (void)shLexerLine(lexer);
            (void)shLexerColumn(lexer);
            // In rounds 3, 10, 17 and so on, the token retaken after a push-back replaces the old
            // pointer, so the release below gets the new one.
            if (i % 7 == 3 && shLexerPushBack(lexer, token)) {
                token = shLexerTakeAny(lexer, &type);
            }
            shTokenRelease(pool, token);
            if (type == shTokError) break;
        }
        shLexerDestroy(lexer);
    }
    shPoolDestroy(pool);
    return 0;
}
