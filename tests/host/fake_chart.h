// A chart that serves the host, for the graph interface tests: a recording
// chart with a small in-memory model behind the host services (properties,
// categories, series with points and attributes), that keeps the value
// records it was handed and counts how many charts are alive.
#pragma once

#include <string>
#include <vector>

#include "graph/graph_recorder.h"
#include "graph/graph_services.h"

// Gives the interface tests a chart whose state they can read directly after driving a slot.
// FakeChart owns a FakeServices and hands it out through HostServices. Calls that name a series or
// point go through At, PointAt and Attributes, which turn one-based numbers into pointers and give
// null when the item does not exist; the callers then mostly answer -1. Series, points and
// categories sit in vectors in number order, so inserting or deleting one renumbers those behind
// it. Values pass through Point, which keeps the records and copies the doubles out of them.
struct FakeAttributes {
    // Slots 0 to 2 belong to the colour kinds of the same number, and slot 3 takes whatever other
    // kind is asked for.
    uint32_t colors[4] = {};
    uint16_t line = 0;
    int16_t pattern = 0;
    int16_t symbol = 88;
    int32_t explode = 0;
};
struct FakePoint {
    // The records are copied, but their value pointers still lead to the caller's storage. After
    // the call a test can rely on type, flags and the pointer itself, not on what it points to.
    std::vector<GraphHostValue> records;  // as handed over
    // Copied out of the records at hand-over, so these stay readable when the caller's doubles are
    // gone. Records of other types add nothing, so an index here need not match the index in
    // records.
    std::vector<double> numbers;          // the numbers of the records, in record order
    FakeAttributes attributes;
};
struct FakeSeries {
    std::u16string name;
    std::vector<FakePoint> points;
    FakeAttributes attributes;
    // Kept on the series and not in FakeAttributes, because the overlay calls take no point
    // number.
    int32_t overlay = 0;
};

class FakeServices final : public GraphServices {
public:
    // The fixed answers 7, 3 and 5 differ from the usual 0, 1 and -1, so a test can see that a
    // slot passes on the chart's own answer.
    int LoadSampleData(int) override { return 7; }
    int Paint(HDC, int32_t, int32_t, int32_t, int32_t) override { return 3; }
    int CopyToClipboard() override { return 5; }
    // Selectors 0 to 3 drop the series and answer 0; others change nothing and answer -1. The
    // categories stay in both cases.
    int Reset(int selector) override { return selector >= 0 && selector <= 3 ? (series.clear(), 0) : -1; }
    int SaveAs(const char16_t* file, int format, int withHeaders, int encoding) override {
        // Filled by position, so the empty string in second place must stay there to keep format,
        // withHeaders and encoding in their members. A null file is kept as an empty text.
        saved = {file != nullptr ? file : u"", std::u16string(), format, withHeaders, encoding};
        return 0;
    }
    int ImportFile(const GraphImportRequest& request) override {
        import = request;
        return 11;
    }
    // Echoes the position as the hit: a point at (6, 9) answers series 6, point 9 and element 4.
    // That shows whether the interface hands over the coordinates and sorts the three results into
    // the right places.
    int HitTest(POINT at, int* element, int* s, int* p) override {
        *element = 4;
        *s = at.x;
        *p = at.y;
        return 0;
    }

    // The plain properties are stored without any range check, so a value that a test reads back
    // changed was changed by the interface, or narrowed by the parameter type.
    int GetType() override { return type; }
    void SetType(int v) override { type = v; }
    // The pointer leads into the member string and holds only until the title is next set.
    const char16_t* GetTitle() override { return title.c_str(); }
    void SetTitle(const char16_t* v) override { title = v != nullptr ? v : u""; }
    uint32_t GetColor() override { return color; }
    void SetColor(uint32_t v) override { color = v; }
    uint32_t GetBackColor() override { return back; }
    void SetBackColor(uint32_t v) override { back = v; }
    uint32_t GetShadeColor() override { return shade; }
    void SetShadeColor(uint32_t v) override { shade = v; }
    int GetHostOption() override { return hostOption; }
    void SetHostOption(int v) override { hostOption = v; }
    int32_t GetOverlap() override { return overlap; }
    void SetOverlap(int32_t v) override { overlap = v; }
    int32_t GetSpacing() override { return spacing; }
    void SetSpacing(int32_t v) override { spacing = v; }
    int16_t GetElevation() override { return elevation; }
    void SetElevation(int16_t v) override { elevation = v; }
    int16_t GetRotation() override { return rotation; }
    void SetRotation(int16_t v) override { rotation = v; }
    int16_t GetPerspective() override { return perspective; }
    void SetPerspective(int16_t v) override { perspective = v; }
    int16_t GetDepth() override { return depth; }
    void SetDepth(int16_t v) override { depth = v; }
    int GetSeriesSort() override { return seriesSort; }
    void SetSeriesSort(int v) override { seriesSort = v; }
    int GetCategorySort() override { return categorySort; }
    void SetCategorySort(int v) override { categorySort = v; }
    int16_t GetPlotNullData() override { return plotNull; }
    // Takes an int but keeps 16 bits. The answer 9 is another fixed number for a test to
    // recognise.
    int SetPlotNullData(int v) override {
        plotNull = int16_t(v);
        return 9;
    }
    int GetLegendLocation() override { return legend; }
    void SetLegendLocation(int v) override { legend = v; }
    // Writes the selector into the caller's record, which must have room for an int. Reading back
    // 8 proves that selector 8 was asked for.
    int GetTextAttributes(int text, void* a) override {
        *static_cast<int*>(a) = text;
        return 0;
    }
    // Keeps the selector together with the first int of the record, for the latest call only. The
    // record must hold at least an int.
    void SetTextAttributes(int text, const void* a) override { lastText = {text, *static_cast<const int*>(a)}; }
    int GetAxisAttributes(int axis, void* a) override {
        *static_cast<int*>(a) = axis;
        return 0;
    }
    void SetAxisAttributes(int axis, const void* a) override { lastAxis = {axis, *static_cast<const int*>(a)}; }

    // Position is one-based and means "insert before". Zero, a negative number or one past the end
    // appends. The answer is the new number of categories, not the place taken: inserting at 1
    // into two categories answers 3.
    int InsertCategory(int position, const GraphHostValue* v) override {
        std::u16string label = Label(*v);
        if (position <= 0 || position > int(categories.size())) categories.push_back(label);
        else categories.insert(categories.begin() + (position - 1), label);
        return int(categories.size());
    }
    int DeleteCategory(const GraphHostValue* v) override {
        int i = FindCategory(v);
        if (i > 0) categories.erase(categories.begin() + (i - 1));
        return i > 0 ? 0 : -1;
    }
    // Compares labels, not values, and answers the one-based number of the first match. Since
    // Label keeps just the last digit of a number, 7.0 and 17.0 both find "n7".
    int FindCategory(const GraphHostValue* v) override {
        for (size_t i = 0; i < categories.size(); ++i)
            if (categories[i] == Label(*v)) return int(i) + 1;
        return -1;
    }
    int CategoryCount() override { return int(categories.size()); }
    const char16_t* GetCategoryLabel(int i) override {
        return i >= 1 && i <= int(categories.size()) ? categories[size_t(i - 1)].c_str() : nullptr;
    }
    // Follows the position rule of InsertCategory and answers the new point count. The new point
    // starts with default attributes, not those of its series.
    int InsertData(int s, int position, const GraphHostValue* values, int count) override {
        FakeSeries* target = At(s);
        if (target == nullptr) return -1;
        FakePoint p = Point(values, count);
        if (position <= 0 || position > int(target->points.size())) target->points.push_back(p);
        else target->points.insert(target->points.begin() + (position - 1), p);
        return int(target->points.size());
    }
    // Replaces the whole point, so its attributes fall back to the defaults along with the new
    // values.
    int SetData(int s, int point, const GraphHostValue* values, int count) override {
        FakePoint* p = PointAt(s, point);
        if (p == nullptr) return -1;
        *p = Point(values, count);
        return 0;
    }
    // A name that is already there answers its existing number and adds nothing. A null name is
    // never found, so each such call adds another series with an empty name.
    int AddSeries(const char16_t* name, int) override {
        int found = FindSeries(name);
        if (found > 0) return found;
        FakeSeries added;
        added.name = name != nullptr ? name : u"";
        series.push_back(added);
        return int(series.size());
    }
    int DeleteSeries(int s) override {
        if (At(s) == nullptr) return -1;
        series.erase(series.begin() + (s - 1));
        return 0;
    }
    int FindSeries(const char16_t* name) override {
        for (size_t i = 0; i < series.size(); ++i)
            if (name != nullptr && series[i].name == name) return int(i) + 1;
        return -1;
    }
    int SeriesCount() override { return int(series.size()); }
    const char16_t* GetSeriesName(int s) override { return At(s) != nullptr ? At(s)->name.c_str() : nullptr; }
    int PointCount(int s) override { return At(s) != nullptr ? int(At(s)->points.size()) : -1; }
    int DeleteDataPoint(int s, int point) override {
        if (PointAt(s, point) == nullptr) return -1;
        At(s)->points.erase(At(s)->points.begin() + (point - 1));
        return 0;
    }
    // Selector 0 reads the first number, 2 answers the series number itself, and others read the
    // last number. For a point with numbers {2.5, 20.0} in series 1 they give 2.5, 1 and 20.0. A
    // missing point gives -1, and a point without numbers gives 0.
    double GetDataValue(int s, int point, int selector) override {
        FakePoint* p = PointAt(s, point);
        if (p == nullptr) return -1;
        if (selector == 2) return s;
        // With no numbers the subtraction wraps around, but the next line tests for empty before
        // it uses the index.
        size_t i = selector == 0 ? 0 : p->numbers.size() - 1;
        return p->numbers.empty() ? 0 : p->numbers[i];
    }
    int32_t GetDataLong(int s, int point, int selector) override { return int32_t(GetDataValue(s, point, selector)); }
    // Hands back the last record whatever the selector is. The copy carries the same value pointer
    // that the caller once handed in.
    int GetDataValueObject(int s, int point, int, GraphHostValue* value) override {
        FakePoint* p = PointAt(s, point);
        if (p == nullptr || p->records.empty()) return -1;
        *value = p->records.back();
        return 0;
    }

    // Point 0 reads the colours of the series itself. A kind outside 0 to 2, such as 7, reads slot
    // 3.
    int GetColor(int s, int p, int kind, uint32_t* c) override {
        FakeAttributes* a = Attributes(s, p);
        if (a == nullptr) return -1;
        *c = a->colors[kind >= 0 && kind <= 2 ? kind : 3];
        return 0;
    }
    int SetColor(int s, int p, int kind, uint32_t c) override {
        FakeAttributes* a = Attributes(s, p);
        if (a == nullptr) return -1;
        a->colors[kind >= 0 && kind <= 2 ? kind : 3] = c;
        return 0;
    }
    int GetLineStyle(int s, int p, uint16_t* w) override { return Read(s, p, w, &FakeAttributes::line); }
    int SetLineStyle(int s, int p, uint16_t w) override { return Write(s, p, w, &FakeAttributes::line); }
    int GetFillPattern(int s, int p, int16_t* v) override { return Read(s, p, v, &FakeAttributes::pattern); }
    int SetFillPattern(int s, int p, int16_t v) override { return Write(s, p, v, &FakeAttributes::pattern); }
    int GetSymbol(int s, int p, int16_t* v) override { return Read(s, p, v, &FakeAttributes::symbol); }
    int SetSymbol(int s, int p, int16_t v) override { return Write(s, p, v, &FakeAttributes::symbol); }
    int GetPieExplode(int s, int p, int32_t* v) override { return Read(s, p, v, &FakeAttributes::explode); }
    int SetPieExplode(int s, int p, int32_t v) override { return Write(s, p, v, &FakeAttributes::explode); }
    int GetOverlay(int s, int32_t* flag) override {
        if (At(s) == nullptr) return -1;
        *flag = At(s)->overlay;
        return 0;
    }
    int SetOverlay(int s, int32_t flag) override {
        if (At(s) == nullptr) return -1;
        At(s)->overlay = flag;
        return 0;
    }
    // Copies the attributes of the series as they are now; later changes to the series do not
    // reach the point. Point 0 is refused here, because PointAt starts at 1.
    int ResetDataStyle(int s, int p) override {
        FakePoint* point = PointAt(s, p);
        if (point == nullptr) return -1;
        point->attributes = At(s)->attributes;
        return 0;
    }

    // The state is public so that a test can check it, or set it without going through an
    // interface slot.
    int type = 0;
    std::u16string title;
    uint32_t color = 0, back = 0, shade = 0;
    int hostOption = 0, seriesSort = 0, categorySort = 0, legend = 0;
    int32_t overlap = 0, spacing = 0;
    int16_t elevation = 0, rotation = 0, perspective = 0, depth = 0, plotNull = 0;
    std::pair<int, int> lastText{}, lastAxis{};
    std::vector<std::u16string> categories;
    std::vector<FakeSeries> series;
    struct Saved {
        std::u16string file, unused;
        int format = 0, withHeaders = 0, encoding = 0;
    } saved;
    GraphImportRequest import{};

private:
    // Text is used as it is. A double becomes "n" and the last digit of its whole part, so 7.0
    // gives "n7", and other types become "d" and the last digit of the type code.
    static std::u16string Label(const GraphHostValue& v) {
        if (v.type == graphValueText) return static_cast<const char16_t*>(v.value);
        if (v.type == graphValueDouble) return u"n" + std::u16string(1, char16_t(u'0' + int(*static_cast<const double*>(v.value)) % 10));
        return u"d" + std::u16string(1, char16_t(u'0' + v.type % 10));
    }
    // Keeps the order of the records. A text followed by a double gives two records but one
    // number.
    static FakePoint Point(const GraphHostValue* values, int count) {
        FakePoint p;
        for (int i = 0; i < count; ++i) {
            p.records.push_back(values[i]);
            if (values[i].type == graphValueDouble) p.numbers.push_back(*static_cast<const double*>(values[i].value));
        }
        return p;
    }
    // The pointer leads into the vector, so it must not be kept across a call that adds or deletes
    // series.
    FakeSeries* At(int s) { return s >= 1 && s <= int(series.size()) ? &series[size_t(s - 1)] : nullptr; }
    FakePoint* PointAt(int s, int p) {
        FakeSeries* target = At(s);
        return target != nullptr && p >= 1 && p <= int(target->points.size()) ? &target->points[size_t(p - 1)]
                                                                                 : nullptr;
    }
    // Point 0 stands for the series itself, which lets the same getters and setters serve both
    // levels.
    FakeAttributes* Attributes(int s, int p) {
        if (p == 0) return At(s) != nullptr ? &At(s)->attributes : nullptr;
        FakePoint* point = PointAt(s, p);
        return point != nullptr ? &point->attributes : nullptr;
    }
    // The member pointer picks the attribute, so the lookup and the -1 answer are written once. On
    // failure the caller's variable is left untouched.
    template <class T, class M>
    int Read(int s, int p, T* out, M member) {
        FakeAttributes* a = Attributes(s, p);
        if (a == nullptr) return -1;
        *out = T(a->*member);
        return 0;
    }
    template <class T, class M>
    int Write(int s, int p, T value, M member) {
        FakeAttributes* a = Attributes(s, p);
        if (a == nullptr) return -1;
        a->*member = value;
        return 0;
    }
};

// The chart the fake engine makes; counts the charts alive.
class FakeChart final : public RecordingGraph {
public:
    // The count goes up here and down in the destructor, so a test can see whether releasing an
    // interface object also destroyed its chart.
    FakeChart(int32_t width, int32_t height) : RecordingGraph(width, height) { ++Alive(); }
    ~FakeChart() override { --Alive(); }
    GraphServices* HostServices() override { return &services; }
    // The counter is a local static, so the header needs no separate definition of it.
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
    // Part of the chart, so a pointer from HostServices is good only as long as the chart lives.
    FakeServices services;
};

// Has the signature SetGraphFactory expects. The instance and window are not used, and the chart
// comes from new, so whoever receives it must delete it.
inline Graph* MakeFakeChart(LXInstance*, HWND, int32_t width, int32_t height) {
    return new FakeChart(width, height);
}
