// The button element: parse, the action and built-in picture table,
// Describe, Modify and the written syntax as a fixed point.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "objects/button.h"
#include "objects/gob_factory.h"
#include "objects_fixture.h"
#include "platform/shr/text16.h"

namespace {

// Two tests share this element: the fixed point test looks for its values in the written text, and
// the Describe and Modify test expects them as answers. A value changed here has to be changed in
// both. The values of defaultpicture, suppresseventprocessing and enabled are the opposite of what
// a bare button writes, so a writer that ignored them would be noticed.
const char* const kFullButton =
    "button(band=header name=go pointer=\"HyperLink!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 "
    "hidesnaked=1 slideleft=yes slideup=allabove font.face=\"Arial\" font.height=\"-8\" font.weight=\"700\" "
    "background.mode=\"2\" background.color=\"12632256\" filename=\"go.bmp\" action=\"4\" vtextalign=\"1\" "
    "htextalign=\"2\" x=\"10\" y=\"2\" height=\"20\" width=\"60\" color=\"255\" text=\"&Next\" "
    "transparentcolor=\"16777215\" rotation=\"90\" page=\"2\" border=\"6\" defaultpicture=yes "
    "suppresseventprocessing=yes enabled=no accessibledescription=\"next page\" accessiblename=\"Next\" "
    "accessiblerole=43)";


// Covers codes 0 to 20 one by one, then 21, -1 and the largest int32_t, which all fall back to no
// action. Codes 1 and 2 are two different actions that share the name Retrieve and picture 200, so
// from code 2 on the picture is the code plus 198, as in 20 giving 218.
TEST(ButtonAction, NamesAndBuiltInPictures) {
    // The web name is listed apart from the enumerator because the two can differ: Print answers
    // Print2, Rulers answers Ruler, and QueryMode answers QueryModeOn. Picture 0 goes with the
    // none action.
    struct Case {
        int32_t code;
        ButtonAction action;
        const char* web;
        int picture;
    } cases[] = {
        {0, buttonActionNone, "none", 0},          {1, buttonActionRetrieve, "Retrieve", 200},
        {2, buttonActionRetrieveNoArgs, "Retrieve", 200}, {3, buttonActionCancel, "Cancel", 201},
        {4, buttonActionPageNext, "PageNext", 202}, {5, buttonActionPagePrior, "PagePrior", 203},
        {6, buttonActionPageFirst, "PageFirst", 204}, {7, buttonActionPageLast, "PageLast", 205},
        {8, buttonActionSort, "Sort", 206},         {9, buttonActionFilter, "Filter", 207},
        {10, buttonActionDeleteRow, "DeleteRow", 208}, {11, buttonActionAppendRow, "AppendRow", 209},
        {12, buttonActionInsertRow, "InsertRow", 210}, {13, buttonActionUpdate, "Update", 211},
        {14, buttonActionSaveRowsAs, "SaveRowsAs", 212}, {15, buttonActionPrint, "Print2", 213},
        {16, buttonActionPreview, "Preview", 214},  {17, buttonActionRulers, "Ruler", 215},
        {18, buttonActionQueryMode, "QueryModeOn", 216}, {19, buttonActionQuerySort, "QuerySortOn", 217},
        {20, buttonActionQueryClear, "QueryClear", 218}, {21, buttonActionNone, "none", 0},
        {-1, buttonActionNone, "none", 0},         {2147483647, buttonActionNone, "none", 0},
    };
    for (const Case& c : cases) {
        // Three checks share each row, so the trace adds the action code to a failure message.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ButtonActionOfCode(c.code), c.action);
        EXPECT_EQ(text16::ToUtf8(ButtonActionWebName(c.code)), c.web);
        EXPECT_EQ(ButtonDefaultPicture(c.code), c.picture);
    }
    // The record's action value, evaluated for the row.
    Compiled report(ObjectsReport(
        "button(band=header action=\"if(1=1, 21, 3)\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
        "button(band=header action=\"11\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    // NthGob counts from 0 in the order the elements were written. The cast is unchecked and holds
    // because both elements in this header are buttons.
    auto* first = static_cast<ButtonDefinition*>(NthGob(report.instance->headerBands, 0));
    auto* second = static_cast<ButtonDefinition*>(NthGob(report.instance->headerBands, 1));
    // The condition 1=1 is true, so the expression yields 21, which lies just past the last code
    // and means no action. Taking the other branch would give 3, which is Cancel.
    EXPECT_EQ(ButtonActionOf(report.instance, first), buttonActionNone);
    EXPECT_EQ(ButtonActionOf(report.instance, second), buttonActionAppendRow);
}

TEST(ButtonSyntax, FixedPointWithEveryAttribute) {
    // This is the text after one pass through compiler and writer. The checks below search it for
    // parts because the writer uses its own spacing and attribute order.
    std::string first = WriteFirstHeaderObject(kFullButton);
    // Parts with a trailing space also check where an unquoted value ends: accessiblerole=43
    // followed by a space cannot match a longer number.
    for (const char* part :
         {"name=go", "pointer=\"HyperLink!\"", "moveable=1", "hidesnaked=1", "slideup=allabove", "band=header",
          "font.face=\"Arial\"", "font.weight=\"700\"", "background.color=\"12632256\"", "filename=\"go.bmp\"",
          "action=\"4\"", "vtextalign=\"1\"", "htextalign=\"2\"", "x=\"10\"", "width=\"60\"", "color=\"255\"",
          "text=\"&Next\"", "transparentcolor=\"16777215\"", "rotation=\"90\"", "page=\"2\"", "border=\"6\"",
          " defaultpicture=yes ", "suppresseventprocessing=yes ", "enabled=no ",
          "accessibledescription=\"next page\"", "accessiblename=\"Next\"", "accessiblerole=43 "}) {
        EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
    }
    // The comparison is with the first written text, not with the source element. Once the writer
    // has settled the layout, another compile and write must change nothing.
    EXPECT_EQ(WriteFirstHeaderObject(first), first);
    // A button without enabled= is enabled and says so.
    EXPECT_EQ(WriteFirstHeaderObject("button(band=header x=\"1\" y=\"2\" height=\"3\" width=\"4\")"),
              "button(band=header x=\"1\" y=\"2\" height=\"3\" width=\"4\"  defaultpicture=no "
              "suppresseventprocessing=no enabled=yes )\r\n");
}

// The first row is the smallest accepted button, and each refused row departs from it in one way:
// a missing width, an attribute a button does not take, or a value of the wrong kind. The last row
// shows that border is accepted even though Describe does not answer it.
TEST(ButtonParse, ElementTable) {
    struct Case {
        const char* element;
        bool ok;
    } cases[] = {
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\")", true},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\")", false},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" type=button)", false},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" attributes=\"x\")", false},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" enabled=maybe)", false},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" accessiblerole=x)", false},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" html.link=\"x\")", false},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" pen.width=\"1\")", false},
        {"button(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" border=\"2\" defaultpicture=no)", true},
    };
    for (const Case& c : cases) {
        // Each element gets a report of its own, so a refusal cannot affect the next row.
        Compiled report(ObjectsReport(c.element));
        EXPECT_EQ(report.ok(), c.ok) << c.element << " " << report.Error();
    }
}

// The steps build on each other in one report: the answers come from the compiled element, the
// changes then alter it, and the final write must show the altered values. Moving the change table
// up would break the answer table.
TEST(ButtonDescribeModify, Tables) {
    Compiled report(ObjectsReport(kFullButton));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXButtonGob button(report.instance, report.instance->headerBands->firstGob);
    EXPECT_EQ(button.GetRecordSize(), 128u);
    // The element says border=6, yet the object reports 0. The value is kept for writing only as
    // far as these tests show, which is why Describe answers it with an exclamation mark below.
    EXPECT_EQ(button.GetBorder(), 0);
    EXPECT_EQ(button.GetAutoHeight(report.instance, nullptr, 0), 0);
    ObjectRequest request(report.instance);
    struct Answer {
        const char16_t* attribute;
        const char* answer;
    } answers[] = {
        {u"type", "button"},          {u"action", "4"},           {u"defaultpicture", "1"},
        {u"enabled", "0"},            {u"suppresseventprocessing", "1"}, {u"filename", "go.bmp"},
        {u"text", "&Next"},           {u"transparentcolor", "16777215"}, {u"rotation", "90"},
        {u"page", "2"},               {u"htextalign", "2"},       {u"vtextalign", "1"},
        {u"accessiblerole", "43"},    {u"accessiblename", "Next"}, {u"moveable", "1"},
        {u"hidesnaked", "1"},         {u"slideleft", "yes"},      {u"font.weight", "700"},
        {u"background.mode", "2"},    {u"color", "255"},          {u"border", "!"},
        {u"html.link", "!"},          {u"pen.width", "!"},        {u"nosuch", "!"},
    };
    for (const Answer& a : answers) {
        EXPECT_EQ(request.Describe(&button, a.attribute), a.answer) << text16::ToUtf8(a.attribute);
    }
    std::string names = request.Describe(&button, u"attributes");
    // The list and the answers are not the same set: hidesnaked is answered with 1 above but is
    // not listed, while border is the reverse.
    EXPECT_EQ(names.find("hidesnaked"), std::string::npos);
    EXPECT_NE(names.find("\tborder\t"), std::string::npos);  // listed though not answered
    // Pins the order at the end of the list: the button's own names run up to y, and the
    // background and font groups follow.
    EXPECT_NE(names.find("visible\tvtextalign\twidth\tx\ty\tbackground.color\tbackground.mode\tfont."),
              std::string::npos);

    // A result of 0 means the change was accepted and 1 that it was refused. After a refusal the
    // attribute must still answer its old value, as with suppresseventprocessing, which stays 1. A
    // null answer skips the Describe check.
    struct Change {
        const char16_t* attribute;
        const char16_t* value;
        int result;
        const char* after;
        bool picture;  // the loaded picture is released
    } changes[] = {
        {u"action", u"\"13\"", 0, "13", false},
        {u"enabled", u"yes", 0, "1", false},
        {u"defaultpicture", u"\"no\"", 0, "0", false},
        {u"suppresseventprocessing", u"maybe", 1, "1", false},
        {u"filename", u"\"stop.png\"", 0, "stop.png", true},
        {u"rotation", u"\"0\"", 0, "0", true},
        {u"page", u"\"1\"", 0, "1", true},
        {u"transparentcolor", u"\"0\"", 0, "0", true},
        {u"color", u"\"65280\"", 0, "65280", true},
        {u"height", u"\"24\"", 0, "24", true},
        {u"text", u"\"Go\"", 0, "Go", false},
        {u"htextalign", u"\"0\"", 0, "0", false},
        {u"accessiblerole", u"7", 0, "7", false},
        {u"moveable", u"0", 0, "0", false},
        {u"font.height", u"\"-12\"", 0, "-12", false},
        {u"border", u"\"1\"", 1, "!", false},
        {u"name", u"\"x\"", 1, "go", false},
        {u"band", u"detail", 1, "header", false},
        {u"type", u"\"x\"", 1, "button", false},
        {u"attributes", u"\"x\"", 1, nullptr, false},
    };
    auto* r = static_cast<ButtonDefinition*>(button.definition);
    // Stands for a loaded picture. Only whether the pointer is cleared matters, so any address
    // other than null will do.
    int marker = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(text16::ToUtf8(c.attribute));
        // Set again for every row, because an earlier row may have cleared it.
        r->cachedPicture = &marker;
        EXPECT_EQ(request.Modify(&button, c.attribute, c.value), c.result);
        if (c.after != nullptr) {
            EXPECT_EQ(request.Describe(&button, c.attribute), c.after);
        }
        // Cleared exactly for the rows marked so: file name, rotation, page, transparent color,
        // color and height. Text, alignment and refused changes must leave the picture in place.
        EXPECT_EQ(r->cachedPicture == nullptr, c.picture);
    }
    // width releases the picture and leaves the report width; x widens it.
    int32_t before = report.instance->reportWidth;
    r->cachedPicture = &marker;
    // With x still 10 the right edge moves to 910, but a width change alone does not touch the
    // report width. It also leaves the pointer null, so the record does not keep the address of
    // the local marker.
    EXPECT_EQ(request.Modify(&button, u"width", u"\"900\""), 0);
    EXPECT_EQ(r->cachedPicture, nullptr);
    EXPECT_EQ(report.instance->reportWidth, before);
    EXPECT_EQ(request.Modify(&button, u"x", u"\"20\""), 0);
    // The new x of 20 plus the width of 900 gives 920. The check is a lower bound, so a report
    // that is already wider also passes.
    EXPECT_GE(report.instance->reportWidth, 920);
    // The changed button writes what it now holds, and compiles back to it.
    std::string written = request.Write(&button);
    EXPECT_NE(written.find("action=\"13\""), std::string::npos);
    EXPECT_NE(written.find("enabled=yes "), std::string::npos);
    // The element is compiled in a fresh report, so the text alone must carry every change made
    // above.
    EXPECT_EQ(WriteFirstHeaderObject(written), written);
}

}  // namespace
