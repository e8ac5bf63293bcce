// Nested reports and graphs on XHTML pages: each parent row holds its
// child's page, which makes the row's band higher when it reaches below
// it; a graph is the image the host names for it, or its frame with its
// title when the host names none.
#include "styles/nested_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>

#include "definition/web_settings.h"
#include "platform/win/gdi.h"
#include "web/html_generate.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"
#include "xml/xml_test_support.h"
#include "command_support.h"
#include "xhtml_test_support.h"

namespace {

struct XhtmlPage {
    std::string text;
    std::string styles;
};

XhtmlPage Render(LXInstance* instance) {
    XhtmlPage page;
    XhtmlRunRequest request;
    std::function<void(LXXHTMLAbsPositionRenderer&)> after = [&](LXXHTMLAbsPositionRenderer& r) {
        std::u16string styles;
        if (r.Writer()->StyleDocument() != nullptr) r.Writer()->StyleDocument()->SaveToText(false, u"", &styles);
        page.styles = text16::ToUtf8(styles);
    };
    std::u16string text;
    EXPECT_TRUE(GenerateXHTML(instance, request, &text, nullptr, &after));
    page.text = text16::ToUtf8(text);
    return page;
}

std::string Query(const std::string& text, const std::string& expression) {
    return xhtml_test::QueryPage(text, expression);
}

// The top the style document gives the element's first class.
std::string Top(const XhtmlPage& page, const std::string& id) {
    const std::string cls = Query(page.text, "string(//*[@id=\"" + id + "\"]/@class)");
    const std::string first = cls.substr(0, cls.find(' '));
    return Query(page.styles, "string(//rule[selector=\"." + first + "\"]/declarations/top)");
}

class XhtmlNested : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        InstallXhtmlWriters();
        Fill(3);  // department d has d % 4 employees
    }
};

TEST_F(XhtmlNested, EachRowHoldsItsChildsPageAndTheBandGrowsWithIt) {
    LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    const XhtmlPage page = Render(parent);
    for (int d = 1; d <= 3; ++d) {
        const std::string row = std::to_string(d - 1);
        const std::string child = "//div[@id=\"webLX_detail_" + row + "\"]/div[@id=\"staff_" + row + "_lorvantine\"]";
        SCOPED_TRACE(d);
        ASSERT_EQ(Query(page.text, "count(" + child + ")"), "1") << page.text;
        // The child's own rows: that department's employees.
        const std::string name = "e" + std::to_string(d) + "_";
        EXPECT_EQ(Query(page.text, "count(" + child + "//*[starts-with(@value,\"" + name + "\") or starts-with(text(),\"" +
                                       name + "\")])"),
                  std::to_string(d))
            << page.text;
        // Placed at the object's corner.
        const std::string style = Query(page.text, "string(" + child + "/@style)");
        EXPECT_NE(style.find("position:absolute;"), std::string::npos) << style;
        EXPECT_NE(style.find("left:10px; top:20px;"), std::string::npos) << style;
    }
    // The child's page (header 20 and 18 a row; its footer has no objects)
    // from y 20 makes the 40-pixel band as high as its bottom: 58, 76, 94.
    EXPECT_EQ(Top(page, "webLX_detail_0"), "0px") << page.styles;
    EXPECT_EQ(Top(page, "webLX_detail_1"), "58px") << page.styles;
    EXPECT_EQ(Top(page, "webLX_detail_2"), "134px") << page.styles;
    const std::string root = Query(page.text, "string(//div[@id=\"webLX_lorvantine\"]/@style)");
    EXPECT_NE(root.find("height:228px;"), std::string::npos) << root;

    // Every id and field name of the page is its own: a child's are named
    // by its parent row, and its elements are placed by rules of those ids.
    for (const char* attribute : {"id", "name"}) {
        std::map<std::string, int> names;
        const std::regex named(std::string(" ") + attribute + "=\"([^\"]*)\"");
        for (std::sregex_iterator i(page.text.begin(), page.text.end(), named), end; i != end; ++i)
            ++names[(*i)[1]];
        for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << attribute << " " << name;
    }
    EXPECT_EQ(Query(page.text, "count(//div[@id=\"staff_2_lorvantine\"]//*[(@id and not(starts-with(@id, \"staff_2_\"))) or "
                               "(@name and not(starts-with(@name, \"staff_2_\")))])"),
              "0")
        << page.text;

    // The page with its children's scripts loads in headless Chromium
    // without script errors; each row's child is its own client object with
    // its own rows.
    xml_test::TempFile file("nested.xhtml");
    xml_test::WriteFile(file.path, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
                                       page.text + "</body></html>");
    std::string out;
    ASSERT_EQ(RunCommand("node tests/web/page_check.js '" + file.path +
                             "' \"typeof webLX + '|' + [staff_0, staff_1, staff_2].map(function (c) { return c.rows.length; })\" 2>&1",
                         &out),
              0)
        << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"value\":\"object|1,2,3\""), std::string::npos) << out;
}

// On an XML page the style sheet holds one template for the detail rows:
// each row's child page is that row's data, shown by xsltproc in the row it
// belongs to, without scripts (the browser does not run scripts that a
// transformation inserts).
TEST_F(XhtmlNested, XmlPagesCarryEachRowsChildAsThatRowsData) {
    LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    const std::string folder = text16::ToUtf8(dir) + "/pub";
    std::filesystem::create_directories(folder);
    XhtmlRunRequest request;
    request.xmlWeb = 1;
    const std::function<void(LXXHTMLGenArgs&)> prepare = [&](LXXHTMLGenArgs& a) { a.PlaceFilesIn(folder, u"/r/", u""); };
    std::u16string text;
    ASSERT_TRUE(GenerateXHTML(parent, request, &text, &prepare, nullptr));
    std::string xsl, xml;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() == ".xsl") xsl = e.path().string();
        if (e.path().extension() == ".xml") xml = e.path().string();
    }
    ASSERT_FALSE(xsl.empty() || xml.empty());
    const std::string out = folder + "/page.xhtml";
    ASSERT_EQ(std::system(("xsltproc --nonet -o '" + out + "' '" + xsl + "' '" + xml + "'").c_str()), 0);
    const std::string page = xml_test::ReadFile(out);
    for (int d = 1; d <= 3; ++d) {
        const std::string row = std::to_string(d - 1);
        const std::string child = "//div[@id=\"webLX_detail_" + row + "\"]/div[@id=\"webLX_staff_" + row +
                                  "\"]/div[@id=\"staff_" + row + "_lorvantine\"]";
        SCOPED_TRACE(d);
        EXPECT_EQ(xml_test::XPath(out, "count(" + child + "//div[starts-with(text(), \"e" + std::to_string(d) +
                                           "_\")])"),
                  std::to_string(d))
            << page;
    }
    EXPECT_EQ(xml_test::XPath(out, "count(//div[starts-with(text(), \"e\")])"), "6") << page;
    EXPECT_EQ(xml_test::XPath(out, "count(//script)"), "0") << page;
    // Nor events of client objects that nothing makes.
    EXPECT_EQ(xml_test::XPath(out, "count(//div[@id=\"staff_2_lorvantine\"]//@*[contains(., \"staff_2.\")])"), "0")
        << page;
}

// The staff child with a field computed from the name, and the scripting
// methods (the parent's library must have them too).
const char kComputingStaff[] = R"lxs(release 10;
lorvantine(units=1 processing=0)
detail(height=18)
table(column=(type=long name=emp_id dbname="employees.emp_id" key=yes)
 column=(type=char(40) name=name dbname="employees.name" update=yes)
 retrieve="SELECT emp_id, name FROM employees WHERE dept_id = :dept ORDER BY emp_id"
 arguments=(("dept", number)))
column(band=detail id=2 x="2" y="1" height="16" width="100" name=name tabsequence=10)
compute(band=detail x="110" y="1" height="16" width="100" name=shout expression="upper(name)")
htmlgen(clientScriptable="1")
)lxs";

// In the browser each parent row's child works on its own rows and
// elements: a name set in the third department's second employee is stored
// in that child's row and shown with its computed field in that child's
// elements, selecting the row colours that child's row element, and the
// other children are left as they were.
TEST_F(XhtmlNested, EachRowsChildWorksOnItsOwnRowsInTheBrowser) {
    WriteReportFile(dir, "staff", kComputingStaff);
    LXInstance* parent = RetrievedParent(std::string(kDepartmentsParent) + "htmlgen(clientScriptable=\"1\")\n", db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    const XhtmlPage page = Render(parent);
    ASSERT_EQ(Query(page.text, "count(//input[@name=\"staff_2_shout_1\"])"), "1") << page.text;

    xml_test::TempFile file("nested_rows.xhtml");
    xml_test::WriteFile(file.path, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
                                       page.text + "</body></html>");
    const std::string check =
        "staff_2.SetItem(2, 'name', 'zed'); staff_2.SelectRow(2, true);"
        "function v(n) { return document.getElementsByName(n)[0].value; }"
        "function bg(id) { return document.getElementById(id).style.backgroundColor != ''; }"
        "[staff_2.findControl('name', 1, true).id, staff_2.rows[1][2], v('staff_2_name_1'), v('staff_2_shout_1'), "
        "staff_1.rows[1][2], v('staff_1_name_1'), v('staff_1_shout_1'), bg('staff_2_detail_1'), "
        "bg('staff_1_detail_1'), bg('webLX_detail_1'), staff_2.getRowHtmlElement(3).id].join('|')";
    std::string out;
    ASSERT_EQ(RunCommand("node tests/web/page_check.js '" + file.path + "' \"" + check + "\" 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"dialogs\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"value\":\"staff_2_name_1|zed|zed|ZED|e2_1|e2_1|E2_1|true|false|false|staff_2_detail_2\""),
              std::string::npos)
        << out;
}

// Six departments, two a page; the parent has no scripting methods, its
// children have.
class XhtmlNestedPages : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        InstallXhtmlWriters();
        Fill(6);  // department d has d % 4 employees
        WriteReportFile(dir, "staff", kComputingStaff);
    }
};

// On the second and the third page each row's child is a client object of
// its own, named by its parent row in the report, with its own ids and
// field names. In the browser the page's library serves the children too:
// a child's scripting methods run though the parent has none (no script
// error), a name set in the third page's second child is stored and
// computed in that child's elements only. (A nested child has no row focus
// indicator of its own, and its parent, shown as a print preview, none.)
TEST_F(XhtmlNestedPages, LaterPagesChildrenAreClientObjectsOfTheirOwn) {
    LXInstance* parent = RetrievedParent(std::string(kDepartmentsParent) + "htmlgen(pageSize=\"2\")\n", db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    std::string third;
    for (int first : {2, 4}) {
        SCOPED_TRACE(first);
        XhtmlRunRequest request;
        const std::function<void(LXXHTMLGenArgs&)> prepare = [&](LXXHTMLGenArgs& s) { s.firstRowOnPage = first; };
        std::u16string text;
        ASSERT_TRUE(GenerateXHTML(parent, request, &text, &prepare, nullptr));
        const std::string page = text16::ToUtf8(text);
        for (int row = 0; row < 6; ++row) {
            const bool shown = row == first || row == first + 1;
            EXPECT_EQ(Query(page, "count(//div[@id=\"staff_" + std::to_string(row) + "_lorvantine\"])"), shown ? "1" : "0")
                << row << page;
        }
        // Department first + 1 has (first + 1) % 4 employees.
        EXPECT_EQ(Query(page, "count(//input[starts-with(@name, \"staff_" + std::to_string(first + 1) + "_shout_\")])"),
                  std::to_string((first + 2) % 4))
            << page;
        for (const char* attribute : {"id", "name"}) {
            std::map<std::string, int> names;
            const std::regex named(std::string(" ") + attribute + "=\"([^\"]*)\"");
            for (std::sregex_iterator i(page.begin(), page.end(), named), end; i != end; ++i) ++names[(*i)[1]];
            for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << attribute << " " << name;
        }
        third = page;
    }

    xml_test::TempFile file("nested_third_page.xhtml");
    xml_test::WriteFile(file.path, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
                                       third + "</body></html>");
    const std::string check =
        "staff_5.SetItem(2, 'name', 'zed');"
        "function v(n) { return document.getElementsByName(n)[0].value; }"
        "[staff_4 !== staff_5, staff_5.rows[1][2], v('staff_5_name_1'), v('staff_5_shout_1'), v('staff_4_shout_0'),"
        " staff_4.rows[0][2]].join('|')";
    std::string out;
    ASSERT_EQ(RunCommand("node tests/web/page_check.js '" + file.path + "' \"" + check + "\" 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"dialogs\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"value\":\"true|zed|zed|ZED|E5_0|e5_0\""), std::string::npos) << out;
}

}  // namespace

namespace {

int gGraphCalls = 0;
int32_t NameGraphImage(void*, const char16_t* name, int32_t, char16_t* buffer, int32_t capacity) {
    ++gGraphCalls;
    const std::u16string url = u"charts/" + std::u16string(name) + u".png";
    if (capacity <= int32_t(url.size())) return 0;
    std::copy(url.c_str(), url.c_str() + url.size() + 1, buffer);
    return 1;
}

class XhtmlGraph : public ::testing::Test {
protected:
    void SetUp() override { InstallXhtmlWriters(); }
};

TEST_F(XhtmlGraph, AGraphIsTheHostsImageOrItsFrameWithItsTitle) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=80)\n"
        "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"14\" width=\"60\" name=name)\n"
        "graph(band=summary x=\"2\" y=\"2\" height=\"70\" width=\"120\" name=chart category=\"name\""
        " values=\"sum(id for graph)\" title=\"Ids & <names>\")\n"
        "data(1, \"Ann\", 2, \"Bob\")\n");
    ASSERT_NE(r.instance, nullptr);
    ASSERT_NE(r.instance->htmlGen, nullptr);
    ASSERT_NE(r.instance->htmlGen->runtime, nullptr);
    // Not drawn unless the page draws graphs.
    EXPECT_EQ(Query(Render(r.instance).text, "count(//*[@id=\"webLX_chart\"])"), "0");
    r.instance->htmlGen->runtime->renderGraph = 1;
    const std::string framed = Render(r.instance).text;
    EXPECT_EQ(Query(framed, "string(//div[@id=\"webLX_chart\"])"), "Ids & <names>") << framed;
    EXPECT_EQ(Query(framed, "count(//img)"), "0");
    r.instance->htmlGen->runtime->callback = reinterpret_cast<void*>(&NameGraphImage);
    gGraphCalls = 0;
    const std::string named = Render(r.instance).text;
    EXPECT_EQ(gGraphCalls, 1);
    EXPECT_EQ(Query(named, "string(//img[@id=\"webLX_chart\"]/@src)"), "charts/chart.png") << named;
}

}  // namespace

namespace {

int Pixels(const std::string& length) { return length.empty() ? -1 : std::stoi(length); }

// A row whose auto-sizing column wraps its text to more lines is higher by
// those lines; a row whose text fits keeps the band's height.
TEST_F(XhtmlGraph, WrappedTextMakesItsRowHigher) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20 height.autosize=yes)\n"
        "table(column=(type=char(200) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=1 x=\"1\" y=\"1\" height=\"16\" width=\"60\" name=name height.autosize=yes)\n"
        "data(\"alpha beta gamma delta epsilon zeta eta theta iota kappa\", \"short\", \"x\")\n");
    ASSERT_NE(r.instance, nullptr);
    const XhtmlPage page = Render(r.instance);
    const int first = Pixels(Top(page, "webLX_detail_1"));
    const int second = Pixels(Top(page, "webLX_detail_2"));
    EXPECT_GT(first, 20) << page.styles;
    EXPECT_EQ(second - first, 20) << page.styles;
    EXPECT_EQ((first - 20) % 16, 0) << first;
}

}  // namespace

namespace {

const char kGrid[] =
    "release 10;\nlorvantine(units=1 processing=1)\nheader(height=20)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\") column=(type=number name=price dbname=\"t.price\"))\n"
    "text(band=header text=\"Id\" x=\"2\" y=\"2\" height=\"14\" width=\"40\" name=id_t)\n"
    "text(band=header text=\"Name\" x=\"50\" y=\"2\" height=\"14\" width=\"80\" name=name_t)\n"
    "text(band=header text=\"Price\" x=\"140\" y=\"2\" height=\"14\" width=\"60\" name=price_t)\n"
    "column(band=detail id=1 x=\"2\" y=\"2\" height=\"14\" width=\"40\" name=id)\n"
    "column(band=detail id=2 x=\"50\" y=\"2\" height=\"14\" width=\"80\" name=name)\n"
    "column(band=detail id=3 x=\"140\" y=\"2\" height=\"14\" width=\"60\" name=price)\n"
    "data(1, \"Ann\", 2.5, 2, \"Bob\", 3)\n";

// A grid page: the first band written announces a vertical line for each
// column after the first, and the last row gives the lines their height.
TEST_F(XhtmlGraph, GridColumnsGetTheirVerticalLines) {
    xml_test::Report r(kGrid);
    ASSERT_NE(r.instance, nullptr);
    const XhtmlPage page = Render(r.instance);
    EXPECT_EQ(Query(page.text, "count(//div[@id=\"webLX_header\"]/div[starts-with(@class,\"webLX_vr\")])"), "2")
        << page.text;
    EXPECT_EQ(Query(page.text, "count(//div[starts-with(@class,\"webLX_vr\")])"), "2");
    // The vertical lines' rule: a selector per line and the page's height
    // less one pixel (header 20 and two rows of 20).
    EXPECT_EQ(Query(page.styles, "string(//rule[selector=\".webLX_vr2_0\"]/declarations/height)"), "59px")
        << page.styles;
}

// A header text of a grid XML page sorts the page in the browser by the
// detail column below it: numbers as numbers, texts as texts.
TEST_F(XhtmlGraph, GridHeaderTextsOfXmlPagesSort) {
    xml_test::Report r(kGrid);
    ASSERT_NE(r.instance, nullptr);
    XhtmlRunRequest request;
    request.xmlWeb = 1;
    std::string events;
    std::function<void(LXXHTMLAbsPositionRenderer&)> after = [&](LXXHTMLAbsPositionRenderer& renderer) {
        std::u16string text;
        renderer.Writer()->PageDocument()->SaveToText(false, u"", &text);
        events = text16::ToUtf8(text);
    };
    std::u16string text;
    ASSERT_TRUE(GenerateXHTML(r.instance, request, &text, nullptr, &after));
    const std::string price =
        Query(events, "string(//div[@id=\"webLX_header\"]//div[@id=\"webLX_price_t\"]/@onclick)");
    EXPECT_NE(price.find("orderBy('webLX_price', 'number')"), std::string::npos) << events;
    const std::string name = Query(events, "string(//div[@id=\"webLX_name_t\"]/@onclick)");
    EXPECT_NE(name.find("orderBy('webLX_name', 'text')"), std::string::npos) << name;
}

}  // namespace
