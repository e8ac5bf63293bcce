/*
 * SetCursor returns the cursor it replaces, which the destructor hands back.
 */
#include "host/wait_cursor.h"

#include "platform/win/input.h"
#include "platform/win/winconst.h"

LXCursor::LXCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

LXCursor::~LXCursor() {
    SetCursor(previous_);
}
