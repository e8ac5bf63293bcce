#include "graph/graph_legend.h"

#include <algorithm>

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

GraphLegend::GraphLegend(GraphModel* g, GraphAttributeSet* set, const GraphText& source)
    : GraphAttributeHolder(set), graph(g) {
    text = HeapNewLike<GraphText>(this, source, set);
}

GraphLegend::GraphLegend(GraphModel* g, const GraphLegend& source, GraphAttributeSet* set)
    : GraphAttributeHolder(source, set), graph(g), location(source.location) {
    if (source.text != nullptr) {
        text = HeapNewLike<GraphText>(this, *source.text, set);
        if (text != nullptr && source.text->set() != nullptr) text->ApplyAttributes(source.text->set());
    }
}

GraphLegend::~GraphLegend() {
    HeapDelete(text);
}

void GraphLegend::SetTextHeight(int height) {
    if (text != nullptr && text->autosize()) text->SetFontHeight(height);
}

int32_t GraphLegend::EntryCount() const {
    return graph->baseType == graphBasePie ? graph->categories->Count() : graph->SeriesCount();
}

bool GraphLegend::Shown() const {
    if (location == 0) return false;
    if (graph->baseType == graphBasePie) return graph->categories->Count() > 0;
    return graph->SeriesCount() >= 2;
}

int GraphLegend::Measure(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (location == 0) return 1;
    GraphValue* value = GraphDisplayValue(graph, graphTextIdLegend, this);
    if (value == nullptr) return -1;
    HDC dc = graph->displayList->reference() != nullptr ? graph->displayList->reference()
                                                          : graph->displayList->drawing();
    const bool pie = graph->baseType == graphBasePie;
    const int32_t n = EntryCount();
    for (int32_t i = 1; i <= n; ++i) {
        if (pie) GraphUpdateCategoryColumns(graph, i);
        else GraphUpdateSeriesColumns(graph, i);
        value->LoadFromReportItem(graph->textReport, 1, GraphDisplayColumn(graph, graphTextIdLegend));
        int w = 0, h = 0;
        value->MeasureText(dc, &w, &h);
        *width = std::max(*width, w);
        *height = std::max(*height, h);
    }
    HeapDelete(value);
    return 0;
}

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
    int stepX = 0, stepY = 0, entryWidth = 0, baseline = 0;
    int32_t shown = n;
    if (location == 1 || location == 2) {
        const int p = (H - (e / 2) * 3) / n;
        stepY = p;
        entryWidth = W;
        sh = std::min(sh, p * 7 / 8);
        baseline = top + p;
        // Entries one above the other never overlap: an automatically sized
        // text shrinks to their height, and when even that is too tall only
        // the entries that have room are shown.
        GraphDisplayList* entries = graph->displayList;
        HDC measure = entries->reference() != nullptr ? entries->reference() : entries->drawing();
        if (text != nullptr && measure != nullptr && p > 0) {
            int lineHeight = text->LineHeight(measure);
            while (lineHeight > p && text->autosize() && std::abs(text->font().lfHeight) > 4) {
                LONG& h = text->font().lfHeight;
                h += h > 0 ? -1 : 1;
                lineHeight = text->LineHeight(measure);
            }
            if (lineHeight > p) {
                shown = std::max<int32_t>(1, int32_t(int64_t(n) * p / lineHeight));
                stepY = (H - (e / 2) * 3) / shown;
                baseline = top + stepY;
            }
        }
    } else {
        const int q = (W - g * 3) / n;
        stepX = q;
        entryWidth = q;
        if (q / 4 < sw) sw = q / 12;
        baseline = top + H - e * 3;
    }
    int entryX = left + g;
    int textX = entryX + g + sw;
    GraphDisplayList* list = graph->displayList;

    // The frame: the legend text's colours exchanged.
    if (text != nullptr && text->set() != nullptr) {
        GraphAttributeSet* frame = HeapNewLike<GraphAttributeSet>(graph, *text->set());
        if (frame != nullptr) {
            const uint32_t ink = text->set()->color()->GetColor();
            uint32_t back = text->set()->back()->GetColor();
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
    auto entryText = [&](HeapObject* series, int objectType, int32_t point) -> bool {
        GraphValue* value = nullptr;
        GraphValueFromReportItem(graph, text, graph->textReport, 1, column, &value);
        if (value == nullptr) return false;
        if (dc != nullptr && text != nullptr) {
            char16_t shown[1024] = {};
            value->Format(shown, 1024, nullptr);
            int w = 0, h = 0;
            text->MeasureTextExtent(dc, shown, &w, &h);
            if (w > textWidth) {
                const std::u16string fitted = text->Ellipsized(dc, shown, std::max(textWidth, 0));
                GraphLabel* cut = HeapNewLike<GraphLabel>(graph, text, fitted.c_str());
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
        if (element == nullptr) HeapDelete(value);
        return true;
    };
    int32_t placed = 0;
    auto advance = [&] {
        ++placed;
        entryX += stepX;
        textX += stepX;
        baseline += stepY;
    };
    if (!pie) {
        const bool lineLike = graph->baseType == graphBaseScatter || graph->type == 11;
        for (int pass = 0; pass < 2; ++pass) {
            const int base = graph->baseType;
            if (pass == 0 && base != graphBaseArea && base != graphBaseBar && base != graphBaseColumn) continue;
            for (int32_t i = 1; i <= graph->SeriesCount() && placed < shown; ++i) {
                GraphSeries* s = graph->Series(i);
                if (s == nullptr) continue;
                if (pass == 0 ? s->overlay == 0 : (s->overlay != 0 && !lineLike)) continue;
                GraphUpdateSeriesColumns(graph, i);
                if (!entryText(s, 1, -1)) return -1;
                GraphAttributeSet* own = s->set() != nullptr ? HeapNewLike<GraphAttributeSet>(graph, *s->set()) : nullptr;
                GraphElementCodes c;
                c.objectType = 1;
                c.subType = 8;
                c.series = s;
                SymbolBitmap* symbol = s->SeriesSymbol();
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
        return 0;
    }
    const GraphSeries* only = graph->SeriesCount() == 1 ? graph->Series(1) : nullptr;
    for (int32_t i = 1; i <= n && placed < shown; ++i) {
        GraphUpdateCategoryColumns(graph, i);
        if (const GraphValue* category = graph->categories->At(i)) {
            category->StoreToReportItem(graph->textReport, 1, graphColCategory);
        }
        if (!entryText(nullptr, 3, i)) return -1;
        GraphAttributeSet* own = text->set() != nullptr ? HeapNewLike<GraphAttributeSet>(graph, *text->set()) : nullptr;
        if (own != nullptr) {
            uint32_t color = DefaultPaletteColor(i);
            const GraphDataPoint* p = only != nullptr ? only->Point(i) : nullptr;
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
