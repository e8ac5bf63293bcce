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
    // The axis pages. The grids, the drop lines and the four lines choose
    // a line style (the last, "(None)", draws none).
    kAxisLabel = 1710,
    kAxisScaleGroup = 1711,
    kAxisAutoscale = 1712,
    kAxisDataType = 1796,
    kAxisRoundTo = 1717,
    kAxisRoundToUnit = 1795,
    kAxisMinimum = 1716,
    kAxisMaximum = 1715,
    kAxisScaleType = 1713,
    kAxisMajorGroup = 1720,
    kAxisMajorDivisions = 1721,
    kAxisMajorTicks = 1722,
    kAxisMajorGrid = 1724,
    kAxisDropLines = 1723,
    kAxisLabelEvery = 1797,
    kAxisMinorGroup = 1730,
    kAxisMinorDivisions = 1731,
    kAxisMinorTicks = 1732,
    kAxisMinorGrid = 1734,
    kAxisShadeBackEdge = 1745,
    kAxisLineGroup = 1740,
    kAxisPrimaryLine = 1741,
    kAxisSecondaryLine = 1742,
    kAxisFrame = 1743,
    kAxisOriginLine = 1744,
    // The text page.
    kTextList = 1921,
    kTextFont = 1923,
    kTextStyle = 1924,
    kTextHeight = 1925,
    kTextUnderline = 1929,
    kTextAutosize = 1914,
    kTextAlignment = 1912,
    kTextRotation = 1913,
    kTextColor = 1910,
    kTextBackColor = 1911,
    kTextExpression = 1919,
    kTextMore = 1920,
    kTextFormat = 1915,
    kTextFormats = 1902,
    kTextSampleGroup = 1930,
    kTextSample = 1916,
};

// The help topic of the sheet (F1 anywhere in it).
constexpr unsigned kGraphSheetHelpTopic = 171;
// The display-format module "&Formats..." would load; it is not part of
// this system, so the button reports it as not found.
constexpr char16_t kGraphFormatModule[] = u"lorvantine-formats";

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
