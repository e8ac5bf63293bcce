// The legend of a chart: one entry per series (per category for pies), a
// colour box, line sample or symbol and the entry's display text. The
// layout measures it to reserve its rectangle; rendering adds its elements.
#pragma once

#include <cstdint>

#include "graph/graph_attributes.h"

class GraphModel;
class GraphText;

class GraphLegend : public GraphAttributeHolder {
public:
    GraphLegend(GraphModel* graph, GraphAttributeSet* set, const GraphText& text);
    GraphLegend(GraphModel* graph, const GraphLegend& source, GraphAttributeSet* set);
    ~GraphLegend() override;

    int ObjectType() const override { return 8; }

    // With automatic sizing, the text's font height.
    void SetTextHeight(int height);
    // The largest entry: 0, 1 without a legend (sizes 0), -1 when no
    // display value can be made.
    int Measure(int* width, int* height);
    // Adds the legend's elements in layout rectangle 1: 0, 1 without a
    // legend, 2 a pie without categories, 3 fewer than two series, -1 when
    // a display value cannot be made.
    int Build();
    // The number of entries (categories of a pie, series otherwise).
    int32_t EntryCount() const;
    // Whether the chart shows a legend at all.
    bool Shown() const;

    GraphModel* graph;
    GraphText* text = nullptr;
    int32_t location = 4;
};
