// The operations of an engine chart that the host's graph interfaces call:
// the graph functions by their host records (properties, categories,
// series, data points and their attributes, texts, painting, the
// clipboard and the hit test).
#pragma once

#include <cstdint>
#include <string>

#include "graph/graph_services.h"
#include "platform/shr/datetime.h"

class GraphModel;
class GraphValue;

// Implements GraphServices for one chart, the GraphModel handed over at construction. An instance
// also stores results it has handed out, so it carries state from call to call, and two users of
// the same instance can replace each other's text or values.
class EngineServices final : public GraphServices {
public:
    // The pointer is stored as it is, with no copy of the model. A raw member is not deleted with
    // this object, so the model has to outlive it.
    explicit EngineServices(GraphModel* graph) : graph_(graph) {}

    int LoadSampleData(int withSeries) override;
    int Paint(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) override;
    int CopyToClipboard() override;
    int Reset(int selector) override;
    int SaveAs(const char16_t* fileName, int format, int formatWithHeaders, int encoding) override;
    int SaveAsCounting(const char16_t* fileName, int format, int formatWithHeaders, int encoding,
                       GraphSaveLoss* loss) override;
    int ImportFile(const GraphImportRequest& request) override;
    int HitTest(POINT point, int* element, int* series, int* dataPoint) override;
    int GetType() override;
    void SetType(int type) override;
    const char16_t* GetTitle() override;
    void SetTitle(const char16_t* title) override;
    // The overload without arguments returns the colour itself. The one further down, addressed by
    // series, point and kind, returns an int and delivers the colour through its pointer.
    uint32_t GetColor() override;
    uint32_t GetBackColor() override;
    uint32_t GetShadeColor() override;
    void SetColor(uint32_t color) override;
    void SetBackColor(uint32_t color) override;
    void SetShadeColor(uint32_t color) override;
    int GetHostOption() override;
    void SetHostOption(int option) override;
    void SetOverlap(int32_t value) override;
    void SetSpacing(int32_t value) override;
    void SetElevation(int16_t value) override;
    void SetRotation(int16_t value) override;
    void SetPerspective(int16_t value) override;
    void SetDepth(int16_t value) override;
    void SetSeriesSort(int sort) override;
    void SetCategorySort(int sort) override;
    void SetLegendLocation(int location) override;
    int32_t GetOverlap() override;
    int32_t GetSpacing() override;
    int16_t GetElevation() override;
    int16_t GetRotation() override;
    int16_t GetPerspective() override;
    int16_t GetDepth() override;
    int GetSeriesSort() override;
    int GetCategorySort() override;
    int16_t GetPlotNullData() override;
    int SetPlotNullData(int on) override;
    int GetLegendLocation() override;
    int GetTextAttributes(int text, void* attributes) override;
    void SetTextAttributes(int text, const void* attributes) override;
    int GetAxisAttributes(int axis, void* attributes) override;
    void SetAxisAttributes(int axis, const void* attributes) override;
    // Category values arrive as host records. CategoryValue below converts one for the axis and
    // gives null for a record that does not convert or is refused, so code that uses it has to
    // handle null and delete what it gets.
    int InsertCategory(int position, const GraphHostValue* value) override;
    int DeleteCategory(const GraphHostValue* value) override;
    int FindCategory(const GraphHostValue* value) override;
    int CategoryCount() override;
    // The returned text is not the caller's to free, and it has to be copied if it is needed
    // beyond the next call.
    const char16_t* GetCategoryLabel(int category) override;
    int InsertData(int series, int position, const GraphHostValue* values, int count) override;
    int SetData(int series, int point, const GraphHostValue* values, int count) override;
    int AddSeries(const char16_t* name, int position) override;
    int DeleteSeries(int series) override;
    int FindSeries(const char16_t* name) override;
    int SeriesCount() override;
    const char16_t* GetSeriesName(int series) override;
    int PointCount(int series) override;
    int DeleteDataPoint(int series, int point) override;
    double GetDataValue(int series, int point, int selector) override;
    int32_t GetDataLong(int series, int point, int selector) override;
    // The value comes back through the caller's record, which leaves the int return separate.
    // GetDataValue and GetDataLong take the same three numbers but return the value directly, so
    // their result has no separate failure code.
    int GetDataValueObject(int series, int point, int selector, GraphHostValue* value) override;
    int GetColor(int series, int point, int kind, uint32_t* color) override;
    int SetColor(int series, int point, int kind, uint32_t color) override;
    // The style getters from here to GetOverlay write through their last pointer, while the
    // matching setters take the value itself.
    int GetLineStyle(int series, int point, uint16_t* word) override;
    int SetLineStyle(int series, int point, uint16_t word) override;
    int GetFillPattern(int series, int point, int16_t* pattern) override;
    int SetFillPattern(int series, int point, int16_t pattern) override;
    int GetSymbol(int series, int point, int16_t* symbol) override;
    int SetSymbol(int series, int point, int16_t symbol) override;
    int GetPieExplode(int series, int point, int32_t* percent) override;
    int SetPieExplode(int series, int point, int32_t percent) override;
    int GetOverlay(int series, int32_t* flag) override;
    int SetOverlay(int series, int32_t flag) override;
    int ResetDataStyle(int series, int point) override;

private:
    // A host value converted for the category axis; null when it does not
    // convert or the axis refuses its kind (the caller deletes it).
    GraphValue* CategoryValue(const GraphHostValue* value);

    GraphModel* graph_;
    // What getters hand out stays valid until the next call.
    std::u16string label_;
    // There is one slot for a number, so a later result replaces an earlier one; a caller that
    // needs both copies the first.
    double number_ = 0;
    shDateTime dateTime_{};
};
