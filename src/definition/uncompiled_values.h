// Attribute values of a compiled source that stayed constants because their
// text does not compile even once every column and group is known (an
// expression written without its constant part, "if(a > 1, 255, 0)" for
// "0~tif(a > 1, 255, 0)", becomes 0). The compile keeps such values as the
// constants the syntax asks for; a checker finds the first of them with
// its place in the source and the compiler's message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SyntaxContext;

struct UncompiledValue {
    int32_t line = 0;  // 0: not found in the source
    int32_t column = 0;
    int32_t messageId = 0;  // the expression compiler's message number
    std::u16string message;
    std::u16string text;    // the value as it was written (escapes undone)
    bool splitValue = false;  // the kind takes "constant~texpression"
};

// The value that comes first in the source among the values the compile
// could not compile (the context's deferred list after its last retry);
// false when every value compiled.
bool FirstUncompiledValue(SyntaxContext* ctx, std::u16string_view source, UncompiledValue* out);
