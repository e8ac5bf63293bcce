// Compile completion: the aggregates of objects and group sorts enter the
// report's lists, and the grid-like styles measure the screen font.
#include <gtest/gtest.h>

#include <string>

#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_expr.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_compiler.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "syntax_fixture.h"

namespace {

// Builds the source text of one compute object and ends it with a newline, so calls can be joined
// with +. The expression goes between double quotes as it is, so it must hold none itself.
std::string Compute(const char* band, const char* name, const char* expression) {
    return std::string("compute(band=") + band + " name=" + name +
           " x=\"1\" y=\"1\" height=\"10\" width=\"50\" expression=\"" + expression + "\")\n";
}

// The group's sort has two keys: an aggregate with direction D and the plain column a with none.
// The sort alone puts sum(b for group 1) into the group's list, even in a report with no objects.
const std::string kTables =
    "table(column=(type=long name=a dbname=\"t.a\") column=(type=number name=b dbname=\"t.b\"))\n"
    "group(level=1 header.height=5 trailer.height=5 by=(\"a\") sort=\"sum(b for group 1) D, a\")\n";

// The two parts must bring their own line ends, since nothing is put between them and the elements
// around them. Of the bands outside the group, detail alone is declared here, yet the tests find
// the objects of kObjects in the summary and footer bands as well.
std::u16string Report(const std::string& lorvantine, const std::string& objects) {
    return text16::FromUtf8("release 10;\n" + lorvantine + "detail(height=20)\n" + kTables + objects);
}

// Six objects with four different aggregates: sum and max over all rows, count over the page, and
// sum over group 1. "again" repeats the sum of "total" under a +, and "plain" has no aggregate.
const std::string kObjects = Compute("detail", "total", "sum(b for all)") +
                             Compute("summary", "again", "sum(b for all) + 1") +
                             Compute("summary", "biggest", "max(b for all)") +
                             Compute("footer", "pagecount", "count(a for page)") +
                             Compute("trailer.1", "groupsum", "sum(b for group 1)") +
                             Compute("detail", "plain", "a + b");

// Walks the band's linked list and compares names exactly, case included. The kind is checked
// before the cast, so an object of another kind with that name is passed over. A null band counts
// as an empty list, and no match gives null.
ComputeDefinition* FindCompute(const BandDefinition* band, const char* name) {
    for (GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) {
        if (r->kind == gobCompute && r->name != nullptr && text16::ToUtf8(r->name) == name) {
            return static_cast<ComputeDefinition*>(r);
        }
    }
    return nullptr;
}

// The aggregate result node a holder's tree holds at its root or as the
// left operand of its root.
const ExprAggregateResult* ResultIn(const AttrExpr* holder) {
    const ExprNode* tree = holder != nullptr ? holder->tree : nullptr;
    // An aggregate result at the root is taken as it is; otherwise a binary root is entered once,
    // on its left. For sum(b for all) + 1 this reaches the sum, while 1 + sum(b for all) would
    // give null. The family must be known to be Binary before the cast to ExprOperator.
    if (tree != nullptr && !IsAggregateResultOpcode(tree->opcode) && ExprFamilyOf(tree->opcode) == ExprFamily::Binary) {
        tree = static_cast<const ExprOperator*>(tree)->operand[0];
    }
    return tree != nullptr && IsAggregateResultOpcode(tree->opcode) ? static_cast<const ExprAggregateResult*>(tree)
                                                                     : nullptr;
}

// A null list counts as 0, so an expected 0 holds both for a list that was not made and for an
// empty one.
int Count(const AggregateList* list) {
    return list != nullptr ? list->count : 0;
}

TEST(FinishCompile, ObjectAggregatesEnterTheListOfTheirRange) {
    Compiled r(Report("", kObjects));
    ASSERT_TRUE(r.ok()) << r.Error();
    LXInstance* in = r.instance;
    // sum(b for all) twice shares one entry; max is a second.
    EXPECT_EQ(Count(in->tableData->aggregates), 2);
    EXPECT_EQ(Count(in->pageAggregates), 1);
    EXPECT_EQ(Count(in->objectAggregates), 0);
    ASSERT_NE(in->groups, nullptr);
    EXPECT_EQ(Count(in->groups->aggregates), 1);

    // range tells which list a result belongs to and index its place in that list. Group 1 has
    // range 0, and max(b for all) has index 1 because it follows the shared sum in the list of all
    // rows.
    struct Case {
        const BandDefinition* band;
        const char* name;
        int opcode;
        int16_t range;
        int16_t index;
    } cases[] = {
        {in->detailBand, "total", opAggregateResult, exprRangeAll, 0},
        {in->summaryBand, "again", opAggregateResult, exprRangeAll, 0},
        {in->summaryBand, "biggest", opAggregateResult, exprRangeAll, 1},
        {in->footerBand, "pagecount", opAggregateResult, exprRangePage, 0},
        {in->groups->trailer, "groupsum", opAggregateResult, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComputeDefinition* compute = FindCompute(c.band, c.name);
        ASSERT_NE(compute, nullptr);
        const ExprAggregateResult* result = ResultIn(compute->expression);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->opcode, c.opcode);
        EXPECT_EQ(result->range, c.range);
        EXPECT_EQ(result->index, c.index);
        // The holder keeps its source text.
        EXPECT_NE(compute->expression->text, nullptr);
    }
    EXPECT_EQ(ResultIn(FindCompute(in->detailBand, "plain")->expression), nullptr);
}

TEST(FinishCompile, GroupSortIsParsedAndItsAggregatesRegistered) {
    // With no objects in the source, the one aggregate counted below can come from the sort alone.
    Compiled r(Report("", ""));
    ASSERT_TRUE(r.ok()) << r.Error();
    const GroupDefinition* group = r.instance->groups;
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->sort, nullptr);
    ASSERT_EQ(group->sort->count, 2);
    ExprSortEntry* entries = ExprSortEntries(group->sort);
    const ExprAggregateResult* result = ResultIn(entries[0].key);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->range, 0);
    EXPECT_EQ(entries[0].direction, 1);
    EXPECT_EQ(Count(group->aggregates), 1);
    EXPECT_EQ(ResultIn(entries[1].key), nullptr);
    // The written sort is the source text of each key.
    std::string syntax = text16::ToUtf8(r.Syntax());
    // The key a had no direction in the source, and it is written with A.
    EXPECT_NE(syntax.find("sort=\" sum(b for group 1) D, a A \""), std::string::npos) << syntax;
}

TEST(FinishCompile, AggregatesOfTheSameGroupSortAndObjectAreShared) {
    Compiled r(Report("", Compute("trailer.1", "groupsum", "sum(b for group 1)")));
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(Count(r.instance->groups->aggregates), 1);
}

TEST(FinishCompile, DynamicCrosstabRegistersNoObjectAggregates) {
    Compiled dynamic(Report("lorvantine(processing=4 crosstab.dynamic=yes)\n", kObjects));
    ASSERT_TRUE(dynamic.ok()) << dynamic.Error();
    EXPECT_EQ(Count(dynamic.instance->tableData->aggregates), 0);
    EXPECT_EQ(Count(dynamic.instance->pageAggregates), 0);
    EXPECT_EQ(ResultIn(FindCompute(dynamic.instance->detailBand, "total")->expression), nullptr);
    // The group sort is parsed and registered regardless.
    EXPECT_EQ(Count(dynamic.instance->groups->aggregates), 1);

    // The same objects in the same style with dynamic=no give the two entries of an ordinary
    // report, so it is crosstab.dynamic that decides, not processing=4.
    Compiled fixed(Report("lorvantine(processing=4 crosstab.dynamic=no)\n", kObjects));
    ASSERT_TRUE(fixed.ok()) << fixed.Error();
    EXPECT_EQ(Count(fixed.instance->tableData->aggregates), 2);
}

TEST(FinishCompile, GridLikeStylesMeasureTheScreenFont) {
    // Style 0 serves as the reference for the character size of the other styles.
    Compiled tabular(Report("lorvantine(processing=0)\n", ""));
    ASSERT_TRUE(tabular.ok()) << tabular.Error();
    for (int style : {1, 4, 9}) {
        SCOPED_TRACE(style);
        Compiled r(Report("lorvantine(processing=" + std::to_string(style) + ")\n", ""));
        ASSERT_TRUE(r.ok()) << r.Error();
        // Equality with the reference alone would also pass if both sizes were 0.
        EXPECT_GT(r.instance->charHeight, 0);
        EXPECT_GT(r.instance->charWidth, 0);
        EXPECT_EQ(r.instance->charHeight, tabular.instance->charHeight);
        EXPECT_EQ(r.instance->charWidth, tabular.instance->charWidth);
        EXPECT_EQ(r.instance->pixelsPerInchX, 96);
        EXPECT_EQ(r.instance->screenPixelsPerInchX, 96);
        EXPECT_EQ(r.instance->pixelsPerInchY, 96);
        EXPECT_EQ(r.instance->screenPixelsPerInchY, 96);
    }
}

TEST(FinishCompile, ColumnObjectsOfComputedColumnsBecomeComputeObjects) {
    // Column b is computed, so it leaves the table and c moves from number 3 to 2. Two column
    // objects refer to b, in different bands, which exercises both the replacement and the copying
    // of its expression.
    const char* source =
        "release 10;\n"
        "detail(height=20)\n"
        "table(column=(type=long name=a dbname=\"t.a\") column=(compute=\"a * 2\" name=b)\n"
        " column=(type=blob name=c dbname=\"t.c\"))\n"
        "column(band=detail id=1 name=a x=\"1\" y=\"1\" height=\"10\" width=\"20\")\n"
        "column(band=detail id=2 name=b x=\"30\" y=\"1\" height=\"10\" width=\"20\" font.face=\"Arial\")\n"
        "column(band=detail id=3 name=c x=\"60\" y=\"1\" height=\"10\" width=\"20\")\n"
        "column(band=summary id=2 name=b2 x=\"5\" y=\"2\" height=\"10\" width=\"20\")\n";
    Compiled r(text16::FromUtf8(source));
    ASSERT_TRUE(r.ok()) << r.Error();
    const TableData* table = r.instance->tableData;
    // Columns are numbered from 1, so the two that remain, a and c, give a slotCount of 3.
    ASSERT_EQ(table->slotCount, 3);
    EXPECT_EQ(text16::ToUtf8(table->columns[2].name), "c");
    EXPECT_EQ(table->columns[2].id, 2);

    const BandDefinition* detail = r.instance->detailBand;
    GobDefinition* first = detail->firstGob;
    ASSERT_NE(first, nullptr);
    GobDefinition* second = first->next;
    ASSERT_NE(second, nullptr);
    GobDefinition* third = second->next;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->next, nullptr);
    EXPECT_EQ(detail->lastGob, third);
    // a keeps its number, c follows its column down to 2, b is now a
    // compute object in the same place of the band's list.
    ASSERT_EQ(first->kind, gobColumn);
    EXPECT_EQ(static_cast<ColumnDefinition*>(first)->column, 1);
    ASSERT_EQ(third->kind, gobColumn);
    EXPECT_EQ(static_cast<ColumnDefinition*>(third)->column, 2);
    ASSERT_EQ(second->kind, gobCompute);
    // Replacing a list member has to set four links: next of the object before, previous of the
    // object after, and the new object's own two. The walk over next above covers one direction,
    // these two checks the other.
    EXPECT_EQ(second->previous, first);
    EXPECT_EQ(third->previous, second);
    EXPECT_EQ(second->band, detail);
    EXPECT_EQ(text16::ToUtf8(second->name), "b");
    auto* b = static_cast<ComputeDefinition*>(second);
    ASSERT_NE(b->expression, nullptr);
    EXPECT_EQ(text16::ToUtf8(b->expression->text), "a * 2");
    ASSERT_NE(b->x, nullptr);
    EXPECT_EQ(text16::ToUtf8(b->x->text), "30");
    EXPECT_GT(b->fieldNumber, 1000);

    // A second object of the same column gets an expression of its own.
    const GobDefinition* b2 = r.instance->summaryBand->firstGob;
    ASSERT_NE(b2, nullptr);
    ASSERT_EQ(b2->kind, gobCompute);
    const AttrExpr* copy = static_cast<const ComputeDefinition*>(b2)->expression;
    ASSERT_NE(copy, nullptr);
    // The texts are equal, so it takes the addresses to show that the two objects do not share one
    // expression.
    EXPECT_NE(copy, b->expression);
    EXPECT_EQ(text16::ToUtf8(copy->text), "a * 2");
    EXPECT_NE(static_cast<const ComputeDefinition*>(b2)->fieldNumber, b->fieldNumber);

    std::string syntax = text16::ToUtf8(r.Syntax());
    EXPECT_NE(syntax.find("compute(name=b band=detail font.face=\"Arial\" x=\"30\""), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("column(name=c band=detail id=2 "), std::string::npos) << syntax;
    Compiled again{r.Syntax()};
    ASSERT_TRUE(again.ok()) << again.Error();
    // Writing, compiling and writing again must give the same text; the computed column has
    // already become a compute object, so nothing is left to convert.
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), syntax);
}

// A crosstab built from source names renames the table's columns after
// them (one name per column), so that expressions may use the new names;
// a crosstab-only object, another count or an invalid name leaves them.
TEST(FinishCompile, CrosstabSourceNamesRenameTheColumns) {
    struct Case {
        const char* crosstab;
        const char* first;
        const char* second;
    };
    // A rename is all or nothing: "Region" is one name for two columns, and "2nd" starts with a
    // digit, so the valid Region beside it is not used either.
    const Case cases[] = {
        {"sourcenames=\"Region, Year\"", "Region", "Year"},
        {"sourcenames=\"Region, Year\" crosstabonly=yes", "a", "b"},
        {"sourcenames=\"Region\"", "a", "b"},
        {"sourcenames=\"Region, 2nd\"", "a", "b"},
    };
    for (const Case& c : cases) {
        // The crosstab itself refers to the columns by their old names a and b, also in the case
        // that renames them.
        std::string objects = std::string("crosstab(band=foreground columns=\"b\" rows=\"a\" values=\"count(a for crosstab)\" ") +
                              c.crosstab + ")\n" + Compute("detail", "twice", "Region * 2");
        Compiled report(Report("lorvantine(processing=4)\n", objects));
        ASSERT_TRUE(report.ok()) << report.Error();
        const TableData* table = report.instance->tableData;
        EXPECT_EQ(text16::ToUtf8(table->columns[1].name), c.first) << c.crosstab;
        EXPECT_EQ(text16::ToUtf8(table->columns[2].name), c.second) << c.crosstab;
        // The computed field over the new name compiles once the columns are renamed.
        bool renamed = std::string(c.first) == "Region";
        // Where Region is unknown the compile still succeeds, and the object is kept with a null
        // tree.
        EXPECT_EQ(FindCompute(report.instance->detailBand, "twice")->expression->tree != nullptr, renamed) << c.crosstab;
    }
}

}  // namespace
