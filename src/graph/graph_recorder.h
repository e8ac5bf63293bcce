// RecordingGraph: a chart that draws nothing and keeps every setting it is
// handed as one line of a call log ("SetAxisFrame 2 5") and its series and
// data points as texts, so that tests can show what a graph object hands to
// the engine (installed with SetGraphFactory(MakeRecordingGraph)).
#pragma once

#include <string>
#include <vector>

#include "graph/graph_engine.h"

class RecordingGraph : public Graph {
public:
    struct Point {
        std::string category;  // "null" for a null value
        std::string value;
        bool null = false;
    };
    struct Series {
        std::string name;
        std::vector<Point> points;
    };

    RecordingGraph(int32_t width, int32_t height) : width(width), height(height) {}

    void Reset(int selector) override;
    void LoadSampleData(int withSeries) override;
    int AddSeries(std::u16string_view name, int position) override;
    int InsertData(int series, int position, const GraphHostValue pair[2], int kind) override;
    int SetDataNull(int series, int point) override;
    void SetSeriesDataType(int type) override { Log("SetSeriesDataType", type); }
    void SetCategoryDataType(int type) override { Log("SetCategoryDataType", type); }
    void SetValueDataType(int type) override { Log("SetValueDataType", type); }

    void SetType(int type) override { Log("SetType", type); }
    void SetHostOption(int option) override { Log("SetHostOption", option); }
    void SetColor(uint32_t color) override { Log("SetColor", color); }
    void SetBackColor(uint32_t color) override { Log("SetBackColor", color); }
    void SetShadeColor(uint32_t color) override { Log("SetShadeColor", color); }
    void SetPerspective(int16_t value) override { Log("SetPerspective", value); }
    void SetRotation(int16_t value) override { Log("SetRotation", value); }
    void SetDepth(int16_t value) override { Log("SetDepth", value); }
    void SetElevation(int16_t value) override { Log("SetElevation", value); }
    void SetSpacing(int32_t value) override { Log("SetSpacing", value); }
    void SetOverlap(int32_t value) override { Log("SetOverlap", value); }
    void SetTitle(std::u16string_view title) override;
    void SetPlotNullData(int on) override { Log("SetPlotNullData", on); }
    void SetLegendLocation(int location) override { Log("SetLegendLocation", location); }
    void SetCategorySort(int sort) override { Log("SetCategorySort", sort); }
    void SetSeriesSort(int sort) override { Log("SetSeriesSort", sort); }

    void SetAxisAutoscale(int axis, int32_t v) override { LogAxis("SetAxisAutoscale", axis, v); }
    void SetAxisDropLines(int axis, int v) override { LogAxis("SetAxisDropLines", axis, v); }
    void SetAxisFrame(int axis, int v) override { LogAxis("SetAxisFrame", axis, v); }
    void SetAxisMajorGridLine(int axis, int v) override { LogAxis("SetAxisMajorGridLine", axis, v); }
    void SetAxisMinorGridLine(int axis, int v) override { LogAxis("SetAxisMinorGridLine", axis, v); }
    void SetAxisOriginLine(int axis, int v) override { LogAxis("SetAxisOriginLine", axis, v); }
    void SetAxisPrimaryLine(int axis, int v) override { LogAxis("SetAxisPrimaryLine", axis, v); }
    void SetAxisSecondaryLine(int axis, int v) override { LogAxis("SetAxisSecondaryLine", axis, v); }
    void SetAxisMajorTic(int axis, int v) override { LogAxis("SetAxisMajorTic", axis, v); }
    void SetAxisMinorTic(int axis, int v) override { LogAxis("SetAxisMinorTic", axis, v); }
    void SetAxisLabel(int axis, std::u16string_view label) override;
    void SetAxisMajorDivisions(int axis, int32_t v) override { LogAxis("SetAxisMajorDivisions", axis, v); }
    void SetAxisMinorDivisions(int axis, int32_t v) override { LogAxis("SetAxisMinorDivisions", axis, v); }
    void SetAxisLabelEvery(int axis, int32_t v) override { LogAxis("SetAxisLabelEvery", axis, v); }
    void SetAxisShadeBackEdge(int axis, int32_t v) override { LogAxis("SetAxisShadeBackEdge", axis, v); }
    void SetAxisScaleType(int axis, int v) override { LogAxis("SetAxisScaleType", axis, v); }
    void SetAxisScaleValue(int axis, int v) override { LogAxis("SetAxisScaleValue", axis, v); }
    void SetAxisRoundTo(int axis, double v) override;
    void SetAxisRoundToUnit(int axis, int v) override { LogAxis("SetAxisRoundToUnit", axis, v); }
    void SetAxisMaximum(int axis, const double* v) override;
    void SetAxisMinimum(int axis, const double* v) override;
    void SetAxisRange(int axis, const double* minimum, const double* maximum) override;
    void SetAxisMaximumDateTime(int axis, const shDateTime* v) override;
    void SetAxisMinimumDateTime(int axis, const shDateTime* v) override;
    void SetAxisDateTimeRange(int axis, const shDateTime* minimum, const shDateTime* maximum) override;

    void SetTextAttributes(int text, const GraphTextAttributes& a) override;
    void SetTextFontHeight(int text, int32_t height) override;

    // The settings lines since the chart was made, in call order.
    std::vector<std::string> calls;
    std::vector<Series> series;
    bool sampleData = false;
    std::u16string title;
    int32_t width;
    int32_t height;

    // Every series and point as lines: "series NAME" then
    // "  CATEGORY = VALUE" (" (null)" after a null point).
    std::string DataText() const;
    // The lines of the log that begin with the prefix, joined by "\n".
    std::string CallsStartingWith(std::string_view prefix) const;

private:
    void Log(const char* name, long long v);
    void LogAxis(const char* name, int axis, long long v);
};

// The factory of recording charts.
Graph* MakeRecordingGraph(LXInstance* owner, HWND window, int32_t width, int32_t height);

// The text form of a host value: a double with %g, the text, a date-time as
// "yyyy-mm-dd hh:mm:ss" (a date alone as "yyyy-mm-dd", a time alone as
// "hh:mm:ss"), "null" for null.
std::string GraphHostValueText(const GraphHostValue& value);
// The same forms for a double and a date-time.
std::string GraphNumberText(double value);
std::string GraphDateTimeText(const shDateTime& value, bool timeOnly);
