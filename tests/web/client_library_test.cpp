// The built-in client script library in its stored form (the byte-order
// mark, CR LF line ends, well-formed ASCII sections uniquely named from the
// names the writers look up) and the regional formats a page writes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "command_support.h"
#include "platform/shr/text16.h"
#include "web/client_library.h"
#include "web/html_escape.h"
#include "web/template_args.h"
#include "web/template_expander.h"
#include "web/web_gen_args.h"
#include "xml/xml_test_support.h"

namespace {

// Every section name a page writer, the expression translation or the
// library writer may ask for.
const std::set<std::u16string>& KnownSections() {
    // Built on the first call and kept, so the returned reference stays valid. A new section in
    // the library needs its name here as well as a new count in the test below.
    static const std::set<std::u16string> names = {
        // Page level.
        u"ControlCreation", u"ControlState", u"ControlInfo", u"RowFocusIndicator", u"ControlCompletion",
        u"FormFieldAssign", u"NestedFormFieldAssign", u"NSLayerFormCtrl", u"AssignContext", u"ShareData",
        u"QueryModeOn", u"QuerySortOn", u"IntlDateFormats", u"IntlNumberFormats",
        // Rows, columns and objects.
        u"CellControlId", u"RowCreation", u"ClientSideRowCreation", u"ColumnCreation", u"RowInfoCreation",
        u"RowInfoCreationWithKey", u"DefineColumnGob", u"DefineComputeGob", u"DependentCompute",
        u"DependentColumn", u"ColumnClassDisplayAndDataValues", u"CodeTableFunctions", u"ExprFunction",
        u"DropDownLXFrame",
        // Event attributes.
        u"InputEvents", u"InputEventsEdit", u"InputEventsWithAcceptText", u"InputEventsDDLXText",
        u"InputEventsDDLX", u"InputEventsRadio", u"InputEventsCheckbox", u"InputEventsCalendar", u"TextEvents",
        u"AnchorEvents", u"ImgEvents", u"TextEventsSort", u"ComputeEvents", u"RegionEvents", u"ButtonEvents",
        u"ImageButtonEvents", u"CSPagingButtonEvents", u"UneventfulButtonEvents", u"UneventfulImageButtonEvents",
        u"DoubleClickedEvent", u"RButtonDownEvent",
        // Transforms.
        u"TransformMSXML40", u"TransformInlineMSXML40", u"TransformMSXML25", u"TransformMozilla",
        u"TransformInlineMozilla",
        // Modules and their functions.
        u"CommonClassHeader", u"CommonClass", u"DatetimeManagement", u"NumberManagement", u"StringManagement",
        u"LX_FormatDate", u"LX_FormatNumber", u"LX_FormatString", u"LX_ShowCodeTableDisplayValue", u"LX_LeftTrim",
        u"LX_RightTrim", u"LX_DaysAfter", u"LX_SecondsAfter", u"LX_Fact", u"LX_LogTen", u"LX_Sign", u"LX_Truncate",
        u"LX_Between", u"LX_BetweenByFunc", u"LX_In", u"LX_InByFunc", u"LX_ConvertLike", u"LX_Fill", u"LX_Mid",
        u"LX_Replace", u"LX_Right", u"LX_Space", u"LX_WordCap", u"LX_DatetimeToDate", u"LX_DatetimeToTime",
        u"LX_RelativeDate", u"LX_RelativeTime", u"LX_DatetimeCompare", u"LX_DateCompare", u"LX_TimeCompare",
        u"LX_DayNumber", u"LX_DayName"};
    return names;
}

// The scan of a section header ends at the first character outside this set.
bool SectionNameChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

TEST(ClientLibrary, StoredAsUtf16WithMarkAndCrLf) {
    // The set drops repeats, so a name listed twice shows up here as a count that is too low.
    EXPECT_EQ(KnownSections().size(), 91u);
    const std::string_view data = ClientScriptLibraryData();
    // The mark takes two bytes and the closing CR LF four. With fewer bytes the subtractions below
    // could wrap around, and substr would throw.
    ASSERT_GE(data.size(), 6u);
    EXPECT_EQ(data.size() % 2, 0u);
    EXPECT_EQ(data.substr(0, 2), std::string_view("\xFF\xFE", 2));
    // The length is given because the bytes contain zeros, at the first of which a plain string
    // would end.
    EXPECT_EQ(data.substr(data.size() - 4), std::string_view("\r\0\n\0", 4));
    EXPECT_NE(data.substr(data.size() - 2), std::string_view("\0\0", 2));  // no terminating zero

    const std::u16string_view text = ClientScriptLibrary();
    // The text view leaves out the mark: two bytes for each unit plus the mark's two make up the
    // data.
    EXPECT_EQ(text.size() * 2 + 2, data.size());
    // Both halves of the pair are checked, so neither a lone CR nor a lone LF gets through. The
    // ASSERTs stop at the first one, as one wrong line end often means thousands.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == u'\r') << "bare line feed at " << i;
        } else if (text[i] == u'\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n') << "bare CR at " << i;
        }
    }
}

TEST(ClientLibrary, SectionsAreWellFormedKnownAndAscii) {
    const std::u16string_view text = ClientScriptLibrary();
    std::set<std::u16string> seen;
    // line stands at the start of a line at each turn, so "#s " counts as a header only there and
    // not in the middle of a line.
    for (size_t line = 0; line < text.size();) {
        if (text.substr(line, 3) == u"#s ") {
            size_t end = line + 3;
            while (end < text.size() && SectionNameChar(text[end])) ++end;
            const std::u16string name(text.substr(line + 3, end - line - 3));
            const std::string shown = text16::ToUtf8(name);
            // Any other character right after the name would mean that the scan cut the name
            // short.
            EXPECT_TRUE(end < text.size() && (text[end] == u' ' || text[end] == u'\r')) << shown;
            EXPECT_TRUE(seen.insert(name).second) << "section twice: " << shown;
            // This looks from the library to the list only; a listed name that the library lacks
            // is not reported, apart from the modules checked at the end.
            EXPECT_EQ(KnownSections().count(name), 1u) << "no writer asks for " << shown;

            bool found = false;
            // The body must be a view into text, not a copy, since the step past the section below
            // subtracts their data pointers.
            const std::u16string_view body = FindTemplateSection(text, name, &found);
            ASSERT_TRUE(found) << "section not closed: " << shown;
            for (char16_t c : body) ASSERT_LT(c, 0x80) << "non-ASCII text in " << shown;
            // Sections never nest.
            EXPECT_EQ(body.find(u"\n#s "), std::u16string_view::npos) << shown;
            // A function section holds the function of its name.
            if (name.starts_with(u"LX_")) {
                EXPECT_NE(body.find(u"function " + name + u"("), std::u16string_view::npos) << shown;
            }
            // Jumps to the end of the body so that its lines are not scanned as headers; the
            // search for a line feed below then moves on to the next line.
            line = size_t(body.data() + body.size() - text.data());
        }
        const size_t lf = text.find(u'\n', line);
        if (lf == std::u16string_view::npos) break;
        line = lf + 1;
    }
    // Had the loop met no header at all, none of its checks would have run; these names make sure
    // that it found the modules.
    for (const char16_t* module : {u"CommonClassHeader", u"CommonClass", u"DatetimeManagement",
                                   u"NumberManagement", u"StringManagement", u"ExprFunction"})
        EXPECT_EQ(seen.count(module), 1u) << text16::ToUtf8(module);
}


// The regional formats a page writes, read by the date module in the page.
TEST(ClientLibrary, PageRegionalFormatsReachTheModules) {
    if (!HaveCommand("node")) GTEST_SKIP() << "node is not installed";
    auto escaped = [](const char16_t* text) {
        std::u16string out;
        EscapeScriptString(&out, text);
        return out;
    };
    // args keeps bare pointers to these texts, so the escaped strings need names that live until
    // the last expansion.
    const std::u16string shortDate = escaped(u"d.m.yyyy"), longDate = escaped(u"dddd \"d\" mmmm"),
                         time = escaped(u"hh:mm:ss"), positive = escaped(u"$#,##0.00"),
                         negative = escaped(u"($#,##0.00)"), decimal = escaped(u","), thousands = escaped(u"'");
    LXWebGenArgs settings;
    LXHTMLTemplateArgs args(&settings);
    SH_TEMPLATE_EXPANDER expander;
    std::u16string script;
    ASSERT_EQ(expander.ExpandSection(ClientScriptLibrary(), u"DatetimeManagement", &script, &args), 0);
    args.action = shortDate.c_str();
    args.body = longDate.c_str();
    args.displayFormat = time.c_str();
    // ExpandSection appends to script, so the date module and both groups of formats end up in one
    // script, in this order.
    ASSERT_EQ(expander.ExpandSection(ClientScriptLibrary(), u"IntlDateFormats", &script, &args), 0);
    // The same fields now carry other values: action, body and displayFormat held the short date,
    // long date and time, and now hold the positive and negative currency formats and the decimal
    // sign. They may change only after the date section is expanded.
    args.action = positive.c_str();
    args.body = negative.c_str();
    args.displayFormat = decimal.c_str();
    args.editFormat = thousands.c_str();
    ASSERT_EQ(expander.ExpandSection(ClientScriptLibrary(), u"IntlNumberFormats", &script, &args), 0);

    xml_test::TempFile file("intl.js");
    xml_test::WriteFile(file.path, text16::ToUtf8(script) +
                                       "console.log(JSON.stringify([LX_shortDateFormat, LX_longDateFormat, "
                                       "LX_timeFormat, LX_posCurrencyFormat, LX_negCurrencyFormat, LX_decimalChar, "
                                       "LX_thousandsChar, LX_dateOrder().join('')]));\n");
    std::string out;
    ASSERT_EQ(RunCommand("node '" + file.path + "' 2>&1", &out), 0) << out;
    // The quotes in the long date are escaped for the script, read back by node and escaped again
    // by JSON.stringify. "dmy" is the order that LX_dateOrder finds in d.m.yyyy. The match is
    // exact, so a warning on standard error would fail it too.
    EXPECT_EQ(out, "[\"d.m.yyyy\",\"dddd \\\"d\\\" mmmm\",\"hh:mm:ss\",\"$#,##0.00\",\"($#,##0.00)\",\",\",\"'\","
                   "\"dmy\"]\n");
}

}  // namespace
