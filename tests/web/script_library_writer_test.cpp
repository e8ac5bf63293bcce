// The client script library writer: which sections the two option words
// choose and in what order, the conditions and escapes of the expansion,
// its failures and the host entry, and the built-in library's file run in
// Node.js.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "command_support.h"
#include "platform/shr/text16.h"
#include "web/client_library.h"
#include "web/script_library_writer.h"
#include "web/template_expander.h"
#include "web/web_services.h"
#include "xml/xml_test_support.h"

namespace {

// Every section the writer may ask for, each body its own name on a line,
// plus sections it must never write.
std::u16string OrderTemplate() {
    // Listed in the order the writer should use. The first six names and TransformMozilla are in
    // none of the expected texts below, so asking for one of them would make a comparison fail.
    const char* names[] = {
        "ShareData", "ExprFunction", "IntlDateFormats", "IntlNumberFormats", "LX_LogTen", "DropDownLXFrame",
        "CommonClassHeader", "CommonClass", "LX_ShowCodeTableDisplayValue", "LX_Between", "LX_BetweenByFunc",
        "LX_In", "LX_InByFunc", "DatetimeManagement", "LX_FormatDate", "LX_DaysAfter", "LX_SecondsAfter",
        "LX_DatetimeToDate", "LX_DatetimeToTime", "LX_RelativeDate", "LX_RelativeTime", "LX_DatetimeCompare",
        "LX_DateCompare", "LX_TimeCompare", "LX_DayNumber", "LX_DayName", "NumberManagement", "LX_FormatNumber",
        "LX_Fact", "LX_Sign", "LX_Truncate", "StringManagement", "LX_FormatString", "LX_LeftTrim",
        "LX_RightTrim", "LX_ConvertLike", "LX_Fill", "LX_Mid", "LX_Replace", "LX_Right", "LX_Space",
        "LX_WordCap", "TransformMozilla"};
    // Text outside a section must not reach the output, and neither must the name that follows
    // each #es.
    std::string text = "Order fixture: one line per section.\r\n";
    // Written in reverse so that the file's order can only come from the writer.
    for (size_t i = std::size(names); i-- > 0;)
        text += std::string("#s ") + names[i] + "\r\n" + names[i] + "\r\n#es // " + names[i] + "\r\n";
    return text16::FromUtf8(text);
}

// Returns the bytes of the written file. Without rc the call must succeed; a test that expects a
// failure passes rc and checks the code itself, as Failures does.
std::string Write(std::u16string_view templ, uint32_t first, uint32_t second, int32_t* rc = nullptr) {
    xml_test::TempFile file("lx.js");
    int32_t options[7];
    ClientScriptOptionsFromWords(first, second, options);
    int32_t result = WriteClientScriptLibraryFrom(templ, text16::FromUtf8(file.path).c_str(), options);
    if (rc != nullptr) *rc = result;
    else EXPECT_EQ(result, 0);
    return xml_test::ReadFile(file.path);
}

// The low four bits of the first word each choose a group: 1 common, 2 date and time, 4 number, 8
// string. 0xA is 2 plus 8 and gives those two groups, in the fixed order of the writer.
TEST(ScriptLibraryWriter, OptionWordsChooseSectionsInOrder) {
    const std::u16string templ = OrderTemplate();
    const std::string common =
        "CommonClass\r\nLX_ShowCodeTableDisplayValue\r\nLX_Between\r\nLX_BetweenByFunc\r\nLX_In\r\nLX_InByFunc\r\n";
    const std::string datetime =
        "DatetimeManagement\r\nLX_FormatDate\r\nLX_DaysAfter\r\nLX_SecondsAfter\r\nLX_DatetimeToDate\r\n"
        "LX_DatetimeToTime\r\nLX_RelativeDate\r\nLX_RelativeTime\r\nLX_DatetimeCompare\r\nLX_DateCompare\r\n"
        "LX_TimeCompare\r\nLX_DayNumber\r\nLX_DayName\r\n";
    const std::string number = "NumberManagement\r\nLX_FormatNumber\r\nLX_Fact\r\nLX_Sign\r\nLX_Truncate\r\n";
    const std::string string =
        "StringManagement\r\nLX_FormatString\r\nLX_LeftTrim\r\nLX_RightTrim\r\nLX_ConvertLike\r\nLX_Fill\r\n"
        "LX_Mid\r\nLX_Replace\r\nLX_Right\r\nLX_Space\r\nLX_WordCap\r\n";
    // Written whatever the words say, even when both are 0.
    const std::string header = "CommonClassHeader\r\n";
    struct Case {
        uint32_t first, second;
        std::string expected;
    };
    // The second word makes no difference to this template, which has no conditions. In the last
    // case the low four bits of the first word and the low two of the second are clear, so only
    // the header remains.
    const Case cases[] = {
        {0, 0, header},
        {0xF, 0, header + common + datetime + number + string},
        {0xF, 3, header + common + datetime + number + string},
        {0x1, 0, header + common},
        {0x2, 0, header + datetime},
        {0x4, 0, header + number},
        {0x8, 0, header + string},
        {0xA, 0, header + datetime + string},
        {0xFFFFFFF0u, 0xFFFFFFFCu, header},  // other bits are ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(templ, c.first, c.second), c.expected) << c.first << " " << c.second;
}

TEST(ScriptLibraryWriter, SecondWordSetsEventsAndScriptableConditions) {
    // The header tests the escapes: $$ gives a dollar sign, $# a hash and $N the name, so the
    // trailing $$$# comes out as $#. The common section mixes the #ifdef block form with the
    // one-line #if form.
    const std::u16string templ = text16::FromUtf8(
        "#s CommonClassHeader\n// head $$x $#y $N $$$#\n#es\n"
        "#s CommonClass\n"
        "base;\n"
        "#ifdef CLIENTEVENTS\nevents;\n#if XMLEVENTS xml;#eif\n#endif\n"
        "#if CLIENTSCRIPTABLE scriptable;#eif\n"
        "#if NOTXMLEVENTS never;#eif#if NOT4GLWEB form;#eif#if JAVASCRIPT40 re;#eif"
        "#if AUTOSELECT never;#eif#if QUERYMODERENDERING q;#eif\n"
        "#es\n");
    const std::string head = "// head $x #y htmllx $#\n";
    // What remains of the last template line for each of the four words. NOTXMLEVENTS is not the
    // reverse of XMLEVENTS: with word 0 both are false, so its text is missing even there.
    const std::string tail = "form;re;q;\n";
    // A false one-line "#if" leaves the line's end.
    EXPECT_EQ(Write(templ, 1, 0), head + "base;\n\n" + tail);
    // Bit 1 turns on both CLIENTEVENTS and the XMLEVENTS nested in it. The #ifdef and #endif lines
    // vanish together with their line ends, so the only empty line left comes from the false
    // CLIENTSCRIPTABLE line.
    EXPECT_EQ(Write(templ, 1, 1), head + "base;\nevents;\nxml;\n\n" + tail);
    EXPECT_EQ(Write(templ, 1, 2), head + "base;\nscriptable;\n" + tail);
    EXPECT_EQ(Write(templ, 1, 3), head + "base;\nevents;\nxml;\nscriptable;\n" + tail);
}

// The two words expand into seven flags, and with all the known bits set each flag is 1. A missing
// path and a path that cannot be opened have different codes, so a caller can tell them apart.
TEST(ScriptLibraryWriter, Failures) {
    int32_t options[7];
    ClientScriptOptionsFromWords(0xF, 3, options);
    const int32_t expected[7] = {1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(options[i], expected[i]) << i;

    EXPECT_EQ(WriteClientScriptLibrary(nullptr, options), kScriptLibraryFail);
    EXPECT_EQ(WriteClientScriptLibrary(u"", options), kScriptLibraryFail);
    // Fails because the folder is absent and the writer does not create it.
    EXPECT_EQ(WriteClientScriptLibrary(u"/nonexistent/folder/lx.js", options), kScriptLibraryCannotOpen);

    // Without a template the file is created and left empty.
    int32_t rc = 0;
    // Passing rc keeps Write from demanding success, so both the empty file and the failure code
    // can be checked.
    EXPECT_EQ(Write(u"", 0xF, 3, &rc), "");
    EXPECT_EQ(rc, kScriptLibraryFail);
}

TEST(ScriptLibraryWriter, BuiltInLibraryRunsInNode) {
    // Options 0: only the header, a comment block.
    const std::string header = Write(ClientScriptLibrary(), 0, 0);
    ASSERT_TRUE(header.starts_with("//\r\n// Lorvantine client script library\r\n")) << header;
    size_t lines = 0;
    // Stepping by 2 moves past the line end just found; without it find would return the same
    // position for ever.
    for (size_t p = 0; (p = header.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 27u);

    xml_test::TempFile file("lx.js");
    int32_t options[7];
    ClientScriptOptionsFromWords(0xF, 3, options);
    // Unlike Write, this entry takes no template and uses the built-in one. The header written
    // above must be the start of this file too.
    ASSERT_EQ(WriteClientScriptLibrary(text16::FromUtf8(file.path).c_str(), options), 0);
    const std::string library = xml_test::ReadFile(file.path);
    ASSERT_TRUE(library.starts_with(header));
    // No section directive may survive the expansion, or Node.js could not parse the file.
    EXPECT_EQ(library.find("#s "), std::string::npos);
    EXPECT_EQ(library.find("#es"), std::string::npos);

    xml_test::TempFile check("check.js");
    // runInThisContext runs the library in the global scope, so its functions can be called by
    // plain name afterwards. Loading it with require would keep them inside the module.
    xml_test::WriteFile(check.path,
                        "require('vm').runInThisContext(require('fs').readFileSync('" + file.path + "', 'utf8'));\n"
                        "console.log([typeof LX_Trim, typeof LX_Between, typeof LX_DayName, typeof LX_Truncate,\n"
                        "  typeof LX_WordCap, LX_Between(2, 1, 3), LX_Fill('ab', 5)].join(' '));\n");
    std::string out;
    // Error output is joined to the normal output, so a script error shows up in the message of
    // the failing assertion.
    FILE* pipe = popen(("node '" + check.path + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    // The pipe is read to its end before pclose, which waits for Node.js to exit; a child blocked
    // on a full pipe would never finish.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << out;
    // Five functions exist, 2 lies between 1 and 3, and filling to five characters repeats ab and
    // cuts it: ababa.
    EXPECT_EQ(out, "function function function function function true ababa\n");
}


// Each condition prints its own name when it is true, so one string shows the whole set. Only
// CLIENTEVENTS, XMLEVENTS and CLIENTSCRIPTABLE depend on the second word; the rest are fixed.
TEST(ScriptLibraryWriter, FixedSettingsAnswerConditionsAndVariables) {
    const char* names[] = {"INPUTFORM",   "CLIENTVALIDATION", "CLIENTEVENTS",       "CLIENTSCRIPTABLE",
                           "CLIENTFORMATTING", "CLIENTCOMPUTEDFIELDS", "AUTOSELECT", "JAVASCRIPT40",
                           "NOTJAVASCRIPT40", "4GLWEB",      "NOT4GLWEB",        "XMLWEB",
                           "NOTXMLWEB",   "XMLEVENTS",        "NOTXMLEVENTS",       "SHAREDATARENDERING",
                           "QUERYMODERENDERING", "ROWFOCUSINDICATOR", "CLIENTCALLBACK"};
    std::string body;
    // The blank after the condition's name is consumed and the one before #eif is kept, so each
    // true name comes out followed by one blank.
    for (const char* name : names) body += std::string("#if ") + name + " " + name + " #eif";
    const std::u16string templ =
        text16::FromUtf8("#s CommonClassHeader\n" + body + "\n$N|$M|$R|$C|$G|$A|$B|$D|$E|$S|$0|$4|$5|$9|$I|$Z\n#es\n");
    const std::string always = "INPUTFORM CLIENTVALIDATION ";
    const std::string middle = "CLIENTFORMATTING CLIENTCOMPUTEDFIELDS JAVASCRIPT40 NOT4GLWEB XMLWEB ";
    const std::string last = "SHAREDATARENDERING QUERYMODERENDERING ROWFOCUSINDICATOR CLIENTCALLBACK \n";
    // Values in the order of the $ list above, with bars to make empty ones visible: $M, $A, $B,
    // $D, $E, $S and $Z expand to nothing, $R and $C to -1.
    const std::string variables = "htmllx||-1|-1|no_name||||||-1|-1|false|false|0|\n";
    struct Case {
        uint32_t second;
        std::string expected;
    } const cases[] = {
        {0, always + middle + last},
        {1, always + "CLIENTEVENTS " + middle + "XMLEVENTS " + last},
        {2, always + "CLIENTSCRIPTABLE " + middle + last},
        {3, always + "CLIENTEVENTS CLIENTSCRIPTABLE " + middle + "XMLEVENTS " + last},
    };
    for (const Case& c : cases) EXPECT_EQ(Write(templ, 0, c.second), c.expected + variables) << c.second;
}

// The option words of the script files a page includes: each module on its
// own and all of them, with and without client events and scripting.
TEST(ScriptLibraryWriter, WrittenLibrariesAreValidScript) {
    if (!HaveCommand("node")) GTEST_SKIP() << "node is not installed";
    // Holds the full text of each library already parsed. The loops make 24 combinations, and each
    // distinct text costs just one start of Node.js.
    std::set<std::string> checked;
    for (uint32_t first : {0x0u, 0x1u, 0x2u, 0x4u, 0x8u, 0xFu}) {
        for (uint32_t second : {0x0u, 0x1u, 0x2u, 0x3u}) {
            xml_test::TempFile file("lx.js");
            int32_t options[7];
            ClientScriptOptionsFromWords(first, second, options);
            ASSERT_EQ(WriteClientScriptLibrary(text16::FromUtf8(file.path).c_str(), options), 0);
            // Files the words make alike are parsed once.
            if (!checked.insert(xml_test::ReadFile(file.path)).second) continue;
            std::string out;
            // The --check option parses without running, so this finds syntax errors left by the
            // expansion but not calls to functions of a module that was not chosen.
            EXPECT_EQ(RunCommand("node --check '" + file.path + "' 2>&1", &out), 0)
                << "options " << first << " " << second << ":\n"
                << out;
        }
    }
}

}  // namespace
