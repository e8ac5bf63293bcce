// LXCursor: shows the wait cursor while it lives and puts the previous
// cursor back when it ends.
#pragma once

#include "platform/win/types.h"

class LXCursor {
public:
    LXCursor();
    ~LXCursor();
    LXCursor(const LXCursor&) = delete;
    LXCursor& operator=(const LXCursor&) = delete;

private:
    HCURSOR previous_;
};
