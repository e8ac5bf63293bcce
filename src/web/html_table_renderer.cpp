// The HTML table layout: the page's table, its sizing row and one row per
// grid row of each rendered band.
#include "web/html_table_renderer.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "paint/shown_text.h"
#include "platform/shr/textbuffer.h"
#include "styles/grid_interaction.h"
#include "web/html32_writer.h"
#include "web/html_escape.h"
#include "web/html_gen_args.h"
#include "web/object_presentation.h"
#include "web/shape_css.h"
#include "xml/xml_items.h"

namespace {

// A colour word with this bit set is drawn as no fill. The value 0xFFFFFFFF, used here for "no
// colour", has the bit set too, so a band without a colour comes out transparent with no test of
// its own.
constexpr uint32_t kTransparentBit = 0x20000000u;

// The kinds the table draws as boxes of their own.
bool IsShapeKind(int kind) {
    // Wider than IsHolderKind: an ink picture and a table blob get a box of their own, but objects
    // lying over them are not moved inside.
    return kind == gobRectangle || kind == gobRoundRectangle || kind == gobEllipse || kind == gobGroupBox ||
           kind == gobInkPicture || kind == gobTableBlob;
}

// The shapes that hold the objects within them.
bool IsHolderKind(int kind) {
    return kind == gobRectangle || kind == gobRoundRectangle || kind == gobEllipse || kind == gobGroupBox;
}

// A group box's caption: its face and colour, a gap in from the left edge.
std::u16string CaptionCss(const CellStyle& style) {
    // Builds the declarations for the LEGEND's STYLE attribute; WriteShape escapes the result
    // before writing it. The order matters: the CSS font shorthand resets weight and slant, so
    // bold and italic have to follow it or they would be lost.
    std::u16string css = u"margin-left:6px;padding:0 2px;";
    if (style.font[0] != 0) {
        css += u"font:";
        // Font names may be quoted in the font text. CSS takes either quote, and a single one
        // cannot end the double-quoted attribute this text goes into.
        for (const char16_t* c = style.font; *c != 0; ++c) css.push_back(*c == u'"' ? u'\'' : *c);
        css += u";";
    }
    // A weight of 400 writes nothing and 700 writes bold; 500 itself still counts as normal.
    if (style.fontWeight > 500) css += u"font-weight:bold;";
    if (style.italic) css += u"font-style:italic;";
    if (style.textColor != 0xFFFFFFFFu && (style.textColor & kTransparentBit) == 0) {
        char16_t color[16];
        FormatRgb(ResolveColorCode(style.textColor), color);
        css += u"color:";
        css += color;
        css += u";";
    }
    return css;
}

}  // namespace

// The column range and counts are read from the renderer here, so its BuildColumns must have run
// first. The region keeps a plain pointer to the renderer, which therefore has to outlive it.
LXHTMLTableRegion::LXHTMLTableRegion(LXHTMLTableRenderer* renderer, LXInstance* instance, BandDefinition* band)
    : LXSGMLTableRegion(instance, band, renderer->ColumnCount(), renderer->FirstColumn(), renderer->LastColumn(),
                        renderer->ResolvesOverlaps()),
      renderer_(renderer) {}

uint32_t LXHTMLTableRegion::BandColor() const {
    return band_->color != nullptr ? uint32_t(EvalAttrLong(instance_, band_->color)) : 0xFFFFFFFFu;
}

void LXHTMLTableRegion::Render(int32_t row, int headerCell, int32_t) {
    LXHTML32* w = renderer_->Writer();
    // With no grid rows, or for the page break row, the band leaves no markup at all, not even an
    // empty row.
    if (w == nullptr || RowCount() == 0 || row == kPageBreakRow) return;
    LXHTMLGenArgs* settings = renderer_->Settings();
    CellStyle rowStyle;
    rowStyle.Reset();
    rowStyle.backColor = BandColor();
    // A band with no height paints no background even when it has a colour.
    rowStyle.transparent = band_->height <= 0 || (rowStyle.backColor & kTransparentBit) != 0;
    rowStyle.height = UnitsToPixelsY(instance_, band_->height);
    std::u16string id, attributes;
    if (settings->htmlLX || settings->dropDownChild) id = renderer_->GetBandName(band_, row);
    if (settings->dropDownChild) {
        // The events are written to a buffer of their own and copied into a string, so the buffer
        // can be freed before the rows are written.
        shTextBuffer events{};
        renderer_->WriteRegionEvents(&events, band_);
        attributes = shTextBufferView(&events);
        shTextBufferFree(&events);
    }
    // One pass over the band's grid for one report row. The same row style and attributes go on
    // each table row, and the same style reaches the slots as the background their objects stand
    // on.
    for (int32_t r = 0; r < GridRows(); ++r) {
        w->RowBegin(attributes.empty() ? nullptr : attributes.c_str(), &rowStyle, id.empty() ? nullptr : id.c_str());
        w->NewLine();
        for (int32_t c = 0; c < GridColumns(); ++c) {
            WriteSlot(Slot(r, c), row, headerCell, &rowStyle);
            w->NewLine();
        }
        w->RowEnd();
        w->NewLine();
    }
}

// A slot is either one of the marker values or the address of a TableCell, so the markers have to
// be sorted out before the cast. It is called for a band's own grid and, through WriteShape, for
// the grids inside shapes.
void LXHTMLTableRegion::WriteSlot(uintptr_t slot, int32_t row, int headerCell, CellStyle* rowStyle) {
    LXHTML32* w = renderer_->Writer();
    LXHTMLGenArgs* settings = renderer_->Settings();
    // A free slot still needs a cell: without it the browser would move the later cells of the row
    // one column to the left.
    if (slot == 0 || slot == kGridEmptyRow) {
        w->AddText(u"    ", false, false);
        w->CellBegin(nullptr, nullptr, 0, 0, 0, false);
        w->CellEnd();
        return;
    }
    // The COLSPAN or ROWSPAN of a cell already written covers this slot; another cell here would
    // push the rest of the row to the right.
    if (slot == kGridColSpan || slot == kGridRowSpan) return;
    auto* cell = reinterpret_cast<TableCell*>(slot);
    if (LXHTMLTableRenderer::IsShapeCell(cell)) {
        WriteShape(cell, row, headerCell, rowStyle);
        return;
    }
    GobDefinition* object = cell->object;
    CellStyle style;
    style.Reset();
    std::u16string text, events;
    // Fills both the style and the text for this row; everything below works from these two.
    renderer_->ComputePresentation(object, &style, &text, row, rowStyle->backColor);
    const int kind = object->kind & 0xFF;
    // The end column and row are exclusive: a cell from column 2 to end column 5 spans 3.
    const int32_t columnSpan = cell->endColumn - cell->firstColumn;
    const int32_t rowSpan = cell->endRow - cell->firstRow;
    w->AddText(u"    ", false, false);
    // The events belong in the cell's own tag, so they are gathered before the cell is opened. The
    // attrs pointer below points into this string, which must stay unchanged until the cell has
    // begun.
    const bool hasEvents = renderer_->WriteObjectEvents(&events, object, &style) != 0 && !events.empty();
    const char16_t* attrs = hasEvents ? events.c_str() : nullptr;
    // A picture's frame is its own (drawn inside its box), not the cell's.
    CellStyle look = style;
    // The frame is removed from the copy alone; the object itself is still rendered with the full
    // style further down.
    if (style.borderInside) look.borderStyle = -1;
    if (headerCell) {
        look.headerText = kind == gobText;
        w->HeaderCellBegin(attrs, kind == gobButton ? nullptr : &look, columnSpan, rowSpan, 0);
    } else {
        // Buttons and lines get no look on their cell; their style goes to the rendering of the
        // object instead. In a header cell this holds for buttons alone.
        const bool plain = kind == gobButton || kind == gobLine;
        w->CellBegin(attrs, plain ? nullptr : &look, columnSpan, rowSpan, 0, settings->noWrap != 0);
    }
    // The cell is opened and closed around this call whatever it writes, so an object that is not
    // rendered still keeps its place in the grid.
    renderer_->RenderObjectIfRendered(object, &style, rowStyle, text.c_str());
    if (headerCell)
        w->HeaderCellEnd();
    else
        w->CellEnd();
}

// Writes the shape as a box inside one cell, then a nested table for what it holds. The slots of
// that table go back through WriteSlot, so a shape within a shape is written the same way one
// level deeper.
void LXHTMLTableRegion::WriteShape(const TableCell* cell, int32_t row, int headerCell, CellStyle* rowStyle) {
    LXHTML32* w = renderer_->Writer();
    GobDefinition* object = cell->object;
    CellStyle style;
    style.Reset();
    std::u16string text;
    renderer_->ComputePresentation(object, &style, &text, row, rowStyle->backColor);
    const HeldGrid* held = renderer_->HeldGridOf(cell);
    // A shape that is not shown still writes its box, with a blank style, and the objects it holds
    // are still written inside it.
    const bool shown = renderer_->IsObjectRendered(object, &style, rowStyle) != 0;
    w->AddText(u"    ", false, false);
    // Browsers centre a cell's content vertically by default; in a row taller than the box that
    // would move the shape down.
    w->CellBegin(u" VALIGN=TOP", nullptr, cell->endColumn - cell->firstColumn, cell->endRow - cell->firstRow, 0,
                 false);
    // The size is taken from the real style and passed separately, because the blank style used
    // for a hidden shape does not carry it.
    const int32_t width = std::max(style.width, 0), height = std::max(style.height, 0);
    const bool groupBox = (object->kind & 0xFF) == gobGroupBox;
    // A box as large as print draws it, growing with what it holds where
    // that needs more room.
    const int kind = object->kind & 0xFF;
    const bool pen = kind == gobRectangle || kind == gobRoundRectangle || kind == gobEllipse;
    CellStyle none;
    none.Reset();
    none.transparent = 1;
    std::u16string css = ShapeCss(shown ? style : none, width, height, held != nullptr, pen);
    std::u16string open = groupBox && shown ? u"<FIELDSET STYLE=\"" : u"<DIV STYLE=\"";
    // Browsers give a FIELDSET margins, padding and a minimum width set by its content; left in
    // place, they would make the box larger than computed and shift what it holds.
    if (groupBox && shown) css += u"margin:0;padding:0;min-width:0;";
    // Only the CSS is escaped; the tag text around it brings the quotes that delimit the
    // attribute.
    EscapeHtmlAttribute(&open, css);
    open += u"\">";
    w->WriteMarkup(open.c_str());
    if (groupBox && shown) {
        // The caption on the frame, a gap in from the left edge.
        std::u16string legend = u"<LEGEND STYLE=\"";
        EscapeHtmlAttribute(&legend, CaptionCss(style));
        legend += u"\">";
        w->WriteMarkup(legend.c_str());
        w->AddText(WebLabelText(text).c_str(), false, false);
        w->WriteMarkup(u"</LEGEND>");
    }
    // A shape with no held grid, or one without columns or rows, is just its box with no table
    // inside.
    if (held != nullptr && !held->widths.empty() && !held->heights.empty()) {
        // Its columns as wide as the grid makes them, whatever they hold.
        int32_t tableWidth = 0;
        // A column counts for at least one pixel, as in the sizing row below, so the two agree:
        // widths 40, 0 and 60 give a table of 101.
        for (int32_t width : held->widths) tableWidth += std::max(width, 1);
        std::u16string table = u"<TABLE CELLSPACING=0 CELLPADDING=0 STYLE=\"table-layout:fixed;width:";
        for (char c : std::to_string(tableWidth)) table.push_back(char16_t(c));
        table += u"px\">";
        w->NewLine();
        w->WriteMarkup(table.c_str());
        w->NewLine();
        // The sizing row: each column as wide as the shape's grid makes it.
        w->RowBegin(nullptr, nullptr, nullptr);
        // With table-layout:fixed the browser takes the column widths from the first row, so this
        // row has to come before the rows with content, whose spanning cells would otherwise
        // decide them.
        for (int32_t width : held->widths) {
            w->CellBegin(nullptr, nullptr, 0, 0, std::max(width, 1), false);
            w->CellEnd();
        }
        w->RowEnd();
        w->NewLine();
        const size_t columns = held->widths.size();
        for (size_t r = 0; r < held->heights.size(); ++r) {
            // A height on a table row acts as a minimum, so a row grows when its content needs
            // more.
            std::u16string high = u" STYLE=\"height:";
            for (char c : std::to_string(std::max(held->heights[r], 0))) high.push_back(char16_t(c));
            high += u"px\"";
            w->RowBegin(high.c_str(), nullptr, nullptr);
            w->NewLine();
            for (size_t c = 0; c < columns; ++c) {
                // The slots are stored row after row: with 3 columns, row 2 and column 1 is slot
                // 7. The held objects get the band's row style, not the shape's fill, as their
                // background.
                WriteSlot(held->slots[r * columns + c], row, headerCell, rowStyle);
                w->NewLine();
            }
            w->RowEnd();
            w->NewLine();
        }
        w->TableEnd();
    }
    // The closing tag repeats the condition of the opening one; change both together or the tags
    // no longer match.
    w->WriteMarkup(groupBox && shown ? u"</FIELDSET>" : u"</DIV>");
    w->CellEnd();
}

// The kind is the low byte of the field. Graphs, OLE objects, lines and shapes are decided here
// and do not reach the base class's rule; without settings, graphs and OLE objects are left out.
int LXHTMLTableRenderer::IncludesObject(GobDefinition* object) {
    if ((object->kind & 0xFF) == gobGraph || (object->kind & 0xFF) == gobOle) return Settings() != nullptr && Settings()->renderGraph ? 1 : 0;
    // A horizontal line is a rule across the columns it spans.
    if ((object->kind & 0xFF) == gobLine) return LineIsHorizontal(LXHTMLRenderer::instance_, object) ? 1 : 0;
    if (DrawsShapes() && IsShapeKind(object->kind & 0xFF)) return 1;
    return LXSGMLTableRenderer::IncludesObject(object);
}

bool LXHTMLTableRenderer::IsShapeCell(const TableCell* cell) {
    return cell != nullptr && cell->object != nullptr && IsShapeKind(cell->object->kind & 0xFF);
}

// Looked up by the cell's address, so the cells must stay where they are after BuildColumns. The
// result is valid until the next BuildColumns clears the map.
const HeldGrid* LXHTMLTableRenderer::HeldGridOf(const TableCell* shape) const {
    auto found = held_.find(shape);
    return found != held_.end() ? &found->second : nullptr;
}

void LXHTMLTableRenderer::BuildColumns() {
    // The keys are addresses of the previous run's cells, and an old entry could match a new cell
    // at the same address.
    held_.clear();
    if (DrawsShapes()) AssignShapeHolders();
    LXSGMLTableRenderer::BuildColumns();
    if (DrawsShapes()) BuildHeldGrids();
}

// The cells of each band, with their boxes in the report's pixels: each
// shape that holds another's box whole holds its cell.
void LXHTMLTableRenderer::AssignShapeHolders() {
    LXInstance* in = LXHTMLRenderer::instance_;
    std::map<const BandDefinition*, std::vector<TableCell*>> bands;
    // Grouped by band, so a shape can hold only objects of its own band. The addresses taken here
    // require that no cell is added meanwhile.
    for (size_t i = 0; i < Cells().Count(); ++i) bands[Cells().At(i).object->band].push_back(&Cells().At(i));
    for (auto& [band, cells] : bands) {
        std::vector<PixelBox> boxes;
        boxes.reserve(cells.size());
        // Boxes and cells run in parallel: box i belongs to cell i.
        for (TableCell* c : cells) boxes.push_back(TablePixelBox(in, c->object));
        AssignHolders(cells, boxes, [](const TableCell* c) { return IsHolderKind(c->object->kind & 0xFF); });
    }
}

// Turns the links from cell to holder around into a list per shape, then lays each list out within
// the space the shape leaves free.
void LXHTMLTableRenderer::BuildHeldGrids() {
    LXInstance* in = LXHTMLRenderer::instance_;
    std::map<TableCell*, std::vector<TableCell*>> held;
    for (size_t i = 0; i < Cells().Count(); ++i) {
        TableCell* c = &Cells().At(i);
        if (c->holder != nullptr) held[c->holder].push_back(c);
    }
    for (auto& [shape, cells] : held) {
        std::vector<PixelBox> boxes;
        boxes.reserve(cells.size());
        for (TableCell* c : cells) boxes.push_back(TablePixelBox(in, c->object));
        // Within the shape's border; a group box's caption stands over its
        // top: what it holds starts below the caption's line.
        CellStyle style;
        style.Reset();
        std::u16string text;
        // Taken at row 0 with no background colour. The grid is built once for all rows, so a
        // border or font that varies by row does not change the layout.
        ComputePresentation(shape->object, &style, &text, 0, 0xFFFFFFFFu);
        const int kind = shape->object->kind & 0xFF;
        const int32_t border = kind == gobGroupBox ? FrameWidth(style) : PenWidth(style);
        PixelBox inside = TablePixelBox(in, shape->object);
        inside.left += border;
        inside.right -= border;
        inside.bottom -= border;
        // The caption line is taken as 6/5 of the font height, so a font of 15 moves the top down
        // by 18; without a font height it is 16 pixels.
        inside.top += kind == gobGroupBox ? (style.fontHeight > 0 ? style.fontHeight * 6 / 5 : 16) : border;
        held_.emplace(shape, BuildHeldGrid(inside, cells, boxes, ResolvesOverlaps() != 0));
    }
}

LXHTMLTableRenderer::LXHTMLTableRenderer(LXHTMLGenArgs* settings, int32_t firstColumn, int32_t lastColumn,
                                         int16_t resolutionX, int16_t resolutionY, int32_t resolveOverlaps)
    : LXSGMLTableRenderer(firstColumn, lastColumn, resolutionX, resolutionY, resolveOverlaps),
      LXHTMLRenderer(settings) {
    if (settings != nullptr) settings->positionedLayout = 0;
}

void LXHTMLTableRenderer::Attach(LXInstance* instance) {
    LXHTMLRenderer::Attach(instance);
    // Cleared again on attaching, so a flag set in the settings after construction does not bring
    // positions into a table layout.
    if (settings_ != nullptr) settings_->positionedLayout = 0;
    SetReport(instance);
}

// The order is fixed: the objects are collected, the columns are built from them, and then the
// table and its sizing row are written. Bands rendered later rely on all of this. Without a writer
// it stops after the base class's part.
void LXHTMLTableRenderer::BeginDocument() {
    LXHTMLRenderer::BeginDocument();
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    CollectObjectsAtScale();
    BuildColumns();
    CellStyle table;
    table.Reset();
    table.backColor = LXHTMLRenderer::instance_->backgroundColor;
    table.transparent = (LXHTMLRenderer::instance_->backgroundColor & kTransparentBit) != 0;
    // The browser puts its cell spacing between the columns and a cell's
    // padding inside it, and counts the spacing into a cell that spans
    // several: each column gives both up, so that a cell is as wide as its
    // object wherever it stands and however many columns it spans, and the
    // table keeps room for every spacing.
    const int32_t spacing = settings_->cellSpacing >= 0 ? settings_->cellSpacing : 2;
    const int32_t padding = settings_->cellPadding >= 0 ? settings_->cellPadding : 1;
    // A table has one more spacing than it has columns, and each column gives up just one. Columns
    // of 100 and 50 with spacing 2 take 98 and 48 with their padding, plus three spacings: 152,
    // which is 150 + 2. A setting of -1 is passed on as it is.
    const int32_t width = settings_->tableWidth == -1 ? -1 : TableWidth() + (ColumnCount() > 0 ? spacing : 0);
    const std::u16string id = WebControlMode() ? GetControlObjectName() : std::u16string();
    // A grid-like report's grid lines, where it shows them: a rule between
    // every two cells.
    const int presentation = LXHTMLRenderer::instance_->presentationStyle;
    const bool lines = (presentation == lxStyleGrid || presentation == lxStyleCrosstab ||
                        presentation == lxStyleGridTree) &&
                       AreGridLinesVisible(LXHTMLRenderer::instance_) != 0;
    // Visible grid lines override the border setting with a width of 1.
    w->TableBegin(settings_->gridStyle != 0, &table, lines ? 1 : settings_->border, settings_->noWrap,
                  settings_->cellSpacing, settings_->cellPadding, width, lines ? 0 : 5, id.empty() ? nullptr : id.c_str());
    w->NewLine();
    w->RowBegin(nullptr, nullptr, nullptr);
    // A column of 100 with spacing 2 and padding 1 asks for 96. A narrow one of 3 would come to
    // -1, so the width is held at 1 or more.
    for (int16_t c = 0; c < ColumnCount(); ++c)
        w->CellBegin(nullptr, nullptr, 0, 0, std::max(1, Columns().At(size_t(c)).width - spacing - 2 * padding),
                     settings_->noWrap != 0);
    w->RowEnd();
    w->NewLine();
}

// The region lives for this one call: a band rendered at ten rows is laid out ten times.
void LXHTMLTableRenderer::RenderBand(BandDefinition* band, int32_t row, int headerCell) {
    std::unique_ptr<LXTextRegion> region(CreateRegion(band));
    region->Render(row, headerCell, kNoEndRow);
}

LXTextRegion* LXHTMLTableRenderer::CreateRegion(BandDefinition* band) {
    auto* region = new LXHTMLTableRegion(this, LXHTMLRenderer::instance_, band);
    // Render walks the grid that must be ready by then, so the region is prepared before it is
    // handed out. The caller owns it and has to delete it.
    region->Prepare();
    return region;
}

void LXHTMLTableRenderer::EndDocument(shTextBuffer* out) {
    // The table opened in BeginDocument has to be closed before the base class finishes the
    // document into the output.
    if (LXHTML32* w = Writer()) w->TableEnd();
    LXHTMLRenderer::EndDocument(out);
}

std::u16string LXHTMLTableRenderer::CellText(GobDefinition* object, int32_t row) {
    LXInstance* in = LXHTMLRenderer::instance_;
    switch (object->kind & 0xFF) {
    case gobColumn: {
        // A negative row means there is no data row: a column then shows nothing, while the other
        // kinds below fall back to row 0.
        if (row < 0) return std::u16string();
        auto* column = static_cast<ColumnDefinition*>(object);
        // A detail band may show several data rows at once; the column's offset picks its own, so
        // row 10 with offset 2 reads row 12.
        return ShownColumnText(in, column, row + column->rowInDetail);
    }
    case gobCompute: return ShownComputeText(in, object, row < 0 ? 0 : row);
    case gobText:
    case gobButton:
    case gobGroupBox: return XmlControlValueText(LXHTMLRenderer::instance_, object, row < 0 ? 0 : row, false);
    default: return std::u16string();
    }
}

// Works without BeginDocument and EndDocument: it attaches the report, writes the table and
// assembles the output itself. With no writer or no table data, the output buffer is left
// untouched.
void LXHTMLTableRenderer::WriteRawDataTable(LXInstance* instance, shTextBuffer* out) {
    Attach(instance);
    LXHTML32* w = Writer();
    TableData* table = instance->tableData;
    if (w == nullptr || table == nullptr) return;
    w->TableBegin(true, nullptr, -1, -1, -1, -1, -1, 5, nullptr);
    w->NewLine();
    w->RowBegin(nullptr, nullptr, nullptr);
    // Slot 0 is skipped here and in the data rows alike; both loops must cover the same slots to
    // keep headers above their values.
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        std::u16string name;
        if (column.name != nullptr && column.name[0] != 0) {
            name = column.name;
        } else if (column.dbName != nullptr) {
            name = column.dbName;
            // Cutting at the last dot leaves the bare column name: "dbo.employee.emp_id" becomes
            // "emp_id". A column with neither name still gets an empty header cell, which keeps
            // the columns aligned.
            const size_t dot = name.rfind(u'.');
            if (dot != std::u16string::npos) name.erase(0, dot + 1);
        }
        w->HeaderCellBegin(nullptr, nullptr, 0, 0, 0);
        w->AddText(name.c_str(), false, false);
        w->HeaderCellEnd();
    }
    w->RowEnd();
    // An empty primary buffer gives a table with just the header row.
    const int32_t rows = GetRowCount(table, bufferPrimary);
    for (int32_t r = 0; r < rows; ++r) {
        w->RowBegin(nullptr, nullptr, nullptr);
        for (int c = 1; c < table->slotCount; ++c) {
            w->CellBegin(nullptr, nullptr, 0, 0, 0, false);
            w->AddText(GetItemDisplayText(instance, bufferPrimary, r, c).c_str(), false, false);
            w->CellEnd();
        }
        w->RowEnd();
    }
    w->TableEnd();
    w->Assemble(out);
}

