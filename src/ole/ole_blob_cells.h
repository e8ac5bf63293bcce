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

// Puts DrawBlobCell into the definition's table blob painter.
void InstallBlobCellSites();
