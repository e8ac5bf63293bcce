// The value of a "band=" attribute and the band attribute tables.
#pragma once

#include <cstdint>

struct SyntaxContext;
struct BandDefinition;
struct KeywordEntry;

// Reads a band name (detail, header, header[n], footer, summary, background,
// foreground, header.N, trailer.N) and returns its definition; null with
// *err set when there is none. duringCompile: N is the group level as
// written, else the group position plus one.
BandDefinition* ParseBandName(SyntaxContext* ctx, int16_t* err, bool duringCompile = true);

// The attribute table of a band kind (lxBandDetail, ...), null for kinds
// without one.
const KeywordEntry* BandAttributeTable(int kind, uint16_t* count);
