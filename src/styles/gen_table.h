// The table element of generated report source: the result columns with
// their types, database names, keys and update settings, the retrieve or
// procedure text, the update table and the retrieval arguments.
#pragma once

#include <optional>

#include "styles/gen_context.h"

// From the context's source text, described by the database (or from the
// columns the database described last when there is none); false with
// message 57, 58, 68 or 92 in the context.
bool WriteTableFromSQL(SyntaxGenContext& ctx);
// From the context's description (identifiers are filled in); false with
// message 92.
bool WriteTableFromDesc(SyntaxGenContext& ctx);
// The report column type of a result column ("char(n)", "number", ...);
// none for a type without one. A justification other than left, right or
// centre becomes the type's default.
std::optional<std::u16string> ResultColumnType(DbResultColumn& column);
