#include "graph/graph_text_report_entries.h"

#include <string>

#include "definition/attr_values.h"
#include "graph/graph_model.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_text_report.h"
#include "graph/graph_value.h"
#include "platform/win/window.h"
#include "resources/graph_strings.h"

namespace {

// The display field's name of text 1..9; null for another text.
const char16_t* FieldName(int text) {
    return text >= 1 && text <= 9 ? GraphString(3320u + unsigned(text)) : nullptr;
}

// The request name.attribute="value", the value escaped as report source
// quotes its texts.
std::u16string Request(const char16_t* field, const char16_t* attribute, std::u16string_view value) {
    return std::u16string(field) + u"." + attribute + u"=\"" + QuoteSyntaxText(value) + u"\"";
}

}  // namespace

int GraphGetTextReport(GraphModel* graph, HWND parent, HWND* window, int) {
    if (window != nullptr) *window = nullptr;
    // Every mode builds all twenty columns: the chart writes its columns by
    // number, and a report without some of them would take its values in
    // the wrong places.
    if (GraphEnsureTextReport(graph) != 0 || graph->textReport->Window() == nullptr) return -1;
    HWND handle = graph->textReport->Window();
    SetParent(handle, parent);
    graph->textReport->HandOver();
    graph->ownsTextReport = 0;
    if (window != nullptr) *window = handle;
    return 0;
}

int GraphGetTextReportWindow(GraphModel* graph, HWND* window) {
    if (window != nullptr) *window = nullptr;
    if (GraphEnsureTextReport(graph) != 0) return -1;
    HWND handle = graph->textReport->Window();
    if (window != nullptr) *window = handle;
    return handle != nullptr ? 0 : -1;
}

int GraphSetOwnsTextReport(GraphModel* graph) {
    graph->ownsTextReport = 1;
    return 0;
}

int GraphModifyTextExpression(GraphModel* graph, int text, const char16_t* expression) {
    const char16_t* field = FieldName(text);
    if (field == nullptr || GraphEnsureTextReport(graph) != 0) return -1;
    const std::u16string_view e = expression != nullptr ? expression : u"";
    if (graph->textReport->Modify(Request(field, u"expression", e).c_str()) == 0) return 0;
    // The expression as a string literal of the language: shown as written.
    const std::u16string literal = u"\"" + QuoteSyntaxText(e) + u"\"";
    return graph->textReport->Modify(Request(field, u"expression", literal).c_str()) == 0 ? 1 : -1;
}

int GraphModifyTextFormat(GraphModel* graph, int text, const char16_t* format) {
    const char16_t* field = FieldName(text);
    if (field == nullptr || GraphEnsureTextReport(graph) != 0) return -1;
    return graph->textReport->Modify(Request(field, u"format", format != nullptr ? format : u"").c_str()) == 0 ? 0
                                                                                                           : -1;
}

int GraphModifyAllExpressions(GraphModel* graph) {
    if (GraphEnsureTextReport(graph) != 0) return -1;
    int result = 0;
    for (int t = 1; t <= 9; ++t) {
        const GraphText* text = graph->TextById(t);
        const char16_t* expression = text != nullptr ? text->expression().text() : nullptr;
        if (expression == nullptr || expression[0] == 0) continue;
        if (GraphModifyTextExpression(graph, t, expression) < 0) result = -1;
    }
    return result;
}

int GraphDisplayColumnKind(GraphModel* graph, int text) {
    if (FieldName(text) == nullptr || GraphEnsureTextReport(graph) != 0) return -1;
    const int kind = graph->textReport->ColumnType(GraphDisplayColumn(graph, text));
    return kind >= 1 && kind <= 5 ? kind : -1;
}

int GraphApplyDisplayColumnKinds(GraphModel* graph) {
    if (GraphEnsureTextReport(graph) != 0) return -1;
    for (int t = 1; t <= 9; ++t) {
        GraphText* text = graph->TextById(t);
        const int kind = GraphDisplayColumnKind(graph, t);
        if (text == nullptr || kind <= 0) continue;
        // A text without a format of its own keeps none: the default
        // format is compiled for the new kind.
        const char16_t* format = text->format().text();
        const bool own = format != nullptr && format[0] != 0;
        text->SetDisplayFormat(own ? format : GraphDefaultFormat(), kind, own);
    }
    return 0;
}

int GraphStoreTextReportValue(GraphModel* graph, const GraphValue& value, int column) {
    if (GraphEnsureTextReport(graph) != 0) return -1;
    return value.StoreToReportItem(graph->textReport, 1, column);
}
