// The column objects of a report once its computed table columns are
// dropped: objects of a kept column follow its new number; objects of a
// computed column become compute objects showing the column's value.
#pragma once

#include <cstdint>

struct SyntaxContext;
struct AttrExpr;

// newNumber[c] is column c's number after the drop (0 for a computed
// column), value[c] the compiled compute value of a computed column; both
// indexed 1..count-1. Every column object of the report's bands is
// renumbered or converted; a converted object takes the place of the old
// record in its band and in the name hashes.
void ConvertColumnObjects(SyntaxContext* ctx, const int16_t* newNumber, AttrExpr* const* value, int count);
