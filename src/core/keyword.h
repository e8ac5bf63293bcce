// Small services every part of the engine uses: the {name, code} table
// search, temporary files, whole-file reads and writes, the nested-report
// page-break switch and a few text utilities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct shPool;
struct shPoolOwner;

// One entry of a code table, sorted case-insensitively by name.
struct KeywordCode {
    const char16_t* name;
    int16_t code;
};

// The code of the name in the sorted table of count entries (binary search
// without regard to case), or -1.
int16_t FindKeywordCode(std::u16string_view name, const KeywordCode* table, uint16_t count);

// A fresh, empty temporary file (prefix "QVLX", private and unguessable) and
// its name as a new pool text; an empty text when no file could be made, null
// when memory is short. The caller deletes the file with DeleteTempFile.
char16_t* MakeTempFileName(shPool* pool, shPoolOwner* owner);
void DeleteTempFile(const char16_t* name);

// The whole file as a pool block {uint32 byte count; the bytes}; null when
// the file cannot be opened, is empty or cannot be read completely (no block
// is left behind then).
void* ReadWholeFile(shPool* pool, shPoolOwner* owner, const char16_t* name);
// Creates the file and writes the bytes; 1 when everything was written, else 0.
int WriteWholeFile(const char16_t* name, const void* bytes, uint32_t count);

// 1 when nested reports take page breaks, 0 when the environment variable
// QV_NoPageBreakForNestedReport (a number other than 0, shorter than 10
// characters) turns them off. Read once per process.
int UseNestedReportPageBreaks();
// Test support: forget the cached answer.
void ResetNestedReportPageBreaks();

// A new pool text in which every occurrence of c is replaced by the
// replacement; a plain copy when c does not occur. Null when memory is short.
char16_t* ReplaceCharInText(shPool* pool, shPoolOwner* owner, const char16_t* text, char16_t c,
                            const char16_t* replacement);

// The position just past the parenthesis that closes the first "(" of the
// text, outside single-quoted runs ('' is a quote inside a run); null when
// it is never closed.
const char16_t* FindClosingParen(const char16_t* text);

// Rewrites a compiled date/time display format (a list of 16-bit codes ended
// by 0) into its fixed-width editing form in place; 1 when a code changed.
int MakeEditDateFormat(uint16_t* codes);

// The first 32-bit word of an entry: the key of hash tables whose entries
// begin with their key.
uint32_t FirstWordKey(const void* entry);

struct LXInstance;
