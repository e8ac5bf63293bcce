// A compiled report whose rows come from inline texts, set up without a
// window, and an evaluator of expression texts at a row as the Describe
// "evaluate" request sees them (aggregates registered and computed).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/aggregate_values.h"
#include "data/group_compute.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/object_aggregates.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "expression/expr_tree.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/decimal.h"
#include "platform/shr/text16.h"

class InlineRowsReport {
public:
    using Row = std::vector<const char16_t*>;

    InlineRowsReport(const std::u16string& source, const std::vector<Row>& rows) {
        char16_t error[256] = {};
        instance = lxCompile(source.c_str(), error, &host_, 0);
        if (instance == nullptr) {
            ADD_FAILURE() << text16::ToUtf8(error);
            return;
        }
        for (const Row& r : rows) EXPECT_TRUE(AddInitialRow(instance, r.data(), int(r.size())));
        EXPECT_EQ(RunWindowlessSetup(instance), 1);
    }
    ~InlineRowsReport() {
        if (instance != nullptr) lxDestroyInstance(instance);
    }
    InlineRowsReport(const InlineRowsReport&) = delete;
    InlineRowsReport& operator=(const InlineRowsReport&) = delete;

    // The value of the text at a 0-based row as plain text ("null" for a
    // null value). New aggregates are registered and computed first.
    std::string Eval(const std::u16string& text, int32_t row) {
        AttrExpr* holder = CompileReportExpression(instance, text.c_str(), opHolderAny);
        if (holder == nullptr) return "<no compile>";
        TableData* table = instance->tableData;
        // The type before registration: an aggregate result node has none.
        ExprType type = ExprResultType(holder->tree != nullptr ? holder->tree : holder);
        if (ExprHasAggregate(holder)) {
            RegisterReportAggregates(instance, holder);
            RecalcAggregatesNow(instance);
            RecalcPageAggregates(instance);
            RecomputeGroupAggregates(instance);
        }
        EvalContext ctx{instance, table, row};
        std::string out = ValueText(holder->tree != nullptr ? holder->tree : holder, type, ctx);
        FreeExprTree(instance, holder);
        return out;
    }

    // Evaluates without registering (the tree's aggregates must already be
    // in the lists, as those of the report's own objects are).
    static std::string ValueText(const ExprNode* node, ExprType type, const EvalContext& ctx) {
        char buffer[64];
        switch (type) {
        case exprString: {
            ExprString* s = EvalExprString(node, ctx);
            if (s == nullptr) return "null";
            std::string t = text16::ToUtf8(ExprStringText(s));
            ReleaseEvalString(ctx, s);
            return t;
        }
        case exprDecimal: {
            shDecimal d{};
            EvalExprDecimal(&d, node, ctx);
            if (shDecimalIsNull(d)) return "null";
            char16_t text[64];
            shDecimalToText(d, text, 64);
            return text16::ToUtf8(text);
        }
        case exprDate: case exprTime: {
            shDateTime d{};
            EvalExprDateTime(&d, node, ctx);
            if (shDateIsNull(d) && shTimeIsNull(d)) return "null";
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year + 1900, d.month + 1, d.day);
            return buffer;
        }
        default: {
            double v = EvalExprDouble(node, ctx);
            if (IsNullNumber(v)) return "null";
            std::snprintf(buffer, sizeof buffer, "%.10g", v);
            return buffer;
        }
        }
    }

    LXInstance* instance = nullptr;

private:
    LXHostContext host_{1};
};
