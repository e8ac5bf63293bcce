// The compute element: formats by result type, field numbers, Describe and
// Modify particulars, the written syntax and the content measures.
#include <gtest/gtest.h>

#include <string>

#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "objects/compute.h"
#include "objects_fixture.h"
#include "platform/win/gdi_config.h"

namespace {

// Compiles reports holding compute elements and checks their result types, field numbers, name
// references, Describe and Modify answers, written syntax and measured size. Compute supplies the
// band and geometry, so a test gives only the attributes it is about. ObjectsReport places the
// objects after the table, while ObjectsFirst places them before it, so that column names resolve
// only at the end of the compile; the reference and cycle tests run in both orders. Describe and
// Modify need an LXComputeGob around the definition and an ObjectRequest made on the same
// instance.
std::string Compute(const char* attributes) {
    return std::string("compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" ") + attributes + ")";
}

// Apart from the empty row and the bare word, each refused row has a valid expression, so the
// refusal comes from the one attribute added to it.
TEST(ComputeParse, ElementTable) {
    struct Case {
        const char* attributes;
        bool ok;
    } cases[] = {
        {"expression=\"salary * 2\"", true},
        {"", false},  // no expression
        {"expression=\"1\" coltype=number", false},
        {"expression=\"1\" type=x", false},
        {"expression=\"1\" crosstab.repeat=maybe", false},
        {"expression=\"1\" html.linkargs=5", false},
        {"expression=\"1\" moveable=x", false},
        {"expression", false},
    };
    for (const Case& c : cases) {
        Compiled report(ObjectsReport(Compute(c.attributes).c_str()));
        EXPECT_EQ(report.ok(), c.ok) << c.attributes << " " << report.Error();
    }
    // Written out by hand because Compute always supplies a width.
    Compiled noWidth(ObjectsReport("compute(band=detail x=\"1\" y=\"1\" height=\"1\" expression=\"1\")"));
    EXPECT_FALSE(noWidth.ok());
}

// No format is given, so the default one follows the type of the expression. When the branches of
// an if differ, the wider type wins: date(hired) and hired together give datetime, type 3, while
// two dates stay type 4.
TEST(ComputeParse, DefaultFormatByResultType) {
    struct Case {
        const char* expression;
        const char* format;
        // The type code kept on the format. As the rows and the checks below show, 1 is a string,
        // 2 a number, 3 a datetime, 4 a date, 5 a time and 10 a decimal.
        int type;
    } cases[] = {
        {"id + 1", "[general]", 2},
        {"hired", "[shortdate] [time]", 3},
        {"start", "[time]", 5},
        {"name", "[general]", 1},
        // A date without a time is typed date, with the general format.
        {"date(hired)", "[general]", 4},
        {"date('2020-01-02')", "[general]", 4},
        {"2020-01-02", "[general]", 4},
        {"relativedate(date(hired), 3)", "[general]", 4},
        {"if(id > 0, date(hired), date('2020-01-02'))", "[general]", 4},
        {"if(id > 0, date(hired), hired)", "[shortdate] [time]", 3},
        {"datetime(date(hired))", "[shortdate] [time]", 3},
    };
    for (const Case& c : cases) {
        std::string attributes = std::string("expression=\"") + c.expression + "\"";
        Compiled report(ObjectsReport(Compute(attributes.c_str()).c_str()));
        ASSERT_TRUE(report.ok()) << c.expression << " " << report.Error();
        auto* r = static_cast<ComputeDefinition*>(report.instance->detailBand->firstGob);
        EXPECT_EQ(text16::ToUtf8(r->format->text), c.format) << c.expression;
        EXPECT_EQ(r->format->dataType, c.type) << c.expression;
        // A date and a number share the format [general], so the format text cannot tell them
        // apart. For dates and datetimes the type is therefore asked for through Describe as well.
        if (c.type == 3 || c.type == 4) {
            LXComputeGob gob(report.instance, r);
            ObjectRequest request(report.instance);
            EXPECT_EQ(request.Describe(&gob, u"coltype"), c.type == 4 ? "date" : "datetime") << c.expression;
        }
    }
    Compiled given(ObjectsReport(Compute("expression=\"salary\" format=\"#,##0.00\"").c_str()));
    ASSERT_TRUE(given.ok()) << given.Error();
    auto* r = static_cast<ComputeDefinition*>(given.instance->detailBand->firstGob);
    // A format given in the source does not decide the type: it is still that of the expression,
    // here the decimal column salary.
    EXPECT_EQ(r->format->dataType, 10);  // decimal
}

// The first half checks the numbers handed out during a normal compile. The second half calls the
// element parser directly, since reaching the limit through a source would take about 31000
// elements.
TEST(ComputeParse, FieldNumbersCountFrom1001AndStopAt32000) {
    Compiled report(ObjectsReport((Compute("expression=\"1\"") + "\n" + Compute("expression=\"2\"")).c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(static_cast<ComputeDefinition*>(NthGob(report.instance->detailBand, 0))->fieldNumber, 1001);
    EXPECT_EQ(static_cast<ComputeDefinition*>(NthGob(report.instance->detailBand, 1))->fieldNumber, 1002);

    // Parse into a compiled report whose counter is near its end.
    report.instance->nextObjectNumber = 31999;
    ObjectRequest request(report.instance);
    SyntaxContext ctx{};
    ctx.pool = report.instance->pool;
    // The lexers live under this owner and go with it at the end of the test, so neither may be
    // used after the destroy call.
    ctx.owner = shPoolOwnerCreate(ctx.pool, "compute numbers");
    ctx.instance = report.instance;
    int16_t numbers[2] = {};
    for (int16_t& n : numbers) {
        // The parser is entered after the element word and its opening parenthesis, so the text
        // holds just the attributes. Each pass needs a new lexer because the last one has been
        // read to its end.
        ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, u"band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" "
                                                       u"expression=\"3\"");
        GobDefinition* made = nullptr;
        ASSERT_EQ(ParseComputeElement(&ctx, &made), 0);
        n = static_cast<ComputeDefinition*>(made)->fieldNumber;
    }
    // The number is the counter plus one: 31999 gives 32000. The next field would be 32001, which
    // is over the limit, and gets 0 in place of a number.
    EXPECT_EQ(numbers[0], 32000);
    EXPECT_EQ(numbers[1], 0);
    shPoolOwnerDestroy(ctx.pool, ctx.owner);
}

// Two different answers stand for no value: an exclamation mark when the attribute is not offered
// for a compute, and a question mark when it is known but was not set.
TEST(ComputeDescribe, Particulars) {
    Compiled report(ObjectsReport(Compute("name=flag expression=\"salary > 10\" accent=\"2\"").c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXComputeGob gob(report.instance, report.instance->detailBand->firstGob);
    ObjectRequest request(report.instance);
    EXPECT_EQ(request.Describe(&gob, u"coltype"), "char");  // a boolean result
    EXPECT_EQ(request.Describe(&gob, u"type"), "compute");
    EXPECT_EQ(request.Describe(&gob, u"name"), "flag");
    // The element said accent, but the value is asked for and answered under border.
    EXPECT_EQ(request.Describe(&gob, u"border"), "2");
    EXPECT_EQ(request.Describe(&gob, u"width.autosize"), "!");
    EXPECT_EQ(request.Describe(&gob, u"multiline"), "!");
    // crosstab.repeat is accepted in the source and written back, yet Describe does not offer it.
    // It is also left out of the attribute list below.
    EXPECT_EQ(request.Describe(&gob, u"crosstab.repeat"), "!");
    EXPECT_EQ(request.Describe(&gob, u"html.link"), "?");
    EXPECT_EQ(request.Describe(&gob, u"html.linkargs"), "?");
    std::string names = request.Describe(&gob, u"attributes");
    EXPECT_EQ(names.find("accent"), std::string::npos);
    EXPECT_EQ(names.find("crosstab.repeat"), std::string::npos);
    EXPECT_NE(names.find("expression"), std::string::npos);
    // The names come in alphabetical order. npos is the largest value, so a list without
    // background.color fails this check too.
    EXPECT_LT(names.find("background.color"), names.find("font.charset"));
}

// An aggregate registered with the report stands in the compute's tree as
// a reference to the report's list: coltype answers the aggregate's type.
TEST(ComputeDescribe, ColumnTypeOfAnAggregate) {
    // The type follows the argument, so a sum over id is a number and a sum over salary a decimal.
    // The last row puts a comparison around the aggregate, which makes the result boolean, and
    // that is answered as char.
    const struct {
        const char* expression;
        const char* type;
    } cases[] = {
        {"sum(id for all)", "number"},
        {"sum(salary for all)", "decimal"},
        {"max(hired for all)", "datetime"},
        {"first(name for all)", "char"},
        {"cumulativesum(id for all)", "number"},
        {"count(id for all) > 1", "char"},
    };
    for (const auto& c : cases) {
        Compiled report(ObjectsReport(Compute(("expression=\"" + std::string(c.expression) + "\"").c_str()).c_str()));
        ASSERT_TRUE(report.ok()) << report.Error();
        LXComputeGob gob(report.instance, report.instance->detailBand->firstGob);
        ObjectRequest request(report.instance);
        EXPECT_EQ(request.Describe(&gob, u"coltype"), c.type) << c.expression;
    }
}

// The steps build on each other: the expression becomes salary first, and the later format change
// picks up the type of that new expression. Modify returns 0 when it takes a value and 1 when it
// refuses.
TEST(ComputeModify, Particulars) {
    Compiled report(ObjectsReport(Compute("expression=\"id\"").c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXComputeGob gob(report.instance, report.instance->detailBand->firstGob);
    ObjectRequest request(report.instance);
    // The value is passed with its quotes, as it would stand in the source. Describe gives it back
    // without them.
    EXPECT_EQ(request.Modify(&gob, u"expression", u"\"salary\""), 0);
    EXPECT_EQ(request.Describe(&gob, u"expression"), "salary");
    // The format keeps its data type until the format itself changes.
    EXPECT_EQ(static_cast<ComputeDefinition*>(gob.definition)->format->dataType, 2);
    EXPECT_EQ(request.Modify(&gob, u"format", u"\"0.0\""), 0);
    // Setting the format makes its type be worked out again, now from salary, so it goes from 2 to
    // 10.
    EXPECT_EQ(static_cast<ComputeDefinition*>(gob.definition)->format->dataType, 10);
    EXPECT_EQ(request.Modify(&gob, u"width", u"\"5000\""), 0);
    // The report grows to hold the object: x is 1 and the width 5000, so the right edge is at
    // 5001.
    EXPECT_GE(report.instance->reportWidth, 5001);
    for (const char16_t* fixed : {u"name", u"band", u"type", u"coltype", u"crosstab.repeat", u"attributes",
                                  u"width.autosize", u"lineremove", u"multiline"}) {
        // Each of these is refused whatever the value. Some can be given in the source or read
        // through Describe, but none can be changed afterwards.
        EXPECT_EQ(request.Modify(&gob, fixed, u"yes"), 1) << text16::ToUtf8(fixed);
    }
    EXPECT_EQ(request.Modify(&gob, u"height.autosize", u"yes"), 0);
    EXPECT_EQ(request.Describe(&gob, u"height.autosize"), "yes");
    EXPECT_EQ(request.Modify(&gob, u"hidesnaked", u"1"), 0);
    EXPECT_EQ(request.Describe(&gob, u"hidesnaked"), "1");
}

TEST(ComputeSyntax, WriterAndFixedPoint) {
    Compiled report(ObjectsReport(
        (Compute("name=total expression=\"salary * 2\" alignment=\"1\" accessiblerole=0") + "\n" +
         Compute("expression=\"'a~\"b'\" accessiblerole=-2 html.link=\"p.html\" html.linkArgs=\"k=id\" "
                 "crosstab.repeat=yes font.face=\"Tahoma\" background.color=\"255\""))
            .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXComputeGob first(report.instance, NthGob(report.instance->detailBand, 0));
    ObjectRequest request(report.instance);
    // Shows what the writer adds and drops: the default format and crosstab.repeat=no are written
    // though the source gave neither, while accessiblerole=0 is left out. The attributes come in
    // the writer's own order, with a space before the closing parenthesis and a CR LF after it.
    EXPECT_EQ(request.Write(&first),
              "compute(name=total band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" format=\"[general]\" "
              "expression=\"salary * 2\" alignment=\"1\" crosstab.repeat=no )\r\n");
    std::u16string written = report.Syntax();
    Compiled again(written);
    ASSERT_TRUE(again.ok()) << again.Error() << "\n" << text16::ToUtf8(written);
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), text16::ToUtf8(written));
    std::string text = text16::ToUtf8(written);
    // The trailing space ends the value, so a longer number such as -20 would not match.
    EXPECT_NE(text.find("accessiblerole=-2 "), std::string::npos);
    EXPECT_NE(text.find("crosstab.repeat=yes "), std::string::npos);
}

TEST(ComputeMeasure, AutoHeightOfTheValue) {
    TestFontConfig font;
    font.enabled = true;
    // The setting is global to the process, so it is put in place before anything is measured and
    // returned to its default at the end. Otherwise later tests would measure with this font.
    lvGdiSetTestFont(font);
    Compiled report(ObjectsReport(
        "compute(band=detail x=\"0\" y=\"0\" height=\"13\" width=\"40\" expression=\"'aaaa bbbb cccc'\")\n"
        "compute(band=detail x=\"0\" y=\"0\" height=\"13\" width=\"40\" expression=\"'  '\")"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXComputeGob text(report.instance, NthGob(report.instance->detailBand, 0));
    LXComputeGob blank(report.instance, NthGob(report.instance->detailBand, 1));
    // The text is 98 units wide in a field of 40, so it wraps and needs more than the 13 units of
    // one line.
    EXPECT_GT(text.GetAutoHeight(report.instance, nullptr, 0), 13);
    // The width is measured without wrapping: 14 characters, spaces included, at 7 units each make
    // 98.
    EXPECT_EQ(text.GetAutoWidth(report.instance, nullptr, 0), 14 * 7);
    // A value of nothing but blanks takes no height at all, not that of one empty line.
    EXPECT_EQ(blank.GetAutoHeight(report.instance, nullptr, 0), 0);
    lvGdiSetTestFont(TestFontConfig{});
}

// A report whose objects come before the table element, so that values
// naming its columns compile only at the end of the compile.
std::u16string ObjectsFirst(const std::string& objects) {
    std::string s = "release 10;\nlorvantine(units=1)\nheader(height=20)\ndetail(height=20)\n";
    s += objects;
    s += "\ntable(column=(type=long name=id dbname=\"emp.id\")\n"
         " column=(type=decimal(2) name=salary dbname=\"emp.salary\")\n"
         " column=(type=datetime name=hired dbname=\"emp.hired\")\n"
         " retrieve=\"SELECT id, salary, hired FROM emp\")\n";
    return text16::FromUtf8(s);
}

TEST(ComputeCompile, AFormatCompiledAtTheEndKeepsItsDataType) {
    // The format names a column of the later table: it compiles only when
    // the compile retries it, in place, and keeps the type of the result.
    Compiled report(ObjectsFirst(Compute("expression=\"1 + 1\" format=\"0~tif(salary > 0, '0.0', '0')\"")));
    ASSERT_TRUE(report.ok()) << report.Error();
    auto* r = static_cast<ComputeDefinition*>(report.instance->detailBand->firstGob);
    ASSERT_NE(r->format, nullptr);
    // The plain value flag stays set while an attribute is held as mere text. It must be clear,
    // with a tree present, once the expression has compiled.
    EXPECT_EQ(r->format->flags & exprFlagPlainValue, 0);  // compiled
    EXPECT_NE(r->format->tree, nullptr);
    // The format's own expression gives a string, which would be type 1. The 2 comes from the
    // compute's expression, 1 + 1.
    EXPECT_EQ(r->format->dataType, 2);  // number
}

// The field named c2 refers to c1, which may stand before it, after it or in another band. Names
// are matched without regard to case, so C1 finds c1, while the expression text keeps its
// capitals.
TEST(ComputeCompile, AComputeRefersToAnotherByName) {
    struct Case {
        const char* objects;
        const char* second;  // the expression of the compute named c2
        // False means that the expression stays uncompiled text. The report as a whole must still
        // compile, so an unknown name is no error here.
        bool compiles;
        int type;
    } cases[] = {
        // The referenced compute before and after the one that names it.
        {"compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"id * 2\" name=c1)\n"
         "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"c1 + 1\" name=c2)",
         "c1 + 1", true, 2},
        {"compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"hired\" name=c1)\n"
         "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"c1\" name=c2)\n"
         "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"'x'\" name=c3)",
         "c1", true, 3},
        {"compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"C1 + 1\" name=c2)\n"
         "compute(band=header x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"id * 2\" name=c1)",
         "C1 + 1", true, 2},
        // A chain: c2 names c1, which itself compiles only at the end.
        {"compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"string(c1)\" name=c2)\n"
         "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"c0 * 2\" name=c1)\n"
         "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"salary\" name=c0)",
         "string(c1)", true, 1},
        // A text object is no computed field.
        {"text(band=detail name=c1 text=\"t\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
         "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"c1 + 1\" name=c2)",
         "c1 + 1", false, 0},
    };
    for (const Case& c : cases) {
        for (bool tableFirst : {true, false}) {
            Compiled report(tableFirst ? ObjectsReport(c.objects) : ObjectsFirst(c.objects));
            ASSERT_TRUE(report.ok()) << c.objects << " " << report.Error();
            ComputeDefinition* second = nullptr;
            // The place of c2 differs from row to row, so it is looked up by name. Only the detail
            // band is walked, so c2 and c3 must always be placed there.
            for (GobDefinition* r = report.instance->detailBand->firstGob; r != nullptr; r = r->next) {
                // Objects without a name have a null pointer here, which must be ruled out before
                // the conversion.
                if (r->name != nullptr && text16::ToUtf8(r->name) == "c2") {
                    second = static_cast<ComputeDefinition*>(r);
                }
                if (r->name != nullptr && text16::ToUtf8(r->name) == "c3") {
                    // A string field whose format others shared keeps its type.
                    EXPECT_EQ(static_cast<ComputeDefinition*>(r)->format->dataType, 1);
                }
            }
            ASSERT_NE(second, nullptr) << c.objects;
            ASSERT_NE(second->expression, nullptr);
            EXPECT_EQ(text16::ToUtf8(second->expression->text), c.second);
            bool compiled = (second->expression->flags & exprFlagPlainValue) == 0;
            EXPECT_EQ(compiled, c.compiles) << c.objects << " table first " << tableFirst;
            // Without a compiled expression there is no result type to compare, so the last row
            // stops at the flag.
            if (c.compiles) {
                EXPECT_NE(second->expression->tree, nullptr);
                EXPECT_EQ(second->format->dataType, c.type) << c.objects << " table first " << tableFirst;
            }
            // The compile's name hash is gone with the compile: the name
            // table keeps no pointer to it.
            ASSERT_NE(report.instance->exprNames, nullptr);
            EXPECT_EQ(report.instance->exprNames->computedNames, nullptr);
        }
    }
}

// Computed fields that name each other in a cycle can never have a value:
// the compile refuses them, naming the fields of the cycle (and only those)
// at the place of the first of them.
TEST(ComputeCompile, FieldsInACycleAreRefusedByName) {
    // The closing newline puts each field on its own line when several are joined, which the line
    // check below needs.
    auto field = [](const char* name, const char* expression) {
        return std::string("compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" name=") + name +
               " expression=\"" + expression + "\")\n";
    };
    const struct {
        std::string objects;
        // The names are listed from the first field of the cycle in the order the references lead.
        // In the third row a names b, b names c and c names a. Field d reads a, but nothing leads
        // back to d, so it is not listed.
        const char* names;  // null: the report compiles
    } cases[] = {
        {field("c2", "c1 + 1") + field("c1", "c2 + 1"), "c2, c1"},
        {field("c1", "c1 * 2"), "c1"},
        {field("a", "b") + field("b", "c + id") + field("c", "string(a)") + field("d", "a + 1"), "a, b, c"},
        // A name inside a string, or a chain that ends, is no cycle.
        {field("c1", "'c1' + string(id)") + field("c2", "c3 + 1") + field("c3", "id"), nullptr},
    };
    for (const auto& c : cases) {
        for (bool tableFirst : {true, false}) {
            SCOPED_TRACE(c.objects + (tableFirst ? " table first" : " objects first"));
            Compiled report(tableFirst ? ObjectsReport(c.objects.c_str()) : ObjectsFirst(c.objects));
            if (c.names == nullptr) {
                EXPECT_TRUE(report.ok()) << report.Error();
                continue;
            }
            ASSERT_FALSE(report.ok());
            // The full stop closes the list, so a message that went on to name d after "a, b, c"
            // would not match.
            EXPECT_NE(report.Error().find(std::string("refer to each other in a cycle: ") + c.names + "."),
                      std::string::npos)
                << report.Error();
            // The place is the first field's expression.
            const int firstLine = tableFirst ? 11 : 5;
            EXPECT_EQ(report.line, firstLine) << report.Error();
            // The place lies inside the element, at the expression, and not at the start of the
            // line.
            EXPECT_GT(report.column, 1);
        }
    }
}

// A Modify that would close a cycle is refused as the compile refuses it:
// the field keeps its expression and the written report still compiles.
TEST(ComputeModify, AnExpressionThatClosesACycleIsRefused) {
    auto field = [](const char* name, const char* expression) {
        return std::string("compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" name=") + name +
               " expression=\"" + expression + "\")\n";
    };
    const struct {
        std::string objects;
        int modified;  // the field's place in the detail band
        // The outer single quotes delimit the value for Modify. A string inside the expression
        // therefore uses double quotes, as in the last row.
        const char16_t* expression;
        // The names start at the first field in the report, not at the modified one. In the fifth
        // row c is changed to read d, which reads a, then b, then c again, so all four are on the
        // cycle. A reference inside an aggregate counts like any other, as the fourth row shows.
        const char* names;  // null: the Modify is taken
    } cases[] = {
        {field("c1", "id + 1") + field("c2", "c1 + 1"), 0, u"'c2 + 1'", "c1, c2"},
        {field("c1", "id"), 0, u"'c1 * 2'", "c1"},
        // Through an aggregate over all rows, as a total of a field would.
        {field("full_name", "name") + field("c_payroll", "sum(salary for all)"), 0, u"'c_payroll + 1'", nullptr},
        {field("full_name", "c_payroll + 1") + field("c_payroll", "sum(salary for all)"), 1,
         u"'sum(full_name for all)'", "full_name, c_payroll"},
        {field("a", "b") + field("b", "c + id") + field("c", "id") + field("d", "a + 1"), 2, u"'string(d)'",
         "a, b, c, d"},
        // A name inside a string is no reference.
        {field("c1", "c2 + 1") + field("c2", "id"), 1, u"'\"c1\" + string(id)'", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects + text16::ToUtf8(c.expression));
        Compiled report(ObjectsReport(c.objects.c_str()));
        ASSERT_TRUE(report.ok()) << report.Error();
        report.instance->root->PrepareForUse();  // computed names resolve as a Modify finds them
        LXComputeGob gob(report.instance, NthGob(report.instance->detailBand, c.modified));
        ObjectRequest request(report.instance);
        // Taken before the change, to prove that a refused Modify leaves the old expression in
        // place.
        const std::string before = request.Describe(&gob, u"expression");
        const int result = request.Modify(&gob, u"expression", c.expression);
        if (c.names == nullptr) {
            EXPECT_EQ(result, 0) << request.Error();
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_NE(request.Error().find(std::string("refer to each other in a cycle: ") + c.names + "."),
                      std::string::npos)
                << request.Error();
            EXPECT_EQ(request.Describe(&gob, u"expression"), before);
        }
        // Run for both outcomes: a cycle that slipped into the definition would make this compile
        // fail.
        Compiled again(report.Syntax());
        EXPECT_TRUE(again.ok()) << again.Error();
    }
}

// During a compile the computed names are there only for its duration. PrepareForUse has to
// provide them again before a single expression can name a computed field.
TEST(ComputeCompile, NamesResolveAfterPreparationForUse) {
    Compiled report(ObjectsReport(
        "compute(band=detail x=\"1\" y=\"1\" height=\"16\" width=\"60\" expression=\"salary * 2\" name=c1)"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXLorvantine* root = report.instance->root;
    root->PrepareForUse();
    ExprNameTable* names = report.instance->exprNames;
    // The expression names borrow the instance's own table of definitions and hold no copy, so the
    // pointer must be dropped when that table is freed.
    ASSERT_EQ(names->computedNames, report.instance->definitionNames);
    // A later compile (as Modify makes) finds the computed field.
    names->text = u"c1 / 2";
    AttrExpr* value = CompileExpression(names, opHolderAny, false, nullptr);
    // The text is lent to the name table for one compile only, so it is taken back straight after.
    names->text = nullptr;
    ASSERT_NE(value, nullptr);
    EXPECT_NE(value->tree, nullptr);
    // Rebuilding the name table keeps the computed-field names.
    EXPECT_EQ(BuildExprNameTable(report.instance)->computedNames, report.instance->definitionNames);
    // Freeing the hashes must also clear the borrowed pointer. The check below reads the name
    // table through the instance, because the local pointer was taken before the table was
    // rebuilt.
    root->FreeNameHashes();
    EXPECT_EQ(report.instance->exprNames->computedNames, nullptr);
}

}  // namespace
