// UTF-16 text services: the counterparts of the C wide-string and Win32 text
// calls the engine uses, built on ICU. Text is char16_t throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text16 {

// Length of a zero-terminated text (wcslen).
size_t Length(const char16_t* s);

// Ordinal comparison by code unit (wcscmp): <0, 0, >0.
int Compare(std::u16string_view a, std::u16string_view b);
// Ordinal comparison after simple case folding (_wcsicmp).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
// The simple (one-to-one) case folding of one code point, as CompareNoCase
// applies it; for hashing texts consistently with CompareNoCase.
char32_t FoldCase(char32_t c);
// Comparison by the engine's collation (lstrcmpW / lstrcmpiW).
int Collate(std::u16string_view a, std::u16string_view b);
int CollateNoCase(std::u16string_view a, std::u16string_view b);
// Bytes that compare (unsigned, as std::string compares them) as Collate
// compares the texts: equal keys for texts Collate finds equal.
std::string CollationKey(std::u16string_view s);

// Case mapping (CharUpperW / CharLowerW); full strings may change length only
// where the mapping demands it, single characters never do.
std::u16string ToUpper(std::u16string_view s);
std::u16string ToLower(std::u16string_view s);
char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);

// Character classes (iswalpha, iswdigit, ...).
bool IsAlpha(char16_t c);
bool IsDigit(char16_t c);  // 0-9 only
bool IsAlnum(char16_t c);
bool IsSpace(char16_t c);
// True when every character is white space (an empty or null text too).
bool IsAllSpace(const char16_t* text);
bool IsUpper(char16_t c);
bool IsLower(char16_t c);
bool IsPunct(char16_t c);

// Number parsing (wcstod / wcstol / wcstoul): leading white space skipped;
// *end receives the number of code units consumed (0 when no number). Nothing
// past the view is read. ToDouble reads decimal numbers in the C locale only
// ('.' is the decimal point, ASCII digits): "inf", "nan" and hexadecimal
// forms are not numbers, and an exponent without digits is left unread ("1e"
// reads "1"); out of range gives +-HUGE_VAL. ToLong saturates at the limits
// of long long; base 0 detects "0x" and a leading 0 as C does.
double ToDouble(std::u16string_view s, size_t* end = nullptr);
long long ToLong(std::u16string_view s, size_t* end = nullptr, int base = 10);

// Conversions. "ANSI" is the engine's single-byte code page, Windows-1252
// unless SetAnsiCodePage names another (an ICU converter name, or a bare
// Windows code page number such as "1250"). Characters the code page lacks
// become '?'; bytes convert one to one (in Windows-1252 the five undefined
// bytes become U+0081, U+008D, U+008F, U+0090, U+009D and back). Bad UTF-8
// and lone surrogates become U+FFFD.
std::string ToAnsi(std::u16string_view s);
// ToAnsi, with *lost the number of characters written as '?' because the
// code page lacks them (lone surrogates counted too).
std::string ToAnsi(std::u16string_view s, size_t* lost);
// The characters of the text that the ANSI code page cannot carry.
size_t AnsiLostCharacters(std::u16string_view s);
std::u16string FromAnsi(std::string_view s);
bool SetAnsiCodePage(const char* icuName);
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);
// Number of ANSI bytes the text takes.
size_t AnsiLength(std::u16string_view s);

}  // namespace text16
