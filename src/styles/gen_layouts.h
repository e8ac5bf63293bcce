// The layout writers of generated reports other than the tabular one: the
// form (labels beside columns in blocks), the group style (title, date,
// page numbers, one group level and totals), the stacked columns of the
// label style, the graph and OLE styles, the tree styles and the crosstab
// from a description. Each writes the table element first and returns
// false when that failed.
#pragma once

#include "styles/gen_context.h"

bool WriteFormFromSQL(SyntaxGenContext& ctx);
// The nested style ends after the table element.
bool WriteFormFromDesc(SyntaxGenContext& ctx);
bool WriteGroupFromSQL(SyntaxGenContext& ctx);
bool WriteGroupFromDesc(SyntaxGenContext& ctx);
bool WriteStackedFromSQL(SyntaxGenContext& ctx);
bool WriteStackedFromDesc(SyntaxGenContext& ctx);
bool WriteGraphFromSQL(SyntaxGenContext& ctx);
bool WriteGraphFromDesc(SyntaxGenContext& ctx);
bool WriteOleFromSQL(SyntaxGenContext& ctx);
bool WriteOleFromDesc(SyntaxGenContext& ctx);
// The tree (processing 8) and grid tree (processing 9) styles.
bool WriteTreeFromSQL(SyntaxGenContext& ctx);
bool WriteTreeFromDesc(SyntaxGenContext& ctx);
// The tabular layout of the description, then the summary band, a group
// per row key but the last, and the subtotals and grand totals.
bool WriteCrosstabFromDesc(SyntaxGenContext& ctx);

// The detail band of height 0 and the one graph (or OLE) object of the
// background band.
void WriteGraphElement(SyntaxGenContext& ctx);
void WriteOleElement(SyntaxGenContext& ctx);
