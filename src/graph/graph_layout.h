// The layout of a chart: ten rectangles (title, legend, plot area, the
// three axis labels, the three axis value strips and the plot rectangle),
// the automatic font sizes and tick lengths from the chart's size, and the
// bar and column geometry that the chart builders share.
#pragma once

#include <cstdint>

#include "graph/graph_heap.h"

class GraphModel;

// The rectangles.
enum : int {
    graphRectTitle = 0,
    graphRectLegend = 1,
    graphRectPlotArea = 2,
    graphRectHorizontalLabel = 3,
    graphRectVerticalLabel = 4,
    graphRectSeriesLabel = 5,
    graphRectHorizontalValues = 6,
    graphRectVerticalValues = 7,
    graphRectSeriesValues = 8,
    graphRectPlot = 9,
};

// What GraphLayoutPlot answers when the plot would have no room.
constexpr int graphLayoutNoRoom = 1001;

class GraphLayout : public HeapObject {
public:
    GraphLayout() = default;
    GraphLayout(const GraphLayout& source) = default;

    void Set(int number, int32_t left, int32_t top, int32_t width, int32_t height);
    void Clear();
    int32_t left[10] = {};
    int32_t top[10] = {};
    int32_t width[10] = {};
    int32_t height[10] = {};
};

// The automatic font sizes (min(width, height) / 20) and the tick lengths
// (height / 75 and / 150).
void GraphSizeFonts(GraphModel* graph);
// The ten rectangles: 0, 1001 when the plot has no room, -1 when the title
// cannot be evaluated or the legend location is not 0..4.
int GraphLayoutPlot(GraphModel* graph);
// The 3D adjustments of the layout (axes moved to the sides the view shows).
void GraphAdjust3DLayout(GraphModel* graph);

// Bar and column geometry over an extent e in pixels.
double GraphBarWidth(const GraphModel* graph, double e);
double GraphGroupWidth(const GraphModel* graph, double e);
double GraphGroupGap(const GraphModel* graph, double e);
double GraphGroupPitch(const GraphModel* graph, double e);
double GraphSeriesSlotWidth(const GraphModel* graph, double e);
int32_t GraphSlotPitch(const GraphModel* graph, double w);
int32_t GraphSolidDepth(const GraphModel* graph);
// The number of category positions and of non-overlay series (at least 1).
int32_t GraphCategoryPositions(const GraphModel* graph);
int32_t GraphBarSeriesCount(const GraphModel* graph);
