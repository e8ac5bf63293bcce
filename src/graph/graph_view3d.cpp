#include "graph/graph_view3d.h"

void GraphView3D::Compute(const GraphModel*) {
    identity_ = true;
    scale_ = 1.0;
}

void GraphView3D::Project(GraphPoint3*) const {}
