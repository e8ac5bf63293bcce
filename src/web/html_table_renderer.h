// LXHTMLTableRenderer: writes a report as one HTML table whose columns are
// the table grid's columns and whose rows are the grid rows of every band at
// every rendered row, each object one cell spanning its columns and rows;
// and the raw data table of a report that has no layout to render.
#pragma once

#include <cstdint>
#include <map>

#include "web/html_renderer.h"
#include "web/table_renderer.h"

class LXHTMLTableRenderer : public LXSGMLTableRenderer, public LXHTMLRenderer {
public:

    // A column range of -1, -1 takes every column object.
    LXHTMLTableRenderer(LXHTMLGenArgs* settings, int32_t firstColumn, int32_t lastColumn, int16_t resolutionX,
                        int16_t resolutionY, int32_t resolveOverlaps);

    // The table grid's objects, and a graph when the page shows graphs (its
    // image a cell of its box); the shapes, each a cell whose box holds the
    // objects within it laid out in a grid of their own.
    int IncludesObject(GobDefinition* object) override;
    // The shapes' holding first (AssignHolders), then the columns of the
    // cells no shape holds, then each shape's grid.
    void BuildColumns() override;
    bool DrawsShapes() const override { return true; }
    // The grid of what a shape's cell holds; null when it holds nothing.
    const HeldGrid* HeldGridOf(const TableCell* shape) const;
    // Whether the cell is a shape the table draws as a box of its own.
    static bool IsShapeCell(const TableCell* cell);
    void Attach(LXInstance* instance) override;
    void BeginDocument() override;
    void RenderBand(BandDefinition* band, int32_t row, int headerCell) override;
    LXTextRegion* CreateRegion(BandDefinition* band) override;
    void EndDocument(shTextBuffer* out) override;

    // The text a cell shows for an object at a row: column values as the
    // report displays them, texts, computed fields, buttons and group boxes
    // with their texts; nothing for the other kinds.
    std::u16string CellText(GobDefinition* object, int32_t row);

    // A table of the primary buffer's rows under a header row of the column
    // names, for a report with nothing to lay out.
    void WriteRawDataTable(LXInstance* instance, shTextBuffer* out);

private:
    void AssignShapeHolders();
    void BuildHeldGrids();

    std::map<const TableCell*, HeldGrid> held_;
};

// One band of the table layout: a table row per grid row of the band, each
// object one cell (header cells for a header band written as such).
class LXHTMLTableRegion : public LXSGMLTableRegion {
public:
    LXHTMLTableRegion(LXHTMLTableRenderer* renderer, LXInstance* instance, BandDefinition* band);

    void Render(int32_t row, int headerCell, int32_t endRow) override;

protected:
    // The band's colour at the row (0xFFFFFFFF without one).
    uint32_t BandColor() const;
    // One slot of a grid row: an empty cell, nothing for a spanned slot, or
    // the cell of an object (a shape with what it holds).
    void WriteSlot(uintptr_t slot, int32_t row, int headerCell, CellStyle* rowStyle);
    // A shape's cell: its box (frame, fill, corners; a group box's caption
    // on its frame) holding the table of its objects.
    void WriteShape(const TableCell* cell, int32_t row, int headerCell, CellStyle* rowStyle);

    LXHTMLTableRenderer* renderer_;
};
