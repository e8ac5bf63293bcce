// Services of OLE and ActiveX objects that the host boundary calls on. No
// OLE server exists on this platform: sites report that no object is there.
#pragma once

#include "platform/win/types.h"

// Creates the per-thread OLE table (50 entries at first) and its lock; 1.
int OleThreadTableInit(HINSTANCE module);
// Tears the table down at process detach (nothing to do).
void OleThreadTableTerm();
// Entries in the per-thread table (for tests).
int OleThreadTableCapacity();
