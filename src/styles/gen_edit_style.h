// Edit styles and code tables of generated columns, taken from the edit
// style the database keeps under a column's edit-style name, or from the
// flag word of a column copied from an existing report.
#pragma once

#include "styles/gen_context.h"

// The edit style of that name (edit, ink edit, drop-down list, check box,
// drop-down report, radio buttons or edit mask, each with its settings);
// 1 when one was written, 0 when there is none.
int WriteEditStyle(SyntaxGenContext& ctx, const std::u16string& name);
// " values=..." with the edit style's code table; 1 when written.
int WriteCodeTable(SyntaxGenContext& ctx, const std::u16string& name);
// The edit style of a column copied from an existing report (its flag word
// and settings); a check box writes nothing.
void WriteDescEditStyle(SyntaxGenContext& ctx, const DescObjectAttributes& attributes);
// The values of a check box's values text ("text<TAB>on/off/other", "//"
// standing for "/"): its text and at most three values.
struct GenCheckBoxValues {
    std::u16string text;
    std::vector<std::u16string> values;
};
GenCheckBoxValues SplitCheckBoxValues(std::u16string_view valuesText);
