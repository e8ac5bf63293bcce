// The report object (element "report"): the parse table, trail_footer by
// presentation style, Describe and Modify answers, the written syntax as a
// fixed point (resizeable and moveable kept), and the numbering of report
// objects per band kind, also after one is destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "definition/definition_image.h"
#include "definition/report_syntax.h"
#include "definition/request_text.h"
#include "objects/report_gob.h"
#include "objects_fixture.h"

namespace {

// The four values the tests put before their own attributes. The parse table also has rows that
// leave out x or height and so spell the rest out themselves.
const char* const kGeometry = "x=\"10\" y=\"2\" height=\"30\" width=\"200\"";

// Wraps the attributes in a detail band object named r, which is why the requests below start with
// "r.".
std::string Element(const std::string& attributes) {
    return "report(band=detail name=r " + attributes + ")";
}

// Finds the report object number n, from 0, in the detail band. The count drops only on report
// objects, since the kind is tested first: with n = 1 the first one lowers n to 0 and the second
// is returned. Gives null when there are too few; objects in other bands are not seen.
ReportGobDefinition* ReportObject(LXInstance* in, int n = 0) {
    for (GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next) {
        if (g->kind == gobReport && n-- == 0) return static_cast<ReportGobDefinition*>(g);
    }
    return nullptr;
}

TEST(ReportObject, ParseTable) {
    struct Case {
        std::string attributes;
        bool parses;
    };
    const std::string g = kGeometry;
    // Each argument of nest_arguments needs its own parentheses inside the outer pair. The comma
    // between arguments may be left out and the outer list may be empty, but a bare string, a bare
    // value in the list or a missing closing parenthesis fails the whole report.
    const Case cases[] = {
        {g + " dataobject=\"child\" nest_arguments=((\"id\"))", true},
        {g + " dataobject=\"child\" nest_arguments=((\"id\"),(\"name\"))", true},
        {g + " dataobject=\"child\" nest_arguments=((\"id\") (\"name\"))", true},
        {g + " dataobject=\"child\" nest_arguments=()", true},
        {g + " dataobject=\"child\" criteria=\"id > 3\" newpage=yes trail_footer=no border=\"2\"", true},
        {g + " dataobject=\"child\" slideup=allabove slideleft=yes hidesnaked=1 height.autosize=yes", true},
        {g + " dataobject=\"child\" resizeable=1 moveable=1 visible=\"1\" tag=\"t\" accessiblerole=3", true},
        {"x=\"10\" y=\"2\" width=\"200\" dataobject=\"child\"", false},   // no height
        {"y=\"2\" height=\"30\" width=\"200\" dataobject=\"child\"", false},  // no x
        {g, false},                                                     // no dataobject
        {g + " dataobject=", false},
        {g + " dataobject=child", false},  // a word, not a string
        {g + " dataobject=\"child\" nest_arguments=(\"id\")", false},
        {g + " dataobject=\"child\" nest_arguments=((\"id\")", false},
        {g + " dataobject=\"child\" nest_arguments=\"id\"", false},
        {g + " dataobject=\"child\" color=\"0\"", false},
        {g + " dataobject=\"child\" type=\"report\"", false},
        {g + " dataobject=\"child\" attributes=\"x\"", false},
        {g + " dataobject=\"child\" newpage=maybe", false},
    };
    for (const Case& c : cases) {
        Compiled report(ObjectsReport(Element(c.attributes).c_str()));
        // The attributes are printed with the error, because a failing row could not be told from
        // the others by its result alone.
        EXPECT_EQ(report.ok(), c.parses) << c.attributes << " " << report.Error();
        if (report.ok()) {
            ReportGobDefinition* r = ReportObject(report.instance);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->kind, gobReport);
            // Each row compiles a report of its own, so its single object is number 1 every time.
            EXPECT_EQ(r->objectIndex, 1);
            EXPECT_TRUE(report.instance->Flag3(lxFlag3NestedReport));
        }
    }
}

TEST(ReportObject, TrailFooterIsOnOutsideCompositesAndAsWrittenInThem) {
    struct Case {
        const char* lorvantine;
        const char* trail;
        const char* described;
    };
    // With processing=5 the written value counts, and leaving it out means no. With processing=0
    // the answer is yes even where the source says no.
    const Case cases[] = {
        {"units=1 processing=0", "", "yes"},          {"units=1 processing=0", " trail_footer=no", "yes"},
        {"units=1 processing=5", "", "no"},           {"units=1 processing=5", " trail_footer=yes", "yes"},
        {"units=1 processing=5", " trail_footer=no", "no"},
    };
    for (const Case& c : cases) {
        // The trail text brings its own leading space, so it can be appended directly, and an
        // empty one adds nothing.
        Compiled report(ObjectsReport(Element(std::string(kGeometry) + " dataobject=\"c\"" + c.trail).c_str(),
                                      c.lorvantine));
        ASSERT_TRUE(report.ok()) << report.Error();
        EXPECT_EQ(Describe(report.instance, u"r.trail_footer"), c.described) << c.lorvantine << c.trail;
    }
}

TEST(ReportObject, DescribeAnswersItsAttributes) {
    // Inside a quoted string ~" stands for a quote. The second argument holds such quotes, and
    // Describe has to give them back escaped, or its answer could not be read as source again.
    Compiled report(ObjectsReport(
        Element(std::string(kGeometry) +
                " dataobject=\"child\" nest_arguments=((\"id\"),(\"name + ~\"x~\"\")) resizeable=1 newpage=yes")
            .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    EXPECT_EQ(Describe(in, u"r.type"), "report");
    EXPECT_EQ(Describe(in, u"r.dataobject"), "child");
    // An attribute that was not given and has no default answers "?", while moveable and
    // height.autosize below answer with their defaults.
    EXPECT_EQ(Describe(in, u"r.criteria"), "?");
    EXPECT_EQ(Describe(in, u"r.nest_arguments"), "((\"id\"),(\"name + ~\"x~\"\"))");
    // The parsed resizeable is kept (it was lost on the way to the record).
    EXPECT_EQ(Describe(in, u"r.resizeable"), "1");
    EXPECT_EQ(Describe(in, u"r.moveable"), "0");
    EXPECT_EQ(Describe(in, u"r.newpage"), "yes");
    EXPECT_EQ(Describe(in, u"r.height.autosize"), "no");
    EXPECT_EQ(Describe(in, u"r.x"), "10");
    EXPECT_EQ(Describe(in, u"r.band"), "detail");
    // The list of names is not the list of what the parser takes: hidesnaked is accepted in the
    // source, as the parse table shows, but is not listed.
    EXPECT_NE(Describe(in, u"r.attributes").find("nest_arguments"), std::string::npos);
    EXPECT_EQ(Describe(in, u"r.attributes").find("hidesnaked"), std::string::npos);
}

TEST(ReportObject, ModifyChangesItsOwnAttributesAndRefusesTheRest) {
    // The second object, h, sits in the header band, so that the same change can be tried inside
    // and outside the detail band.
    Compiled report(ObjectsReport(
        (Element(std::string(kGeometry) + " dataobject=\"child\"") +
         "\nreport(band=header name=h x=\"0\" y=\"0\" height=\"10\" width=\"10\" dataobject=\"c2\")")
            .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    // Modify answers an empty string on success and an error text otherwise, so the refusals below
    // test for not empty.
    EXPECT_EQ(Modify(in, u"r.criteria='salary > 5'"), "");
    EXPECT_EQ(Describe(in, u"r.criteria"), "salary > 5");
    // A criteria made up of nothing but white space clears the value, so Describe goes back to "?"
    // as if none had been given.
    EXPECT_EQ(Modify(in, u"r.criteria='\t\r\n'"), "");
    EXPECT_EQ(Describe(in, u"r.criteria"), "?");
    EXPECT_EQ(Modify(in, u"r.nest_arguments=((\"salary\"))"), "");
    EXPECT_EQ(Describe(in, u"r.nest_arguments"), "((\"salary\"))");
    EXPECT_EQ(Modify(in, u"r.newpage=yes"), "");
    EXPECT_EQ(Describe(in, u"r.newpage"), "yes");
    // Outside the detail band newpage and trail_footer do nothing.
    EXPECT_EQ(Modify(in, u"h.newpage=yes"), "");
    EXPECT_EQ(Describe(in, u"h.newpage"), "no");
    EXPECT_EQ(Modify(in, u"r.moveable=1"), "");
    EXPECT_EQ(Describe(in, u"r.moveable"), "1");
    // A dataobject that loads from nowhere changes nothing.
    EXPECT_NE(Modify(in, u"r.dataobject='nothing_holds_this'"), "");
    EXPECT_EQ(Describe(in, u"r.dataobject"), "child");
    // The type and the name are fixed once the object exists.
    EXPECT_NE(Modify(in, u"r.type='text'"), "");
    EXPECT_NE(Modify(in, u"r.name='q'"), "");
}

TEST(ReportObject, WrittenSyntaxIsAFixedPoint) {
    Compiled report(ObjectsReport(
        Element(std::string(kGeometry) +
                " dataobject=\"child\" criteria=\"id ~\"x~\"\" nest_arguments=((\"id\"),(\"name\")) resizeable=1 "
                "moveable=1 border=\"2\" slideup=allabove height.autosize=yes newpage=yes accessiblename=\"n\"")
            .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    // The gob is made for the definition record that the report holds. It is declared after the
    // report and so is gone before it.
    std::unique_ptr<LXGob> gob(NewGobForDefinition(report.instance, ReportObject(report.instance)));
    ObjectRequest request(report.instance);
    // The writer adds what the source left out: trail_footer is not in the element above but is
    // expected as yes in the text.
    std::string written = request.Write(gob.get());
    EXPECT_NE(written.find("resizeable=1"), std::string::npos) << written;
    EXPECT_NE(written.find("moveable=1"), std::string::npos) << written;
    EXPECT_NE(written.find("trail_footer=yes"), std::string::npos) << written;
    EXPECT_NE(written.find("nest_arguments=((\"id\"),(\"name\"))"), std::string::npos) << written;
    std::string again = written.substr(0, written.size() - 2);  // without the line end
    // The written element is put into a new report, compiled and written again. If the writer lost
    // or changed anything the parser reads, the second text would differ from the first.
    Compiled second(ObjectsReport(again.c_str()));
    ASSERT_TRUE(second.ok()) << again << " " << second.Error();
    std::unique_ptr<LXGob> gob2(NewGobForDefinition(second.instance, ReportObject(second.instance)));
    ObjectRequest request2(second.instance);
    // Compared with the full first text, line end included, not with the shortened copy that was
    // compiled.
    EXPECT_EQ(request2.Write(gob2.get()), written);
}

TEST(ReportObject, ObjectsAreNumberedPerBandKindAndRenumberedWhenOneGoes) {
    // The header object stands between the detail objects on purpose. A single count over the
    // report would give b the number 3; counted per band, a, b and c get 1, 2 and 3, and h gets 1.
    std::string objects =
        "report(band=detail name=a x=\"0\" y=\"0\" height=\"10\" width=\"10\" dataobject=\"c\")\n"
        "report(band=header name=h x=\"0\" y=\"0\" height=\"10\" width=\"10\" dataobject=\"c\")\n"
        "report(band=detail name=b x=\"0\" y=\"0\" height=\"10\" width=\"10\" dataobject=\"c\")\n"
        "report(band=detail name=c x=\"0\" y=\"0\" height=\"10\" width=\"10\" dataobject=\"c\")";
    Compiled report(ObjectsReport(objects.c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    EXPECT_EQ(ReportObject(in, 0)->objectIndex, 1);
    EXPECT_EQ(ReportObject(in, 1)->objectIndex, 2);
    EXPECT_EQ(ReportObject(in, 2)->objectIndex, 3);
    // ReportObject walks the detail band only, so h is taken from the header band directly. It is
    // the one object there, which makes the cast right.
    auto* header = static_cast<ReportGobDefinition*>(in->headerBands->firstGob);
    EXPECT_EQ(header->objectIndex, 1);
    // With a gone the others move up: b goes from 2 to 1 and c from 3 to 2, leaving no gap.
    EXPECT_EQ(Modify(in, u"destroy a"), "");
    EXPECT_EQ(ReportObject(in, 0)->objectIndex, 1);
    EXPECT_EQ(ReportObject(in, 1)->objectIndex, 2);
    // One request may hold several commands. Once the last report object of both bands is gone,
    // the flag for nested reports must be cleared too.
    EXPECT_EQ(Modify(in, u"destroy b destroy c destroy h"), "");
    EXPECT_FALSE(in->Flag3(lxFlag3NestedReport));
    // Creating an object later has to do what compiling does: start the numbers at 1 again and set
    // the flag.
    EXPECT_EQ(Modify(in, u"create report(band=detail name=n x=\"0\" y=\"0\" height=\"10\" width=\"10\" "
                         u"dataobject=\"c\")"),
              "");
    ASSERT_NE(ReportObject(in, 0), nullptr);
    EXPECT_EQ(ReportObject(in, 0)->objectIndex, 1);
    EXPECT_TRUE(in->Flag3(lxFlag3NestedReport));
}

TEST(ReportObject, DefinitionImageKeepsTheObjectAndItsIndexes) {
    std::string objects =
        Element(std::string(kGeometry) + " dataobject=\"child\" criteria=\"x\" nest_arguments=((\"id\"),(\"name\")) "
                                         "resizeable=1 trail_footer=yes accessiblerole=4") +
        "\nreport(band=detail name=s x=\"0\" y=\"0\" height=\"10\" width=\"10\" dataobject=\"c\")";
    Compiled first(ObjectsReport(objects.c_str()));
    ASSERT_TRUE(first.ok()) << first.Error();
    // Both settings of the writer's second argument have to give an image that reads back to the
    // same report.
    for (bool big : {false, true}) {
        std::string why;
        std::vector<uint8_t> image = WriteDefinitionImage(first.instance, big, &why);
        ASSERT_FALSE(image.empty()) << why;
        LXInstance* loaded = ReadDefinitionImage(image.data(), image.size(), nullptr, &why);
        ASSERT_NE(loaded, nullptr) << why;
        // The syntax of the whole report is compared, so any attribute lost in the image shows up
        // here. The checks below cover fields the comparison may not show, such as objectIndex and
        // owningRow.
        EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded)), text16::ToUtf8(first.Syntax()));
        // The second object is the telling one: its number 2 proves that the objects were counted
        // on loading, where the first would be 1 either way.
        ReportGobDefinition* r = ReportObject(loaded, 1);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->objectIndex, 2);
        EXPECT_EQ(r->owningRow, -1);
        ASSERT_NE(ReportObject(loaded, 0)->nestArguments, nullptr);
        EXPECT_EQ(ReportObject(loaded, 0)->nestArguments->count, 2);
        EXPECT_EQ(ReportObject(loaded, 0)->accessibleRole, 4);
        // The loaded instance stands apart from the compiled one and has no owner here, so each
        // pass ends it by hand.
        lxDestroyInstance(loaded);
    }
}

}  // namespace
