// LXCursor: shows a system cursor (the hourglass unless told otherwise)
// while a long operation runs and puts the previous cursor back when it
// ends. Guards nest: each restores the cursor that was current when it was
// made, and the cursor display count returns to where it started.
#pragma once

#include "platform/win/types.h"
#include "platform/win/winconst.h"

class LXCursor {
public:
    explicit LXCursor(LPCWSTR systemCursor = IDC_WAIT);
    virtual ~LXCursor();
    LXCursor(const LXCursor&) = delete;
    LXCursor& operator=(const LXCursor&) = delete;

private:
    HCURSOR previous_;
};
