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

// A time pattern in the locale settings' form ("HH:mm:ss", "h:mm tt": H 24
// hours, h 12 hours, m minutes, s seconds, t and tt the AM/PM mark, text in
// single quotes) as a display format ("hh:mm:ss", "h:mm AM/PM"). An hour of
// 12 without a mark becomes one of 24 (a display format has no such hour).
// False, with out unchanged, for an empty pattern or one without an hour.
bool shFormatFromLocaleTime(const char16_t* pattern, std::u16string* out);

// The patterns "[SHORTDATE]", "[LONGDATE]" and "[TIME]" stand for now (see
// shFormatSetDatePatterns), for writers that hand them to another formatter
// of the same language.
void shFormatDatePatterns(std::u16string* shortDate, std::u16string* longDate, std::u16string* time);
