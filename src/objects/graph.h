// The graph object (kind 9, element "graph"): a business chart in a band.
// Its record holds the chart's settings (type, colours, 3-D view, title,
// legend), the expression lists that give its series, categories and values,
// one block of settings per axis, nine display records for the chart texts,
// the rows one chart covers, and the charts built from the rows at run time.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/graph_disp.h"
#include "platform/win/types.h"

class Graph;

// The 23 values of an axis, in block order, and its two display records.
enum GraphAxisValue {
    gaxAutoscale, gaxDisplayEveryNLabels, gaxDropLines, gaxFrame, gaxLabel, gaxMajorDivisions,
    gaxMajorGridLine, gaxMajorTic, gaxMaximumValue, gaxMinimumValue, gaxMaxValDateTime, gaxMinValDateTime,
    gaxMinorDivisions, gaxMinorGridLine, gaxMinorTic, gaxOriginLine, gaxPrimaryLine, gaxRoundTo,
    gaxRoundToUnit, gaxScaleType, gaxScaleValue, gaxSecondaryLine, gaxShadeBackEdge,
    graphAxisValueCount,
};

struct GraphAxisBlock {
    AttrExpr* values[graphAxisValueCount];
    GraphDispRecord text;   // prefix "dispattr."
    GraphDispRecord label;  // prefix "labeldispattr."
};

// One chart built from the rows.
struct GraphChartEntry {
    int32_t reserved;  // always 0
    Graph* graph;
};

// Run-time flags of the record.
enum : uint16_t {
    graphFlagBusy = 0x4000,          // the painter builds or paints the chart
    graphFlagPrintFonts = 0x8000,    // font heights last set for printing
};

struct GraphDefinition : GobDefinition {
    AttrExpr* graphType;  // 1-17
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    AttrExpr* color;
    AttrExpr* backColor;
    AttrExpr* shadeColor;
    AttrExpr* series;  // expression lists (AttrExprList)
    AttrExpr* seriesSort;
    AttrExpr* category;
    AttrExpr* categorySort;
    AttrExpr* values;
    AttrExpr* title;
    AttrExpr* plotNullData;  // number
    GraphDispRecord titleDisp;
    GraphDispRecord pieDisp;
    AttrExpr* border;
    GraphAxisBlock categoryAxis;
    GraphAxisBlock seriesAxis;
    GraphAxisBlock valuesAxis;
    AttrExpr* perspective;
    AttrExpr* rotation;
    AttrExpr* elevation;
    AttrExpr* depth;
    AttrExpr* spacing;
    AttrExpr* overlapPercent;
    AttrExpr* legend;
    GraphDispRecord legendDisp;
    int32_t firstAggregate;  // the object aggregates [first, last) are this graph's
    int32_t lastAggregate;
    int32_t chartCount;
    GraphChartEntry** charts;  // run time
    int16_t range;             // 0 all rows, -1 visible rows, n > 0 the group of level n
    uint16_t runtimeFlags;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// The element parser: the lexer stands after "graph(". 0 with the linked
// record (when out is given), or 1 with null.
int ParseGraphElement(SyntaxContext* ctx, GobDefinition** out);

// The list items of a list value (null or a value that did not compile: 0).
uint16_t GraphListCount(const AttrExpr* list);
AttrExpr* GraphListItem(const AttrExpr* list, int index);

// Enters the aggregates of the values list into the report's object list
// and notes the range of indexes they got.
void RegisterGraphAggregates(LXInstance* instance, GraphDefinition* record);
// Whether a setting or text of the chart (anything but the three lists)
// holds an aggregate.
bool GraphSettingsHaveAggregates(GraphDefinition* record);
// Destroys the record's charts; nothing while the painter holds it busy
// unless force is set. Returns 0.
int FreeGraphData(LXInstance* instance, GraphDefinition* record, bool force = false);
// The same for every graph object of the report: after the rows changed
// as a whole, and (forced) before the report goes.
void FreeReportGraphData(LXInstance* instance, bool force);

class LXGraphGob final : public LXGob {
public:
    LXGraphGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    int32_t GetX() override;
    int32_t GetY() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int32_t GetAutoWidth(LXInstance*, PaintRecord*, int32_t) override { return GetWidth(); }
    int32_t GetPixelX() override;
    int32_t GetPixelWidth() override;
    int16_t GetBorder() override;
    void InvalidateGeometry() override;

    // The chart of the object for the rows it covers, built or reused
    // (graph/graph_data.cpp); null for a record of another kind. width and
    // height (pixels) size a new chart; dc is the drawing surface (font
    // heights), null for the screen.
    Graph* BuildGraphData(int32_t height, int32_t width, HDC dc);
    // Paints the chart into the rectangle: on screen through the chart's
    // kept picture, else (direct) drawn anew, measured on measure.
    static void PaintChart(Graph* chart, HDC measure, HDC target, const RECT& rect, bool direct);

    GraphDefinition* record() const { return static_cast<GraphDefinition*>(definition); }
};
