// Axis drawing: the elements of the axes of a chart (lines, tick marks,
// grid and origin lines, tick labels), added before or after the data as
// rendering orders, and the walls of 3D charts.
#pragma once

class GraphModel;

// The horizontal and vertical axes by the chart's base type; pies get none.
int GraphDrawAxes(GraphModel* graph);
// The back walls of 3D charts.
int GraphDrawAxisWalls(GraphModel* graph);
