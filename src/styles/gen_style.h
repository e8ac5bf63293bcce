// The style string of the report source generator: which presentation
// style to write and how (layout type, margins and spreads, fonts and
// colours of columns and texts, report attributes, label sheet, groups,
// crosstab lists, HTML table settings, a title). Clauses such as
//   STYLE(TYPE=grid LEFT_MARGIN=10) COLUMN(FONT.FACE="Arial" FONT.HEIGHT=-9)
//   LORVANTINE(COLOR=16777215 UNITS=1) GROUP(2, 3 NEWPAGE) TITLE("Sales")
// with keywords and word values matched without case.
#pragma once

#include "styles/gen_context.h"

// The options before parsing: units from the "units=" prescan, else the
// source report's, else 0; the report colour of the source report; every
// default geometry in those units.
void SetStyleDefaults(SyntaxGenContext& ctx);
// Sets the defaults, then parses the context's style string into its
// options. On failure message 98 names the whole string and the options
// read so far stay; on success the geometry that depends on the style is
// completed (FinishStyleOptions).
bool ParseStyleString(SyntaxGenContext& ctx);
void FinishStyleOptions(SyntaxGenContext& ctx);
// The single digit after "units=" in the style string, if any.
std::optional<int32_t> PrescanStyleUnits(std::u16string_view style);
