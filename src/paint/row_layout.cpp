#include "paint/row_layout.h"

#include <algorithm>
#include <cstring>

#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "objects/gob.h"
#include "core/instance.h"
#include "core/keyword.h"
#include "core/units.h"
#include "paint/band_height.h"
#include "paint/tree_decorations.h"
#include "platform/shr/pool.h"
#include "styles/tree.h"

namespace {

bool BandHasObjects(const BandDefinition* band) { return band != nullptr && band->firstGob != nullptr; }

// A header, footer or summary band's height in pixels: the height it was
// laid out with when it sizes itself, else its design height.
int32_t LaidOutPixels(const LXInstance* in, const BandDefinition* band) {
    if (band == nullptr) return 0;
    int32_t units = band->autosize != 0 && band->layoutHeight > 0 ? band->layoutHeight : band->height;
    return UnitsToPixelsY(in, units);
}

class RowLayout {
public:
    explicit RowLayout(LXInstance* in) : in_(in), table_(in->tableData) {}

    int32_t Run();

private:
    void Begin();
    int32_t Scale(int32_t v) const { return scale_ == 1.0f ? v : int32_t(float(v) * scale_); }
    // A tree level hidden under a collapsed node takes no room.
    bool HiddenLevel(const GroupDefinition* g, int32_t row) const {
        return treeGroups_ && !tree_->IsNodeVisible(row, g->level);
    }
    int32_t GroupHeaderUnits(GroupDefinition* g, int32_t row) const {
        if (g->header == nullptr || HiddenLevel(g, row)) return 0;
        return g->header->autosize != 0 ? RowBandHeightUnits(in_, g->header, row) : g->header->height;
    }
    int32_t GroupTrailerUnits(GroupDefinition* g, int32_t row) const {
        if (g->trailer == nullptr || HiddenLevel(g, row)) return 0;
        return g->trailer->autosize != 0 ? RowBandHeightUnits(in_, g->trailer, row) : g->trailer->height;
    }
    int32_t PageTopHeaderHeight(int32_t row, const GroupBreakRecord* brk) const;
    void MeasureGroupBands(int32_t row, GroupBreakRecord* brk);
    void MeasureRow(int32_t row, RowGeometry* g);
    void BreakAtGroup(int32_t row, GroupBreakRecord* brk);
    void BreakAtRow(int32_t row);
    void NextPage(int32_t row);
    // A paged report with nested reports in its rows: the children measure
    // where the row starts within its page (the row's position plus its
    // header space) and on which page.
    void NoteMeasuredRow();
    // The summary measured again where it starts (at, within the page):
    // its nested reports run over the pages from there.
    void MeasureSummaryAt(int32_t at);
    // A band measured for the row where it starts (at, within the page), in
    // report units: the nested reports in it run over the pages from there.
    int32_t MeasureBandAt(BandDefinition* band, int32_t row, int32_t at);
    // The headers of the groups that begin at the row measured again where
    // they stand (from the top of the row's header space, after the page
    // break); the header space follows.
    void MeasureGroupHeadersAt(int32_t row, GroupBreakRecord* brk);
    // The trailers of the groups that end at the row measured where they
    // stand below it (at, within the page); their pixels.
    int32_t MeasureGroupTrailersAt(int32_t row, GroupBreakRecord* brk, int32_t at);
    // A group band that holds report objects and sizes itself.
    static bool NestsReports(const BandDefinition* band);
    // When the position passed the page's end (pages kept), the page
    // counter moves over the pages the content ran onto.
    void RunOverPages();
    // Whether the summary, which does not fit below the last row (just
    // placed) and its trailers, fits a page of its own: the row then ends
    // its page.
    bool SummaryOnNextPage(int32_t trailers) const;
    // The tree's nodes of a row: the headers of the groups that start at
    // it and its leaf (inserted the first time), and their places.
    void InsertTreeNodes(int32_t row, const GroupBreakRecord* brk);
    void PlaceTreeHeaders(int32_t row, const GroupBreakRecord* brk);
    PageRecord* AddPage(int32_t firstRow, int32_t counter, int32_t topY);
    void ClosePageTable();
    // Rows of no height with nothing above or below them (no groups, no
    // tree, no nested reports, not the last row) all stand at the top of the
    // first page and move nothing: they are passed in one sweep, and a row
    // without geometry keeps none (a graph's million rows would otherwise
    // each get a record no one reads); the paging state notes where such a
    // row stands for the record made when it is first asked for. The row
    // the general loop goes on from.
    int32_t PassZeroHeightRows(int32_t rows);

    LXInstance* in_;
    TableData* table_;
    LXTree* tree_ = nullptr;
    bool treeGroups_ = false;  // the tree's levels are the group levels
    bool printing_ = false;
    bool paged_ = false;  // pages are kept: printing, preview or screen pages
    bool preview_ = false;
    float scale_ = 1.0f;
    bool breaking_ = false;
    // A nested child laid out inside its parent's pages (see the paging
    // state's nested frame): pages advance by the full page height while
    // rows fit into the page less the footer's room.
    bool framed_ = false;
    int32_t pageAdvance_ = 0;
    int32_t frameTop_ = 0;
    bool entryHasRow_ = false;
    // Newspaper columns of a framed child: each column of a page is a page
    // entry of its own; the next column starts where the page's first did.
    int32_t columns_ = 1;
    int32_t column_ = 0;
    int32_t columnTopY_ = 0;
    int32_t columnTopPos_ = 0;
    int32_t columnMaxY_ = 0;
    // Rows hold nested reports whose children measure per page; with page
    // breaks for nested reports off such a row is not moved to the next
    // page as long as what stands before it fits.
    bool measureNested_ = false;
    // Group headers or trailers that hold report objects and size themselves
    // (measured again where they stand).
    bool nestedHeaders_ = false;
    bool nestedTrailers_ = false;
    bool nestedBreaksOff_ = false;
    bool anySuppress_ = false;
    int32_t pageHeight_ = 0;
    int32_t pos_ = 0;        // position within the current page
    int32_t pageTop_ = 0;    // where rows begin on a page
    int32_t y_ = 0;
    int32_t rowHeight_ = 0;
    int32_t detailDesign_ = 0;
    int32_t headerSpace_ = 0;
    int32_t trailerSpace_ = 0;
    int32_t pageCounter_ = 0;  // pages completed
    int32_t pageInRange_ = 1;
    int doesNotFit_ = 0;
    bool newPage_ = false;
    bool lastRow_ = false;
    // The page table being built (report pool), with its start counters.
    PageRecord* pages_ = nullptr;
    int32_t pageEntries_ = 0;
    int32_t pageStart_ = 0;   // page counter at the start of the open entry
    int32_t resetBase_ = 0;   // pages before the last entry that reset the count
};

void RowLayout::Begin() {
    printing_ = in_->Flag2(lxFlag2Printing);
    preview_ = in_->Flag2(lxFlag2PrintPreview) && !printing_;
    const LXPagingState& paging = PagingOf(in_);
    if (preview_) {
        // Measured in printer pixels, stored in preview pixels.
        in_->SetFlag2(lxFlag2Printing, true);
        in_->SetFlag2(lxFlag2PrintPreview, false);
        scale_ = PreviewRowScale(in_);
    }
    pageHeight_ = printing_ || preview_ ? paging.printablePageHeight : paging.pageHeight;
    paged_ = printing_ || preview_ || paging.screenPages;
    tree_ = TreeOf(in_);
    treeGroups_ = tree_ != nullptr && TreeKindIsGroups(in_);
    detailDesign_ = in_->detailBand != nullptr ? UnitsToPixelsY(in_, in_->detailBand->height) : 0;
    rowHeight_ = detailDesign_;
    bool anyNewPage = false;
    bool allSuppress = in_->groups != nullptr;
    for (GroupDefinition* g = in_->groups; g != nullptr; g = g->next) {
        anyNewPage |= g->newPage != 0;
        anySuppress_ |= g->headerSuppress != 0;
        allSuppress &= g->headerSuppress != 0;
    }
    bool hasGroups = in_->groups != nullptr;
    bool hideGray = in_->Flag4(lxFlag4HideGreyLine);
    breaking_ = pageHeight_ >= 1 &&
                (anyNewPage || paged_ ||
                 (hasGroups && !(hideGray && (allSuppress || in_->tree != nullptr))));
    if (in_->presentationStyle == lxStyleLabel && pageHeight_ > 0 && rowHeight_ > pageHeight_)
        rowHeight_ = pageHeight_;
    pageAdvance_ = pageHeight_;
    if (paging.nestedFramed && (printing_ || preview_) && pageHeight_ > 0) {
        framed_ = paged_ = breaking_ = true;
        frameTop_ = paging.nestedTop;
        pageHeight_ = std::max(pageHeight_ - paging.nestedBottom, frameTop_ + 1);
        pos_ = paging.nestedStart;
        pageTop_ = frameTop_;
        // A child holding report objects prints in one column.
        if (in_->printColumns >= 2 && !in_->Flag3(lxFlag3NestedReport)) columns_ = in_->printColumns;
        columnTopPos_ = pos_;
    }
    measureNested_ = paged_ && (printing_ || preview_) && pageHeight_ > 0 && in_->Flag3(lxFlag3NestedReport);
    nestedBreaksOff_ = measureNested_ && UseNestedReportPageBreaks() == 0;
    for (GroupDefinition* g = in_->groups; g != nullptr && measureNested_ && !treeGroups_; g = g->next) {
        nestedHeaders_ |= NestsReports(g->header);
        nestedTrailers_ |= NestsReports(g->trailer);
    }
    AddPage(0, 0, 0);
    // A nested child's header that is not repeated and runs past its first
    // page: the rows start on the page where it ends.
    while (framed_ && frameTop_ == 0 && pageAdvance_ > 0 && pos_ > pageAdvance_) {
        pages_[pageEntries_ - 1].firstRow = pages_[pageEntries_ - 1].lastRow = -1;
        pos_ -= pageAdvance_;
        ++pageCounter_;
        if (AddPage(0, pageCounter_, y_) == nullptr) break;
    }
}

PageRecord* RowLayout::AddPage(int32_t firstRow, int32_t counter, int32_t topY) {
    if (!paged_) return nullptr;
    auto* grown = static_cast<PageRecord*>(
        pages_ == nullptr ? shPoolAlloc(in_->pool, sizeof(PageRecord) * 16)
                          : ((pageEntries_ & (pageEntries_ - 1)) == 0 && pageEntries_ >= 16
                                 ? shPoolRealloc(in_->pool, pages_, sizeof(PageRecord) * size_t(pageEntries_) * 2)
                                 : pages_));
    if (grown == nullptr) return nullptr;
    pages_ = grown;
    if (pageEntries_ > 0) {
        PageRecord& previous = pages_[pageEntries_ - 1];
        previous.span = counter - pageStart_;
    }
    PageRecord& e = pages_[pageEntries_];
    std::memset(&e, 0, sizeof e);
    e.firstRow = firstRow;
    e.lastRow = firstRow;
    e.span = counter + 1;
    e.printY = topY;
    e.position = pageEntries_;
    e.pagesBefore = counter;
    e.pagesSinceReset = counter - resetBase_;
    pageStart_ = counter;
    ++pageEntries_;
    entryHasRow_ = false;
    return &e;
}

int32_t RowLayout::PageTopHeaderHeight(int32_t row, const GroupBreakRecord* brk) const {
    int32_t units = 0;
    GroupDefinition* starting = brk != nullptr ? brk->firstBegins : nullptr;
    bool fromStart = false;
    for (GroupDefinition* g = in_->groups; g != nullptr; g = g->next) {
        if (g == starting) fromStart = true;
        if (!anySuppress_ || fromStart || g->headerSuppress == 0) units += GroupHeaderUnits(g, row);
    }
    return UnitsToPixelsY(in_, units);
}

void RowLayout::MeasureGroupBands(int32_t row, GroupBreakRecord* brk) {
    int32_t headers = 0, trailers = 0;
    bool starting = false, ending = false;
    for (GroupDefinition* g = in_->groups; g != nullptr; g = g->next) {
        int level = g->level;
        if (g == brk->firstBegins) starting = true;
        if (g == brk->firstEnds) ending = true;
        int32_t h = GroupHeaderUnits(g, row);
        int32_t t = GroupTrailerUnits(g, row);
        if (level >= 0 && level < in_->groupCount) {
            if (brk->layoutFirst != nullptr) brk->layoutFirst[level] = h;
            if (brk->layoutSecond != nullptr) brk->layoutSecond[level] = t;
        }
        if (starting) headers += h;
        if (ending) trailers += t;
    }
    brk->headerTotal = headers;
    if (headerSpace_ == 0) headerSpace_ = UnitsToPixelsY(in_, headers);
    trailerSpace_ += UnitsToPixelsY(in_, trailers);
}

void RowLayout::MeasureRow(int32_t row, RowGeometry* g) {
    doesNotFit_ = 1;
    BandDefinition* detail = in_->detailBand;
    if (detail != nullptr && detail->autosize != 0) {
        int32_t space = pageHeight_ - trailerSpace_ - headerSpace_ - pos_;
        rowHeight_ = RowBandHeight(in_, detail, row, space, &doesNotFit_);
    } else if ((g->flags & rowGeometryExplicitHeight) != 0) {
        rowHeight_ = UnitsToPixelsY(in_, g->explicitHeight);
    } else {
        rowHeight_ = detailDesign_;
    }
}

void RowLayout::InsertTreeNodes(int32_t row, const GroupBreakRecord* brk) {
    // Row 0 starts every group; a later row the groups from its break on.
    const int32_t leaf = tree_->GetLevelCount();
    int32_t from = leaf;
    if (row == 0)
        from = 0;
    else if (brk != nullptr && brk->firstBegins != nullptr)
        from = brk->firstBegins->level;
    for (int32_t level = from; level <= leaf; ++level)
        if (tree_->FindNode(row, level) == nullptr) tree_->InsertNode(row, level, Scale(y_), 0);
}

void RowLayout::PlaceTreeHeaders(int32_t row, const GroupBreakRecord* brk) {
    if (brk->firstBegins == nullptr) return;
    // The headers stack from the break's header y, each as high as the
    // layout measured it (0 when a collapsed node above hides it).
    int32_t y = brk->headerY;
    for (GroupDefinition* g = brk->firstBegins; g != nullptr; g = g->next) {
        TreeLevelNode* node = tree_->FindNode(row, g->level);
        int32_t h = UnitsToPixelsY(in_, GroupHeaderUnits(g, row));
        if (node != nullptr) {
            node->value = y;
            node->height = Scale(h);
        }
        y += Scale(h);
    }
}

void RowLayout::RunOverPages() {
    if (!paged_ || pageAdvance_ <= 0 || pos_ <= pageAdvance_) return;
    pageCounter_ += pos_ / pageAdvance_;
    pos_ %= pageAdvance_;
    if (pos_ == 0) {
        // Content that ends exactly at a page's end stays on that page.
        pos_ = pageAdvance_;
        --pageCounter_;
    }
}

bool RowLayout::SummaryOnNextPage(int32_t trailers) const {
    if (!paged_ || !breaking_ || framed_ || columns_ != 1 || pageHeight_ < 1) return false;
    const int32_t summary = trailerSpace_ - trailers;
    return pos_ + trailerSpace_ > pageHeight_ && pos_ + trailers <= pageHeight_ && summary <= pageHeight_ - frameTop_;
}

// Moves to the top of the next page and opens its page entry. A nested
// child's rows continue below its header repeated there; a page the child
// left before its first row holds none of its rows.
void RowLayout::NextPage(int32_t row) {
    if (framed_ && !entryHasRow_ && pageEntries_ > 0) pages_[pageEntries_ - 1].firstRow = pages_[pageEntries_ - 1].lastRow = -1;
    if (columns_ >= 2) {
        columnMaxY_ = std::max(columnMaxY_, y_);
        if (column_ < columns_ - 1) {
            // The next column of the same page.
            ++column_;
            y_ = columnTopY_;
            pos_ = pageTop_ = columnTopPos_;
        } else {
            y_ = columnTopY_ + pageAdvance_ - columnTopPos_ + frameTop_;
            column_ = 0;
            pos_ = pageTop_ = columnTopPos_ = frameTop_;
            columnTopY_ = columnMaxY_ = y_;
        }
    } else {
        y_ += pageAdvance_ - pos_ + frameTop_;
        pos_ = pageTop_ = frameTop_;
    }
    if (AddPage(row, pageCounter_ + 1, y_) != nullptr) pages_[pageEntries_ - 1].pageBreak = 1;
    ++pageCounter_;
    newPage_ = true;
}

void RowLayout::NoteMeasuredRow() {
    LXPagingState* paging = EnsurePagingState(in_);
    if (paging == nullptr) return;
    paging->measuringRow = true;
    paging->measureRowPos = pos_ + headerSpace_;
    paging->measureRowPage = pageCounter_;
}

void RowLayout::MeasureSummaryAt(int32_t at) {
    LXPagingState* paging = EnsurePagingState(in_);
    BandDefinition* summary = in_->summaryBand;
    if (paging == nullptr || summary == nullptr || summary->autosize == 0) return;
    paging->measuringRow = true;
    paging->measureRowPos = at;
    paging->measureRowPage = pageCounter_;
    paging->measureBand = summary;
    summary->layoutHeight = BandHeightUnits(in_, summary);
    paging->measureBand = nullptr;
}

bool RowLayout::NestsReports(const BandDefinition* band) {
    if (band == nullptr || band->autosize == 0) return false;
    for (const GobDefinition* g = band->firstGob; g != nullptr; g = g->next)
        if (g->kind == gobReport) return true;
    return false;
}

int32_t RowLayout::MeasureBandAt(BandDefinition* band, int32_t row, int32_t at) {
    LXPagingState* paging = EnsurePagingState(in_);
    if (paging == nullptr) return RowBandHeightUnits(in_, band, row);
    paging->measuringRow = true;
    paging->measureRowPos = at;
    paging->measureRowPage = pageCounter_;
    paging->measureBand = band;
    int32_t units = RowBandHeightUnits(in_, band, row);
    paging->measureBand = nullptr;
    return units;
}

void RowLayout::MeasureGroupHeadersAt(int32_t row, GroupBreakRecord* brk) {
    // The headers stand from the header space's top: every group's at a
    // page's top (those not suppressed), else those that begin here.
    const bool pageTop = pos_ <= pageTop_;
    GroupDefinition* starting = brk->firstBegins;
    bool fromStart = false;
    int32_t at = 0;
    for (GroupDefinition* g = in_->groups; g != nullptr; g = g->next) {
        if (g == starting) fromStart = true;
        bool shown = pageTop ? (!anySuppress_ || fromStart || g->headerSuppress == 0) : fromStart;
        if (!shown || g->header == nullptr || HiddenLevel(g, row)) continue;
        int32_t units = NestsReports(g->header) ? MeasureBandAt(g->header, row, pos_ + at) : GroupHeaderUnits(g, row);
        int level = g->level;
        if (level >= 0 && level < in_->groupCount && brk->layoutFirst != nullptr) brk->layoutFirst[level] = units;
        at += UnitsToPixelsY(in_, units);
    }
    headerSpace_ = at;
}

int32_t RowLayout::MeasureGroupTrailersAt(int32_t row, GroupBreakRecord* brk, int32_t at) {
    // Innermost first, down to the outermost group that ends here.
    int32_t height = 0;
    GroupDefinition* inner = in_->groups;
    while (inner != nullptr && inner->next != nullptr) inner = inner->next;
    for (GroupDefinition* g = inner; g != nullptr; g = g->prev) {
        if (g->trailer != nullptr && !HiddenLevel(g, row)) {
            int32_t units =
                NestsReports(g->trailer) ? MeasureBandAt(g->trailer, row, at + height) : GroupTrailerUnits(g, row);
            int level = g->level;
            if (level >= 0 && level < in_->groupCount && brk->layoutSecond != nullptr) brk->layoutSecond[level] = units;
            height += UnitsToPixelsY(in_, units);
        }
        if (g == brk->firstEnds) break;
    }
    return height;
}

void RowLayout::BreakAtGroup(int32_t row, GroupBreakRecord* brk) {
    GroupDefinition* starting = brk->firstBegins;
    bool newPageGroup = starting != nullptr && starting->newPage != 0;
    int32_t needed = trailerSpace_ + pos_ + headerSpace_ + rowHeight_;
    bool keep = nestedBreaksOff_ && needed - rowHeight_ <= pageHeight_;
    if (pos_ <= pageTop_ || !breaking_ || (!newPageGroup && (needed <= pageHeight_ || keep))) {
        brk->headerY = Scale(y_);
        if (pos_ == 0 && breaking_ && newPageGroup) {
            if (pageEntries_ > 0) pages_[pageEntries_ - 1].reset = 1;
            pageInRange_ = 1;
        }
        return;
    }
    NextPage(row);
    brk->headerY = Scale(y_);
    if (starting != nullptr && starting->resetPageCount != 0) {
        pageInRange_ = 1;
        if (pageEntries_ > 0) {
            pages_[pageEntries_ - 1].reset = 1;
            pages_[pageEntries_ - 1].pagesSinceReset = 0;
            resetBase_ = pages_[pageEntries_ - 1].pagesBefore;
        }
    } else {
        ++pageInRange_;
    }
    if (!treeGroups_) headerSpace_ = PageTopHeaderHeight(row, brk);
}

void RowLayout::BreakAtRow(int32_t row) {
    int32_t needed = trailerSpace_ + pos_ + rowHeight_;
    if (pos_ <= pageTop_ || needed <= pageHeight_ || pageHeight_ < 1) return;
    if (nestedBreaksOff_ && needed - rowHeight_ <= pageHeight_) return;
    if (breaking_) {
        NextPage(row);
    } else {
        // Only the position within the page restarts: the row is not moved.
        pos_ = pageTop_ = 0;
    }
    ++pageInRange_;
    if (in_->tree == nullptr) headerSpace_ = PageTopHeaderHeight(row, nullptr);
}

void RowLayout::ClosePageTable() {
    LXPagingState* paging = EnsurePagingState(in_);
    if (paging == nullptr) return;
    if (pageEntries_ > 0) {
        PageRecord& last = pages_[pageEntries_ - 1];
        last.span = pageCounter_ - pageStart_ + 1;
        if (last.reset != 0) last.pagesSinceReset = 0;
    }
    if (paging->pages != nullptr) shPoolFree(in_->pool, paging->pages);
    paging->pages = pages_;
    paging->pageCount = pages_ != nullptr ? pageEntries_ : 0;
    pages_ = nullptr;
}

int32_t RowLayout::PassZeroHeightRows(int32_t rows) {
    if (rows < 2 || table_->geometrySlot != 0 || tree_ != nullptr || in_->groups != nullptr || detailDesign_ != 0 ||
        !HasFixedRowHeight(in_) || measureNested_ || framed_ || columns_ != 1 || y_ != 0 || pos_ != 0 ||
        pageInRange_ != 1 || pageCounter_ != 0)
        return 0;
    LXPagingState* paging = EnsurePagingState(in_);
    if (paging == nullptr) return 0;
    paging->zeroRowsOnFirstPage = true;
    ItemSlot** list = table_->primaryBuffer->rows;
    int32_t r = 0;
    for (; r < rows - 1; ++r) {
        ItemSlot* row = list[r];
        RowHeader* header = RowHeaderOf(row);
        if (header->geometryCount <= 0 && RowOwnerOf(row) == in_) {
            header->pendingY = 0;
        } else {
            RowGeometry* g = RowGeometryOf(row, 0);
            if (g == nullptr) continue;
            if ((g->flags & rowGeometryExplicitHeight) != 0) break;  // a height of its own
            g->flags &= uint16_t(~rowGeometryStartsPageCount);
            g->y = 0;
            g->height = 0;
            g->pageNumber = 1;
            g->segmentPageNumber = 1;
        }
        if (pageEntries_ > 0) pages_[pageEntries_ - 1].lastRow = r;
        entryHasRow_ = true;
    }
    return r;
}

int32_t RowLayout::Run() {
    LXDataBuffer* primary = table_->primaryBuffer;
    int32_t rows = primary != nullptr ? primary->rowCount : 0;
    Begin();
    int32_t perDetail = in_->rowsPerDetail;
    BandDefinition* summary = in_->summaryBand;
    int32_t summaryY = -1;
    if (tree_ != nullptr && tree_->RowCount() != rows) tree_->Clear();
    for (int32_t r = PassZeroHeightRows(rows); r < rows; ++r) {
        lastRow_ = r == rows - 1;
        RowGeometry* g = RowGeometryOf(primary->rows[r], table_->geometrySlot);
        if (g == nullptr) continue;
        auto* brk = static_cast<GroupBreakRecord*>(g->groupBreaks);
        if (brk != nullptr && brk->firstBegins == nullptr && brk->firstEnds == nullptr) brk = nullptr;
        g->y = Scale(y_);
        g->flags &= uint16_t(~rowGeometryStartsPageCount);
        if (tree_ != nullptr) {
            rowHeight_ = detailDesign_;
            InsertTreeNodes(r, brk);
        }
        headerSpace_ = pos_ <= pageTop_ && in_->groups != nullptr && !treeGroups_ ? PageTopHeaderHeight(r, brk) : 0;
        trailerSpace_ = lastRow_ && BandHasObjects(summary) ? LaidOutPixels(in_, summary) : 0;
        if (brk != nullptr) MeasureGroupBands(r, brk);
        if (measureNested_) NoteMeasuredRow();
        MeasureRow(r, g);
        if (brk != nullptr)
            BreakAtGroup(r, brk);
        else
            BreakAtRow(r);
        bool measureAgain = newPage_;
        if (nestedHeaders_ && brk != nullptr && brk->firstBegins != nullptr) {
            // The group headers' reports run over the pages from where
            // the headers now stand; the row comes below them.
            int32_t before = headerSpace_;
            MeasureGroupHeadersAt(r, brk);
            measureAgain |= headerSpace_ != before;
        }
        if (measureAgain && measureNested_) {
            // The row moved (to a new page, or below taller headers): its
            // children measure there.
            NoteMeasuredRow();
            MeasureRow(r, g);
        }
        if (brk != nullptr && brk->firstBegins != nullptr && brk->firstBegins->resetPageCount != 0 &&
            pageInRange_ == 1)
            g->flags |= rowGeometryStartsPageCount;
        if (treeGroups_ && brk != nullptr) PlaceTreeHeaders(r, brk);
        if (headerSpace_ > 0) {
            y_ += headerSpace_;
            pos_ += headerSpace_;
        }
        if (!newPage_ && pageEntries_ > 0) pages_[pageEntries_ - 1].lastRow = r;
        entryHasRow_ = true;
        newPage_ = false;
        g->y = Scale(y_);
        if (tree_ != nullptr) {
            // A leaf under a collapsed node is not shown and takes no room.
            int32_t leaf = tree_->GetLevelCount();
            if (!tree_->IsShownAtLevel(r, leaf)) rowHeight_ = 0;
            if (TreeLevelNode* node = tree_->FindNode(r, leaf)) {
                node->value = Scale(y_);
                node->height = Scale(rowHeight_);
            }
        }
        g->height = Scale(rowHeight_);
        g->pageNumber = pageInRange_;
        g->segmentPageNumber = pageCounter_ + 1;
        int32_t advance = rowHeight_;
        if (perDetail >= 2 && (r + 1) % perDetail != 0 && brk == nullptr && !lastRow_) advance = 0;
        y_ += advance;
        pos_ += advance;
        RunOverPages();  // a row taller than the page
        if (nestedTrailers_ && brk != nullptr && brk->firstEnds != nullptr) {
            // The trailers' reports run over the pages from below the row.
            int32_t summaryPart = lastRow_ && BandHasObjects(summary) ? LaidOutPixels(in_, summary) : 0;
            trailerSpace_ = MeasureGroupTrailersAt(r, brk, pos_) + summaryPart;
        }
        int32_t trailersOnly = trailerSpace_ - (lastRow_ && BandHasObjects(summary) ? LaidOutPixels(in_, summary) : 0);
        if (brk != nullptr) brk->trailerY = Scale(y_);
        if (lastRow_ && BandHasObjects(summary) && SummaryOnNextPage(trailersOnly)) {
            // The last row stands alone at the top of its page and the
            // summary does not fit below it (and its trailers): the summary
            // begins the next page.
            y_ += trailersOnly;
            pos_ += trailersOnly;
            trailerSpace_ -= trailersOnly;
            trailersOnly = 0;
            NextPage(r);
        }
        if (lastRow_ && BandHasObjects(summary)) {
            summaryY = Scale(y_ + trailersOnly);
            if (measureNested_) {
                MeasureSummaryAt(pos_ + trailersOnly);
                trailerSpace_ = trailersOnly + LaidOutPixels(in_, summary);
            }
        }
        if (brk != nullptr || lastRow_) {
            y_ += trailerSpace_;
            pos_ += trailerSpace_;
            RunOverPages();  // trailers or a summary taller than the rest of the page
        }
    }
    if (columns_ >= 2 && columnMaxY_ > y_) {
        // The page's longest column ends the child.
        pos_ += columnMaxY_ - y_;
        y_ = columnMaxY_;
    }
    if (framed_ && EnsurePagingState(in_)->nestedFillLast) {
        // The footer stands at the bottom of the last page (the parent's
        // band keeps its gap below the object).
        int32_t end = pageHeight_ - EnsurePagingState(in_)->nestedFillGap;
        if (pos_ < end) {
            y_ += end - pos_;
            pos_ = end;
        }
    }
    if (measureNested_) EnsurePagingState(in_)->measuringRow = false;
    if (preview_) {
        in_->SetFlag2(lxFlag2Printing, false);
        in_->SetFlag2(lxFlag2PrintPreview, true);
    }
    ClosePageTable();
    int32_t total = Scale(y_);
    if (LXPagingState* paging = EnsurePagingState(in_)) {
        paging->totalHeight = total;
        paging->summaryY = summaryY;
    }
    return total;
}

}  // namespace

bool HasFixedRowHeight(const LXInstance* instance) {
    return instance != nullptr && !instance->Flag3(lxFlag3ExplicitRowHeights) &&
           (instance->detailBand == nullptr || instance->detailBand->autosize == 0);
}

int32_t ComputeRowLayout(LXInstance* instance, bool recompute) {
    if (instance == nullptr || instance->tableData == nullptr) return 0;
    if (!instance->Flag2(lxFlag2Printing)) {
        if (instance->Flag2(lxFlag2RedrawOff)) {
            instance->SetFlag2(lxFlag2PagesOutOfDate, true);
            return 0;
        }
        instance->SetFlag2(lxFlag2PagesOutOfDate, false);
    }
    if (recompute) {
        for (BandDefinition* b = instance->headerBands; b != nullptr; b = b->next)
            if (b->autosize != 0) b->layoutHeight = BandHeightUnits(instance, b);
        for (BandDefinition* b : {instance->summaryBand, instance->footerBand})
            if (b != nullptr && b->autosize != 0) b->layoutHeight = BandHeightUnits(instance, b);
    }
    // Rows passed without their geometry by an earlier layout get it from
    // this one.
    if (LXPagingState* paging = instance->paging) paging->zeroRowsOnFirstPage = false;
    LXDataBuffer* primary = instance->tableData->primaryBuffer;
    if (primary == nullptr || primary->rowCount == 0) {
        if (LXPagingState* paging = instance->paging) {
            if (paging->pages != nullptr) shPoolFree(instance->pool, paging->pages);
            paging->pages = nullptr;
            paging->pageCount = 0;
            paging->totalHeight = 0;
        }
        return 0;
    }
    RowLayout layout(instance);
    return layout.Run();
}
