// The graph element: parse and refusals, the written syntax as a fixed point
// with every attribute set, Describe and Modify of graph attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition/band.h"
#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "objects/graph.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_walk.h"
#include "objects_fixture.h"

namespace {

// FullAttributes joins these 23 endings to the prefixes of series, category and values, which
// gives 69 attribute names.
const char* const kAxisSuffixes[] = {
    "autoscale", "displayeverynlabels", "droplines", "frame", "label", "majordivisions", "majorgridline",
    "majortic", "maximumvalue", "minimumvalue", "maxvaldatetime", "minvaldatetime", "minordivisions",
    "minorgridline", "minortic", "originline", "primaryline", "roundto", "roundtounit", "scaletype",
    "scalevalue", "secondaryline", "shadebackedge",
};
// With the nine prefixes below, these 18 endings give 162 names. The prefixes end in a dot, so
// plain joining is enough, as in title.dispattr.font.face.
const char* const kDispNames[] = {
    "alignment", "autosize", "backcolor", "displayexpression", "font.charset", "font.escapement", "font.face",
    "font.family", "font.height", "font.italic", "font.orientation", "font.pitch", "font.strikethrough",
    "font.underline", "font.weight", "font.width", "format", "textcolor",
};
const char* const kDispPrefixes[] = {
    "category.dispattr.", "category.labeldispattr.", "values.dispattr.", "values.labeldispattr.",
    "series.dispattr.", "series.labeldispattr.", "title.dispattr.", "legend.dispattr.", "pie.dispattr.",
};

// name=value pairs of a graph with every attribute set; each value is
// distinct, so that Describe shows which record a name reached.
// Counts the tree's references to object aggregates inside and outside
// the range first .. end-1.
void CountObjectReferences(ExprNode* node, int32_t first, int32_t end, int* inside, int* outside) {
    // A null operand or an opcode without a known family ends this branch before its operands are
    // asked for.
    if (node == nullptr || ExprFamilyOf(node->opcode) == ExprFamily::Invalid) return;
    // Visits the operands first and this node afterwards, so references nested inside calls and
    // operators are counted too.
    ForEachOperandSlot(node, [&](ExprNode*& slot) { CountObjectReferences(slot, first, end, inside, outside); });
    // The cast below relies on this check: these two opcodes are the ones treated as
    // ExprAggregateResult.
    if (node->opcode != opAggregateResult && node->opcode != opDecimalAggregateResult) return;
    auto* result = static_cast<ExprAggregateResult*>(node);
    if (result->range != exprRangeObject) return;
    // The end is not part of the range: for first 2 and end 4, the indexes 2 and 3 count as inside
    // and 4 as outside.
    ++*(result->index >= first && result->index < end ? inside : outside);
}

// True when the expression refers to object aggregates, all in the range.
bool ExprNamesObjectRange(AttrExpr* tree, int32_t first, int32_t end) {
    // At least one reference is required. An expression without object aggregates would otherwise
    // pass simply because nothing in it lies outside the range.
    int inside = 0, outside = 0;
    CountObjectReferences(tree, first, end, &inside, &outside);
    return inside > 0 && outside == 0;
}

// One list serves both sides of the fixed-point test: FullGraph writes these pairs into the
// source, and the test later asks Describe for the same names and expects the same values.
std::vector<std::pair<std::string, std::string>> FullAttributes() {
    std::vector<std::pair<std::string, std::string>> a = {
        {"x", "10"}, {"y", "20"}, {"height", "300"}, {"width", "400"}, {"graphtype", "7"},
        {"title", "Salaries"}, {"backcolor", "16777215"}, {"border", "2"}, {"color", "255"}, {"depth", "30"},
        {"elevation", "25"}, {"legend", "2"}, {"overlappercent", "15"}, {"perspective", "3"},
        {"rotation", "-20"}, {"shadecolor", "8421504"}, {"spacing", "90"}, {"plotnulldata", "1"},
        {"series", "name"}, {"series.sort", "1"}, {"category", "string(id), hired"}, {"category.sort", "2"},
        {"values", "sum(salary for graph), count(id for graph)"}, {"tag", "chart tag"}, {"visible", "1"},
        {"pointer", "cross"}, {"accessiblename", "Chart"}, {"accessibledescription", "Salary chart"},
    };
    // The counter runs on through both loops: the axis names take 1 to 69, so series.autoscale is
    // 1 and category.autoscale is 24, and the display names take 70 to 231. A value that turns up
    // under the wrong name can thus be traced to the record it came from.
    const char* prefixes[] = {"series.", "category.", "values."};
    int n = 1;
    for (const char* p : prefixes) {
        for (const char* s : kAxisSuffixes) {
            // Labels are texts, so each gets its prefix plus the word axis, as in series.axis. The
            // counter still moves on, which leaves a gap at that number.
            std::string v = std::string(s) == "label" ? std::string(p) + "axis" : std::to_string(n);
            a.push_back({std::string(p) + s, v});
            ++n;
        }
    }
    for (const char* p : kDispPrefixes) {
        for (const char* d : kDispNames) {
            std::string name = std::string(p) + d;
            // The font face is the same text under all nine prefixes, so this one setting does not
            // tell the records apart.
            std::string v = std::string(d) == "font.face" ? "Arial" : std::to_string(n);
            a.push_back({name, v});
            ++n;
        }
    }
    return a;
}

// Puts the quoted pairs between the attributes that are written bare, such as moveable, slideleft
// and range. Those are missing from FullAttributes because the loop here puts quotes around each
// value.
std::string FullGraph() {
    std::string s = "graph(band=detail name=g moveable=1 resizeable=1 sizetodisplay=1 slideleft=yes ";
    // No value in the list contains a quote mark, so nothing needs escaping.
    for (const auto& [name, value] : FullAttributes()) {
        s += name + "=\"" + value + "\" ";
    }
    s += "range=1 accessiblerole=7 hidesnaked=1)";
    return s;
}

// Null when the report has no root, no detail band or no object in that band.
LXGob* FirstDetailGob(LXInstance* instance) {
    return instance->root != nullptr && instance->root->detail != nullptr ? instance->root->detail->firstGob
                                                                          : nullptr;
}

TEST(GraphParse, ElementTable) {
    struct Case {
        const char* element;
        bool ok;
    };
    // The smallest accepted element has a band, x, y, height and width, and the other rows vary
    // it. Describe answers type and attributes, but the source may not set them. Also refused are
    // a sort for values, an unknown display setting, a setting without a value, a range that is
    // not a number and an unknown band. Names in capitals are accepted.
    const Case cases[] = {
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\")", true},
        {"graph(band=detail x=\"1\" y=\"1\" width=\"1\" graphtype=\"2\" title=\"t\")", false},  // no height
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" type=\"graph\")", false},
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" attributes=\"x\")", false},
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" values.sort=\"1\")", false},
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" title.dispattr.nosuch=\"1\")", false},
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" TITLE.DISPATTR.FONT.FACE=\"Arial\")", true},
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" legend.dispattr.textcolor)", false},
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" range=x)", false},
        {"graph(band=nowhere x=\"1\" y=\"1\" height=\"1\" width=\"1\")", false},
        {"graph(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" VALUES.ROUNDTOUNIT=\"3\")", true},
    };
    for (const Case& c : cases) {
        Compiled report(ObjectsReport(c.element));
        EXPECT_EQ(report.ok(), c.ok) << c.element << " " << report.Error();
    }
}

TEST(GraphSyntax, EveryAttributeWritesAFixedPoint) {
    Compiled report(ObjectsReport(FullGraph().c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    auto* r = static_cast<GraphDefinition*>(report.instance->detailBand->firstGob);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, gobGraph);
    EXPECT_NE(report.instance->stateFlags & lxStateHasGraphs, 0u);
    // Both lists hold two entries separated by a comma: string(id) and hired for the category, a
    // sum and a count for the values.
    EXPECT_EQ(GraphListCount(r->category), 2);
    EXPECT_EQ(GraphListCount(r->values), 2);
    // The two graph-range aggregates of the values list are the graph's own.
    EXPECT_EQ(r->lastAggregate - r->firstAggregate, 2);
    // The first written text is not compared with the source, since the writer has its own order
    // of attributes. It is compiled and written again, and the two written texts must agree.
    std::u16string written = report.Syntax();
    Compiled again(written);
    ASSERT_TRUE(again.ok()) << again.Error() << "\n" << text16::ToUtf8(written);
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), text16::ToUtf8(written));

    // Every attribute survived: Describe of the compiled-again report
    // answers each value as it was given.
    LXGob* gob = FirstDetailGob(again.instance);
    ASSERT_NE(gob, nullptr);
    ObjectRequest request(again.instance);
    // Covers the quoted attributes. The bare ones are not in the list and are asked for one by one
    // after the loop.
    for (const auto& [name, value] : FullAttributes()) {
        EXPECT_EQ(request.Describe(gob, text16::FromUtf8(name).c_str()), value) << name;
    }
    EXPECT_EQ(request.Describe(gob, u"range"), "1");
    EXPECT_EQ(request.Describe(gob, u"accessiblerole"), "7");
    EXPECT_EQ(request.Describe(gob, u"sizetodisplay"), "1");
    EXPECT_EQ(request.Describe(gob, u"hidesnaked"), "1");
    EXPECT_EQ(request.Describe(gob, u"slideleft"), "yes");
    std::string text = text16::ToUtf8(written);
    // The source starts with the band and ends with hidesnaked, but the written element starts
    // with name and visible and ends with range and the accessible attributes, then a space, the
    // closing bracket and a CR LF line end.
    EXPECT_NE(text.find("\ngraph(name=g visible=\"1\" "), std::string::npos) << text;
    EXPECT_NE(text.find(" range=1 accessibledescription=\"Salary chart\" accessiblename=\"Chart\" "
                        "accessiblerole=7 )\r\n"),
              std::string::npos)
        << text;
}

TEST(GraphDescribe, Answers) {
    Compiled report(ObjectsReport("graph(band=detail x=\"1\" y=\"2\" height=\"3\" width=\"4\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXGob* gob = FirstDetailGob(report.instance);
    ASSERT_NE(gob, nullptr);
    ObjectRequest request(report.instance);
    // There are two kinds of empty answer below: a question mark for an attribute that the graph
    // knows but that is not set, and an exclamation mark for a name it does not know. Range and
    // visible have default answers, 0 and 1.
    EXPECT_EQ(request.Describe(gob, u"type"), "graph");
    EXPECT_EQ(request.Describe(gob, u"range"), "0");
    EXPECT_NE(request.Write(gob).find(" range=0 "), std::string::npos);
    EXPECT_EQ(request.Describe(gob, u"visible"), "1");
    EXPECT_EQ(request.Describe(gob, u"title"), "?");
    // Mixed case still finds the setting, so the answer is "not set" and not "unknown".
    EXPECT_EQ(request.Describe(gob, u"Title.DispAttr.TextColor"), "?");
    EXPECT_EQ(request.Describe(gob, u"title.dispattr.nosuch"), "!");
    // A prefix without a setting behind it is no attribute by itself.
    EXPECT_EQ(request.Describe(gob, u"title.dispattr"), "!");
    EXPECT_EQ(request.Describe(gob, u"values.sort"), "!");
    EXPECT_EQ(request.Describe(gob, u"category.sort"), "?");
    EXPECT_EQ(request.Describe(gob, u"nosuch"), "!");
    // The names are separated by tabs and start with the accessible ones. Describe answers
    // hidesnaked as well, as the fixed-point test shows, yet the list leaves it out.
    std::string names = request.Describe(gob, u"attributes");
    EXPECT_NE(names.find("values.labeldispattr.font.face"), std::string::npos);
    EXPECT_NE(names.find("pie.dispattr.displayexpression"), std::string::npos);
    EXPECT_NE(names.find("series.shadebackedge"), std::string::npos);
    EXPECT_EQ(names.find("hidesnaked"), std::string::npos);
    EXPECT_EQ(names.rfind("accessibledescription\taccessiblename\t", 0), 0u) << names;
}

// An aggregate given to a chart's display setting by Modify joins the
// report's aggregates as the same setting compiled from source does.
TEST(GraphModify, DisplaySettingAggregatesJoinAsCompiled) {
    // The closing bracket is left off, so that one report can add the title colour and the other
    // can end the element as it is.
    const char* plain = "graph(band=detail x=\"1\" y=\"2\" height=\"3\" width=\"4\" category=\"name\" "
                        "values=\"sum(salary for graph)\"";
    // The ~t is no C++ escape; it reaches the report as two characters.
    const char* color = "0~tif(max(salary for graph) > 100, 255, 0)";
    Compiled compiled(ObjectsReport((std::string(plain) + " title.dispattr.textcolor=\"" + color + "\")").c_str()));
    ASSERT_TRUE(compiled.ok()) << compiled.Error();
    Compiled modified(ObjectsReport((std::string(plain) + ")").c_str()));
    ASSERT_TRUE(modified.ok()) << modified.Error();
    // Taken before Modify. Equal counts at the end would not show by themselves that Modify added
    // anything.
    const int32_t before = modified.instance->objectAggregates->count;
    LXGob* gob = FirstDetailGob(modified.instance);
    ASSERT_NE(gob, nullptr);
    ObjectRequest request(modified.instance);
    // The value is passed with its quotes, as it would stand in the source. Modify answers 0 when
    // it accepts a value and 1 when it refuses.
    EXPECT_EQ(request.Modify(gob, u"title.dispattr.textcolor", u"\"0~tif(max(salary for graph) > 100, 255, 0)\""), 0);
    EXPECT_EQ(modified.instance->objectAggregates->count, compiled.instance->objectAggregates->count);
    EXPECT_GT(modified.instance->objectAggregates->count, before);
    EXPECT_TRUE(modified.instance->Flag2(lxFlag2AggregatesPending));
    auto* m = static_cast<GraphDefinition*>(gob->definition);
    auto* c = static_cast<GraphDefinition*>(FirstDetailGob(compiled.instance)->definition);
    // The lengths of the ranges are compared and not their positions, which may differ between the
    // two reports.
    EXPECT_EQ(m->lastAggregate - m->firstAggregate, c->lastAggregate - c->firstAggregate);
}

// A "for graph" aggregate given by Modify to a graph whose aggregates are
// followed by another graph's joins its own graph's range all the same,
// and the other graph keeps its own.
TEST(GraphModify, GraphAggregatesJoinTheirRangeWhenOthersFollow) {
    // The first graph is left open for its title and the second is complete. Before Modify the
    // first owns one aggregate, its sum, and the second owns two.
    const char* first = "graph(band=detail name=g1 x=\"1\" y=\"2\" height=\"3\" width=\"4\" category=\"name\" "
                        "values=\"sum(salary for graph)\"";
    const char* second = "graph(band=detail name=g2 x=\"10\" y=\"2\" height=\"3\" width=\"4\" category=\"name\" "
                         "values=\"avg(salary for graph), count(salary for graph)\")";
    const char* title = "~t'Top ' + string(max(salary for graph))";
    Compiled compiled(
        ObjectsReport((std::string(first) + " title=\"" + title + "\")\n" + second).c_str()));
    ASSERT_TRUE(compiled.ok()) << compiled.Error();
    Compiled modified(ObjectsReport((std::string(first) + ")\n" + second).c_str()));
    ASSERT_TRUE(modified.ok()) << modified.Error();
    LXGob* gob = FirstDetailGob(modified.instance);
    ASSERT_NE(gob, nullptr);
    auto* m1 = static_cast<GraphDefinition*>(gob->definition);
    // Both graphs are in the detail band in source order, so the second is the next record after
    // the first.
    auto* m2 = static_cast<GraphDefinition*>(m1->next);
    auto* c1 = static_cast<GraphDefinition*>(FirstDetailGob(compiled.instance)->definition);
    ASSERT_TRUE(m2 != nullptr && m2->kind == gobGraph);
    // Saved before Modify, to show afterwards that the range of the second graph has not moved.
    const int32_t secondFirst = m2->firstAggregate, secondLast = m2->lastAggregate;
    // The condition that makes this case: the range of the second graph ends behind that of the
    // first, so the first cannot simply be extended at the end of all aggregates.
    ASSERT_LT(m1->lastAggregate, m2->lastAggregate);
    ObjectRequest request(modified.instance);
    EXPECT_EQ(request.Modify(gob, u"title", u"\"~t'Top ' + string(max(salary for graph))\""), 0);
    EXPECT_EQ(m1->lastAggregate - m1->firstAggregate, c1->lastAggregate - c1->firstAggregate);
    // The sum of the values list and the max of the new title.
    EXPECT_EQ(m1->lastAggregate - m1->firstAggregate, 2);
    EXPECT_EQ(m2->firstAggregate, secondFirst);
    EXPECT_EQ(m2->lastAggregate, secondLast);
    // The ranges do not overlap, and what the graph shows reads its own:
    // the values and the title name entries of its range.
    EXPECT_TRUE(m1->firstAggregate >= m2->lastAggregate || m1->lastAggregate <= m2->firstAggregate);
    // The values list still reads as it was given, even if its aggregates now have other indexes.
    EXPECT_EQ(request.Describe(gob, u"values"), "sum(salary for graph)");
    // If the range has moved, the references that the values list already had must have moved with
    // it. That is why the old expression is checked as well as the new title.
    EXPECT_TRUE(ExprNamesObjectRange(m1->values, m1->firstAggregate, m1->lastAggregate));
    EXPECT_TRUE(ExprNamesObjectRange(m1->title, m1->firstAggregate, m1->lastAggregate));
}

TEST(GraphModify, ValuesListsDisplayAndRefusals) {
    // The values list starts as a plain column without an aggregate, so the aggregate range is
    // empty at first.
    Compiled report(ObjectsReport(
        "graph(band=detail x=\"1\" y=\"2\" height=\"3\" width=\"4\" category=\"name\" values=\"salary\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXGob* gob = FirstDetailGob(report.instance);
    ASSERT_NE(gob, nullptr);
    auto* r = static_cast<GraphDefinition*>(gob->definition);
    ObjectRequest request(report.instance);
    // The value is an ordinary quoted 1 each time, so the refusal comes from the name. Some of
    // these can be set in the source but not changed afterwards.
    for (const char16_t* refused : {u"accessiblerole", u"accessiblename", u"accessibledescription", u"name",
                                    u"band", u"type", u"attributes", u"nosuch", u"values.sort"}) {
        EXPECT_EQ(request.Modify(gob, refused, u"\"1\""), 1) << text16::ToUtf8(refused);
    }
    EXPECT_EQ(request.Describe(gob, u"accessiblerole"), "0");

    // A values list with graph aggregates gets an aggregate range; an
    // unreadable one changes nothing.
    EXPECT_EQ(r->firstAggregate, r->lastAggregate);
    EXPECT_EQ(request.Modify(gob, u"values", u"\"sum(salary for graph), avg(salary for graph)\""), 0);
    EXPECT_EQ(r->lastAggregate - r->firstAggregate, 2);
    int32_t first = r->firstAggregate;
    // The closing bracket of sum is missing. The refusal must come before anything is replaced:
    // the range keeps its start and Describe still answers the earlier list.
    EXPECT_EQ(request.Modify(gob, u"values", u"\"sum(salary for graph\""), 1);
    EXPECT_EQ(r->firstAggregate, first);
    EXPECT_EQ(request.Describe(gob, u"values"), "sum(salary for graph), avg(salary for graph)");
    // Without graph aggregates both ends go back to 0; they are not just made equal somewhere
    // else.
    EXPECT_EQ(request.Modify(gob, u"values", u"\"salary\""), 0);
    EXPECT_EQ(r->firstAggregate, 0);
    EXPECT_EQ(r->lastAggregate, 0);

    // Moving the graph to x 2000 puts its right edge past the report, which must grow with it. The
    // width is read first for the comparison.
    int32_t width = report.instance->reportWidth;
    EXPECT_EQ(request.Modify(gob, u"x", u"\"2000\""), 0);
    EXPECT_GT(report.instance->reportWidth, width);
    EXPECT_EQ(request.Modify(gob, u"category.maximumvalue", u"\"100\""), 0);
    EXPECT_EQ(request.Describe(gob, u"category.maximumvalue"), "100");
    EXPECT_EQ(request.Modify(gob, u"values.label", u"\"Amount\""), 0);
    EXPECT_EQ(request.Describe(gob, u"values.label"), "Amount");
    // The minus sign must survive the way through Modify and Describe.
    EXPECT_EQ(request.Modify(gob, u"legend.dispattr.font.height", u"\"-12\""), 0);
    EXPECT_EQ(request.Describe(gob, u"legend.dispattr.font.height"), "-12");
    EXPECT_EQ(request.Modify(gob, u"legend.dispattr.nosuch", u"\"1\""), 1);
    // The range is given as a bare number, without the quotes that expression attributes have
    // here. A word in its place is refused.
    EXPECT_EQ(request.Modify(gob, u"range", u"2"), 0);
    EXPECT_EQ(request.Describe(gob, u"range"), "2");
    EXPECT_EQ(request.Modify(gob, u"range", u"x"), 1);
    EXPECT_EQ(request.Modify(gob, u"sizetodisplay", u"1"), 0);
    // Read from the flag in the record itself, which shows that Modify changed the definition and
    // not just the answer of Describe.
    EXPECT_NE(r->flags & gobFlagSizeToDisplay, 0);
    EXPECT_EQ(request.Modify(gob, u"moveable", u"1"), 0);
    EXPECT_EQ(request.Describe(gob, u"moveable"), "1");
    EXPECT_EQ(request.Modify(gob, u"graphtype", u"\"13\""), 0);
    EXPECT_EQ(request.Describe(gob, u"graphtype"), "13");
    // The source gave no series, so this Modify has to create the list, here with a single entry.
    EXPECT_EQ(request.Modify(gob, u"series", u"\"name\""), 0);
    EXPECT_EQ(GraphListCount(r->series), 1);
}

}  // namespace
