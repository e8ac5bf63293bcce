// The one-row report in which a chart's texts are evaluated. Row 1 holds
// the chart's values as columns 1 to 20 (title, axis labels, the current
// series, category and value, sums, percentages, counts, the type and the
// current numbers); the nine display fields, computed from the texts'
// display expressions, are read back as typed values. The chart writes and
// reads it through the item operations below, by row and column number as
// the window-handle item functions do.
//
// A chart gets its report from the installed maker; without one it gets the
// hidden report compiled by the engine (graph_hidden_report.h).
#pragma once

#include <cstdint>

#include "platform/shr/datetime.h"
#include "platform/win/types.h"

// The columns of row 1.
enum : int {
    graphColTitle = 1,
    graphColSeriesLabel = 2,
    graphColCategoryLabel = 3,
    graphColValuesLabel = 4,
    graphColSeries = 5,
    graphColCategory = 6,
    graphColValue = 7,
    graphColSumForGraph = 8,
    graphColSumForSeries = 9,
    graphColSumForCategory = 10,
    graphColPercentOfGraph = 11,
    graphColPercentOfSeries = 12,
    graphColPercentOfCategory = 13,
    graphColSeriesPercentOfGraph = 14,
    graphColCategoryPercentOfGraph = 15,
    graphColSeriesCount = 16,
    graphColCategoryCount = 17,
    graphColGraphType = 18,
    graphColSeriesNumber = 19,
    graphColCategoryNumber = 20,
    graphTextReportColumns = 20,
};

// What a text report is made from: the value kinds (1 text, 2 number,
// 3 date-time, 4 date, 5 time) of the series, category and value columns,
// and the display expression and display format of each text 1..9.
struct GraphTextReportSpec {
    int seriesKind = 1;
    int categoryKind = 1;
    int valueKind = 2;
    const char16_t* expressions[10] = {};
    const char16_t* formats[10] = {};
};

struct LXInstance;

class GraphTextReport {
public:
    virtual ~GraphTextReport() = default;

    // Setters answer 0 or more when the item was set, negative when refused.
    virtual int SetItemString(int row, int column, const char16_t* text) = 0;
    virtual int SetItemNumber(int row, int column, double value) = 0;
    virtual int SetItemDateTime(int row, int column, const shDateTime& value) = 0;
    // Getters answer 0 when read (a text is cut to capacity - 1 characters),
    // negative otherwise.
    virtual int GetItemString(int row, int column, char16_t* buffer, int capacity) = 0;
    virtual int GetItemNumber(int row, int column, double* value) = 0;
    virtual int GetItemDateTime(int row, int column, shDateTime* value) = 0;
    // A column by name without case (display fields from 1001); 0 unknown.
    virtual int ColumnNumber(const char16_t* name) = 0;
    // The value kind of a column, -2 for a bad column.
    virtual int ColumnType(int column) = 0;
    // The report's window; null when it has none.
    virtual HWND Window() { return nullptr; }
    // The report itself (its expression dialog); null when there is none.
    virtual LXInstance* Instance() { return nullptr; }
    // Hands the window (and the report in it) to the host: deleting this
    // object leaves both alone from then on.
    virtual void HandOver() {}
    // Applies a Modify request to the report: 0 taken, -1 refused.
    virtual int Modify(const char16_t*) { return -1; }
};

// Makes the text report of a chart with one empty row; null when it cannot
// be made. The owner instance (null for a host chart) decides how compile
// errors are reported.
using GraphTextReportMaker = GraphTextReport* (*)(LXInstance* owner, const GraphTextReportSpec& spec);
// Installs the maker; null goes back to the hidden report.
void SetGraphTextReportMaker(GraphTextReportMaker maker);
GraphTextReport* MakeGraphTextReport(LXInstance* owner, const GraphTextReportSpec& spec);
