// Services of the business graph engine that the host boundary calls on:
// the graph window class, and the operations of a chart that the graph
// interfaces hand to the host (GraphServices). A chart offers them through
// Graph::HostServices; a chart without them (the recording chart) counts
// as no graph for the host.
#pragma once

#include <cstdint>
#include <string_view>

#include "graph/graph_engine.h"
#include "platform/win/types.h"

struct GraphSaveLoss;

// Registers the graph window class "QVGraph"; 1 registered, 0 not.
int RegisterGraphWindowClass(HINSTANCE module);
// True once the graph window class is registered.
bool IsGraphClassRegistered();

// An import request: a text or a file name (null for the clipboard), the
// kind flags (1 clipboard, 2 text, 8 file, plus the caller's), the first,
// second and last values of the caller, and two fields -1.
struct GraphImportRequest {
    const char16_t* source;
    uint16_t kind;
    int32_t first;
    int32_t second;
    int16_t last;
    int16_t reserved1;
    int16_t reserved2;
};

// Colour kinds of the attribute getters and setters.
enum : int { graphColorForeground = 0, graphColorBackground = 1, graphColorShade = 2, graphColorLine = 3 };

// The host's operations on one chart. Series and data points count from 1,
// categories from 1 (position 0 appends). Getters of attributes return 0 or
// a negative code; setters 0 or -1. Text attribute and axis attribute
// records are the engine's own layout and pass through unread.
class GraphServices {
public:
    virtual ~GraphServices() = default;

    virtual int LoadSampleData(int withSeries) = 0;
    virtual int Paint(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual int CopyToClipboard() = 0;
    virtual int Reset(int selector) = 0;
    virtual int SaveAs(const char16_t* fileName, int format, int formatWithHeaders, int encoding) = 0;
    // As SaveAs; loss (when the chart counts it) receives the characters of
    // the file's texts its code page could not carry.
    virtual int SaveAsCounting(const char16_t* fileName, int format, int formatWithHeaders, int encoding,
                               GraphSaveLoss* loss) {
        (void)loss;
        return SaveAs(fileName, format, formatWithHeaders, encoding);
    }
    virtual int ImportFile(const GraphImportRequest& request) = 0;
    // The element kind, series and point under a point of the chart.
    virtual int HitTest(POINT point, int* element, int* series, int* dataPoint) = 0;

    virtual int GetType() = 0;
    virtual void SetType(int type) = 0;
    virtual const char16_t* GetTitle() = 0;
    virtual void SetTitle(const char16_t* title) = 0;
    virtual uint32_t GetColor() = 0;
    virtual void SetColor(uint32_t color) = 0;
    virtual uint32_t GetBackColor() = 0;
    virtual void SetBackColor(uint32_t color) = 0;
    virtual uint32_t GetShadeColor() = 0;
    virtual void SetShadeColor(uint32_t color) = 0;
    virtual int GetHostOption() = 0;
    virtual void SetHostOption(int option) = 0;
    virtual int32_t GetOverlap() = 0;
    virtual void SetOverlap(int32_t value) = 0;
    virtual int32_t GetSpacing() = 0;
    virtual void SetSpacing(int32_t value) = 0;
    virtual int16_t GetElevation() = 0;
    virtual void SetElevation(int16_t value) = 0;
    virtual int16_t GetRotation() = 0;
    virtual void SetRotation(int16_t value) = 0;
    virtual int16_t GetPerspective() = 0;
    virtual void SetPerspective(int16_t value) = 0;
    virtual int16_t GetDepth() = 0;
    virtual void SetDepth(int16_t value) = 0;
    virtual int GetSeriesSort() = 0;
    virtual void SetSeriesSort(int sort) = 0;
    virtual int GetCategorySort() = 0;
    virtual void SetCategorySort(int sort) = 0;
    virtual int16_t GetPlotNullData() = 0;
    virtual int SetPlotNullData(int on) = 0;
    virtual int GetLegendLocation() = 0;
    virtual void SetLegendLocation(int location) = 0;
    // Records: a GraphTextRecord (graph/graph_text.h) per text, a
    // GraphAxisRecord (graph/graph_axis.h) per axis.
    virtual int GetTextAttributes(int text, void* attributes) = 0;
    virtual void SetTextAttributes(int text, const void* attributes) = 0;
    virtual int GetAxisAttributes(int axis, void* attributes) = 0;
    virtual void SetAxisAttributes(int axis, const void* attributes) = 0;

    virtual int InsertCategory(int position, const GraphHostValue* value) = 0;
    virtual int DeleteCategory(const GraphHostValue* value) = 0;
    virtual int FindCategory(const GraphHostValue* value) = 0;
    virtual int CategoryCount() = 0;
    virtual const char16_t* GetCategoryLabel(int category) = 0;
    // count is 1 or 2 records.
    virtual int InsertData(int series, int position, const GraphHostValue* values, int count) = 0;
    virtual int SetData(int series, int point, const GraphHostValue* values, int count) = 0;

    virtual int AddSeries(const char16_t* name, int position) = 0;
    virtual int DeleteSeries(int series) = 0;
    virtual int FindSeries(const char16_t* name) = 0;  // -1 when absent
    virtual int SeriesCount() = 0;
    virtual const char16_t* GetSeriesName(int series) = 0;  // null for a bad index
    virtual int PointCount(int series) = 0;
    virtual int DeleteDataPoint(int series, int point) = 0;  // -1 for a bad series or point

    // Selector 0 the first value, 1 the second, 2 the series number.
    virtual double GetDataValue(int series, int point, int selector) = 0;
    virtual int32_t GetDataLong(int series, int point, int selector) = 0;
    virtual int GetDataValueObject(int series, int point, int selector, GraphHostValue* value) = 0;

    // Attributes of a data point (point > 0) or of a series (point 0).
    // Line style words hold the style in the low byte and the width in the
    // high byte.
    virtual int GetColor(int series, int point, int kind, uint32_t* color) = 0;
    virtual int SetColor(int series, int point, int kind, uint32_t color) = 0;
    virtual int GetLineStyle(int series, int point, uint16_t* word) = 0;
    virtual int SetLineStyle(int series, int point, uint16_t word) = 0;
    virtual int GetFillPattern(int series, int point, int16_t* pattern) = 0;
    virtual int SetFillPattern(int series, int point, int16_t pattern) = 0;
    virtual int GetSymbol(int series, int point, int16_t* symbol) = 0;
    virtual int SetSymbol(int series, int point, int16_t symbol) = 0;
    virtual int GetPieExplode(int series, int point, int32_t* percent) = 0;
    virtual int SetPieExplode(int series, int point, int32_t percent) = 0;
    virtual int GetOverlay(int series, int32_t* flag) = 0;
    virtual int SetOverlay(int series, int32_t flag) = 0;
    virtual int ResetDataStyle(int series, int point) = 0;
};
