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
    // Lays the entries out for a chart of the size and margins, in the room
    // it leaves the legend: beside the plot at most half the chart's width
    // (two fifths beside a pie), above or below it at most two fifths of
    // its height.
    // In one column beside the plot, or one row above or below it while
    // each entry keeps a few characters; else the text is made smaller
    // (down to a floor, when it sizes itself), then the entries take more
    // columns or rows of whole names; when not every entry has a place,
    // the last one tells how many more there are. The legend's width and
    // height: 0, or -1 when no display value can be made.
    int Plan(int chartWidth, int chartHeight, int hMargin, int vMargin, int* width, int* height);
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
    // The plan: the entries in columns by rows (down the columns beside the
    // plot, along the rows above or below it), and how many of them are
    // shown (fewer than the entries: the next place says "+N more").
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t shown = 0;

private:
    // The "+N more" entry of count entries without a place, its text at
    // (x, baseline) in a box of the width and height: 0.
    int More(int32_t count, int x, int baseline, int width, int height);
};
