// Report Modify of the crosstab attributes: accepted values change what
// Describe answers and what the report writes; refused ones change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition/request_text.h"
#include "definition/syntax_fixture.h"
#include "core/instance.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_cleanup.h"
#include "styles/crosstab_lists.h"

namespace {

// Builds the source of a report whose table has the columns region, year and amount, which the
// default crosstab lists are written over. The argument is appended verbatim as the last
// statement, so a test can pass "" for a report with no crosstab, or put further bands and objects
// in front of its own crosstab.
std::u16string CrosstabReport(const char* crosstab = "crosstab(band=foreground columns=\"region\" rows=\"year\" "
                                                     "values=\"sum(amount for crosstab)\" sourcenames=\"region, "
                                                     "year, amount\")") {
    std::string s = "release 10;\nlorvantine(units=1 processing=4)\nheader(height=20)\ndetail(height=20)\n"
                    "table(column=(type=char(10) name=region dbname=\"t.region\") "
                    "column=(type=long name=year dbname=\"t.year\") "
                    "column=(type=number name=amount dbname=\"t.amount\") retrieve=\"SELECT * FROM t\")\n";
    return text16::FromUtf8(s + crosstab + "\n");
}

// What a Modify may change, taken as one value so that a test also notices a change to an
// attribute the request did not name.
struct State {
    std::string columns, rows, values, sourceNames;
    int dynamic;
};

// The four lists are read as Describe answers them, while dynamic comes straight from the
// definition. Without a crosstab object dynamic is -1, which keeps that case apart from a crosstab
// whose dynamic is 0.
State StateOf(const Compiled& report) {
    CrosstabDefinition* x = FindCrosstabObject(report.instance);
    return {report.Describe(u"crosstab.columns"), report.Describe(u"crosstab.rows"),
            report.Describe(u"crosstab.values"), report.Describe(u"crosstab.sourcenames"),
            x != nullptr ? x->dynamic : -1};
}

bool operator==(const State& a, const State& b) {
    return a.columns == b.columns && a.rows == b.rows && a.values == b.values && a.sourceNames == b.sourceNames &&
           a.dynamic == b.dynamic;
}

// Lets gtest print both states in readable form when a comparison fails. It has to stay in the
// namespace of State to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << "{" << s.columns << " | " << s.rows << " | " << s.values << " | " << s.sourceNames << " | "
              << s.dynamic << "}";
}

TEST(CrosstabModify, ListsSourceNamesAndDynamicChangeTheDefinition) {
    // The default crosstab names no dynamic attribute, so the definition starts with 0.
    const State start{"region", "year", "sum(amount for crosstab)", "region, year, amount", 0};
    // Each row gives the whole state expected after a single request. Changing columns, rows or
    // values also takes dynamic from 0 to 1: columns='year' ends as year, year, the old values and
    // 1. Changing sourcenames leaves it at 0, and 'a, b' is accepted although the table has no
    // such columns.
    struct Case {
        const char16_t* request;
        bool accepted;
        State after;
    } cases[] = {
        {u"lorvantine.crosstab.columns='year'", true, {"year", "year", "sum(amount for crosstab)", "region, year, amount", 1}},
        {u"lorvantine.CROSSTAB.ROWS='region, year'", true,
         {"region", "region, year", "sum(amount for crosstab)", "region, year, amount", 1}},
        {u"lorvantine.crosstab.values='sum(amount for crosstab), count(amount for crosstab)'", true,
         {"region", "year", "sum(amount for crosstab), count(amount for crosstab)", "region, year, amount", 1}},
        {u"lorvantine.crosstab.sourcenames='a, b'", true, {"region", "year", "sum(amount for crosstab)", "a, b", 0}},
        {u"lorvantine.crosstab.dynamic=yes", true, {"region", "year", "sum(amount for crosstab)", "region, year, amount", 1}},
        {u"lorvantine.crosstab.ignorenew=yes", true, {"region", "year", "sum(amount for crosstab)", "region, year, amount", 1}},
        // Refused: lists that do not compile over the columns or are empty,
        // a missing value, turning dynamic off.
        {u"lorvantine.crosstab.values='sum(nosuch for crosstab)'", false, start},
        {u"lorvantine.crosstab.rows=''", false, start},
        {u"lorvantine.crosstab.columns='region +'", false, start},
        {u"lorvantine.crosstab.columns=region", false, start},
        {u"lorvantine.crosstab.sourcenames=5", false, start},
        {u"lorvantine.crosstab.dynamic=no", false, start},
        {u"lorvantine.crosstab.dynamic=maybe", false, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        // Compiled anew for every case, so that an accepted change, above all dynamic going to 1,
        // cannot leak into the next one.
        Compiled report(CrosstabReport());
        ASSERT_TRUE(report.ok()) << report.Error();
        ASSERT_EQ(StateOf(report), start);
        std::u16string before = report.Syntax();
        // Modify answers an empty string on success and an error text on refusal.
        EXPECT_EQ(Modify(report.instance, c.request).empty(), c.accepted);
        EXPECT_EQ(StateOf(report), c.after);
        if (!c.accepted) {
            // The written source also covers what State does not hold, so a refused request must
            // leave the whole report text as it was.
            EXPECT_EQ(text16::ToUtf8(report.Syntax()), text16::ToUtf8(before));
            continue;
        }
        // The written source keeps the change.
        Compiled again(report.Syntax());
        ASSERT_TRUE(again.ok()) << again.Error();
        // dynamic is compared here too, so the 1 set by a list change has to survive being written
        // and compiled again.
        EXPECT_EQ(StateOf(again), c.after);
    }
}

// The order matters: the first request takes dynamic from 0 to 1, and the later ones are refused
// on that same report. ignorenew=yes is accepted on a fresh report but counts as a second
// switch-on here.
TEST(CrosstabModify, DynamicTwiceOrOffIsRefused) {
    Compiled report(CrosstabReport());
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(Modify(report.instance, u"lorvantine.crosstab.dynamic=yes"), "");
    EXPECT_NE(Modify(report.instance, u"lorvantine.crosstab.dynamic=yes"), "");
    EXPECT_NE(Modify(report.instance, u"lorvantine.crosstab.ignorenew=yes"), "");
    EXPECT_NE(Modify(report.instance, u"lorvantine.crosstab.dynamic=no"), "");
    EXPECT_EQ(FindCrosstabObject(report.instance)->dynamic, 1);
    // The accepted request also marks the instance as having a changed crosstab, and the refusals
    // after it do not clear that bit.
    EXPECT_NE(report.instance->stateFlags & lxStateCrosstabChanged, 0u);
}

// The lists name columns the table does have, so it is the absent crosstab that gets these
// requests refused.
TEST(CrosstabModify, ReportsWithoutACrosstabRefuseEveryCrosstabAttribute) {
    Compiled report(CrosstabReport(""));
    ASSERT_TRUE(report.ok()) << report.Error();
    std::u16string before = report.Syntax();
    for (const char16_t* request :
         {u"lorvantine.crosstab.columns='region'", u"lorvantine.crosstab.rows='year'", u"lorvantine.crosstab.values='amount'",
          u"lorvantine.crosstab.sourcenames='a'", u"lorvantine.crosstab.dynamic=yes", u"lorvantine.crosstab.ignorenew=yes"}) {
        EXPECT_NE(Modify(report.instance, request), "") << text16::ToUtf8(request);
    }
    for (const char16_t* attribute :
         {u"crosstab.columns", u"crosstab.rows", u"crosstab.values", u"crosstab.sourcenames"}) {
        // Describe answers "!" for an attribute it cannot find, which differs from an empty value.
        EXPECT_EQ(report.Describe(attribute), "!") << text16::ToUtf8(attribute);
    }
    EXPECT_EQ(text16::ToUtf8(report.Syntax()), text16::ToUtf8(before));
}

// Walks the chain of objects from firstGob. A null band counts as 0, so a report without that band
// needs no check by the caller.
int CountObjects(const BandDefinition* band) {
    int n = 0;
    for (const GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) ++n;
    return n;
}

TEST(CrosstabCleanup, BlankHeaderTextsAndThenEveryObjectGoButTheCrosstabStays) {
    // Two header bands, each with a blank text: h1 in header[2] should go, h0 in the first should
    // not. h2 shares the band with h1 but has text.
    Compiled report(CrosstabReport(
        "header[2](height=10)\n"
        "text(band=header[2] name=h1 text=\" \" x=\"1\" y=\"1\" height=\"8\" width=\"20\")\n"
        "text(band=header[2] name=h2 text=\"East\" x=\"30\" y=\"1\" height=\"8\" width=\"20\")\n"
        "text(band=header name=h0 text=\" \" x=\"1\" y=\"1\" height=\"8\" width=\"20\")\n"
        "column(band=detail id=1 name=region x=\"1\" y=\"1\" height=\"8\" width=\"20\")\n"
        "crosstab(band=foreground columns=\"region\" rows=\"year\" values=\"amount\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    SyntaxContext ctx{};
    ctx.pool = in->pool;
    // The cleanup calls get their pool and owner through the context. The owner is created from
    // the instance's own pool and given back to that pool at the end of the test.
    ctx.owner = shPoolOwnerCreate(in->pool, "cleanup test");
    ctx.instance = in;
    BandDefinition* last = in->headerBands;
    while (last->next != nullptr) last = last->next;
    ASSERT_EQ(CountObjects(last), 2);

    // Only the blank text of the last header band goes.
    CrossTabCleanupHeader(in->root, &ctx);
    EXPECT_EQ(CountObjects(last), 1);
    EXPECT_EQ(Describe(in, u"h2.text"), "East");
    EXPECT_EQ(Describe(in, u"h1.text"), "!");
    EXPECT_EQ(Describe(in, u"h0.text"), " ");

    CrossTabCleanupDynamic(in->root, &ctx);
    // Counts cannot be negative, so a sum of 0 means each band is empty. Before this call h0, h2
    // and the region column were left, one in each band.
    EXPECT_EQ(CountObjects(in->headerBands) + CountObjects(last) + CountObjects(in->detailBand), 0);
    // The definition stays, in its band, and is written as before.
    CrosstabDefinition* crosstab = FindCrosstabObject(in);
    ASSERT_NE(crosstab, nullptr);
    EXPECT_EQ(crosstab->band, in->foregroundBand);
    EXPECT_EQ(report.Describe(u"crosstab.columns"), "region");
    Compiled again(report.Syntax());
    ASSERT_TRUE(again.ok()) << again.Error();
    EXPECT_EQ(again.Describe(u"crosstab.values"), "amount");
    shPoolOwnerDestroy(in->pool, ctx.owner);
}

}  // namespace

namespace {

// The definition as the host reads it: the source's columns and the
// crosstab's lists item by item.
TEST(CrosstabDefinitionLists, TheSourceColumnsAndTheListItems) {
    // This crosstab has no sourcenames attribute, so the source names expected below can only come
    // from the table. They are the column names, such as region, and not the database names, such
    // as t.region.
    Compiled report(CrosstabReport("crosstab(band=foreground columns=\"region\" rows=\"year, region\" "
                                   "values=\"sum(amount for crosstab), count(amount for crosstab)\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    CrosstabDefinitionTexts texts;
    ASSERT_EQ(GetCrosstabDefinitionLists(report.instance, &texts), 1);
    EXPECT_EQ(texts.sourceNames, (std::vector<std::u16string>{u"region", u"year", u"amount"}));
    EXPECT_EQ(texts.columns, std::vector<std::u16string>{u"region"});
    EXPECT_EQ(texts.rows, (std::vector<std::u16string>{u"year", u"region"}));
    EXPECT_EQ(texts.values,
              (std::vector<std::u16string>{u"sum(amount for crosstab)", u"count(amount for crosstab)"}));
    // A list that no longer compiles over the source.
    FindCrosstabObject(report.instance)->rows->text[0] = u'x';
    // The edit above turns "year, region" into "xear, region", and xear is no column of the table.
    // The result -2 tells this apart from the -1 for a report without a crosstab.
    EXPECT_EQ(GetCrosstabDefinitionLists(report.instance, &texts), -2);
    // No crosstab object.
    Compiled plain(u"release 10;\ntable(column=(type=long name=a dbname=\"t.a\"))\n");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(GetCrosstabDefinitionLists(plain.instance, &texts), -1);
}

}  // namespace
