// The XSLT generator's cells: links, check boxes, radio buttons, edit
// fields and drop-down lists. Each page is checked twice: the style sheet
// and data by XPath, and the page xsltproc makes of them by xmllint, with
// each row's value, checked or selected state and tab index.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "web/xhtml_row_record.h"
#include "web/xslt_generator.h"
#include "web/xslt_test_support.h"

using namespace xslt_test;

namespace {

// A page of detail band rows, one row each, built from each row's cells.
std::string DetailPage(const std::vector<std::string>& rows) {
    std::string page = "<div id=\"htmllx\">";
    // The index serves as the row number in the class, the id and the row attribute. Cells passed
    // in must carry suffixes that fit it: with one row per detail, the cells of rows[2] end in
    // "_2".
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i);
        page += "<div class=\"htmllx_detail_" + n + "\" id=\"htmllx_detail_" + n + "\" __qvband=\"detail\" row=\"" + n +
                "\">" + rows[i] + "</div>";
    }
    return page + "</div>";
}

// Unlike the detail bands, the header has no row suffix and no __qvband mark. Cells tested here
// are taken as standing outside the repeated rows.
std::string HeaderPage(const std::string& cells) {
    return "<div id=\"htmllx\"><div class=\"htmllx_header\" id=\"htmllx_header\" row=\"0\">" + cells + "</div></div>";
}

// The span's id and the input's name carry the same suffix, as both must turn into the same row
// expression. The label "Paid" follows the input as bare text, so a test can see that it stays in
// the template and out of the data.
std::string CheckBox(int row, const std::string& value, bool checked, int tabIndex) {
    const std::string n = std::to_string(row);
    return "<span id=\"paid_" + n + "\"><input type=\"checkbox\" name=\"paid_" + n + "\"" +
           (checked ? " checked=\"checked\"" : "") + " value=\"" + value + "\" tabindex=\"" +
           std::to_string(tabIndex) + "\" onclick=\"{return false;}\"/>Paid</span>";
}

}  // namespace

// Three rows fold into one template for the key "paid", with the suffix "_0" to "_2" taken off.
// What differs between the rows has to come from the data or from tests on the row number. The tab
// indexes 5, 8 and 11 follow 5 + 3 * i, which the loops below rely on.
TEST(XsltCells, CheckBoxRowsKeepValueCheckedStateAndTabIndex) {
    const std::string page =
        DetailPage({CheckBox(0, "Y", true, 5), CheckBox(1, "N", false, 8), CheckBox(2, "Y", true, 11)});
    PageRun run(page, Settings());
    ASSERT_EQ(run.result, xsOk);
    const std::string t = "/*/xsl:template[@match=\"paid\"]";
    EXPECT_EQ(run.S("count(" + t + ")"), "1");
    // XSLT requires the parameters of a template to come before its other content.
    EXPECT_EQ(run.S("local-name(" + t + "/*[1])"), "param");
    EXPECT_EQ(run.S("string(" + t + "/span/@id)"), "paid_{$pagerow}");
    EXPECT_EQ(run.S("string(" + t + "/span/text())"), "Paid");
    const std::string input = t + "/span/input";
    EXPECT_EQ(run.S("string(" + input + "/@name)"), "paid_{$pagerow}");
    // These three differ from row to row, so none may remain as a fixed attribute copied from the
    // first row; they are made by instructions inside the input.
    EXPECT_EQ(run.S("count(" + input + "/@value | " + input + "/@checked | " + input + "/@tabindex)"), "0");
    // Attributes in a style sheet are value templates, where braces enclose an expression. Braces
    // that belong to the text must be doubled, or the processor would try to evaluate "return
    // false;". The single braces in paid_{$pagerow} are meant to be evaluated.
    EXPECT_EQ(run.S("string(" + input + "/@onclick)"), "{{return false;}}");
    EXPECT_EQ(run.S("string(" + input + "/xsl:attribute[1]/@name)"), "value");
    EXPECT_EQ(run.S("string(" + input + "/xsl:attribute[1]/xsl:value-of/@select)"), "text()");
    const std::string tab = input + "/xsl:attribute[@name=\"tabindex\"]";
    EXPECT_EQ(run.S("count(" + tab + "/xsl:if)"), "3");
    // XPath counts from 1 and $pagerow from 0, so the second xsl:if tests $pagerow=1 and holds 8.
    for (int i = 0; i < 3; ++i) {
        const std::string c = tab + "/xsl:if[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(run.S("string(" + c + "/@test)"), "$pagerow=" + std::to_string(i));
        EXPECT_EQ(run.S("string(" + c + ")"), std::to_string(5 + 3 * i));
    }
    EXPECT_EQ(run.S("string(" + input + "/xsl:if/@test)"), "text()='Y'");
    EXPECT_EQ(run.S("string(" + input + "/xsl:if/xsl:attribute/@name)"), "checked");
    EXPECT_EQ(run.D("count(/htmllx/detail/paid)"), "3");
    EXPECT_EQ(run.D("string(/htmllx/detail[2]/paid)"), "N");

    // Runs the generated sheet over its own data, so the checks below are on the page as it comes
    // out and not on how the sheet is built.
    Transformed out(run.gen);
    const char* values[] = {"Y", "N", "Y"};
    for (int i = 0; i < 3; ++i) {
        const std::string in = "//span[@id=\"paid_" + std::to_string(i) + "\"]/input[@name=\"paid_" +
                               std::to_string(i) + "\"]";
        EXPECT_EQ(out.X("string(" + in + "/@value)"), values[i]);
        EXPECT_EQ(out.X("string(" + in + "/@tabindex)"), std::to_string(5 + 3 * i));
        // The middle row holds "N", which fails text()='Y', so it must lose the checked attribute
        // that the first row had.
        EXPECT_EQ(out.X("count(" + in + "[@checked=\"checked\"])"), i == 1 ? "0" : "1");
        EXPECT_EQ(out.X("string(" + in + "/@onclick)"), "{return false;}");
    }
}

// The test is derived from the first row alone. A checked box with value v gives text()='v'; an
// unchecked one gives text()!='v', so the sheet then checks a box with any other value. In the
// second case "N" is unchecked, and a row holding "Y" therefore comes out checked.
TEST(XsltCells, CheckedTestOfTheFirstRow) {
    struct Case {
        const char* value;  // as the page writes it
        bool checked;
        const char* test;
        const char* row;  // another row's value, shown checked or not
        bool rowChecked;
    } cases[] = {
        {"Y", true, "text()='Y'", "N", false},
        {"N", false, "text()!='N'", "Y", true},
        {"it&apos;s", true, "text()=\"it's\"", "it's", true},
        {"a&apos;b&quot;c", true, "text()=concat('a',\"'\",'b\"c')", "a'b\"c", true},
    };
    // XPath 1.0 has no escape inside a string literal. A value with an apostrophe is put in double
    // quotes, and one with both kinds of quote is joined by concat from pieces that each hold one
    // kind.
    for (const Case& c : cases) {
        const std::string page = HeaderPage("<div id=\"flag\"><input type=\"checkbox\" name=\"flag\" value=\"" +
                                            std::string(c.value) + "\"" + (c.checked ? " checked=\"checked\"" : "") +
                                            "/></div>");
        PageRun run(page, Settings());
        ASSERT_EQ(run.result, xsOk);
        EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"flag\"]/div/input/xsl:if/@test)"), c.test);
        EXPECT_EQ(run.S("count(//input/@checked)"), "0");
        Transformed out(run.gen);
        EXPECT_EQ(out.X("count(//input[@checked=\"checked\"])"), c.checked ? "1" : "0") << c.test;
        EXPECT_EQ(out.X("string(//div[@id=\"flag\"]/input/@name)"), "flag");
        // The same sheet over another row's value.
        xmlNode* flag = xmlDocGetRootElement(run.gen.Data()->Doc())->children->children;
        // The old text has to go first, since AppendText adds to what is there and "Y" followed by
        // "N" would give "YN". The new value goes in as plain text, because libxml2's
        // xmlNodeSetContent reads entity references in what it is given.
        xmlNodeSetContent(flag, nullptr);
        run.gen.Data()->AppendText(flag, text16::FromUtf8(c.row));
        Transformed other(run.gen);
        EXPECT_EQ(other.X("count(//input[@checked=\"checked\"])"), c.rowChecked ? "1" : "0") << c.test;
    }
}

// The checked button is stored in the data as the group's value. Each button of the template then
// compares that value with its own, so one template serves rows with different choices.
TEST(XsltCells, RadioGroupRowsCheckTheirValue) {
    // checked is the index of the button that is on, and -1 leaves the whole group off. The three
    // buttons of a row share one tab index. A line break follows the second button, so that markup
    // between the buttons is covered too.
    auto group = [](int row, int checked, int tabBase) {
        const std::string n = std::to_string(row);
        std::string cell = "<span id=\"st_" + n + "\">";
        const char* values[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            cell += "<input type=\"radio\" name=\"st_" + n + "\"" + (checked == i ? " checked=\"checked\"" : "") +
                    " value=\"" + values[i] + "\" tabindex=\"" + std::to_string(tabBase) + "\"/>" + values[i];
            if (i == 1) cell += "<br/>";
        }
        return cell + "</span>";
    };
    // Row 0 has "B" on, row 1 nothing, row 2 "C"; their tab indexes are 3, 6 and 9.
    PageRun run(DetailPage({group(0, 1, 3), group(1, -1, 6), group(2, 2, 9)}), Settings());
    ASSERT_EQ(run.result, xsOk);
    const std::string named = "/*/xsl:template[@name=\"st_tabindex\"]";
    // The tab index tests stand once in a named template that the buttons call, rather than being
    // repeated in each of the three inputs.
    EXPECT_EQ(run.S("string(" + named + "/xsl:param/@name)"), "tabrow");
    EXPECT_EQ(run.S("count(" + named + "/xsl:if)"), "3");
    EXPECT_EQ(run.S("string(" + named + "/xsl:if[3]/@test)"), "$tabrow=2");
    EXPECT_EQ(run.S("string(" + named + "/xsl:if[3])"), "9");
    // Written before the group's own template.
    EXPECT_EQ(run.S("count(" + named + "/following-sibling::xsl:template[@match=\"st\"])"), "1");
    const std::string t = "/*/xsl:template[@match=\"st\"]";
    EXPECT_EQ(run.S("count(" + t + ")"), "1");
    EXPECT_EQ(run.S("string(" + t + "/span/@id)"), "st_{$pagerow}");
    EXPECT_EQ(run.S("count(" + t + "/span/input)"), "3");
    EXPECT_EQ(run.S("count(" + t + "/span/br)"), "1");
    // A fixed checked attribute taken over from the first row would turn "B" on in each row.
    EXPECT_EQ(run.S("count(" + t + "/span/input/@checked)"), "0");
    EXPECT_EQ(run.S("string(" + t + "/span/input[2]/@name)"), "st_{$pagerow}");
    EXPECT_EQ(run.S("string(" + t + "/span/input[2]/xsl:if/@test)"), "text()='B'");
    EXPECT_EQ(run.S("string(" + t + "/span/input[2]/xsl:attribute[@name=\"tabindex\"]/xsl:call-template/@name)"),
              "st_tabindex");
    // A named template does not see the caller's parameters, so the row number must be handed over
    // as tabrow.
    EXPECT_EQ(run.S("string(" + t + "/span/input[2]//xsl:with-param[@name=\"tabrow\"]/@select)"), "$pagerow");
    EXPECT_EQ(run.D("count(/htmllx/detail/st)"), "3");
    EXPECT_EQ(run.D("string(/htmllx/detail[1]/st)"), "B");
    // With no button on, the element is there but empty. It has no text node, so text()='A' and
    // the other comparisons are false for it.
    EXPECT_EQ(run.D("count(/htmllx/detail[2]/st/node())"), "0");
    EXPECT_EQ(run.D("string(/htmllx/detail[3]/st)"), "C");

    Transformed out(run.gen);
    const char* checkedValue[] = {"B", "", "C"};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        const std::string radios = "//span[@id=\"st_" + n + "\"]/input[@name=\"st_" + n + "\"]";
        EXPECT_EQ(out.X("count(" + radios + ")"), "3");
        // For row 1 the path finds nothing and string() gives "", which matches the empty entry of
        // checkedValue.
        EXPECT_EQ(out.X("string(" + radios + "[@checked=\"checked\"]/@value)"), checkedValue[i]);
        EXPECT_EQ(out.X("count(" + radios + "[@checked])"), i == 1 ? "0" : "1");
        EXPECT_EQ(out.X("string(" + radios + "[3]/@tabindex)"), std::to_string(3 + 3 * i));
    }
}

TEST(XsltCells, SecondRowOfABandRowIsNamedWithItsOffset) {
    // Two rows per detail: the cells of the band row's second row (suffix
    // 1) come after a cell of the first.
    const std::string page = DetailPage(
        {"<span id=\"a_0\">x</span>"
         "<span id=\"c_1\"><input type=\"checkbox\" name=\"c_1\" value=\"Y\"/></span>"
         "<span id=\"r_1\"><input type=\"radio\" name=\"r_1\" value=\"A\" checked=\"checked\"/></span>"
         "<input type=\"text\" name=\"e_1\" class=\"e_1\" value=\"v\"/>"
         "<select name=\"l_1\" id=\"l_1\"><option value=\"A\" selected=\"selected\">A</option></select>"});
    // The second argument is the number of rows per detail. The detail starts at row 0 and its
    // cells end in "_1", so the offset is 1 - 0 = 1 and the names become {$pagerow+1}.
    PageRun run(page, Settings(xsPagingPostBack, 2, 2));
    ASSERT_EQ(run.result, xsOk);
    EXPECT_EQ(run.S("string(//xsl:template[@match=\"c\"]//input/@name)"), "c_{$pagerow+1}");
    EXPECT_EQ(run.S("string(//xsl:template[@match=\"r\"]//input/@name)"), "r_{$pagerow+1}");
    EXPECT_EQ(run.S("string(//xsl:template[@match=\"e\"]/input/@name)"), "e_{$pagerow+1}");
    // The class equals the field's key with its suffix, so it is turned into a row expression just
    // like the name. A class that is not the key stays as it is, as the edit field test shows.
    EXPECT_EQ(run.S("string(//xsl:template[@match=\"e\"]/input/@class)"), "e_{$pagerow+1}");
    EXPECT_EQ(run.S("string(//xsl:template[@match=\"l\"]/select/@name)"), "l_{$pagerow+1}");
    EXPECT_EQ(run.S("string(//xsl:template[@match=\"l\"]/select/@id)"), "l_{$pagerow+1}");
    Transformed out(run.gen);
    // On the page $pagerow is 0 for this detail, and 0 + 1 brings back the name e_1.
    EXPECT_EQ(out.X("string(//input[@name=\"e_1\"]/@value)"), "v");
    EXPECT_EQ(out.X("count(//input[@name=\"r_1\"][@checked])"), "1");
    EXPECT_EQ(out.X("count(//select[@name=\"l_1\"]/option[@selected])"), "1");
}

TEST(XsltCells, EditFieldsAcrossRows) {
    auto field = [](int row, const std::string& value, const std::string& extra) {
        const std::string n = std::to_string(row);
        return "<input type=\"text\" name=\"amt_" + n + "\" class=\"edit\" value=\"" + value + "\" tabindex=\"" +
               std::to_string(20 + row) + "\"" + extra + "/>";
    };
    // The second value has braces and the third an escaped "<". Values go into the data, where
    // braces mean nothing, so unlike attributes of the sheet they are not doubled.
    PageRun run(DetailPage({field(0, "1.5", ""), field(1, "{x}", ""), field(2, "a&lt;b", "")}), Settings());
    ASSERT_EQ(run.result, xsOk);
    const std::string t = "/*/xsl:template[@match=\"amt\"]";
    EXPECT_EQ(run.S("count(" + t + ")"), "1");
    EXPECT_EQ(run.S("string(" + t + "/input/@class)"), "edit");  // not the key: kept
    // A value left here would be the first row's "1.5", repeated on each row.
    EXPECT_EQ(run.S("count(" + t + "/input/@value)"), "0");
    EXPECT_EQ(run.S("count(" + t + "/input/xsl:attribute[@name=\"tabindex\"]/xsl:if)"), "3");
    EXPECT_EQ(run.D("string(/htmllx/detail[2]/amt)"), "{x}");
    Transformed out(run.gen);
    EXPECT_EQ(out.X("string(//input[@name=\"amt_1\"]/@value)"), "{x}");
    EXPECT_EQ(out.X("string(//input[@name=\"amt_2\"]/@value)"), "a<b");
    EXPECT_EQ(out.X("string(//input[@name=\"amt_2\"]/@tabindex)"), "22");

    // Read-only fields stay put when client paging shifts rows of a detail
    // band of several rows.
    for (int32_t rowsPerDetail : {3, 1}) {
        // The mark gob="text" is expected for three rows per detail and must be absent for one row
        // per detail, where string() of the missing attribute gives "".
        PageRun ro(DetailPage({field(0, "1", " readonly=\"readonly\"")}),
                   Settings(xsPagingXmlClient, rowsPerDetail, 3));
        ASSERT_EQ(ro.result, xsOk);
        EXPECT_EQ(ro.D("string(//amt/@gob)"), rowsPerDetail == 3 ? "text" : "");
    }
}

TEST(XsltCells, DropDownListRowsSelectTheirValue) {
    // With notInList true, selected must not be null: it is then added as a fourth option, marked
    // as selected and as notinoption. With notInList false, a null selected gives a row with no
    // choice. The span behind the list checks that an empty list value does not take in the cell
    // after it.
    auto list = [](int row, const char* selected, bool notInList) {
        const std::string n = std::to_string(row);
        std::string cell = "<select name=\"dept_" + n + "\" tabindex=\"" + std::to_string(30 + row) + "\">";
        for (const char* v : {"A", "B", "C"}) {
            cell += "<option value=\"" + std::string(v) + "\"" +
                    (selected != nullptr && !notInList && std::string(v) == selected ? " selected=\"selected\"" : "") +
                    ">" + v + " dept</option>";
        }
        if (notInList)
            cell += "<option value=\"" + std::string(selected) + "\" selected=\"selected\" notinoption=\"true\">" +
                    selected + "</option>";
        return cell + "</select><span id=\"after_" + n + "\">" + n + "</span>";
    };
    // The three rows are the three situations of a list: a value among its options, a value
    // outside them that also has an apostrophe, and no value.
    PageRun run(DetailPage({list(0, "B", false), list(1, "X'1", true), list(2, nullptr, false)}), Settings());
    ASSERT_EQ(run.result, xsOk);
    const std::string o = "/*/xsl:template[@name=\"dept_option\"]";
    // The options are written once in a named template and shared by the rows. The row's value
    // comes in as elect, and the mark for a value outside the list as notinoption.
    EXPECT_EQ(run.S("string(" + o + "/xsl:param[1]/@name)"), "elect");
    EXPECT_EQ(run.S("string(" + o + "/xsl:param[2]/@name)"), "notinoption");
    EXPECT_EQ(run.S("count(" + o + "/option)"), "3");
    EXPECT_EQ(run.S("string(" + o + "/option[2]/xsl:if/@test)"), "$elect='B'");
    EXPECT_EQ(run.S("string(" + o + "/option[2]/text())"), "B dept");
    EXPECT_EQ(run.S("count(" + o + "/option/@selected)"), "0");
    EXPECT_EQ(run.S("string(" + o + "/xsl:if[1]/@test)"), "$notinoption='true'");
    // A value outside the list has no fixed option, so one is made from the value itself.
    EXPECT_EQ(run.S("string(" + o + "/xsl:if[1]/option/@value)"), "{$elect}");
    // A blank only for an empty value that is not its own option already.
    EXPECT_EQ(run.S("string(" + o + "/xsl:if[2]/@test)"), "string($elect)='' and not($notinoption='true')");
    EXPECT_EQ(run.S("string(" + o + "/xsl:if[2]/option/@value)"), "");
    // Calling a named template keeps the current node, so node() still looks at the row's dept
    // element. The blank is selected exactly when that element has no content.
    EXPECT_EQ(run.S("string(" + o + "/xsl:if[2]/option/xsl:if/@test)"), "not(node())");
    EXPECT_EQ(run.S("count(" + o + "/following-sibling::xsl:template[@match=\"dept\"])"), "1");
    const std::string t = "/*/xsl:template[@match=\"dept\"]";
    EXPECT_EQ(run.S("count(" + t + ")"), "1");
    EXPECT_EQ(run.S("string(" + t + "/select/@name)"), "dept_{$pagerow}");
    EXPECT_EQ(run.S("count(" + t + "/select/option)"), "0");
    EXPECT_EQ(run.S("string(" + t + "/select/xsl:call-template/@name)"), "dept_option");
    EXPECT_EQ(run.S("string(" + t + "/select/xsl:call-template/xsl:with-param[1]/@select)"), "text()");
    // The mark is read from the data row, where it stands as an attribute next to the value it
    // belongs to.
    EXPECT_EQ(run.S("string(" + t + "/select/xsl:call-template/xsl:with-param[2]/@select)"), "@notinoption");
    EXPECT_EQ(run.S("count(" + t + "/select/xsl:attribute[@name=\"tabindex\"]/xsl:if)"), "3");
    EXPECT_EQ(run.D("string(/htmllx/detail[1]/dept)"), "B");
    EXPECT_EQ(run.D("count(/htmllx/detail[1]/dept/@notinoption)"), "0");
    EXPECT_EQ(run.D("string(/htmllx/detail[2]/dept)"), "X'1");
    EXPECT_EQ(run.D("string(/htmllx/detail[2]/dept/@notinoption)"), "true");
    // No selected option leaves dept empty, and string($elect) is then "", which brings in the
    // blank.
    EXPECT_EQ(run.D("count(/htmllx/detail[3]/dept/node())"), "0");
    EXPECT_EQ(run.D("name(/htmllx/detail[3]/*[2])"), "after");  // a sibling, not a child

    Transformed out(run.gen);
    const char* shown[] = {"B", "X'1", ""};
    for (int i = 0; i < 3; ++i) {
        const std::string s = "//select[@name=\"dept_" + std::to_string(i) + "\"]";
        // Exactly one option is selected in each row, the blank being the one for row 2. Two would
        // mean that the blank or the extra option was added on top of a match.
        EXPECT_EQ(out.X("count(" + s + "/option[@selected=\"selected\"])"), "1") << i;
        EXPECT_EQ(out.X("string(" + s + "/option[@selected]/@value)"), shown[i]) << i;
        EXPECT_EQ(out.X("string(" + s + "/@tabindex)"), std::to_string(30 + i));
    }
    EXPECT_EQ(out.X("string(//select[@name=\"dept_1\"]/option[@selected])"), "X'1");
    // Rows with a value offer no blank; the empty row one, selected.
    EXPECT_EQ(out.X("count(//select[@name=\"dept_0\"]/option)"), "3");
    // The three shared options and the row's own "X'1". In row 2 the fourth is the blank instead.
    EXPECT_EQ(out.X("count(//select[@name=\"dept_1\"]/option)"), "4");
    EXPECT_EQ(out.X("count(//select[@name=\"dept_2\"]/option)"), "4");
}

TEST(XsltCells, ListsOutsideTheDetailKeepTheirOptionsInline) {
    struct Case {
        const char* options;
        const char* options_kept;  // the template's own options
        bool emptyAdded;           // a blank for an empty value, when no option has an empty value
        const char* shown;         // the value selected on the page
        const char* shownOptions;  // how many options the page shows
    } cases[] = {
        {"<option value=\"A\">A</option><option value=\"{B}\" selected=\"selected\">{B}</option>", "2", true, "{B}",
         "2"},
        {"<option value=\"\"></option><option value=\"A\">A</option>"
         "<option value=\"{B}\" selected=\"selected\">{B}</option>",
         "3", false, "{B}", "3"},
        {"<option value=\"A\">A</option><option value=\"{B}\">{B}</option>", "2", true, "", "3"},
    };
    // The first case has a selected value and gets a blank that applies to empty data alone: 2
    // options kept and 2 shown. The second brings its own empty option, so none is added. The
    // third has nothing selected, so the page shows its 2 options and the added blank, 3 in all.
    for (const Case& c : cases) {
        PageRun run(HeaderPage(std::string("<select name=\"pick\">") + c.options + "</select>"), Settings());
        ASSERT_EQ(run.result, xsOk);
        const std::string t = "/*/xsl:template[@match=\"pick\"]";
        // Outside the detail band the options stand in the cell's own template, with no named one
        // to call.
        EXPECT_EQ(run.S("count(/*/xsl:template[@name=\"pick_option\"])"), "0");
        EXPECT_EQ(run.S("count(" + t + "/select/option)"), c.options_kept);
        EXPECT_EQ(run.S("string(" + t + "/select/option[xsl:if/@test=\"text()='A'\"]/@value)"), "A");
        // The same value is written in two ways. The test attribute is an expression already, so
        // "{B}" stays as it is, while the value attribute is a value template and needs "{{B}}".
        EXPECT_EQ(run.S("string(" + t + "/select/option[xsl:if/@test=\"text()='{B}'\"]/@value)"), "{{B}}");
        EXPECT_EQ(run.S("count(" + t + "/select/xsl:if/option[xsl:if/@test=\"not(node())\"])"),
                  c.emptyAdded ? "1" : "0");
        EXPECT_EQ(run.D("string(//pick)"), c.shown);
        Transformed out(run.gen);
        EXPECT_EQ(out.X("count(//select[@name=\"pick\"]/option[@selected=\"selected\"])"), "1");
        EXPECT_EQ(out.X("string(//select[@name=\"pick\"]/option[@selected=\"selected\"]/@value)"), c.shown);
        EXPECT_EQ(out.X("count(//select/option)"), c.shownOptions);
    }
}

TEST(XsltCells, LinkCellCarriesTheValueInItsHref) {
    // The key is the anchor's name, "idlink", and not the class of the span around it.
    auto link = [](int row, const std::string& text, const std::string& href) {
        const std::string n = std::to_string(row);
        return "<span class=\"id_" + n + "\"><a name=\"idlink\" href=\"" + href + "\">" + text + "</a></span>";
    };
    // The link text "42" also follows an "=" in the href, so it is taken to be the row's value
    // there. The href splits into "show.html?id=", the value, and "&mode=v", and row 1 gets 7 in
    // both places.
    PageRun run(DetailPage({link(0, "42", "show.html?id=42&amp;mode=v"), link(1, "7", "show.html?id=7&amp;mode=v")}),
                Settings());
    ASSERT_EQ(run.result, xsOk);
    const std::string a = "/*/xsl:template[@match=\"idlink\"][1]/span/a";
    // The href is built by xsl:attribute, since its middle part comes from the data.
    EXPECT_EQ(run.S("count(" + a + "/@href)"), "0");
    EXPECT_EQ(run.S("string(" + a + "/xsl:attribute/@name)"), "href");
    EXPECT_EQ(run.S("string(" + a + "/xsl:attribute/text()[1])"), "show.html?id=");
    EXPECT_EQ(run.S("string(" + a + "/xsl:attribute/xsl:value-of/@select)"), "text()");
    EXPECT_EQ(run.S("string(" + a + "/xsl:attribute/text()[2])"), "&mode=v");
    EXPECT_EQ(run.S("string(" + a + "/xsl:value-of/@select)"), "text()");
    EXPECT_EQ(run.D("string(/htmllx/detail[2]/idlink)"), "7");
    Transformed out(run.gen);
    EXPECT_EQ(out.X("string(//div[@id=\"htmllx_detail_1\"]//a/@href)"), "show.html?id=7&mode=v");
    EXPECT_EQ(out.X("string(//div[@id=\"htmllx_detail_1\"]//a)"), "7");

    // Text not found after an "=": the href stays as written, braces too.
    PageRun kept(HeaderPage(link(0, "Home", "index.html?q={home}")), Settings());
    ASSERT_EQ(kept.result, xsOk);
    // The text "Home" is not what follows the "=", so nothing is replaced. The braces are doubled
    // in the sheet and come out single again on the page.
    EXPECT_EQ(kept.S("string(//xsl:template[@match=\"idlink\"]/span/a/@href)"), "index.html?q={{home}}");
    EXPECT_EQ(kept.S("string(//xsl:template[@match=\"idlink\"]/span/a/xsl:value-of/@select)"), "text()");
    Transformed home(kept.gen);
    EXPECT_EQ(home.X("string(//a/@href)"), "index.html?q={home}");
    EXPECT_EQ(home.X("string(//a)"), "Home");
}

// With labelStyle set, the number at the end is part of the key and not a row suffix. name_0 and
// name_1 get a template each, no row parameter and their own elements in the data, although the
// settings give two rows per detail.
TEST(XsltCells, TextCellOfTheLabelStyleKeepsItsWholeKey) {
    XsltGeneratorSettings s = Settings(xsPagingPostBack, 2, 2);
    s.labelStyle = true;
    PageRun run(DetailPage({"<span id=\"name_0\">Ann</span><span id=\"name_1\">Bo</span>"}), s);
    ASSERT_EQ(run.result, xsOk);
    EXPECT_EQ(run.S("count(/*/xsl:template[@match=\"name_0\"]/xsl:param)"), "0");
    EXPECT_EQ(run.S("string(/*/xsl:template[@match=\"name_1\"]/span/@id)"), "name_1");
    EXPECT_EQ(run.D("string(/htmllx/detail/name_1)"), "Bo");
    Transformed out(run.gen);
    EXPECT_EQ(out.X("string(//span[@id=\"name_1\"])"), "Bo");
}

// Detail rows written to the data's spool as text save as the same data as
// rows made in the data document and spooled from there: every kind of
// cell, values that need escaping in text and in attributes, empty and
// missing values, and rows the text cannot carry (a comment in a markup
// cell, a row number beyond ASCII), which go through the document.
TEST(XsltCells, DetailRowsSpooledAsTextAreTheRowsOfTheDocument) {
    // Builds one row with a cell of each kind. value is used in several places: the edit field,
    // the checked box, the list's extra option and the link, so one awkward value is tried as
    // attribute and as text. An unchecked box has "N" instead, and a null radio leaves its group
    // off.
    auto row = [](int r, const std::string& text, const std::string& value, bool checked, const char* radio,
                  const std::string& markup) {
        const std::string n = std::to_string(r);
        std::string cells = "<span id=\"name_" + n + "\">" + text + "</span>";
        cells += "<input type=\"text\" name=\"amt_" + n + "\" value=\"" + value + "\"/>";
        cells += "<span id=\"paid_" + n + "\"><input type=\"checkbox\" name=\"paid_" + n + "\"" +
                 (checked ? " checked=\"checked\"" : "") + " value=\"" + (checked ? value : "N") + "\"/>Paid</span>";
        cells += "<span id=\"st_" + n + "\">";
        for (const char* v : {"A", "B"}) {
            cells += "<input type=\"radio\" name=\"st_" + n + "\"" +
                     (radio != nullptr && std::string(v) == radio ? " checked=\"checked\"" : "") + " value=\"" + v +
                     "\"/>";
        }
        cells += "</span><select name=\"dept_" + n + "\"><option value=\"A\">A</option>";
        cells += "<option value=\"" + value + "\" selected=\"selected\" notinoption=\"true\">" + value + "</option>";
        cells += "</select><span class=\"id_" + n + "\"><a name=\"idlink\" href=\"show?id=" + value + "\">" + value +
                 "</a></span><div id=\"note_" + n + "\" valueishtml=\"1\">" + markup + "</div>";
        return cells;
    };
    // A carriage return is given as &#13; because an XML parser turns a raw one followed by a line
    // feed into the line feed alone. The fifth row has both things that text cannot carry, a
    // comment here and the row number set below; it also has the empty values.
    std::vector<std::string> rows = {
        row(0, "Ann", "1", true, "A", "<b>bold</b> text"),
        row(1, "a &amp; b &lt;c&gt; \"q\" 'a' ]]&gt;", "x &amp; &lt;y&gt; &quot;q&quot;", false, nullptr, ""),
        row(2, "tab\tand&#13;\nlines", "tab\tand&#13;&#10;lines", true, "B", "<i a=\"&lt;&amp;\">&amp;</i>"),
        row(3, "C\xC3\xA9line \xF0\x9F\x98\x80", "\xC3\xA9", false, "A", "<b/>"),
        row(4, "", "", true, nullptr, "<b><!-- note --></b>"),
        row(5, "  spaces  ", " ", false, "B", "plain"),
    };
    std::string page = "<div id=\"htmllx\">";
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i);
        // The fifth row's number is beyond ASCII.
        page += "<div class=\"htmllx_detail_" + n + "\" id=\"htmllx_detail_" + n + "\" __qvband=\"detail\" row=\"" + n +
                (i == 4 ? "\xC3\xA9" : "") + "\">" + rows[i] + "</div>";
    }
    // A band after the last detail, so the end of the detail rows is passed in both runs.
    page += "<div class=\"htmllx_footer\" id=\"htmllx_footer\" row=\"5\"><span class=\"t_end\">end</span></div></div>";
    std::string data[2];
    // Each run loads its own document and has its own generator, so nothing that one run does to
    // the page can reach the other. asText doubles as the index into data: 1 for text, 0 for the
    // document.
    for (bool asText : {true, false}) {
        LXXML doc;
        ASSERT_EQ(doc.LoadText(text16::FromUtf8(page)), xmlOk) << page;
        LXXSLTGenerator gen(Settings(xsPagingPostBack, 1, 6));
        // Has to be set before Generate, which writes the rows.
        gen.WriteRowsAsText(asText);
        ASSERT_EQ(gen.Generate(xmlDocGetRootElement(doc.Doc())), xsOk);
        data[asText] = Save(gen.Data());
    }
    // Equal output alone would also hold if both ways were wrong alike, so the checks below look
    // at single values.
    EXPECT_EQ(data[true], data[false]);
    // Quotes stay as they are in text, but the ">" of "]]>" must be escaped, because XML does not
    // allow that sequence in character data.
    EXPECT_NE(data[false].find("<detail row=\"1\"><name>a &amp; b &lt;c&gt; \"q\" 'a' ]]&gt;</name><amt>x &amp;"),
              std::string::npos)
        << data[false];
    EXPECT_NE(data[false].find("<dept notinoption=\"true\">x &amp; &lt;y&gt; \"q\"</dept>"), std::string::npos);
    EXPECT_EQ(Query(data[true], "count(/htmllx/detail)"), "6");
    // The carriage return survives being read back, which it does only if it was saved as a
    // character reference.
    EXPECT_EQ(Query(data[true], "string(/htmllx/detail[3]/name)"), "tab\tand\r\nlines");
    EXPECT_EQ(Query(data[true], "string(/htmllx/detail[5]/amt)"), "");
}

namespace {

// The band's cells as the page writer records them: each a div or span
// with its attributes and at most one text. False (the band left as it
// is) when a child is anything else.
bool FoldIntoRecord(xmlNode* band, XhtmlRecordedRow* row) {
    row->Clear();
    // The cells are checked and recorded in the same pass, and nothing is taken from the band
    // until the pass is through. A refusal halfway leaves the band whole; the record then holds
    // some cells but is not attached.
    for (xmlNode* c = band->children; c != nullptr; c = c->next) {
        const std::string tag = c->type == XML_ELEMENT_NODE ? reinterpret_cast<const char*>(c->name) : "";
        if (tag != "div" && tag != "span") return false;
        if (c->children != nullptr && (c->children->type != XML_TEXT_NODE || c->children->next != nullptr))
            return false;
        // A literal is passed because it lives as long as the program, while tag ends with this
        // turn of the loop.
        row->BeginCell(tag == "div" ? "div" : "span");
        for (xmlAttr* a = c->properties; a != nullptr; a = a->next) {
            // xmlGetProp returns a copy that the caller owns; it is released below, after the
            // record has been given the value.
            xmlChar* value = xmlGetProp(c, a->name);
            const std::string name = reinterpret_cast<const char*>(a->name);
            // Events as the writer keeps them: their attribute text.
            if (name == "onclick")
                row->SetAttributeText(text16::FromUtf8(name + "=\"" + reinterpret_cast<const char*>(value) + "\""));
            else
                row->SetAttribute(name, reinterpret_cast<const char*>(value));
            xmlFree(value);
        }
        // A text node with nothing in it still calls SetText, with "". A cell without a text node
        // does not. The record can so tell an empty value from a missing one.
        if (c->children != nullptr) row->SetText(reinterpret_cast<const char*>(c->children->content));
    }
    // Removing the head until none is left avoids reading the next pointer of a freed node. The
    // band must end up empty, since the attached record now stands for its cells.
    while (band->children != nullptr) {
        xmlNode* c = band->children;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    row->Attach(band);
    return true;
}

}  // namespace

// Detail rows whose cells the page writer kept as a record give the style
// sheet and data their elements give: cells taken straight into the data
// (escaped text, empty and missing text, a class for a key), and the rows
// that go through their elements: the first (it writes the templates), a
// markup cell, a cell without a row suffix, a key beyond ASCII, a row
// number beyond ASCII (its data made as elements), and a cell after the
// last row that adds to the data row left open.
TEST(XsltCells, RecordedRowsAreTheRowsOfTheirElements) {
    // Gives three cells: a text with an onclick that changes with the row, a quantity of 7 * r
    // keyed by its class, and a cell without text. name can be replaced to change the key of the
    // first cell.
    auto row = [](int r, const std::string& text, const std::string& extra, const std::string& name = "name") {
        const std::string n = std::to_string(r);
        return "<span id=\"" + name + "_" + n + "\" onclick=\"pick(" + n + ")\">" + text +
               "</span><div class=\"qty_" + n + "\">" + std::to_string(r * 7) + "</div><span id=\"blank_" + n +
               "\"/>" + extra;
    };
    // Rows of one or two rows a detail (the data cells of the second are
    // marked as text cells), the detail's cells numbered by its first row.
    const struct {
        int32_t paging, across;
    } cases[] = {{xsPagingPostBack, 1}, {xsPagingXmlClient, 1}, {xsPagingXmlClient, 2}};
    for (const auto& c : cases) {
        // One number names the failing case: ten times the paging value plus the rows per detail.
        SCOPED_TRACE(c.paging * 10 + c.across);
        // The first row of detail i: with two rows per detail, detail 3 starts at row 6.
        auto at = [&](int i) { return std::to_string(i * c.across); };
        const std::vector<std::string> rows = {
            row(0, "Ann", ""),
            row(c.across, "a &amp; b &lt;c&gt; \"q\" 'a' ]]&gt;", ""),
            row(2 * c.across, "tab\tand&#13;\nlines",
                "<div id=\"note_" + at(2) + "\" valueishtml=\"1\">&lt;b&gt;</div>"),
            row(3 * c.across, "C\xC3\xA9line \xF0\x9F\x98\x80", "<span id=\"plain\">p</span>"),
            row(4 * c.across, "  spaces  ",
                "<span id=\"n\xC3\xA9_" + at(4) + "\">x</span><span id=\"none_" + at(4) + "\" class=\"c\"/>"),
            row(5 * c.across, "x", ""),
            // A name whose own end looks like a row suffix, where the
            // rows before had "name".
            row(6 * c.across, "last", "", "name_" + at(6)),
        };
        std::string page = "<div id=\"htmllx\">";
        // The sixth detail gets a row number beyond ASCII. In the seventh the name cell's id is
        // name_6_6 with one row per detail; just the last "_6" is the suffix, so the key is
        // name_6.
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string n = at(int(i));
            page += "<div class=\"htmllx_detail_" + n + "\" id=\"htmllx_detail_" + n + "\" __qvband=\"detail\" row=\"" +
                    n + (i == 5 ? "\xC3\xA9" : "") + "\">" + rows[i] + "</div>";
        }
        // This cell stands directly under the page's root, outside the bands, and should still end
        // up in the seventh data row.
        page += "<span id=\"after_" + at(6) + "\">after</span></div>";
        std::string style[2], data[2];
        for (bool recorded : {false, true}) {
            LXXML doc;
            ASSERT_EQ(doc.LoadText(text16::FromUtf8(page)), xmlOk) << page;
            // The "blank" cells hold an empty text, as an empty value gives.
            for (xmlNode* band = xmlDocGetRootElement(doc.Doc())->children; band != nullptr; band = band->next) {
                // A parser makes no text node for an element without content, so the empty one is
                // added by hand. Without it the "blank" cells would test missing text and not
                // empty text.
                for (xmlNode* c = band->children; c != nullptr; c = c->next) {
                    xmlChar* id = xmlGetProp(c, reinterpret_cast<const xmlChar*>("id"));
                    if (id != nullptr && std::string(reinterpret_cast<char*>(id)).rfind("blank_", 0) == 0)
                        xmlAddChild(c, xmlNewDocTextLen(doc.Doc(), reinterpret_cast<const xmlChar*>(""), 0));
                    xmlFree(id);
                }
            }
            // The records are held by pointer so that they stay at their addresses when the vector
            // grows after some are attached to bands. They must live through Generate, which reads
            // them.
            std::vector<std::unique_ptr<XhtmlRecordedRow>> records;
            int folded = 0;
            // The first run leaves the elements in place, as the yardstick. In the second each
            // child of the root with content is offered for folding; the cell after the last row
            // is refused, because its child is a text and no div or span.
            for (xmlNode* band = xmlDocGetRootElement(doc.Doc())->children; recorded && band != nullptr;
                 band = band->next) {
                if (band->children == nullptr || band->type != XML_ELEMENT_NODE) continue;
                records.push_back(std::make_unique<XhtmlRecordedRow>());
                if (FoldIntoRecord(band, records.back().get())) ++folded;
            }
            if (recorded) {
                // The seven detail bands. Were some refused, they would go through their elements
                // and the comparison below would prove less.
                EXPECT_EQ(folded, 7);
            }
            LXXSLTGenerator gen(Settings(c.paging, c.across, 7 * c.across));
            ASSERT_EQ(gen.Generate(xmlDocGetRootElement(doc.Doc())), xsOk);
            style[recorded] = Save(gen.Stylesheet());
            data[recorded] = Save(gen.Data());
            // After Generate none of the records may still be held.
            for (const auto& r : records) EXPECT_FALSE(r->Held());
        }
        EXPECT_EQ(style[true], style[false]);
        EXPECT_EQ(data[true], data[false]);
        EXPECT_EQ(Query(data[true], "count(//detail)"), "7");
        EXPECT_EQ(Query(data[true], "string(//detail[2]/name)"), "a & b <c> \"q\" 'a' ]]>");
        EXPECT_EQ(Query(data[true], "string(//detail[3]/name)"), "tab\tand\r\nlines");
        // The fourth detail starts at row 3 * across, and its quantity is 7 times that: 21, or 42
        // with two rows per detail.
        EXPECT_EQ(Query(data[true], "string(//detail[4]/qty)"), std::to_string(21 * c.across));
        EXPECT_EQ(Query(data[true], "count(//detail[2]/blank)"), "1");
        const std::string gob = c.across > 1 ? " gob=\"text\"" : "";
        // The sixth detail's quantity is 7 * 5 * across, so 35 or 70. The blank has a separate end
        // tag because its empty text was kept; without a text node it would have been saved as
        // <blank/>.
        EXPECT_NE(data[true].find(">" + std::to_string(35 * c.across) + "</qty><blank" + gob + "></blank></detail>"),
                  std::string::npos);
        EXPECT_EQ(Query(data[true], "string(//detail[7]/after)"), "after");
        EXPECT_EQ(Query(data[true], "string(//detail[7]/name_" + at(6) + ")"), "last");
        // Data cells get the gob mark when a detail has two rows and none when it has one.
        EXPECT_EQ(Query(data[true], "count(//detail[2]/name[@gob=\"text\"])"), c.across > 1 ? "1" : "0");
    }
}
