// The cells of table blob columns: the object a row's blob holds, shown and
// opened through a site of its own. The blob's bytes stay in the row's item
// (retrieved, saved and written back by objects/blob_io.h); since no object
// server runs here, a cell's site lives only for one painting or opening:
// it is made from the item's bytes, used and released, so nothing of the
// cell outlives the row that holds it.
#pragma once

#include <cstdint>

#include "objects/blob_objects.h"
#include "platform/win/types.h"

class OleSite;
struct OleCellRecord;

// A new site for a cell named objectName (empty: "No Name"), wired to the
// blob cells' owner answers; null when none could be made.
OleSite* CreateBlobCellSite(OleCellRecord* cell, const char16_t* objectName);
// A site for the row's (0-based) blob with the object loaded into it; null
// when the row holds no blob, its bytes are not an object's compound file or
// the load failed. *code, when given, receives the load's site code.
OleSite* LoadOleBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, OleCellRecord* cell,
                         int32_t* code = nullptr);
// The painter's visit: the row's object drawn into the rectangle from what it
// cached (picture, or frame with its kind's name). False when nothing was
// drawn.
bool DrawBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, const RECT& rc, HDC dc);

// A new object for a cell that holds none: a site named by clientname,
// into which the template file (when it names one) or a new object of
// oleclass's class is inserted; *code is the insertion's packed answer
// (no server exists here: the file is taken and nothing made of it, a
// class ends in "class not registered" or "unknown class name"). Null when
// no site could be made.
OleSite* InsertOleBlobItem(LXInstance* instance, TableBlobDefinition* record, int32_t row, OleCellRecord* cell,
                           int32_t* code);
// Opens the cell's object (row 0-based) with the open verb: the row's
// stored object, else a new one (InsertOleBlobItem). 0 when the verb ran;
// the site code of the insertion or the verb that failed; -5 in a nested
// child report, when the pending edit is refused or when the cell ends
// without an object.
int32_t ShowOleBlobItem(LXInstance* instance, TableBlobDefinition* record, int32_t row, int32_t verb);

// Puts DrawBlobCell and ShowOleBlobItem into the definition's table blob
// painter and opener.
void InstallBlobCellSites();
