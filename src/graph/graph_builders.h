// The chart builders: from the series and their points, the display
// elements of the data (bars, stacked segments, ...) in the plot rectangle.
// Builders only compute positions and create elements; the elements make
// their shapes when the display list runs.
#pragma once

class GraphModel;

// -1 without category positions, -2 without series, else 0.
int GraphBuildColumn(GraphModel* graph);
int GraphBuildBar(GraphModel* graph);
int GraphBuildStackedColumn(GraphModel* graph);
int GraphBuildStackedBar(GraphModel* graph);
// The lines of the series whose overlay flag is the mode (0 a Line chart's
// series, 1 the overlay series of Area and Column charts); 1 when there is
// nothing to draw, else 0.
int GraphBuildLine(GraphModel* graph, int overlay);
// The overlay series of a Bar chart as lines across the bars: 1 when there
// is nothing to draw, else 0.
int GraphBuildBarOverlay(GraphModel* graph);
// -1 without category positions, else 0.
int GraphBuildArea(GraphModel* graph);
int GraphBuildScatter(GraphModel* graph);
// 1 without series, else 0.
int GraphBuildPie(GraphModel* graph);
// The pie radius that leaves room for the most exploded slice of each ring
// (radius * radius / (radius + c)); 1 for a radius of 0 or less.
double GraphPieRadius(const GraphModel* graph, double radius);
// The builders of 3D charts: every series in a slot of its own along the
// depth, the last series deepest, and the nearer parts created later.
// Boxes of 3D columns and bars: -1 without category positions, -2 without
// series, else 0.
int GraphBuildColumn3D(GraphModel* graph);
int GraphBuildBar3D(GraphModel* graph);
// Ribbons of the series whose overlay flag is the mode (0 the series of a
// 3D Line chart, 1 the overlay series of 3D Area and Column charts): 1
// when there is nothing to draw, else 0.
int GraphBuildLine3D(GraphModel* graph, int overlay);
// The overlay series of a 3D Bar chart as ribbons across the bars.
int GraphBuildBarOverlay3D(GraphModel* graph);
// Solid areas: -1 without category positions, else 0.
int GraphBuildArea3D(GraphModel* graph);
// Pies of a thickness, one ring per series: 1 without series, else 0.
int GraphBuildPie3D(GraphModel* graph);
// Runs the builder of the chart's base type and flags, then its overlay
// series; 0 when one ran, 1 otherwise.
int GraphBuildData(GraphModel* graph);
