// Values shared by the evaluators and the function handlers: strings in the
// report's pool, string operands read in place, column items, and the safe
// conversions of doubles to counts and bit patterns.
#include <cmath>
#include <cstdint>

#include "expression/eval_internal.h"
#include "expression/expr_names.h"
#include "expression/page_marks.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

// ---- Strings ------------------------------------------------------------------------

shPool* EvalPool(const EvalContext& ctx) { return ctx.instance ? ctx.instance->pool : nullptr; }

// Copies the text into a new string with a count of 1. The length is explicit, so the source needs
// no terminator. Without an instance or pool the result is null.
ExprString* MakeEvalString(const EvalContext& ctx, const char16_t* text, size_t length) {
    shPool* pool = EvalPool(ctx);
    if (!pool) return nullptr;
    return NewExprString(pool, nullptr, text, length);
}

// The characters are left unset; the caller must write all of them before the string is read.
ExprString* NewEvalStringBuffer(const EvalContext& ctx, size_t length) {
    shPool* pool = EvalPool(ctx);
    // Bounding the length keeps the byte count below from wrapping around to a small block.
    if (!pool || length > (SIZE_MAX / sizeof(char16_t)) - sizeof(ExprString) - 2) return nullptr;
    auto* s = static_cast<ExprString*>(shPoolAlloc(pool, sizeof(ExprString) + (length + 1) * sizeof(char16_t)));
    if (!s) return nullptr;
    s->count = 1;
    ExprStringText(s)[length] = 0;
    return s;
}

// Gives back one reference; the block is freed only when the last one goes.
void ReleaseEvalString(const EvalContext& ctx, ExprString* s) {
    if (!s) return;
    if (shPool* pool = EvalPool(ctx)) ReleaseExprString(pool, s);
}

// The row is added up in 64 bits so that an offset cannot wrap: row 2147483647 with offset 1 gives
// 2147483648 and is refused, as is row 0 with offset -1. On such a refusal the item is not
// touched.
bool ReadColumnItem(const ExprColumnRef* ref, const EvalContext& ctx, EvalItem* item) {
    int64_t row = int64_t(ctx.row) + ref->rowOffset;
    if (row < 0 || row > INT32_MAX) return false;
    return GetEvalItemSource().ReadItem(ctx, int32_t(row), ref->column, ref->original != 0, item);
}


// The text comes from one of three sources, and each leaves its own mark for the destructor and
// Take: a column item, a literal's shared string, or a freshly evaluated string. The argument is
// marked non-null only where a text was found.
StrArg::StrArg(const ExprNode* node, const EvalContext& ctx) : ctx_(ctx) {
    if (!node) return;
    if (node->opcode == opColumnString) {
        // hasItem_ is kept even if the item proves null or of another type, because a successful
        // read has to be released either way.
        hasItem_ = ReadColumnItem(static_cast<const ExprColumnRef*>(node), ctx, &item_);
        // A missing text pointer with length 0 counts as an empty string; with any other length
        // the argument stays null.
        if (hasItem_ && !item_.isNull && item_.type == colTypeString && (item_.text || item_.length == 0)) {
            text_ = item_.text ? item_.text : u"";
            length_ = item_.length;
            null_ = false;
        }
        return;
    }
    if (node->opcode == opStringLiteral) {
        // The literal's string is borrowed without raising its count, so the destructor does not
        // release it.
        shared_ = static_cast<const ExprStringLiteral*>(node)->value;
        if (shared_) {
            text_ = ExprStringText(shared_);
            length_ = text16::Length(text_);
            null_ = false;
        }
        return;
    }
    owned_ = EvalExprString(node, ctx);
    if (owned_) {
        text_ = ExprStringText(owned_);
        length_ = text16::Length(text_);
        null_ = false;
    }
}

StrArg::~StrArg() {
    ReleaseEvalString(ctx_, owned_);
    if (hasItem_) GetEvalItemSource().ReleaseItem(ctx_, &item_);
}

// Hands the caller a reference that outlives this object. A string evaluated here goes from a
// count of 1 to 2, and the destructor takes it back to 1.
ExprString* StrArg::Take() {
    if (null_) return nullptr;
    if (owned_) {
        ++owned_->count;
        return owned_;
    }
    if (shared_) {
        ++shared_->count;
        return shared_;
    }
    // A column's text goes away with its item, so it has to be copied.
    return MakeEvalString(ctx_, text_, length_);
}

// ---- Numbers ------------------------------------------------------------------------

int64_t TruncCount(double v) {
    // NaN becomes 0 and values beyond 9.0e18 are clamped, since casting a double outside the
    // int64_t range is undefined. Within the range, -3.7 gives -3.
    if (std::isnan(v)) return 0;
    if (v >= 9.0e18) return INT64_C(9000000000000000000);
    if (v <= -9.0e18) return -INT64_C(9000000000000000000);
    return static_cast<int64_t>(v);  // truncates toward zero
}

// Reduces the whole part modulo 2^bits, with negative values wrapping as in two's complement: for
// 16 bits, 65537 gives 1 and -1 gives -1 + 65536 = 65535. bits must not exceed 32, or the result
// may not fit the return type.
uint32_t LowBits(double v, unsigned bits) {
    if (!std::isfinite(v)) return 0;
    double modulus = std::ldexp(1.0, int(bits));
    double r = std::fmod(std::trunc(v), modulus);  // exact; the sign of v
    if (r < 0) r += modulus;
    return static_cast<uint32_t>(r);
}

// Null tells the caller to evaluate the node in the usual way; with withPageCount false this also
// holds for the page count.
const char16_t* XslFoPageText(const EvalContext& ctx, const ExprNode* node, bool withPageCount) {
    if (!node || !ctx.instance || !ctx.instance->Flag4(lxFlag4XslFoOutput)) return nullptr;
    switch (node->opcode) {
    case 168: case 276: return kXslFoPageNumberText;                // page(), pageabs()
    case 169: return withPageCount ? kXslFoPageCountText : nullptr;  // pagecount()
    default: return nullptr;
    }
}
