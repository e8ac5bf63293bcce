// Computed fields whose expressions name each other in a cycle (or name
// themselves): none of them can ever get a value, so the compile refuses
// them and names the fields.
#pragma once

#include <string>

struct AttrExpr;
struct ComputeDefinition;
struct LXInstance;
struct SyntaxContext;

// Called once the deferred values were retried. True, with the compile's
// first error set ("Line l  Column c: computed fields refer to each other
// in a cycle: c1, c2."), when computed fields left without a compiled
// expression name each other in a cycle; the place is that of the first of
// them in the source.
bool RefuseComputedFieldCycles(SyntaxContext* ctx);

// For a Modify of one field's expression: empty when the report's computed
// fields, with expression standing in for field's, name no cycle; else the
// reason ("computed fields refer to each other in a cycle: c1, c2."), the
// fields in the order the report walks its bands.
std::u16string ComputedFieldCycle(const LXInstance* instance, const ComputeDefinition* field, const AttrExpr* expression);
