// Position and size values (long holders of x or y units) read and written
// as report units: the sizing gestures and the label layout move objects
// by writing these.
#pragma once

#include <cstdint>

struct AttrExpr;
struct LXInstance;

// The holder's value for the current row in report units (its constant
// when it has no expression). Null: 0.
int32_t PositionUnits(LXInstance* instance, AttrExpr* holder);
// The holder's pixels for its constant.
int32_t PositionPixels(const LXInstance* instance, const AttrExpr* holder);
// Makes *slot a constant of units: a holder that other attributes share, or
// one computed by an expression, is replaced by a copy of its own first.
// The constant, its pixels and its text ("%ld") are written. Nothing for a
// null slot or holder.
void SetPositionUnits(LXInstance* instance, AttrExpr** slot, int32_t units);
