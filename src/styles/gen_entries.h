// The report source generator's entries: complete report source for a
// presentation style, from a select that the database describes or from a
// result-set description the caller builds. Every value that comes from
// the database or the caller is written escaped, so it cannot change the
// report the text declares.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "styles/gen_records.h"

class GenDatabase;
class GenMeasure;
struct shPool;
struct shPoolOwner;
struct shTransaction;

// What one generation starts from.
struct GenRequest {
    GenDatabase* database = nullptr;               // from a select
    ResultSetDescription* description = nullptr;   // from a description (identifiers are filled in)
    std::optional<std::u16string> source;          // select, query form or procedure call
    std::vector<GenArgument> arguments;
    std::optional<std::u16string> style;           // the style string
    GenMeasure* measure = nullptr;                 // null: the screen
};

// The source text, or false with the message in *error. From a select a
// style string that does not parse still gives a text (with message 98 in
// *error, the options read so far applied).
bool GenerateFromSQL(const GenRequest& request, std::u16string* text, std::u16string* error);
bool GenerateFromDesc(const GenRequest& request, std::u16string* text, std::u16string* error);

// The same as blocks of the caller's pool under its owner (may be null):
// the text, or null with the message in error (256 characters, the last
// always the terminator; set to the empty string on entry). A retrieval
// argument list may be null.
char16_t* lxSyntaxFromSQL(shPool* pool, shPoolOwner* owner, shTransaction* transaction, const char16_t* source,
                          const std::vector<GenArgument>* arguments, const char16_t* style, char16_t* error);
char16_t* lxSyntaxFromDesc(shPool* pool, shPoolOwner* owner, ResultSetDescription* description,
                           const char16_t* source, const std::vector<GenArgument>* arguments, const char16_t* style,
                           char16_t* error);
