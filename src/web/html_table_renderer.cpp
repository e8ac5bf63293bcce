// The HTML table layout: the page's table, its sizing row and one row per
// grid row of each rendered band.
#include "web/html_table_renderer.h"

#include <algorithm>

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
#include "web/html32_writer.h"
#include "web/html_gen_args.h"
#include "xml/xml_items.h"

namespace {

constexpr uint32_t kTransparentBit = 0x20000000u;

}  // namespace

LXHTMLTableRegion::LXHTMLTableRegion(LXHTMLTableRenderer* renderer, LXInstance* instance, BandDefinition* band)
    : LXSGMLTableRegion(instance, band, renderer->ColumnCount(), renderer->FirstColumn(), renderer->LastColumn(),
                        renderer->ResolvesOverlaps()),
      renderer_(renderer) {}

uint32_t LXHTMLTableRegion::BandColor() const {
    return band_->color != nullptr ? uint32_t(EvalAttrLong(instance_, band_->color)) : 0xFFFFFFFFu;
}

void LXHTMLTableRegion::Render(int32_t row, int headerCell, int32_t) {
    LXHTML32* w = renderer_->Writer();
    if (w == nullptr || RowCount() == 0 || row == kPageBreakRow) return;
    LXHTMLGenArgs* settings = renderer_->Settings();
    CellStyle rowStyle;
    rowStyle.Reset();
    rowStyle.backColor = BandColor();
    rowStyle.transparent = band_->height <= 0 || (rowStyle.backColor & kTransparentBit) != 0;
    rowStyle.height = UnitsToPixelsY(instance_, band_->height);
    std::u16string id, attributes;
    if (settings->htmlLX || settings->dropDownChild) id = renderer_->GetBandName(band_, row);
    if (settings->dropDownChild) {
        shTextBuffer events{};
        renderer_->WriteRegionEvents(&events, band_);
        attributes = shTextBufferView(&events);
        shTextBufferFree(&events);
    }
    for (int32_t r = 0; r < GridRows(); ++r) {
        w->RowBegin(attributes.empty() ? nullptr : attributes.c_str(), &rowStyle, id.empty() ? nullptr : id.c_str());
        w->NewLine();
        for (int32_t c = 0; c < GridColumns(); ++c) {
            const uintptr_t slot = Slot(r, c);
            if (slot == 0 || slot == kGridEmptyRow) {
                w->AddText(u"    ", false, false);
                w->CellBegin(nullptr, nullptr, 0, 0, 0, false);
                w->CellEnd();
            } else if (slot != kGridColSpan && slot != kGridRowSpan) {
                auto* cell = reinterpret_cast<TableCell*>(slot);
                GobDefinition* object = cell->object;
                CellStyle style;
                style.Reset();
                std::u16string text, events;
                renderer_->ComputePresentation(object, &style, &text, row, rowStyle.backColor);
                const int kind = object->kind & 0xFF;
                const int32_t columnSpan = cell->endColumn - cell->firstColumn;
                const int32_t rowSpan = cell->endRow - cell->firstRow;
                w->AddText(u"    ", false, false);
                const bool hasEvents = renderer_->WriteObjectEvents(&events, object, &style) != 0 && !events.empty();
                const char16_t* attrs = hasEvents ? events.c_str() : nullptr;
                if (headerCell) {
                    style.headerText = kind == gobText;
                    w->HeaderCellBegin(attrs, kind == gobButton ? nullptr : &style, columnSpan, rowSpan, 0);
                } else {
                    const bool plain = kind == gobButton || kind == gobRectangle || kind == gobLine;
                    w->CellBegin(attrs, plain ? nullptr : &style, columnSpan, rowSpan, 0, settings->noWrap != 0);
                }
                renderer_->RenderObjectIfRendered(object, &style, &rowStyle, text.c_str());
                style.headerText = 0;
                if (headerCell)
                    w->HeaderCellEnd();
                else
                    w->CellEnd();
            }
            w->NewLine();
        }
        w->RowEnd();
        w->NewLine();
    }
}

int LXHTMLTableRenderer::IncludesObject(GobDefinition* object) {
    if ((object->kind & 0xFF) == gobGraph || (object->kind & 0xFF) == gobOle) return Settings() != nullptr && Settings()->renderGraph ? 1 : 0;
    // A horizontal line is a rule across the columns it spans.
    if ((object->kind & 0xFF) == gobLine) return LineIsHorizontal(LXHTMLRenderer::instance_, object) ? 1 : 0;
    return LXSGMLTableRenderer::IncludesObject(object);
}

LXHTMLTableRenderer::LXHTMLTableRenderer(LXHTMLGenArgs* settings, int32_t firstColumn, int32_t lastColumn,
                                         int16_t resolutionX, int16_t resolutionY, int32_t resolveOverlaps)
    : LXSGMLTableRenderer(firstColumn, lastColumn, resolutionX, resolutionY, resolveOverlaps),
      LXHTMLRenderer(settings) {
    if (settings != nullptr) settings->positionedLayout = 0;
}

void LXHTMLTableRenderer::Attach(LXInstance* instance) {
    LXHTMLRenderer::Attach(instance);
    if (settings_ != nullptr) settings_->positionedLayout = 0;
    SetReport(instance);
}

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
    const int32_t width = settings_->tableWidth == -1 ? -1 : TableWidth() + (ColumnCount() > 0 ? spacing : 0);
    const std::u16string id = WebControlMode() ? GetControlObjectName() : std::u16string();
    w->TableBegin(settings_->gridStyle != 0, &table, settings_->border, settings_->noWrap, settings_->cellSpacing,
                  settings_->cellPadding, width, 5, id.empty() ? nullptr : id.c_str());
    w->NewLine();
    w->RowBegin(nullptr, nullptr, nullptr);
    for (int16_t c = 0; c < ColumnCount(); ++c)
        w->CellBegin(nullptr, nullptr, 0, 0, std::max(1, Columns().At(size_t(c)).width - spacing - 2 * padding),
                     settings_->noWrap != 0);
    w->RowEnd();
    w->NewLine();
}

void LXHTMLTableRenderer::RenderBand(BandDefinition* band, int32_t row, int headerCell) {
    std::unique_ptr<LXTextRegion> region(CreateRegion(band));
    region->Render(row, headerCell, kNoEndRow);
}

LXTextRegion* LXHTMLTableRenderer::CreateRegion(BandDefinition* band) {
    auto* region = new LXHTMLTableRegion(this, LXHTMLRenderer::instance_, band);
    region->Prepare();
    return region;
}

void LXHTMLTableRenderer::EndDocument(shTextBuffer* out) {
    if (LXHTML32* w = Writer()) w->TableEnd();
    LXHTMLRenderer::EndDocument(out);
}

std::u16string LXHTMLTableRenderer::CellText(GobDefinition* object, int32_t row) {
    LXInstance* in = LXHTMLRenderer::instance_;
    switch (object->kind & 0xFF) {
    case gobColumn: {
        if (row < 0) return std::u16string();
        auto* column = static_cast<ColumnDefinition*>(object);
        return ShownColumnText(in, column, row + column->rowInDetail);
    }
    case gobCompute: return ShownComputeText(in, object, row < 0 ? 0 : row);
    case gobText:
    case gobButton:
    case gobGroupBox: return XmlControlValueText(LXHTMLRenderer::instance_, object, row < 0 ? 0 : row, false);
    default: return std::u16string();
    }
}

void LXHTMLTableRenderer::WriteRawDataTable(LXInstance* instance, shTextBuffer* out) {
    Attach(instance);
    LXHTML32* w = Writer();
    TableData* table = instance->tableData;
    if (w == nullptr || table == nullptr) return;
    w->TableBegin(true, nullptr, -1, -1, -1, -1, -1, 5, nullptr);
    w->NewLine();
    w->RowBegin(nullptr, nullptr, nullptr);
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        std::u16string name;
        if (column.name != nullptr && column.name[0] != 0) {
            name = column.name;
        } else if (column.dbName != nullptr) {
            name = column.dbName;
            const size_t dot = name.rfind(u'.');
            if (dot != std::u16string::npos) name.erase(0, dot + 1);
        }
        w->HeaderCellBegin(nullptr, nullptr, 0, 0, 0);
        w->AddText(name.c_str(), false, false);
        w->HeaderCellEnd();
    }
    w->RowEnd();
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

