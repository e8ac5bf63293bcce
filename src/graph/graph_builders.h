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
// Runs the builder of the chart's base type and flags (nothing for the
// types whose builders are not here); 0 when one ran, 1 otherwise.
int GraphBuildData(GraphModel* graph);
