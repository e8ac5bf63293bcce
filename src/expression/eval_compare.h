// The numeric comparison of the evaluator, for readers that compare stored
// numbers without evaluating a tree.
#pragma once

#include <cstdint>

// A numeric comparison operator (opLess .. opGreaterEqual) applied to two
// numbers as the evaluator applies it: 1 true, 0 false or a null operand.
int16_t CompareNumbers(int op, double a, double b);

// A comparison operator (opLess .. opGreaterEqual) applied to an order
// (<0, 0, >0): 1 true, 0 false.
int16_t CompareByOrder(int op, int order);
