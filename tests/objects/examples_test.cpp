// The example reports: each compiles, every compute expression and text
// value in it compiles to a real value (not a kept constant), and each
// writes itself back as a fixed point.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "definition/band.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects_fixture.h"

namespace {

// The path is relative, so the test must run in the directory that holds examples/. A file that
// can't be opened raises no error here: the stream gives no characters and the result is empty,
// which the caller checks for. Binary mode keeps the line ends as stored.
std::u16string ReadExample(const char* name) {
    std::ifstream in(std::string("examples/") + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text16::FromUtf8(text);
}

// A null band counts as a band without objects, so callers pass optional bands unchecked. The
// ASSERT inside ends only this helper; the calling test goes on to its next band.
void ExpectCompiledValues(const BandDefinition* band, const char* example) {
    for (GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) {
        if (r->kind == gobCompute) {
            const AttrExpr* e = static_cast<ComputeDefinition*>(r)->expression;
            ASSERT_NE(e, nullptr);
            // The flag must be clear: while set, it marks an expression kept as a plain constant
            // instead of compiled. The message falls back to an empty string because text may be
            // null.
            EXPECT_EQ(e->flags & exprFlagPlainValue, 0)
                << example << ": " << text16::ToUtf8(e->text != nullptr ? e->text : u"");
        }
    }
}

class Example : public ::testing::TestWithParam<const char*> {};

// Runs once per file name of the suite below, with GetParam() added to the messages to tell which
// report failed.
TEST_P(Example, CompilesWithRealExpressionsAndWritesAFixedPoint) {
    std::u16string source = ReadExample(GetParam());
    ASSERT_FALSE(source.empty()) << GetParam();
    Compiled report(source);
    ASSERT_TRUE(report.ok()) << GetParam() << ": " << report.Error();
    LXInstance* in = report.instance;
    // Header bands form a linked list, one ExpectCompiledValues call each, while detail, summary
    // and footer are single bands.
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        ExpectCompiledValues(b, GetParam());
    }
    ExpectCompiledValues(in->detailBand, GetParam());
    ExpectCompiledValues(in->summaryBand, GetParam());
    ExpectCompiledValues(in->footerBand, GetParam());
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        ExpectCompiledValues(g->header, GetParam());
        ExpectCompiledValues(g->trailer, GetParam());
    }
    // The report root's bands hold one object per record, in list order.
    ASSERT_NE(in->root, nullptr);
    int objects = 0;
    // r follows the definition records while g follows the objects made from them, so each pair
    // must match by position.
    GobDefinition* r = in->detailBand->firstGob;
    for (LXGob* g = in->root->detail->firstGob; g != nullptr; g = g->next, r = r->next) {
        // Stops before the loop step reads r->next when there are more objects than records.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(g->definition, r);
        ++objects;
    }
    // Catches the opposite case: with fewer objects than records the loop ends early without a
    // failure, and only the count shows it.
    EXPECT_EQ(objects, CountGobs(in->detailBand));
    std::u16string written = report.Syntax();
    Compiled again(written);
    ASSERT_TRUE(again.ok()) << again.Error();
    // The comparison is between the first and second writing, not with the example file, whose
    // layout may differ from what the writer produces.
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), text16::ToUtf8(written));
}

INSTANTIATE_TEST_SUITE_P(Reports, Example,
                         ::testing::Values("employee_list.lxs", "salary_by_department.lxs", "employee_form.lxs",
                                           "orders_by_employee.lxs"));

}  // namespace
