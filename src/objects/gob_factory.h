// The object factory of graphic object records and the writer of a band's
// object list.
#pragma once

struct BandDefinition;
struct GobDefinition;
struct LXInstance;
struct SyntaxContext;
class LXBand;
class LXGob;

// The object over a record by its kind code; null for the kinds that have
// no object class yet.
LXGob* NewGobForDefinition(LXInstance* instance, GobDefinition* definition);
// Writes the element of every record of the band, in list order.
void WriteGobList(SyntaxContext* ctx, LXInstance* instance, const BandDefinition* band);
// Makes the objects of the band's records and appends them to the band's
// object list (the report root calls it for every band it builds).
void AttachBandGobs(LXBand* band, LXInstance* instance);
// Destroys the band's objects (the records stay).
void DestroyBandGobs(LXBand* band);
