// The built-in text report of charts: row 1's twenty columns kept in
// memory, and the nine display fields (columns 1001 to 1009) evaluated from
// their expressions. It knows an expression that names one column (the
// default expressions of every text but the pie labels are such names) and
// the default pie label expression, "series" for more than one series and
// the series percentage formatted "0.00%" otherwise. Any other expression
// shows what the text's default expression would.
#pragma once

#include <string>

#include "graph/graph_text_report.h"

class GraphTextEvaluator final : public GraphTextReport {
public:
    explicit GraphTextEvaluator(const GraphTextReportSpec& spec);

    int SetItemString(int row, int column, const char16_t* text) override;
    int SetItemNumber(int row, int column, double value) override;
    int SetItemDateTime(int row, int column, const shDateTime& value) override;
    int GetItemString(int row, int column, char16_t* buffer, int capacity) override;
    int GetItemNumber(int row, int column, double* value) override;
    int GetItemDateTime(int row, int column, shDateTime* value) override;
    int ColumnNumber(const char16_t* name) override;
    int ColumnType(int column) override;

private:
    struct Item {
        int kind = 0;  // 0 null; else the kind of what was stored
        std::u16string text;
        double number = 0;
        shDateTime dateTime{};
    };
    // What a display field shows: a column, or the pie label rule (0).
    struct Field {
        int column = 0;
        bool pieRule = false;
    };

    // The item a column or display field gives (the pie rule's text made).
    Item Evaluate(int column);
    Field FieldOf(int text) const;
    int KindOf(int column) const;

    int kinds_[graphTextReportColumns + 1] = {};
    Item items_[graphTextReportColumns + 1];
    Field fields_[10];
};
