// A small retrieved report for the tests of attribute evaluation and the
// report, row and page functions: table t (id, name, amount, day, price)
// with four rows, one of them mostly null, compiled from a source the test
// gives and retrieved from a SQLite file.
#pragma once

#include <string>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "core/instance.h"

// The table element of the fixture's reports.
inline constexpr const char16_t* kReportTable =
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
    u" retrieve=\"SELECT id, name, amount, day, price FROM t ORDER BY id\")\n";

class ReportTest : public DbTest {
protected:
    // Compiles and retrieves the report (header lines, then the table, then
    // the objects).
    void Open(const std::u16string& head, const std::u16string& objects = u"", int rows = 4) {
        db = Connect(u"report.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, name TEXT, amount REAL, day DATE, price DECIMAL(10,2))");
        if (rows >= 1) Exec(db, u"INSERT INTO t VALUES (1, 'Anna', 12.5, '2024-02-29', 1234.5)");
        if (rows >= 2) Exec(db, u"INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL)");
        if (rows >= 3) Exec(db, u"INSERT INTO t VALUES (3, 'Cy', -4, '1999-12-31', 0.05)");
        if (rows >= 4) Exec(db, u"INSERT INTO t VALUES (4, 'Bo', 100, '2001-01-01', 7)");
        std::u16string source = u"release 10;\n" + head + kReportTable + objects;
        report = RetrievedReport(source.c_str(), &host, db, rows);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }

    AttrExpr* Compile(const char16_t* text, int kind = opHolderAny) {
        AttrExpr* holder = CompileReportExpression(report, text, kind);
        EXPECT_NE(holder, nullptr) << text16::ToUtf8(text);
        return holder;
    }

    // A tree's value for a row as text: numbers with %g, "null" for null.
    std::string Value(const char16_t* text, int32_t row) {
        AttrExpr* holder = Compile(text);
        if (holder == nullptr || holder->tree == nullptr) return "compile error";
        EvalContext ctx{report, table, row};
        const ExprNode* tree = holder->tree;
        switch (ExprResultType(tree)) {
        case exprBoolean: {
            int16_t b = EvalExprBool(tree, ctx);
            return b == 1 ? "true" : b == 0 ? "false" : "null";
        }
        case exprString: {
            ExprString* s = EvalExprString(tree, ctx);
            if (s == nullptr) return "null";
            std::string out = text16::ToUtf8(ExprStringText(s));
            ReleaseEvalString(ctx, s);
            return out;
        }
        case exprDecimal: {
            shDecimal d;
            EvalExprDecimal(&d, tree, ctx);
            if (shDecimalIsNull(d)) return "null";
            char16_t buffer[64];
            shDecimalToText(d, buffer, 64);
            return text16::ToUtf8(buffer);
        }
        default: {
            double v = EvalExprDouble(tree, ctx);
            if (v == kExprNullNumber) return "null";
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.10g", v);
            return buffer;
        }
        }
    }

    // A table of texts, each with its row and expected Value.
    struct Case {
        const char16_t* text;
        int32_t row;
        const char* expected;
    };
    template <size_t N>
    void Check(const Case (&cases)[N]) {
        for (const Case& c : cases)
            EXPECT_EQ(Value(c.text, c.row), c.expected) << text16::ToUtf8(c.text) << " row " << c.row;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
};
