// Layout of a nested report's child for the parent row it is active for:
// its height, and its bands placed in the object's rectangle of the
// parent's window (painter_nested.cpp), or on the parent's printed page
// (painter_nested_pages.cpp).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;
struct NestedChildRecord;
struct ReportGobDefinition;

// Lays the active child's rows out for the object's width (pixels) as the
// parent measures; its whole height: header bands, rows with their group
// bands and summary, footer. With a record framed for printing the rows run
// over the parent's pages (none straddles a page; the header repeats at the
// top of every page the child continues on and the footer keeps its room
// at each page's bottom) and the height includes that.
int32_t LayOutNestedChild(LXInstance* parent, LXInstance* child, int32_t width,
                          const NestedChildRecord* record = nullptr);
// Lays the child out and places its bands in the rectangle: headers from
// the top, the rows below them, the footer at the bottom. An object as tall
// as its child (auto-sized) so has the footer right below the last row; a
// taller one keeps it at its bottom.
void PlaceNestedChild(LXInstance* parent, LXInstance* child, const RECT& rc);
// Printing a framed record: lays the child out and places the part of it
// that falls on the page being printed (the parent's current print page):
// the header at the object's top on its first page and at the page's top
// on the others, this page's rows, the footer below the last row on the
// last page (trailing) or at the page's bottom. objectTop is the object's
// top in the window, unclamped. False when nothing of the child falls on
// the page; clip gets the page's part of the object.
bool PlaceNestedChildOnPage(LXInstance* parent, LXInstance* child, NestedChildRecord* record, const RECT& rc,
                            int32_t objectTop, RECT* clip);
// The newspaper columns a framed child prints in (1: none).
int32_t NestedChildColumns(const LXInstance* child);
// Shows the rows of the column (0-based) of the child's page placed last
// and moves the child one column width right per column; false when the
// page has no such column.
bool ShowNestedChildColumn(LXInstance* child, int32_t column);
// Widens the report for the children of its detail band's report objects
// (graph and OLE children aside): the widest object x plus child width;
// the print job asks for it before it counts the pages across.
void ComputeNestedReportWidth(LXInstance* instance);
// While the report prints or previews, a grid-like child at x (pixels,
// the parent's) places its columns on the sheets of the outermost report,
// printed or previewed alike: a column after the first that would cross a
// sheet's end starts the next sheet; when the first column would, the
// child itself starts the next sheet. A child of a child lies on the
// sheets where its parent is drawn. Answers how far right the child moves
// (0 when it stays).
int32_t PageNestedGridColumns(LXInstance* parent, LXInstance* child, int32_t x);
// Printing or print preview: a framed child runs over the pages.
bool OnPages(const LXInstance* instance);
// The child's header bands' height, each with its separating pixel.
int32_t NestedHeaderHeights(const LXInstance* child);
// A composite report's object without trail_footer keeps its child's
// footer at the bottom of the page (the others trail it below the rows).
bool NestedFooterAtPageBottom(const LXInstance* parent, const ReportGobDefinition* object);
// Limits the child's band clip regions to the rectangle and the device
// context's clip; answers that limit as a region of the caller's, to
// bound what the child paints outside its bands.
HRGN LimitNestedChildClips(LXInstance* child, HDC dc, const RECT& rc);
