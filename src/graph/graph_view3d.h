// The 3D view of a chart: how a point of the chart's model space (x and y
// in pixels, z the depth away from the viewer) lands on the drawing
// surface. A 2D chart's view leaves every point where it is; the view of a
// 3D chart is computed from the chart's elevation, rotation, perspective
// and depth before each rendering.
#pragma once

#include <cstdint>

#include "graph/graph_heap.h"

struct GraphPoint3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

class GraphModel;

class GraphView3D : public HeapObject {
public:
    GraphView3D() = default;

    // Computes the transform for the chart (identity for 2D charts).
    void Compute(const GraphModel* graph);
    // Projects a point in place.
    void Project(GraphPoint3* point) const;
    // The scale of the fitted 3D view (1 for 2D charts).
    double scale() const { return scale_; }
    bool identity() const { return identity_; }

private:
    bool identity_ = true;
    double scale_ = 1.0;
};
