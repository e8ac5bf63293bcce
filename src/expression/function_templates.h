// The function templates that the expression editors list: one text per
// built-in function, with "%s" where an aggregate's scope goes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

struct shList;
struct shPool;

// The function templates of the expression editors, in their order.
constexpr int kFunctionTemplateCount = 123;
const char16_t* FunctionTemplate(int index);
// The scope word put in for "%s": "group n" for n >= 1, "page" for -2,
// "crosstab" for -3, "all" otherwise.
std::u16string FunctionScopeText(int scope);
// The template with the scope word put in.
std::u16string FormatFunctionTemplate(int index, int scope);
// Appends the formatted templates to a list box (when given) or as pool
// texts to the list, and stores the count; with neither nothing happens.
void ListFunctionTemplates(shPool* pool, HWND listBox, int scope, int16_t* count, shList* list);
