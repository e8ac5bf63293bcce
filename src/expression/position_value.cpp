/*
 * Reads and writes x and y values in report units. A holder keeps its constant in units in
 * longConstant and the same value in pixels in longCurrent, while its expression yields pixels, so
 * PositionUnits converts only evaluated values. A unit kind that is neither x nor y passes
 * unchanged.
 */
#include "expression/position_value.h"

#include <string>

#include "core/instance.h"
#include "core/units.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_tree.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

int32_t ToPixels(const LXInstance* in, int16_t unitKind, int32_t units) {
    if (unitKind == exprUnitX) return UnitsToPixelsX(in, units);
    if (unitKind == exprUnitY) return UnitsToPixelsY(in, units);
    return units;
}

}  // namespace

int32_t PositionUnits(LXInstance* in, AttrExpr* holder) {
    if (holder == nullptr) return 0;
    if (holder->tree == nullptr) return holder->longConstant;
    int32_t pixels = EvalAttrLong(in, holder);
    if (holder->unitKind == exprUnitX) return PixelsToUnitsX(in, pixels);
    if (holder->unitKind == exprUnitY) return PixelsToUnitsY(in, pixels);
    return pixels;
}

int32_t PositionPixels(const LXInstance* in, const AttrExpr* holder) {
    return holder != nullptr ? ToPixels(in, holder->unitKind, holder->longConstant) : 0;
}

void SetPositionUnits(LXInstance* in, AttrExpr** slot, int32_t units) {
    if (in == nullptr || slot == nullptr || *slot == nullptr) return;
    AttrExpr* old = *slot;
    if (old->sharedMark != 0 || old->tree != nullptr) {
        CopyValueRecordOnWrite(in, slot, old->unitKind);
        if (*slot == old) return;  // memory is short
        // The slot now holds the copy. The old holder is freed only if its sharedMark is 0, since
        // otherwise other attributes still use it.
        if (old->sharedMark == 0) FreeExprTree(in, old);
    }
    AttrExpr* holder = *slot;
    holder->longConstant = units;
    holder->longCurrent = ToPixels(in, holder->unitKind, units);
    if (holder->text != nullptr) shPoolFree(in->pool, holder->text);
    holder->text = shPoolStrDup(in->pool, text16::FromUtf8(std::to_string(units)));
}
