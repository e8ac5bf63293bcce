// The translation of report expressions into client script: the statement
// text of the frame (null guards, IF, source comment, literals), what cannot
// be translated, and a table of expressions run in Node.js over the rows of
// a report, each value compared with the engine's own evaluation of the
// same expression on the same row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "platform/shr/decimal.h"
#include "platform/shr/text16.h"
#include "web/client_library.h"
#include "web/client_script_values.h"
#include "web/expr_script.h"
#include "web/template_expander.h"
#include "command_support.h"
#include "xml/xml_test_support.h"

namespace {

// Compiles expressions over a small report, translates them to client script and judges the
// outcome in two ways: by examining the emitted text, and by running it in Node.js against the
// engine's results. The text tests go through Translate(), which copies what it needs out of a
// short-lived translator. The last test builds one script from library sections, a function per
// kTable entry and the rows, then matches the printed lines by position. Column slots start at 1,
// so price is slot 3; row 3 is null except for id, and row 4's name ends in two blanks.
const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes)"
    " column=(type=char(40) name=name dbname=\"t.name\")"
    " column=(type=number name=price dbname=\"t.price\")"
    " column=(type=decimal(2) name=amt dbname=\"t.amt\")"
    " column=(type=date name=born dbname=\"t.born\")"
    " column=(type=time name=at dbname=\"t.at\")"
    " column=(type=datetime name=seen dbname=\"t.seen\"))\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id)\n"
    "data(1, \"Annabel\", 12.5, 3.25, 2024-01-31, 08:30:15, 2024-02-29 23:59:59,"
    " 2, \"bob\", 4, 10.10, 2023-12-01, 23:59:30, 2000-01-01 00:00:00,"
    " 3, null, null, null, null, null, null,"
    " 4, \"Ann  \", 20, 0.05, 1999-07-04, 00:00:00, 1999-12-31 12:00:00)\n";

std::u16string U(const std::string& s) { return text16::FromUtf8(s); }
std::string A(const std::u16string& s) { return text16::ToUtf8(s); }

// Compiles an expression of the report into a holder of the kind's type.
AttrExpr* Compile(LXInstance* instance, const std::string& text, int holderKind) {
    return CompileReportExpression(instance, U(text).c_str(), holderKind);
}

// Holds its own UTF-8 copies, so a test can keep it after the translator and the section list,
// both local to Translate(), are gone.
struct Translation {
    bool ok = false;
    std::string text;
    std::vector<std::string> sections;
};

// A failed compile is reported here and also returned as ok == false. The report matters for cases
// that expect a refusal: without it, an expression with a syntax error would pass as one that
// cannot be translated. EXPECT is used because gtest's ASSERT macros cannot return from a function
// that has a value.
Translation Translate(LXInstance* instance, const std::string& expression, int kind, bool js40 = false,
                      int holderKind = opHolderAny) {
    Translation t;
    AttrExpr* holder = Compile(instance, expression, holderKind);
    EXPECT_NE(holder, nullptr) << expression;
    if (holder == nullptr) return t;
    ExprScriptTranslator translator(instance, js40);
    ScriptSectionList sections;
    // The third argument names the script variable that the statements assign, which is why the
    // expected texts below end in an assignment to result.
    const std::u16string* out = translator.Translate(kind, holder, u"result", &sections);
    // A null return means refusal; text then stays empty, and sections still receives whatever was
    // put in the list.
    t.ok = out != nullptr;
    if (out != nullptr) t.text = A(*out);
    for (const char16_t* s : sections) t.sections.push_back(A(s));
    return t;
}

// gtest builds a new fixture for each test, so each one compiles its expressions against a freshly
// loaded report.
class ExprScript : public ::testing::Test {
protected:
    ExprScript() : report(std::string(kReport)) {}
    xml_test::Report report;
    LXInstance* In() { return report.instance; }
};

TEST_F(ExprScript, ColumnTimesTwoGuardsTheNullColumn) {
    const Translation t = Translate(In(), "price * 2", kScriptNumber);
    ASSERT_TRUE(t.ok);
    // The whole text is compared, so indentation and the CR LF line ends are fixed too. The column
    // is read once into a temporary and tested before use: 12.5 in row 1 gives 25, while the null
    // in row 3 gives null. Without the guard, script arithmetic would turn that null into 0.
    EXPECT_EQ(t.text,
              "    /* price * 2 */\r\n"
              "    var temp0 = exprCtx.lx.rows[exprCtx.row][3];\r\n"
              "    if (temp0 == null)\r\n"
              "        result = null;\r\n"
              "    else\r\n"
              "        result = (temp0 * 2);\r\n");
}

TEST_F(ExprScript, EmptyStringLiteralMakesTheValueNull) {
    const Translation t = Translate(In(), "name + \"\"", kScriptString);
    ASSERT_TRUE(t.ok);
    EXPECT_NE(t.text.find("    result = null;\r\n"), std::string::npos) << t.text;
    // Having no else rules out the two-way form of the price * 2 test, where a null outcome stands
    // beside a computed one.
    EXPECT_EQ(t.text.find("else"), std::string::npos) << t.text;
}

TEST_F(ExprScript, IfWithANullComparisonTakesTheElseBranch) {
    const Translation t = Translate(In(), "if(price > 10, 1, 2)", kScriptNumber);
    ASSERT_TRUE(t.ok);
    // One counter numbers the temporaries whatever their prefix. The IF takes 0 before its
    // condition is translated, so cond_temp0 is declared after temp1 and bool_temp2. The condition
    // gets its own guard that yields false instead of null: price 12.5 gives 1, price 4 gives 2,
    // and the null price in row 3 also gives 2.
    EXPECT_EQ(t.text,
              "    /* if(price > 10, 1, 2) */\r\n"
              "    var temp1 = exprCtx.lx.rows[exprCtx.row][3];\r\n"
              "    var bool_temp2;\r\n"
              "    if (temp1 == null)\r\n"
              "        bool_temp2 = false;\r\n"
              "    else\r\n"
              "        bool_temp2 = (temp1 > 10);\r\n"
              "    var cond_temp0;\r\n"
              "    if (bool_temp2)\r\n"
              "        {\r\n"
              "        cond_temp0 = 1;\r\n"
              "        }\r\n"
              "    else\r\n"
              "        {\r\n"
              "        cond_temp0 = 2;\r\n"
              "        }\r\n"
              "    result = cond_temp0;\r\n");
}

TEST_F(ExprScript, OriginalValueAndLaterRow) {
    // The three operands take their temporaries from left to right, so temp2 below belongs to
    // price[-1].
    const Translation t = Translate(In(), "price.original + price[1] + price[-1]", kScriptNumber);
    ASSERT_TRUE(t.ok) << t.text;
    EXPECT_NE(t.text.find("exprCtx.lx.rows[exprCtx.row][0].original[3];"), std::string::npos) << t.text;
    EXPECT_NE(t.text.find("exprCtx.lx.rows[exprCtx.row+1][3];"), std::string::npos) << t.text;
    // An earlier row is read as the current one.
    EXPECT_NE(t.text.find("var temp2 = exprCtx.lx.rows[exprCtx.row][3];"), std::string::npos) << t.text;
}

TEST_F(ExprScript, WhatCannotBeTranslated) {
    // Pairs that differ just in js40, such as the two for asc(name), show that the refusal comes
    // from the script level and not from the function. The aggregates are refused with js40 set,
    // also when they sit inside a comparison, an IF condition or string(). A string column passed
    // to string() needs a format to be accepted.
    struct Case {
        const char* expression;
        int kind;
        bool js40;
        bool ok;
    } const cases[] = {
        {"sum(price for all)", kScriptNumber, true, false},
        {"price > avg(price for all)", kScriptBoolean, true, false},
        {"if(price > max(price for all), 1, 0)", kScriptNumber, true, false},
        {"string(count(name for all))", kScriptString, true, false},
        {"first(name for all)", kScriptString, true, false},
        {"case(id when 1 then 2 else 3)", kScriptNumber, true, false},
        {"describe(\"lorvantine.units\")", kScriptString, true, false},
        {"lookupdisplay(name)", kScriptString, true, false},
        {"pageabs()", kScriptNumber, true, false},
        {"asc(name)", kScriptNumber, false, false},
        {"asc(name)", kScriptNumber, true, true},
        {"char(65)", kScriptString, false, false},
        {"name like \"A%\"", kScriptBoolean, false, false},
        {"name like \"A%\"", kScriptBoolean, true, true},
        {"match(name, \"^A\")", kScriptBoolean, false, false},
        {"string(name)", kScriptString, true, false},
        {"string(name, \"!!!\")", kScriptString, true, true},
    };
    for (const Case& c : cases) {
        const Translation t = Translate(In(), c.expression, c.kind, c.js40);
        // The emitted text is added to the message because an unexpected success is best
        // understood from what was written.
        EXPECT_EQ(t.ok, c.ok) << c.expression << " js40=" << c.js40 << "\n" << t.text;
    }
    // A boolean test the page cannot answer is false.
    const Translation expanded = Translate(In(), "isexpanded(1, 1)", kScriptBoolean);
    // Unlike a refusal, this translation succeeds and has text, so the caller gets a usable
    // statement whose answer is fixed.
    ASSERT_TRUE(expanded.ok);
    EXPECT_NE(expanded.text.find("result = false;"), std::string::npos) << expanded.text;
}

TEST_F(ExprScript, SourceCommentAndLiteralsCannotEscape) {
    // After C++ unescaping, the report's literal holds two backslashes, a comment end, a closing
    // script tag and a quote written as ~".
    const Translation t = Translate(In(), "name + \"a\\\\b */ </script> ~\"q\"", kScriptString);
    ASSERT_TRUE(t.ok);
    // The comment cannot be closed nor end the script element; the literal
    // keeps its backslash as a backslash.
    const size_t end = t.text.find("*/\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(t.text.find("*/"), end) << t.text;
    EXPECT_EQ(t.text.find("</"), std::string::npos) << t.text;
    // (The report's string holds two backslashes.)
    EXPECT_NE(t.text.find("\"a\\\\\\\\b */ \\x3C/script\\x3E \\\"q\""), std::string::npos) << t.text;

    // A null source still has to produce a complete, closed comment line, since statements follow
    // it in the script.
    std::u16string comment;
    ExprScriptTranslator::WriteSourceComment(&comment, nullptr);
    EXPECT_EQ(A(comment), "/* BAD EXPR SOURCE, SHOULD BE A STATEMENT!!! */\r\n");
}

TEST_F(ExprScript, SectionsAreRequestedInOrder) {
    const Translation t = Translate(In(), "mid(name, 2) + right(name, 1) + string(date(2024, 1, 5))", kScriptString);
    ASSERT_TRUE(t.ok);
    // The list keeps repeats: DatetimeManagement appears twice for one expression. A consumer that
    // writes the sections out has to drop duplicates itself, as the table test does with a set.
    EXPECT_EQ(t.sections, (std::vector<std::string>{"LX_Mid", "LX_Right", "DatetimeManagement", "DatetimeManagement"}));
    // The year is passed as an offset from 1900 and the month from zero, so 5 January 2024 arrives
    // as 124, 0, 5.
    EXPECT_NE(t.text.find("(new LX_DateClass(2024 - 1900, 1 - 1, 5)).toString()"), std::string::npos) << t.text;
}

// ---- The table run in Node.js ---------------------------------------------------

struct Row {
    // The kind is used twice, to choose the translation and to choose the engine's evaluator.
    // Times have no kind of their own here and use kScriptDate, as relativetime(at, 45) does.
    std::string expression;
    int kind;
};

// Every translated function is run on every row of the report.
const Row kTable[] = {
    {"price * 2", kScriptNumber},
    {"amt * 2 + 1.25", kScriptNumber},
    {"-price + id / 4", kScriptNumber},
    {"price ^ 2", kScriptNumber},
    {"if(price > 10, price, 0)", kScriptNumber},
    {"if(isnull(price), -1, price / 4)", kScriptNumber},
    {"if(isnull(name), \"none\", upper(name))", kScriptString},
    {"if(price > 5, born, date(2000, 1, 1))", kScriptDate},
    {"pos(name, \"n\")", kScriptNumber},
    {"pos(name, \"n\", 3)", kScriptNumber},
    {"pos(name, \"zz\")", kScriptNumber},
    {"lastpos(name, \"n\")", kScriptNumber},
    {"len(name)", kScriptNumber},
    {"month(born)", kScriptNumber},
    {"year(born) * 100 + day(born)", kScriptNumber},
    {"date(2024, 2, 29)", kScriptDate},
    {"date(year(born), month(born), 1)", kScriptDate},
    {"relativedate(born, 40)", kScriptDate},
    {"relativedate(born, -366)", kScriptDate},
    {"daysafter(born, date(2025, 1, 1))", kScriptNumber},
    {"daynumber(born)", kScriptNumber},
    {"dayname(born)", kScriptString},
    {"date(seen)", kScriptDate},
    {"hour(at) * 10000 + minute(at) * 100 + second(at)", kScriptNumber},
    {"relativetime(at, 45)", kScriptDate},
    {"secondsafter(at, time(\"23:59:59\"))", kScriptNumber},
    {"date(\"2024-03-09\")", kScriptDate},
    {"time(\"12:30:01\")", kScriptDate},
    {"upper(name) + lower(name)", kScriptString},
    {"left(name, 2) + \"|\" + right(name, 2)", kScriptString},
    {"mid(name, 2, 3) + \"|\" + mid(name, 3)", kScriptString},
    {"replace(name, 2, 2, \"XY\")", kScriptString},
    {"fill(\"ab\", 5) + space(2) + \"|\"", kScriptString},
    {"wordcap(\"hello big world\")", kScriptString},
    {"trim(\"  a b  \") + \"|\" + lefttrim(\"  c \") + \"|\" + righttrim(\" d  \") + \"|\"", kScriptString},
    {"name + \"!\"", kScriptString},
    {"\"back\\\\slash\" + name", kScriptString},
    {"name = \"Ann\"", kScriptBoolean},
    {"price between 5 and 20", kScriptBoolean},
    {"id in (1, 3, 4)", kScriptBoolean},
    {"name in (\"bob\", \"x\")", kScriptBoolean},
    {"isnull(name) or price > 10", kScriptBoolean},
    {"not isnull(born) and price < 15", kScriptBoolean},
    {"born > date(2023, 6, 1)", kScriptBoolean},
    {"at <= time(\"12:00:00\")", kScriptBoolean},
    {"name like \"%n%\"", kScriptBoolean},
    {"name like \"b_b\"", kScriptBoolean},
    {"isnumber(\"12.5\") and not isnumber(\"x\") and isdate(\"2024-02-29\")", kScriptBoolean},
    {"mod(id, 3) + abs(-2) + sign(price - 10)", kScriptNumber},
    {"round(price / 3, 2)", kScriptNumber},
    {"round(1.005, 2) + truncate(price / 3, 1)", kScriptNumber},
    {"int(price / 3) + ceiling(price / 3)", kScriptNumber},
    {"sqrt(16) + fact(5) + logten(1000)", kScriptNumber},
    {"number(\"12.5\") + integer(\"42\")", kScriptNumber},
    {"rgb(1, 2, 3)", kScriptNumber},
    {"asc(\"A\") + len(char(66))", kScriptNumber},
    {"amt + dec(\"0.5\")", kScriptNumber},
    {"if(amt > 1.00, amt * 3, amt / 2)", kScriptNumber},
};

// A failed expansion is reported by section name, and whatever text was produced is still
// returned, so the test goes on to the Node.js run.
std::string Section(const char16_t* name) {
    std::u16string out;
    EXPECT_EQ(SH_TEMPLATE_EXPANDER().ExpandSection(ClientScriptLibrary(), name, &out, nullptr), 0)
        << A(name);
    return A(out);
}

std::string Number(double v) {
    char text[64];
    // Seventeen significant digits are enough to bring a double back unchanged, so printing adds
    // no error to the comparison.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The engine's value in the form the script prints: "null", "N:number",
// "S:text", "B:true|false", "D:year,month,day,hour,min,sec" (client fields).
std::string EngineValue(LXInstance* in, AttrExpr* holder, int kind, int32_t row) {
    const EvalContext ctx{in, in->tableData, row};
    switch (kind) {
    // A result other than 1, a null one included, is printed as false. The script must therefore
    // answer false, not null, for price > 10 on the row without a price.
    case kScriptBoolean: return EvalExprBool(holder, ctx) == 1 ? "B:true" : "B:false";
    case kScriptNumber: {
        double v;
        // Decimal trees are evaluated as decimals and converted to double at the end, because the
        // script side has nothing but doubles. On row 1, amt * 2 + 1.25 is 3.25 * 2 + 1.25 = 7.75.
        if (holder->tree != nullptr && ExprResultType(holder->tree) == exprDecimal) {
            shDecimal d;
            EvalExprDecimal(&d, holder, ctx);
            if (shDecimalIsNull(d)) return "null";
            v = shDecimalToDouble(d);
        } else {
            v = EvalExprDouble(holder, ctx);
            if (IsNullNumber(v)) return "null";
        }
        return "N:" + Number(v);
    }
    case kScriptString: {
        // The text is copied into out before the string is released; a null result returns early
        // with nothing to release.
        ExprString* s = EvalExprString(holder, ctx);
        if (s == nullptr) return "null";
        std::string out = "S:" + A(ExprStringText(s));
        ReleaseEvalString(ctx, s);
        return out;
    }
    default: {
        shDateTime d;
        EvalExprDateTime(&d, holder, ctx);
        // Each half may be null by itself, and its fields then print as 0. A time of 08:31:00
        // without a date becomes D:0,0,0,8,31,0, and a date without a time prints the same as that
        // date at midnight. Just when both halves are null is the value null.
        const bool noDate = shDateIsNull(d), noTime = shTimeIsNull(d);
        if (noDate && noTime) return "null";
        std::ostringstream o;
        o << "D:" << (noDate ? 0 : d.year) << "," << (noDate ? 0 : int(d.month)) << "," << (noDate ? 0 : int(d.day))
          << "," << (noTime ? 0 : int(d.hour)) << "," << (noTime ? 0 : int(d.minute)) << ","
          << (noTime ? 0 : int(d.second));
        return o.str();
    }
    }
}

// Numbers are compared with a tolerance of 1e-9, scaled up for magnitudes above 1, since decimal
// and double arithmetic can differ in the last digits; for 1000 the allowed difference is 1e-6.
// The rest must match exactly. A script result of NaN is printed without the N: prefix, so it
// cannot slip through the numeric branch.
bool SameValue(const std::string& engine, const std::string& script) {
    if (engine.rfind("N:", 0) == 0 && script.rfind("N:", 0) == 0) {
        const double a = std::strtod(engine.c_str() + 2, nullptr), b = std::strtod(script.c_str() + 2, nullptr);
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
    }
    return engine == script;
}

TEST_F(ExprScript, TableRunInNodeGivesTheEnginesValues) {
    LXInstance* in = In();
    ASSERT_NE(in, nullptr);
    TableData* table = in->tableData;
    LXDataBuffer* primary = GetBuffer(table, bufferPrimary);
    ASSERT_NE(primary, nullptr);
    const int32_t rows = primary->rowCount;
    // The data values are read seven to a row, so 28 of them make four rows.
    ASSERT_EQ(rows, 4);

    std::string script;
    // These four sections are included whether requested or not. The set removes repeated requests
    // and gives a sorted order that does not depend on the order of the table.
    std::set<std::string> sections{"CommonClass", "DatetimeManagement", "NumberManagement", "StringManagement"};
    std::string functions;
    std::vector<std::vector<std::string>> expected;
    int index = 0;
    for (const Row& r : kTable) {
        AttrExpr* holder = Compile(in, r.expression, opHolderAny);
        ASSERT_NE(holder, nullptr) << r.expression;
        // The table contains LIKE, asc and char, which are refused without js40.
        ExprScriptTranslator translator(in, true);
        ScriptSectionList needed;
        const std::u16string* body = translator.Translate(r.kind, holder, u"result", &needed);
        ASSERT_NE(body, nullptr) << r.expression;
        for (const char16_t* s : needed) sections.insert(A(s));
        // The body assigns result but does not declare it, so the wrapper declares and returns it.
        // Each body has a function of its own, which keeps temporaries with the same names, such
        // as temp0, apart.
        functions += "function f" + std::to_string(index++) + "(exprCtx)\n{\n    var result;\n" + A(*body) +
                     "    return result;\n}\n";
        std::vector<std::string> values;
        // The engine evaluates the very holder that was translated, so both sides start from the
        // same compiled tree.
        for (int32_t row = 0; row < rows; ++row) values.push_back(EngineValue(in, holder, r.kind, row));
        expected.push_back(values);
    }
    for (const std::string& s : sections) script += Section(U(s).c_str());
    script += functions;

    // The rows as the page writes them: slot 0 the row's information, then
    // each column's value.
    script += "var lx = {rowCount: " + std::to_string(rows) + ", gobs: {}, rows: [\n";
    // Slot 0 has a state but no original array, so a table entry that used .original would throw
    // when run.
    for (int32_t row = 0; row < rows; ++row) {
        std::u16string values = u"[{state: 0}";
        for (int c = 1; c < table->slotCount; ++c) {
            void* value = primary->GetItem(row, c);
            values += u", ";
            WriteScriptValue(&values, table->columns[c].type, value);
            // Each value obtained from GetItem is handed back with the same row and column once it
            // has been written.
            primary->ReleaseItemCopy(row, c, value);
        }
        // The comma after the last row is harmless: a trailing comma in a script array literal
        // adds no element, so lx.rows.length stays 4.
        script += A(values) + "],\n";
    }
    // In a Node.js module, this is the exports object and not the global one, so the f functions
    // are not found on it; the eval branch then finds them by name in the module's scope. The
    // loops run function first, row second, and print one line per result.
    script +=
        "]};\n"
        "function show(v) {\n"
        "  if (v === null || v === undefined) return 'null';\n"
        "  if (typeof v == 'boolean') return 'B:' + v;\n"
        "  if (typeof v == 'number') return isNaN(v) ? 'NaN' : 'N:' + v;\n"
        "  if (typeof v == 'string') return 'S:' + v;\n"
        "  return 'D:' + [v.year, v.month, v.day, v.hour, v.min, v.sec].join(',');\n"
        "}\n"
        "var lines = [];\n"
        "for (var f = 0; f < " + std::to_string(index) + "; f++)\n"
        "  for (var r = 0; r < lx.rows.length; r++)\n"
        "    lines.push(show(this['f' + f] ? this['f' + f]({lx: lx, row: r}) : eval('f' + f)({lx: lx, row: r})));\n"
        "console.log(lines.join('\\n'));\n";

    xml_test::TempFile file("table.js");
    xml_test::WriteFile(file.path, script);
    std::string out;
    // Errors are sent to the same output, so a script that throws fails here with its message
    // shown.
    ASSERT_EQ(RunCommand("node '" + file.path + "' 2>&1", &out), 0) << out;
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    // show() never prints a blank line, and a result containing a line break would add a line, so
    // the exact count protects the indexing below.
    ASSERT_EQ(lines.size(), size_t(index * rows)) << out;
    for (size_t i = 0; i < std::size(kTable); ++i) {
        for (int32_t row = 0; row < rows; ++row) {
            const std::string& engine = expected[i][size_t(row)];
            const std::string& node = lines[i * size_t(rows) + size_t(row)];
            EXPECT_TRUE(SameValue(engine, node))
                << kTable[i].expression << " row " << row << ": engine " << engine << ", script " << node;
        }
    }
}

}  // namespace
