// What the client library of an XHTML page must hold for the nested
// reports it shows: their pages carry scripts of their own but no library,
// so the page's one library holds every part that any of them uses.
#pragma once

#include <cstdint>

#include "web/template_args.h"

struct LXInstance;

// The library parts used by the children of the report's objects (and
// theirs, in turn) as they are written for the parent row: each child is
// made and retrieved for that row, as the page makes it when it writes the
// row. Nothing for a row the report does not have.
WebLibraryNeeds NestedReportsLibraryNeeds(LXInstance* parent, int32_t row);
