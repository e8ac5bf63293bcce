// The graph property sheet: five pages (the graph; the series, category and
// value axes; the chart texts) that edit a working copy of a chart, drawn
// beside them as it changes. OK and Apply copy the copy's settings, 3D view
// and axes into the chart and tell the caller; Cancel leaves the chart as
// it was. An entry that is no valid value is reported ("Entry '...' not
// valid!") and keeps its page.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class GraphModel;

constexpr uintptr_t kGraphPropertySheetId = 1500;

// The pages.
constexpr int graphPageGraph = 0;
constexpr int graphPageSeriesAxis = 1;
constexpr int graphPageCategoryAxis = 2;
constexpr int graphPageValueAxis = 3;
constexpr int graphPageText = 4;

enum : int {
    // The page buttons, one per page in page order.
    kGraphPageButton = 1601,
    kGraphApply = 1609,
    kGraphPreview = 1547,
    // The graph page.
    kGraphTypeList = 1557,
    kGraphTitle = 1529,
    kGraphSeriesSort = 1554,
    kGraphCategorySort = 1555,
    kGraphLegend = 1517,
    kGraphOverlap = 1527,
    kGraphSpacing = 1528,
    kGraphDepth = 1619,
    kGraphPerspective = 1616,
    kGraphElevation = 1614,
    kGraphRotation = 1615,
    // The axis pages.
    kAxisLabel = 1710,
    kAxisAutoscale = 1712,
    kAxisMinimum = 1716,
    kAxisMaximum = 1715,
    kAxisMajorDivisions = 1721,
    kAxisMinorDivisions = 1731,
    kAxisMajorGrid = 1724,
    kAxisLabelEvery = 1797,
    // The text page.
    kTextList = 1921,
    kTextFont = 1923,
    kTextHeight = 1925,
    kTextUnderline = 1929,
    kTextAutosize = 1914,
};

// Called after the settings were copied into the chart (OK or Apply).
using GraphAppliedCallback = void (*)(GraphModel* graph, void* user);

// Runs the sheet over owner, starting on the page: IDOK or IDCANCEL, -1
// when no working copy could be made. A chart without data points shows
// the sample data in its copy.
int GraphShowPropertySheet(HWND owner, GraphModel* graph, int page, GraphAppliedCallback applied, void* user);

// The chart types as the type list names them, in its order: the count,
// the name at an index (null outside) and its type.
int GraphTypeListCount();
const char16_t* GraphTypeListName(int index);
int GraphTypeListType(int index);
// The type of that exact name applied (GraphSetType): its result, -1 when
// no type has the name.
int GraphSetTypeByName(GraphModel* graph, const char16_t* name, bool fixedSample);
