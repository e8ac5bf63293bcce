// The grid layout: outer cells per grid column, inner tables of each grid
// column's objects, crosstab header cells spanning value columns, and the
// footer in a table of its own.
#include "web/html_grid_renderer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/instance.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "definition/html_link.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "objects/text.h"
#include "paint/report_geometry.h"
#include "platform/shr/textbuffer.h"
#include "styles/grid_columns.h"
#include "styles/grid_interaction.h"
#include "web/html32_writer.h"
#include "web/html_gen_args.h"

namespace {

constexpr uint32_t kTransparentBit = 0x20000000u;

// Null when the object has no runtime or has not been given a cell, so callers must test the
// result.
const TableCell* CellOf(const GobDefinition* object) {
    auto* runtime = static_cast<GobRuntime*>(object->runtime);
    return runtime != nullptr ? static_cast<const TableCell*>(runtime->tableCell) : nullptr;
}

bool IsValueKind(int kind) { return kind == gobColumn || kind == gobCompute || kind == gobText; }

// The height attribute of a column, computed field or text (null for the
// other kinds).
AttrExpr* HeightOf(GobDefinition* object) {
    switch (object->kind & 0xFF) {
    case gobColumn: return static_cast<ColumnDefinition*>(object)->height;
    case gobCompute: return static_cast<ComputeDefinition*>(object)->height;
    case gobText: return static_cast<TextDefinition*>(object)->height;
    default: return nullptr;
    }
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Writes one band as a single table row whose outer cells stand for grid columns, each holding an
// inner table of the objects that belong there. The cells come from the base region's slots, and
// which slots belong to a grid column comes from the renderer's header spans. The footer goes back
// to the base layout.
class LXHTMLGridRegion : public LXHTMLTableRegion {
public:
    LXHTMLGridRegion(LXHTMLGridRenderer* renderer, LXInstance* instance, BandDefinition* band)
        : LXHTMLTableRegion(renderer, instance, band), grid_(renderer) {}

    // The number of grid columns each outer cell spans.
    void ComputeColumnSpans();
    void Render(int32_t row, int headerCell, int32_t endRow) override;

private:
    void RenderFooter(int32_t row, int headerCell, int32_t endRow);
    void RenderGridRow(int32_t row, int headerCell);
    void RenderCell(const TableCell* cell, int32_t row, int headerCell, uint32_t bandColor, CellStyle* bandStyle);

    LXHTMLGridRenderer* grid_;
    // One entry per grid column. RenderGridRow steps by these values, so the entry of a column
    // already covered by an earlier cell is not read.
    std::vector<int32_t> columnSpans_;
};

// Starts every outer cell at one grid column and widens only the bands of a crosstab other than
// the detail. It reads the slots and the renderer's header spans, so both must be built before.
void LXHTMLGridRegion::ComputeColumnSpans() {
    const int last = grid_->LastGridIndex();
    columnSpans_.assign(size_t(std::max(last + 1, 0)), 1);
    if (instance_->presentationStyle != lxStyleCrosstab || band_ == instance_->detailBand) return;
    for (int i = 0; i <= last; ++i) {
        const LXHTMLGridRenderer::Span span = grid_->HeaderSpan(i);
        if (span.first < 0) continue;
        int32_t seenEnd = -1;
        for (int32_t r = 0; r < GridRows(); ++r) {
            for (int32_t c = span.first; c < span.end && c < GridColumns(); ++c) {
                const uintptr_t slot = Slot(r, c);
                // A slot holds either a cell pointer or one of the marker values, so the markers
                // must be ruled out before the cast.
                if (slot == 0 || slot == kGridEmptyRow || slot == kGridColSpan || slot == kGridRowSpan) continue;
                auto* cell = reinterpret_cast<const TableCell*>(slot);
                // Across all rows, only a cell that ends further right than those seen so far is
                // considered, so a later match can only widen the span. The end is recorded before
                // the test of kind and rendering, so a cell that fails that test still hides
                // shorter ones after it.
                if (cell->endColumn <= seenEnd) continue;
                seenEnd = cell->endColumn;
                if (!IsValueKind(cell->object->kind & 0xFF) ||
                    !grid_->IsObjectRendered(cell->object, nullptr, nullptr))
                    continue;
                for (int j = i; j <= last; ++j) {
                    // The span runs to the grid column whose own cells end where this header ends.
                    // With i = 1, a header ending at layout column 12 and HeaderSpan(3).end also
                    // 12, the entry becomes 3 - 1 + 1 = 3. If no grid column ends there, the entry
                    // stays as it was.
                    if (grid_->HeaderSpan(j).end == cell->endColumn) {
                        columnSpans_[size_t(i)] = j - i + 1;
                        break;
                    }
                }
            }
        }
    }
}

void LXHTMLGridRegion::Render(int32_t row, int headerCell, int32_t endRow) {
    LXHTML32* w = grid_->Writer();
    if (w == nullptr || RowCount() == 0 || row == kPageBreakRow) return;
    if (band_ == instance_->footerBand) {
        RenderFooter(row, headerCell, endRow);
        return;
    }
    LXHTMLGenArgs* settings = grid_->Settings();
    CellStyle rowStyle;
    rowStyle.Reset();
    rowStyle.backColor = BandColor();
    // A band without height is made transparent whatever its colour, as is one whose colour
    // carries the transparent bit.
    rowStyle.transparent = band_->height <= 0 || (rowStyle.backColor & kTransparentBit) != 0;
    if (grid_->GridLinesShown()) rowStyle.borderStyle = 6;
    std::u16string id, attributes;
    if (settings->dropDownChild) {
        shTextBuffer events{};
        grid_->WriteRegionEvents(&events, band_);
        attributes = shTextBufferView(&events);
        shTextBufferFree(&events);
    }
    if (settings->htmlLX || settings->dropDownChild) id = grid_->GetBandName(band_, row);
    // Empty strings are passed as null, so the row gets neither an attribute list nor an id when
    // there is none to write.
    w->RowBegin(attributes.empty() ? nullptr : attributes.c_str(), &rowStyle, id.empty() ? nullptr : id.c_str());
    RenderGridRow(row, headerCell);
    w->NewLine();
    w->RowEnd();
    w->NewLine();
}

// The footer closes the grid's table and is written as a table layout of
// its own, with a sizing row.
void LXHTMLGridRegion::RenderFooter(int32_t row, int headerCell, int32_t endRow) {
    LXHTML32* w = grid_->Writer();
    LXHTMLGenArgs* settings = grid_->Settings();
    // Ends the table that BeginDocument opened. The footer's objects follow the layout columns
    // rather than the grid columns, so they cannot share its rows.
    w->TableEnd();
    CellStyle table;
    table.Reset();
    table.backColor = instance_->backgroundColor;
    table.transparent = (instance_->backgroundColor & kTransparentBit) != 0;
    std::u16string id;
    if (settings->htmlLX || settings->dropDownChild) id = grid_->GetBandName(band_, row);
    w->TableBegin(true, &table, 0, 0, 0, 0, grid_->TableWidth(), 5, id.empty() ? nullptr : id.c_str());
    w->RowBegin(nullptr, nullptr, nullptr);
    // One cell per layout column carries that column's width, which gives the new table the widths
    // its rows need before the base region writes them.
    for (int16_t c = 0; c < grid_->ColumnCount(); ++c)
        w->CellBegin(nullptr, nullptr, 0, 0, grid_->Columns().At(size_t(c)).width, true);
    w->RowEnd();
    w->NewLine();
    LXHTMLTableRegion::Render(row, headerCell, endRow);
}

void LXHTMLGridRegion::RenderGridRow(int32_t row, int headerCell) {
    LXHTML32* w = grid_->Writer();
    CellStyle bandStyle;
    bandStyle.Reset();
    bandStyle.height = UnitsToPixelsY(instance_, band_->height);
    const uint32_t bandColor = BandColor();
    const int last = grid_->LastGridIndex();
    for (int c = 0; c <= last;) {
        // At least 1 whatever the entry holds, so the loop always advances. After a cell spanning
        // 3 at column 1, the next outer cell is column 4.
        const int32_t spanned = c < int(columnSpans_.size()) ? std::max(columnSpans_[size_t(c)], 1) : 1;
        w->NewLine();
        w->AddText(u"    ", false, false);
        if (spanned >= 2) {
            char markup[48];
            std::snprintf(markup, sizeof markup, "<TD HEIGHT=100%% COLSPAN=%d>", int(spanned));
            w->WriteMarkup(Ascii(markup).c_str());
        } else {
            w->WriteMarkup(u"<TD HEIGHT=100%>");
        }
        const LXHTMLGridRenderer::Span span = grid_->HeaderSpan(c);
        // A grid column with no cells still gets an empty outer cell; without it the columns after
        // it would move left.
        if (span.first < 0) {
            w->WriteMarkup(u"</TD>");
            c += spanned;
            continue;
        }
        w->WriteMarkup(u"<TABLE HEIGHT=100% CELLSPACING=1>");
        // Every layout row is written even when this grid column has nothing in it, so the inner
        // tables side by side have the same number of rows.
        for (int32_t r = 0; r < GridRows(); ++r) {
            w->RowBegin(nullptr, nullptr, nullptr);
            for (int32_t k = span.first; k < span.end && k < GridColumns(); ++k) {
                const uintptr_t slot = Slot(r, k);
                if (slot == 0 || slot == kGridEmptyRow || slot == kGridColSpan || slot == kGridRowSpan) continue;
                RenderCell(reinterpret_cast<const TableCell*>(slot), row, headerCell, bandColor, &bandStyle);
            }
            w->RowEnd();
        }
        w->WriteMarkup(u"</TABLE>");
        w->WriteMarkup(u"</TD>");
        c += spanned;
    }
}

void LXHTMLGridRegion::RenderCell(const TableCell* cell, int32_t row, int headerCell, uint32_t bandColor,
                                  CellStyle* bandStyle) {
    LXHTML32* w = grid_->Writer();
    GobDefinition* object = cell->object;
    CellStyle style;
    style.Reset();
    std::u16string text;
    // Must come before the rendering test, which is given the style filled here.
    grid_->ComputePresentation(object, &style, &text, row, bandColor);
    if (!grid_->IsObjectRendered(object, &style, bandStyle)) {
        // An object that is not rendered leaves a blank cell, so the cells after it in the row
        // keep their places.
        w->CellBegin(nullptr, nullptr, 0, 0, 0, false);
        w->AddText(u" ", false, false);
        w->CellEnd();
        return;
    }
    const int kind = object->kind & 0xFF;
    std::u16string events;
    const bool staticText = grid_->WriteObjectEvents(&events, object, &style) != 0;
    // A missing height is taken from the object's own height attribute, but only when the band has
    // several layout rows. A column counts here only when it is shown as static text; a column
    // written as a control keeps the height it has.
    if (style.height <= 0 && GridRows() > 1 && (kind != gobColumn || staticText)) {
        if (AttrExpr* height = HeightOf(object)) style.height = UnitsToPixelsY(instance_, EvalAttrLong(instance_, height));
    }
    style.verticalAlign = 3;
    // endRow is exclusive: firstRow 1 and endRow 3 span 2 rows.
    const int32_t rowSpan = cell->endRow - cell->firstRow;
    CellStyle* cellStyle = kind == gobButton ? nullptr : &style;
    const bool noWrap = grid_->Settings()->noWrap != 0;
    bool choiceControl = false;
    if (kind == gobColumn) {
        const uint32_t code = static_cast<ColumnDefinition*>(object)->editStyle & colStyleMask;
        choiceControl = code == colStyleCheckbox || code == colStyleRadioButtons;
    }
    // Static text and choice controls pass the object's style to the cell, and static text its
    // events too. Other objects get a plain top-aligned cell, and the style reaches them only
    // through RenderObjectIfRendered below.
    if (staticText || choiceControl) {
        const char16_t* attrs = staticText && !events.empty() ? events.c_str() : nullptr;
        if (headerCell)
            w->HeaderCellBegin(attrs, cellStyle, 0, rowSpan, 0);
        else
            w->CellBegin(attrs, cellStyle, 0, rowSpan, 0, noWrap);
    } else {
        const char* tag = headerCell ? "<TH VALIGN=TOP" : "<TD VALIGN=TOP";
        char markup[48];
        // ROWSPAN is written only from 2 up. The longest tag with any int still fits in the 48
        // characters.
        if (rowSpan >= 2)
            std::snprintf(markup, sizeof markup, "%s ROWSPAN=%d>", tag, int(rowSpan));
        else
            std::snprintf(markup, sizeof markup, "%s>", tag);
        w->WriteMarkup(Ascii(markup).c_str());
    }
    const std::u16string shown = grid_->ShownText(object, style, text);
    grid_->RenderObjectIfRendered(object, &style, bandStyle, shown.c_str());
    if (headerCell)
        w->HeaderCellEnd();
    else
        w->CellEnd();
}

}  // namespace

LXHTMLGridRenderer::LXHTMLGridRenderer(LXHTMLGenArgs* settings) : LXHTMLTableRenderer(settings, -1, -1, 8, 8, 1) {}

// Gives -1 without an instance or grid columns, so loops up to this index do not run.
int LXHTMLGridRenderer::LastGridIndex() const {
    const LXInstance* in = LXHTMLRenderer::instance_;
    return in != nullptr && in->gridColumns != nullptr ? in->gridColumns->LastIndex() : -1;
}

LXHTMLGridRenderer::Span LXHTMLGridRenderer::HeaderSpan(int index) const {
    // An index out of range gives a default Span. Callers read a first below 0 as a grid column
    // without cells.
    return index >= 0 && size_t(index) < spans_.size() ? spans_[size_t(index)] : Span{};
}

bool LXHTMLGridRenderer::GridLinesShown() const {
    const LXInstance* in = LXHTMLRenderer::instance_;
    return in != nullptr && AreGridLinesVisible(in) != 0;
}

int LXHTMLGridRenderer::IncludesObject(GobDefinition* object) {
    // Once BeginDocument has turned the grid form off, this class leaves the choice to the table
    // layout, as CreateRegion does too.
    if (!enhanced_) return LXHTMLTableRenderer::IncludesObject(object);
    switch (object->kind & 0xFF) {
    case gobGraph:
    case gobOle:
        if (LXHTMLTableRenderer::IncludesObject(object) == 0) return 0;
        break;
    case gobBitmap:
    case gobCompute:
    case gobRectangle:
    case gobText:
    case gobButton: break;
    case gobColumn:
        // Asks the more basic renderer directly and so passes over the HTML table layout's own
        // rule for columns, while graphs and OLE objects above do go through it.
        if (LXSGMLTableRenderer::IncludesObject(object) == 0) return 0;
        break;
    default: return 0;
    }
    GridColumnList* list = LXHTMLRenderer::instance_ != nullptr ? LXHTMLRenderer::instance_->gridColumns : nullptr;
    // When the count up to the last index equals the total, every object is accepted without a
    // search. Otherwise only the members of the listed grid columns are, since an object of no
    // listed column would have no outer cell to stand in.
    if (list == nullptr || list->LastIndex() + 1 == list->total()) return 1;
    for (int i = 0; i <= list->LastIndex(); ++i) {
        const std::vector<GobDefinition*>& members = list->entries[size_t(i)].members;
        if (std::find(members.begin(), members.end(), object) != members.end()) return 1;
    }
    return 0;
}

// The first grid column's own object is the reference: an object of
// another band attached to it that starts more than a unit to its right and
// ends more than a unit past it does not line up with it.
bool LXHTMLGridRenderer::Misaligned() const {
    LXInstance* in = LXHTMLRenderer::instance_;
    GridColumnList* list = in != nullptr ? in->gridColumns : nullptr;
    if (list == nullptr || list->LastIndex() < 0) return false;
    const GobDefinition* first = list->At(0);
    if (first == nullptr) return false;
    const int32_t x = ObjectX(in, first);
    const int32_t right = x + ObjectWidth(in, first);
    for (const GobDefinition* m : list->entries[0].members) {
        if (m == first || m->band == in->detailBand) continue;
        const int32_t mx = ObjectX(in, m);
        // With the reference at 10 and 100 wide, its right edge is 110. A member at 12 with the
        // same width ends at 112 and is misaligned; one at 11 is within the allowed unit. Both
        // edges must be past the limit, so a narrower object further right does not count.
        if (mx > x + 1 && mx + ObjectWidth(in, m) > right + 1) return true;
    }
    return false;
}

// Finds for each grid column the range of layout columns its members' cells cover, with an
// exclusive end. It depends on the cells that the collecting and column-building steps in
// BeginDocument leave on the objects.
void LXHTMLGridRenderer::BuildHeaderSpans() {
    spans_.clear();
    LXInstance* in = LXHTMLRenderer::instance_;
    GridColumnList* list = in != nullptr ? in->gridColumns : nullptr;
    if (list == nullptr) return;
    const bool crosstab = in->presentationStyle == lxStyleCrosstab;
    const TableCell* reference = list->At(0) != nullptr ? CellOf(list->At(0)) : nullptr;
    for (int i = 0; i <= list->LastIndex(); ++i) {
        Span span;
        for (GobDefinition* m : list->entries[size_t(i)].members) {
            const TableCell* cell = CellOf(m);
            if (cell == nullptr || cell->active == 0) continue;
            // In a crosstab only the detail band's values define the range. A header that
            // stretches over several value columns would otherwise widen its own column into its
            // neighbours.
            if (crosstab && (m->band != in->detailBand || !IsValueKind(m->kind & 0xFF))) continue;
            // In the first grid column, a member that shares no width with the column's own object
            // is left out. Touching edges do not overlap: with the reference from 10 to 110, a
            // cell starting at 110 is skipped.
            if (i == 0 && reference != nullptr &&
                (cell->right <= reference->left || cell->left >= reference->right))
                continue;
            // The range grows to take in each accepted cell: layout columns 2 to 4 and 3 to 6
            // together give first 2 and end 6.
            span.first = span.first < 0 ? cell->firstColumn : std::min(span.first, cell->firstColumn);
            span.end = std::max(span.end, cell->endColumn);
        }
        // Pushed even when no cell was accepted, so that the index here stays the grid column's
        // index.
        spans_.push_back(span);
    }
}

void LXHTMLGridRenderer::BeginDocument() {
    // The choice of form is settled before any object is collected, because IncludesObject and
    // CreateRegion both follow enhanced_. Without HTML 4.0 or grid columns, or with headers out of
    // line, the whole report falls back to the table layout.
    if (enhanced_ && (settings_ == nullptr || !settings_->html40 || LXHTMLRenderer::instance_ == nullptr ||
                      LXHTMLRenderer::instance_->gridColumns == nullptr || Misaligned()))
        enhanced_ = false;
    if (!enhanced_) {
        LXHTMLTableRenderer::BeginDocument();
        return;
    }
    // Calls the base of the table layout directly, passing over the table layout's own start,
    // because this form opens a different table below.
    LXHTMLRenderer::BeginDocument();
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    // The order matters: the columns are built from the collected objects, and the header spans
    // read the column numbers of the resulting cells.
    CollectObjectsAtScale();
    BuildColumns();
    BuildHeaderSpans();
    const bool lines = GridLinesShown();
    CellStyle table;
    table.Reset();
    table.backColor = LXHTMLRenderer::instance_->backgroundColor;
    table.transparent = (LXHTMLRenderer::instance_->backgroundColor & kTransparentBit) != 0;
    if (lines) table.collapseBorders = 1;
    const std::u16string id = WebControlMode() ? GetControlObjectName() : std::u16string();
    w->TableBegin(true, &table, lines ? 1 : 0, 0, 0, 0, BodyWidth(), lines ? 0 : 5, id.empty() ? nullptr : id.c_str());
}

LXTextRegion* LXHTMLGridRenderer::CreateRegion(BandDefinition* band) {
    if (!enhanced_) return LXHTMLTableRenderer::CreateRegion(band);
    auto* region = new LXHTMLGridRegion(this, LXHTMLRenderer::instance_, band);
    region->Prepare();
    // Runs after Prepare because it reads the region's slots and their row and column counts.
    region->ComputeColumnSpans();
    return region;
}

// Chooses what stands in for an empty text: a no-break space where the result is shown as text, so
// the cell is not left empty, or the empty text itself where an input control will hold it, since
// a blank would become part of the control's value.
std::u16string LXHTMLGridRenderer::ShownText(GobDefinition* object, const CellStyle& style,
                                            const std::u16string& text) const {
    static const std::u16string kBlank(1, u'\u00A0');
    if (!text.empty()) return text;
    const bool column = (object->kind & 0xFF) == gobColumn;
    const bool outside = column && static_cast<ColumnDefinition*>(object)->tabSequence == colNoTabStop;
    const bool readOnly = style.displayOnly != 0 || outside;
    if (settings_ == nullptr || !settings_->inputForm) return kBlank;
    if (CurrentBrowser()) {
        // On a current browser a read-only column may still be written as a control, so it keeps
        // its empty text unless a link or HTML markup makes it plain text. This matches the
        // editable rule in ChooseColumnControl.
        if (!readOnly || !column) return text;
        auto* c = static_cast<ColumnDefinition*>(object);
        const bool link = c->htmlLink != nullptr && c->htmlLink->link != nullptr;
        const bool markup = c->htmlValueIsHtml != nullptr && EvalAttrLong(LXHTMLRenderer::instance_, c->htmlValueIsHtml) != 0;
        return link || markup ? kBlank : text;
    }
    // On other browsers being read-only is enough to get the blank, with no look at links or
    // markup.
    return readOnly ? kBlank : text;
}
