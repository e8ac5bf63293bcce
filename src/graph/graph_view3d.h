// The 3D view of a chart: how a point of the chart's model space (x and y
// in pixels, z the depth away from the viewer) lands on the drawing
// surface. A 2D chart's view leaves every point where it is; the view of a
// 3D chart is computed from the chart's elevation, rotation, perspective
// and depth before each rendering: centred on the plot, turned by the
// elevation about the x axis and by the rotation about the y axis, scaled
// to fit and drawn in perspective.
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
    // Projects a point in place (rounded half up, toward zero).
    void Project(GraphPoint3* point) const;
    // The scale of the fitted 3D view: 0.8 or less (1 for 2D charts).
    double scale() const { return scale_; }
    bool identity() const { return identity_; }

    // The transform's fields, for tests and tools.
    const double (&model() const)[4][4] { return m_; }
    const double (&screen() const)[4][4] { return m2_; }
    double perspective() const { return p_; }

private:
    bool identity_ = true;
    double scale_ = 1.0;
    double m_[4][4] = {};
    double m2_[4][4] = {};
    double w_ = 0, h_ = 0, d2_ = 0, p_ = 0, cx_ = 0, cy_ = 0, dh_ = 0;
};

// The view of a chart's display list.
GraphView3D* GraphGetView3D(const GraphModel* graph);
// One coordinate of a point projected through a 3D chart's view; a 2D
// chart answers the coordinate given.
int32_t GraphProjectX(const GraphModel* graph, int32_t x, int32_t y, int32_t z);
int32_t GraphProjectY(const GraphModel* graph, int32_t x, int32_t y, int32_t z);
int32_t GraphProjectZ(const GraphModel* graph, int32_t x, int32_t y, int32_t z);
