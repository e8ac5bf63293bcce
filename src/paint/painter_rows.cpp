// The detail band's visit of the painter: the rows from the first visible
// one to the last (n-up reports step by the rows side by side), each with
// the headers of the groups that start above it, the row itself clipped to
// its own rectangle and the trailers below it, page separators where a
// screen page begins, and the summary after the last row.
#include <algorithm>
#include <climits>

#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/units.h"
#include "paint/band_fill.h"
#include "paint/band_regions.h"
#include "paint/edit_style_parts.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_indicator.h"
#include "paint/suppress.h"
#include "paint/tree_decorations.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "styles/label_layout.h"
#include "styles/tree.h"

namespace {

int32_t RowCount(const LXInstance* in) {
    return in->tableData != nullptr ? GetRowCount(in->tableData, bufferPrimary) : 0;
}

RowGeometry* GeometryAt(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    if (t == nullptr || t->primaryBuffer == nullptr || row < 0 || row >= t->primaryBuffer->rowCount) return nullptr;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

int32_t BandPixels(const LXInstance* in, const BandDefinition* band) {
    if (band == nullptr) return 0;
    return UnitsToPixelsY(in, band->autosize != 0 && band->layoutHeight > 0 ? band->layoutHeight : band->height);
}

bool OnScreen(const LXInstance* in) { return !in->Flag2(lxFlag2Printing) && !in->Flag2(lxFlag2PrintPreview); }

bool AnyHeaderSuppressed(const LXInstance* in) {
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next)
        if (g->headerSuppress != 0) return true;
    return false;
}

bool Inside(const GroupDefinition* group, const GroupDefinition* outer) {
    for (const GroupDefinition* g = outer; g != nullptr; g = g->next)
        if (g == group) return true;
    return false;
}

// The height of the group headers repeated above the first row painted on
// a page (every group's header, as tall as the row's layout made them),
// pixels.
int32_t RepeatedHeaderPixels(const LXInstance* in, const GroupBreakRecord* brk) {
    int32_t extent = 0;
    for (GroupDefinition* grp = in->groups; grp != nullptr; grp = grp->next)
        extent += GroupBandPixelHeight(in, grp, brk, false);
    return extent;
}

// Rows the layout left without geometry at the top of the first page
// (data/paging.h) paint nothing while the detail band has no height and
// no group or tree band stands beside them: the loop passes them without
// making their records.
bool PassesUnmadeRows(const LXInstance* in, const LXTree* tree) {
    return PagingOf(in).zeroRowsOnFirstPage && in->groups == nullptr && tree == nullptr &&
           in->tableData->geometrySlot == 0 && RowDetailHeightPixels(const_cast<LXInstance*>(in)) == 0;
}

bool UnmadeRowOf(const LXInstance* in, const ItemSlot* row) { return !RowHasGeometry(row) && RowOwnerOf(row) == in; }

GroupDefinition* InnermostGroup(const LXInstance* in) {
    GroupDefinition* last = in->groups;
    while (last != nullptr && last->next != nullptr) last = last->next;
    return last;
}

}  // namespace

bool LXPainter::HeaderShown(const GroupDefinition* group, const GroupBreakRecord* brk, int32_t row) const {
    if (group->headerSuppress == 0 || row == 0) return true;
    return brk != nullptr && brk->firstBegins != nullptr && Inside(group, brk->firstBegins);
}

int32_t LXPainter::PaneLeft() const {
    if (paint_->pane == 0) return 0;
    return in_->hSplitPosition + GetSystemMetrics(SM_CXFRAME) * 5 / 4 - 1;
}

int32_t LXPainter::PaneRight() const {
    int32_t right = paint_->pane == 0 && in_->hSplitPosition > 0 && !in_->Flag2(lxFlag2Printing)
                        ? in_->hSplitPosition
                        : in_->clientWidth;
    return right;
}

void LXPainter::ClipToRect(const RECT& rc) {
    // The rectangle within the detail band's region of the pane.
    HRGN area = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    if (detailClip_ != nullptr) CombineRgn(area, area, detailClip_, RGN_AND);
    SelectClipRgn(paint_->dc, area);
    if (rowClip_ != nullptr) DeleteObject(rowClip_);
    rowClip_ = area;
    paint_->clip = area;
}

void LXPainter::EndRowClip() {
    SelectClipRgn(paint_->dc, detailClip_);
    paint_->clip = detailClip_;
    if (rowClip_ != nullptr) DeleteObject(rowClip_);
    rowClip_ = nullptr;
}

bool LXPainter::MeetsUpdate(const RECT& rc) const {
    if (paint_->updateRegion == nullptr || in_->Flag3(lxFlag3MetafileCopy)) return true;
    return RectInRegion(paint_->updateRegion, &rc) != 0;
}

void LXPainter::FillRowBand(BandDefinition* band, int32_t row, bool highlight) {
    // The colour expression sees the row being painted.
    TableData* t = in_->tableData;
    int32_t saved = t->currentRow;
    t->currentRow = row;
    FillBandBackground(in_, paint_, band, highlight);
    t->currentRow = saved;
}

int LXPainter::VisitDetailBand(LXBand*) {
    BandDefinition* detail = in_->detailBand;
    TableData* t = in_->tableData;
    int32_t rows = RowCount(in_);
    if (detail == nullptr || t == nullptr) return 1;
    if (rows == 0) {
        PaintEmptySummary();
        return 1;
    }
    int32_t first = std::clamp(t->firstVisibleRow, 0, rows - 1);
    int32_t last = t->lastVisibleRow;
    if (t->firstVisibleRow < 0 || last < 0) {
        // A view whose visible rows were not worked out yet: from its first
        // row down to the window's bottom.
        for (last = first; last + 1 < rows; ++last) {
            RowGeometry* next = GeometryAt(in_, last + 1);
            if (next == nullptr || ObjectYToWindow(in_, detail, next->y, false) > LayoutAreaBottom(in_)) break;
        }
    }
    last = std::clamp(last, first, rows - 1);
    SelectBandClip(detail);
    detailClip_ = paint_->clip;
    const bool screen = OnScreen(in_);
    // The row after the last visible one completes a partly visible row
    // (a view cut into pages shows each page alone).
    const bool scrolling = screen && !PagingOf(in_).screenPages;
    if (last < rows - 1) {
        RowGeometry* gl = GeometryAt(in_, last);
        RowGeometry* gn = GeometryAt(in_, last + 1);
        if (gl != nullptr && gn != nullptr &&
            (gn->segmentPageNumber == gl->segmentPageNumber ||
             (scrolling && gn->y < in_->vScrollPosition + in_->clientHeight)))
            ++last;
    }
    SuppressedValues suppress(in_);
    suppress_ = suppress.Active() && !in_->Flag2(lxFlag2QueryMode) ? &suppress : nullptr;
    LXTree* tree = TreeOf(in_);
    const int32_t across = std::max<int32_t>(RowsAcrossOf(in_), 1);
    const bool hideGray = in_->Flag4(lxFlag4HideGreyLine);
    const bool anySuppress = AnyHeaderSuppressed(in_);
    RowGeometry* g0 = GeometryAt(in_, first);
    int32_t previousPage = g0 != nullptr ? g0->segmentPageNumber : 0;
    bool firstPainted = true;
    const bool passUnmade = PassesUnmadeRows(in_, tree);
    int32_t r = first;
    for (; r <= last; r += across) {
        if (passUnmade && UnmadeRowOf(in_, t->primaryBuffer->rows[r])) {
            // As a record made for it: on page 1, no height, nothing drawn.
            if (suppress_ != nullptr) suppress_->Mark(r, r == first);
            previousPage = 1;
            firstPainted = false;
            continue;
        }
        RowGeometry* g = GeometryAt(in_, r);
        if (g == nullptr) continue;
        if (suppress_ != nullptr) suppress_->Mark(r, r == first);
        auto* brk = static_cast<GroupBreakRecord*>(g->groupBreaks);
        if (brk != nullptr && brk->firstBegins == nullptr && brk->firstEnds == nullptr) brk = nullptr;
        const bool pageChanged = screen && g->segmentPageNumber != previousPage;
        bool separatorPending = false;
        // The first group whose header is painted above the row and the y
        // at which the header block starts.
        GroupDefinition* from = nullptr;
        int32_t headerY = 0;
        if (tree != nullptr && TreeKindIsGroups(in_)) {
            if (brk != nullptr && brk->firstBegins != nullptr && tree->IsNodeVisible(r, brk->firstBegins->level)) {
                from = brk->firstBegins;
                headerY = brk->headerY;
            } else if (pageChanged && tree->IsShownAtLevel(r, tree->GetLevelCount()) && !hideGray) {
                separatorPending = true;
            }
        } else if (firstPainted || pageChanged) {
            if (in_->groups != nullptr && r != 0) {
                from = in_->groups;
                if (anySuppress) {
                    if (pageChanged && screen && !hideGray && (brk == nullptr || brk->firstBegins == nullptr))
                        separatorPending = true;
                    int32_t extent = 0;
                    for (GroupDefinition* grp = in_->groups; grp != nullptr; grp = grp->next)
                        if (HeaderShown(grp, brk, r)) extent += GroupBandPixelHeight(in_, grp, brk, false);
                    headerY = g->y - extent;
                } else {
                    headerY = g->y - RepeatedHeaderPixels(in_, brk);
                }
            } else if (brk != nullptr && brk->firstBegins != nullptr) {
                from = brk->firstBegins;
                headerY = brk->headerY;
            }
        } else if (brk != nullptr && brk->firstBegins != nullptr) {
            from = brk->firstBegins;
            headerY = brk->headerY;
        }
        previousPage = g->segmentPageNumber;
        firstPainted = false;
        if (from != nullptr) PaintGroupHeaders(from, brk, r, headerY, pageChanged && !hideGray);
        PaintDetailRow(r, g, separatorPending, across);
        PaintGroupTrailers(brk, r);
    }
    // The summary once the loop went past the last row.
    if (r + across - 1 >= rows && r - across >= 0) PaintSummary(r - across);
    suppress_ = nullptr;
    EndRowClip();
    if (screen) {
        // The current item's focus frame, within the band.
        ClipToRect(RECT{PaneLeft(), detail->windowTop > 0 ? detail->windowTop - 1 : 0, PaneRight(),
                        detail->windowBottom + 1});
        DrawCurrentItemFocus(in_, paint_);
        EndRowClip();
    }
    if (tree != nullptr) PaintTreeDecorations(in_, paint_, tree, first, last);
    detailClip_ = nullptr;
    paint_->clip = nullptr;
    SelectClipRgn(paint_->dc, paint_->bounds);
    return 1;
}

void LXPainter::PaintGroupHeaders(GroupDefinition* from, GroupBreakRecord* brk, int32_t row, int32_t headerY,
                                  bool separator) {
    BandDefinition* detail = in_->detailBand;
    LXTree* tree = TreeKindIsGroups(in_) ? TreeOf(in_) : nullptr;
    bool firstHeader = true;
    for (GroupDefinition* grp = from; grp != nullptr; grp = grp->next) {
        if (grp->header == nullptr) continue;
        int32_t level = grp->level;  // the tree level (0-based)
        int32_t y = headerY;
        int32_t h = GroupBandPixelHeight(in_, grp, brk, false);
        if (tree != nullptr) {
            // The tree keeps each level's header place; hidden levels take none.
            const TreeLevelNode* node = tree->FindNode(row, level);
            if (node == nullptr || !tree->IsNodeVisible(row, level)) continue;
            y = node->value;
            h = node->height;
        } else if (!HeaderShown(grp, brk, row)) {
            continue;
        }
        int32_t top = ObjectYToWindow(in_, detail, y, true);
        int32_t bottom = ObjectYToWindow(in_, detail, y + h, true) - (tree != nullptr ? 0 : 1);
        RECT cull{PaneLeft(), top - 2, PaneRight(), bottom + 1};
        if (MeetsUpdate(cull)) {
            RECT rc{PaneLeft(), top, PaneRight(), bottom};
            if (separator && firstHeader && rc.top > 0) rc.top -= 2;
            ClipToRect(rc);
            if (grp->header->color != nullptr) {
                const TreeLevelNode* current = tree != nullptr ? tree->CurrentNode() : nullptr;
                FillRowBand(grp->header, row,
                            current != nullptr && current->row == row && current->level == level && OnScreen(in_));
            }
            PaintBandRow(grp->header, detail, row, y);
            if (separator && firstHeader) PageSeparator(top);
        }
        firstHeader = false;
        headerY += h;
    }
    EndRowClip();
}

void LXPainter::PaintDetailRow(int32_t row, RowGeometry* g, bool separatorPending, int32_t across) {
    BandDefinition* detail = in_->detailBand;
    LXTree* tree = TreeOf(in_);
    int32_t top = ObjectYToWindow(in_, detail, g->y, true);
    RECT rc{PaneLeft(), top, PaneRight(), top + g->height};
    if (!MeetsUpdate(rc) || rc.top == rc.bottom) return;
    if (tree != nullptr && tree->RowCount() > row && !tree->IsShownAtLevel(row, tree->GetLevelCount())) return;
    const bool screen = OnScreen(in_);
    const TreeLevelNode* current = tree != nullptr ? tree->CurrentNode() : nullptr;
    selected_ = screen && across == 1 &&
                ((g->flags & rowGeometrySelected) != 0 ||
                 (current != nullptr && current->row == row && current->level == tree->GetLevelCount()));
    if (!in_->Flag3(lxFlag3NestedInstance) && !in_->Flag3(lxFlag3NestedReport) && !in_->Flag2(lxFlag2Printing) &&
        across == 1) {
        // The band's colour fills the row's own strip, not the line above.
        ClipToRect(rc);
        FillRowBand(detail, row, selected_);
    }
    // The row draws within its own rectangle (from one pixel above it).
    ClipToRect(RECT{rc.left, rc.top > 0 ? rc.top - 1 : 0, rc.right, rc.bottom});
    PaintBandRow(detail, detail, row, g->y);
    // The outlines of a block of labels, in print preview.
    if (in_->presentationStyle == lxStyleLabel && in_->root != nullptr &&
        ((in_->Flag2(lxFlag2PrintPreview) && !in_->Flag2(lxFlag2Printing)) || in_->Flag3(lxFlag3MetafileCopy))) {
        const LabelSheetTarget target{paint_->dc, paint_->pane, paint_->updateRegion};
        in_->root->DrawLabelSheet(row, reinterpret_cast<intptr_t>(&target));
        // The sheet selected stock objects of its own and put the old back.
        paint_->pen = nullptr;
        paint_->brush = nullptr;
    }
    selected_ = false;
    if (separatorPending) PageSeparator(top + 2);
    EndRowClip();
    if (row == in_->tableData->currentRow && RowIndicatorWithRow(in_)) DrawRowIndicator(in_, paint_);
}

void LXPainter::PaintGroupTrailers(GroupBreakRecord* brk, int32_t row) {
    if (brk == nullptr || brk->firstEnds == nullptr) return;
    BandDefinition* detail = in_->detailBand;
    LXTree* tree = TreeKindIsGroups(in_) ? TreeOf(in_) : nullptr;
    int32_t y = brk->trailerY;
    for (GroupDefinition* grp = InnermostGroup(in_); grp != nullptr; grp = grp->prev) {
        if (grp->trailer != nullptr && (tree == nullptr || tree->IsNodeVisible(row, grp->level))) {
            int32_t h = GroupBandPixelHeight(in_, grp, brk, true);
            int32_t top = ObjectYToWindow(in_, detail, y, true);
            RECT rc{PaneLeft(), top, PaneRight(), ObjectYToWindow(in_, detail, y + h, true)};
            if (MeetsUpdate(rc) && (tree == nullptr || rc.top != rc.bottom)) {
                if (grp->trailer->color != nullptr) {
                    ClipToRect(rc);
                    FillRowBand(grp->trailer, row, false);
                }
                ClipToRect(RECT{rc.left, top > 0 ? top - 1 : 0, rc.right, rc.bottom});
                PaintBandRow(grp->trailer, detail, row, y);
            }
            y += h;
        }
        if (grp == brk->firstEnds) break;
    }
    EndRowClip();
}

void LXPainter::PaintSummary(int32_t lastRow) {
    BandDefinition* summary = in_->summaryBand;
    if (summary == nullptr || summary->firstGob == nullptr) return;
    RowGeometry* g = GeometryAt(in_, RowCount(in_) - 1);
    if (g == nullptr) return;
    const int32_t summaryY = PagingOf(in_).summaryY;
    int32_t y = summaryY >= 0 ? summaryY : g->y + g->height;
    PaintSummaryAt(y, lastRow);
}

void LXPainter::PaintEmptySummary() {
    // A report without rows still shows its grand totals, at the top of the
    // detail area.
    BandDefinition* summary = in_->summaryBand;
    if (summary == nullptr || summary->firstGob == nullptr) return;
    SelectBandClip(in_->detailBand);
    detailClip_ = paint_->clip;
    PaintSummaryAt(0, 0);
    EndRowClip();
    detailClip_ = nullptr;
    paint_->clip = nullptr;
    SelectClipRgn(paint_->dc, paint_->bounds);
}

void LXPainter::PaintSummaryAt(int32_t y, int32_t row) {
    BandDefinition* summary = in_->summaryBand;
    BandDefinition* detail = in_->detailBand;
    int32_t top = ObjectYToWindow(in_, detail, y, true);
    RECT rc{PaneLeft(), top, PaneRight(), ObjectYToWindow(in_, detail, y + BandPixels(in_, summary), true)};
    if (!MeetsUpdate(rc)) return;
    ClipToRect(RECT{rc.left, top > 0 ? top - 1 : 0, rc.right, rc.bottom + 1});
    if (summary->color != nullptr && !in_->Flag2(lxFlag2Printing)) FillRowBand(summary, row, false);
    PaintBandRow(summary, detail, row, y);
    EndRowClip();
}
