// The page's script model: columns with their parse, test and validation
// functions, column objects and computed fields defined once and made
// dependent per column, rows with their values and row information, and
// expressions that cannot run in the page. The page's scripts run in
// Node.js over a library whose snippet sections record what the page asks
// for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/instance.h"
#include "data/query_mode.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/client_library.h"
#include "web/client_script_values.h"
#include "web/html_gen_args.h"
#include "web/html_table_renderer.h"
#include "web/html_writer.h"
#include "web/text_render_pass.h"
#include "command_support.h"
#include "xml/xml_test_support.h"

namespace {

// The two data rows are chosen for the checks below: price times qty is 2.5 * 4 = 10 in the first
// and null in the second, whose price is null; "Ann" passes len(name) >= 2 and "B" fails it. The
// field total needs one row's values, while grand sums over all rows and so cannot become a page
// function.
const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\" update=yes validation=\"len(name) >= 2\""
    " validationmsg=\"'too short: ' + name\")"
    " column=(type=number name=price dbname=\"t.price\" update=yes)"
    " column=(type=number name=qty dbname=\"t.qty\" update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name)\n"
    "column(band=detail id=3 x=\"110\" y=\"1\" height=\"10\" width=\"40\" name=price format=\"#,##0.00\")\n"
    "column(band=detail id=4 x=\"160\" y=\"1\" height=\"10\" width=\"40\" name=qty)\n"
    "compute(band=detail x=\"210\" y=\"1\" height=\"10\" width=\"40\" name=total expression=\"price * qty\")\n"
    "compute(band=detail x=\"260\" y=\"1\" height=\"10\" width=\"40\" name=grand"
    " expression=\"sum(price for all)\")\n"
    "data(1, \"Ann\", 2.5, 4, 2, \"B\", null, 3)\n";

// Snippet sections that record their arguments in the page's object.
const char16_t kSnippets[] =
    u"#s ControlCreation\r\n"
    u"var lx = {calls: [], rows: [], cols: [], computes: {}};\r\n"
    u"lx.column = function (c, name, parse, test, validate, message, compute, object) {\r\n"
    u"    lx.cols[c] = {name: name, parse: parse, test: test, validate: validate, message: message, object: object};\r\n"
    u"    lx.calls.push('column ' + c + ' ' + name + ' ' + (parse && parse.name) + ' ' + (test && test.name));\r\n"
    u"};\r\n"
    u"lx.defineColumn = function (c, name, offset, band, format, display, edit, required) {\r\n"
    u"    lx.calls.push('defineColumn ' + c + ' ' + name + ' ' + format + ' ' + display + ' ' + edit);\r\n"
    u"};\r\n"
    u"lx.defineCompute = function (name, band, compute, format, display) {\r\n"
    u"    lx.computes[name] = compute;\r\n"
    u"    lx.calls.push('defineCompute ' + name + ' ' + format + ' ' + display);\r\n"
    u"};\r\n"
    u"lx.depend = function (what, c, name) { lx.calls.push('depend ' + what + ' ' + c + ' ' + name); };\r\n"
    u"lx.row = function (r, key, state) {\r\n"
    u"    var row = [{key: key, state: state}];\r\n"
    u"    for (var i = 3; i < arguments.length; i++) row.push(arguments[i]);\r\n"
    u"    lx.rows[r] = row;\r\n"
    u"};\r\n"
    u"lx.rowInfo = function (r, key, id) { lx.calls.push('rowInfo ' + r + ' ' + key + ' ' + id); };\r\n"
    u"#es\r\n"
    u"#s ColumnCreation lx.column($C, #es\r\n"
    u"#s DefineColumnGob lx.defineColumn($C, '$G', $0, $1, '$S', $D, $E, $5);\r\n#es\r\n"
    u"#s DependentColumn lx.depend('column', $C, '$G');\r\n#es\r\n"
    u"#s DefineComputeGob lx.defineCompute('$G', $1, $B, '$S', $D);\r\n#es\r\n"
    u"#s DependentCompute lx.depend('compute', $C, '$G');\r\n#es\r\n"
    u"#s RowCreation lx.row($R, #es\r\n"
    u"#s RowInfoCreationWithKey lx.rowInfo($R, lx.rows[$R][0].key#es\r\n"
    // The page-level sections of the library use the browser's document.
    u"#s ControlState #es\r\n#s ControlInfo #es\r\n#s AssignContext #es\r\n"
    u"#s FormFieldAssign #es\r\n#s ControlCompletion #es\r\n#s RowFocusIndicator #es\r\n"
    u"#s QueryModeOn #es\r\n#s QuerySortOn #es\r\n";

// The text of every inline script element of the page, in order.
std::string Scripts(const std::string& page) {
    std::string out;
    // The closing ">" is part of the pattern, so an element that also has a SRC attribute does not
    // match, and only scripts with their text in the page are collected.
    const std::string open = "<SCRIPT LANGUAGE=\"JavaScript\">";
    for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
        at += open.size();
        const size_t end = page.find("</SCRIPT>", at);
        // An element with no end tag ends the scan, and its text is dropped.
        if (end == std::string::npos) break;
        // The line break keeps the elements' texts apart: a // comment at the end of one cannot
        // swallow the start of the next.
        out += page.substr(at, end - at) + "\n";
        at = end;
    }
    return out;
}

class HtmlClientScript : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the installation is repeated within one process.
    // The literal test below builds no renderer and does without the fixture.
    void SetUp() override { InstallHtmlWriters(); }
};

TEST_F(HtmlClientScript, PageScriptModelRunsInNode) {
    xml_test::Report r(kReport);
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlLx = 1;
    LXHTMLGenArgs* settings = new LXHTMLGenArgs(r.instance);
    settings->clientScriptable = 1;
    LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
    // The recording sections go in front of the library's text. The page's definitions are thus
    // recorded, while functions such as LX_StringParse still come from the library, so the
    // generated code runs with the real ones.
    renderer.SetScriptLibrary(std::u16string(kSnippets) + std::u16string(ClientScriptLibrary()));
    shTextBuffer out{};
    TextRenderPass(&renderer, r.instance).Run(&out, 0);
    // The UTF-8 copy has to be made before the buffer is freed, since the page is searched and run
    // long after that.
    const std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);

    // The aggregate stays on the server: a comment, the source, no function.
    EXPECT_NE(page.find("// could not generate compute expression function for grand\r\n"
                        "/* sum(price for all) */\r\n"),
              std::string::npos)
        << page;
    // Each library section once per page.
    const size_t first = page.find("function LX_StringParse(");
    // Stops the test when the function is missing. The next search starts at first + 1, which for
    // npos would wrap to 0, find nothing again and so pass as a single occurrence.
    ASSERT_NE(first, std::string::npos) << page;
    EXPECT_EQ(page.find("function LX_StringParse(", first + 1), std::string::npos);

    // The appended code plays the browser's part: it prints the recorded calls, then runs the
    // generated functions for each row with a context of just lx and the row number. The cols
    // array is indexed by column number, so cols[2] is name. In row 1 price is null; plain
    // JavaScript makes null * 3 zero, so the expected "total null" shows that the generated
    // function passes the null on.
    const std::string script = Scripts(page) +
                               "console.log(lx.calls.join('\\n'));\n"
                               "for (var r = 0; r < lx.rows.length; r++) {\n"
                               "  var ctx = {lx: lx, row: r};\n"
                               "  console.log('row ' + r + ' total ' + lx.computes.total(ctx) + ' valid ' +\n"
                               "              lx.cols[2].validate(ctx) + ' message ' + lx.cols[2].message(ctx));\n"
                               "}\n"
                               "console.log('grand ' + (lx.computes.grand === undefined));\n";
    xml_test::TempFile file("page.js");
    xml_test::WriteFile(file.path, script);
    std::string result;
    // With 2>&1 node's error output lands in result, so a failing script shows its message here,
    // and a stray warning would break the exact comparison below.
    ASSERT_EQ(RunCommand("node '" + file.path + "' 2>&1", &result), 0) << result << "\n" << script;
    // The computed fields of price come first in its dependency chain; the
    // aggregate stays undefined. Number formats keep "[general]"; the
    // string function's becomes null.
    EXPECT_EQ(result,
              "column 1 id LX_IntParse LX_IsNumber\n"
              "defineColumn 1 id LX_FormatNumber [general] null\n"
              "depend column 1 id\n"
              "column 2 name LX_StringParse LX_IsString\n"
              "defineColumn 2 name LX_FormatString null null\n"
              "depend column 2 name\n"
              "column 3 price LX_FloatParse LX_IsNumber\n"
              "defineCompute total null null\n"
              "depend compute 3 total\n"
              "defineColumn 3 price LX_FormatNumber #,##0.00 null\n"
              "depend column 3 price\n"
              "column 4 qty LX_FloatParse LX_IsNumber\n"
              "depend compute 4 total\n"
              "defineColumn 4 qty LX_FormatNumber [general] null\n"
              "depend column 4 qty\n"
              "rowInfo 0 ((1 0 '1')) 1\n"
              "rowInfo 1 ((1 0 '2')) 2\n"
              "row 0 total 10 valid true message too short: Ann\n"
              "row 1 total null valid false message too short: B\n"
              "grand true\n")
        << script;
}

TEST(ClientScriptValues, LiteralsByColumnType) {
    std::u16string out;
    const double number = 0.1;
    // The value comes as an untyped pointer and the type number says how to read it: 2 a double, 1
    // zero-terminated UTF-16 text, 12 a 32-bit integer. The two must agree or the memory is
    // misread. Here 0.1 is written with 20 decimals, enough to read back the same double.
    WriteScriptValue(&out, 2, &number);
    out += u"|";
    // The quote and backslash are escaped for the string literal. The angle brackets become \x3C
    // and \x3E because an HTML parser ends a script element at its end tag even inside a string.
    WriteScriptValue(&out, 1, u"a\"b\\c</script>");
    out += u"|";
    WriteScriptValue(&out, 1, nullptr);
    out += u"|";
    const int32_t l = -7;
    WriteScriptValue(&out, 12, &l);
    EXPECT_EQ(text16::ToUtf8(out), "0.10000000000000000555|\"a\\\"b\\\\c\\x3C/script\\x3E\"|null|-7");
}

// In query mode the rows are criteria rows: each value is the criteria
// text typed into the cell (null for an empty one), not the column's type.
TEST_F(HtmlClientScript, QueryModeRowsCarryTheCriteriaTexts) {
    std::string source = kReport;
    source.replace(source.find(" update=\"t\")"), 13, " update=\"t\" retrieve=\"SELECT id, name, price, qty FROM t\")");
    xml_test::Report r(source);
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlLx = 1;
    ASSERT_EQ(ToggleQueryMode(r.instance, 0), 1);
    // Rows count from 0 and columns from 1: "> 5" goes to id in the first row and "< 2.5" to price
    // in the second. The third row gets nothing and is expected as four nulls.
    ASSERT_EQ(StoreCriteriaItem(r.instance, 0, 1, u"> 5"), 1);
    ASSERT_EQ(StoreCriteriaItem(r.instance, 0, 2, u"'A\"nn'"), 1);
    ASSERT_EQ(StoreCriteriaItem(r.instance, 1, 3, u"< 2.5"), 1);
    LXHTMLGenArgs* settings = new LXHTMLGenArgs(r.instance);
    settings->queryModeRendering = 1;
    LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
    renderer.SetScriptLibrary(std::u16string(kSnippets) + std::u16string(ClientScriptLibrary()));
    shTextBuffer out{};
    TextRenderPass(&renderer, r.instance).Run(&out, 0);
    const std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    // The slice drops the object with key and state that lx.row puts at index 0. JSON.stringify
    // quotes strings, so "> 5" in the long column id shows as text and an empty cell as a bare
    // null.
    const std::string script = Scripts(page) +
                               "for (var r = 0; r < 3; r++) console.log(JSON.stringify(lx.rows[r].slice(1)));\n";
    xml_test::TempFile file("query.js");
    xml_test::WriteFile(file.path, script);
    std::string result;
    ASSERT_EQ(RunCommand("node '" + file.path + "' 2>&1", &result), 0) << result << "\n" << script;
    EXPECT_EQ(result,
              "[\"> 5\",\"'A\\\"nn'\",null,null]\n"
              "[null,null,\"< 2.5\",null]\n"
              "[null,null,null,null]\n")
        << script;
}

}  // namespace
