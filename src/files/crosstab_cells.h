// The cells typed into a crosstab, kept across a save. A crosstab's data
// stream holds the rows it is made from, and loading makes the crosstab
// again from them; the crosstab's own rows as shown (a cells stream) and
// their original values go beside them, so that the typed cells come back
// once the crosstab made again is the one they were typed into: each
// other cell as saved, each typed cell's original the value made again.
// A crosstab made otherwise (other lists, other source rows) keeps what it
// was made with, and the typed values go.
#pragma once

#include <cstdint>

struct DataStreamOptions;
struct LXInstance;
class LXStorage;

// True when a cell of the crosstab's primary rows was typed (the row keeps
// the original of an item).
bool CrosstabHasTypedCells(LXInstance* instance);
// Writes the crosstab's own primary rows into the stream cellsName and,
// when originalsName is given, their originals into that stream: 0, or -8.
int16_t WriteCrosstabCells(LXStorage* storage, LXInstance* instance, const char16_t* cellsName,
                           const char16_t* originalsName, const DataStreamOptions& options);
// After the crosstab was made again from its source rows: its rows as the
// cells stream keeps them, with the originals of the originals stream, when
// they are the rows made with the typed cells put in; otherwise (no such
// streams, or another crosstab) the rows made stay.
void RestoreCrosstabCells(LXStorage* storage, LXInstance* instance, const char16_t* cellsName,
                          const char16_t* originalsName, const DataStreamOptions& options);
