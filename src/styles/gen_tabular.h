// The tabular layout of generated reports (also grid, spreadsheet and
// query): a header band with a heading above each column and a detail band
// with the columns side by side, repeated across for several rows per
// detail band.
#pragma once

#include "styles/gen_context.h"

// From the select's result columns; false when the table element failed.
bool WriteTabularFromSQL(SyntaxGenContext& ctx);
// From the context's description; false when the table element failed.
bool WriteTabularFromDesc(SyntaxGenContext& ctx);
// The header and detail bands over the table element already written (its
// fonts set up).
void WriteTabularLayout(SyntaxGenContext& ctx);
