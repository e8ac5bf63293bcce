// The line, rectangle and round rectangle elements: parse, geometry,
// Describe, Modify and the written syntax as a fixed point.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "expression/attr_expr.h"
#include "objects/gob_factory.h"
#include "objects/line.h"
#include "objects/rect.h"
#include "objects_fixture.h"

namespace {

// The first point lies to the right of and below the second, so code that takes x1 and y1 for the
// top left corner fails with it.
const char* const kFullLine =
    "line(band=header name=rule pointer=\"HyperLink!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 hidesnaked=1 "
    "slideleft=yes slideup=directlyabove background.mode=\"1\" background.color=\"255\" pen.style=\"2\" "
    "pen.width=\"3\" pen.color=\"65280\" x1=\"100\" y1=\"50\" x2=\"20\" y2=\"10\")";
// The value of visible is an expression with commas and parentheses inside its quotes, and it must
// come back as that same text, not as its result.
const char* const kFullRect =
    "rectangle(band=header name=box pointer=\"Arrow!\" tag=\"t\" visible=\"if(1=1,1,0)\" moveable=1 resizeable=1 "
    "hidesnaked=1 slideleft=yes slideup=allabove background.mode=\"2\" background.color=\"16777215\" "
    "brush.hatch=\"6\" brush.color=\"255\" pen.style=\"0\" pen.width=\"1\" pen.color=\"0\" x=\"5\" y=\"6\" "
    "height=\"30\" width=\"40\")";
// The same attributes as the rectangle plus the two ellipse sizes.
const char* const kFullRoundRect =
    "roundrectangle(band=header name=pill pointer=\"Arrow!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 "
    "hidesnaked=1 slideleft=yes slideup=allabove background.mode=\"2\" background.color=\"16777215\" "
    "brush.hatch=\"6\" brush.color=\"255\" pen.style=\"0\" pen.width=\"1\" pen.color=\"0\" x=\"5\" y=\"6\" "
    "height=\"30\" width=\"40\" ellipseheight=\"8\" ellipsewidth=\"9\")";


// Compares the writer with itself instead of with the source, because the order it writes in need
// not be the source's. The parts listed in each case guard against a writer that drops an
// attribute both times and would still be stable.
TEST(ShapeSyntax, FixedPointWithEveryAttribute) {
    struct Case {
        const char* element;
        std::vector<const char*> written;
    } cases[] = {
        {kFullLine,
         {"name=rule", "visible=\"1\"", "pointer=\"HyperLink!\"", "tag=\"t\"", "moveable=1", "resizeable=1",
          "slideleft=yes", "hidesnaked=1", "slideup=directlyabove", "band=header", "background.mode=\"1\"",
          "background.color=\"255\"", "pen.style=\"2\"", "pen.width=\"3\"", "pen.color=\"65280\"", "x1=\"100\"",
          "y1=\"50\"", "x2=\"20\"", "y2=\"10\""}},
        {kFullRect,
         {"name=box", "visible=\"if(1=1,1,0)\"", "slideup=allabove", "brush.hatch=\"6\"", "brush.color=\"255\"",
          "pen.width=\"1\"", "x=\"5\"", "y=\"6\"", "height=\"30\"", "width=\"40\""}},
        {kFullRoundRect, {"roundrectangle(", "ellipseheight=\"8\"", "ellipsewidth=\"9\"", "height=\"30\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Compiles the element as a header object and gives back its written form. The result ends
        // in a line end and is fed in again just as it is.
        std::string first = WriteFirstHeaderObject(c.element);
        for (const char* part : c.written) EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
        // Writing what was already written must change nothing.
        EXPECT_EQ(WriteFirstHeaderObject(first), first);
    }
    // The line's groups and points come in their written order.
    EXPECT_EQ(WriteFirstHeaderObject("line(band=header x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" pen.width=\"2\")"),
              "line(band=header pen.width=\"2\" x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" )\r\n");
    // A round rectangle without ellipse sizes writes none back.
    EXPECT_EQ(WriteFirstHeaderObject("roundrectangle(band=header x=\"1\" y=\"2\" height=\"3\" width=\"4\")"),
              "roundrectangle(band=header x=\"1\" y=\"2\" height=\"3\" width=\"4\" )\r\n");
}

// The refused line rows each add or drop one thing against the accepted first row: the missing y2,
// names that belong to other objects such as x, border or brush.color, or a pen.width without a
// value. Ellipse sizes are for the round rectangle alone, and one of the two is enough.
TEST(ShapeParse, ElementTable) {
    struct Case {
        const char* element;
        bool ok;
    } cases[] = {
        {"line(band=header x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1\")", true},
        {"line(band=header x1=\"1\" y1=\"1\" x2=\"1\")", false},  // no y2
        {"line(band=header x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1\" type=line)", false},
        {"line(band=header x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1\" x=\"1\")", false},
        {"line(band=header x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1\" border=\"1\")", false},
        {"line(band=header x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1\" brush.color=\"1\")", false},
        {"line(band=header x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1\" pen.width)", false},
        {"rectangle(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\")", true},
        {"rectangle(band=header x=\"1\" y=\"1\" height=\"1\")", false},
        {"rectangle(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" ellipsewidth=\"2\")", false},
        {"rectangle(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" attributes=\"x\")", false},
        {"rectangle(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" font.face=\"Arial\")", false},
        {"roundrectangle(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" ellipsewidth=\"2\")", true},
        {"roundrectangle(x=\"1\" y=\"1\" height=\"1\" width=\"1\")", false},  // no band
    };
    for (const Case& c : cases) {
        Compiled report(ObjectsReport(c.element));
        EXPECT_EQ(report.ok(), c.ok) << c.element << " " << report.Error();
    }
}

// The position is the smaller coordinate on each axis, and the size counts both end points. For
// the first line x is 20 and the width 100 - 20 + 1 = 81; y is 10 and the height 50 - 10 + 1 = 41.
TEST(LineGeometry, FromTheTwoEndPoints) {
    Compiled report(ObjectsReport("line(band=header x1=\"100\" y1=\"50\" x2=\"20\" y2=\"10\")\n"
                                  "line(band=header x1=\"5\" y1=\"7\" x2=\"60\" y2=\"7\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXLineGob line(report.instance, NthGob(report.instance->headerBands, 0));
    EXPECT_EQ(line.GetX(), 20);
    EXPECT_EQ(line.GetY(), 10);
    EXPECT_EQ(line.GetWidth(), 81);
    EXPECT_EQ(line.GetHeight(), 41);
    EXPECT_EQ(line.GetAutoWidth(report.instance, nullptr, 0), 81);
    // A line asks for no automatic height, although its own height is 41; the automatic width is
    // its full width.
    EXPECT_EQ(line.GetAutoHeight(report.instance, nullptr, 0), 0);
    EXPECT_EQ(line.GetPixelX(), 20);
    EXPECT_EQ(line.GetPixelWidth(), 81);
    int32_t bounds[4] = {};
    line.GetBounds(report.instance, bounds);
    EXPECT_EQ(bounds[0], 20);
    EXPECT_EQ(bounds[1], 10);
    EXPECT_EQ(bounds[2], 100);
    EXPECT_EQ(bounds[3], 40);
    EXPECT_EQ(line.GetBorder(), 0);
    EXPECT_EQ(line.GetRecordSize(), 80u);
    // Both points have y = 7, so the height is 7 - 7 + 1 = 1 and not 0. The width is 60 - 5 + 1 =
    // 56.
    LXLineGob flat(report.instance, NthGob(report.instance->headerBands, 1));
    EXPECT_EQ(flat.GetHeight(), 1);
    EXPECT_EQ(flat.GetWidth(), 56);
    // The report is as wide as the larger x, without a border frame.
    EXPECT_EQ(report.instance->reportWidth, 100);
}

TEST(LineDescribeModify, Tables) {
    Compiled report(ObjectsReport(kFullLine));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXLineGob line(report.instance, report.instance->headerBands->firstGob);
    ObjectRequest request(report.instance);
    // The answer "!" means that a line has no such attribute. Names are matched without regard to
    // case, as Y2 shows.
    struct Answer {
        const char16_t* attribute;
        const char* answer;
    } answers[] = {
        {u"type", "line"},        {u"x1", "100"},         {u"Y2", "10"},           {u"pen.width", "3"},
        {u"pen.color", "65280"},  {u"background.mode", "1"}, {u"name", "rule"},    {u"band", "header"},
        {u"slideup", "directlyabove"}, {u"slideleft", "yes"}, {u"moveable", "1"}, {u"hidesnaked", "1"},
        {u"border", "!"},         {u"x", "!"},            {u"brush.color", "!"},   {u"font.face", "!"},
        {u"html.link", "!"},      {u"color", "!"},
    };
    for (const Answer& a : answers) EXPECT_EQ(request.Describe(&line, a.attribute), a.answer) << text16::ToUtf8(a.attribute);
    // The object's own names come first in alphabetical order, followed by the background and pen
    // groups. As with the report object, hidesnaked is answered when asked for but not listed.
    EXPECT_EQ(request.Describe(&line, u"attributes"),
              "attributes\tband\tmoveable\tname\tpointer\tresizeable\tslideleft\tslideup\ttag\ttype\tvisible\tx1\tx2\t"
              "y1\ty2\tbackground.color\tbackground.mode\tpen.color\tpen.style\tpen.width");

    // The rows run in order on the same line, so each one starts from what the rows before it
    // left. A result of 0 means the change was made and 1 that it was refused. The refused
    // moveable=x therefore still shows the 0 of the row above it.
    struct Change {
        const char16_t* attribute;
        const char16_t* value;
        int result;
        const char* after;  // Describe afterwards, or null
    } changes[] = {
        {u"x2", u"\"900\"", 0, "900"},
        {u"y1", u"\"4\"", 0, "4"},
        {u"pen.style", u"\"1\"", 0, "1"},
        {u"background.color", u"\"7\"", 0, "7"},
        {u"moveable", u"0", 0, "0"},
        {u"moveable", u"x", 1, "0"},
        {u"slideup", u"no", 0, "no"},
        {u"tag", u"\"new\"", 0, "new"},
        {u"name", u"\"x\"", 1, "rule"},
        {u"band", u"detail", 1, "header"},
        {u"type", u"\"x\"", 1, "line"},
        {u"border", u"\"1\"", 1, "!"},
        {u"x", u"\"1\"", 1, "!"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(text16::ToUtf8(c.attribute));
        EXPECT_EQ(request.Modify(&line, c.attribute, c.value), c.result);
        EXPECT_EQ(request.Describe(&line, c.attribute), c.after);
    }
    // x2 moved beyond the report's right edge: the report widens to it.
    EXPECT_EQ(report.instance->reportWidth, 900);
    // The points are now x1 = 100 and x2 = 900, so the width is 900 - 100 + 1 = 801. The end that
    // was on the right is now on the left, without the points being swapped in the record.
    EXPECT_EQ(line.GetWidth(), 801);
    // The changes above include pen.style, after which the pen must count as changed.
    EXPECT_NE(line.record()->pen.changed, 0);
}

TEST(RectDescribeModify, Tables) {
    // Both shapes go into one header band, the rectangle first, so NthGob finds them at 0 and 1.
    Compiled report(ObjectsReport((std::string(kFullRect) + "\n" + kFullRoundRect).c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXRectGob rect(report.instance, NthGob(report.instance->headerBands, 0));
    LXRoundRectGob round(report.instance, NthGob(report.instance->headerBands, 1));
    EXPECT_EQ(rect.GetRecordSize(), 96u);
    EXPECT_EQ(round.GetRecordSize(), 104u);
    ObjectRequest request(report.instance);
    EXPECT_EQ(request.Describe(&rect, u"type"), "rectangle");
    EXPECT_EQ(request.Describe(&round, u"type"), "roundrectangle");
    // The rectangle answers "!" and, further down, refuses the change: the ellipse sizes must not
    // leak into it from the shape that shares its other attributes.
    EXPECT_EQ(request.Describe(&rect, u"ellipsewidth"), "!");
    EXPECT_EQ(request.Describe(&round, u"ellipsewidth"), "9");
    EXPECT_EQ(request.Describe(&round, u"ellipseheight"), "8");
    EXPECT_EQ(request.Describe(&rect, u"brush.hatch"), "6");
    EXPECT_EQ(request.Describe(&rect, u"visible"), "if(1=1,1,0)");
    EXPECT_EQ(request.Describe(&rect, u"border"), "!");
    EXPECT_EQ(request.Describe(&rect, u"width"), "40");
    EXPECT_EQ(request.Describe(&rect, u"attributes"),
              "attributes\tband\theight\tmoveable\tname\tpointer\tresizeable\tslideleft\tslideup\ttag\ttype\tvisible\t"
              "width\tx\ty\tbackground.color\tbackground.mode\tbrush.color\tbrush.hatch\tpen.color\tpen.style\t"
              "pen.width");
    EXPECT_NE(request.Describe(&round, u"attributes").find("ellipseheight\tellipsewidth"), std::string::npos);

    EXPECT_EQ(request.Modify(&round, u"ellipsewidth", u"\"12\""), 0);
    EXPECT_EQ(request.Describe(&round, u"ellipsewidth"), "12");
    EXPECT_EQ(request.Modify(&rect, u"ellipsewidth", u"\"12\""), 1);
    EXPECT_EQ(request.Modify(&rect, u"brush.color", u"\"65535\""), 0);
    EXPECT_EQ(request.Describe(&rect, u"brush.color"), "65535");
    EXPECT_NE(rect.record()->brush.changed, 0);
    // An empty value is refused, and the colour set just before has to survive the attempt.
    EXPECT_EQ(request.Modify(&rect, u"brush.color", u""), 1);
    EXPECT_EQ(request.Describe(&rect, u"brush.color"), "65535");
    EXPECT_EQ(request.Modify(&rect, u"border", u"\"1\""), 1);
    EXPECT_EQ(request.Modify(&rect, u"y", u"\"9\""), 0);
    // Read through the gob instead of Describe, to show that the geometry follows the new value as
    // well as the text.
    EXPECT_EQ(rect.GetY(), 9);
    // x beyond the right edge widens the report to x + width, no frame.
    EXPECT_EQ(request.Modify(&rect, u"x", u"\"500\""), 0);
    // 500 + 40 = 540. The next change sets the width to 100 and moves the edge to 500 + 100 = 600,
    // so a change of either value must widen the report.
    EXPECT_EQ(report.instance->reportWidth, 540);
    EXPECT_EQ(request.Modify(&rect, u"width", u"\"100\""), 0);
    EXPECT_EQ(report.instance->reportWidth, 600);
    // After InvalidateGeometry the pen and brush are made again.
    rect.record()->pen.changed = 0;
    // The flag was cleared by hand just before, so a value other than 0 afterwards can only come
    // from this call.
    rect.InvalidateGeometry();
    EXPECT_NE(rect.record()->pen.changed, 0);
    // Marking the pen is not enough: its width has to be evaluated again too.
    EXPECT_NE(rect.record()->pen.width->reevaluate, 0);
}

}  // namespace
