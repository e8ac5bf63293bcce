// Names of the objects a generated report declares: made from the result
// column (or its number), kept unique within one generation.
#pragma once

#include "styles/gen_context.h"

// Writes " name=NAME " for a column (or, with isText, its heading text) of
// the result: the column's name cleaned into an identifier, qualified with
// its table when the select reads several tables (or the style asks for
// qualified names), "_t" for a text, "_%d" with row index + 1 when rows per
// detail is not 1. A name already written is dropped, or with
// keepDuplicates replaced by a free one. Nothing when no name can be made.
void WriteObjectName(SyntaxGenContext& ctx, const DbResultColumn* column, bool isText, int rowIndex, int number,
                     bool keepDuplicates);
