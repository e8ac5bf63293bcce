/*
 * Holds the single row of values behind a chart's texts and works out what the display fields
 * show. The constructor matches the expressions once and keeps the outcome in fields_; the setters
 * fill items_; the getters go through Evaluate, which follows a display field to its column or
 * builds the pie label at that moment, so a field reflects the latest stored values. The declared
 * kinds in kinds_ are kept apart from the kind of the stored item: the first decide whether a
 * column exists and what ColumnType reports, the second how a getter converts.
 */
#include "graph/graph_text_evaluator.h"

#include <cstdio>
#include <new>
#include <string_view>

#include "platform/shr/format.h"
#include "platform/shr/text16.h"
#include "resources/graph_strings.h"

namespace {

// A display field's column is this base plus the text's number, so the legend, text 8, is column
// 1008.
constexpr int kDisplayBase = 1000;
// Shared by all charts; while it is null, MakeGraphTextReport falls back to the built-in
// evaluator.
GraphTextReportMaker gMaker = nullptr;

// Lower case without blanks: how expressions are matched.
std::u16string Squeezed(std::u16string_view text) {
    // "Sum For Graph" and "sumforgraph" both become "sumforgraph". Squeezing twice changes
    // nothing, so an already squeezed key may be passed on to ColumnOfName.
    std::u16string out;
    for (char16_t c : text) {
        if (!text16::IsSpace(c)) out.push_back(text16::ToLower(c));
    }
    return out;
}

// The column a name gives (1..20), or 0.
int ColumnOfName(std::u16string_view name) {
    const std::u16string key = Squeezed(name);
    for (int c = 1; c <= graphTextReportColumns; ++c) {
        const char16_t* n = GraphString(3300u + unsigned(c));
        if (n != nullptr && key == Squeezed(n)) return c;
    }
    return 0;
}

bool IsPieType(double syntaxCode) {
    // These are codes from GraphTypeSyntaxCode, not raw chart types: 13 comes from type 12 and 17
    // from type 14.
    return syntaxCode == 13 || syntaxCode == 17;
}

std::u16string NumberText(double value) {
    char buffer[64];
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3"; large values turn
    // to exponent form, 1e20 giving "1e+20".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return text16::FromUtf8(buffer);
}

}  // namespace

void SetGraphTextReportMaker(GraphTextReportMaker maker) {
    gMaker = maker;
}

GraphTextReport* MakeGraphTextReport(LXInstance* owner, const GraphTextReportSpec& spec) {
    if (gMaker != nullptr) return gMaker(owner, spec);
    // An allocation failure yields null instead of an exception, which GraphCreateTextReport turns
    // into -1. The caller owns the report.
    return new (std::nothrow) GraphTextEvaluator(spec);
}

GraphTextEvaluator::GraphTextEvaluator(const GraphTextReportSpec& spec) {
    // Numbers are the general case; the lines after it override the labels and the three columns
    // whose kind follows an axis. An axis kind outside 1 to 5 falls back to text for series and
    // category and to number for values.
    for (int c = 1; c <= graphTextReportColumns; ++c) kinds_[c] = 2;
    for (int c = graphColTitle; c <= graphColValuesLabel; ++c) kinds_[c] = 1;
    kinds_[graphColSeries] = spec.seriesKind >= 1 && spec.seriesKind <= 5 ? spec.seriesKind : 1;
    kinds_[graphColCategory] = spec.categoryKind >= 1 && spec.categoryKind <= 5 ? spec.categoryKind : 1;
    kinds_[graphColValue] = spec.valueKind >= 1 && spec.valueKind <= 5 ? spec.valueKind : 2;
    const std::u16string pie = Squeezed(GraphString(3509));
    for (int t = 1; t <= 9; ++t) {
        const char16_t* expression = spec.expressions[t];
        const std::u16string key = Squeezed(expression != nullptr ? expression : u"");
        if (key == pie) {
            fields_[t].pieRule = true;
        } else {
            // A name that matches no column leaves 0, which FieldOf later takes as the sign to use
            // the text's default.
            fields_[t].column = ColumnOfName(key);
        }
    }
}

GraphTextEvaluator::Field GraphTextEvaluator::FieldOf(int text) const {
    Field f = fields_[text];
    if (f.pieRule || f.column != 0) return f;
    // An expression this evaluator does not know shows the text's default.
    if (text == 9) return Field{0, true};
    // The legend's default depends on the chart type, which is known only once
    // GraphUpdateGraphColumns has stored it, so it is decided on reading and not in the
    // constructor. Until then the series column is used.
    if (text == 8) {
        const Item& type = items_[graphColGraphType];
        return Field{type.kind == 2 && IsPieType(type.number) ? int(graphColCategory) : int(graphColSeries), false};
    }
    return Field{ColumnOfName(GraphString(3500u + unsigned(text))), false};
}

int GraphTextEvaluator::KindOf(int column) const {
    if (column >= 1 && column <= graphTextReportColumns) return kinds_[column];
    if (column > kDisplayBase && column <= kDisplayBase + 9) {
        const Field f = FieldOf(column - kDisplayBase);
        // The recursion goes one step at most, since a field's column is an ordinary one or 0, and
        // 0 ends in -2.
        return f.pieRule ? 1 : KindOf(f.column);
    }
    return -2;
}

GraphTextEvaluator::Item GraphTextEvaluator::Evaluate(int column) {
    if (column >= 1 && column <= graphTextReportColumns) return items_[column];
    if (column <= kDisplayBase || column > kDisplayBase + 9) return Item{};
    const Field f = FieldOf(column - kDisplayBase);
    if (!f.pieRule) return Evaluate(f.column);
    // A missing series count is treated like a single series and gives the percentage.
    const Item& count = items_[graphColSeriesCount];
    if (count.kind == 2 && count.number > 1) {
        Item series = items_[graphColSeries];
        if (series.kind == 2) series.text = NumberText(series.number);
        // A null series stays null; otherwise the label is text, which is why a numeric series was
        // converted just above.
        series.kind = series.kind == 0 ? 0 : 1;
        return series;
    }
    Item out;
    out.kind = 1;
    char16_t compiled[64] = {};
    char16_t buffer[128] = {};
    const Item& percent = items_[graphColPercentOfSeries];
    if (shFormatCompileNumber(compiled, 64, u"0.00%") == shFormatOk) {
        // A stored share of 0.25 becomes "25.00%". A missing share is passed as 0 with the null
        // flag set. If the format does not compile, the zeroed buffer leaves an empty text.
        shFormatNumber(buffer, 128, compiled, percent.kind == 2 ? percent.number : 0.0, percent.kind == 0 ? 1 : 0);
    }
    out.text = buffer;
    return out;
}

int GraphTextEvaluator::SetItemString(int row, int column, const char16_t* text) {
    if (row != 1 || column < 1 || column > graphTextReportColumns) return -1;
    Item& item = items_[column];
    // Clearing the item first drops a number or date left from an earlier store, so only the part
    // matching kind is filled. A null text becomes an empty string of kind 1, not a null item.
    item = Item{};
    item.kind = 1;
    item.text = text != nullptr ? text : u"";
    return 0;
}

int GraphTextEvaluator::SetItemNumber(int row, int column, double value) {
    if (row != 1 || column < 1 || column > graphTextReportColumns) return -1;
    Item& item = items_[column];
    // The declared kind is not consulted: a number may go into a text column, and ColumnType still
    // reports text.
    item = Item{};
    item.kind = 2;
    item.number = value;
    return 0;
}

int GraphTextEvaluator::SetItemDateTime(int row, int column, const shDateTime& value) {
    if (row != 1 || column < 1 || column > graphTextReportColumns) return -1;
    Item& item = items_[column];
    item = Item{};
    item.kind = 3;
    item.dateTime = value;
    return 0;
}

int GraphTextEvaluator::GetItemString(int row, int column, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return -1;
    // The buffer is ended before the column check, so a caller that ignores -1 still reads an
    // empty string.
    buffer[0] = 0;
    if (row != 1 || KindOf(column) < 0) return -1;
    const Item item = Evaluate(column);
    std::u16string text;
    if (item.kind == 1) {
        text = item.text;
    } else if (item.kind == 2) {
        text = NumberText(item.number);
    } else if (item.kind == 3) {
        char16_t out[64] = {};
        shDateTimeToText(item.dateTime, shDateKindDateTime, out, 64);
        text = out;
    }
    // The capacity includes the terminator: "Sales" into a capacity of 4 gives "Sal". Cutting is
    // not reported, and a null item gives an empty string with 0.
    const size_t n = text.size() < size_t(capacity - 1) ? text.size() : size_t(capacity - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
    return 0;
}

int GraphTextEvaluator::GetItemNumber(int row, int column, double* value) {
    if (value == nullptr) return -1;
    *value = 0;
    if (row != 1 || KindOf(column) < 0) return -1;
    const Item item = Evaluate(column);
    if (item.kind == 2) *value = item.number;
    else if (item.kind == 1) *value = text16::ToDouble(item.text);
    return 0;
}

int GraphTextEvaluator::GetItemDateTime(int row, int column, shDateTime* value) {
    if (value == nullptr) return -1;
    shDateTimeSetNull(value);
    if (row != 1 || KindOf(column) < 0) return -1;
    const Item item = Evaluate(column);
    // Texts and numbers are not converted; they leave the null date set above and return 0.
    if (item.kind == 3) *value = item.dateTime;
    return 0;
}

int GraphTextEvaluator::ColumnNumber(const char16_t* name) {
    if (name == nullptr) return 0;
    const std::u16string key = Squeezed(name);
    for (int c = 1; c <= graphTextReportColumns + 9; ++c) {
        const char16_t* n = GraphString(3300u + unsigned(c));
        // Strings 3301 to 3320 name the ordinary columns and 3321 to 3329 the display fields, so c
        // = 21 gives 1001 and c = 29 gives 1009. The 20 has to stay equal to
        // graphTextReportColumns.
        if (n != nullptr && key == Squeezed(n)) return c <= graphTextReportColumns ? c : kDisplayBase + c - 20;
    }
    return 0;
}

int GraphTextEvaluator::ColumnType(int column) {
    return KindOf(column);
}
