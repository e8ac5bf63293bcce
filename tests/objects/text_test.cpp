// The text element: parse, Describe, Modify, the written syntax and the
// content measures through the window system's text services.
#include <gtest/gtest.h>

#include <string>

#include "expression/attr_expr.h"
#include "objects/text.h"
#include "objects_fixture.h"
#include "platform/win/gdi_config.h"

namespace {

// Gives accent in place of border, and a right edge at 10 + 200 = 210, which the tests below build
// on.
const char* const kTitle =
    "text(band=header name=title text=\"Staff list\" x=\"10\" y=\"2\" height=\"16\" width=\"200\" "
    "font.face=\"Arial\" font.height=\"-10\" font.weight=\"700\" alignment=\"2\" accent=\"1\")";

struct TextCase {
    const char* element;
    bool ok;
};

// The first row is the smallest element that is accepted. Each row after it breaks one rule: a
// required attribute is missing, a name may not be set here, or a value is absent or of the wrong
// form.
const TextCase kCases[] = {
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")", true},
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\")", false},
    {"text(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\")", false},
    {"text(text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")", false},  // no band
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" type=text)", false},
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" attributes=\"x\")", false},
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" html.linkargs=x)", false},
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" font.face)", false},
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" accessiblerole=x)", false},
    {"text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" slideup=sideways)", false},
    {"text(band=nowhere text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")", false},
};

TEST(TextParse, ElementTable) {
    for (const TextCase& c : kCases) {
        Compiled report(ObjectsReport(c.element));
        EXPECT_EQ(report.ok(), c.ok) << c.element << " " << report.Error();
        if (!c.ok) {
            // After a failed compile there may be no instance at all, so a null band is counted
            // instead. If there is one, the refused element must not have left an object behind in
            // the header band.
            EXPECT_EQ(CountGobs(report.instance != nullptr ? report.instance->headerBands : nullptr), 0);
        }
    }
}

TEST(TextParse, RecordAndWrittenSyntax) {
    Compiled report(ObjectsReport(kTitle));
    ASSERT_TRUE(report.ok()) << report.Error();
    auto* r = static_cast<TextDefinition*>(report.instance->headerBands->firstGob);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, gobText);
    // There is no separate place for accent: its value lands in the border.
    EXPECT_EQ(r->border->longConstant, 1);  // accent is the border
    LXTextGob gob(report.instance, r);
    ObjectRequest request(report.instance);
    // The writer has its own order, with the name and band first and the text last, and it writes
    // accent back as border.
    EXPECT_EQ(request.Write(&gob),
              "text(name=title band=header font.face=\"Arial\" font.height=\"-10\" font.weight=\"700\" "
              "alignment=\"2\" border=\"1\" x=\"10\" y=\"2\" height=\"16\" width=\"200\" text=\"Staff list\" )\r\n");
    // The report widens to the right edge plus the border's frame.
    EXPECT_GE(report.instance->reportWidth, 210);
}

// The object has a link target but no name, font or visible value, so the answers show three
// cases: a default, "?" for a known attribute without a value, and "!" for a name the object does
// not know.
TEST(TextDescribe, Answers) {
    Compiled report(ObjectsReport(
        "text(band=header text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" html.linkTarget=\"_top\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXTextGob gob(report.instance, report.instance->headerBands->firstGob);
    ObjectRequest request(report.instance);
    EXPECT_EQ(request.Describe(&gob, u"type"), "text");
    EXPECT_EQ(request.Describe(&gob, u"visible"), "1");
    EXPECT_EQ(request.Describe(&gob, u"name"), "?");
    EXPECT_EQ(request.Describe(&gob, u"text"), "a");
    EXPECT_EQ(request.Describe(&gob, u"html.linkTarget"), "?");  // a target alone is dropped
    EXPECT_EQ(request.Describe(&gob, u"font.face"), "?");
    EXPECT_EQ(request.Describe(&gob, u"slideup"), "no");
    EXPECT_EQ(request.Describe(&gob, u"nosuch"), "!");
    std::string names = request.Describe(&gob, u"attributes");
    EXPECT_EQ(names.find("accent"), std::string::npos);
    EXPECT_EQ(names.find("hidesnaked"), std::string::npos);
    // The tab belongs to the search, so that border is found as a whole entry. The old name accent
    // is accepted in the source but not offered in the list.
    EXPECT_NE(names.find("border\t"), std::string::npos);
    EXPECT_NE(names.find("font.face"), std::string::npos);
    EXPECT_NE(names.find("background.color"), std::string::npos);
}

TEST(TextModify, ValuesFlagsAndRefusals) {
    Compiled report(ObjectsReport(kTitle));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXTextGob gob(report.instance, report.instance->headerBands->firstGob);
    ObjectRequest request(report.instance);
    int32_t before = report.instance->reportWidth;
    // The right edge moves to 900 + 200 = 1100, past the report's present width, which has to grow
    // with it.
    EXPECT_EQ(request.Modify(&gob, u"x", u"\"900\""), 0);
    EXPECT_GT(report.instance->reportWidth, before);
    EXPECT_EQ(request.Describe(&gob, u"x"), "900");
    EXPECT_EQ(request.Modify(&gob, u"text", u"\"Other\""), 0);
    EXPECT_EQ(request.Describe(&gob, u"text"), "Other");
    // The two settings are separate flags, and choosing one must clear the other. Masking both and
    // comparing with the second alone proves that no trace of the first is left.
    EXPECT_EQ(request.Modify(&gob, u"slideup", u"directlyabove"), 0);
    EXPECT_EQ(request.Modify(&gob, u"slideup", u"allabove"), 0);
    EXPECT_EQ(gob.definition->flags & (gobFlagSlideUpAllAbove | gobFlagSlideUpDirectlyAbove),
              gobFlagSlideUpAllAbove);
    // The word off is taken as well, and Describe answers it as no.
    EXPECT_EQ(request.Modify(&gob, u"slideup", u"off"), 0);
    EXPECT_EQ(request.Describe(&gob, u"slideup"), "no");
    // In the source a target alone is dropped, but set through Modify it is kept.
    EXPECT_EQ(request.Modify(&gob, u"html.linkTarget", u"\"_blank\""), 0);  // makes the link record
    EXPECT_EQ(request.Describe(&gob, u"html.linkTarget"), "_blank");
    EXPECT_EQ(request.Modify(&gob, u"html.linkArgs", u"7"), 1);
    EXPECT_EQ(request.Modify(&gob, u"accessiblerole", u"-4"), 0);
    // The refused word must leave the -4 set just before in place.
    EXPECT_EQ(request.Modify(&gob, u"accessiblerole", u"x"), 1);
    EXPECT_EQ(request.Describe(&gob, u"accessiblerole"), "-4");
    // The space after the number makes sure that it ends there, so -4 is not found as the start of
    // a longer one.
    EXPECT_NE(request.Write(&gob).find("accessiblerole=-4 "), std::string::npos);
    // These cannot be changed on an existing object, and the unknown name is refused with the same
    // result.
    for (const char16_t* fixed : {u"name", u"band", u"type", u"attributes", u"nosuch"}) {
        EXPECT_EQ(request.Modify(&gob, fixed, u"\"x\""), 1);
    }
    EXPECT_EQ(request.Modify(&gob, u"moveable", u"1"), 0);
    EXPECT_NE(gob.definition->flags & gobFlagMoveable, 0);
    EXPECT_EQ(request.Modify(&gob, u"font.height", u"\"-14\""), 0);
    EXPECT_EQ(request.Describe(&gob, u"font.height"), "-14");
}

TEST(TextMeasure, AutoHeightAndWidthWithPinnedMetrics) {
    TestFontConfig font;
    font.enabled = true;  // 7 pixels a character, 13 a line
    // The pinned font is set before anything is compiled or measured, so the sizes do not depend
    // on the fonts of the machine. It is not tied to this test's objects, so the last line has to
    // put the default back for the tests that follow.
    lvGdiSetTestFont(font);
    Compiled report(ObjectsReport(
        "text(band=header text=\"aaaa bbbb cccc\" x=\"0\" y=\"0\" height=\"13\" width=\"40\")\n"
        "text(band=header text=\"   \" x=\"0\" y=\"0\" height=\"13\" width=\"40\")\n"
        "text(band=header text=\"abc\" x=\"0\" y=\"0\" height=\"13\" width=\"40\" alignment=\"2\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXTextGob wrapped(report.instance, NthGob(report.instance->headerBands, 0));
    LXTextGob blank(report.instance, NthGob(report.instance->headerBands, 1));
    LXTextGob centred(report.instance, NthGob(report.instance->headerBands, 2));
    // The expected height is worked out from the width the gob reports, not from the 40 in the
    // source.
    int32_t width = wrapped.GetWidth();
    // The 14 characters need 14 * 7 = 98 pixels on one line, and two words with their space need 9
    // * 7 = 63. At a width of 40 only one word of 28 pixels fits, so there are three lines and the
    // height is 3 * 13 = 39.
    EXPECT_EQ(wrapped.GetAutoHeight(report.instance, nullptr, 0), width >= 98 ? 13 : width >= 63 ? 26 : 39);
    // The automatic width is that of the text on a single line, whatever the width of the object.
    EXPECT_EQ(wrapped.GetAutoWidth(report.instance, nullptr, 0), 14 * 7);
    // Text of nothing but spaces takes no height, not even that of one line.
    EXPECT_EQ(blank.GetAutoHeight(report.instance, nullptr, 0), 0);
    // With this alignment the object keeps its own width; by its three characters it would be 3 *
    // 7 = 21.
    EXPECT_EQ(centred.GetAutoWidth(report.instance, nullptr, 0), centred.GetWidth());
    lvGdiSetTestFont(TestFontConfig{});
}

}  // namespace
