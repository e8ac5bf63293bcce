// The report's mouse pointer: pointer values (a constant or a per-row
// expression naming a cursor) resolved to cursors through a per-report
// cache, and the choice of the cursor for a mouse position, with the sizing
// cursors at the edges of resizable objects in design mode.
//
// A pointer name is one of the stock names ("Arrow!", "HourGlass!", ... in
// any letter case) or a cursor file, which loads only from a folder the
// settings allow (path_policy.h); a file that does not load is remembered
// and not tried again.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct AttrExpr;
struct BandDefinition;
struct GobDefinition;
struct LXInstance;

// One cursor of the report's cache.
struct PointerCacheEntry {
    PointerCacheEntry* next;
    char16_t* name;   // report pool
    HCURSOR cursor;   // null until loaded, or when the file did not load
    int16_t useCount;
    int16_t stock;    // 1 for a system cursor
    int16_t failed;   // 1: the file did not load
};

// Sizing states left for the control window.
enum : int16_t {
    sizingNone = 0,
    sizingTop = 1,
    sizingTopLeft = 2,
    sizingTopRight = 3,
    sizingLeft = 4,
    sizingRight = 5,
    sizingBottom = 6,
    sizingBottomLeft = 7,
    sizingBottomRight = 8,
    sizingMove = 9,
    sizingBand = 10,
};

// What the pointer choice keeps in the report.
struct LXPointerState {
    PointerCacheEntry* cache;
    GobDefinition* objectUnderMouse;
    int16_t sizingState;
    bool dragInProgress;  // a mouse drag runs: its cursor stays
    bool designMode;      // objects may be moved and resized
    HCURSOR bandSizingCursor;
    HCURSOR dragCursor;
};

// The report's pointer state, made on first use (null when memory is short).
LXPointerState* EnsurePointerState(LXInstance* instance);

// The cursor of a pointer value for the current row; the report window's
// class cursor for a null holder or when nothing resolves.
HCURSOR EvalPointerExpr(LXInstance* instance, AttrExpr* holder);

// What the cursor choice asks of layout and the control window. The
// defaults find nothing.
class ReportCursorSource {
public:
    virtual ~ReportCursorSource() = default;
    // Grid styles: the column-boundary cursor at the point; print preview:
    // the preview's cursor; outside the client area: its cursor.
    virtual HCURSOR ColumnBoundaryCursor(LXInstance*, int32_t, int32_t) { return nullptr; }
    virtual HCURSOR PreviewCursor(LXInstance*, int32_t, int32_t) { return nullptr; }
    virtual HCURSOR OutsideAreaCursor(LXInstance*, int32_t, int32_t) { return nullptr; }
    // The object at a window point: its definition, its row and its window
    // rectangle; *boundary set for a band boundary. Null when none.
    virtual GobDefinition* HitTest(LXInstance*, int32_t, int32_t, bool* boundary, int32_t* row, RECT* rect) {
        *boundary = false;
        *row = -1;
        *rect = RECT{};
        return nullptr;
    }
    // The band under a point, or null.
    virtual BandDefinition* BandAt(LXInstance*, int32_t, int32_t) { return nullptr; }
};
ReportCursorSource* SetReportCursorSource(ReportCursorSource* source);

// Chooses and sets the cursor for a window point; answers what SetCursor
// answered.
HCURSOR SetReportCursor(LXInstance* instance, int32_t x, int32_t y);
