// Accept dispatches to the visitor operation of the object's kind; objects
// made in a running report register their aggregates at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/table_data.h"
#include "definition/modify_state.h"
#include "definition/visitor.h"
#include "expression/attr_expr.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_node.h"
#include "expression/expr_walk.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob_factory.h"
#include "objects/gob_register.h"
#include "objects/text.h"
#include "objects_fixture.h"

namespace {

// Records each operation called and the object it got.
class RecordingVisitor final : public LXVisitor {
public:
    // These three operations keep the object's address for the test to compare; the report and
    // detail operations note null in its place.
    int VisitColumn(LXColumnGob* gob) override { return Note("column", gob); }
    int VisitCompute(LXComputeGob* gob) override { return Note("compute", gob); }
    int VisitText(LXTextGob* gob) override { return Note("text", gob); }
    int VisitReportGob(LXReportGob*) override { return Note("report", nullptr); }
    int VisitDetailBand(LXBand*) override { return Note("detail", nullptr); }

    std::vector<std::string> calls;
    std::vector<const void*> objects;
    // Handed back by each recording operation, so a test can choose a value that Accept could not
    // give by chance.
    int answer = 7;

private:
    // Both vectors grow together, so calls[i] and objects[i] describe the same visit.
    int Note(const char* what, const void* object) {
        calls.push_back(what);
        objects.push_back(object);
        return answer;
    }
};

TEST(GobAccept, EachKindCallsItsOwnVisitorOperationWithItself) {
    // The three elements stand in the order of expected[] below, since NthGob(detail, i) is
    // matched with expected[i].
    Compiled report(ObjectsReport(
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"16\" width=\"60\")\n"
        "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"id + 1\")\n"
        "text(band=detail text=\"a\" x=\"1\" y=\"1\" height=\"16\" width=\"60\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    const BandDefinition* detail = report.instance->detailBand;
    ASSERT_EQ(3, CountGobs(detail));
    const char* expected[] = {"column", "compute", "text"};
    for (int i = 0; i < 3; ++i) {
        LXGob* gob = NewGobForDefinition(report.instance, NthGob(detail, i));
        ASSERT_NE(nullptr, gob) << i;
        RecordingVisitor visitor;
        EXPECT_EQ(7, gob->Accept(&visitor));  // the visitor's answer comes back
        // A second answer shows that Accept passes the result through: a fixed 7 would meet the
        // first expectation but not this one.
        visitor.answer = 0;
        EXPECT_EQ(0, gob->Accept(&visitor));
        ASSERT_EQ(2u, visitor.calls.size());
        EXPECT_EQ(expected[i], visitor.calls[0]);
        // Both sides are untyped addresses. Note got the derived pointer and gob is an LXGob
        // pointer, so they are equal only while the LXGob part lies at the start of the object.
        EXPECT_EQ(static_cast<const void*>(gob), visitor.objects[0]);
        // Without a visitor the answer is 1, the same as from the default operations tested next,
        // and not the 0 of the recording visitor.
        EXPECT_EQ(1, gob->Accept(nullptr));
        LXVisitor plain;  // the defaults go on
        EXPECT_EQ(1, gob->Accept(&plain));
        delete gob;
    }
}

// Counts the nodes that stand for a registered aggregate. The walk stops at such a node and
// doesn't look at its operands, so each counts once. For a sum of two registered aggregates the
// root adds 1 + 1 and gives 2; an expression whose aggregates are not registered gives 0.
int CountAggregateResults(ExprNode* node) {
    if (node == nullptr) return 0;
    if (IsAggregateResultOpcode(node->opcode)) return 1;
    int n = 0;
    // An empty operand slot is harmless, because the recursive call returns 0 for null.
    ForEachOperandSlot(node, [&](ExprNode*& slot) { n += CountAggregateResults(slot); });
    return n;
}

// A syntax context of a Modify request over a compiled report.
class RunningReportTest : public ::testing::Test {
protected:
    // The attribute text starts after the element's opening parenthesis and must include the
    // closing one. The context is filled anew for each call, so one test can parse several
    // elements in turn. Callers read *out after the owner is destroyed and so rely on the record
    // outliving it.
    void Parse(LXInstance* instance, const char16_t* attributes, bool modify, GobDefinition** out) {
        ctx_.pool = instance->pool;
        ctx_.owner = shPoolOwnerCreate(instance->pool, "running report test");
        ctx_.instance = instance;
        // This pointer alone separates the two situations: set, the parse belongs to a Modify
        // request on a running report; null, it acts as part of a compile.
        ctx_.modify = modify ? &state_ : nullptr;
        ctx_.lexer = shLexerCreate(ctx_.pool, ctx_.owner, attributes);
        ASSERT_EQ(0, ParseComputeElement(&ctx_, out));
        shPoolOwnerDestroy(ctx_.pool, ctx_.owner);
    }
    SyntaxContext ctx_{};
    ModifyState state_{};
};

TEST_F(RunningReportTest, AComputeMadeByModifyRegistersItsAggregatesAtOnce) {
    Compiled report(ObjectsReport(""));
    ASSERT_TRUE(report.ok()) << report.Error();
    TableData* table = report.instance->tableData;
    // No aggregate list exists before the first registration, so the later non-null check shows
    // that the parse itself created it.
    ASSERT_EQ(nullptr, table->aggregates);
    GobDefinition* record = nullptr;
    Parse(report.instance,
          u"band=summary x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"sum(salary for all) + max(id for all)\")",
          true, &record);
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, table->aggregates);
    // One entry for sum and one for max. The count of result nodes in the expression is also 2,
    // which shows that the tree was changed along with the table.
    EXPECT_EQ(2, table->aggregates->count);
    EXPECT_EQ(2, CountAggregateResults(static_cast<ComputeDefinition*>(record)->expression));

    // The same aggregate again is shared; a compile-time parse leaves the
    // registration to the end of the compile.
    Parse(report.instance, u"band=summary x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"sum(salary for all)\")",
          true, &record);
    // The table stays at 2 because sum(salary for all) is already there, yet the new expression
    // still gets its own result node, hence the 1 on the next line.
    EXPECT_EQ(2, table->aggregates->count);
    EXPECT_EQ(1, CountAggregateResults(static_cast<ComputeDefinition*>(record)->expression));
    Parse(report.instance, u"band=summary x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"min(id for all)\")",
          false, &record);
    EXPECT_EQ(2, table->aggregates->count);
    // Zero here means that the min call is still in its unregistered form in the tree.
    EXPECT_EQ(0, CountAggregateResults(static_cast<ComputeDefinition*>(record)->expression));
}

TEST_F(RunningReportTest, AColumnObjectRegistersItsComputedColumnsAggregates) {
    Compiled report(ObjectsReport(""));
    ASSERT_TRUE(report.ok()) << report.Error();
    GobDefinition* compute = nullptr;
    // Parsed with modify off, so the avg aggregate is still unregistered and only the
    // RegisterGobForRunningReport call below can add it.
    Parse(report.instance, u"band=summary x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"avg(salary for all)\")",
          false, &compute);
    ASSERT_NE(nullptr, compute);
    TableData* table = report.instance->tableData;
    // Column 3 becomes a computed column with that expression.
    table->columns[3].compute = static_cast<ComputeDefinition*>(compute)->expression;
    // The zeroed record leaves the other fields null; kind and column are all that the
    // registration is given to find the computed column.
    auto* column = static_cast<ColumnDefinition*>(shPoolAllocZero(report.instance->pool, sizeof(ColumnDefinition)));
    column->kind = gobColumn;
    column->column = 3;
    RegisterGobForRunningReport(report.instance, column);
    ASSERT_NE(nullptr, table->aggregates);
    EXPECT_EQ(1, table->aggregates->count);
    // The column's own expression is changed in place, not a copy held by the column object.
    EXPECT_EQ(1, CountAggregateResults(table->columns[3].compute));
    column->column = 99;  // out of range: nothing
    RegisterGobForRunningReport(report.instance, column);
    EXPECT_EQ(1, table->aggregates->count);
    // These two calls have no expectation of their own: a null record and a null instance must
    // simply return.
    RegisterGobForRunningReport(report.instance, nullptr);
    RegisterGobForRunningReport(nullptr, column);
}

}  // namespace
