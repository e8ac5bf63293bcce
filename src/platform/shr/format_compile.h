// Compiling a display format text into a buffer that grows until the
// compiled form fits, for callers that keep the compiled form as a string.
#pragma once

#include <cstddef>
#include <string>

// One of the compilers of format.h.
using shFormatCompiler = int (*)(char16_t* out, size_t capacity, const char16_t* text);

// Compiles text into *out (the compiled form, without its terminator):
// shFormatOk, or shFormatInvalid with *out empty when the text does not
// compile.
int shFormatCompileText(shFormatCompiler compile, const char16_t* text, std::u16string* out);
