// Computed fields that read other computed fields, over a retrieved report:
// a null stays null along a chain (also for fields compiled only at the end
// of the compile), a chain of any real depth gives its value, and fields
// that reach themselves give null instead of exhausting the stack.
#include <string>

#include "report_fixture.h"

#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "objects/compute.h"
#include "objects/gob.h"

namespace {

std::u16string Compute(const std::u16string& name, const std::u16string& expression) {
    return u"compute(name=" + name + u" band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"" +
           expression + u"\")\n";
}

// n2 and n3 come before the field they read, so they compile only when the
// compile retries what it could not compile on first sight.
std::u16string Computes(int chain) {
    std::u16string s;
    s += Compute(u"n3", u"n2 + 1");
    s += Compute(u"n2", u"n1 + 1");
    s += Compute(u"n1", u"amount * 2");
    s += Compute(u"ping", u"1");
    s += Compute(u"pong", u"ping + 1");
    s += Compute(u"self", u"2");
    s += Compute(u"viaping", u"if(isnull(ping), -1, ping)");
    s += Compute(u"k1", u"amount + 1");
    for (int i = 2; i <= chain; ++i)
        s += Compute(u"k" + text16::FromUtf8(std::to_string(i)), u"k" + text16::FromUtf8(std::to_string(i - 1)) + u" + 1");
    return s;
}

// Row 0 has amount 12.5, price 1234.5 and id 1; row 1 has only its id, 2.
class ComputedChainTest : public ReportTest {
protected:
    void OpenChain(int chain) {
        Open(u"lorvantine(units=1 processing=0)\ndetail(height=24)\n", Computes(chain), 2);
        ASSERT_EQ(report->root->PrepareForUse(), 1);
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
        AttrExpr* holder = Compile(text);
        ASSERT_NE(holder, nullptr);
        ComputeDefinition* object = Object(name);
        ASSERT_NE(object, nullptr);
        object->expression = holder;
    }
    // A holder evaluated as a number, for a row.
    std::string HolderValue(const AttrExpr* holder, int32_t row) {
        double v = EvalExprDouble(holder, EvalContext{report, table, row});
        if (v == kExprNullNumber) return "null";
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.10g", v);
        return buffer;
    }
};

TEST_F(ComputedChainTest, NullStaysNullAlongAChainAndCyclesAreNull) {
    OpenChain(100);
    EXPECT_EQ(Value(u"pong", 0), "2");
    SetExpression(u"ping", u"pong + 1");  // ping and pong now read each other
    SetExpression(u"self", u"if(isnull(self), 7, self)");
    const Case cases[] = {
        {u"n1", 0, "25"},
        {u"n2", 0, "26"},
        {u"n3", 0, "27"},
        {u"n1", 1, "null"},  // amount is null
        {u"n2", 1, "null"},
        {u"n3", 1, "null"},
        {u"isnull(n2)", 1, "true"},
        {u"isnull(n3)", 0, "false"},
        {u"k100", 0, "112.5"},  // 100 links deep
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
    for (const char16_t* name : {u"n1", u"n2", u"n3", u"k2", u"k100"}) {
        const AttrExpr* field = Field(name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->opcode, opHolderNumber) << text16::ToUtf8(name);
        EXPECT_EQ(HolderValue(field, 1), "null") << text16::ToUtf8(name);
    }
    EXPECT_EQ(HolderValue(Field(u"n3"), 0), "27");
    EXPECT_EQ(HolderValue(Field(u"ping"), 0), "null");
}

TEST_F(ComputedChainTest, ChainsFarPastAnyRealReportEndAsNullNotInAStackOverflow) {
    OpenChain(1200);
    const Case cases[] = {
        {u"k900", 0, "912.5"},
        {u"k1200", 0, "null"},
        {u"isnull(k1200)", 0, "true"},
        {u"k3", 0, "15.5"},  // nothing is left over from the cut chain
    };
    Check(cases);
}

TEST_F(ComputedChainTest, DecimalListsAndRangesReadComputedNumbers) {
    OpenChain(2);
    const Case cases[] = {
        {u"id in (price, 1)", 0, "true"},
        {u"id in (price, 2)", 0, "false"},
        {u"n1 in (price, 25d)", 0, "true"},
        {u"n1 in (price, 1d)", 0, "false"},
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
