// Patterns for the match function: a small regular-expression language,
// compiled once and matched many times.
//
// The language:
//   c        a character matches itself
//   .        any character, a line break too
//   ^  $     the very start and the very end of the text ("$" does not
//            match before a final line break)
//   [abc]    one of the characters; ranges "a-z"; "[^...]" none of them
//   *  +  ?  zero or more, one or more, zero or one of the item before
//   \c       the character c itself; \d \D ASCII digits, \w \W ASCII
//            letters, digits and "_", \s \S ASCII blanks (space, tab, line
//            feed, carriage return, form feed, vertical tab)
// Every other character, also ( ) { } |, is an ordinary character. A match
// may start anywhere in the text (use ^ and $ to anchor it).
// Invalid: a quantifier with nothing before it or after another quantifier,
// an unclosed "[", an empty "[]", a reversed range, a "\" at the end.
//
// Patterns and texts come from report sources and row data, so every match
// is bounded: a match that needs more than a fixed budget of steps (which
// grows with the text's length) stops and counts as no match.
#pragma once

#include <cstddef>

enum : int { shPatternOk = 0, shPatternTooSmall = 1, shPatternInvalid = 2 };

// The capacity (units with the terminator) the compiled form of pattern
// needs; 0 when the pattern is invalid. Linear in the pattern's length.
size_t shPatternCompiledSize(const char16_t* pattern);
// Compiles into out (capacity units with the terminator). On
// shPatternTooSmall the caller asks shPatternCompiledSize and calls again.
int shPatternCompile(char16_t* out, size_t capacity, const char16_t* pattern);
// 1 when the compiled pattern matches somewhere in text, 0 when not (or the
// match ran out of steps), -1 when the compiled form is not one (null or
// damaged).
int shPatternMatch(const char16_t* compiled, const char16_t* text);

// Compiles pattern (patternLength units) through a per-thread cache of
// compiled patterns keyed by the pattern text, and matches text
// (textLength units) with it: 1 match, 0 no match or out of steps, -1 an
// invalid pattern. For callers that match one pattern against many rows.
int shPatternMatchText(const char16_t* pattern, size_t patternLength, const char16_t* text,
                       size_t textLength);
