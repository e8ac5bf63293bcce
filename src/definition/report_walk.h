// Walks over a report's objects in band order, the band-object iterator,
// the report width and horizontal page count, the current page and its
// rows, the row under a window point, n-up column copies, and the status of
// a column for the current row.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct BandDefinition;
struct GobDefinition;
struct LXInstance;
struct PageRecord;

// The walk visits the bands in this order: foreground, the header bands in
// list order, detail, footer, summary, each group's header and trailer in
// group order, background; inside a band its objects first to last. An
// object is offered when kind is 0 or equals the object's kind (low byte).
// The callback returns non-zero to stop; the object it stopped at is
// returned, else null.
using BandObjectCallback = int (*)(LXInstance* instance, GobDefinition* object, void* value);
GobDefinition* ForEachBandObject(LXInstance* instance, void* value, BandObjectCallback callback, int kind);
GobDefinition* FindDefinitionObject(LXInstance* instance, void* value, BandObjectCallback callback, int kind);

// An iterator with before-start and at-end flags over a sequence.
class LXIterator {
public:
    virtual ~LXIterator() = default;
    virtual bool First() = 0;
    virtual bool Last() = 0;
    virtual bool Next() = 0;
    virtual bool Previous() = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool HasPrevious() const = 0;
    virtual bool HasNext() const = 0;

    void Reset();
    bool MoveFirst();
    bool MoveLast();
    bool StepForward();
    bool StepBackward();
    bool GuardedHasNext() const { return !atEnd_ && HasNext(); }
    bool GuardedHasPrevious() const { return !beforeStart_ && HasPrevious(); }
    bool BeforeStart() const { return beforeStart_; }
    bool AtEnd() const { return atEnd_; }

private:
    bool beforeStart_ = true;
    bool atEnd_ = false;
};

// The objects of one band definition.
class LXRegionGobIterator final : public LXIterator {
public:
    explicit LXRegionGobIterator(BandDefinition* band) : band_(band) { Reset(); }
    bool First() override;
    bool Last() override;
    bool Next() override;
    bool Previous() override;
    bool IsEmpty() const override;
    bool HasPrevious() const override;
    bool HasNext() const override;
    GobDefinition* GetCurrent() const { return current_; }

private:
    BandDefinition* band_;
    GobDefinition* current_ = nullptr;
};

// Sets the instance's report width (report units): the rightmost edge of
// the visible objects.
void ComputeReportWidth(LXInstance* instance);
// The horizontal page count; optional outputs: the report width in pixels,
// the visible width and the count.
int32_t GetHorizontalPageCount(LXInstance* instance, int32_t* widthPixels, int32_t* visibleWidth,
                               int32_t* count);
// The current page number, -1 when the report is not paginated.
int32_t GetCurrentPageNumber(LXInstance* instance);
// Makes the current page's rows the visible rows and positions the report
// on it; the page record, or null.
PageRecord* SelectCurrentPage(LXInstance* instance);
// The 0-based row at a window point, or -1.
int32_t RowAtPoint(LXInstance* instance, int32_t x, int32_t y);

// N-up column copies ("ROWS_PER_DETAIL"): a copy's index among the column
// objects of the detail band to its data row and base column, and back
// (0 when no copy matches).
void MapRowToColumnOffset(LXInstance* instance, int32_t row, int32_t column, int32_t* outRow, int32_t* outColumn);
int RowToNupPosition(LXInstance* instance, int32_t row, int32_t column, int32_t* outRow, int32_t* outColumn);

// The band level of an object: the detail level for the detail band, the
// group's level for a group band, -1 otherwise.
int32_t GetObjectBandIndex(LXInstance* instance, const GobDefinition* object);
// 1 when the rectangles overlap or touch.
int RectsIntersect(const RECT& a, const RECT& b);
// Invalidates part of the report window (the parent's for a nested report
// drawn inside it); nothing for a report without a window.
void InvalidateReportRect(LXInstance* instance, const RECT* rect, bool erase);

// Column status for the current row.
enum : uint32_t {
    columnStatusSortRow = 0x2,
    columnStatusNotCurrent = 0x200000,
    columnStatusProtected = 0x8000001,
};
uint32_t GetObjectRowStatusFlags(LXInstance* instance, const GobDefinition* object);
uint32_t GetColumnStatusFlags(LXInstance* instance, bool editing, int column, const GobDefinition* object);
int IsObjectProtected(LXInstance* instance, const GobDefinition* object);
