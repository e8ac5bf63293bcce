// Validation rules of generated columns: the rule and message the database
// keeps under a column's validation key, with its place holder ("@name")
// replaced by the column's text converted to the column's type, written as
// a quoted value of report source.
#pragma once

#include "styles/gen_context.h"

// " validation=..." and " validationmsg=..." for the column's rule; nothing
// for a column without one or of a type that cannot be validated.
void WriteValidation(SyntaxGenContext& ctx, const DbResultColumn& column);
// A rule or message text ready for the inside of a double-quoted value: the
// place holders replaced by replacement, quotes and tildes escaped so that
// the value reads back as the expression the rule means.
std::u16string TranslateValidationText(std::u16string_view text, std::u16string_view replacement);
