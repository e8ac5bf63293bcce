// The Describe and Modify interpreters through their entries: objects by
// name and "#n", the report's own word, "evaluate" requests over the rows,
// blank-separated requests, "!" after a failing request, "?" for a value
// that is not set, and Modify errors with their position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/aggregate_report.h"
#include "definition/describe_entry.h"
#include "objects/gob.h"
#include "platform/shr/pool.h"
#include "request_text.h"

namespace {

const std::u16string kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=number name=x dbname=\"t.x\")\n"
    u" column=(type=char(10) name=s dbname=\"t.s\")\n"
    u" column=(type=char(5) name=g dbname=\"t.g\"))\n"
    u"group(level=1 header.height=10 trailer.height=10 by=(\"g\"))\n"
    u"text(band=detail name=t1 text=\"a\" x=\"1\" y=\"2\" height=\"10\" width=\"20\")\n"
    u"compute(band=detail name=c1 expression=\"x * 2\" x=\"30\" y=\"2\" height=\"10\" width=\"20\")\n"
    u"column(band=detail id=2 name=xcol x=\"5\" y=\"2\" height=\"10\" width=\"20\")\n";

const std::vector<InlineRowsReport::Row> kRows = {
    {u"1", u"1", u"b", u"A"},
    {u"2", nullptr, u"B", u"A"},
    {u"3", u"3", u"a", u"A"},
    {u"4", u"7", nullptr, u"B"},
};

TEST(Describe, RequestsAndTheirAnswers) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    struct Case {
        const char16_t* request;
        const char* answer;
    } cases[] = {
        {u"", ""},
        {u"evaluate(\"1+1\",0)", "2"},  // row 0 counts as row 1
        {u"EVALUATE('1+1', 1)", "2"},
        {u"evaluate('x', 3)", "3"},
        {u"evaluate('x', 99)", "7"},  // beyond the last row: the last row
        {u"evaluate('s', 1)", "b"},
        {u"evaluate('s + \"!\"', 1)", "b!"},
        {u"evaluate('x', 2)", "!"},  // a null value answers nothing
        {u"evaluate('sum(x for all)', 0)", "11"},
        {u"evaluate('sum(x for group 1)', 4)", "7"},
        {u"evaluate('count(s for group 1)', 1)", "3"},
        {u"evaluate('c1 + 1', 4)", "15"},  // a computed field
        {u"evaluate('1+1' 0)", "!"},      // no comma
        {u"evaluate('1+1',)", "!"},       // no row
        {u"evaluate('nosuch(', 1)", "!"}, // does not compile
        {u"evaluate", "!"},
        {u"t1.text", "a"},
        {u"T1.X", "1"},
        {u"t1.tag", "?"},  // a value that is not set
        {u"t1.nosuch", "!"},
        {u"nosuch.x", "!"},
        {u"t1.text t1.x c1.expression", "a\n1\nx * 2"},
        {u"lorvantine.processing nosuch.x t1.text", "0!"},
        {u"nosuch.x t1.text", "!"},
        {u"xcol.x", "5"},
        {u"#2.x", "5"},
        {u"#0.x", "!"},
        {u"#5.x", "!"},
        {u"#2", "!"},
        {u"lorvantine.units evaluate('2*3',1)", "1\n6"},
        {u"words", "!"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(r.instance, c.request), c.answer) << text16::ToUtf8(c.request);
}

// "attributes" lists only names the object answers: the rich-text names of
// columns and computes outside that style, the inkedit names outside that
// edit style and row_in_detail outside the n-up layout are not offered.
TEST(Describe, EveryListedAttributeIsAnswered) {
    const std::u16string objects =
        u"column(band=detail id=3 name=scol x=\"5\" y=\"2\" height=\"10\" width=\"20\" edit.limit=5)\n"
        u"column(band=detail id=4 name=ink x=\"5\" y=\"2\" height=\"10\" width=\"20\" inkedit.limit=5)\n"
        u"line(band=detail name=l1 x1=\"1\" y1=\"1\" x2=\"9\" y2=\"1\")\n"
        u"rectangle(band=detail name=r1 x=\"1\" y=\"2\" height=\"10\" width=\"20\")\n"
        u"button(band=detail name=b1 text=\"b\" x=\"1\" y=\"2\" height=\"10\" width=\"20\")\n";
    const struct {
        std::u16string source;
        std::vector<const char16_t*> names;
        const char* notListed;  // a name that must not be offered ("" for none)
    } cases[] = {
        {kSource + objects, {u"t1", u"c1", u"xcol", u"scol", u"l1", u"r1", u"b1", u"#2", u"s"}, "lineremove"},
        {kSource + objects, {u"scol"}, "inkedit.format"},
        {kSource + objects, {u"xcol"}, "row_in_detail"},
        {kSource + objects, {u"ink"}, ""},
    };
    for (const auto& c : cases) {
        InlineRowsReport r(c.source, kRows);
        ASSERT_NE(r.instance, nullptr);
        for (const char16_t* object : c.names) {
            SCOPED_TRACE(text16::ToUtf8(object));
            std::string listed = Describe(r.instance, (std::u16string(object) + u".attributes").c_str());
            ASSERT_GT(listed.size(), 20u) << listed;
            size_t at = 0;
            while (at < listed.size()) {
                size_t tab = listed.find('\t', at);
                if (tab == std::string::npos) tab = listed.size();
                std::string name = listed.substr(at, tab - at);
                at = tab + 1;
                std::u16string request = std::u16string(object) + u"." + text16::FromUtf8(name);
                EXPECT_EQ(Describe(r.instance, request.c_str()).find('!'), std::string::npos) << name;
            }
            if (*c.notListed != 0) {
                EXPECT_EQ(("\t" + listed + "\t").find(std::string("\t") + c.notListed + "\t"), std::string::npos);
            }
        }
    }
}

TEST(Describe, NullInstanceAnswersNull) { EXPECT_EQ(DescribeInstance(nullptr, u"t1.x"), nullptr); }

TEST(Describe, FoundObjectAndColumnAreHandedBack) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    int status = -1;
    GobDefinition* object = nullptr;
    int16_t column = 0;
    char16_t* answer = DescribeInstanceEx(r.instance, u"xcol.x", &status, &object, &column);
    ASSERT_NE(answer, nullptr);
    shPoolFree(r.instance->pool, answer);
    EXPECT_EQ(status, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::u16string(object->name), u"xcol");
    EXPECT_EQ(column, 2);
    answer = DescribeInstanceEx(r.instance, u"nosuch.x", &status, &object, &column);
    shPoolFree(r.instance->pool, answer);
    EXPECT_EQ(status, 1);
}

TEST(Modify, ChangesAndErrors) {
    struct Case {
        const char16_t* request;
        const char* error;  // "" for success
        const char16_t* check;
        const char* answer;  // Describe of check afterwards
    } cases[] = {
        {u"t1.text='z'", "", u"t1.text", "z"},
        {u"t1.x=12 t1.y=4", "", u"t1.x t1.y", "12\n4"},
        {u"T1.X = 13", "", u"t1.x", "13"},
        // A bad value: its message with the position where reading stopped;
        // the attribute keeps its value.
        {u"t1.x='nosuch(1'", "Line 1  Column 6: incorrect syntax.", u"t1.x", "1"},
        {u"t1.x", "Line 1  Column 5: incorrect syntax.", u"t1.x", "1"},
        // An unknown object changes nothing; earlier requests stay.
        {u"nosuch.x=3", "Line 1  Column 1: incorrect syntax.", u"t1.x", "1"},
        {u"t1.x=12 nosuch.x=3", "Line 1  Column 9: incorrect syntax.", u"t1.x", "12"},
        {u"t1.x=12\nnosuch.x=3", "Line 2  Column 1: incorrect syntax.", u"t1.x", "12"},
        {u"#9.x=3", "Line 1  Column 3: incorrect syntax.", u"t1.x", "1"},
        // An element without its required attributes is not created.
        {u"create text(band=detail)", "Line 1  Column 24: incorrect syntax.", u"t1.x", "1"},
        // Every named object; the objects that refuse are passed over.
        {u"*.tag='k'", "", u"t1.tag c1.tag", "k\nk"},
        {u"c1.expression='x + 1'", "", u"evaluate('c1', 4)", "8"},
    };
    for (const Case& c : cases) {
        InlineRowsReport r(kSource, kRows);
        ASSERT_NE(r.instance, nullptr);
        EXPECT_EQ(Modify(r.instance, c.request), c.error) << text16::ToUtf8(c.request);
        EXPECT_EQ(Describe(r.instance, c.check), c.answer) << text16::ToUtf8(c.request);
        EXPECT_FALSE(r.instance->Flag2(lxFlag2ModifyRunning));
    }
}

// A refused request of the report or one of its settings elements points
// at what was refused: the value read, else the part of the name (the
// attribute of an element that exists, the element's name when it does not).
TEST(Modify, RefusalsInsideSettingsElementsPointAtTheirPlace) {
    const std::u16string source = kSource + u"htmlgen(pageSize=\"10\")\n";
    const struct {
        const char16_t* request;
        const char* error;
    } cases[] = {
        {u"lorvantine.htmlgen.nosuch=1", "Line 1  Column 20: incorrect syntax."},
        {u"lorvantine.htmlgen.pagesize=abc", "Line 1  Column 29: incorrect syntax."},
        {u"t1.x=5 lorvantine.htmlgen.nosuch=1", "Line 1  Column 27: incorrect syntax."},
        {u"t1.x=5\n  lorvantine.htmlgen.nosuch=1", "Line 2  Column 22: incorrect syntax."},
        {u"lorvantine.nosuch=1", "Line 1  Column 12: incorrect syntax."},
        {u"lorvantine.tree.nosuch=1", "Line 1  Column 12: incorrect syntax."},  // no such element
        {u"lorvantine.htmlgen.pagesize=5 lorvantine.color=x", "Line 1  Column 48: incorrect syntax."},
        {u"nosuch.x=1", "Line 1  Column 1: incorrect syntax."},
    };
    for (const auto& c : cases) {
        InlineRowsReport r(source, kRows);
        ASSERT_NE(r.instance, nullptr);
        EXPECT_EQ(Modify(r.instance, c.request), c.error) << text16::ToUtf8(c.request);
    }
}

TEST(Modify, AggregatesOfAChangedExpressionAreComputed) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(Modify(r.instance, u"c1.expression='sum(x for group 1)'"), "");
    EXPECT_EQ(Describe(r.instance, u"evaluate('c1', 1) evaluate('c1', 4)"), "4\n7");
}

}  // namespace
