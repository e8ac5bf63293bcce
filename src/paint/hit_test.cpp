/*
 * Finds what lies under a window point, and which grid columns a rectangle of the detail area
 * touches. A point is first placed by its height: the header bands are tried, then the footer,
 * then DetailArea searches the visible rows with their group headers, trailers and the summary.
 * That step yields a band, a row and a y offset; the band's objects are then tested at that
 * offset, after the foreground band's and before the background band's. The row must be known
 * before the objects are tested, because their visibility and places may depend on it. Row places
 * are read from the geometry records attached to the primary buffer's rows.
 */
#include "paint/hit_test.h"

#include <algorithm>
#include <cstdlib>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/eval_row_scope.h"
#include "data/group_compute.h"
#include "data/paging.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "objects/line.h"
#include "paint/band_regions.h"
#include "paint/report_geometry.h"
#include "paint/tree_decorations.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "styles/grid_columns.h"
#include "styles/grid_interaction.h"
#include "styles/tree.h"

namespace {

// Rectangle edges are clamped to this distance either side of 0, and a point below it never has an
// auto-size height measured for it.
constexpr int32_t kWindowLimit = 32767;
// In pixels, for both distances in LineHit. The box test there has its own 8 and 4, so a larger
// tolerance alone does not widen the box around a thin line.
constexpr int32_t kLineTolerance = 8;

// One lookup for the whole process, not one per instance. While it is null, nested reports of
// automatic height are never hit.
NestedChildHeightLookup gNestedChildHeight = nullptr;

int32_t RowCount(const LXInstance* in) {
    return in->tableData != nullptr ? GetRowCount(in->tableData, bufferPrimary) : 0;
}

// Answers null for a row out of range, so a caller may pass the row count less one even when there
// are no rows.
RowGeometry* GeometryAt(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    if (t == nullptr || t->primaryBuffer == nullptr || row < 0 || row >= t->primaryBuffer->rowCount) return nullptr;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

// The list runs from the outermost group inwards, so its tail is where a walk over trailers
// starts, going back through prev.
GroupDefinition* InnermostGroup(const LXInstance* in) {
    GroupDefinition* last = in->groups;
    while (last != nullptr && last->next != nullptr) last = last->next;
    return last;
}

// True also when both are the same group. A break of an outer group breaks the groups within it,
// so one firstBegins pointer is enough to tell which headers begin.
bool Inside(const GroupDefinition* group, const GroupDefinition* outer) {
    for (const GroupDefinition* g = outer; g != nullptr; g = g->next)
        if (g == group) return true;
    return false;
}

// A header shows above a row unless it is suppressed and its group does
// not break there.
bool HeaderShown(const GroupDefinition* group, const GroupBreakRecord* brk, int32_t row) {
    // Row 0 shows its headers even when they are suppressed. For groups A, B, C from the outside
    // in, all suppressed, a break at row 5 with firstBegins B shows the headers of B and C but not
    // A's.
    if (group->headerSuppress == 0 || row == 0) return true;
    return brk != nullptr && brk->firstBegins != nullptr && Inside(group, brk->firstBegins);
}

// A record in which no group begins or ends counts as no record. A caller must still test
// firstBegins or firstEnds, since one of them may be null.
GroupBreakRecord* BreaksOf(RowGeometry* g) {
    auto* brk = g != nullptr ? static_cast<GroupBreakRecord*>(g->groupBreaks) : nullptr;
    if (brk != nullptr && brk->firstBegins == nullptr && brk->firstEnds == nullptr) return nullptr;
    return brk;
}

// One band occurrence of the detail area: its band, row and y within the
// detail area (pixels), and its height.
struct Occurrence {
    BandDefinition* band = nullptr;
    // Stays -1 when the report has no rows.
    int32_t row = -1;
    int32_t y = 0;
    int32_t height = 0;
};

// Searches the detail area for one window point. Places are kept as detail-area pixels and turned
// into window pixels just for the comparison, so scrolling does not enter the sums of heights.
class DetailArea {
public:
    // Members are initialised in the order of their declaration and groupTree_ reads tree_, so
    // tree_ has to stay declared before it.
    explicit DetailArea(LXInstance* in) : in_(in), tree_(TreeOf(in)), groupTree_(tree_ != nullptr && TreeKindIsGroups(in)) {}

    // Group headers, trailers and the summary are also converted through the detail band, because
    // their y values count from the same origin as the rows'.
    int32_t Window(int32_t y) const { return ObjectYToWindow(in_, in_->detailBand, y, false); }

    // The height a row shows with: 0 for a row the tree hides.
    int32_t ShownHeight(int32_t row, const RowGeometry* g) const {
        // Rows beyond the tree's own row count are not judged by the tree and keep their stored
        // height.
        if (tree_ != nullptr && tree_->RowCount() > row && !tree_->IsShownAtLevel(row, tree_->GetLevelCount())) return 0;
        return g->height;
    }

    // The headers painted above a row from group `from` on, the first
    // starting at headerY: the first whose bottom reaches the window y.
    bool HeaderAt(int32_t row, GroupDefinition* from, const GroupBreakRecord* brk, int32_t headerY, int32_t y,
                  Occurrence* out) const {
        // Each band takes its top pixel but not its bottom one, so neighbours never both match.
        // With headerY 100 and heights 20 and 30 the headers cover 100 to 119 and 120 to 149, and
        // y 125 finds the second.
        for (GroupDefinition* grp = from; grp != nullptr; grp = grp->next) {
            if (grp->header == nullptr) continue;
            int32_t top = headerY;
            int32_t h = GroupBandPixelHeight(in_, grp, brk, false);
            if (groupTree_) {
                // The tree keeps each level's header place; a hidden level
                // ends the walk.
                const TreeLevelNode* node = tree_->FindNode(row, grp->level);
                if (node == nullptr || !tree_->IsNodeVisible(row, grp->level)) return false;
                // The node's place replaces the running headerY, so in a group tree the headerY
                // argument has no effect.
                top = node->value;
                h = node->height;
            } else if (!HeaderShown(grp, brk, row)) {
                continue;
            }
            if (y >= Window(top) && y < Window(top + h)) {
                *out = Occurrence{grp->header, row, top, h};
                return true;
            }
            // Not reached for a header that is not shown, so such a header takes no space and the
            // next one moves up.
            headerY = top + h;
        }
        return false;
    }

    // The trailers painted below a row, innermost first.
    bool TrailerAt(int32_t row, const GroupBreakRecord* brk, int32_t y, Occurrence* out) const {
        if (brk == nullptr || brk->firstEnds == nullptr) return false;
        int32_t top = brk->trailerY;
        for (GroupDefinition* grp = InnermostGroup(in_); grp != nullptr; grp = grp->prev) {
            // A trailer hidden by the tree adds no height, so the outer trailers close up to the
            // row.
            if (grp->trailer != nullptr && (!groupTree_ || tree_->IsNodeVisible(row, grp->level))) {
                int32_t h = GroupBandPixelHeight(in_, grp, brk, true);
                if (y >= Window(top) && y < Window(top + h)) {
                    *out = Occurrence{grp->trailer, row, top, h};
                    return true;
                }
                top += h;
            }
            // Tested after the trailer, so the outermost ending group's own trailer is included,
            // and outside the trailer check, so a group without a trailer still ends the walk.
            if (grp == brk->firstEnds) break;
        }
        return false;
    }

    // The group headers that the painter repeats above the first row it
    // paints (and above the first row of a new page): every group's header
    // from the row's y up, or the row's own breaks.
    bool FirstRowHeaderAt(int32_t row, int32_t y, Occurrence* out) const {
        RowGeometry* g = GeometryAt(in_, row);
        if (g == nullptr || in_->groups == nullptr) return false;
        GroupBreakRecord* brk = BreaksOf(g);
        if (groupTree_) {
            // The 0 is a filler: HeaderAt takes the places from the tree nodes here.
            return brk != nullptr && brk->firstBegins != nullptr && HeaderAt(row, brk->firstBegins, brk, 0, y, out);
        }
        if (row != 0) {
            int32_t extent = 0;
            // Sums the headers that HeaderAt will show, so that the stack ends exactly at the
            // row's top. With the row at y 200 and headers of 20 and 30 it starts at 150. Both
            // places must use the same HeaderShown test, or the headers shift.
            for (GroupDefinition* grp = in_->groups; grp != nullptr; grp = grp->next)
                if (HeaderShown(grp, brk, row)) extent += GroupBandPixelHeight(in_, grp, brk, false);
            return HeaderAt(row, in_->groups, brk, g->y - extent, y, out);
        }
        return brk != nullptr && brk->firstBegins != nullptr && HeaderAt(row, brk->firstBegins, brk, brk->headerY, y, out);
    }

    bool SummaryAt(int32_t lastRow, int32_t y, Occurrence* out) const {
        BandDefinition* summary = in_->summaryBand;
        // The place comes from the report's last row; lastRow is merely the row reported in the
        // result.
        RowGeometry* g = GeometryAt(in_, RowCount(in_) - 1);
        if (summary == nullptr || g == nullptr) return false;
        int32_t summaryY = PagingOf(in_).summaryY;
        // A negative summaryY means that no place is stored, and the summary then goes directly
        // under the last row.
        int32_t top = summaryY >= 0 ? summaryY : g->y + g->height;
        int32_t h = BandPixelHeight(in_, summary);
        if (y >= Window(top) && y < Window(top + h)) {
            *out = Occurrence{summary, lastRow, top, h};
            return true;
        }
        return false;
    }

    // The occurrence under a window y in the detail area, with the
    // row-resize zone flag.
    Occurrence Find(int32_t x, int32_t y, bool* resizeZone) const {
        // Picks the lowest row that starts at or above y. Below that row's bottom it tries its
        // trailers, then the next row's headers or, after the last row, the summary. What matches
        // none of these is credited to the row itself.
        TableData* t = in_->tableData;
        int32_t rows = RowCount(in_);
        Occurrence found{in_->detailBand, -1, 0, 0};
        if (rows == 0 || t == nullptr) return found;
        // The stored visible rows may lie outside the present row count. first is clamped before
        // last because it is the lower bound for last.
        int32_t first = std::clamp(t->firstVisibleRow, 0, rows - 1);
        int32_t last = std::clamp(t->lastVisibleRow, first, rows - 1);
        if (in_->presentationStyle == lxStyleLabel) {
            // Label cells can lie side by side, so y alone cannot tell the row and both
            // coordinates are compared with each cell.
            for (int32_t r = first; r <= last; ++r) {
                RECT cell{};
                if (GetLabelCellRect(in_, &cell, r) != 0 && x >= cell.left && x < cell.right && y >= cell.top &&
                    y < cell.bottom) {
                    RowGeometry* g = GeometryAt(in_, r);
                    return Occurrence{in_->detailBand, r, g != nullptr ? g->y : 0, 0};
                }
            }
            // Between or beyond the labels the row is the one after the last visible, which can
            // equal the row count; callers must check it before using it as an index.
            found.row = last + 1;
            return found;
        }
        // A partly shown row after the last visible one is painted too.
        if (last + 1 < rows) {
            RowGeometry* next = GeometryAt(in_, last + 1);
            if (next != nullptr && Window(next->y) < in_->clientHeight) ++last;
        }
        int32_t row = -1;
        // Going upwards, the first match is the lowest row starting at or above y. When a hidden
        // row shares its y with the shown row after it, the shown one is found.
        for (int32_t r = last; r >= first; --r) {
            RowGeometry* g = GeometryAt(in_, r);
            if (g != nullptr && Window(g->y) <= y) {
                row = r;
                break;
            }
        }
        if (row < 0) {
            // Above the first visible row: its group headers.
            if (FirstRowHeaderAt(first, y, &found)) return found;
            RowGeometry* g = GeometryAt(in_, first);
            return Occurrence{in_->detailBand, first, g != nullptr ? g->y : 0, 0};
        }
        RowGeometry* g = GeometryAt(in_, row);
        // A hidden row has its bottom at its top, so the point passes on to the trailers and
        // headers below.
        int32_t bottom = Window(g->y + ShownHeight(row, g));
        if (y < bottom) {
            // The zone is a strip inside the row's lower edge: with a frame of 4 and a bottom at
            // 100 it is y 96 to 99. The flag is just ever set here, so the caller clears it first.
            if (in_->rowResize != 0 && y + GetSystemMetrics(SM_CYFRAME) >= bottom) *resizeZone = true;
            return Occurrence{in_->detailBand, row, g->y, g->height};
        }
        if (TrailerAt(row, BreaksOf(g), y, &found)) return found;
        if (row + 1 < rows) {
            RowGeometry* next = GeometryAt(in_, row + 1);
            GroupBreakRecord* brk = BreaksOf(next);
            // Where the next row starts another page, headers are repeated above it even without a
            // group break, so its break record alone would miss them.
            if (next->segmentPageNumber != g->segmentPageNumber && !groupTree_) {
                if (FirstRowHeaderAt(row + 1, y, &found)) return found;
            } else if (brk != nullptr && brk->firstBegins != nullptr &&
                       HeaderAt(row + 1, brk->firstBegins, brk, brk->headerY, y, &found)) {
                return found;
            }
        } else if (SummaryAt(row, y, &found)) {
            return found;
        }
        // Reached in a gap and in the empty space under the last row, so a point there still names
        // a row.
        return Occurrence{in_->detailBand, row, g->y, g->height};
    }

private:
    LXInstance* in_;
    LXTree* tree_;
    bool groupTree_;
};

// An object without the attribute is visible. The expression is evaluated for the current row,
// which the caller must have set.
bool IsVisible(LXInstance* in, const GobDefinition* o) {
    return o->visible == nullptr || EvalAttrLong(in, o->visible) != 0;
}

// A line is hit near its course: within its box (widened when thin), the
// horizontal distance at the point's y or the vertical distance at the
// point's x is at most 8 pixels. The products are taken in 64 bits: long
// lines and far coordinates must not wrap.
bool LineHit(LXInstance* in, const LineDefinition* r, const BandDefinition* band, int32_t x, int32_t y,
             bool rightPane, int32_t yOffset, int32_t row) {
    int64_t x1 = GobValuePixels(in, r->x1), y1 = GobValuePixels(in, r->y1);
    int64_t x2 = GobValuePixels(in, r->x2), y2 = GobValuePixels(in, r->y2);
    // A sliding line moves as a whole, as the painter draws it.
    if ((r->flags & gobFlagSlideLeft) != 0) {
        // The slide gives a new left edge; adding the difference to both ends keeps the slope. For
        // x1 50, x2 10 and a slid edge of 4, dx is -6 and the ends become 44 and 4.
        int64_t dx = ObjectSlideLeftX(in, r, nullptr, row) - std::min(x1, x2);
        x1 += dx;
        x2 += dx;
    }
    if ((r->flags & (gobFlagSlideUpAllAbove | gobFlagSlideUpDirectlyAbove)) != 0) {
        int64_t dy = ObjectSlideUpY(in, r, nullptr, row) - std::min(y1, y2);
        y1 += dy;
        y2 += dy;
    }
    x1 = ObjectXToWindow(in, rightPane, int32_t(x1), false);
    x2 = ObjectXToWindow(in, rightPane, int32_t(x2), false);
    y1 = ObjectYToWindow(in, band, int32_t(y1 + yOffset), false);
    y2 = ObjectYToWindow(in, band, int32_t(y2 + yOffset), false);
    int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    // A thin box would be almost impossible to hit. An upright line at 100 becomes 99 to 101 and
    // then 95 to 105; the low side stops at 0.
    auto widen = [](int64_t& low, int64_t& high) {
        if (high == low) {
            --low;
            ++high;
        }
        if (high - low < 8) {
            low = std::max<int64_t>(low - 4, 0);
            high += 4;
        }
    };
    widen(left, right);
    widen(top, bottom);
    if (x < left || x > right || y < top || y > bottom) return false;
    int64_t run = x2 - x1, rise = y2 - y1;
    // A level line has no rise, so 1 replaces the divisor to avoid dividing by zero, and the
    // vertical distance decides.
    int64_t atY = x1 + (y - y1) * run / (rise != 0 ? rise : 1);
    // One small distance is enough, as a flat line is far off horizontally and a steep one
    // vertically. For a line from 0,0 to 100,50 and the point 60,36, atY is 72, which is 12 away,
    // but atX is 30, which is 6 away, so it is a hit.
    int64_t atX = y1 + (x - x1) * rise / (run != 0 ? run : 1);
    return std::llabs(x - atY) <= kLineTolerance || std::llabs(y - atX) <= kLineTolerance;
}

// The object's window rectangle for the row, grown by the frame when it
// can be resized (and withFrame). height < 0: the object's own height for
// the row.
RECT ObjectWindowRect(LXInstance* in, const GobDefinition* o, const BandDefinition* band, int32_t y, bool rightPane,
                      int32_t yOffset, int32_t row, int32_t height, bool autoSize, bool withFrame = true) {
    bool nested = o->kind == gobReport;
    int64_t left = ObjectXToWindow(in, rightPane, ObjectSlideLeftX(in, o, nullptr, row), false);
    int64_t right = left + ObjectWidth(in, o);
    // A nested report is placed at its plain y; other objects get the y after sliding up for this
    // row.
    int32_t objectY = nested ? ObjectY(in, o) : ObjectSlideUpY(in, o, nullptr, row);
    int64_t top = ObjectYToWindow(in, band, objectY + yOffset, false);
    if (height < 0) {
        // The auto-size height is measured only where the point can lie in it.
        bool measure = autoSize && (o->flags & gobFlagHeightAutosize) != 0 && y >= top && y <= kWindowLimit;
        height = ObjectHeight(in, o, nullptr, row, measure);
    }
    int64_t bottom = top + height;
    if (withFrame && (o->flags & gobFlagResizeable) != 0) {
        int32_t fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
        left -= fx;
        right += fx;
        top -= fy;
        bottom += fy;
    }
    // The sums are made in 64 bits and limited at the end, so a far-off object gives an edge at
    // the limit instead of a wrapped coordinate.
    auto clamp = [](int64_t v) { return LONG(std::clamp<int64_t>(v, -kWindowLimit, kWindowLimit)); };
    return RECT{clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

}  // namespace

// Replaces the previous lookup for all instances; null removes it.
void SetNestedChildHeightLookup(NestedChildHeightLookup lookup) {
    gNestedChildHeight = lookup;
}

NestedChildHeightLookup NestedChildHeightLookupOf() {
    return gNestedChildHeight;
}

// The first hit in list order wins, with group boxes left to a second pass. The caller must make
// the row current beforehand, since passing it as an argument does not set it for the visibility
// test.
GobDefinition* HitTestBandObjects(GobDefinition* first, LXInstance* in, const BandDefinition* band, int32_t x,
                                  int32_t y, bool rightPane, int32_t yOffset, int32_t row) {
    if (in == nullptr) return nullptr;
    bool groupBoxes = false;
    for (GobDefinition* o = first; o != nullptr; o = o->next) {
        if (o->kind == gobCrosstab) continue;
        if (o->kind == gobGroupBox) {
            groupBoxes = true;
            continue;
        }
        if (!IsVisible(in, o)) continue;
        if (o->kind == gobLine) {
            // A miss goes on to the next object instead of falling through, since the line's full
            // rectangle would count points far from its course.
            if (LineHit(in, static_cast<LineDefinition*>(o), band, x, y, rightPane, yOffset, row)) return o;
            continue;
        }
        // Such an object fills the client area, so it is hit at any point and the objects after it
        // in this list are not reached.
        if ((o->flags & gobFlagSizeToDisplay) != 0) return o;
        // -1 lets ObjectWindowRect work out the height; the lookup below replaces it for a nested
        // report of automatic height.
        int32_t height = -1;
        if (o->kind == gobReport && (o->flags & gobFlagHeightAutosize) != 0) {
            // Each nested report is judged by its own child: without one
            // for the row it shows nothing there and is not hit.
            if (gNestedChildHeight == nullptr || !gNestedChildHeight(in, o, row, &height)) continue;
        }
        const RECT r = ObjectWindowRect(in, o, band, y, rightPane, yOffset, row, height, true);
        if (PtInRect(&r, POINT{x, y})) return o;
    }
    // Group boxes last, so that an object inside one wins.
    for (GobDefinition* o = first; groupBoxes && o != nullptr; o = o->next) {
        if (o->kind != gobGroupBox || !IsVisible(in, o)) continue;
        const RECT r = ObjectWindowRect(in, o, band, y, rightPane, yOffset, row, -1, false);
        if (PtInRect(&r, POINT{x, y})) return o;
    }
    return nullptr;
}

int16_t HitTestObjectAtPoint(LXInstance* in, int32_t x, int32_t y, ObjectHit* hit) {
    ObjectHit result;
    if (in == nullptr) {
        if (hit != nullptr) *hit = result;
        return hitNothing;
    }
    // A point exactly on the split position belongs to the left pane.
    bool rightPane = in->hSplitPosition > 0 && x > in->hSplitPosition;
    bool resizeZone = false;
    // The occurrence found and the y its objects are placed from.
    const BandDefinition* convert = nullptr;
    int32_t yOffset = 0;
    // A point outside the client area gets no band and row -1, yet the foreground and background
    // bands are still tested below.
    if (x >= 0 && y >= 0 && x <= in->clientWidth && y <= in->clientHeight) {
        TableData* t = in->tableData;
        int32_t rows = RowCount(in);
        for (BandDefinition* b = in->headerBands; b != nullptr && result.band == nullptr; b = b->next) {
            // The bottom edge counts as part of the header, and a point above the first header
            // also falls to it.
            if (y <= ObjectYToWindow(in, b, BandPixelHeight(in, b), false)) {
                result.band = b;
                result.row = rows > 0 && t != nullptr ? std::max(t->firstVisibleRow, 0) : -1;
                convert = b;
            }
        }
        BandDefinition* footer = in->footerBand;
        // A footer of no height is passed over, as it would otherwise claim every point from its
        // top down.
        if (result.band == nullptr && footer != nullptr && BandPixelHeight(in, footer) > 0 &&
            y >= ObjectYToWindow(in, footer, 0, false)) {
            result.band = footer;
            result.row = rows > 0 && t != nullptr ? std::clamp(t->lastVisibleRow, 0, rows - 1) : -1;
            convert = footer;
        }
        if (result.band == nullptr && in->detailBand != nullptr) {
            DetailArea area(in);
            Occurrence o = area.Find(x, y, &resizeZone);
            result.band = o.band;
            result.row = o.row;
            // Whatever band was found, its objects are placed through the detail band from o.y. A
            // group header at y 120 has its objects converted with an offset of 120.
            convert = in->detailBand;
            yOffset = o.y;
            // Without a real row, as in an empty report or past the last label, bandY keeps its
            // default.
            if (o.row >= 0 && o.row < rows) result.bandY = area.Window(o.y);
        }
    }
    // Taken before result.row may be moved for a column further down; evaluation and sliding use
    // the row found by place.
    int32_t row = result.row;
    // Attributes are evaluated for the row found; the current row is put
    // back afterwards (it holds the row with the focus).
    EvalRowScope evaluation(in, row);
    GobDefinition* found = nullptr;
    // The band the found object's place converts through, and its offset.
    const BandDefinition* foundBand = nullptr;
    int32_t foundOffset = 0;
    if (in->foregroundBand != nullptr) {
        found = HitTestBandObjects(in->foregroundBand->firstGob, in, in->foregroundBand, x, y, rightPane, 0, row);
        if (found != nullptr) {
            result.band = in->foregroundBand;
            result.bandY = 0;
            foundBand = in->foregroundBand;
        }
    }
    if (found == nullptr && result.band != nullptr && result.band != in->foregroundBand &&
        result.band != in->backgroundBand) {
        found = HitTestBandObjects(result.band->firstGob, in, convert, x, y, rightPane, yOffset, row);
        foundBand = convert;
        foundOffset = yOffset;
    }
    if (found == nullptr && in->backgroundBand != nullptr) {
        found = HitTestBandObjects(in->backgroundBand->firstGob, in, in->backgroundBand, x, y, rightPane, 0, row);
        // The band is replaced when an object is hit; a miss leaves the band found by place in the
        // result.
        if (found != nullptr) {
            result.band = in->backgroundBand;
            result.bandY = 0;
            foundBand = in->backgroundBand;
            // The step before sets the offset even when it finds nothing, so it has to be cleared
            // here.
            foundOffset = 0;
        }
    }
    if (found != nullptr) {
        // The rectangle is reported without the resize frame, although the frame counted for the
        // hit, so the point may lie just outside it.
        result.rect = (found->flags & gobFlagSizeToDisplay) != 0
                          ? RECT{0, 0, in->clientWidth, in->clientHeight}
                          : ObjectWindowRect(in, found, foundBand, y, rightPane, foundOffset, row, -1, false, false);
    }
    // With several rows across, a column object names the row of its own
    // place in the line.
    int32_t across = RowsAcrossOf(in);
    if (found != nullptr && found->kind == gobColumn && across > 1 && result.row >= 0) {
        int32_t offset = std::max<int32_t>(static_cast<ColumnDefinition*>(found)->rowInDetail, 0);
        // Goes back to the first row of the line and adds the column's place. With 3 across, row 7
        // and offset 2 this is 7 - 1 + 2 = 8.
        result.row = result.row - result.row % across + offset;
    }
    result.object = found;
    if (hit != nullptr) *hit = result;
    // An object wins over the resize zone when the point lies in both.
    if (found != nullptr) return hitObject;
    return resizeZone ? hitRowResizeZone : hitNothing;
}

// The rectangle is in detail-area pixels, not window pixels. Columns are appended in grid order,
// and what the list already holds stays.
void GridColumnsInRect(LXInstance* in, const RECT& rect, std::vector<GobDefinition*>* list, int32_t first,
                       int32_t last) {
    GridColumnList* columns = in != nullptr ? in->gridColumns : nullptr;
    if (columns == nullptr || list == nullptr || first < 0 || last < 0) return;
    int32_t rows = RowCount(in);
    // Without rows this makes last -1, so the row loop does not run.
    last = std::min(last, rows - 1);
    for (int i = 0; i < columns->count; ++i) {
        GobDefinition* object = columns->At(i);
        if (i > 0 && GetGridColumnWidth(in, object) <= 0) continue;
        for (int32_t row = first; row <= last; ++row) {
            RowGeometry* g = GeometryAt(in, row);
            if (g == nullptr) continue;
            // The column's x and width are read with this row current, in case they depend on it.
            EvalRowScope evaluation(in, row);
            int32_t x = GetGridColumnX(in, object);
            RECT cell{x, g->y, x + GetGridColumnWidth(in, object), g->y + g->height};
            // The comparisons are strict, so rectangles that just touch do not count: a cell from
            // 100 to 150 is not in a rectangle that starts at 150.
            if (std::max(cell.left, rect.left) < std::min(cell.right, rect.right) &&
                std::max(cell.top, rect.top) < std::min(cell.bottom, rect.bottom)) {
                list->push_back(object);
                // One overlapping row is enough; going on would add the column again for each
                // further row.
                break;
            }
        }
    }
}
