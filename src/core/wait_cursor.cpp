/*
 * Construction swaps the cursor, then raises the display count; destruction undoes both in reverse
 * order.
 */
#include "core/wait_cursor.h"

#include "platform/win/input.h"

LXCursor::LXCursor(LPCWSTR systemCursor) : previous_(SetCursor(LoadCursorW(nullptr, systemCursor))) {
    ShowCursor(TRUE);
}

LXCursor::~LXCursor() {
    ShowCursor(FALSE);
    SetCursor(previous_);
}
