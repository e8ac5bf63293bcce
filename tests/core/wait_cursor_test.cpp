// The wait cursor guard: nested guards give back the cursor that was
// current before each and leave the display count where it was.
#include <gtest/gtest.h>

#include "core/wait_cursor.h"
#include "platform/win/input.h"
#include "platform/win/winconst.h"

namespace {

TEST(WaitCursor, NestedGuardsRestoreCursorAndCount) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    {
        LXCursor outer;
        EXPECT_EQ(wait, SetCursor(wait));
        {
            LXCursor inner(IDC_ARROW);
            EXPECT_EQ(arrow, SetCursor(arrow));
            EXPECT_EQ(count + 2, ShowCursor(TRUE) - 1);
            ShowCursor(FALSE);
        }
        EXPECT_EQ(wait, SetCursor(wait));
    }
    EXPECT_EQ(arrow, SetCursor(arrow));
    EXPECT_EQ(count, ShowCursor(TRUE) - 1);
    ShowCursor(FALSE);
}

}  // namespace
