#include "paint/grid_lines.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "paint/band_regions.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "paint/draw_helpers.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/crosstab.h"
#include "objects/gob.h"
#include "objects/text.h"
#include "paint/paint_record.h"
#include "paint/row_indicator.h"
#include "paint/suppress.h"
#include "styles/grid_columns.h"
#include "styles/grid_interaction.h"

namespace {

constexpr uint32_t kTransparentBit = 0x20000000u;

RowGeometry* GeometryAt(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    if (t == nullptr || t->primaryBuffer == nullptr || row < 0 || row >= t->primaryBuffer->rowCount) return nullptr;
    return RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
}

// The detail band's colour, or the report's when it has none or it is
// transparent.
COLORREF DetailBackground(LXInstance* in) {
    uint32_t color = in->backgroundColor;
    if (in->detailBand != nullptr && in->detailBand->color != nullptr) {
        auto band = uint32_t(EvalAttrLong(in, in->detailBand->color));
        if ((band & kTransparentBit) == 0) color = band;
    }
    return ResolveColor(color);
}

// The number of items of a list text: commas outside parentheses and
// quotes separate them; an empty text has none.
int CountListItems(const char16_t* text) {
    if (text == nullptr) return 0;
    int items = 0, depth = 0;
    bool any = false;
    char16_t quote = 0;
    for (const char16_t* p = text; *p != 0; ++p) {
        char16_t c = *p;
        if (quote != 0) {
            if (c == u'~' && p[1] != 0) {
                ++p;
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            any = true;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth > 0) --depth;
        } else if (c == u',' && depth == 0) {
            if (any) ++items;
            any = false;
            continue;
        }
        if (c != u' ' && c != u'\t') any = true;
    }
    return any ? items + 1 : items;
}

// A crosstab's row-header columns: the first grid columns, one per row key.
int RowHeaderColumns(LXInstance* in) {
    if (in->presentationStyle != lxStyleCrosstab) return 0;
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    if (crosstab == nullptr || crosstab->rows == nullptr) return 0;
    return CountListItems(crosstab->rows->text);
}

// The text a grid column shows in a header band (its text member there),
// or null when it shows none.
const char16_t* HeaderText(LXInstance* in, GridColumnList* list, int index, const BandDefinition* band) {
    for (GobDefinition* m = list->FirstMember(index); m != nullptr; m = list->NextMember(index)) {
        if (m->band != band || m->kind != gobText) continue;
        auto* text = static_cast<TextDefinition*>(m);
        return text->text != nullptr ? EvalAttrString(in, text->text) : u"";
    }
    return nullptr;
}

// Whether the column's right edge divides a header band below the first
// (one of several): for a computed field, a column before one, the last
// column and a column whose header text there differs from the next
// one's; a heading that spans several columns stays whole.
bool DividesHeaderBand(LXInstance* in, GridColumnList* list, int index, const BandDefinition* band) {
    if (index + 1 >= list->count) return true;
    GobDefinition* column = list->At(index);
    GobDefinition* next = list->At(index + 1);
    if (column == nullptr || next == nullptr) return true;
    if (column->kind == gobCompute || next->kind == gobCompute) return true;
    // The text is copied before the next column's is evaluated: a heading
    // over both columns is one text object, whose evaluation frees the text
    // it gave before.
    const char16_t* mineText = HeaderText(in, list, index, band);
    if (mineText == nullptr) return HeaderText(in, list, index + 1, band) != nullptr;
    const std::u16string mine(mineText);
    const char16_t* theirs = HeaderText(in, list, index + 1, band);
    return theirs == nullptr || mine != std::u16string_view(theirs);
}

// The right edge of a nested child's grid on the sheet being printed or
// previewed: the end of the last column that begins on the sheet (inside
// what the parent lets the child paint there). The child lies at its place
// in the parent's window, so on a sheet further right of a child wider
// than the paper its origin lies left of the sheet and its later columns
// are the ones that begin there.
int32_t NestedGridRightEdge(LXInstance* in, HDC dc) {
    GridColumnList* list = in->gridColumns;
    RECT box{};
    if (list == nullptr || list->count == 0 || GetClipBox(dc, &box) == NULLREGION) return 0;
    int last = list->count - 1;
    while (last > 0 && GridColumnWindowX(in, last, false) >= box.right) --last;
    int32_t right = GridColumnWindowX(in, last, false) + GetGridColumnWidth(in, list->At(last));
    return std::max<int32_t>(std::min<int32_t>(right, in->clientWidth), 0);
}

}  // namespace

std::vector<bool> SuppressedRepeatingColumns(LXInstance* in, int32_t row) {
    GridColumnList* list = in != nullptr ? in->gridColumns : nullptr;
    std::vector<bool> marks(list != nullptr ? size_t(list->count) : 0, false);
    TableData* t = in != nullptr ? in->tableData : nullptr;
    if (list == nullptr || t == nullptr || row + 1 >= GetRowCount(t, bufferPrimary)) return marks;
    // The next row's marks, as the painter leaves its values out.
    SuppressedValues next(in);
    if (!next.Active()) return marks;
    next.Mark(row + 1, false);
    for (int i = 0; i < list->count; ++i) marks[size_t(i)] = next.Suppressed(list->At(i));
    return marks;
}

void DrawDetailGridLines(LXInstance* in, PaintRecord* paint, int32_t y, int32_t leftLimit,
                         const std::vector<bool>& suppressed, COLORREF color) {
    GridColumnList* list = in->gridColumns;
    if (list == nullptr || paint == nullptr) return;
    bool rightPane = paint->pane != 0;
    int32_t inset = GridLineInset(in);
    for (int i = 0; i < list->count; ++i) {
        if (size_t(i) < suppressed.size() && suppressed[size_t(i)]) continue;
        int32_t left = GridColumnWindowX(in, i, rightPane);
        int32_t right = left + GetGridColumnWidth(in, list->At(i));
        if (i == 0 && in->tree != nullptr) left = leftLimit;
        if (left < right && right > 0) {
            DrawGridLine(in, paint->dc, std::max(left - inset, leftLimit), y, right, y, color, false);
        }
    }
}

void PaintGridLines(LXInstance* in, PaintRecord* paint) {
    GridColumnList* list = in != nullptr ? in->gridColumns : nullptr;
    if (list == nullptr || list->count == 0 || paint == nullptr || paint->dc == nullptr ||
        AreGridLinesVisible(in) == 0) {
        return;
    }
    HDC dc = paint->dc;
    bool rightPane = paint->pane != 0;
    bool tree = in->tree != nullptr;
    COLORREF color = GridLineColor(in, DetailBackground(in));
    bool paged = in->Flag2(lxFlag2Printing) || in->Flag2(lxFlag2PrintPreview);
    int32_t right = paged && in->HasNestedParent() ? NestedGridRightEdge(in, dc) : GridRightEdge(in, rightPane);
    int32_t left = ObjectXToWindow(in, rightPane, 0, false);
    auto across = [&](int32_t y) {
        if (left < right) DrawGridLine(in, dc, left, y, right, y, color, false);
    };
    auto unitsAboveOne = [](const BandDefinition* band) { return band != nullptr && band->height > 1; };

    // Header bands: the top, each band's bottom under the columns, and the
    // line under the last one.
    int32_t headerTop = in->headerBands != nullptr ? ObjectYToWindow(in, in->headerBands, 0, false) : 0;
    int32_t headerEnd = headerTop;
    int32_t firstHeaderBottom = headerTop;
    int32_t verticalTop = headerTop + 1;
    bool multiRow = in->headerBands != nullptr && in->headerBands->next != nullptr;
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        headerEnd += BandPixelHeight(in, b) + 1;
        if (b == in->headerBands) firstHeaderBottom = headerEnd - 1;
        if (b->next != nullptr) {
            verticalTop = headerEnd + 1;
            DrawDetailGridLines(in, paint, headerEnd - 1, left, {}, color);
        }
    }
    if (in->headerBands != nullptr) {
        across(headerTop);
        across(headerEnd - 1);
    }

    // Rows with their group headers and trailers.
    BandDefinition* detail = in->detailBand;
    TableData* t = in->tableData;
    int32_t rows = t != nullptr ? GetRowCount(t, bufferPrimary) : 0;
    int32_t bottom = headerEnd;
    int32_t first = t != nullptr && t->firstVisibleRow > 0 && t->firstVisibleRow < rows ? t->firstVisibleRow : 0;
    LXTree* nodes = in->root != nullptr ? in->root->tree : nullptr;
    for (int32_t r = first; detail != nullptr && r < rows; ++r) {
        RowGeometry* g = GeometryAt(in, r);
        if (g == nullptr) continue;
        if (ObjectYToWindow(in, detail, g->y, false) > LayoutAreaBottom(in)) break;
        auto* brk = static_cast<GroupBreakRecord*>(g->groupBreaks);
        if (brk != nullptr && brk->firstBegins != nullptr) {
            int32_t y = brk->headerY;
            bool started = false;
            for (GroupDefinition* grp = in->groups; grp != nullptr; grp = grp->next) {
                if (grp == brk->firstBegins) started = true;
                if (!started || grp->header == nullptr) continue;
                y += BandPixelHeight(in, grp->header);
                if (unitsAboveOne(grp->header) && (tree || grp == brk->firstBegins)) {
                    across(ObjectYToWindow(in, detail, y, false) - 1);
                }
            }
        }
        int32_t rowBottom = ObjectYToWindow(in, detail, g->y + g->height, false) - 1;
        bool shown = nodes == nullptr || g->height > 0;
        if (shown) {
            std::vector<bool> suppressed = SuppressedRepeatingColumns(in, r);
            if (std::find(suppressed.begin(), suppressed.end(), true) == suppressed.end()) {
                across(rowBottom);
            } else {
                DrawDetailGridLines(in, paint, rowBottom, left, suppressed, color);
            }
        }
        bottom = std::max(bottom, rowBottom + 1);
        if (brk != nullptr && brk->firstEnds != nullptr) {
            int32_t y = brk->trailerY;
            GroupDefinition* last = in->groups;
            while (last != nullptr && last->next != nullptr) last = last->next;
            for (GroupDefinition* grp = last; grp != nullptr; grp = grp->prev) {
                if (grp->trailer != nullptr) {
                    y += BandPixelHeight(in, grp->trailer);
                    if (unitsAboveOne(grp->trailer)) across(ObjectYToWindow(in, detail, y, false) - 1);
                    bottom = std::max(bottom, ObjectYToWindow(in, detail, y, false));
                }
                if (grp == brk->firstEnds) break;
            }
        }
        if (r == rows - 1 && in->summaryBand != nullptr && in->summaryBand->firstGob != nullptr) {
            int32_t summaryY = PagingOf(in).summaryY;
            int32_t y = (summaryY >= 0 ? summaryY : g->y + g->height) + BandPixelHeight(in, in->summaryBand);
            across(ObjectYToWindow(in, detail, y, false) - 1);
        }
    }
    if (tree && !paged && in->footerBand != nullptr && in->footerBand->windowTop > 0) {
        bottom = std::min<int32_t>(bottom, in->footerBand->windowTop);
    }
    bottom = std::min<int32_t>(bottom, LayoutAreaBottom(in));

    // Vertical lines at every column's right edge: the last one and a
    // crosstab's row-header columns from the very top, the others through
    // the rows and the first header band, and through a later header band
    // where the column's heading ends there.
    int rowHeaders = RowHeaderColumns(in);
    for (int i = 0; i < list->count; ++i) {
        int32_t width = GetGridColumnWidth(in, list->At(i));
        if (width <= 0) continue;
        int32_t x = GridColumnWindowX(in, i, rightPane) + width - 1;
        if (x < 0 || x > in->clientWidth) continue;
        if (i == list->count - 1 || i < rowHeaders) {
            DrawGridLine(in, dc, x, headerTop, x, bottom, color, false);
            continue;
        }
        DrawGridLine(in, dc, x, verticalTop, x, bottom, color, false);
        if (!multiRow) continue;
        DrawGridLine(in, dc, x, headerTop, x, firstHeaderBottom, color, false);
        int32_t bandTop = firstHeaderBottom + 1;
        for (const BandDefinition* b = in->headerBands->next; b != nullptr && b->next != nullptr; b = b->next) {
            int32_t bandBottom = bandTop + BandPixelHeight(in, b);
            if (DividesHeaderBand(in, list, i, b)) DrawGridLine(in, dc, x, bandTop, x, bandBottom, color, false);
            bandTop = bandBottom + 1;
        }
    }
    if (paged) DrawGridLine(in, dc, left, headerTop, left, bottom, color, false);
    // The focus frame of the current row goes over the lines.
    if (!paged && in->focusIndicatorKind == 1 && in->Flag2(lxState2HasFocus) && !in->HasNestedParent()) {
        DrawRowIndicator(in, paint);
    }
}
