// The model of one chart (GraphModel): its type and 3D view, its size, its
// title, legend, three axes, categories and series, its texts, its display
// list and layout, and the kept picture of its last rendering. Everything a
// chart allocates lives under its own pool owner, so destroying it releases
// the owner. Also its creation with defaults, copy, destruction, the dirty
// and rendered flags, and the chart window class.
#pragma once

#include <cstdint>

#include "graph/graph_attributes.h"
#include "graph/graph_heap.h"
#include "platform/win/types.h"

class GraphAxis;
class GraphCategoryList;
class GraphDisplayList;
class GraphLabel;
class GraphLayout;
class GraphLegend;
class GraphSeries;
class GraphText;
class GraphTextReport;
struct LXInstance;

// Base types (what the chart builders and axes go by).
enum : int {
    graphBaseArea = 0,
    graphBaseBar = 1,
    graphBaseColumn = 6,
    graphBaseLine = 11,
    graphBasePie = 12,
    graphBaseScatter = 13,
};

class GraphModel : public GraphAttributeHolder {
public:
    // Steps common to every creator: defaults of the record, the display
    // list, the colours and the parts.
    GraphModel(LXInstance* owner, HWND window, int32_t width, int32_t height, uint32_t color, uint32_t backColor,
               uint32_t shadeColor);
    // A copy of another chart (no text report of its own, no image).
    GraphModel(const GraphModel& source, LXInstance* owner);
    // The full tear-down of the chart's objects.
    ~GraphModel() override;

    // What the 3D view reads.
    virtual int32_t GetPlotWidth() const;
    virtual int32_t GetPlotHeight() const;
    virtual int32_t GetDepthPixels() const;
    virtual int32_t GetCentreX() const { return centreX; }
    virtual int32_t GetCentreY() const { return centreY; }
    virtual int32_t GetElevation() const { return elevation; }
    virtual int32_t GetRotation() const { return rotation; }
    virtual int32_t GetPerspective() const { return perspective; }
    // 1 unless the chart is a pie.
    virtual int HasAxes() const { return baseType != graphBasePie ? 1 : 0; }
    virtual int HasAxesToo() const { return HasAxes(); }
    virtual int32_t GetPlotSize() const { return plotSize; }

    // The series at 1..count, else null; the count.
    GraphSeries* Series(int32_t index) const;
    int32_t SeriesCount() const;
    // The axis of a GraphAxisId (0 series, 1 category, 2 value), else null.
    GraphAxis* Axis(int id) const;
    // The horizontal and vertical axes (swapped for Bar charts).
    GraphAxis* HorizontalAxis() const;
    GraphAxis* VerticalAxis() const;
    // The text object of a GraphTextId, else null.
    GraphText* TextById(int id) const;

    HWND window = nullptr;
    LXInstance* ownerInstance = nullptr;
    int32_t type = 0;
    int32_t baseType = graphBaseArea;
    int32_t width = 0;
    int32_t height = 0;
    int32_t plotSize = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    GraphLegend* legend = nullptr;
    int32_t border = 0;
    int32_t hMargin = 0;
    int32_t vMargin = 0;
    int32_t extraValue = 0;
    int32_t sampleMode = 0;
    GraphLabel* title = nullptr;
    GraphText* defaultText = nullptr;
    GraphDisplayList* displayList = nullptr;
    GraphLayout* layout = nullptr;
    int32_t is3D = 0;
    int32_t solid = 0;
    int32_t stacked = 0;
    double overlap = 0;
    double spacing = 1.0;
    int16_t elevation = 20;
    int16_t rotation = -20;
    int16_t perspective = 2;
    double depth = 1.0;
    int32_t seriesSort = 1;
    GraphAxis* seriesAxis = nullptr;
    GraphAxis* categoryAxis = nullptr;
    GraphAxis* valueAxis = nullptr;
    GraphCategoryList* categories = nullptr;
    HeapPtrList* seriesList = nullptr;
    int32_t plotNullData = 0;
    int32_t dataTypeChangeAllowed = 1;
    GraphTextReport* textReport = nullptr;
    int32_t ownsTextReport = 0;
    int16_t textItems[10] = {};
    GraphText* pieLabelText = nullptr;
    int32_t dirty = 1;
    int32_t rendered = 0;
    HBITMAP image = nullptr;

private:
    void CreateParts();
};

// Creators: a new owner in the pool, the chart under it; null when the
// owner or the chart cannot be had. Each records the chart as the most
// recently created one.
// A chart of a report's graph object (colours 0, white, grey; defaults).
GraphModel* GraphCreateForObject(LXInstance* instance, shPool* pool, HWND window, int32_t width, int32_t height);
// A host chart with defaults: colour, white background, half of it as shade.
GraphModel* GraphCreateStandalone(shPool* pool, HWND window, int32_t width, int32_t height, uint32_t color,
                                  uint32_t backColor);
// A copy under a new owner of the source's pool (or the given one).
GraphModel* GraphCopy(const GraphModel* source, shPool* pool = nullptr, LXInstance* owner = nullptr);
GraphModel* GraphGetLastCreated();
// Releases the chart's GDI objects, picture and text report, then its
// owner, which frees every block at once: 0, or -1 for null.
int GraphDestroy(GraphModel* graph);
// Empties the pen and brush caches and deletes the picture: 0.
int GraphFreeImages(GraphModel* graph);

int GraphMarkDirty(GraphModel* graph);
// Deletes the picture and marks the chart dirty.
int GraphDropImage(GraphModel* graph);
// A new size: fonts and tick lengths sized again, picture dropped.
int GraphSetWidth(GraphModel* graph, int32_t width);
int GraphSetHeight(GraphModel* graph, int32_t height);
// The chart's own colours and pattern (a set of its own made on first use).
int GraphSetColors(GraphModel* graph, uint32_t color, uint32_t backColor, uint32_t shadeColor, int32_t pattern);
int GraphApplyColors(GraphModel* graph);
// The shared default font height from the chart's height (height / 20).
void GraphSetDefaultFontHeight(GraphModel* graph);
// Column type, overlap 0, spacing 100%, border 1, sorts ascending, the
// "(None)" title and axis labels, the default expressions, the pie labels'
// transparent background.
int GraphResetToDefaults(GraphModel* graph);
// 1 when the chart shows real data; else 0 after loading its sample again.
int GraphRefreshSampleData(GraphModel* graph);
