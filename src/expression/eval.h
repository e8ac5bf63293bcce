// The five typed evaluators of compiled expressions. Each evaluates a node
// (any tree node or a holder) for the row of the context and dispatches on
// the opcode; an opcode the evaluator does not produce gives its null.
//
// Nothing here reports an error: bad or missing input gives the null of the
// result type (false for booleans). Nulls: number kExprNullNumber, boolean a
// negative value, date-time the null date and/or time part, decimal the null
// flag, string a null pointer.
//
// Strings come from the report's pool (the context's instance); without an
// instance no string can be made and string results are null.
#pragma once

#include <cstdint>

#include "expression/expr_node.h"

// 1 true, 0 false, a negative null passed through; 0 for a null node.
int16_t EvalExprBool(const ExprNode* node, const EvalContext& ctx);
// The number null for a null node.
double EvalExprDouble(const ExprNode* node, const EvalContext& ctx);
// The null decimal for a null node and for opcodes that give no decimal.
void EvalExprDecimal(shDecimal* out, const ExprNode* node, const EvalContext& ctx);
// The null date-time (both parts null) for a null node.
void EvalExprDateTime(shDateTime* out, const ExprNode* node, const EvalContext& ctx);
// A new reference (release it with ReleaseEvalString), or null.
ExprString* EvalExprString(const ExprNode* node, const EvalContext& ctx);

// Drops a reference that EvalExprString returned.
void ReleaseEvalString(const EvalContext& ctx, ExprString* s);

inline bool IsNullNumber(double v) { return v == kExprNullNumber; }
