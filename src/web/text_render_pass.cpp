// The render pass of the text renderers: the opening bands, one step per
// detail row with its group headers and trailers, the closing bands.
#include "web/text_render_pass.h"

#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "web/text_renderer.h"

namespace {

// Drives a text renderer through a report in a fixed order: attach, begin the document, a
// bracketed step for the opening bands, one per detail row, one for the closing bands, then the
// end that fills the caller's buffer. TextRenderPass::Run does this in a single loop and handles
// groups; TextRenderSteps spreads it over calls and opens itself at the first. Both move the
// table's currentRow along with the row being written and put the old value back when done.
bool HasObjects(const BandDefinition* band) { return band != nullptr && band->firstGob != nullptr; }

// A group band is rendered when it is higher than one unit and has objects.
bool GroupBandShown(const BandDefinition* band) { return HasObjects(band) && band->height > 1; }

// Position in the pass's vector is the nesting level, outermost first. The pass owns both regions,
// and either may be null.
struct GroupRegions {
    GroupDefinition* group;
    LXTextRegion* header;
    LXTextRegion* trailer;
};

// Restores currentRow on scope exit, so leaving Run by an exception also leaves the table at its
// old row. Without a table it does nothing.
class RenderRowScope {
public:
    explicit RenderRowScope(LXInstance* instance) : table_(instance->tableData) {
        if (table_ != nullptr) saved_ = table_->currentRow;
    }
    ~RenderRowScope() {
        if (table_ != nullptr) table_->currentRow = saved_;
    }
    RenderRowScope(const RenderRowScope&) = delete;
    RenderRowScope& operator=(const RenderRowScope&) = delete;
    void Set(int32_t row) {
        if (table_ != nullptr) table_->currentRow = row;
    }

private:
    TableData* table_;
    int32_t saved_ = 0;
};

}  // namespace

void TextRenderPass::Run(shTextBuffer* out, int closingHeaderCell) {
    LXTextRenderer* r = renderer_;
    LXInstance* inst = instance_;
    if (r == nullptr || inst == nullptr) return;
    RenderRowScope renderRow(inst);
    r->Attach(inst);
    int32_t first = 0, end = 0, step = 1;
    r->GetRowRange(&first, &end, &step);
    // A step below one would never end the loop.
    if (step < 1) step = 1;
    r->BeginDocument();

    renderRow.Set(first);
    r->BeginRow(first, 1);
    if (r->RendersBackground() && HasObjects(inst->backgroundBand)) r->RenderBand(inst->backgroundBand, first, 1);
    for (BandDefinition* header = inst->headerBands; header != nullptr; header = header->next)
        r->RenderBand(header, first, 1);
    r->EndRow(first, 1);

    // The regions of the pass: the detail's and each group's pair. They are
    // kept here rather than in the group definitions, which the pass leaves
    // untouched.
    LXTextRegion* detail = r->CreateRegion(inst->detailBand);
    std::vector<GroupRegions> groups;
    for (GroupDefinition* g = inst->groups; g != nullptr; g = g->next) {
        LXTextRegion* header = r->CreateRegion(g->header);
        LXTextRegion* trailer = r->CreateRegion(g->trailer);
        groups.push_back({g, header, trailer});
    }
    // Gives -1 for null or an unlisted group, which the loops below take as no break.
    auto indexOf = [&groups](const GroupDefinition* g) {
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].group == g) return int(i);
        return -1;
    };
    const bool pageBreaks = !inst->Flag4(lxFlag4WebRendering);

    int32_t row = first;
    for (; row < end; row += step) {
        renderRow.Set(row);
        r->BeginRow(row, 0);
        r->BeginDetailRow();
        GroupBreakRecord* brk = RowGroupBreaks(inst, row);
        // Every group opens on the first step; later, from the first that breaks.
        int from = row == first ? 0 : (brk != nullptr ? indexOf(brk->firstBegins) : -1);
        // A break at one level reopens every level inside it: with three groups and the second
        // breaking, from is 1 and headers 1 and 2 are written.
        for (int i = from; i >= 0 && i < int(groups.size()); ++i)
            if (groups[i].header != nullptr && GroupBandShown(groups[i].group->header))
                groups[i].header->Render(row, 0, kNoEndRow);
        if (detail != nullptr) detail->Render(row, 0, end);
        int outer = brk != nullptr ? indexOf(brk->firstEnds) : -1;
        if (outer >= 0) {
            // Trailers close from the innermost outwards, the reverse of the headers: with three
            // groups and outer 0 the order is 2, 1, 0.
            for (int i = int(groups.size()) - 1; i >= outer; --i)
                if (groups[i].trailer != nullptr && GroupBandShown(groups[i].group->trailer))
                    groups[i].trailer->Render(row, 0, kNoEndRow);
            // Only the outermost ended group decides on the page break, and none is written at row
            // end - 1.
            if (groups[outer].group->newPage != 0 && pageBreaks && row < end - 1)
                r->RenderBand(inst->detailBand, kPageBreakRow, 0);
        }
        r->EndRow(row, 0);
    }

    // The loop leaves row one step past the last one rendered: from 0 to 10 by 3 it renders 0, 3,
    // 6 and 9, stops at 12, and last is 9. An empty range from 0 by 1 gives -1.
    const int32_t last = row - step;
    r->BeginRow(last, 1);
    const int32_t rowCount = inst->tableData != nullptr ? GetRowCount(inst->tableData, bufferPrimary) : 0;
    // The summary belongs to the end of the data, not of the range: rows 0 to 10 of 25 leave it
    // out, rows 20 to 25 write it.
    if (row >= rowCount && rowCount > 0 && HasObjects(inst->summaryBand))
        r->RenderBand(inst->summaryBand, last, closingHeaderCell);
    if (HasObjects(inst->footerBand)) r->RenderBand(inst->footerBand, last, closingHeaderCell);
    if (r->RendersForeground() && HasObjects(inst->foregroundBand)) r->RenderBand(inst->foregroundBand, first, 1);
    r->EndRow(last, 1);
    r->EndDocument(out);

    delete detail;
    for (GroupRegions& g : groups) {
        delete g.header;
        delete g.trailer;
    }
}

// Saves the old row only on the first call; saving again later would make the destructor restore a
// row of the pass itself.
void TextRenderSteps::SetRow(int32_t row) {
    TableData* table = instance_->tableData;
    if (table == nullptr) return;
    if (!savedRow_) {
        saved_ = table->currentRow;
        savedRow_ = true;
    }
    table->currentRow = row;
}

TextRenderSteps::~TextRenderSteps() {
    delete detail_;
    if (savedRow_ && instance_->tableData != nullptr) instance_->tableData->currentRow = saved_;
}

void TextRenderSteps::Open(int32_t first) {
    LXTextRenderer* r = renderer_;
    LXInstance* inst = instance_;
    opened_ = true;
    r->Attach(inst);
    r->BeginDocument();
    SetRow(first);
    r->BeginRow(first, 1);
    if (r->RendersBackground() && HasObjects(inst->backgroundBand)) r->RenderBand(inst->backgroundBand, first, 1);
    for (BandDefinition* header = inst->headerBands; header != nullptr; header = header->next)
        r->RenderBand(header, first, 1);
    r->EndRow(first, 1);
    detail_ = r->CreateRegion(inst->detailBand);
}

void TextRenderSteps::Row(int32_t row) {
    if (!opened_) Open(row);
    LXTextRenderer* r = renderer_;
    SetRow(row);
    r->BeginRow(row, 0);
    r->BeginDetailRow();
    // Each row is given as the end of its own range, since later rows are not known yet.
    if (detail_ != nullptr) detail_->Render(row, 0, row + 1);
    r->EndRow(row, 0);
}

// Still writes a whole document when no row came: Open(0) supplies the opening bands, the summary
// is left out, and the footer is rendered for row -1 while currentRow stays 0.
void TextRenderSteps::Finish(int32_t last, shTextBuffer* out, int closingHeaderCell) {
    LXTextRenderer* r = renderer_;
    LXInstance* inst = instance_;
    if (!opened_) Open(0);
    if (last >= 0) SetRow(last);
    r->BeginRow(last, 1);
    if (last >= 0 && HasObjects(inst->summaryBand)) r->RenderBand(inst->summaryBand, last, closingHeaderCell);
    if (HasObjects(inst->footerBand)) r->RenderBand(inst->footerBand, last, closingHeaderCell);
    if (r->RendersForeground() && HasObjects(inst->foregroundBand)) r->RenderBand(inst->foregroundBand, 0, 1);
    r->EndRow(last, 1);
    r->EndDocument(out);
}
