// The OLE object's element: what parses, its defaults, Describe and Modify
// with their value ranges, the written syntax and its order, the definition
// image (both byte orders, the object's data by its number), and create and
// destroy in a running report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "definition/definition_image.h"
#include "definition/describe_every.h"
#include "definition/report_syntax.h"
#include "definition/request_text.h"
#include "objects/ole_gob.h"
#include "objects_fixture.h"
#include "platform/shr/byteorder.h"

namespace {

// Starts with a space so it can be appended straight after another attribute. These four values
// come back in later checks: x answers 5, height answers 30, and a width of 80 on top of x 5
// reaches 85.
const char* const kPlace = " x=\"5\" y=\"6\" height=\"30\" width=\"40\"";

// Range, displaytype, activation, contentsallowed, linkupdateoptions and binaryindex all differ
// from their defaults here, so a value lost in parsing, writing or loading shows up. The client
// name carries tilde-escaped quotes and one plain backslash to exercise escaping both ways.
const char* const kFullOle =
    "ole(band=detail name=doc pointer=\"Arrow!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 hidesnaked=1 "
    "sizetodisplay=1 slideleft=yes slideup=allabove x=\"5\" y=\"6\" height=\"30\" width=\"40\" border=\"2\" "
    "groupby=\"id\" target=\"name, salary\" clientname=\"Quote ~\"a~\" back\\slash\" range=-2 displaytype=0 "
    "activation=0 contentsallowed=1 linkupdateoptions=1 binaryindex=3 accessibledescription=\"d\" "
    "accessiblename=\"n\" accessiblerole=7)";

// The holder owns the new object and the returned pointer is only a view of it, so it dies when
// the holder is reset or goes out of scope. The cast is unchecked: the detail band's first object
// must be an ole element, and the report must have compiled.
LXOleGob* FirstOle(const Compiled& report, std::unique_ptr<LXGob>* holder) {
    holder->reset(NewGobForDefinition(report.instance, report.instance->detailBand->firstGob));
    return static_cast<LXOleGob*>(holder->get());
}

// A refused attribute fails the whole compile rather than being dropped. Rows built on the shared
// position text differ from an accepted element in one respect only, so the result can be pinned
// on that. Keywords match in either case, and a number may stand in parentheses.
TEST(OleObject, ParsesOnlyWithItsPositionAndSize) {
    struct Case {
        std::string element;
        bool ok;
    } cases[] = {
        {"ole(band=detail x=\"5\" y=\"6\" width=\"40\")", false},  // no height
        {"ole(band=detail x=\"5\" y=\"6\" height=\"30\")", false},  // no width
        {"ole(band=detail y=\"6\" height=\"30\" width=\"40\")", false},
        {std::string("ole(band=detail") + kPlace + ")", true},
        {std::string("ole(band=nowhere") + kPlace + ")", false},
        {std::string("ole(band=detail") + kPlace + " attributes=1)", false},
        {std::string("ole(band=detail") + kPlace + " font.face=\"Arial\")", false},
        {std::string("ole(band=detail") + kPlace + " righttoleft=1)", false},
        {std::string("ole(band=detail") + kPlace + " clientname=doc)", false},  // not a string
        {std::string("ole(band=detail") + kPlace + " range=x)", false},
        {std::string("ole(band=detail") + kPlace + " target)", false},  // no "="
        {std::string("ole(band=detail") + kPlace + " type=1 range=(-1))", true},
        {std::string("OLE(BAND=detail") + kPlace + " ClientName=\"c\")", true},
        {kFullOle, true},
    };
    // Each row compiles a report of its own, so a refused element leaves nothing behind for the
    // next one. A mismatch is recorded without ending the loop, and the remaining rows still run.
    for (const Case& c : cases) {
        Compiled report(ObjectsReport(c.element.c_str()));
        EXPECT_EQ(report.ok(), c.ok) << c.element << " " << report.Error();
    }
}

TEST(OleObject, DefaultsAndDescribeAnswers) {
    // Only the name, band and position are given, so the other answers below are defaults.
    Compiled report(ObjectsReport((std::string("ole(band=detail name=doc") + kPlace + ")").c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    // Compiling a report with an ole element raises this bit on the instance; the image test
    // expects it again after loading.
    EXPECT_NE(in->stateFlags & lxStateHasOleObjects, 0u);
    // Two answers stand for absence: "?" is a known attribute with no value set, such as
    // clientname here, and "!" is a request that cannot be answered, such as an attribute the
    // object does not have.
    const std::pair<const char16_t*, const char*> answers[] = {
        {u"doc.type", "ole"},           {u"doc.activation", "1"},     {u"doc.displaytype", "1"},
        {u"doc.contentsallowed", "2"},  {u"doc.linkupdateoptions", "0"}, {u"doc.range", "0"},
        {u"doc.binaryindex", "0"},      {u"doc.clientname", "?"},     {u"doc.visible", "1"},
        {u"doc.x", "5"},                {u"doc.height", "30"},        {u"doc.resizeable", "0"},
        {u"doc.sizetodisplay", "0"},    {u"doc.hidesnaked", "0"},     {u"doc.target", "?"},
        {u"doc.band", "detail"},        {u"doc.name", "doc"},         {u"doc.accessiblerole", "0"},
        {u"doc.nothing", "!"},
    };
    for (const auto& [request, answer] : answers) EXPECT_EQ(Describe(in, request), answer) << text16::ToUtf8(request);
    // The list is searched by substring, so neither the order of the names nor the separator
    // between them matters.
    std::string names = Describe(in, u"doc.attributes");
    for (const char* name : {"activation", "binaryindex", "clientname", "contentsallowed", "groupby", "target",
                             "range", "sizetodisplay", "x", "y"})
        EXPECT_NE(names.find(name), std::string::npos) << name << " in " << names;

    Compiled full(ObjectsReport(kFullOle));
    ASSERT_TRUE(full.ok()) << full.Error();
    const std::pair<const char16_t*, const char*> fullAnswers[] = {
        {u"doc.range", "-2"},         {u"doc.displaytype", "0"},     {u"doc.activation", "0"},
        {u"doc.contentsallowed", "1"}, {u"doc.linkupdateoptions", "1"}, {u"doc.binaryindex", "3"},
        {u"doc.clientname", "Quote \"a\" back\\slash"}, {u"doc.target", "name, salary"},
        {u"doc.groupby", "id"},       {u"doc.sizetodisplay", "1"},   {u"doc.moveable", "1"},
        {u"doc.slideup", "allabove"}, {u"doc.accessiblerole", "7"},  {u"doc.border", "2"},
    };
    for (const auto& [request, answer] : fullAnswers)
        EXPECT_EQ(Describe(full.instance, request), answer) << text16::ToUtf8(request);
    std::unique_ptr<LXGob> holder;
    // Besides the number 3 itself, the record keeps a bit for binaryindex. The mask leaves the
    // other flag bits free to be anything.
    EXPECT_EQ(FirstOle(full, &holder)->record()->oleFlags & oleGobBinaryIndexSet, oleGobBinaryIndexSet);
}

// Each Modify: accepted or refused, and what Describe answers afterwards
// (a refused value leaves the old one).
TEST(OleObject, ModifyKeepsItsValueRanges) {
    // All rows below run against this one report, so each starts from the state the earlier rows
    // left.
    Compiled report(ObjectsReport((std::string("ole(band=detail name=doc") + kPlace + ")").c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    // Row order matters. Contentsallowed starts at its default 2, stays 2 after 3 and -1 are
    // refused, and only then becomes 0; activation is set to 0 first, so that the refused 2 can be
    // seen to leave 0.
    struct Case {
        const char16_t* request;
        bool ok;
        // Kept apart from the request because the two can differ: after the refused change to
        // attributes, x is asked for instead.
        const char16_t* describe;
        const char* answer;
    } cases[] = {
        {u"doc.contentsallowed=3", false, u"doc.contentsallowed", "2"},
        {u"doc.contentsallowed=-1", false, u"doc.contentsallowed", "2"},
        {u"doc.contentsallowed=0", true, u"doc.contentsallowed", "0"},
        {u"doc.activation=0", true, u"doc.activation", "0"},
        {u"doc.activation=2", false, u"doc.activation", "0"},
        {u"doc.displaytype=2", false, u"doc.displaytype", "1"},
        {u"doc.displaytype=0", true, u"doc.displaytype", "0"},
        {u"doc.linkupdateoptions=1", true, u"doc.linkupdateoptions", "1"},
        {u"doc.linkupdateoptions=5", false, u"doc.linkupdateoptions", "1"},
        {u"doc.range=-1", true, u"doc.range", "-1"},
        {u"doc.range=65537", true, u"doc.range", "1"},  // the low 16 bits
        {u"doc.binaryindex=2", false, u"doc.binaryindex", "0"},
        {u"doc.type=1", false, u"doc.type", "ole"},
        {u"doc.name=other", false, u"doc.name", "doc"},
        {u"doc.band=header", false, u"doc.band", "detail"},
        {u"doc.attributes=1", false, u"doc.x", "5"},
        {u"doc.clientname='Sheet ~'1~''", true, u"doc.clientname", "Sheet '1'"},
        {u"doc.clientname=word", false, u"doc.clientname", "Sheet '1'"},
        {u"doc.target='salary * 2'", true, u"doc.target", "salary * 2"},
        {u"doc.groupby='id, name'", true, u"doc.groupby", "id, name"},
        {u"doc.width=80", true, u"doc.width", "80"},
        {u"doc.border=5", true, u"doc.border", "5"},
        {u"doc.sizetodisplay=1", true, u"doc.sizetodisplay", "1"},
        {u"doc.resizeable=1", true, u"doc.resizeable", "1"},
        {u"doc.hidesnaked=1", true, u"doc.hidesnaked", "1"},
        {u"doc.accessiblerole=4", true, u"doc.accessiblerole", "4"},
        {u"doc.visible='0'", true, u"doc.visible", "0"},
    };
    for (const Case& c : cases) {
        // Modify returns the error text, and an empty string means the change was accepted.
        std::string error = Modify(in, c.request);
        EXPECT_EQ(error.empty(), c.ok) << text16::ToUtf8(c.request) << ": " << error;
        EXPECT_EQ(Describe(in, c.describe), c.answer) << text16::ToUtf8(c.request);
    }
    // x + width widened the report.
    EXPECT_GE(in->reportWidth, 85);
}

TEST(OleObject, WritesItsAttributesInOrderAsAFixedPoint) {
    Compiled report(ObjectsReport(kFullOle));
    ASSERT_TRUE(report.ok()) << report.Error();
    std::unique_ptr<LXGob> holder;
    // The request releases its pool owner in its destructor, which needs the instance's pool, so
    // the report has to be declared before it.
    ObjectRequest request(report.instance);
    std::string written = request.Write(FirstOle(report, &holder));
    // Trailing spaces close a value, so "range=-2 " would not match a longer number. The writer
    // escapes the backslash too: back\slash in the source comes out as back~\slash.
    const char* order[] = {"ole(",          "name=doc ",        "sizetodisplay=1 ", "band=detail ",
                           "x=\"5\"",       "width=\"40\"",     "border=\"2\"",     "groupby=\"id\"",
                           "target=\"name, salary\"", "clientname=\"Quote ~\"a~\" back~\\slash\" ",
                           "range=-2 ",     "displaytype=0 ",   "activation=0 ",    "contentsallowed=1 ",
                           "linkupdateoptions=1 ", "binaryindex=3 ", "accessibledescription=\"d\"",
                           "accessiblename=\"n\"", "accessiblerole=7 ", ")\r\n"};
    // Each search begins where the previous match ended, so a part that is present but too early
    // counts as missing.
    size_t at = 0;
    for (const char* part : order) {
        size_t found = written.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << written;
        at = found + std::string(part).size();
    }
    // Compiled again it writes the same, and answers every Describe alike.
    Compiled again(ObjectsReport(written.c_str()));
    ASSERT_TRUE(again.ok()) << again.Error() << "\n" << written;
    // Comparing the two whole reports catches a change the list of parts does not name.
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), text16::ToUtf8(report.Syntax()));
    EXPECT_EQ(text16::ToUtf8(FirstDifferentAnswer(DescribeEveryAttribute(report.instance),
                                                  DescribeEveryAttribute(again.instance))),
              "");

    // Without a client name and a role neither is written.
    Compiled bare(ObjectsReport((std::string("ole(band=detail") + kPlace + ")").c_str()));
    ASSERT_TRUE(bare.ok());
    // The temporary request lives until the end of this statement, and the text is returned as a
    // string of its own, so it stays valid after the pool owner is gone.
    std::string plain = ObjectRequest(bare.instance).Write(FirstOle(bare, &holder));
    EXPECT_EQ(plain.find("clientname"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("accessiblerole"), std::string::npos) << plain;
    // These six are written even at their defaults. Matching the run through to the closing
    // bracket also shows that nothing is written between or after them.
    EXPECT_NE(plain.find("range=0 displaytype=1 activation=1 contentsallowed=2 linkupdateoptions=0 binaryindex=0 )"),
              std::string::npos)
        << plain;
}

// The chain of stored objects as a library's companion entry holds it.
std::vector<uint8_t> Chain(const std::vector<std::vector<uint8_t>>& blobs, bool big) {
    // Each entry is a four-byte length followed by that many bytes, with no count in front and no
    // end mark. In little-endian order {9} becomes 1 0 0 0 9, and an empty entry is four zero
    // bytes that still take up a number.
    std::vector<uint8_t> out;
    for (const auto& b : blobs) {
        uint8_t n[4];
        big ? shWriteBE32(n, uint32_t(b.size())) : shWriteLE32(n, uint32_t(b.size()));
        out.insert(out.end(), n, n + 4);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

TEST(OleObject, DefinitionImageKeepsTheRecordAndNoRunningState) {
    // The header object stands second in the source but is listed first after loading, so the
    // order comes from the bands and not from the text.
    std::string source = std::string(kFullOle) + "\nole(band=header name=second x=\"1\" y=\"2\" height=\"3\" width=\"4\" type=1)";
    Compiled first(ObjectsReport(source.c_str()));
    ASSERT_TRUE(first.ok()) << first.Error();
    // A running object carries data; the image leaves it out.
    std::unique_ptr<LXGob> holder;
    OleGobDefinition* live = FirstOle(first, &holder)->record();
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(SetOleObjectData(first.instance, live, bytes, sizeof bytes));
    // Taken once, after the data is attached, and compared with the loaded report in both byte
    // orders.
    auto before = DescribeEveryAttribute(first.instance);
    for (bool big : {false, true}) {
        std::string why;
        std::vector<uint8_t> image = WriteDefinitionImage(first.instance, big, &why);
        ASSERT_FALSE(image.empty()) << why;
        LXInstance* loaded = ReadDefinitionImage(image.data(), image.size(), nullptr, &why);
        ASSERT_NE(loaded, nullptr) << why;
        EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded)), text16::ToUtf8(first.Syntax()));
        EXPECT_EQ(text16::ToUtf8(FirstDifferentAnswer(before, DescribeEveryAttribute(loaded))), "");
        std::vector<OleGobDefinition*> objects = ReportOleObjects(loaded);
        // Stops the test here on a wrong count, since both positions are indexed below.
        ASSERT_EQ(objects.size(), 2u);
        OleGobDefinition* doc = objects[1];  // header bands come first
        // The source object held three bytes when the image was written, so null here proves they
        // were left out.
        EXPECT_EQ(doc->objectData, nullptr);
        EXPECT_EQ(doc->siteCount, 0);
        EXPECT_EQ(doc->sites, nullptr);
        EXPECT_EQ(doc->binaryIndex, 3);
        // Compared as a whole, not masked: no other flag bit may come through the image.
        EXPECT_EQ(doc->oleFlags, oleGobBinaryIndexSet);
        EXPECT_EQ(objects[0]->type, 1);
        EXPECT_NE(loaded->stateFlags & lxStateHasOleObjects, 0u);

        // Number 3 of the companion's chain becomes its data; a damaged chain
        // is refused.
        std::vector<uint8_t> chain = Chain({{9}, {}, {7, 7, 7, 7, 7}}, big);
        // Entries are numbered from 1, so binaryindex 3 picks the five sevens. The lengths are
        // read in the byte order passed in, which must be the one the chain was built with.
        ASSERT_TRUE(AttachOleImageData(loaded, chain.data(), chain.size(), big));
        ASSERT_NE(doc->objectData, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(doc->objectData->bytes, doc->objectData->bytes + doc->objectData->count),
                  std::vector<uint8_t>(5, 7));
        EXPECT_EQ(objects[0]->objectData, nullptr);  // its number is 0
        // The last length still says 5 but only four bytes follow, so the entry runs past the end.
        chain.pop_back();
        EXPECT_FALSE(AttachOleImageData(loaded, chain.data(), chain.size(), big));
        // The loaded instance has no wrapper to release it, so each pass destroys its own; the
        // record pointers taken from it end here as well.
        lxDestroyInstance(loaded);
    }
}

// Number 3 in a chain of two entries is not an error: attaching succeeds and the object simply
// stays without data.
TEST(OleObject, ShortChainLeavesTheObjectWithoutData) {
    Compiled report(ObjectsReport(kFullOle));
    ASSERT_TRUE(report.ok());
    std::vector<uint8_t> chain = Chain({{1}, {2}}, false);
    ASSERT_TRUE(AttachOleImageData(report.instance, chain.data(), chain.size(), false));
    EXPECT_EQ(ReportOleObjects(report.instance)[0]->objectData, nullptr);
}

TEST(OleObject, CreatedAndDestroyedInARunningReport) {
    Compiled report(ObjectsReport(""));
    ASSERT_TRUE(report.ok());
    LXInstance* in = report.instance;
    // The create request takes the same element text as a report source, with single or double
    // quotes around values.
    EXPECT_EQ(Modify(in, u"create ole(band=detail name=made x='1' y='2' height='3' width='4' clientname=\"M\")"), "");
    EXPECT_EQ(Describe(in, u"made.clientname"), "M");
    EXPECT_NE(text16::ToUtf8(report.Syntax()).find("ole(name=made"), std::string::npos);
    // Without a height the element is refused here just as it is when a report is compiled.
    EXPECT_NE(Modify(in, u"create ole(band=detail name=bad x='1' y='2' width='4')"), "");
    EXPECT_EQ(Modify(in, u"destroy made"), "");
    EXPECT_EQ(Describe(in, u"made.type"), "!");
    // No ole element is left at all, which also shows that the refused create added nothing.
    EXPECT_EQ(text16::ToUtf8(report.Syntax()).find("ole("), std::string::npos);
}

}  // namespace
