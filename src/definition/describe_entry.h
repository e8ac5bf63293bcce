// The Describe and Modify entries: they build the request context over a
// report, run the interpreter and, after a Modify, bring the report's run
// time up to date (aggregates, groups, re-layout). Texts handed back are
// strings of the report's pool, freed with shPoolFree on that pool.
#pragma once

#include <cstdint>

struct LXInstance;
struct GobDefinition;

// The answers of the request text: one per request, separated by line
// feeds, "!" after the last when a request failed; an empty string when
// nothing was answered. Null for a null instance or when memory is short.
char16_t* DescribeInstance(LXInstance* instance, const char16_t* request);
// As DescribeInstance, also giving the interpreter's status (0 all
// answered) and the object and column the last request found.
char16_t* DescribeInstanceEx(LXInstance* instance, const char16_t* request, int* status, GobDefinition** object,
                             int16_t* column);
// Applies the Modify request text: null when every request succeeded, else
// the error text of the first failing one ("Line %d  Column %d: incorrect
// syntax."); the changes of the requests before it stay.
char16_t* ModifyInstance(LXInstance* instance, const char16_t* request);
// A Modify that leaves the report's syntax-modified state as it was (the
// engine's own settings changes, e.g. from its dialogs): true when every
// request was taken. The error text, if any, is dropped.
bool ModifyKeepingSyntaxState(LXInstance* instance, const char16_t* request);
