// The charts of graph objects and hosts: the engine's, unless a factory is
// installed; their destruction and painting.
#include "graph/graph_chart.h"
#include "graph/graph_engine.h"

namespace {

GraphFactory gFactory = nullptr;

}  // namespace

void SetGraphFactory(GraphFactory factory) {
    gFactory = factory;
}

Graph* GraphCreateForObject(LXInstance* owner, HWND window, int32_t width, int32_t height) {
    return gFactory != nullptr ? gFactory(owner, window, width, height) : MakeEngineChart(owner, window, width, height);
}

void GraphDestroy(Graph* graph) {
    delete graph;
}

void GraphPaint(Graph* graph, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (graph != nullptr) graph->Paint(dc, dc, x, y, width, height);
}

void GraphPaintDirect(Graph* graph, HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (graph != nullptr) graph->PaintDirect(measure != nullptr ? measure : target, target, x, y, width, height);
}
