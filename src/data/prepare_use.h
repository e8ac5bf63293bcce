// The table data's part of readying a report for use after compile, load or
// a structural change: no current item, no visible rows, the largest item
// width and the tab order of the column objects.
#pragma once

struct LXInstance;

void PrepareTableForUse(LXInstance* instance);
