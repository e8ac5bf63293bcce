// Helpers shared by the evaluator and the function handlers (internal to
// the expression module).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "expression/expr_node.h"

struct shPool;

inline const ExprOperator* AsOperator(const ExprNode* node) { return static_cast<const ExprOperator*>(node); }
inline const ExprNode* Operand(const ExprNode* node, int i) { return AsOperator(node)->operand[i]; }

// The item of a column reference at the context row plus its offset; false
// (nothing to release) when the row is out of range.
bool ReadColumnItem(const ExprColumnRef* ref, const EvalContext& ctx, EvalItem* item);
// A numeric item as a double (a null decimal or a non-numeric type: null).
double EvalItemNumber(const EvalItem& item);

// Releases an item when the reader handed one out.
struct ItemGuard {
    const EvalContext& ctx;
    EvalItem item;
    bool held = false;
    explicit ItemGuard(const EvalContext& c) : ctx(c) {}
    ~ItemGuard() {
        if (held) GetEvalItemSource().ReleaseItem(ctx, &item);
    }
    bool Read(const ExprNode* node) {
        held = ReadColumnItem(static_cast<const ExprColumnRef*>(node), ctx, &item);
        return held;
    }
};

// The report's pool, or null without an instance.
shPool* EvalPool(const EvalContext& ctx);
// A new string (count 1) of the text; null without a pool or memory.
ExprString* MakeEvalString(const EvalContext& ctx, const char16_t* text, size_t length);
inline ExprString* MakeEvalString(const EvalContext& ctx, std::u16string_view text) {
    return MakeEvalString(ctx, text.data(), text.size());
}
// A new string of length units for the caller to fill; null when it cannot
// be made. The terminator is written.
ExprString* NewEvalStringBuffer(const EvalContext& ctx, size_t length);

// The value of a string operand for reading only: column items and literals
// are read in place, other nodes are evaluated into a reference that the
// destructor releases. Nothing is allocated for the first two.
class StrArg {
public:
    StrArg(const ExprNode* node, const EvalContext& ctx);
    ~StrArg();
    StrArg(const StrArg&) = delete;
    StrArg& operator=(const StrArg&) = delete;

    bool IsNull() const { return null_; }
    std::u16string_view View() const { return {text_, length_}; }
    // A new reference to the value (shared when it is already a string).
    ExprString* Take();

private:
    const EvalContext& ctx_;
    const char16_t* text_ = nullptr;
    size_t length_ = 0;
    bool null_ = true;
    ExprString* owned_ = nullptr;   // evaluated value
    ExprString* shared_ = nullptr;  // literal read in place
    EvalItem item_;
    bool hasItem_ = false;
};

// Numbers.
inline double NullNumber() { return kExprNullNumber; }
// Truncates toward zero into a 64-bit count, saturating far outside the
// range the callers check (so no conversion is ever undefined); NaN gives 0.
int64_t TruncCount(double v);
// The low 16 bits (two's complement) of v truncated toward zero; 0 for NaN
// and infinities.
uint32_t LowBits(double v, unsigned bits);

// Date-time helpers.
inline shDateTime NullDateTime() {
    shDateTime d{};
    shDateTimeSetNull(&d);
    return d;
}

// XSL-FO rendering: the text that stands for page()/pageabs() (and, for
// concatenation, pagecount()) instead of their number, or null.
const char16_t* XslFoPageText(const EvalContext& ctx, const ExprNode* node, bool withPageCount);

// Operators (eval_operators.cpp): arithmetic on numbers (* + - / ^), the
// comparisons of every type (answers false for other opcodes), and string
// concatenation.
double EvalArithmetic(const ExprNode* node, const EvalContext& ctx);
bool EvalComparison(const ExprNode* node, const EvalContext& ctx, int16_t* out);
ExprString* EvalConcatenation(const ExprNode* node, const EvalContext& ctx);

// Function handlers. Each answers true when it handles the opcode and then
// has stored the result.
bool EvalStringFunctionString(const ExprNode* node, const EvalContext& ctx, ExprString** out);
bool EvalStringFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out);
bool EvalStringFunctionBool(const ExprNode* node, const EvalContext& ctx, int16_t* out);
bool EvalDateFunctionDateTime(const ExprNode* node, const EvalContext& ctx, shDateTime* out);
bool EvalDateFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out);
bool EvalDateFunctionString(const ExprNode* node, const EvalContext& ctx, ExprString** out);
bool EvalNumberFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out);
bool EvalNumberFunctionDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out);
bool EvalConversionString(const ExprNode* node, const EvalContext& ctx, ExprString** out);
bool EvalConversionNumber(const ExprNode* node, const EvalContext& ctx, double* out);
bool EvalConversionDateTime(const ExprNode* node, const EvalContext& ctx, shDateTime* out);
bool EvalConversionDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out);
bool EvalConversionBool(const ExprNode* node, const EvalContext& ctx, int16_t* out);
bool EvalConditionalBool(const ExprNode* node, const EvalContext& ctx, int16_t* out);
bool EvalConditionalNumber(const ExprNode* node, const EvalContext& ctx, double* out);
bool EvalConditionalString(const ExprNode* node, const EvalContext& ctx, ExprString** out);
bool EvalConditionalDateTime(const ExprNode* node, const EvalContext& ctx, shDateTime* out);
bool EvalConditionalDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out);
// Report, row, page and crosstab functions (functions_report.cpp).
bool EvalReportFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out);
bool EvalReportFunctionBool(const ExprNode* node, const EvalContext& ctx, int16_t* out);
bool EvalReportFunctionString(const ExprNode* node, const EvalContext& ctx, ExprString** out);
bool EvalReportFunctionDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out);
