// The value readers of Modify requests: "=", integers (optionally signed or
// quoted), yes/no words, strings and attribute values compiled as holders.
#pragma once

#include <cstdint>
#include <string_view>

struct SyntaxContext;
struct AttrExpr;

// In their own namespace: the graphic objects keep simpler readers of the
// same names for their attribute groups.
namespace lxmod {

// Consumes "=": 1; otherwise 0 and the token stays.
int ParseModifyEquals(SyntaxContext* ctx);
// Consumes the punctuation equal to text: 1; otherwise 0 and the token stays.
int ParseModifyPunct(SyntaxContext* ctx, std::u16string_view text);
// An optional punctuation ("-" negates, any other is dropped) and an integer;
// without an integer, a quoted integer (the sign read before is not applied).
// 1 with the value, 0 when neither follows.
int ParseModifyInt(SyntaxContext* ctx, int32_t* out);
// An integer token without sign. Unlike the readers above it answers 0 with
// the value and 1 when no integer follows (or it exceeds 32 bits); a
// refused token stays.
int ParseModifyUnsigned(SyntaxContext* ctx, uint32_t* out);
// A string whose text is an optional sign and decimal digits only (empty
// reads as 0): 1 with the value, 0 otherwise.
int ParseQuotedInt(SyntaxContext* ctx, int32_t* out);
// yes/no/true/false as a word or a string; anything else sets *err.
int ParseModifyBool(SyntaxContext* ctx, int16_t* err);
// A string token copied into the instance pool; null when none follows.
char16_t* ParseModifyString(SyntaxContext* ctx);
// A Modify value compiled as a holder of the kind; null and *err set on a
// bad or missing value.
AttrExpr* ParseAttributeValue(SyntaxContext* ctx, int16_t* err, int kind);
// An integer from 0 to count - 1, or a word naming one of the choices (any
// case) followed by one punctuation token, as Describe answers it
// ("Callback!"): 1 with the value, 0 otherwise.
int ParseModifyChoice(SyntaxContext* ctx, const char16_t* const* names, int32_t count, int32_t* out);

}  // namespace lxmod
