/*
 * Evaluates chart texts by building report source from string resources, compiling it and wrapping
 * the resulting window and instance in one object. Construction runs in a fixed order: source,
 * compile, window, wrapper, row insertion, with each failure undoing what was already made. Item
 * calls on the wrapper check that the instance is still live before passing it to the engine. The
 * wrapper destroys both window and instance unless they were handed over. A replaceable maker lets
 * callers substitute another implementation.
 */
#include "graph/graph_hidden_report.h"

#include <algorithm>
#include <new>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "core/window_codes.h"
#include "data/column_props.h"
#include "data/nested_items.h"
#include "data/runtime.h"
#include "definition/attr_values.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "graph/graph_value.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "resources/graph_strings.h"

namespace {

constexpr size_t kExpressionLimit = 8192;
// The result code the item reads below treat as a null item and turn into success.
constexpr int kNull = -6;
// Null selects the hidden report built here.
GraphTextReportMaker gMaker = nullptr;

// The text (at most limit characters of it) as a quoted attribute value of
// report source holds it: escaped as the report writer escapes its texts,
// so quotes, tildes and backslashes come back as they were.
std::u16string Escaped(const char16_t* text, size_t limit) {
    if (text == nullptr) return {};
    std::u16string_view view(text);
    // The cut comes before the escaping, so the limit counts source characters and never separates
    // an escape from the character it protects. The result can therefore be longer than the limit.
    return QuoteSyntaxText(view.substr(0, std::min(view.size(), limit)));
}

// Gives an empty text for an absent string, because appending a null pointer to a u16string is
// undefined.
const char16_t* Res(unsigned id) {
    const char16_t* s = GraphString(id);
    return s != nullptr ? s : u"";
}

// The kind picks the column's type text in the source: the four label columns are always kind 1,
// series, category and value follow the spec, and the remaining ones are kind 2.
int ColumnKind(const GraphTextReportSpec& spec, int column) {
    switch (column) {
    case graphColTitle:
    case graphColSeriesLabel:
    case graphColCategoryLabel:
    case graphColValuesLabel: return 1;
    case graphColSeries: return spec.seriesKind;
    case graphColCategory: return spec.categoryKind;
    case graphColValue: return spec.valueKind;
    default: return 2;
    }
}

class HiddenTextReport final : public GraphTextReport {
public:
    HiddenTextReport(HWND window, LXInstance* instance) : window_(window), instance_(instance) {}
    ~HiddenTextReport() override {
        if (handedOver_) return;
        // The window goes first. The instance is tested only afterwards, so it is not destroyed a
        // second time if it ended with its window.
        if (IsWindow(window_)) DestroyWindow(window_);
        if (IsLiveInstance(instance_)) DestroyRuntime(instance_);
    }
    HiddenTextReport(const HiddenTextReport&) = delete;
    HiddenTextReport& operator=(const HiddenTextReport&) = delete;

    int SetItemString(int row, int column, const char16_t* text) override {
        // The fourth argument tells the engine how to read the pointer: 1 for text, 2 for a
        // double, 3 for a date-time. A null text is stored as the empty string.
        return Live() ? NestedSetItem(instance_, row, column, 1, 0, text != nullptr ? text : u"") : lxBadHandle;
    }
    int SetItemNumber(int row, int column, double value) override {
        return Live() ? NestedSetItem(instance_, row, column, 2, 0, &value) : lxBadHandle;
    }
    int SetItemDateTime(int row, int column, const shDateTime& value) override {
        return Live() ? NestedSetItem(instance_, row, column, 3, 0, &value) : lxBadHandle;
    }
    int GetItemString(int row, int column, char16_t* buffer, int capacity) override {
        if (buffer == nullptr || capacity < 1) return -5;
        // Terminated before anything can fail, so a caller that ignores the result still has a
        // valid string.
        buffer[0] = 0;
        if (!Live()) return lxBadHandle;
        std::u16string text;
        const int rc = NestedGetItemString(instance_, row, column, 0, 0, &text);
        // A longer text is cut without an error: "Total" with capacity 4 arrives as "Tot".
        const size_t n = std::min(text.size(), size_t(capacity - 1));
        text.copy(buffer, n);
        buffer[n] = 0;
        return rc == kNull ? 0 : rc;
    }
    // A null item (nothing stored yet, or an expression without a value)
    // reads as 0 or the empty date-time.
    int GetItemNumber(int row, int column, double* value) override {
        if (!Live()) return lxBadHandle;
        const int rc = NestedGetItemTyped(instance_, row, column, value, 2, 0, 0);
        if (rc == kNull) *value = 0;
        return rc == kNull ? 0 : rc;
    }
    int GetItemDateTime(int row, int column, shDateTime* value) override {
        if (!Live()) return lxBadHandle;
        const int rc = NestedGetItemTyped(instance_, row, column, value, 3, 0, 0);
        if (rc == kNull) *value = GraphEmptyDateTime();
        return rc == kNull ? 0 : rc;
    }
    int ColumnNumber(const char16_t* name) override {
        return Live() ? GetColumnNumberOfName(instance_, name) : 0;
    }
    int ColumnType(int column) override {
        return Live() ? NestedGetColumnType(instance_, column) : -2;
    }

    HWND Window() override { return IsWindow(window_) ? window_ : nullptr; }
    LXInstance* Instance() override { return Live() ? instance_ : nullptr; }
    // From here on the destructor leaves the window and instance alone, and the new holder must
    // end them.
    void HandOver() override { handedOver_ = true; }
    int Modify(const char16_t* request) override {
        if (!Live() || request == nullptr) return -1;
        char16_t* error = ModifyInstance(instance_, request);
        if (error == nullptr) return 0;
        // A non-null return is an error text from the instance's pool; it is freed here and the
        // caller learns only that the request failed.
        shPoolFree(instance_->pool, error);
        return -1;
    }

private:
    bool Live() const { return IsLiveInstance(instance_); }

    HWND window_;
    LXInstance* instance_;
    bool handedOver_ = false;
};

}  // namespace

std::u16string GraphTextReportSource(const GraphTextReportSpec& spec) {
    std::u16string s;
    // Strings 3101 to 3110 open the source; their numeric order is the order of the text.
    for (unsigned id = 3101; id <= 3110; ++id) s += Res(id);
    for (int c = 1; c <= graphTextReportColumns; ++c) {
        const int kind = ColumnKind(spec, c);
        const char16_t* name = Res(3300u + unsigned(c));
        s += Res(3120);
        // A kind outside 1 to 5 falls back to string 3601. Column 3 with kind 2 combines 3602 with
        // the name in 3303.
        s += Res(3600u + unsigned(kind >= 1 && kind <= 5 ? kind : 1));
        s += Res(3121);
        s += name;
        s += Res(3122);
        s += name;
        s += Res(3123);
    }
    s += Res(3111);
    // Texts count from 1, so element 0 of the formats and expressions is not read.
    for (int t = 1; t <= 9; ++t) {
        s += Res(3201);
        s += Res(3202);
        // A quote would end the attribute value early; a text without a
        // format shows its value as it is.
        const char16_t* format = spec.formats[t];
        s += Escaped(format != nullptr && format[0] != 0 ? format : Res(1006), std::u16string::npos);
        s += Res(3208);
        s += Escaped(spec.expressions[t], kExpressionLimit);
        s += Res(3209);
        s += Res(3320u + unsigned(t));
        s += u" ";
        s += Res(3203);
        s += Res(3204);
    }
    return s;
}

GraphTextReport* MakeHiddenTextReport(LXInstance* owner, const GraphTextReportSpec& spec) {
    const std::u16string source = GraphTextReportSource(spec);
    // The context is read only from a live owner; without one the source is compiled with a null
    // context.
    LXHostContext* context = owner != nullptr && IsLiveInstance(owner) ? owner->hostContext : nullptr;
    LXInstance* instance = lxCompile(source.c_str(), nullptr, context, 0);
    if (instance == nullptr) return nullptr;
    // A popup of zero size without WS_VISIBLE never appears on the screen.
    HWND window = lxCreateControlWindow(u"qvlxx105", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        lxModuleState().module, instance);
    if (window == nullptr) {
        // No wrapper exists yet, so the instance must be released by hand.
        if (IsLiveInstance(instance)) DestroyRuntime(instance);
        return nullptr;
    }
    auto* report = new (std::nothrow) HiddenTextReport(window, instance);
    // The insertion must answer 1, since the chart's values belong in row 1. The message is not
    // sent when the wrapper could not be allocated.
    if (report == nullptr || SendMessageW(window, LXM_INSERTROW, 0, 0) != 1) {
        if (report != nullptr) {
            // The wrapper already owns both window and instance, so its destructor does the whole
            // cleanup.
            delete report;
        } else {
            DestroyWindow(window);
            if (IsLiveInstance(instance)) DestroyRuntime(instance);
        }
        return nullptr;
    }
    return report;
}

void SetGraphTextReportMaker(GraphTextReportMaker maker) {
    // Passing null brings back the hidden report as the default.
    gMaker = maker;
}

GraphTextReport* MakeGraphTextReport(LXInstance* owner, const GraphTextReportSpec& spec) {
    return gMaker != nullptr ? gMaker(owner, spec) : MakeHiddenTextReport(owner, spec);
}
