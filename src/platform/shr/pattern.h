// Patterns for the match function: a small regular-expression language,
// compiled once and matched many times.
//
// The language:
//   c        a character matches itself
//   .        any character
//   ^  $     start and end of the text
//   [abc]    one of the characters; ranges "a-z"; "[^...]" none of them
//   *  +  ?  zero or more, one or more, zero or one of the item before
//   \c       the character c itself; \d \D digits, \w \W word characters,
//            \s \S blanks
// Every other character, also ( ) { } |, is an ordinary character. A match
// may start anywhere in the text (use ^ and $ to anchor it).
// Invalid: a quantifier with nothing before it or after another quantifier,
// an unclosed "[", an empty "[]", a reversed range, a "\" at the end.
#pragma once

#include <cstddef>

enum : int { shPatternOk = 0, shPatternTooSmall = 1, shPatternInvalid = 2 };

// Compiles into out (capacity units with the terminator). On
// shPatternTooSmall the caller grows the buffer by 30 and calls again.
int shPatternCompile(char16_t* out, size_t capacity, const char16_t* pattern);
// 1 when the compiled pattern matches somewhere in text, 0 when not, -1 when
// the compiled form is not one (null or damaged).
int shPatternMatch(const char16_t* compiled, const char16_t* text);
