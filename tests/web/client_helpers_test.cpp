// The expression helpers and the drop-down calendar of the client library in
// headless Chromium: a table of helper calls with the values the report
// gives, the calendar's month grid and frame height, its setters, a day
// picked into the element, and the query-mode criteria check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_support.h"
#include "platform/shr/text16.h"
#include "web/client_library.h"
#include "web/template_args.h"
#include "web/template_expander.h"
#include "web/web_gen_args.h"
#include "xml/xml_test_support.h"

namespace {

// Expands the named sections in the order given and joins them into one script, so that order is
// also the order in which the page runs them.
std::string Library(const std::vector<const char16_t*>& names, bool queryMode = false) {
    LXWebGenArgs settings;
    settings.objectName = u"lx";
    settings.queryModeRendering = queryMode;
    LXHTMLTemplateArgs args(&settings);
    SH_TEMPLATE_EXPANDER expander;
    std::string out;
    for (const char16_t* name : names) {
        std::u16string text;
        // ASSERT_EQ returns without a value and cannot be used in a function that returns a
        // string. A section that fails is therefore reported by name and the loop goes on.
        EXPECT_EQ(expander.ExpandSection(ClientScriptLibrary(), name, &text, &args), 0) << text16::ToUtf8(name);
        out += text16::ToUtf8(text);
    }
    return out;
}

// Loads a page with the library and the test's body, and evaluates lvTest().
std::string Evaluate(const std::string& library, const std::string& body) {
    // The page names library.js by a relative path, so the script must be written to the page's
    // own folder.
    xml_test::TempFile file("page.html");
    xml_test::WriteFile(file.folder + "/library.js", library);
    // The library loads in the head, before the body is parsed, so scripts in the body can use its
    // functions. The body goes in as it stands, without escaping.
    xml_test::WriteFile(file.path, "<html><head><script src=\"library.js\"></script></head><body>" + body +
                                       "</body></html>");
    // The report holds an "errors" list and the "value" that lvTest() returned, which the tests
    // search for as text. Standard error is merged in, so a run that breaks down shows its reason
    // in the failure message.
    return CommandOutput("node tests/web/page_check.js '" + file.path + "' 'lvTest()' 2>&1");
}

// A skip in SetUp also keeps the test body from running, so the tests need no check for node of
// their own.
class ClientHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveCommand("node")) GTEST_SKIP() << "node is not installed";
    }
};

TEST_F(ClientHelpers, HelperTable) {
    struct Case {
        const char* call;
        // The call's value as String() shows it, so null and true are expected as words.
        const char* result;
    };
    // LX_DateClass counts years from 1900 and months from 0: (104, 11, 31) is 12/31/2004, and 366
    // days back is 12/31/2003 because 2004 is a leap year. 170! is the last factorial a double can
    // hold, so 171 gives null. A time that would pass midnight gives null instead of wrapping.
    // Colours keep red in the low byte, so 0x102030 becomes 302010. A code value without a match
    // shows itself.
    const std::vector<Case> cases = {
        {"LX_Fact(5)", "120"},
        {"isFinite(LX_Fact(170))", "true"},
        {"LX_Fact(171)", "null"},
        {"LX_Fact(0)", "null"},
        {"LX_Fact(2.5)", "null"},
        {"LX_Mid('abcdef', 2, 3)", "bcd"},
        {"LX_Mid('abcdef', 3)", "cdef"},
        {"LX_Replace('abcdef', 2, 3, 'X')", "aXef"},
        {"LX_Right('abc', 5)", "abc"},
        {"LX_Fill('ab', 5)", "ababa"},
        {"'[' + LX_Space(3) + ']'", "[   ]"},
        {"LX_WordCap('hELLO wORLD')", "Hello World"},
        {"'[' + LX_LeftTrim('  a ') + '][' + LX_RightTrim(' a  ') + '][' + LX_LeftTrim('   ') + ']'", "[a ][ a][]"},
        {"LX_Sign(-4) + ',' + LX_Sign(0) + ',' + LX_Sign(3)", "-1,0,1"},
        {"LX_Truncate(2.789, 2) + ',' + LX_Truncate(-2.789, 1)", "2.78,-2.7"},
        {"LX_Between(5, 1, 10) + ',' + LX_Between(null, 1, 10) + ',' + LX_Between(11, 1, 10)", "true,false,false"},
        {"LX_In(3, 1, 2, 3) + ',' + LX_In(4, 1, 2, 3)", "true,false"},
        {"String(LX_RelativeDate(new LX_DateClass(104, 11, 31), 1))", "1/1/2005"},
        {"String(LX_RelativeDate(new LX_DateClass(104, 11, 31), -366))", "12/31/2003"},
        {"String(LX_RelativeDate(new LX_DateClass(104, 11, 31), 0))", "12/31/2004"},
        {"LX_RelativeTime(new LX_TimeClass(23, 59, 59, 0), 1)", "null"},
        {"LX_BetweenByFunc(new LX_DateClass(124, 0, 5), new LX_DateClass(124, 0, 1), new LX_DateClass(124, 0, 10), "
         "LX_DateCompare)",
         "true"},
        {"LX_BetweenByFunc(new LX_DateClass(124, 0, 11), new LX_DateClass(124, 0, 1), new LX_DateClass(124, 0, 10), "
         "LX_DateCompare)",
         "false"},
        {"LX_ConvertLike('a%b_').test('axxbz') + ',' + LX_ConvertLike('a%b_').test('ab')", "true,false"},
        {"LX_DayName(new LX_DateClass(124, 0, 1))", "Monday"},
        {"convertToRGB(0x0000FF) + ',' + convertToRGB(0x102030)", "ff0000,302010"},
        {"LX_ShowCodeTableDisplayValue.call({column: {displayValue: ['Yes', 'No'], dataValue: ['Y', 'N']}}, "
         "'CodeTable', 'N')",
         "No"},
        {"LX_ShowCodeTableDisplayValue.call({column: {displayValue: ['Yes'], dataValue: ['Y']}}, 'CodeTable', 'Q')",
         "Q"},
        {"'[' + LX_ShowCodeTableDisplayValue('CodeTable', null) + ']'", "[]"},
    };
    std::string script = "<script>function lvTest() { var out = [];\n";
    // Each call has its own try, so one that throws leaves a "throws" line in its place and the
    // others still report.
    for (const Case& c : cases) script += "try { out.push(String(" + std::string(c.call) + ")); } catch (e) { out.push('throws ' + e); }\n";
    script += "return out.join('\\n'); }</script>";
    const std::string library =
        Library({u"CommonClass", u"DatetimeManagement", u"NumberManagement", u"StringManagement",
                 u"LX_ShowCodeTableDisplayValue", u"LX_Fact", u"LX_Mid", u"LX_Replace", u"LX_Right", u"LX_Fill",
                 u"LX_Space", u"LX_WordCap", u"LX_LeftTrim", u"LX_RightTrim", u"LX_Sign", u"LX_Truncate",
                 u"LX_Between", u"LX_In", u"LX_RelativeDate", u"LX_RelativeTime", u"LX_BetweenByFunc",
                 u"LX_DateCompare", u"LX_ConvertLike", u"LX_DayName"});
    const std::string out = Evaluate(library, script);
    // Script errors on the page are checked first, since the value means little after one.
    ASSERT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    std::string expected;
    // The report is JSON, where the line feed between results appears as a backslash and an n,
    // hence the doubled backslash. The separator depends on expected being non-empty, so the first
    // row's result must not be an empty string.
    for (const Case& c : cases) expected += std::string(expected.empty() ? "" : "\\n") + c.result;
    // All rows are compared as one piece between the quotes, so a single wrong, missing or extra
    // result fails; the printed report shows which.
    EXPECT_NE(out.find("\"value\":\"" + expected + "\""), std::string::npos) << out;
}

// The calendar of a February that begins on a Sunday has five weeks; a
// month of six weeks and a time make the frame taller; the setters keep
// the hour, minute and second within their ranges; a picked day reaches
// the element as its text and is accepted.
TEST_F(ClientHelpers, DropDownCalendar) {
    // Only these two sections are loaded, without LX_FormatDate, so the check of the picked day at
    // the end accepts either of two texts.
    const std::string library = Library({u"CommonClass", u"DatetimeManagement"});
    const std::string out = Evaluate(library, R"HTML(
<form name="lx_dataForm"><input name="d_0" value="x"></form>
<iframe id="lx_calFrame" name="lx_calFrame" style="position:absolute;visibility:hidden"></iframe>
<script>
var lx = new HTLX_LorvantineClass("lx");
function lvTest() {
    var out = [], frame = document.getElementById("lx_calFrame");
    var element = document.forms.lx_dataForm.elements.d_0;
    lx.currentControl = element;
    LX_NewCalendar(lx, new LX_DateClass(104, 1, 10), "[SHORTDATE]");
    var doc = frame.contentWindow.document;
    out.push(frame.style.height + " " + frame.style.visibility + " " + doc.querySelectorAll("tr.week").length + " " +
             doc.querySelector("tr.week td").textContent + " " + doc.forms.LX_Calendar.MonthSelector.value);
    LX_NewCalendar(lx, new LX_DatetimeClass(104, 4, 10, 13, 5, 7, 0), "mm/dd/yyyy hh:mm am/pm");
    var c = LX_Cal;
    out.push(frame.style.height + " " + c.LX_getShowHour() + " " + c.ampm + " " + c.min + " " +
             frame.contentWindow.document.forms.LX_Calendar.ampm.value);
    out.push([c.LX_SetHour("13"), c.LX_SetHour("1"), c.LX_SetHour("01"), c.hour, c.LX_SetHour("12"), c.hour].join(" "));
    c.LX_SetAmPm("AM");
    out.push(c.hour + " " + c.LX_getShowHour());
    c.LX_SetAmPm("PM");
    out.push(c.hour + " " + [c.LX_SetMinute("7"), c.LX_SetMinute("60"), c.LX_SetSecond("59"), c.sec].join(" "));
    out.push([c.LX_GetMonthIndex("dec"), c.LX_GetMonDays(1, 2000), c.LX_GetMonDays(1, 1900)].join(" "));
    LX_NewCalendar(lx, new LX_DateClass(124, 2, 4), "yyyy-mm-dd");
    frame.contentWindow.LXCAL_SetItemDateTime(9);
    out.push(element.value + " " + frame.style.display + " " + element.bSetByCal);
    return out.join("|");
}
</script>)HTML");
    ASSERT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    // One part per out.push, split by "|". MonthSelector counts from 0, so February is 1. Hours
    // and minutes must have two digits: "1" and "7" are refused and "01" is taken. "01" under PM
    // is stored as 13 and "12" as 12; switching to AM turns that 12 into 0, still shown as 12, and
    // PM brings it back. February has 29 days in 2000 but 28 in 1900.
    EXPECT_NE(out.find("\"value\":\"163px visible 5 1 1|209px 01 PM 05 PM|false false true 13 true 12|0 12|12 false false true "
                       "59|11 29 28|"),
              std::string::npos)
        << out;
    // The picked day, in the element's format when the page has the format
    // function, else as the date's text.
    EXPECT_TRUE(out.find("|2024-03-09 none true\"") != std::string::npos ||
                out.find("|3/9/2024 none true\"") != std::string::npos)
        << out;
}

// Query mode: the criteria a typed text may hold, by the column's type.
TEST_F(ClientHelpers, QueryCriteria) {
    struct Case {
        // Picks the entry of lx.cols and is also passed on as the column number.
        int column;  // 1 numeric, 2 text
        int row;
        // Pasted between double quotes in the script, so a quote within the criterion must reach
        // it with a backslash, written here as \\\".
        const char* text;
        bool valid;
    };
    // A list needs commas between its values, and nothing may follow a finished value: "5 6"
    // fails, and so does a quoted word with text after it. A text column takes bare words that a
    // numeric column refuses.
    const std::vector<Case> cases = {
        {1, 0, "5", true},
        {1, 0, "> 5", true},
        {1, 0, "<> -3", true},
        {1, 0, "IN (1, 2)", true},
        {1, 0, "IN (1 2)", false},
        {1, 0, "abc", false},
        {1, 0, "5 6", false},
        {1, 0, "; 5", false},
        {1, 0, "1.5E+3", true},
        {2, 0, "abc", true},
        {2, 0, "NOT LIKE 'a%'", true},
        {2, 0, "NOT abc", true},
        {2, 0, "\\\"ab\\\" x", false},
        {2, 0, "IN (a, \\\"b\\\")", true},
        // AND needs a criterion before it: none in the first cell of the first row.
        {1, 0, "AND 5", false},
        {2, 0, "AND x", true},
        {1, 1, "AND 5", true},
        {2, 1, "AND x", true},
    };
    // Query mode is set twice: here on the page's object, and below in the settings the library is
    // expanded with.
    std::string script =
        "<script>function lvTest() {\n"
        "var lx = new HTLX_LorvantineClass('lx');\n"
        "lx.bIsQueryMode = true;\n"
        "lx.cols[1] = new HTLX_ColumnClass(1, 'id', LX_IntParse, LX_IsNumber);\n"
        "lx.cols[2] = new HTLX_ColumnClass(2, 'name', LX_StringParse, LX_IsString);\n"
        "lx.rows[0] = new HTLX_RowClass('', 0, '3', null);\n"
        "lx.rows[1] = new HTLX_RowClass('', 0, null, null);\n"
        "var out = [];\n";
    std::string expected;
    for (const Case& c : cases) {
        script += "out.push(lx.ValidateQueryCriterion(\"" + std::string(c.text) + "\", lx.cols[" +
                  std::to_string(c.column) + "], " + std::to_string(c.row) + ", " + std::to_string(c.column) + "));\n";
        // Built in step with the script's pushes, so the nth word here answers the nth call.
        expected += std::string(expected.empty() ? "" : ",") + (c.valid ? "true" : "false");
    }
    script += "return out.join(','); }</script>";
    const std::string out =
        Evaluate(Library({u"CommonClass", u"NumberManagement", u"StringManagement"}, true), script);
    ASSERT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"value\":\"" + expected + "\""), std::string::npos) << out;
}

}  // namespace
