// The retrieval arguments of a command-line run: NAME=VALUE texts read by
// the declared argument types into an argument list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LXInstance;
struct RetrievalArgList;

// Most values a list argument takes (its element count is 16-bit).
constexpr int32_t kMaxListValues = 32767;

// The argument list for the report's declared arguments from count NAME and
// VALUE texts (UTF-8; names without case; a list argument's values are
// separated by ","). An empty text on success with *out the list (null when
// no arguments are declared; free it with FreeRetrievalArgs even on
// failure), else what is wrong: an undeclared name, a missing argument, a
// value that does not read as its type, a list of more than kMaxListValues
// values.
//
// An argument without a value is asked for through the installed prompt,
// when there is one (lvSetArgumentPrompt); its answer converts as the
// retrieval-argument dialog converts what the user types, and a text that
// does not read as the type is asked for again.
std::string BuildRunArgs(LXInstance* instance, const char* const* names, const char* const* values, size_t count,
                         RetrievalArgList** out);
// An empty text when the caller's NAME and VALUE arrays can be read for
// count arguments, else what is wrong: an array that is null although
// count is not 0, or a null name or value in it.
std::string CheckRunArgArrays(const char* const* names, const char* const* values, size_t count);
// An empty text when every text of a caller's array of count texts can be
// read, else what is wrong (what names the texts in the message).
std::string CheckTextArray(const char* const* texts, size_t count, const char* what);
// An empty text when the report declares every name, else what is wrong.
std::string CheckRunArgNames(LXInstance* instance, const char* const* names, size_t count);
// An empty text when value reads as the declared argument's type, else
// what is wrong (as BuildRunArgs says it).
std::string CheckRunArgValue(LXInstance* instance, const char* name, const char* value);
