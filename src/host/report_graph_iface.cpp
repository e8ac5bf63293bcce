// The report graph interface: the charts of a report's graph objects for
// the host. Each slot names the report and a graph object, calls the
// chart's service and stores the outcome; changes repaint the report
// window at once.
#include <algorithm>
#include <string>

#include "core/units.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "graph/graph_engine.h"
#include "graph/graph_services.h"
#include "host/graph_values.h"
#include "host/iface_frame.h"
#include "host/iface_objects.h"
#include "host/report_graphs.h"
#include "objects/graph.h"
#include "paint/hit_test.h"
#include "platform/shr/hash.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

// Finds the chart behind a graph object's name and offers its services to the host as a table of
// functions. Most slots run through Frame, directly or by Slot, SeriesGet or SeriesSet: it checks
// the interface object, the report and the chart in that order, then runs the slot's lambda. The
// host gets two results: the return value is 0 without a live object or report, while *out holds
// the chart's outcome or an error number. Successful setters repaint through Changed. TextSlot and
// DataValue repeat Frame's steps because their output is not an int32_t.
GraphServices* ReportGraphServices(LXInstance* report, const char16_t* name, GobDefinition** object) {
    constexpr size_t kGraphNameChars = 49;
    *object = nullptr;
    if (name == nullptr || report->root->objectNames == nullptr) return nullptr;
    // The name is cut to 49 characters before the lookup, so names that differ only after the 49th
    // give the same key.
    std::u16string key = text16::ToLower(std::u16string_view(name).substr(0, kGraphNameChars));
    auto* gob = static_cast<LXGob*>(shHashFind(report->root->objectNames, key));
    // The kind must be tested before the cast to GraphDefinition below; an object of another kind
    // counts as not found.
    if (gob == nullptr || gob->definition == nullptr || gob->definition->kind != gobGraph) return nullptr;
    *object = gob->definition;
    auto* record = static_cast<GraphDefinition*>(gob->definition);
    // Looks through the record anew at each call, so the same test serves before and after the
    // build.
    auto held = [record] {
        return record->chartCount != 0 && record->charts != nullptr && record->charts[0] != nullptr &&
               record->charts[0]->graph != nullptr;
    };
    // The chart is built from the rows when it is first drawn; a host that
    // asks before the window painted it gets it built now, at the object's
    // size, as the painter would.
    auto* graphGob = dynamic_cast<LXGraphGob*>(gob);
    // Without a primary buffer there are no rows to build from, and the chart stays absent. The
    // height is converted from report units, while the width is already in pixels.
    if (!held() && graphGob != nullptr && report->tableData != nullptr && report->tableData->primaryBuffer != nullptr)
        graphGob->BuildGraphData(UnitsToPixelsY(report, graphGob->GetHeight()), graphGob->GetPixelWidth(), nullptr);
    // Tested again because the build may have been skipped or may have left no chart.
    return held() ? record->charts[0]->graph->HostServices() : nullptr;
}

namespace {

using Self = lvReportGraphFunctions;
// Creation, the liveness check and release must all use this same kind.
constexpr ComLiveKind kKind = ComLiveKind::reportGraphFunctions;

bool Live(Self* self) {
    return ComIsLive(kKind, self);
}

// The object is set only together with the services, so a slot that reaches its lambda has both.
struct FoundGraph {
    GraphServices* services = nullptr;
    GobDefinition* object = nullptr;
};
FoundGraph FindGraphByName(LXInstance* report, const char16_t* name) {
    FoundGraph found;
    found.services = ReportGraphServices(report, name, &found.object);
    // ReportGraphServices sets the object even when its chart could not be had; this drops it
    // again.
    if (found.services == nullptr) found.object = nullptr;
    return found;
}

// UpdateWindow paints before the setter returns instead of leaving the paint to the message loop.
// A report without a window is skipped, and the change still counts as done.
void Repaint(LXInstance* report) {
    if (report->window != nullptr && IsWindow(report->window)) {
        InvalidateRect(report->window, nullptr, FALSE);
        UpdateWindow(report->window);
    }
}

// The frame: no report stores -13 (noReport) and answers 0; no chart stores
// noGraph and answers 1; otherwise the call stores what it returns (or
// nothing for storeNothing) and answers 1.
template <class F>
int32_t Frame(Self* self, LXInstance* report, const char16_t* name, int32_t* out, int32_t noReport, int32_t noGraph,
              F&& call) {
    // With a dead interface object nothing is stored, so *out keeps what the host had in it.
    if (!Live(self)) return 0;
    return Guarded(0, [&]() -> int32_t {
        LXInstance* live = LiveReport(report);
        if (live == nullptr) {
            // storeNothing is a marker, not a result: it is compared here and never written to
            // *out.
            if (noReport != storeNothing) Put(out, noReport);
            return 0;
        }
        FoundGraph found = FindGraphByName(live, name);
        if (found.services == nullptr) {
            if (noGraph != storeNothing) Put(out, noGraph);
            return 1;
        }
        // The lambda gets the live report, not the pointer the host passed. It may itself return
        // storeNothing to leave *out alone.
        int32_t result = call(live, *found.services, found);
        if (result != storeNothing) Put(out, result);
        return 1;
    });
}
template <class F>
int32_t Slot(Self* self, LXInstance* report, const char16_t* name, int32_t* out, F&& call) {
    // The usual form of Frame, for calls that need no object: both a missing report and a missing
    // chart leave their own number in *out.
    return Frame(self, report, name, out, LV_NO_INSTANCE, LV_NO_GRAPH,
                 [&](LXInstance* r, GraphServices& g, FoundGraph&) { return call(r, g); });
}
// A setter: -1 when the chart refuses (a negative answer), else repaint and 1.
int32_t Changed(LXInstance* report, int result) {
    // Only negative answers are refusals, so a 0 from the chart also repaints and gives 1.
    if (result < 0) return -1;
    Repaint(report);
    return 1;
}
// A setter that stores nothing when the chart refuses.
int32_t ChangedOrNothing(LXInstance* report, int result) {
    // The slot still answers 1 after a refusal, so the host can notice it only by an *out it had
    // set beforehand.
    return result < 0 ? storeNothing : Changed(report, result);
}
// For calls that change nothing on screen: the same sign test as Changed, without the repaint.
int32_t Outcome(int result) {
    return result < 0 ? -1 : 1;
}
int FindNamed(GraphServices& g, const char16_t* name) {
    // Callers accept only an index above 0, so a 0 from the chart counts as not found just like
    // -1.
    return name != nullptr ? g.FindSeries(name) : -1;
}
// An empty text of the report's pool for text slots without a chart.
char16_t* EmptyText(LXInstance* report) {
    return shPoolStrDup(report->pool, u"");
}

int32_t Release(Self* self) {
    FreeInterfaceObject(kKind, self);
    return 1;
}
int32_t CategoryCount(Self* s, LXInstance* r, const char16_t* n, int32_t* out) {
    // Without a report *out stays unwritten here, whereas SeriesCount stores LV_NO_INSTANCE.
    return Frame(s, r, n, out, storeNothing, LV_NO_GRAPH,
                 [](LXInstance*, GraphServices& g, FoundGraph&) { return int32_t(g.CategoryCount()); });
}
// The chart's text as a text of the report's pool.
int32_t TextSlot(Self* s, LXInstance* r, const char16_t* n, char16_t** out, const char16_t* (*get)(GraphServices&, int),
                 int index) {
    if (!Live(s)) return 0;
    return Guarded(0, [&] {
        LXInstance* live = LiveReport(r);
        if (live == nullptr) return 0;
        FoundGraph found = FindGraphByName(live, n);
        const char16_t* text = found.services != nullptr ? get(*found.services, index) : nullptr;
        // The text is copied into the report's pool, so the host does not hold the chart's own
        // memory. A missing chart and a null text both give an empty text with answer 1.
        Put(out, HandOut(live, text != nullptr ? shPoolStrDup(live->pool, text) : EmptyText(live)));
        return 1;
    });
}
int32_t GetCategoryLabel(Self* s, LXInstance* r, const char16_t* n, int32_t category, const char16_t** out) {
    char16_t* text = nullptr;
    // The host's pointer is to const text and TextSlot's is not, so the result passes through a
    // local. Without a report the host's pointer is left as it was.
    int32_t answer = TextSlot(s, r, n, &text, [](GraphServices& g, int i) { return g.GetCategoryLabel(i); }, category);
    if (answer != 0) Put(out, text);
    return answer;
}
int32_t CopyToClipboard(Self* s, LXInstance* r, const char16_t* n, int32_t* out) {
    return Slot(s, r, n, out, [](LXInstance*, GraphServices& g) { return int32_t(g.CopyToClipboard()); });
}
int32_t GetDataPointCount(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        int index = FindNamed(g, series);
        // -1 for an unknown series keeps it apart from a known series with 0 points.
        return index > 0 ? int32_t(g.PointCount(index)) : -1;
    });
}
// noReport is a parameter because the callers differ: the date search stores LV_NO_GRAPH for a
// missing report, the text and number searches LV_NO_INSTANCE.
int32_t FindCategory(Self* s, LXInstance* r, const char16_t* n, GraphHostValue value, int32_t* out,
                     int32_t noReport) {
    return Frame(s, r, n, out, noReport, LV_NO_GRAPH, [&](LXInstance*, GraphServices& g, FoundGraph&) {
        return int32_t(g.FindCategory(&value));
    });
}
int32_t FindCategoryDateTime(Self* s, LXInstance* r, const char16_t* n, const void* value, int32_t* out) {
    return FindCategory(s, r, n, DateTimeValue(value, graphValueDate), out, LV_NO_GRAPH);
}
int32_t FindCategoryString(Self* s, LXInstance* r, const char16_t* n, const char16_t* value, int32_t* out) {
    return FindCategory(s, r, n, TextValue(value), out, LV_NO_INSTANCE);
}
int32_t FindCategoryNumber(Self* s, LXInstance* r, const char16_t* n, double value, int32_t* out) {
    // The address is of this slot's own parameter, which lives until FindCategory has returned.
    return FindCategory(s, r, n, NumberValue(&value), out, LV_NO_INSTANCE);
}
int32_t FindSeries(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t* out) {
    // The index is narrowed to 16 bits and widened again with its sign, so the -1 of an unknown
    // series stays -1.
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) { return int32_t(int16_t(FindNamed(g, series))); });
}
// Data values into a double: -13.0 without the report, -14.0 without the chart.
int32_t DataValue(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t selector,
                  double* out) {
    if (!Live(s)) return 0;
    return Guarded(0, [&] {
        LXInstance* live = LiveReport(r);
        if (live == nullptr) {
            Put(out, double(LV_NO_INSTANCE));
            return 0;
        }
        FoundGraph found = FindGraphByName(live, n);
        // A missing chart still answers 1, so here the stored -14.0 is the only sign of it.
        Put(out, found.services != nullptr ? found.services->GetDataValue(series, point, selector)
                                           : double(LV_NO_GRAPH));
        return 1;
    });
}
int32_t GetDataValue(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, double* out) {
    // The same as GetDataValueSelected with selector 1.
    return DataValue(s, r, n, series, point, 1, out);
}
int32_t GetDataValueSelected(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point,
                             int32_t selector, double* out) {
    return DataValue(s, r, n, series, point, selector, out);
}
int32_t GetDataPieExplode(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t* percent,
                          int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        int32_t value = 0;
        int result = g.GetPieExplode(series, point, &value);
        // The percentage is written only when the chart answers without an error; *out gets the
        // chart's own number, not the 1 or -1 of Outcome.
        if (result >= 0) Put(percent, value);
        return int32_t(result);
    });
}
int32_t GetDataColor(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t kind,
                     uint32_t* color, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        return Outcome(ReadColor(g, series, point, kind, color));
    });
}
int32_t GetDataLineStyleWidth(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point,
                              int32_t* style, int32_t* width, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        return Outcome(ReadLineStyle(g, series, point, style, width));
    });
}
int32_t GetDataFillPattern(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point,
                           int16_t* pattern, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        return Outcome(ReadFillPattern(g, series, point, pattern));
    });
}
int32_t GetDataSymbol(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t* symbol,
                      int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        return Outcome(ReadSymbol(g, series, point, symbol));
    });
}
int32_t GetDataValueObject(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point,
                           int32_t selector, lvGraphValue* value, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        if (value == nullptr) return -1;
        // Cleared first, so a pointer left from an earlier call cannot pass for a result below.
        // The cast after it relies on lvGraphValue and GraphHostValue having the same layout.
        value->value = nullptr;
        int result = g.GetDataValueObject(series, point, selector, reinterpret_cast<GraphHostValue*>(value));
        return result >= 0 && value->value != nullptr ? 1 : -1;
    });
}
int32_t GetDataLong(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t selector,
                    int32_t* value, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        int32_t v = g.GetDataLong(series, point, selector);
        // Written even when it is 0, which *out then reports as -1: a true value of 0 and a
        // failure look alike to the host.
        Put(value, v);
        return v != 0 ? 1 : -1;
    });
}
int32_t GetDataValueChecked(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point,
                            int32_t selector, double* value, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        // A series or point the chart does not have: -1, the value unwritten.
        const int points = std::max(series >= 1 && series <= g.SeriesCount() ? g.PointCount(series) : 0,
                                    g.CategoryCount());
        if (series < 1 || series > g.SeriesCount() || point < 1 || point > points) return -1;
        // The status goes to *out and the number to *value, so a data value of -14 cannot be taken
        // for a missing chart as it can in DataValue.
        Put(value, g.GetDataValue(series, point, selector));
        return 1;
    });
}
// Series getters: -1 when the series is not found or the chart fails.
template <class F>
int32_t SeriesGet(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t* out, F&& get) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        int index = FindNamed(g, series);
        // An unknown series gives -1 here, while SeriesSet gives LV_NO_GRAPH for it.
        return index > 0 ? Outcome(get(g, index)) : -1;
    });
}
int32_t GetSeriesColor(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t kind,
                       uint32_t* color, int32_t* out) {
    // The series getters share their readers with the data getters and pass point 0 where those
    // pass the host's point.
    return SeriesGet(s, r, n, series, out, [&](GraphServices& g, int index) {
        return ReadColor(g, index, 0, kind, color);
    });
}
int32_t GetSeriesLineStyleWidth(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t* style,
                                int32_t* width, int32_t* out) {
    return SeriesGet(s, r, n, series, out, [&](GraphServices& g, int index) {
        return ReadLineStyle(g, index, 0, style, width);
    });
}
int32_t GetSeriesFillPattern(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int16_t* pattern,
                             int32_t* out) {
    return SeriesGet(s, r, n, series, out, [&](GraphServices& g, int index) {
        return ReadFillPattern(g, index, 0, pattern);
    });
}
// The symbol goes into a 16-bit variable here but a 32-bit one in GetDataSymbol; the host's
// variable must match.
int32_t GetSeriesSymbol(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int16_t* symbol,
                        int32_t* out) {
    return SeriesGet(s, r, n, series, out, [&](GraphServices& g, int index) {
        return ReadSymbol(g, index, 0, symbol);
    });
}
int32_t GetSeriesOverlay(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t* flag,
                         int32_t* out) {
    return SeriesGet(s, r, n, series, out, [&](GraphServices& g, int index) {
        return ReadOverlay(g, index, flag);
    });
}
// The point is taken in the report window and made relative to the object
// where the painter draws it under the point (the bands above and the row
// counted); a point off the object hits nothing of it (part 0).
int32_t HitTestCursor(Self* s, LXInstance* r, const char16_t* n, int32_t* series, int32_t* point, int32_t* out) {
    return Frame(s, r, n, out, storeNothing, LV_NO_GRAPH, [&](LXInstance* live, GraphServices& g, FoundGraph& f) {
        POINT at{};
        GetCursorPos(&at);
        // Without a window the point stays in screen coordinates.
        if (live->window != nullptr) ScreenToClient(live->window, &at);
        int element = 0, sr = 0, p = 0;
        ObjectHit hit;
        // Another object under the cursor leaves all three numbers at 0, and they are still
        // stored. On a hit the object's corner is subtracted: a point at 130, 90 in an object at
        // 100, 40 reaches the chart as 30, 50.
        if (HitTestObjectAtPoint(live, at.x, at.y, &hit) == hitObject && hit.object == f.object) {
            at.x -= hit.rect.left;
            at.y -= hit.rect.top;
            g.HitTest(at, &element, &sr, &p);
        }
        Put(series, sr);
        Put(point, p);
        return int32_t(element);
    });
}
int32_t Reset(Self* s, LXInstance* r, const char16_t* n, int32_t selector, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance* live, GraphServices& g) {
        // Only 0 counts as success here; any other answer, positive ones included, leaves *out
        // unwritten and the window unpainted.
        return g.Reset(selector) == 0 ? Changed(live, 0) : storeNothing;
    });
}
int32_t ResetDataStyle(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t* out) {
    return Slot(s, r, n, out,
                [&](LXInstance* live, GraphServices& g) { return Changed(live, g.ResetDataStyle(series, point)); });
}
int32_t SaveAs(Self* s, LXInstance* r, const char16_t* n, const char16_t* file, int32_t format, int32_t headers,
               int32_t encoding, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance*, GraphServices& g) {
        // The format is passed twice, the second time with bit 0x8000 added when headers are
        // wanted: format 3 gives 3 and 0x8003.
        return Outcome(g.SaveAs(file, format, headers != 0 ? (format | 0x8000) : format, encoding));
    });
}
int32_t SeriesCount(Self* s, LXInstance* r, const char16_t* n, int32_t* out) {
    return Frame(s, r, n, out, LV_NO_INSTANCE, LV_NO_GRAPH,
                 [](LXInstance*, GraphServices& g, FoundGraph&) { return int32_t(g.SeriesCount()); });
}
int32_t GetSeriesName(Self* s, LXInstance* r, const char16_t* n, int32_t series, char16_t** out) {
    return TextSlot(s, r, n, out, [](GraphServices& g, int i) { return g.GetSeriesName(i); }, series);
}
int32_t SetDataPieExplode(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t percent,
                          int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance* live, GraphServices& g) {
        // A percentage that ValidExplode rejects never reaches the chart; the -1 makes Changed
        // report a refusal without a repaint.
        return Changed(live, ValidExplode(percent) ? g.SetPieExplode(series, point, percent) : -1);
    });
}
int32_t SetDataColor(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t kind,
                     uint32_t color, int32_t* out) {
    return Slot(s, r, n, out,
                [&](LXInstance* live, GraphServices& g) { return Changed(live, g.SetColor(series, point, kind, color)); });
}
int32_t SetDataLineStyleWidth(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t style,
                              int32_t width, int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance* live, GraphServices& g) {
        // Style and width travel to the chart as one word, so both are set together and neither
        // can be left as it was.
        return Changed(live, g.SetLineStyle(series, point, LineStyleWord(style, width)));
    });
}
int32_t SetDataFillPattern(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t pattern,
                           int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance* live, GraphServices& g) {
        return Changed(live, g.SetFillPattern(series, point, int16_t(pattern)));
    });
}
int32_t SetDataSymbol(Self* s, LXInstance* r, const char16_t* n, int32_t series, int32_t point, int32_t symbol,
                      int32_t* out) {
    return Slot(s, r, n, out, [&](LXInstance* live, GraphServices& g) {
        // The test sees the full 32-bit number before the cast narrows it to 16 bits.
        return Changed(live, ValidSymbol(symbol) ? g.SetSymbol(series, point, int16_t(symbol)) : -1);
    });
}
// Series setters: -14 for a series that is not found.
template <class F>
int32_t SeriesSet(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t* out, F&& set) {
    return Slot(s, r, n, out, [&](LXInstance* live, GraphServices& g) {
        int index = FindNamed(g, series);
        // An unknown series stores the same number as a missing chart, so the host cannot tell the
        // two apart. What the setter returns goes to Frame unchanged and may be storeNothing.
        return index > 0 ? set(live, g, index) : int32_t(LV_NO_GRAPH);
    });
}
int32_t SetSeriesColor(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t kind,
                       uint32_t color, int32_t* out) {
    // A kind outside 0 to 3 ends here before any chart is looked up: *out is not written, and the
    // answer tells only whether the object and the report are live.
    if (kind < 0 || kind > 3) return Live(s) && LiveReport(r) != nullptr ? 1 : 0;
    return SeriesSet(s, r, n, series, out, [&](LXInstance* live, GraphServices& g, int index) {
        return ChangedOrNothing(live, g.SetColor(index, 0, kind, color));
    });
}
int32_t SetSeriesLineStyleWidth(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t style,
                                int32_t width, int32_t* out) {
    return SeriesSet(s, r, n, series, out, [&](LXInstance* live, GraphServices& g, int index) {
        // A refusal stores -1 here; the other series setters leave *out unwritten.
        return Changed(live, g.SetLineStyle(index, 0, LineStyleWord(style, width)));
    });
}
int32_t SetSeriesFillPattern(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t pattern,
                             int32_t* out) {
    return SeriesSet(s, r, n, series, out, [&](LXInstance* live, GraphServices& g, int index) {
        return ChangedOrNothing(live, g.SetFillPattern(index, 0, int16_t(pattern)));
    });
}
int32_t SetSeriesSymbol(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t symbol,
                        int32_t* out) {
    return SeriesSet(s, r, n, series, out, [&](LXInstance* live, GraphServices& g, int index) {
        // A rejected symbol becomes -1 and so, unlike in SetDataSymbol, stores nothing.
        return ChangedOrNothing(live, ValidSymbol(symbol) ? g.SetSymbol(index, 0, int16_t(symbol)) : -1);
    });
}
int32_t SetSeriesOverlay(Self* s, LXInstance* r, const char16_t* n, const char16_t* series, int32_t flag,
                         int32_t* out) {
    return SeriesSet(s, r, n, series, out, [&](LXInstance* live, GraphServices& g, int index) {
        // A chart type that takes no overlay is not asked: the 1 counts as success, so the window
        // is repainted and *out gets 1 with the flag unchanged.
        return ChangedOrNothing(live, TakesOverlay(g.GetType()) ? g.SetOverlay(index, flag) : 1);
    });
}

// Filled by position, so the order must follow the fields of lvReportGraphFunctionsSlots. The
// compiler catches a swap only where signatures differ: SetDataFillPattern and SetDataSymbol could
// change places unnoticed.
constexpr lvReportGraphFunctionsSlots kSlots = {
    Release, CategoryCount, GetCategoryLabel, CopyToClipboard, GetDataPointCount, FindCategoryDateTime,
    FindCategoryString, FindCategoryNumber, FindSeries, GetDataValue, GetDataValueSelected, GetDataPieExplode,
    GetDataColor, GetDataLineStyleWidth, GetDataFillPattern, GetDataSymbol, GetDataValueObject, GetDataLong,
    GetDataValueChecked, GetSeriesColor, GetSeriesLineStyleWidth, GetSeriesFillPattern, GetSeriesSymbol,
    GetSeriesOverlay, HitTestCursor, Reset, ResetDataStyle, SaveAs, SeriesCount, GetSeriesName, SetDataPieExplode,
    SetDataColor, SetDataLineStyleWidth, SetDataFillPattern, SetDataSymbol, SetSeriesColor, SetSeriesLineStyleWidth,
    SetSeriesFillPattern, SetSeriesSymbol, SetSeriesOverlay,
};

}  // namespace

// Every object shares the one constant table. The host gives its object back through the Release
// slot, which frees it under the same kind.
lvReportGraphFunctions* NewReportGraphFunctions() {
    return NewInterfaceObject<lvReportGraphFunctions>(kKind, &kSlots);
}
