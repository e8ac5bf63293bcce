// The text a column or computed field shows in a row, as the painter draws
// it; the text, HTML and XHTML outputs write the same text, so every output
// shows what print shows.
#pragma once

#include <cstdint>
#include <string>

struct ColumnDefinition;
struct GobDefinition;
struct LXInstance;

// The column object's text for a row of the primary buffer (0-based): its
// name while the report shows names, the criteria text in query mode, the
// display value of a code table (drop-down list, radio buttons, an edit with
// a code table) or of a drop-down report, else the item through the
// object's own display format or edit mask. "" for a row out of range.
// colour (may be null) gets the colour the format answered, 0 when none.
std::u16string ShownColumnText(LXInstance* instance, const ColumnDefinition* column, int32_t row,
                               uint32_t* colour = nullptr);
// The same text into out (its room kept: asked for every object of every row).
void ShownColumnTextInto(LXInstance* instance, const ColumnDefinition* column, int32_t row, uint32_t* colour,
                         std::u16string* out);
// A computed field's value for a row (0-based; -1 for the current one)
// through its display format, or its expression's text while the report
// shows names; colour as above.
std::u16string ShownComputeText(LXInstance* instance, GobDefinition* compute, int32_t row,
                                uint32_t* colour = nullptr);
