// The protocol of every renderer that writes a report as text following its
// band layout (HTML, XHTML, XSL-FO, plain text): the renderer, the writer of
// one band (region), the per-object presentation record and the growable
// column array of the table-shaped renderers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BandDefinition;
struct LXInstance;
struct shTextBuffer;

// The row value that stands for a page break rather than a row.
constexpr int32_t kPageBreakRow = -99999;
// The end row that means "no bound".
constexpr int32_t kNoEndRow = 2147483647;

// Writes one band. Made for one band definition, rendered at many rows.
class LXTextRegion {
public:
    virtual ~LXTextRegion() = default;
    // Writes the band's objects for the row; headerCell asks table regions
    // for header cells. endRow is the exclusive end of the pass's rows for the
    // detail region, kNoEndRow otherwise. kPageBreakRow writes the format's
    // page break (or nothing) and evaluates no object.
    virtual void Render(int32_t row, int headerCell, int32_t endRow) = 0;
};

class LXTextRenderer {
public:
    virtual ~LXTextRenderer() = default;
    virtual void Attach(LXInstance* instance) = 0;
    // First row, exclusive end row and row step, all 0-based.
    virtual void GetRowRange(int32_t* first, int32_t* end, int32_t* step) = 0;
    virtual void BeginDocument() = 0;
    virtual void BeginRow(int32_t row, int pageSection) = 0;
    virtual void EndRow(int32_t row, int pageSection) = 0;
    virtual bool RendersBackground() { return false; }
    virtual bool RendersForeground() { return false; }
    // Asked by regions: whether objects of a band of zero height are written.
    virtual bool RendersZeroHeightBands() { return true; }
    // Adds the band's client event attributes to a region's row.
    virtual void WriteRegionEvents(shTextBuffer* out, BandDefinition* band) = 0;
    virtual void RenderBand(BandDefinition* band, int32_t row, int headerCell) = 0;
    // A new region for the band, owned by the caller.
    virtual LXTextRegion* CreateRegion(BandDefinition* band) = 0;
    // Moves the collected document into out.
    virtual void EndDocument(shTextBuffer* out) = 0;
    // Once per detail step, before any group header of the step.
    virtual void BeginDetailRow() {}
};

// The presentation of one graphic object at one row, filled by a renderer's
// presentation step and read by the dialect writers. Reset before each object.
struct CellStyle {
    uint32_t textColor;
    uint32_t backColor;
    uint32_t styleId;  // fresh at every reset; names style classes and layers
    int32_t x, y, width, height;  // pixels; -1 not set
    int32_t fontHeight;
    int32_t averageCharWidth;
    int32_t borderWidth;      // pixels; below 0 the kind applies
    int32_t borderWidthKind;  // 0 medium, 1 thin, 2 thick, 3 none
    uint32_t borderColor;     // 0xffffffff none
    int32_t codePage;
    int16_t alignment;   // 0 left, 1 right, 2 center, 3 justify
    int16_t fontWeight;  // above 500 bold
    int16_t tabIndex;    // -1 unset; 32766 outside the tab order; 32765 computed on the page
    int16_t borderStyle; // object border code 0..8; -1 none
    int16_t textRows;    // rows of a multi-line control; -1 unset
    int32_t italic, underline, strikeOut, transparent;
    int32_t absolute;
    int32_t enabled;
    int32_t displayOnly;
    int32_t multiLine;
    int32_t collapseBorders;
    int32_t widthPercent;
    int32_t cursor;          // 0 none, 1..24
    int32_t overflow;        // 1 scroll, 2 hidden, 3 auto, 4 none
    int32_t wordBreak;       // 1 break-all, 2 keep-all, 3 none
    int32_t verticalAlign;   // 0 baseline, 1 bottom, 3 top, 4 none
    char16_t font[64];       // CSS font text: size, a blank, family
    char16_t className[64];  // set by the style-sheet writer
    int32_t widthSet;
    int32_t colorOnly;
    int32_t keepBackground;
    int32_t headerText;
    // Written although its visible expression hides it in this row (on a
    // page whose rows share the first row's elements): shown hidden.
    int32_t hiddenInRow;
    // Rounded corners (pixels across and down; 0 square), or an ellipse
    // (-1).
    int32_t cornerX, cornerY;
    // Stacked over the objects of a lower layer (0: in page order): an
    // object after a group box stands over the box, as print draws it,
    // wherever the page writes the box.
    int32_t layer;
    // The box is the object's outer edge, its border drawn inside it (a
    // shape's pen, a frame).
    int32_t borderInside;
    // A line's or a shape's pen: its width in pixels (a line: 0 none), its
    // style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none)
    // and, for a line that is not horizontal, its turn from the horizontal
    // in hundredths of a degree clockwise.
    int32_t lineWidth, lineStyle, lineTurn;

    void Reset();
};

// A column of the table-shaped renderers.
struct TableColumn {
    int32_t left;
    int32_t right;
    int32_t width;        // (right - left) * 11, from the edges before they were snapped to the grid
    int32_t objectWidth;  // width attribute of the object that opened the right edge
    // The edges before they were snapped to the grid, thousandths of a unit.
    int64_t fineLeft, fineRight;
};

// Growable record array: At(i) grows (zero-filled, in whole growth steps) so
// that i exists. A record reference is valid only until the next growth.
template <typename T>
class GrowableRecords {
public:
    explicit GrowableRecords(size_t step = 15) : step_(step) {}
    T& At(size_t i) {
        if (i >= records_.size()) {
            if (i >= records_.capacity()) records_.reserve((i / step_ + 1) * step_);
            records_.resize(i + 1, T{});
        }
        return records_[i];
    }
    size_t Count() const { return records_.size(); }
    T* Data() { return records_.data(); }
    const T* Data() const { return records_.data(); }
    void Clear() { records_.clear(); }

private:
    std::vector<T> records_;
    size_t step_;
};

using TableColumnArray = GrowableRecords<TableColumn>;
