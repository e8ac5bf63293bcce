// What graph objects and hosts ask of the business graph engine: a chart
// (Graph) that they create, fill with series and data points, configure,
// paint and destroy. Charts are the engine's (graph/graph_chart.h) unless a
// factory is installed through SetGraphFactory (tests install charts that
// record what they were handed, graph/graph_recorder.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/shr/datetime.h"
#include "platform/win/gdi.h"

struct LXInstance;
class GraphServices;

// The three axes of a chart.
enum GraphAxisId : int { graphAxisSeries = 0, graphAxisCategory = 1, graphAxisValues = 2 };

// The chart texts that a graph object styles.
enum GraphTextId : int {
    graphTextTitle = 1,
    graphTextSeriesLabel = 2,
    graphTextCategoryLabel = 3,
    graphTextValuesLabel = 4,
    graphTextSeriesAxis = 5,
    graphTextCategoryAxis = 6,
    graphTextValuesAxis = 7,
    graphTextLegend = 8,
    graphTextPieLabels = 9,
};

// Engine chart types (GraphSetType).
enum GraphType : int {
    graphTypeArea = 0,
    graphTypeBar = 1,
    graphTypeBar3D = 2,
    graphTypeBar3DObjects = 3,
    graphTypeStackedBar = 4,
    graphTypeStackedBar3DObjects = 5,
    graphTypeColumn = 6,
    graphTypeColumn3D = 7,
    graphTypeColumn3DObjects = 8,
    graphTypeStackedColumn = 9,
    graphTypeStackedColumn3DObjects = 10,
    graphTypeLine = 11,
    graphTypePie = 12,
    graphTypeScatter = 13,
    graphTypePie3D = 14,
    graphTypeArea3D = 15,
    graphTypeLine3D = 16,
};

// Value types and flags of a host value handed to InsertData.
enum : uint16_t {
    graphValueDouble = 4,
    graphValueText = 6,
    graphValueDate = 12,
    graphValueTime = 13,
    graphValueDateTime = 14,
    graphValueFlags = 0x0D00,
    graphValueNull = 0x0001,
};

// One host value: double points at a double, text at the text itself (null
// for a null text), time and datetime at a shDateTime.
struct GraphHostValue {
    const void* value;
    uint16_t flags;  // graphValueFlags, plus graphValueNull
    uint16_t type;
};

// The style of one chart text.
struct GraphTextAttributes {
    uint32_t textColor;
    uint32_t backColor;
    int32_t autosize;
    int32_t alignment;  // 0 left, 1 center, 2 right
    LOGFONTW font;
    std::u16string_view format;
    std::u16string_view displayExpression;
};

// A chart. Every setter marks the chart for redraw except SetAxisLabelEvery;
// ranges and clamping of the settings are the engine's.
class Graph {
public:
    virtual ~Graph() = default;

    // The operations the host may call on the chart (graph/graph_services.h);
    // null for a chart that offers none, which the host sees as no chart.
    virtual GraphServices* HostServices() { return nullptr; }

    // Deletes all series and the category list (selector 0).
    virtual void Reset(int selector) = 0;
    // Replaces the data by the engine's sample data.
    virtual void LoadSampleData(int withSeries) = 0;
    // Adds a series, or finds the one of that name: its 1-based number.
    virtual int AddSeries(std::u16string_view name, int position) = 0;
    // Adds a point {category, value} to a series: its 1-based index.
    virtual int InsertData(int series, int position, const GraphHostValue pair[2], int kind) = 0;
    // Clears both values of a point and marks it null; -1 without the series.
    virtual int SetDataNull(int series, int point) = 0;
    // Data type of an axis: 1 string, 2 number, 3 date, 5 time, 0 other.
    virtual void SetSeriesDataType(int type) = 0;
    virtual void SetCategoryDataType(int type) = 0;
    virtual void SetValueDataType(int type) = 0;

    virtual void SetType(int type) = 0;
    virtual void SetHostOption(int option) = 0;
    virtual void SetColor(uint32_t color) = 0;
    virtual void SetBackColor(uint32_t color) = 0;
    virtual void SetShadeColor(uint32_t color) = 0;
    virtual void SetPerspective(int16_t value) = 0;
    virtual void SetRotation(int16_t value) = 0;
    virtual void SetDepth(int16_t value) = 0;
    virtual void SetElevation(int16_t value) = 0;
    virtual void SetSpacing(int32_t value) = 0;
    virtual void SetOverlap(int32_t value) = 0;
    virtual void SetTitle(std::u16string_view title) = 0;
    virtual void SetPlotNullData(int on) = 0;
    // 0 none, 1 left, 2 right, 3 top, 4 bottom.
    virtual void SetLegendLocation(int location) = 0;
    // 0 unsorted, 1 ascending, 2 descending.
    virtual void SetCategorySort(int sort) = 0;
    virtual void SetSeriesSort(int sort) = 0;

    // Axis settings, each for one GraphAxisId. Line styles: 0 solid, 1 dash,
    // 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none; tics: 0 none, 1 inside,
    // 2 outside, 3 straddle.
    virtual void SetAxisAutoscale(int axis, int32_t value) = 0;
    virtual void SetAxisDropLines(int axis, int style) = 0;
    virtual void SetAxisFrame(int axis, int style) = 0;
    virtual void SetAxisMajorGridLine(int axis, int style) = 0;
    virtual void SetAxisMinorGridLine(int axis, int style) = 0;
    virtual void SetAxisOriginLine(int axis, int style) = 0;
    virtual void SetAxisPrimaryLine(int axis, int style) = 0;
    virtual void SetAxisSecondaryLine(int axis, int style) = 0;
    virtual void SetAxisMajorTic(int axis, int tic) = 0;
    virtual void SetAxisMinorTic(int axis, int tic) = 0;
    virtual void SetAxisLabel(int axis, std::u16string_view label) = 0;
    virtual void SetAxisMajorDivisions(int axis, int32_t value) = 0;
    virtual void SetAxisMinorDivisions(int axis, int32_t value) = 0;
    virtual void SetAxisLabelEvery(int axis, int32_t value) = 0;  // no redraw
    virtual void SetAxisShadeBackEdge(int axis, int32_t value) = 0;
    // 0 linear, 1 log 10, 2 log e.
    virtual void SetAxisScaleType(int axis, int type) = 0;
    // 0 actual, 1 cumulative, 2 percentage, 3 cumulative percent.
    virtual void SetAxisScaleValue(int axis, int value) = 0;
    virtual void SetAxisRoundTo(int axis, double value) = 0;
    // 0 default, 1 years, 2 months, 3 days, 4 hours, 5 minutes, 6 seconds,
    // 7 microseconds.
    virtual void SetAxisRoundToUnit(int axis, int unit) = 0;
    virtual void SetAxisMaximum(int axis, const double* value) = 0;
    virtual void SetAxisMinimum(int axis, const double* value) = 0;
    virtual void SetAxisRange(int axis, const double* minimum, const double* maximum) = 0;
    virtual void SetAxisMaximumDateTime(int axis, const shDateTime* value) = 0;
    virtual void SetAxisMinimumDateTime(int axis, const shDateTime* value) = 0;
    virtual void SetAxisDateTimeRange(int axis, const shDateTime* minimum, const shDateTime* maximum) = 0;

    virtual void SetTextAttributes(int text, const GraphTextAttributes& attributes) = 0;
    virtual void SetTextFontHeight(int text, int32_t height) = 0;

    // Draws the chart into the target's rectangle from its kept picture of
    // itself (made again when the chart changed or its size did), its texts
    // measured on the measuring device context. A chart that cannot draw
    // leaves the rectangle as it is.
    virtual void Paint(HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)measure, (void)target, (void)x, (void)y, (void)width, (void)height;
    }
    // Draws the chart straight into the target (printing and metafiles),
    // measured on the measuring context (the printer's while printing).
    virtual void PaintDirect(HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height) {
        Paint(measure, target, x, y, width, height);
    }
};

// Makes the chart of a graph object: the report, its window, and the size
// in pixels. Null when the engine cannot make one.
using GraphFactory = Graph* (*)(LXInstance* owner, HWND window, int32_t width, int32_t height);

// Paints a chart on screen: resized to the rectangle when its size
// changed, from its kept picture of itself (made again when the chart
// changed). Null is ignored.
void GraphPaint(Graph* graph, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height);
// Paints a chart directly, without the kept picture (printing and
// metafiles), measuring on one device context and drawing on another.
void GraphPaintDirect(Graph* graph, HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height);

// Installs a factory of charts; null goes back to the engine's charts.
void SetGraphFactory(GraphFactory factory);
// A new chart from the installed factory (the engine's without one).
Graph* GraphCreateForObject(LXInstance* owner, HWND window, int32_t width, int32_t height);
// Destroys a chart and everything it owns; null is ignored.
void GraphDestroy(Graph* graph);
