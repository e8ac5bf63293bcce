// Services for the host's development tools: names of objects in events and
// messages, SELECT texts made ready for a describe-only run, the function
// templates of the expression editors, filter verification and the files a
// compiled report needs.
#pragma once

#include <cstdint>
#include <string>

#include "core/select_top.h"
#include "lorvantine.h"
#include "platform/win/types.h"

struct ExprNameTable;
struct GobDefinition;
struct LXInstance;
struct shList;
struct shPool;
struct shPoolOwner;

// The name that events and messages give an object: its name; for an
// unnamed object with number 0 a generated name that it keeps; "#n" for an
// unnamed object (or no object) with a number; "lorvantine" for no object
// and number 0. A new text of the report's pool that the caller frees.
char16_t* GetObjectName(LXInstance* instance, GobDefinition* object, uint32_t number);

// The accept-all predicate of the definition-object walks.
int AlwaysTrueCallback(void* context, void* object);

void FreeStringIfSet(shPool* pool, char16_t* text);

// The files a compiled report needs, as pool texts in a new list: picture
// files of bitmaps (up to a TAB), "name.lxo" for drop-down and nested
// reports, "name.fun" for every host function that an expression calls.
// Names can occur more than once.
shList* ListInstanceDependencies(LXInstance* instance, shPool* pool, shPoolOwner* owner);
// The same for a report object of an object library (loaded without a
// host context): an empty list when the object cannot be loaded.
shList* ListReportDependencies(shPool* pool, shPoolOwner* owner, const char16_t* library, const char16_t* object);
