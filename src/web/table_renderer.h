// The table grid bound to a report: the renderer part that collects the
// report's objects as cells at its grid resolution and gives them columns,
// and the band part (region) that builds a band's rows and its slot grid.
// The table-shaped text renderers (HTML table and grid, plain text) derive
// from both this and the text renderer protocol.
#pragma once

#include <cstdint>
#include <vector>

#include "web/table_grid.h"
#include "web/text_renderer.h"

struct BandDefinition;
struct GobDefinition;
struct LXInstance;

using TableCellArray = GrowableRecords<TableCell>;

// A line object whose two ends stand at one height (for the row at hand).
bool LineIsHorizontal(LXInstance* instance, GobDefinition* object);
// The object's box in the report's pixels (a line's: from end to end, its
// pen's width high); all 0 for a kind the grid does not place.
PixelBox TablePixelBox(LXInstance* instance, GobDefinition* object);

class LXSGMLTableRenderer {
public:
    // A column range of -1, -1 takes every column object.
    LXSGMLTableRenderer(int32_t firstColumn, int32_t lastColumn, int16_t resolutionX, int16_t resolutionY,
                        int32_t resolveOverlaps);
    // Frees the columns and cells and clears the objects' links to them.
    virtual ~LXSGMLTableRenderer();
    LXSGMLTableRenderer(const LXSGMLTableRenderer&) = delete;
    LXSGMLTableRenderer& operator=(const LXSGMLTableRenderer&) = delete;

    // 1 when the object becomes a cell: bitmaps, computes, texts and buttons
    // always; column objects within the column range.
    virtual int IncludesObject(GobDefinition* object);
    // Sorts the cells' horizontal edges, resolves overlaps when asked and
    // assigns the columns.
    virtual void BuildColumns();

    // Binds the report; a report in pixels with a window scales by the
    // screen's resolution instead of 96 per inch.
    void SetReport(LXInstance* instance);
    // Fills the cells from every band's objects, positions read in grid
    // units for the current row; links each object's run-time record to its
    // cell (null for objects left out).
    void CollectObjectsAtScale();

    LXInstance* Instance() const { return instance_; }
    int16_t ColumnCount() const { return columnCount_; }
    int32_t FirstColumn() const { return firstColumn_; }
    int32_t LastColumn() const { return lastColumn_; }
    int32_t TableWidth() const { return tableWidth_; }
    int32_t BodyWidth() const { return bodyWidth_; }
    int32_t ResolvesOverlaps() const { return resolveOverlaps_; }
    double PixelFactorX() const { return pixelFactorX_; }
    double PixelFactorY() const { return pixelFactorY_; }
    TableCellArray& Cells() { return cells_; }
    TableColumnArray& Columns() { return columns_; }

private:
    void SetCellRectangle(TableCell* cell, GobDefinition* object);
    void ClearCellLinks();

    LXInstance* instance_ = nullptr;
    int16_t columnCount_ = 0;
    int32_t firstColumn_, lastColumn_;
    TableCellArray cells_;
    TableColumnArray columns_;
    int32_t tableWidth_ = 0;
    int32_t bodyWidth_ = 0;
    int16_t resolutionX_, resolutionY_;
    int32_t resolveOverlaps_;
    double pixelFactorX_, pixelFactorY_;
};

// One band of a table-shaped renderer: its rows and its slot grid.
class LXSGMLTableRegion : public LXTextRegion {
public:
    LXSGMLTableRegion(LXInstance* instance, BandDefinition* band, int16_t columnCount, int32_t firstColumn,
                      int32_t lastColumn, int32_t resolveOverlaps);
    // Rows of the band's cells; sets the row count.
    virtual void BuildRows();
    // Fills the slot grid (row count x column count).
    virtual void PlaceCells();
    // Rows and grid for a band with objects taller than one unit; any other
    // band gets no rows and renders nothing.
    void Prepare();

    int16_t RowCount() const { return rowCount_; }
    int16_t ColumnCount() const { return columnCount_; }
    int32_t GridRows() const { return gridRows_; }
    int32_t GridColumns() const { return gridColumns_; }
    // The slot at (row, column): 0, a cell's address or a span marker.
    uintptr_t Slot(int32_t row, int32_t column) const;
    BandDefinition* Band() const { return band_; }

protected:
    // The cells of the band's objects in band order.
    std::vector<TableCell*> BandCells() const;

    LXInstance* instance_;
    BandDefinition* band_;
    int16_t rowCount_ = 0;
    int16_t columnCount_;
    int32_t firstColumn_, lastColumn_;
    int32_t gridRows_ = 0, gridColumns_ = 0;
    std::vector<uintptr_t> grid_;
    int32_t resolveOverlaps_;
};
