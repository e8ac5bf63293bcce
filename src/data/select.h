// Retrieval arguments and the statement a retrieve sends: the arguments the
// host passes are checked against the declared ones and kept; the select
// text's placeholders (U+0001) become parameter markers in the style the
// database layer asks for, or literals quoted by the database's rules.
// Argument values never become SQL text unquoted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LXInstance;
struct shTransaction;
struct shList;

// Argument type codes.
enum : uint8_t {
    argString = 1,
    argNumber = 2,    // double
    argDateTime = 3,  // shDateTime
    argDate = 4,
    argTime = 5,
    argDecimal = 10,  // shDecimal
};

// One argument: a single value (count -1; value points at it, a wide text
// for strings, null for a null value) or a list (value is an array of count
// element pointers, null elements are null values).
struct RetrievalArg {
    uint8_t type;
    int16_t count;
    void* value;
};

struct RetrievalArgList {
    int16_t count;
    RetrievalArg* items;
};

// 1 when the arguments are acceptable (or none are given or declared): the
// report keeps a copy. 0 after showing message 85 (too few) or 86 (an
// argument's type or list form does not match its declaration).
int BindRetrievalArgs(LXInstance* instance, RetrievalArgList* args);
// Frees a list made in the report's pool (every value, list array, the
// items and the list); null is ignored.
void FreeRetrievalArgs(LXInstance* instance, RetrievalArgList* args);
// A copy of a list in the report's pool; null when memory ran out.
RetrievalArgList* CopyRetrievalArgs(LXInstance* instance, const RetrievalArgList* args);

// The argument prompt: asks the user for the declared arguments, through the
// host's hook when one is installed, else through the retrieval-argument
// dialog. Answers a new list in the report's pool (the caller frees it), or
// null when the user cancelled (*failed 0) or the prompt could not be shown
// (*failed 1).
// The hook applies to the retrieves of the thread that installs it.
using RetrievalArgPrompt = RetrievalArgList* (*)(LXInstance* instance, int* failed);
void SetRetrievalArgPrompt(RetrievalArgPrompt prompt);
RetrievalArgList* PromptRetrievalArgs(LXInstance* instance, int* failed);

// Results of BuildSelectStatement.
enum : int { selectBuilt = 1, selectFailed = 0, selectCancelled = 2 };

// Builds the statement from the select text: *statement the text, *params
// the list of BoundParam (in the transaction's pool) or null when no marker
// was written. Binding style: 0 literals, 1 ":name", 2 "?", other
// "@Parm"n.
int BuildSelectStatement(LXInstance* instance, const char16_t* selectText, const RetrievalArgList* args,
                         shTransaction* t, int bindStyle, std::u16string* statement, shList** params);
// Frees a bound-parameter list and its values (transaction's pool).
void FreeBoundParams(shTransaction* t, shList* params);
// True when the text (after leading digits and blanks) starts a procedure
// call: "exec ", "execute " or "use proc ".
bool IsProcedureText(const char16_t* text);
// True when the text begins with "QVSELECT" (without case): the query form.
bool IsQueryForm(const char16_t* text);
// The statement on one line: carriage returns and line feeds outside string
// literals and quoted names become blanks, and a comment one blank (a "--"
// comment would otherwise run on over the lines that follow it).
std::u16string FlattenLines(std::u16string_view text);
