// Computed fields that read other computed fields, over a retrieved report:
// a null stays null along a chain (also for fields compiled only at the end
// of the compile), a chain of any real depth gives its value, and fields
// that reach themselves give null instead of exhausting the stack.
#include <string>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "objects/compute.h"
#include "objects/gob.h"

namespace {

std::u16string Compute(const std::u16string& name, const std::u16string& expression) {
    return u"compute(name=" + name + u" band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"" +
           expression + u"\")\n";
}

// n2 and n3 come before the field they read, so they compile only when the
// compile retries what it could not compile on first sight.
std::u16string Source(int chain) {
    std::u16string s =
        u"release 10;\n"
        u"lorvantine(units=1 processing=0)\n"
        u"detail(height=24)\n"
        u"table(column=(type=long name=id dbname=\"t.id\")\n"
        u" column=(type=number name=ratio dbname=\"t.ratio\")\n"
        u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
        u" retrieve=\"SELECT id, ratio, price FROM t ORDER BY id\")\n";
    s += Compute(u"n3", u"n2 + 1");
    s += Compute(u"n2", u"n1 + 1");
    s += Compute(u"n1", u"ratio * 2");
    s += Compute(u"ping", u"1");
    s += Compute(u"pong", u"ping + 1");
    s += Compute(u"self", u"2");
    s += Compute(u"viaping", u"if(isnull(ping), -1, ping)");
    s += Compute(u"k1", u"ratio + 1");
    for (int i = 2; i <= chain; ++i)
        s += Compute(u"k" + text16::FromUtf8(std::to_string(i)), u"k" + text16::FromUtf8(std::to_string(i - 1)) + u" + 1");
    return s;
}

class ComputedChainTest : public DbTest {
protected:
    void Open(int chain) {
        db = Connect(u"chain.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, ratio REAL, price DECIMAL(10,2))");
        Exec(db, u"INSERT INTO t VALUES (1, 0.5, 1234.5)");
        Exec(db, u"INSERT INTO t VALUES (2, NULL, NULL)");
        std::u16string source = Source(chain);
        report = RetrievedReport(source.c_str(), &host, db, 2);
        ASSERT_NE(report, nullptr);
        ASSERT_EQ(report->root->PrepareForUse(), 1);
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }

    ComputeDefinition* Object(const std::u16string& name) {
        for (GobDefinition* r = report->detailBand->firstGob; r != nullptr; r = r->next)
            if (r->kind == gobCompute && r->name != nullptr && name == r->name)
                return static_cast<ComputeDefinition*>(r);
        ADD_FAILURE() << text16::ToUtf8(name);
        return nullptr;
    }
    // The holder of a compute object, as the object evaluates it.
    const AttrExpr* Field(const std::u16string& name) {
        ComputeDefinition* object = Object(name);
        return object != nullptr ? object->expression : nullptr;
    }
    // Gives a compute object a new expression, as a change of its
    // expression at run time does: the compile cannot close a cycle, a
    // change can.
    void SetExpression(const std::u16string& name, const char16_t* text) {
        AttrExpr* holder = CompileReportExpression(report, text, opHolderAny);
        ASSERT_NE(holder, nullptr) << text16::ToUtf8(text);
        ComputeDefinition* object = Object(name);
        ASSERT_NE(object, nullptr);
        object->expression = holder;
    }

    static std::string Number(double v) {
        if (v == kExprNullNumber) return "null";
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.10g", v);
        return buffer;
    }

    // An expression over the report, evaluated through its holder.
    std::string Eval(const char16_t* text, int32_t row) {
        AttrExpr* holder = CompileReportExpression(report, text, opHolderAny);
        if (holder == nullptr) return "compile error";
        EvalContext ctx{report, report->tableData, row};
        if (ExprResultType(holder) == exprBoolean) {
            int16_t b = EvalExprBool(holder, ctx);
            return b == 1 ? "true" : b == 0 ? "false" : "null";
        }
        return Number(EvalExprDouble(holder, ctx));
    }

    struct Case {
        const char16_t* text;
        int32_t row;
        const char* expected;
    };
    template <size_t N>
    void Check(const Case (&cases)[N]) {
        for (const Case& c : cases)
            EXPECT_EQ(Eval(c.text, c.row), c.expected) << text16::ToUtf8(c.text) << " row " << c.row;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
};

TEST_F(ComputedChainTest, NullStaysNullAlongAChainAndCyclesAreNull) {
    Open(100);
    EXPECT_EQ(Eval(u"pong", 0), "2");
    SetExpression(u"ping", u"pong + 1");  // ping and pong now read each other
    SetExpression(u"self", u"if(isnull(self), 7, self)");
    const Case cases[] = {
        {u"n1", 0, "1"},
        {u"n2", 0, "2"},
        {u"n3", 0, "3"},
        {u"n1", 1, "null"},  // ratio is null
        {u"n2", 1, "null"},
        {u"n3", 1, "null"},
        {u"isnull(n2)", 1, "true"},
        {u"isnull(n3)", 0, "false"},
        {u"k100", 0, "100.5"},  // 100 links deep
        {u"k100 - k1", 0, "99"},
        {u"k100", 1, "null"},
        {u"ping", 0, "null"},
        {u"pong", 0, "null"},
        {u"viaping", 0, "-1"},
        {u"self", 0, "7"},  // meets itself: null, so the if gives 7
        {u"isnull(ping) and isnull(pong)", 0, "true"},
    };
    Check(cases);

    // The fields themselves, as their objects show them: those compiled at
    // the end of the compile have a null constant too.
    EvalContext ctx{report, report->tableData, 1};
    for (const char16_t* name : {u"n1", u"n2", u"n3", u"k2", u"k100"}) {
        const AttrExpr* field = Field(name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->opcode, opHolderNumber) << text16::ToUtf8(name);
        EXPECT_EQ(Number(EvalExprDouble(field, ctx)), "null") << text16::ToUtf8(name);
    }
    ctx.row = 0;
    EXPECT_EQ(Number(EvalExprDouble(Field(u"n3"), ctx)), "3");
    EXPECT_EQ(Number(EvalExprDouble(Field(u"ping"), ctx)), "null");
}

TEST_F(ComputedChainTest, ChainsFarPastAnyRealReportEndAsNullNotInAStackOverflow) {
    Open(1200);
    const Case cases[] = {
        {u"k900", 0, "900.5"},
        {u"k1200", 0, "null"},
        {u"isnull(k1200)", 0, "true"},
        {u"k3", 0, "3.5"},  // nothing is left over from the cut chain
    };
    Check(cases);
}

TEST_F(ComputedChainTest, DecimalListsAndRangesReadComputedNumbers) {
    Open(2);
    const Case cases[] = {
        {u"id in (price, 1)", 0, "true"},
        {u"id in (price, 2)", 0, "false"},
        {u"n1 in (price, 1d)", 0, "true"},
        {u"price between 1000d and (id * 2000)", 0, "true"},
        {u"price between 1000d and (id * 1000)", 0, "false"},
        {u"price between 1000d and (k2 * 1000)", 0, "true"},
        {u"case(price when 1 to n3 * 1000 then 1 else 2)", 0, "1"},
        {u"case(id when price, 1d then 1 else 2)", 0, "1"},
        {u"id in (price, 1)", 1, "false"},  // a null decimal element is skipped; id is 2
        {u"id in (price, 2)", 1, "true"},
    };
    Check(cases);
}

}  // namespace
