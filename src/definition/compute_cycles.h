// Computed fields whose expressions name each other in a cycle (or name
// themselves): none of them can ever get a value, so the compile refuses
// them and names the fields.
#pragma once

struct SyntaxContext;

// Called once the deferred values were retried. True, with the compile's
// first error set ("Line l  Column c: computed fields refer to each other
// in a cycle: c1, c2."), when computed fields left without a compiled
// expression name each other in a cycle; the place is that of the first of
// them in the source.
bool RefuseComputedFieldCycles(SyntaxContext* ctx);
