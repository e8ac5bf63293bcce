// Points whose value has no place on a scale (an infinite number): the
// charts leave them undrawn, and mark each at the edge of the plot its
// value lies beyond with a triangle in the point's colour pointing out of
// the plot.
#pragma once

#include <cstdint>

#include "graph/graph_display_list.h"

class GraphModel;
class GraphSeries;
class GraphValue;

// +1 for a value of +infinity, -1 for -infinity, 0 for any other (a finite
// number, not a number, a date, a text, none).
int GraphInfinity(const GraphValue* value);
// Whether a value can be placed on a scale: anything but an infinite
// number or not a number.
bool GraphPlaceable(const GraphValue* value);

// Adds the mark of point i of series s, its tip at (x, y) on the plot's
// edge, pointing along (dx, dy): one of them 0, the other +1 or -1.
void GraphMarkBeyond(GraphModel* graph, GraphSeries* s, int32_t i, int32_t x, int32_t y, int dx, int dy);
// The same with the tip a point of the 3D model, projected through the view.
void GraphMarkBeyond3D(GraphModel* graph, GraphSeries* s, int32_t i, GraphPoint3 tip, int dx, int dy);
