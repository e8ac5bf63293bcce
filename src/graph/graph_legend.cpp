/*
 * Sizes a chart's legend and then adds its elements to the chart's display list. Plan measures the
 * entries, picks columns, rows and the number of entries shown, and returns the size wanted; Build
 * reads that plan together with the legend rectangle of the chart's layout, so both must be ready
 * before it runs. Entry texts pass through row 1 of the chart's text report: the columns for one
 * series or category are updated, then the display column is read back. When a series legend has
 * too few places, Build passes the number left over to More.
 */
#include "graph/graph_legend.h"

#include <algorithm>
#include <string>

#include "graph/graph_color.h"
#include "graph/graph_display_list.h"
#include "graph/graph_elements.h"
#include "graph/graph_layout.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_symbols.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_text_report.h"
#include "graph/graph_value.h"

// The legend gets a copy of the source text, which it owns and deletes; the source stays with its
// owner.
GraphLegend::GraphLegend(GraphModel* g, GraphAttributeSet* set, const GraphText& source)
    : GraphAttributeHolder(set), graph(g) {
    text = HeapNewLike<GraphText>(this, source, set);
}

// Copies the location but not the plan: columns, rows and shown keep their defaults until Plan
// runs for the new chart.
GraphLegend::GraphLegend(GraphModel* g, const GraphLegend& source, GraphAttributeSet* set)
    : GraphAttributeHolder(source, set), graph(g), location(source.location) {
    if (source.text != nullptr) {
        text = HeapNewLike<GraphText>(this, *source.text, set);
        // The copy was built on the new chart's set, so the source text's attributes are applied
        // to it afterwards.
        if (text != nullptr && source.text->set() != nullptr) text->ApplyAttributes(source.text->set());
    }
}

GraphLegend::~GraphLegend() {
    HeapDelete(text);
}

// A text whose size was fixed by hand, with autosize off, keeps its height.
void GraphLegend::SetTextHeight(int height) {
    if (text != nullptr && text->autosize()) text->SetFontHeight(height);
}

int32_t GraphLegend::EntryCount() const {
    return graph->baseType == graphBasePie ? graph->categories->Count() : graph->SeriesCount();
}

// Agrees with Build: the cases that are false here are those where Build returns 1, 2 or 3 without
// adding anything. A lone series gets no legend, but a pie with one category does.
bool GraphLegend::Shown() const {
    if (location == 0) return false;
    if (graph->baseType == graphBasePie) return graph->categories->Count() > 0;
    return graph->SeriesCount() >= 2;
}

// The two results are separate maxima and may come from different entries: texts of 80 by 14 and
// 60 by 18 give 80 by 18.
int GraphLegend::Measure(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (location == 0) return 1;
    GraphValue* value = GraphDisplayValue(graph, graphTextIdLegend, this);
    if (value == nullptr) return -1;
    // Build picks its device context by the same rule, so the widths measured here match those it
    // tests when it shortens a text.
    HDC dc = graph->displayList->reference() != nullptr ? graph->displayList->reference()
                                                          : graph->displayList->drawing();
    const bool pie = graph->baseType == graphBasePie;
    const int32_t n = EntryCount();
    for (int32_t i = 1; i <= n; ++i) {
        // The report columns must be brought to entry i before the load below, or the text
        // measured would belong to another entry.
        if (pie) GraphUpdateCategoryColumns(graph, i);
        else GraphUpdateSeriesColumns(graph, i);
        value->LoadFromReportItem(graph->textReport, 1, GraphDisplayColumn(graph, graphTextIdLegend));
        int w = 0, h = 0;
        value->MeasureText(dc, &w, &h);
        *width = std::max(*width, w);
        *height = std::max(*height, h);
    }
    // One value object serves all the entries and is freed here; the chart keeps nothing of it.
    HeapDelete(value);
    return 0;
}

namespace {

// The pixels between two rows of entries above or below the plot.
constexpr int kRowGap = 3;

// Rounds up, so 30 entries at 20 to a column need 2 columns. A divisor of 0 returns a: with no
// entries, a legend above or below the plot gets 0 columns, and its row count then becomes 0
// without a division.
int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : a;
}

}  // namespace

int GraphLegend::Plan(int W, int H, int hm, int vm, int* width, int* height) {
    *width = 0;
    *height = 0;
    const int n = EntryCount();
    columns = rows = 1;
    shown = n;
    const bool side = location == 1 || location == 2;
    int lw = 0, eh = 0;
    // Refreshes lw and eh, which lay and least read by reference, so it must run again after a
    // font change and before the next lay. The width gains room for the colour box and gaps, the
    // height a tenth; the minimum of 1 keeps eh usable as a divisor.
    auto measure = [&] {
        if (Measure(&lw, &eh) < 0) return false;
        lw += W / 35 + (hm / 3) * 4;
        eh = std::max(eh + eh / 10, 1);
        return true;
    };
    if (!measure()) return -1;
    // The room the plot leaves: it keeps half the chart's width beside the
    // legend (a pie, with its labels around it, three fifths), and three
    // fifths of its height above or below it.
    const bool pie = graph->baseType == graphBasePie;
    // For a chart 700 by 500 with margins 56 and 40, a legend beside the plot may take 350 by 474
    // pixels, of which pad uses 65. One above or below may take 628 by 200, with a pad of 26.
    const int maxW = side ? (pie ? W * 2 / 5 : W / 2) : W - (hm / 3) * 4;
    const int pad = side ? (vm / 3) * 5 : 2 * (vm / 3);
    const int maxH = side ? std::max(H - 2 * (vm / 3), 1) : std::max(H * 2 / 5, 1);
    // An entry keeps a few characters beside its colour box.
    auto least = [&] { return W / 25 + (hm / 3) * 5 / 2 + 2 * eh; };
    // Sets columns and rows for the current text size and tells whether all n entries have a
    // place. It leaves its last attempt in the members even when it fails, and the code after the
    // shrinking loop relies on that.
    auto lay = [&] {
        // The number of columns that hold the widest entry uncut. Capping lw at maxW makes one
        // column possible even when that entry is wider than the legend.
        const int whole = std::max(1, maxW / std::max(1, std::min(lw, maxW)));
        if (side) {
            // With 409 pixels and entries 20 high, 20 fit in a column. Thirty entries then ask for
            // 2 columns of 15 rows if whole is at least 2; otherwise they get 1 column of 20.
            const int most = std::max(1, (maxH - pad) / eh);
            columns = std::clamp(CeilDiv(n, most), 1, whole);
            rows = std::min(most, CeilDiv(n, columns));
        } else {
            // One row is kept while an equal share of the width reaches least(), even if long
            // names will be cut. With maxW 628 and a least width of 113, five entries get 125 each
            // and stay in one row; six would get 104, so they wrap into columns of whole names.
            columns = maxW / std::max(n, 1) >= least() ? n : std::min(whole, n);
            rows = std::min(std::max(1, (maxH - pad) / (eh + kRowGap)), CeilDiv(n, columns));
        }
        return int64_t(columns) * rows >= n;
    };
    if (!lay() && text != nullptr && text->autosize()) {
        // Smaller, down to two thirds of its height (7 pixels at least).
        LONG& h = text->font().lfHeight;
        // lfHeight may be negative, which in Windows means character height rather than cell
        // height. The sign is kept and the loop works on the magnitude.
        const int sign = h < 0 ? -1 : 1;
        const int start = std::abs(int(h));
        // A height of 12 may go down to 8, while one of 6 is its own floor, so the loop does not
        // run. If no size fits, the text stays at the floor size.
        const int floor = std::min(start, std::max(7, start * 2 / 3));
        for (int size = start - 1; size >= floor; --size) {
            h = LONG(sign * size);
            if (!measure()) return -1;
            if (lay()) break;
        }
    }
    const int places = columns * rows;
    // The last place is given up for the count: 30 entries in 20 places show 19, leaving 11 to be
    // counted.
    shown = n <= places ? n : places - 1;
    if (side) {
        *width = std::min(maxW, columns * lw);
        *height = std::min(rows * eh + pad, maxH);
    } else if (rows > 1) {
        // Rows of entries a little apart.
        *width = maxW;
        *height = rows * (eh + kRowGap) + pad;
    } else {
        *width = maxW;
        *height = 4 * (vm / 3);
        // A single row is normally four thirds of the margin high; a taller entry raises that,
        // unless it would take half the chart's height or more.
        if (eh > *height && eh < H / 2) *height = eh;
    }
    return 0;
}

// Entries are placed by the running number of those drawn, not by series index, so a skipped
// series leaves no hole.
int GraphLegend::Build() {
    if (location == 0) return 1;
    const bool pie = graph->baseType == graphBasePie;
    const int32_t n = EntryCount();
    if (pie && n == 0) return 2;
    if (!pie && n < 2) return 3;
    const GraphLayout* L = graph->layout;
    const int left = L->left[graphRectLegend], top = L->top[graphRectLegend];
    const int W = L->width[graphRectLegend], H = L->height[graphRectLegend];
    const int e = int(H * 0.08 + 0.5);
    int sw = graph->width / 25, sh = graph->height / 25;
    if (graph->baseType == graphBaseScatter || graph->type == 11) {
        sw = sw * 7 / 8;
        sh = sh * 7 / 8;
    }
    const int g = graph->hMargin / 3;
    // The places of the plan: down its columns beside the plot, along its
    // rows above or below it.
    const bool side = location == 1 || location == 2;
    // Both are divisors below, hence the minimum of 1. The member shown is 0 until Plan has run,
    // and then no entry is drawn.
    const int cols = std::max<int32_t>(columns, 1), lines = std::max<int32_t>(rows, 1);
    const int32_t placesShown = std::min<int32_t>(n, std::max<int32_t>(shown, 0));
    int entryWidth = 0, pitch = 0;
    if (side) {
        pitch = (H - (e / 2) * 3) / lines;
        entryWidth = W / cols;
        sh = std::min(sh, pitch * 7 / 8);
    } else {
        entryWidth = (W - g * 3) / cols;
        // In a narrow entry the sample shrinks to leave room for text: with an entry width of 100
        // and sw 28, a quarter is 25, so sw becomes 8.
        if (entryWidth / 4 < sw) sw = entryWidth / 12;
        pitch = lines > 1 ? (H - 2 * (graph->vMargin / 3)) / lines : 0;
        sh = lines > 1 ? std::min(sh, pitch * 7 / 8) : sh;
    }
    int entryX = 0, textX = 0, baseline = 0;
    auto place = [&](int32_t k) {
        const int column = side ? k / lines : k % cols;
        const int line = side ? k % lines : k / cols;
        entryX = left + g + column * entryWidth;
        textX = entryX + g + sw;
        if (side) baseline = top + (line + 1) * pitch;
        else if (lines > 1) baseline = top + graph->vMargin / 3 + line * pitch + pitch - (pitch - sh) / 2;
        else baseline = top + H - e * 3;
    };
    place(0);
    GraphDisplayList* list = graph->displayList;

    // The frame: the legend text's colours exchanged.
    if (text != nullptr && text->set() != nullptr) {
        GraphAttributeSet* frame = HeapNewLike<GraphAttributeSet>(graph, *text->set());
        if (frame != nullptr) {
            const uint32_t ink = text->set()->color()->GetColor();
            uint32_t back = text->set()->back()->GetColor();
            // The frame draws with the text's background as its colour, so a transparent one is
            // replaced by the chart's own background.
            if ((back & graphColorTransparent) != 0) back = graph->BackColor();
            frame->color()->SetColor(back);
            frame->back()->SetColor(ink);
            GraphElementCodes c;
            c.objectType = c.subType = 8;
            c.layer = 99999;
            HeapNewLike<GraphLegendSymbolElement>(graph, list, this, c, left, top, W, H, frame);
        }
    }
    const int column = GraphDisplayColumn(graph, graphTextIdLegend);
    HDC dc = list->reference() != nullptr ? list->reference() : list->drawing();
    // Each entry's text stays within its own part of the legend: one too
    // long for it ends in an ellipsis where it would run into the next.
    const int textWidth = entryWidth - (g + sw) - g / 2;
    // Expects the report columns to hold this entry already. False means no value could be made,
    // and Build then stops with -1; a failed element costs just that text.
    auto entryText = [&](HeapObject* series, int objectType, int32_t point) -> bool {
        GraphValue* value = nullptr;
        GraphValueFromReportItem(graph, text, graph->textReport, 1, column, &value);
        if (value == nullptr) return false;
        if (dc != nullptr && text != nullptr) {
            // This local buffer hides the member shown within the block.
            char16_t shown[1024] = {};
            value->Format(shown, 1024, nullptr);
            int w = 0, h = 0;
            text->MeasureTextExtent(dc, shown, &w, &h);
            if (w > textWidth) {
                const std::u16string fitted = text->Ellipsized(dc, shown, std::max(textWidth, 0));
                GraphLabel* cut = HeapNewLike<GraphLabel>(graph, text, fitted.c_str());
                // If the shortened label cannot be made, the full value is kept and drawn instead.
                if (cut != nullptr) {
                    HeapDelete(value);
                    value = cut;
                }
            }
        }
        GraphElementCodes c;
        c.objectType = objectType;
        c.subType = 8;
        c.series = series;
        c.point = point;
        c.layer = -1;
        auto* element = HeapNewLike<GraphTextElement>(graph, list, this, c, value, textX, baseline, 0, 2, textX,
                                                      baseline - sh, entryWidth - (g + sw), sh);
        // On success the value goes with the element; it is freed here only when there is no
        // element to hold it.
        if (element == nullptr) HeapDelete(value);
        return true;
    };
    int32_t placed = 0, more = 0;
    auto advance = [&] { place(++placed); };
    // The entries past the places shown are counted, not drawn.
    auto room = [&] {
        if (placed < placesShown) return true;
        ++more;
        return false;
    };
    if (!pie) {
        const bool lineLike = graph->baseType == graphBaseScatter || graph->type == 11;
        for (int pass = 0; pass < 2; ++pass) {
            const int base = graph->baseType;
            // The first pass takes overlay series, on area, bar and column charts alone. The
            // second takes the others, plus overlays when the chart is scatter or type 11.
            if (pass == 0 && base != graphBaseArea && base != graphBaseBar && base != graphBaseColumn) continue;
            for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
                GraphSeries* s = graph->Series(i);
                if (s == nullptr) continue;
                if (pass == 0 ? s->overlay == 0 : (s->overlay != 0 && !lineLike)) continue;
                if (!room()) continue;
                GraphUpdateSeriesColumns(graph, i);
                if (!entryText(s, 1, -1)) return -1;
                // The sample gets its own copy of the series' attributes, separate from the set
                // the series goes on using.
                GraphAttributeSet* own = s->set() != nullptr ? HeapNewLike<GraphAttributeSet>(graph, *s->set()) : nullptr;
                GraphElementCodes c;
                c.objectType = 1;
                c.subType = 8;
                c.series = s;
                SymbolBitmap* symbol = s->SeriesSymbol();
                // Second-pass entries show a filled box, except for types 11 and 13. The rest show
                // their symbol if they have one, a box for line style 5, or a line sample.
                const bool box = pass == 1 && graph->type != 11 && graph->type != 13;
                if (!box && symbol != nullptr) {
                    c.objectType = c.subType = 1;
                    c.layer = -1;
                    const int side = std::min(sw, sh);
                    HeapNewLike<GraphSymbolElement>(graph, list, this, c, entryX + sw / 2, baseline - sh / 2, side,
                                                    side, symbol, own);
                } else if (box || s->lineStyle == 5) {
                    c.layer = graphNoLayer;
                    HeapNewLike<GraphLegendSymbolElement>(graph, list, this, c, entryX, baseline - sh, sw, sh, own);
                } else {
                    c.layer = -1;
                    HeapNewLike<GraphLineElement>(graph, list, this, c, entryX, baseline - sh / 2, entryX + sw,
                                                  baseline - sh / 2, s->lineStyle, graphFillColor, own);
                }
                advance();
            }
        }
        // After the last entry drawn, advance has already moved to the next place, the one Plan
        // held back, so the count lands there.
        return More(more, textX, baseline, entryWidth - (g + sw), sh);
    }
    const GraphSeries* only = graph->SeriesCount() == 1 ? graph->Series(1) : nullptr;
    for (int32_t i = 1; i <= n; ++i) {
        if (!room()) continue;
        GraphUpdateCategoryColumns(graph, i);
        // The category must be in the report before entryText reads the display column.
        if (const GraphValue* category = graph->categories->At(i)) {
            category->StoreToReportItem(graph->textReport, 1, graphColCategory);
        }
        if (!entryText(nullptr, 3, i)) return -1;
        GraphAttributeSet* own = text->set() != nullptr ? HeapNewLike<GraphAttributeSet>(graph, *text->set()) : nullptr;
        if (own != nullptr) {
            uint32_t color = DefaultPaletteColor(i);
            const GraphDataPoint* p = only != nullptr ? only->Point(i) : nullptr;
            // A slice colour replaces the palette only with a single series, and only if the point
            // has its own set and differs from the series' colour.
            if (p != nullptr && p->ownsSet() && p->Color() != only->Color()) color = p->Color();
            own->back()->SetColor(text->Color());
            own->color()->SetColor(color);
        }
        GraphElementCodes c;
        c.objectType = 3;
        c.subType = 8;
        c.point = i;
        c.layer = graphNoLayer;
        HeapNewLike<GraphLegendSymbolElement>(graph, list, this, c, entryX, baseline - sh, sw, sh, own);
        advance();
    }
    return 0;
}

// A count of 0 adds nothing, so Build can call this unconditionally. Failing to make the label or
// element is not reported: the legend just lacks the count.
int GraphLegend::More(int32_t count, int x, int baseline, int width, int height) {
    if (count <= 0) return 0;
    std::u16string label = u"+";
    for (char c : std::to_string(count)) label += char16_t(c);
    label += u" more";
    GraphLabel* value = HeapNewLike<GraphLabel>(graph, text, label.c_str());
    if (value == nullptr) return 0;
    // Its own text, which shows it as it is.
    if (GraphText* own = value->OwnText()) own->SetDisplayFormat(u"[General]", graphKindText, true);
    GraphElementCodes c;
    c.objectType = c.subType = 8;
    c.layer = -1;
    auto* element = HeapNewLike<GraphTextElement>(graph, graph->displayList, this, c, value, x, baseline, 0, 2, x,
                                                  baseline - height, width, height);
    if (element == nullptr) HeapDelete(value);
    return 0;
}
