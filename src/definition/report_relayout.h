// Laying a report out again after a Modify that changed what its rows show.
#pragma once

struct LXInstance;

// Recomputes the visible rows, the scroll bars and the editor's place and
// repaints (the rich-text style only repaints); nothing while the report
// does not redraw.
void RelayoutReport(LXInstance* instance);
