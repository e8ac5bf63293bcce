// The value of a "band=" attribute and the band attribute tables.
#pragma once

#include <cstdint>
#include <string_view>

struct SyntaxContext;
struct BandDefinition;
struct KeywordEntry;
struct LXInstance;

// Reads a band name (detail, header, header[n], footer, summary, background,
// foreground, header.N, trailer.N) and returns its definition; null with
// *err set when there is none. N is the group level as written while the
// source compiles; in a Modify request (the compile has ended and the
// levels became positions) it is the group's position plus one.
BandDefinition* ParseBandName(SyntaxContext* ctx, int16_t* err);
// The same lookup for a lower-cased name already split from its bracketed
// number (bracketed: "name[number]", which only "header" accepts). The
// background and foreground bands are created when missing; null when the
// name names no band of the report.
BandDefinition* FindBandOfName(LXInstance* instance, std::u16string_view lowerName, bool bracketed, int32_t number,
                               bool duringCompile);

// The attribute table of a band kind (lxBandDetail, ...), null for kinds
// without one.
const KeywordEntry* BandAttributeTable(int kind, uint16_t* count);
