// Row layout: one pass over the primary buffer that gives every row its y,
// height and page numbers in this report's view, leaves room for the group
// headers above a row and the trailers (and, after the last row, the
// summary) below it, breaks pages (NEWPAGE, RESETPAGECOUNT, rows taller
// than a page) and, while printing or previewing, builds the page table.
// Painting, hit testing, scrolling and printing read what it wrote.
#pragma once

#include <cstdint>

struct LXInstance;

// Lays out every row and returns the total height in pixels (preview
// pixels while previewing). With recompute, the auto-size header, footer
// and summary bands are measured first; with no rows the page table is
// emptied and the result is 0. Nothing is laid out while redraw is off
// (the pending-layout bit stays set and the result is 0).
int32_t ComputeRowLayout(LXInstance* instance, bool recompute);

// True when every row has the detail band's design height: the detail band
// does not size itself and rows keep no heights of their own.
bool HasFixedRowHeight(const LXInstance* instance);
