// The crosstab element: parse failures, the written syntax as a fixed point
// (always in the foreground band), the definition image, Describe and the
// refusal of every Modify.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "definition/definition_image.h"
#include "definition/describe_every.h"
#include "expression/attr_expr.h"
#include "objects/crosstab.h"
#include "objects/gob_factory.h"
#include "objects_fixture.h"
#include "definition/request_text.h"

namespace {

// The band is detail on purpose, since the writer puts the element in the foreground band whatever
// was read. Inside a quoted value ~" stands for a plain quote, so the description is read as d
// "x".
const char* const kFullCrosstab =
    "crosstab(band=detail columns=\"name\" rows=\"id, hired\" values=\"sum(salary for crosstab), count(id for "
    "crosstab)\" sourcenames=\"id, name, salary, hired\" crosstabonly=yes accessibledescription=\"d ~\"x~\"\" "
    "accessiblename=\"n\" accessiblerole=5)";

CrosstabDefinition* CrosstabOf(LXInstance* instance) {
    return FindCrosstabObject(instance);
}

// Compiles one element and returns it as the writer spells it. A failed compile is reported with
// EXPECT, because the ASSERT macros need a function that returns void; the caller then gets "" and
// its own comparison fails too.
std::string WriteCrosstab(const std::string& element, const char* lorvantine = "units=1") {
    Compiled report(ObjectsReport(element.c_str(), lorvantine));
    EXPECT_TRUE(report.ok()) << element << " " << report.Error();
    if (!report.ok()) return "";
    // The gob and the request both work on the report's instance. They are declared after the
    // report and so are destroyed before it.
    std::unique_ptr<LXGob> gob(NewGobForDefinition(report.instance, CrosstabOf(report.instance)));
    ObjectRequest request(report.instance);
    return gob != nullptr ? request.Write(gob.get()) : "";
}

TEST(CrosstabObject, ParsesIntoTheRecordAndRefusesBadElements) {
    Compiled report(ObjectsReport(kFullCrosstab));
    ASSERT_TRUE(report.ok()) << report.Error();
    CrosstabDefinition* r = CrosstabOf(report.instance);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, gobCrosstab);
    // The record keeps the band it was read with. Only the written text changes it to foreground.
    EXPECT_EQ(r->band, report.instance->detailBand);
    EXPECT_EQ(r->crosstabOnly, 1);
    EXPECT_EQ(r->dynamic, 0);
    EXPECT_EQ(r->accessibleRole, 5);
    // This has to stop the test, since building a string from a null pointer is undefined.
    ASSERT_NE(r->sourceNames, nullptr);
    EXPECT_EQ(std::u16string(r->sourceNames), u"id, name, salary, hired");
    // The lists name the report's columns here, so they compile.
    EXPECT_EQ(ListHolderCount(r->rows), 2);
    // One entry per comma-separated expression: sum(salary for crosstab) and count(id for
    // crosstab) make 2, as id and hired do for the rows, while the columns hold just name.
    EXPECT_EQ(ListHolderCount(r->values), 2);
    EXPECT_EQ(ListHolderCount(r->columns), 1);

    // Each element breaks a single rule, so one that compiles after all points at the check that
    // was lost. The last one lacks the = after columns.
    struct Bad {
        const char* element;
    } bad[] = {
        {"crosstab(band=detail unknown=\"x\")"},
        {"crosstab(band=detail crosstabonly=maybe)"},
        {"crosstab(band=detail columns=name)"},       // not a string
        {"crosstab(band=detail sourcenames=names)"},  // not a string literal
        {"crosstab(band=detail accessiblerole=x)"},
        {"crosstab(band=detail name=xt)"},            // crosstab objects have no name
        {"crosstab(band=nowhere columns=\"name\")"},
        {"crosstab(columns \"name\")"},
    };
    for (const Bad& b : bad) {
        Compiled refused(ObjectsReport(b.element));
        EXPECT_FALSE(refused.ok()) << b.element;
    }
}

TEST(CrosstabObject, WrittenSyntaxIsAFixedPointInTheForegroundBand) {
    std::string first = WriteCrosstab(kFullCrosstab);
    // The whole text is compared, so attribute order, the two blanks before band, the blanks
    // around the = of sourcenames and the closing line break are all part of the format. The
    // band=detail that was read comes out as band=foreground.
    EXPECT_EQ(first,
              "crosstab(columns=\"name\" rows=\"id, hired\" values=\"sum(salary for crosstab), count(id for "
              "crosstab)\" sourcenames = \"id, name, salary, hired\" crosstabonly=yes  band=foreground "
              "accessibledescription=\"d ~\"x~\"\" accessiblename=\"n\" accessiblerole=5 )\r\n");
    // The first pass may change the band and the order; the second starts from the written form
    // and must change nothing.
    EXPECT_EQ(WriteCrosstab(first), first);

    // Without source names, role or accessibility texts nothing of them is
    // written; lists that do not compile keep their text.
    EXPECT_EQ(WriteCrosstab("crosstab(band=header columns=\"region\" rows=\"year\" values=\"sum(amount)\")"),
              "crosstab(columns=\"region\" rows=\"year\" values=\"sum(amount)\" crosstabonly=no  "
              "band=foreground )\r\n");

    // The whole report: written, compiled, written again.
    Compiled one(ObjectsReport(kFullCrosstab));
    ASSERT_TRUE(one.ok()) << one.Error();
    Compiled two(one.Syntax());
    ASSERT_TRUE(two.ok()) << two.Error();
    EXPECT_EQ(text16::ToUtf8(two.Syntax()), text16::ToUtf8(one.Syntax()));
    ASSERT_NE(CrosstabOf(two.instance), nullptr);
    // The move to the foreground is real after a round trip: the second report read
    // band=foreground, so its record now lies in that band.
    EXPECT_EQ(CrosstabOf(two.instance)->band, two.instance->foregroundBand);
}

TEST(CrosstabObject, DynamicFlagComesFromTheReportElement) {
    // The element text is the same in both passes. Only crosstab.dynamic on the report element
    // differs, and the flag has to land in the crosstab's record as 1 or 0.
    for (bool dynamic : {false, true}) {
        Compiled report(ObjectsReport("crosstab(band=foreground columns=\"name\" rows=\"id\" values=\"salary\")",
                                      dynamic ? "units=1 processing=4 crosstab.dynamic=yes" : "units=1 processing=4"));
        ASSERT_TRUE(report.ok()) << report.Error();
        ASSERT_NE(CrosstabOf(report.instance), nullptr);
        EXPECT_EQ(CrosstabOf(report.instance)->dynamic, dynamic ? 1 : 0);
    }
}

TEST(CrosstabObject, DescribeAnswersTheListsAndAccessibilityOnly) {
    Compiled report(ObjectsReport(kFullCrosstab));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXCrosstabGob gob(report.instance, CrosstabOf(report.instance));
    ObjectRequest request(report.instance);
    // Names match in any case, as ROWS shows. Lists come back as their source text, and the
    // description with its ~ escapes resolved. The answer "!" means the name is not answered at
    // all.
    struct Case {
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"columns", "name"},
        {u"ROWS", "id, hired"},
        {u"values", "sum(salary for crosstab), count(id for crosstab)"},
        {u"accessiblename", "n"},
        {u"accessibledescription", "d \"x\""},
        {u"accessiblerole", "5"},
        // Parsed, but not answered.
        {u"band", "!"},
        {u"crosstabonly", "!"},
        {u"sourcenames", "!"},
        {u"name", "!"},
        {u"x", "!"},
        {u"attributes", "!"},
        {u"", "!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(request.Describe(&gob, c.attribute), c.answer) << text16::ToUtf8(c.attribute);
    }
    // Without a record the answered names give "?".
    LXCrosstabGob bare(report.instance, nullptr);
    EXPECT_EQ(request.Describe(&bare, u"columns"), "?");
    EXPECT_EQ(request.Describe(&bare, u"accessiblerole"), "?");
    // The name is judged before the record is needed: band stays "!" even without a record, where
    // an answered name gives "?".
    EXPECT_EQ(request.Describe(&bare, u"band"), "!");
}

TEST(CrosstabObject, ModifyRefusesEveryAttributeAndChangesNothing) {
    Compiled report(ObjectsReport(kFullCrosstab));
    ASSERT_TRUE(report.ok()) << report.Error();
    // Taken before the first request, so the comparison at the end also catches a Modify that
    // returns 1 but has already changed something.
    std::u16string before = report.Syntax();
    LXCrosstabGob gob(report.instance, CrosstabOf(report.instance));
    ObjectRequest request(report.instance);
    struct Case {
        const char16_t* attribute;
        const char16_t* value;
    } cases[] = {
        {u"columns", u"\"id\""},       {u"rows", u"\"name\""},      {u"values", u"\"salary\""},
        {u"sourcenames", u"\"a, b\""}, {u"crosstabonly", u"no"},    {u"accessiblename", u"\"m\""},
        {u"accessiblerole", u"3"},     {u"band", u"header"},        {u"x", u"\"5\""},
    };
    for (const Case& c : cases) {
        // A result of 1 is a refusal. It also holds for the attributes that Describe answers, such
        // as columns and accessiblename.
        EXPECT_EQ(request.Modify(&gob, c.attribute, c.value), 1) << text16::ToUtf8(c.attribute);
    }
    EXPECT_EQ(text16::ToUtf8(report.Syntax()), text16::ToUtf8(before));
}

TEST(CrosstabObject, HasNoGeometryAndIsNeverCreatedByModify) {
    Compiled report(ObjectsReport(kFullCrosstab));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXCrosstabGob gob(report.instance, CrosstabOf(report.instance));
    // The start values are not zero, so a GetBounds that left the array alone would fail: 1, 2, 3
    // and 4 combine to 7.
    int32_t bounds[4] = {1, 2, 3, 4};
    gob.GetBounds(report.instance, bounds);
    EXPECT_EQ(bounds[0] | bounds[1] | bounds[2] | bounds[3], 0);
    // Values joined by | give 0 only when every one of them is 0, so a single comparison covers
    // all six getters.
    EXPECT_EQ(gob.GetX() | gob.GetY() | gob.GetWidth() | gob.GetHeight() | gob.GetPixelX() | gob.GetPixelWidth(), 0);
    EXPECT_EQ(gob.GetRecordSize(), 76u);

    std::u16string before = report.Syntax();
    // The report-wide Modify returns an error text, and any text but "" means the create was
    // refused.
    EXPECT_NE(Modify(report.instance,
                     u"create crosstab(band=foreground columns='id' rows='name' values='salary')"),
              "");
    EXPECT_EQ(text16::ToUtf8(report.Syntax()), text16::ToUtf8(before));
}

TEST(CrosstabObject, DefinitionImageKeepsTheCrosstab) {
    Compiled first(ObjectsReport(kFullCrosstab, "units=1 crosstab.dynamic=yes"));
    ASSERT_TRUE(first.ok()) << first.Error();
    CrosstabDefinition* original = CrosstabOf(first.instance);
    ASSERT_NE(original, nullptr);
    // Set by hand because the written crosstab has no text for these two fields. The syntax
    // comparison below cannot see them, so the record checks must show that the image carried
    // them.
    original->firstAggregate = 2;
    original->lastAggregate = 4;
    // The image is written with both settings of big, while the reader is not told which one was
    // used and must load either.
    for (bool big : {false, true}) {
        std::string why;
        std::vector<uint8_t> image = WriteDefinitionImage(first.instance, big, &why);
        ASSERT_FALSE(image.empty()) << why;
        LXInstance* loaded = ReadDefinitionImage(image.data(), image.size(), nullptr, &why);
        ASSERT_NE(loaded, nullptr) << why;
        EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded)), text16::ToUtf8(first.Syntax()));
        CrosstabDefinition* r = CrosstabOf(loaded);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->dynamic, 1);
        EXPECT_EQ(r->crosstabOnly, 1);
        EXPECT_EQ(r->firstAggregate, 2);
        EXPECT_EQ(r->lastAggregate, 4);
        EXPECT_EQ(r->accessibleRole, 5);
        EXPECT_EQ(ListHolderCount(r->values), 2);
        // No Compiled owns the loaded instance, so each pass destroys its own.
        lxDestroyInstance(loaded);
    }
}

}  // namespace
