// The engine's chart: a chart model in a pool of its own, behind the
// operations graph objects call (Graph); the host's graph interfaces reach
// it through its services (graph/graph_host_services.h).
#pragma once

#include <cstdint>
#include <string>

#include "graph/graph_engine.h"
#include "graph/graph_host_services.h"

// Only pointers to these two types appear in this header, so the declarations are enough and their
// own headers stay out of it.
class GraphModel;
struct shPool;

// Owns one pool and one model for its whole life. The constructor is private, so outside code can
// get a chart only through Make, which guarantees that both pointers are valid.
class EngineChart final : public Graph {
public:
    // Null when the pool or the model cannot be had.
    static EngineChart* Make(LXInstance* owner, HWND window, int32_t width, int32_t height);
    // Overrides a virtual destructor, so deleting the chart through the Graph pointer that
    // MakeEngineChart returns also releases the model and the pool.
    ~EngineChart() override;
    // A copy would hold the same pool and model, and both destructors would then free them.
    EngineChart(const EngineChart&) = delete;
    EngineChart& operator=(const EngineChart&) = delete;

    // Lends the model without giving up ownership; the pointer is dead once the chart is deleted.
    GraphModel* model() const { return graph_; }

    // ---- Graph ----
    GraphServices* HostServices() override { return &services_; }
    void Reset(int selector) override;
    void LoadSampleData(int withSeries) override;
    int AddSeries(std::u16string_view name, int position) override;
    // The bound of 2 is not enforced, since an array parameter is a plain pointer; the caller must
    // supply both elements.
    int InsertData(int series, int position, const GraphHostValue pair[2], int kind) override;
    int SetDataNull(int series, int point) override;
    void SetSeriesDataType(int type) override;
    void SetCategoryDataType(int type) override;
    void SetValueDataType(int type) override;
    void SetType(int type) override;
    void SetHostOption(int option) override;
    void SetColor(uint32_t color) override;
    void SetBackColor(uint32_t color) override;
    void SetShadeColor(uint32_t color) override;
    void SetPerspective(int16_t value) override;
    void SetRotation(int16_t value) override;
    void SetDepth(int16_t value) override;
    void SetElevation(int16_t value) override;
    void SetSpacing(int32_t value) override;
    void SetOverlap(int32_t value) override;
    void SetTitle(std::u16string_view title) override;
    void SetPlotNullData(int on) override;
    void SetLegendLocation(int location) override;
    void SetCategorySort(int sort) override;
    void SetSeriesSort(int sort) override;
    void SetAxisAutoscale(int axis, int32_t value) override;
    void SetAxisDropLines(int axis, int style) override;
    void SetAxisFrame(int axis, int style) override;
    void SetAxisMajorGridLine(int axis, int style) override;
    void SetAxisMinorGridLine(int axis, int style) override;
    void SetAxisOriginLine(int axis, int style) override;
    void SetAxisPrimaryLine(int axis, int style) override;
    void SetAxisSecondaryLine(int axis, int style) override;
    void SetAxisMajorTic(int axis, int tic) override;
    void SetAxisMinorTic(int axis, int tic) override;
    void SetAxisLabel(int axis, std::u16string_view label) override;
    void SetAxisMajorDivisions(int axis, int32_t value) override;
    void SetAxisMinorDivisions(int axis, int32_t value) override;
    void SetAxisLabelEvery(int axis, int32_t value) override;
    void SetAxisShadeBackEdge(int axis, int32_t value) override;
    void SetAxisScaleType(int axis, int type) override;
    void SetAxisScaleValue(int axis, int value) override;
    void SetAxisRoundTo(int axis, double value) override;
    void SetAxisRoundToUnit(int axis, int unit) override;
    // The bounds come as pointers so that null can mean "not given", which leaves the axis
    // untouched.
    void SetAxisMaximum(int axis, const double* value) override;
    void SetAxisMinimum(int axis, const double* value) override;
    void SetAxisRange(int axis, const double* minimum, const double* maximum) override;
    void SetAxisMaximumDateTime(int axis, const shDateTime* value) override;
    void SetAxisMinimumDateTime(int axis, const shDateTime* value) override;
    void SetAxisDateTimeRange(int axis, const shDateTime* minimum, const shDateTime* maximum) override;
    void SetTextAttributes(int text, const GraphTextAttributes& attributes) override;
    void SetTextFontHeight(int text, int32_t height) override;
    void Paint(HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void PaintDirect(HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    // Takes over both pointers and checks neither, relying on Make to pass only valid ones.
    EngineChart(shPool* pool, GraphModel* graph) : pool_(pool), graph_(graph), services_(graph) {}

    // Must outlive graph_, which was created from it.
    shPool* pool_;
    // Set once in the constructor and used by the methods without a null check.
    GraphModel* graph_;
    // Embedded in the chart, so the pointer from HostServices is valid only as long as the chart.
    // Members are destroyed after the destructor's body, when the model is already gone, so its
    // destructor must not use the model.
    EngineServices services_;
};

// The engine's charts for graph objects and host graphs.
Graph* MakeEngineChart(LXInstance* owner, HWND window, int32_t width, int32_t height);
