// Default names of graphic objects and table columns: "obj_n" with the
// first number whose name no object and no column of the report has yet.
#pragma once

#include <cstdint>

struct LXInstance;
struct GobDefinition;
struct SyntaxContext;
struct shHash;

// A new unique object name in the instance pool, or null when memory is
// short. The first number tried is *counter (the tick count when counter is
// null); names held by the report's objects (through its name hashes, or
// its bands while the hashes are not built), by the column names of the
// expression name table or by extraNames (may be null) are skipped.
// With an object the name becomes the object's and is entered in the
// report's name hashes; *counter receives the next number to try.
char16_t* MakeObjectName(LXInstance* instance, GobDefinition* object, uint32_t* counter,
                         shHash* extraNames = nullptr);

// MakeObjectName with the context's counter, seeded from the tick count on
// the context's first call; names of the objects of a compile in progress
// count as taken too. Null object: the name is for a table column.
char16_t* MakeDefaultName(SyntaxContext* ctx, GobDefinition* object);
