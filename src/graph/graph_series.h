// The data of a chart: series with their data points, the category list
// they share, the graph-level series list (sorted insert, find, delete,
// recolour, reset), the data setters used by the graph functions, the axis
// kind checks, totals and extremes, and the data ranges handed to the axes
// before every layout. Point i of every series belongs to category i
// (except in Scatter charts, where each point has its own x). Indices
// count from 1.
#pragma once

#include <cstdint>

#include "graph/graph_attributes.h"
#include "graph/graph_engine.h"
#include "graph/graph_heap.h"

class GraphLabel;
class GraphModel;
class SymbolBitmap;
class SymbolBitmapHolder;
class GraphText;
class GraphValue;

class GraphDataPoint : public GraphAttributeHolder {
public:
    // An empty point, its colours inheriting from the series.
    explicit GraphDataPoint(GraphAttributeSet* set);
    GraphDataPoint(const GraphDataPoint& source, GraphAttributeSet* set);
    ~GraphDataPoint() override;

    int ObjectType() const override { return 2; }

    // Stores a clone of the value (the old one destroyed); the null flag
    // goes off.
    void SetX(const GraphValue* value);
    void SetY(const GraphValue* value);
    // Both values gone, the null flag set.
    void Clear();

    int32_t null = 1;
    GraphValue* x = nullptr;
    GraphValue* y = nullptr;
    int32_t explode = 0;
    int32_t symbol = 88;     // 88 the series' symbol, 99 none, 77 the picture customSymbol names
    uint32_t lineStyle = 88;  // 88 the series' line style
    // The bitmap of the point's own symbol and the code it was taken for.
    SymbolBitmapHolder* symbolHolder = nullptr;
    int32_t heldSymbol = 0;
    HeapString customSymbol{place()};
};

class GraphSeries : public GraphAttributeHolder {
public:
    // The name without an overlay prefix; the name label and the value text
    // copied from the chart's base text.
    GraphSeries(GraphModel* graph, const char16_t* name, int32_t index);
    GraphSeries(GraphModel* graph, const GraphSeries& source);
    ~GraphSeries() override;

    int ObjectType() const override { return 1; }

    GraphDataPoint* Point(int32_t index) const { return points.At<GraphDataPoint>(index); }
    int32_t PointCount() const { return points.count(); }
    // The point at an index, made when the slot is empty; null when short.
    GraphDataPoint* PointAt(int32_t index);

    // Data setters (Scatter charts take every category as the point's x).
    int SetData(int32_t index, const GraphValue* category, const GraphValue* y);
    int InsertData(int32_t index, const GraphValue* category, const GraphValue* y);
    int SetDataByText(int32_t index, const char16_t* category, double y);
    int InsertDataByText(int32_t index, const char16_t* category, double y);
    int SetDataXY(int32_t index, double x, double y);
    int InsertDataXY(int32_t index, double x, double y);
    // Host records: kind 1 (y) or 2 (x, then y).
    int SetDataFromHost(int32_t index, const GraphHostValue* records, int kind);
    int InsertDataFromHost(int32_t index, const GraphHostValue* records, int kind);
    int ClearPoint(int32_t index);
    int DeletePoint(int32_t index);
    void ClearPoints();
    int InsertEmptyPoint(int32_t index);
    int SetName(const char16_t* text);
    int SetLabel(const char16_t* text);
    // The defaults of the chart type: line style, symbol, overlay again.
    void ApplyTypeDefaults(int32_t index);
    // Accepted only where the chart type keeps overlays: 0, or -1.
    int SetOverlay(int on);
    // A symbol code other than 77 for the series (index 0) or a point: the
    // picture name dropped. -1 for 77 or a missing point.
    int SetSymbol(int32_t index, int32_t code);
    // The named picture (one of the engine's symbols, else a picture file
    // in the picture folders) becomes the symbol of the series (index 0) or
    // a point: code 77. A null or empty name leaves no symbol (code 0), as
    // does a name that does not load, which answers -1; -1 also for a
    // missing point.
    int SetCustomSymbol(int32_t index, const char16_t* name);

    // The symbol bitmap a point shows (its own symbol, or the series' for
    // 88; none for 0 and 99), taken from the chart's cache; null for none.
    SymbolBitmap* SymbolObject(int32_t index);
    // The bitmap of the series' own symbol, or null.
    SymbolBitmap* SeriesSymbol();
    // The line style of a point (88: the series').
    uint32_t PointLineStyle(int32_t index) const;
    // The set a point's lines and symbols are drawn with: the point's own
    // set, else the series' line set, else the series' set.
    GraphAttributeSet* PointLineSet(int32_t index) const;

    // A point's numeric value: its y number, its index when the y is no
    // number, 0 for a missing point or y.
    double PointValue(int32_t index) const;
    double Sum() const;
    double NegativeSum() const;
    double PositiveSum() const;
    const GraphValue* MinY(bool nonNegative) const;
    const GraphValue* MaxY() const;
    const GraphValue* MinX(bool nonNegative) const;
    const GraphValue* MaxX() const;

    GraphModel* graph;
    HeapString name{place()};
    GraphLabel* nameLabel = nullptr;
    GraphText* valueText = nullptr;
    int32_t symbol = 0;
    uint32_t lineStyle = 5;
    GraphAttributeSet* lineSet = nullptr;
    int32_t ownsLineSet = 0;
    int32_t overlay = 0;
    HeapPtrList points{place(), 25};
    SymbolBitmapHolder* symbolHolder = nullptr;
    int32_t heldSymbol = 0;
    HeapString customSymbol{place()};  // the picture of symbol 77

private:
    int Store(int32_t index, const GraphValue* x, const GraphValue* y, bool setX);
};

class GraphCategoryList : public HeapObject {
public:
    explicit GraphCategoryList(GraphModel* graph);
    GraphCategoryList(GraphModel* graph, const GraphCategoryList& source);
    ~GraphCategoryList() override;

    int32_t Count() const { return items.count(); }
    const GraphValue* At(int32_t index) const { return items.At<GraphValue>(index); }
    int32_t Find(const GraphValue* value) const;
    int32_t FindText(const char16_t* text) const;
    int32_t SetAt(int32_t index, const GraphValue* value);
    int32_t Insert(const GraphValue* value, int32_t index, bool unique);
    int32_t InsertText(const char16_t* text, int32_t index, bool unique);
    int32_t SetText(int32_t index, const char16_t* text);
    int Delete(const GraphValue* value);
    void Clear();
    int SetSortOrder(int order);
    int Sort();

    HeapPtrList items{place(), 25};
    GraphModel* graph;
    int32_t sortOrder = 0;

private:
    int32_t PositionalInsert(const GraphValue* value, int32_t index);
    GraphLabel* TempLabel(const char16_t* text) const;
};

// The graph-level series list.
int GraphAddSeries(GraphModel* graph, const char16_t* name, int32_t position);
int GraphFindSeries(const GraphModel* graph, const char16_t* name);
int GraphDeleteSeries(GraphModel* graph, int32_t index);
void GraphRecolorSeries(GraphModel* graph);
int32_t GraphLeadingOverlayCount(const GraphModel* graph);
int32_t GraphMaxPointCount(const GraphModel* graph);
// 0 deletes the series and clears the categories, 1 deletes the series,
// 2 clears every point and the categories, 3 clears every point; -1 else.
int GraphReset(GraphModel* graph, int selector);
// Accept (0) or refuse (-5 by the callers) values of a kind for an axis;
// an accepted kind the axis does not have yet turns it (GraphReset 2 for
// the category axis, 3 for the value axis). A refusal changes nothing; a
// pair is refused or accepted as a whole.
int GraphCheckAxisKind(GraphModel* graph, int axis, int kind);
int GraphCheckAxisKinds(GraphModel* graph, int xKind, int yKind);
// Hands the data ranges to the axes.
int GraphSetDataRanges(GraphModel* graph);
// The series sort order (re-sorting the series of real data): 0.
int GraphSetSeriesSort(GraphModel* graph, int order);
// Sorts the series by name in the chart's order: 0, or -1 when the order is
// not 1 or 2.
int GraphSortSeries(GraphModel* graph);
// The numeric value of point index (categories) summed over all series.
double GraphCategorySum(const GraphModel* graph, int32_t index);
// The total of all series sums.
double GraphTotalSum(const GraphModel* graph);
