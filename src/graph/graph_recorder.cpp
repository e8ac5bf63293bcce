/*
 * Turns what is asked of a graph into text that can be read back and compared. Setters append a
 * line to the call log, while series and points are kept apart as converted strings. Data calls
 * such as adding a series or inserting a point change only that store and leave no line in the
 * log. A series must exist before points go into it, and a point before it can be marked null, as
 * both are addressed by the one-based numbers the earlier calls return. One reader lists the data,
 * the other filters the log.
 */
#include "graph/graph_recorder.h"

#include <cstdio>

#include "platform/shr/text16.h"

namespace {

std::string Utf8(std::u16string_view text) {
    return text16::ToUtf8(std::u16string(text));
}

}  // namespace

// The instance and window go unused; the graph needs only its size. It is created with new, so the
// caller takes over its lifetime.
Graph* MakeRecordingGraph(LXInstance*, HWND, int32_t width, int32_t height) {
    return new RecordingGraph(width, height);
}

std::string GraphNumberText(double value) {
    // The largest finite double stands for "no value". The literal converts to exactly that
    // double, so comparing with == is reliable here.
    if (value == 1.7976931348623157e308) {
        return "null";
    }
    char buffer[40];
    // Ten significant digits hide rounding noise: 0.1 + 0.2 gives "0.3". Numbers that differ only
    // beyond the tenth digit therefore read the same.
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

// Years count from 1900 and months from 0, and an hour of 255 means there is no time part. Year
// 124, month 0, day 5 with hour 255 gives "2024-01-05". A value with a null year falls back to its
// time alone, and to "null" if that is missing too.
std::string GraphDateTimeText(const shDateTime& v, bool timeOnly) {
    char buffer[40];
    if (timeOnly || v.year == shDateNullYear) {
        if (v.hour == 255) {
            return "null";
        }
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", v.hour, v.minute, v.second);
        return buffer;
    }
    if (v.hour == 255) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", v.year + 1900, v.month + 1, v.day);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", v.year + 1900, v.month + 1, v.day,
                      v.hour, v.minute, v.second);
    }
    return buffer;
}

std::string GraphHostValueText(const GraphHostValue& value) {
    // Either sign of null is enough, and this must come before the switch, which dereferences the
    // pointer in every case.
    if ((value.flags & graphValueNull) != 0 || value.value == nullptr) {
        return "null";
    }
    switch (value.type) {
    case graphValueDouble:
        return GraphNumberText(*static_cast<const double*>(value.value));
    case graphValueTime:
        return GraphDateTimeText(*static_cast<const shDateTime*>(value.value), true);
    case graphValueDateTime:
        return GraphDateTimeText(*static_cast<const shDateTime*>(value.value), false);
    // Any type not listed above is read as zero-terminated UTF-16 text, so a new non-text type
    // needs its own case.
    default:
        return Utf8(static_cast<const char16_t*>(value.value));
    }
}

void RecordingGraph::Log(const char* name, long long v) {
    calls.push_back(std::string(name) + " " + std::to_string(v));
}

void RecordingGraph::LogAxis(const char* name, int axis, long long v) {
    calls.push_back(std::string(name) + " " + std::to_string(axis) + " " + std::to_string(v));
}

// Drops the series but keeps the call log and the title, so the log runs on across resets.
void RecordingGraph::Reset(int selector) {
    calls.push_back("Reset " + std::to_string(selector));
    series.clear();
    sampleData = false;
}

void RecordingGraph::LoadSampleData(int withSeries) {
    calls.push_back("LoadSampleData " + std::to_string(withSeries));
    series.clear();
    sampleData = true;
    for (int s = 1; s <= 3; ++s) {
        Series one{"Series " + std::to_string(s), {}};
        for (int c = 1; c <= 4; ++c) {
            // The value encodes its place: series 2, category 3 holds "23".
            one.points.push_back({"Category " + std::to_string(c), std::to_string(s * 10 + c), false});
        }
        series.push_back(one);
        // Tested after the push, so a zero withSeries still leaves "Series 1" with its four
        // points.
        if (withSeries == 0) {
            break;
        }
    }
}

// Returns a one-based series number. A name already present yields the existing number instead of
// a second series: adding "A", "B", "A" returns 1, 2, 1.
int RecordingGraph::AddSeries(std::u16string_view name, int) {
    std::string text = Utf8(name);
    for (size_t i = 0; i < series.size(); ++i) {
        if (series[i].name == text) {
            return int(i) + 1;
        }
    }
    series.push_back({text, {}});
    return int(series.size());
}

// Appends a category and value pair as text and returns the point's one-based position, or -1 for
// an unknown series or a null pair. The two unnamed arguments have no effect on where the point
// goes.
int RecordingGraph::InsertData(int s, int, const GraphHostValue pair[2], int) {
    if (s < 1 || size_t(s) > series.size() || pair == nullptr) {
        return -1;
    }
    std::vector<Point>& points = series[size_t(s) - 1].points;
    points.push_back({GraphHostValueText(pair[0]), GraphHostValueText(pair[1]), false});
    return int(points.size());
}

int RecordingGraph::SetDataNull(int s, int point) {
    if (s < 1 || size_t(s) > series.size()) {
        return -1;
    }
    std::vector<Point>& points = series[size_t(s) - 1].points;
    if (point < 1 || size_t(point) > points.size()) {
        return -1;
    }
    Point& p = points[size_t(point) - 1];
    // Only the flag changes; the value text stays, so DataText shows "12 (null)" here but plain
    // "null" for a point inserted with a null value.
    p.null = true;
    return 0;
}

void RecordingGraph::SetTitle(std::u16string_view text) {
    calls.push_back("SetTitle " + Utf8(text));
    title = text;
}

void RecordingGraph::SetAxisLabel(int axis, std::u16string_view label) {
    calls.push_back("SetAxisLabel " + std::to_string(axis) + " " + Utf8(label));
}

void RecordingGraph::SetAxisRoundTo(int axis, double v) {
    calls.push_back("SetAxisRoundTo " + std::to_string(axis) + " " + GraphNumberText(v));
}

// The limit is read through the pointer at once, so v must point to a double. The largest finite
// double is logged as "null".
void RecordingGraph::SetAxisMaximum(int axis, const double* v) {
    calls.push_back("SetAxisMaximum " + std::to_string(axis) + " " + GraphNumberText(*v));
}

void RecordingGraph::SetAxisMinimum(int axis, const double* v) {
    calls.push_back("SetAxisMinimum " + std::to_string(axis) + " " + GraphNumberText(*v));
}

void RecordingGraph::SetAxisRange(int axis, const double* minimum, const double* maximum) {
    calls.push_back("SetAxisRange " + std::to_string(axis) + " " + GraphNumberText(*minimum) + " " +
                    GraphNumberText(*maximum));
}

// Passing false keeps the date in the line; the time follows only if the hour is not 255.
void RecordingGraph::SetAxisMaximumDateTime(int axis, const shDateTime* v) {
    calls.push_back("SetAxisMaximumDateTime " + std::to_string(axis) + " " + GraphDateTimeText(*v, false));
}

void RecordingGraph::SetAxisMinimumDateTime(int axis, const shDateTime* v) {
    calls.push_back("SetAxisMinimumDateTime " + std::to_string(axis) + " " + GraphDateTimeText(*v, false));
}

void RecordingGraph::SetAxisDateTimeRange(int axis, const shDateTime* minimum, const shDateTime* maximum) {
    calls.push_back("SetAxisDateTimeRange " + std::to_string(axis) + " " + GraphDateTimeText(*minimum, false) +
                    " " + GraphDateTimeText(*maximum, false));
}

void RecordingGraph::SetTextAttributes(int text, const GraphTextAttributes& a) {
    std::string face;
    // The size bound matters when the name fills the array and leaves no terminator. Units of 128
    // and above become '?', one per unit, which keeps the line ASCII up to the height.
    for (int i = 0; i < LF_FACESIZE && a.font.lfFaceName[i] != 0; ++i) {
        face.push_back(char(a.font.lfFaceName[i] < 128 ? a.font.lfFaceName[i] : '?'));
    }
    calls.push_back("SetTextAttributes " + std::to_string(text) + " color=" + std::to_string(a.textColor) +
                    " back=" + std::to_string(a.backColor) + " autosize=" + std::to_string(a.autosize) +
                    " align=" + std::to_string(a.alignment) + " face=" + face +
                    " height=" + std::to_string(a.font.lfHeight) + " weight=" + std::to_string(a.font.lfWeight) +
                    " format=" + Utf8(a.format) + " expr=" + Utf8(a.displayExpression));
}

void RecordingGraph::SetTextFontHeight(int text, int32_t h) {
    calls.push_back("SetTextFontHeight " + std::to_string(text) + " " + std::to_string(h));
}

std::string RecordingGraph::DataText() const {
    std::string out;
    for (const Series& s : series) {
        out += "series " + s.name + "\n";
        for (const Point& p : s.points) {
            out += "  " + p.category + " = " + p.value + (p.null ? " (null)" : "") + "\n";
        }
    }
    return out;
}

std::string RecordingGraph::CallsStartingWith(std::string_view prefix) const {
    std::string out;
    for (const std::string& c : calls) {
        // This is a plain prefix match: "SetAxisMaximum" also finds "SetAxisMaximumDateTime"
        // lines, while a trailing space in the prefix limits it to the one call. An empty prefix
        // returns the whole log.
        if (c.compare(0, prefix.size(), prefix) == 0) {
            // The break goes before each match but the first, so the result has no trailing
            // newline, unlike DataText.
            if (!out.empty()) {
                out += "\n";
            }
            out += c;
        }
    }
    return out;
}
