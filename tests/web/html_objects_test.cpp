// Objects written on an HTML page: the presentation of a column (value,
// display-only switch, tab index), the controls per edit style on an input
// form, static text on a static page, which objects are written at all, and
// the page read by tidy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "core/instance.h"
#include "core/report_folders.h"
#include "control/dropdown_helper.h"
#include "definition/describe_entry.h"
#include "objects/column.h"
#include "definition/web_settings.h"
#include "platform/win/gdi.h"
#include "data/query_mode.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/html_abs_renderer.h"
#include "web/html_gen_args.h"
#include "web/html_table_renderer.h"
#include "web/html_writer.h"
#include "web/object_presentation.h"
#include "web/text_render_pass.h"
#include "web/text_renderer.h"
#include "web/web_browser.h"
#include "command_support.h"
#include "xml/xml_test_support.h"
#include "temp_folder.h"

namespace {

const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\" update=yes)"
    " column=(type=char(1) name=kind dbname=\"t.kind\" update=yes values=\"Small\tS/Large\tL/\")"
    " column=(type=char(1) name=size dbname=\"t.size\" update=yes values=\"One\t1/Two\t2/Three\t3/\")"
    " column=(type=char(1) name=flag dbname=\"t.flag\" update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id tabsequence=10 edit.limit=5)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name tabsequence=0 edit.limit=20)\n"
    "column(band=detail id=3 x=\"110\" y=\"1\" height=\"10\" width=\"40\" name=kind tabsequence=20"
    " ddlb.allowedit=no ddlb.limit=0)\n"
    "column(band=detail id=4 x=\"160\" y=\"1\" height=\"10\" width=\"90\" name=size tabsequence=30"
    " radiobuttons.columns=2)\n"
    "column(band=detail id=5 x=\"260\" y=\"1\" height=\"10\" width=\"20\" name=flag tabsequence=40"
    " checkbox.text=\"On && off\" checkbox.on=\"Y\" checkbox.off=\"N\")\n"
    "text(band=detail text=\"A & B\" x=\"290\" y=\"1\" height=\"10\" width=\"40\" name=t1)\n"
    "button(band=detail text=\"Next\" action=\"4\" x=\"340\" y=\"1\" height=\"10\" width=\"30\" name=b_next)\n"
    "button(band=detail text=\"Print\" action=\"15\" x=\"380\" y=\"1\" height=\"10\" width=\"30\" name=b_print)\n"
    "data(1, \"Ann\", \"L\", \"3\", \"Y\", 2, \"Bob\", \"X\", \"9\", \"N\")\n";

BrowserInfo Browser(bool netscape, int version) {
    BrowserInfo b;
    b.isNetscape = netscape;
    b.isMSIE = !netscape;
    b.version = version;
    return b;
}

// Writes every object of the detail band at each row through the renderer.
std::string Render(LXInstance* in, bool inputForm, const BrowserInfo& browser, int32_t javaScript40,
                   bool afterPage = false) {
    in->htmlLx = inputForm;
    auto* settings = new LXHTMLGenArgs(in);
    settings->browser = browser;
    settings->javaScript40 = javaScript40;
    settings->inputForm = inputForm;
    settings->generateJavaScript = 0;
    LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
    renderer.Attach(in);
    renderer.BeginDocument();
    for (int32_t row = 0; row < 2; ++row) {
        renderer.BeginRow(row, 0);
        for (GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next) {
            CellStyle style;
            style.Reset();
            std::u16string text;
            renderer.ComputePresentation(g, &style, &text, row, 0xFFFFFF);
            renderer.RenderObjectIfRendered(g, &style, nullptr, text.c_str());
        }
    }
    shTextBuffer out{};
    renderer.EndDocument(&out);
    if (afterPage) renderer.WriteAfterPage(&out);
    std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    return page;
}

class HtmlObjects : public ::testing::Test {
protected:
    void SetUp() override { InstallHtmlWriters(); }
};

bool Has(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

TEST_F(HtmlObjects, PresentationOfAColumn) {
    xml_test::Report r(kReport);
    ASSERT_NE(r.instance, nullptr);
    auto* settings = new LXHTMLGenArgs(r.instance);
    settings->browser = Browser(false, 6);
    settings->javaScript40 = 1;
    LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
    renderer.Attach(r.instance);
    GobDefinition* id = r.instance->detailBand->firstGob;
    ASSERT_NE(id, nullptr);
    GobDefinition* name = id->next;
    CellStyle style;
    style.Reset();
    std::u16string text;
    renderer.ComputePresentation(name, &style, &text, 1, 0xFFFFFF);
    EXPECT_EQ(text16::ToUtf8(text), "Bob");
    // Outside the tab order on a current browser: still editable, marked.
    EXPECT_EQ(style.tabIndex, 32766);
    EXPECT_EQ(style.displayOnly, 0);
    style.Reset();
    renderer.ComputePresentation(id, &style, &text, 1, 0xFFFFFF);
    EXPECT_EQ(text16::ToUtf8(text), "2");
    // row x (columns + 1) + tabsequence / 10.
    EXPECT_EQ(style.tabIndex, 1 * 6 + 1);
}

TEST_F(HtmlObjects, ControlsPerStyleOnAnInputForm) {
    xml_test::Report r(kReport);
    ASSERT_NE(r.instance, nullptr);
    const std::string ie = Render(r.instance, true, Browser(false, 6), 1);
    // Edit columns as text inputs with their limits; the column outside the
    // tab order stays an input on Internet Explorer 6.
    EXPECT_TRUE(Has(ie, "<INPUT TYPE=\"text\" NAME=\"id_1\"")) << ie;
    EXPECT_TRUE(Has(ie, "MAXLENGTH=5 VALUE=\"2\"")) << ie;
    EXPECT_TRUE(Has(ie, "<INPUT TYPE=\"text\" NAME=\"name_0\"")) << ie;
    // The drop-down list: the code table, the row's value selected; a value
    // outside the table still shown, selected.
    EXPECT_TRUE(Has(ie, "<SELECT NAME=\"kind_0\"")) << ie;
    EXPECT_TRUE(Has(ie, "<OPTION VALUE=\"L\" SELECTED>Large")) << ie;
    EXPECT_TRUE(Has(ie, "<OPTION VALUE=\"X\" SELECTED>X")) << ie;
    // Radio buttons, two to a line, named with the control; the check box.
    EXPECT_TRUE(Has(ie, "NAME=\"htmllx_size_0\"  CHECKED VALUE=\"3\"")) << ie;
    EXPECT_TRUE(Has(ie, "<INPUT TYPE=\"checkbox\" NAME=\"flag_0\"  CHECKED VALUE=\"Y\"")) << ie;
    EXPECT_TRUE(Has(ie, "On &amp; off")) << ie;
    EXPECT_TRUE(Has(ie, "A &amp; B")) << ie;
    // The page-next button is written, the print button only with the
    // extra buttons switched on.
    EXPECT_TRUE(Has(ie, "Next")) << ie;
    EXPECT_FALSE(Has(ie, "Print")) << ie;

    // On Netscape 4 the column outside the tab order is static text.
    const std::string ns = Render(r.instance, true, Browser(true, 4), 0);
    EXPECT_FALSE(Has(ns, "NAME=\"name_0\"")) << ns;
    EXPECT_TRUE(Has(ns, ">Ann<")) << ns;
    EXPECT_TRUE(Has(ns, "<INPUT TYPE=\"text\" NAME=\"id_0\"")) << ns;
}

TEST_F(HtmlObjects, StaticPageWritesTextAndDisabledBoxes) {
    xml_test::Report r(kReport);
    ASSERT_NE(r.instance, nullptr);
    const std::string page = Render(r.instance, false, Browser(false, 6), 1);
    EXPECT_FALSE(Has(page, "TYPE=\"text\"")) << page;
    EXPECT_FALSE(Has(page, "<SELECT")) << page;
    EXPECT_TRUE(Has(page, "Large") || Has(page, ">L<")) << page;
    EXPECT_TRUE(Has(page, "TYPE=\"checkbox\"")) << page;
    // Boxes of a static page cannot be changed.
    EXPECT_TRUE(Has(page, "NAME=\"flag_0\"  CHECKED VALUE=\"Y\" TABINDEX=4 DISABLED")) << page;
    xml_test::TempFile file("objects.html");
    xml_test::WriteFile(file.path, "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>" + page + "</BODY></HTML>");
    std::string report;
    const int status = RunCommand("tidy -q -e -utf8 '" + file.path + "' 2>&1", &report);
    EXPECT_LT(status, 2) << report << page;
}

// An object's own background, or with background mode 1 (or none stated)
// the band's colour behind it, the report's where the band is transparent.
TEST_F(HtmlObjects, ObjectBackgrounds) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0 color=65280)\ndetail(height=30)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\n"
        "text(band=detail text=\"a\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=own"
        " background.mode=\"2\" background.color=\"255\")\n"
        "text(band=detail text=\"b\" x=\"30\" y=\"1\" height=\"10\" width=\"20\" name=see_through"
        " background.mode=\"1\" background.color=\"255\")\n"
        "text(band=detail text=\"c\" x=\"60\" y=\"1\" height=\"10\" width=\"20\" name=unstated)\n"
        "text(band=detail text=\"d\" x=\"90\" y=\"1\" height=\"10\" width=\"20\" name=clear_colour"
        " background.mode=\"0\" background.color=\"536870912\")\n"
        "data(1)\n");
    ASSERT_NE(r.instance, nullptr);
    LXHTMLTableRenderer renderer(new LXHTMLGenArgs(r.instance), -1, -1, 8, 8, 1);
    renderer.Attach(r.instance);
    struct Case {
        const char* name;
        uint32_t band;
        uint32_t back;
        int32_t transparent;
    };
    const uint32_t clearBand = 0x20000000u | 0xFFFFFF;
    for (const Case& c : {Case{"own", 0xFFFFFF, 255, 0}, Case{"own", clearBand, 255, 0},
                          Case{"see_through", 0xFFFFFF, 0xFFFFFF, 1}, Case{"see_through", clearBand, 65280, 1},
                          Case{"unstated", 0x808080, 0x808080, 1}, Case{"clear_colour", 0xFFFFFF, 536870912, 1}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.band));
        GobDefinition* object = r.instance->detailBand->firstGob;
        while (object != nullptr && text16::ToUtf8(object->name) != c.name) object = object->next;
        ASSERT_NE(object, nullptr);
        CellStyle style;
        style.Reset();
        std::u16string text;
        renderer.ComputePresentation(object, &style, &text, 0, c.band);
        EXPECT_EQ(style.backColor, c.back);
        EXPECT_EQ(style.transparent, c.transparent);
    }
}

// Buttons of a page with client script: the action's own picture under the
// resource base, the button's picture file, or a plain button.
TEST_F(HtmlObjects, PictureButtons) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\n"
        "button(band=detail text=\"Next\" action=\"4\" defaultpicture=yes x=\"1\" y=\"1\" height=\"20\""
        " width=\"40\" name=b_next)\n"
        "button(band=detail text=\"Go\" action=\"1\" defaultpicture=no filename=\"go.gif\" x=\"50\" y=\"1\""
        " height=\"20\" width=\"40\" name=b_go)\n"
        "button(band=detail text=\"Back\" action=\"5\" defaultpicture=no x=\"100\" y=\"1\" height=\"20\""
        " width=\"40\" name=b_back)\n"
        "button(band=detail text=\"Off\" action=\"6\" defaultpicture=no enabled=no x=\"150\" y=\"1\""
        " height=\"20\" width=\"40\" name=b_off)\n"
        "htmlgen(htmlVersion=\"4.0\" resourceBase=\"img/\" generateJavaScript=\"1\""
        " browser=\"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\")\ndata(1)\n");
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlLx = 1;
    shTextBuffer out{};
    {
        LXHTMLTableRenderer renderer(nullptr, -1, -1, 8, 8, 1);
        TextRenderPass(&renderer, r.instance).Run(&out, 0);
    }
    const std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    EXPECT_TRUE(Has(page, "<BUTTON TYPE=\"button\" NAME=\"b_next\"")) << page;
    EXPECT_TRUE(Has(page, "SRC=\"img/PageNext.gif\"")) << page;
    EXPECT_TRUE(Has(page, "<BUTTON TYPE=\"button\" NAME=\"b_go\"")) << page;
    EXPECT_TRUE(Has(page, "SRC=\"img/go.gif\"")) << page;
    EXPECT_TRUE(Has(page, "<INPUT TYPE=\"button\" NAME=\"b_back\"")) << page;
    const size_t off = page.find("NAME=\"b_off\"");
    ASSERT_NE(off, std::string::npos) << page;
    EXPECT_NE(page.substr(off, page.find('>', off) - off).find("DISABLED"), std::string::npos) << page;
    xml_test::TempFile file("buttons.html");
    xml_test::WriteFile(file.path, "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>" + page + "</BODY></HTML>");
    std::string report;
    EXPECT_LT(RunCommand("tidy -q -e -utf8 '" + file.path + "' 2>&1", &report), 2) << report << page;
}

// A group box: a field set with its legend on Internet Explorer, a framed
// division with the label in a division of its own elsewhere.
TEST_F(HtmlObjects, GroupBoxes) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=80)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\n"
        "groupbox(band=detail text=\"Address && phone\" border=\"2\" x=\"10\" y=\"10\" height=\"60\""
        " width=\"200\" name=g1 font.face=\"Arial\" font.height=\"-10\")\n"
        "htmlgen(htmlVersion=\"4.0\")\ndata(1)\n");
    ASSERT_NE(r.instance, nullptr);
    auto render = [&](const BrowserInfo& browser) {
        auto* settings = new LXHTMLGenArgs(r.instance);
        settings->browser = browser;
        LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
        renderer.Attach(r.instance);
        renderer.BeginDocument();
        renderer.BeginRow(0, 0);
        GobDefinition* g = r.instance->detailBand->firstGob;
        CellStyle style;
        style.Reset();
        std::u16string text;
        renderer.ComputePresentation(g, &style, &text, 0, 0xFFFFFF);
        renderer.RenderObjectIfRendered(g, &style, nullptr, text.c_str());
        shTextBuffer out{};
        renderer.EndDocument(&out);
        std::string page = text16::ToUtf8(shTextBufferView(&out));
        shTextBufferFree(&out);
        return page;
    };
    const std::string ie = render(Browser(false, 6));
    EXPECT_TRUE(Has(ie, "<FIELDSET")) << ie;
    const size_t legend = ie.find("<LEGEND");
    ASSERT_NE(legend, std::string::npos) << ie;
    EXPECT_TRUE(Has(ie.substr(legend), "Address &amp; phone</LEGEND>")) << ie;
    const std::string other = render(Browser(true, 7));
    EXPECT_FALSE(Has(other, "<FIELDSET")) << other;
    EXPECT_TRUE(Has(other, "Address &amp; phone</DIV>")) << other;
    for (const std::string& page : {ie, other}) {
        xml_test::TempFile file("groupbox.html");
        xml_test::WriteFile(file.path, "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>" + page + "</BODY></HTML>");
        std::string report;
        EXPECT_LT(RunCommand("tidy -q -e -utf8 '" + file.path + "' 2>&1", &report), 2) << report << page;
    }
}

// A link's arguments follow its text: after a "?", or after an "&" when
// the link already carries a query; values URL-encoded.
TEST_F(HtmlObjects, LinksCarryTheirArguments) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
        "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=name html.link=\"detail.html\""
        " html.linkargs=\"id='id' | who='name'\")\n"
        "text(band=detail text=\"more\" x=\"70\" y=\"1\" height=\"10\" width=\"40\" name=t1"
        " html.link=\"list.html?x=1\" html.linkargs=\"id='id'\")\n"
        "data(1, \"Ann & Bo\")\n");
    ASSERT_NE(r.instance, nullptr);
    const std::string page = Render(r.instance, false, Browser(false, 6), 1);
    EXPECT_TRUE(Has(page, "HREF=\"detail.html?id=1&amp;who=Ann%20%26%20Bo\"") ||
                Has(page, "HREF=\"detail.html?id=1&amp;who=Ann+%26+Bo\""))
        << page;
    EXPECT_TRUE(Has(page, "HREF=\"list.html?x=1&amp;id=1\"")) << page;
}

// The sort row of query mode: each column offers the two orders and
// "(not sorted)", the row's choice selected.
TEST_F(HtmlObjects, QuerySortRowChoosesTheOrder) {
    std::string source = kReport;
    source.replace(source.find(" update=\"t\")"), 13,
                   " update=\"t\" retrieve=\"SELECT id, name, kind, size, flag FROM t\")");
    xml_test::Report r(source);
    ASSERT_NE(r.instance, nullptr);
    ASSERT_EQ(ToggleQueryMode(r.instance, 0), 1);
    ToggleQuerySort(r.instance);
    ASSERT_NE(r.instance->querySort, 0);
    ASSERT_EQ(StoreCriteriaItem(r.instance, 0, 2, u"Descending"), 1);
    r.instance->htmlLx = 1;
    auto* settings = new LXHTMLGenArgs(r.instance);
    settings->browser = Browser(false, 6);
    settings->javaScript40 = 1;
    settings->inputForm = 1;
    settings->generateJavaScript = 0;
    settings->queryModeRendering = 1;
    LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
    renderer.Attach(r.instance);
    renderer.BeginDocument();
    renderer.BeginRow(0, 0);
    for (GobDefinition* g = r.instance->detailBand->firstGob; g != nullptr; g = g->next) {
        if (g->kind != gobColumn) continue;
        CellStyle style;
        style.Reset();
        std::u16string text;
        renderer.ComputePresentation(g, &style, &text, 0, 0xFFFFFF);
        renderer.RenderObjectIfRendered(g, &style, nullptr, text.c_str());
    }
    shTextBuffer out{};
    renderer.EndDocument(&out);
    const std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    EXPECT_TRUE(Has(page, "<SELECT NAME=\"name_0\"")) << page;
    EXPECT_TRUE(Has(page, "<OPTION VALUE=\"Descending\" SELECTED>Descending")) << page;
    EXPECT_TRUE(Has(page, "<SELECT NAME=\"id_0\"")) << page;
    EXPECT_TRUE(Has(page, "<OPTION VALUE=\"(not sorted)\" SELECTED>(not sorted)")) << page;
    EXPECT_FALSE(Has(page, "TYPE=\"text\"")) << page;
    xml_test::TempFile file("sortrow.html");
    xml_test::WriteFile(file.path, "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>" + page + "</BODY></HTML>");
    std::string report;
    EXPECT_LT(RunCommand("tidy -q -e -utf8 '" + file.path + "' 2>&1", &report), 2) << report << page;
}

struct GraphCall {
    int calls = 0;
    std::string name;
    int32_t row = -2;
    LONG width = 0, height = 0;
    int32_t answer = 1;
};
GraphCall gGraphCall;

int32_t NameGraphImage(void* bitmap, const char16_t* name, int32_t row, char16_t* buffer, int32_t capacity) {
    ++gGraphCall.calls;
    gGraphCall.name = text16::ToUtf8(name);
    gGraphCall.row = row;
    BITMAP bm{};
    if (GetObjectW(static_cast<HBITMAP>(bitmap), sizeof bm, &bm) != 0) {
        gGraphCall.width = bm.bmWidth;
        gGraphCall.height = bm.bmHeight;
    }
    const std::u16string url = u"charts/" + text16::FromUtf8(gGraphCall.name) + u".png";
    if (capacity > int32_t(url.size())) std::copy(url.c_str(), url.c_str() + url.size() + 1, buffer);
    return gGraphCall.answer;
}

// A graph on a page that draws graphs: the host's callback gets the graph
// drawn into a bitmap of its size and names the image; a callback that
// declines leaves the image without a source; without graph drawing the
// graph is not written.
TEST_F(HtmlObjects, GraphsBecomeImagesTheHostNames) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=80)\n"
        "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"14\" width=\"60\" name=name)\n"
        "graph(band=summary x=\"2\" y=\"2\" height=\"70\" width=\"120\" name=chart category=\"name\""
        " values=\"sum(id for graph)\")\n"
        "htmlgen(htmlVersion=\"4.0\")\ndata(1, \"Ann\", 2, \"Bob\")\n");
    ASSERT_NE(r.instance, nullptr);
    ASSERT_NE(r.instance->htmlGen, nullptr);
    ASSERT_NE(r.instance->htmlGen->runtime, nullptr);
    r.instance->htmlGen->runtime->callback = reinterpret_cast<void*>(&NameGraphImage);
    auto render = [&]() {
        shTextBuffer out{};
        {
            LXHTMLAbsPositionRenderer renderer(nullptr);
            TextRenderPass(&renderer, r.instance).Run(&out, 0);
        }
        std::string page = text16::ToUtf8(shTextBufferView(&out));
        shTextBufferFree(&out);
        return page;
    };
    gGraphCall = GraphCall{};
    const std::string off = render();
    EXPECT_EQ(gGraphCall.calls, 0);
    EXPECT_FALSE(Has(off, "<IMG")) << off;

    r.instance->htmlGen->runtime->renderGraph = 1;
    const std::string named = render();
    EXPECT_EQ(gGraphCall.calls, 1);
    EXPECT_EQ(gGraphCall.name, "chart");
    EXPECT_EQ(gGraphCall.width, 120);
    EXPECT_EQ(gGraphCall.height, 70);
    EXPECT_TRUE(Has(named, "<IMG SRC=\"charts/chart.png\"")) << named;

    gGraphCall = GraphCall{};
    gGraphCall.answer = 0;
    const std::string declined = render();
    EXPECT_EQ(gGraphCall.calls, 1);
    EXPECT_FALSE(Has(declined, "charts/chart.png")) << declined;
    EXPECT_TRUE(Has(declined, "<IMG SRC=\"\"")) << declined;
    for (const std::string& page : {named, declined}) {
        xml_test::TempFile file("graph.html");
        xml_test::WriteFile(file.path, "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>" + page + "</BODY></HTML>");
        std::string report;
        EXPECT_LT(RunCommand("tidy -q -e -utf8 '" + file.path + "' 2>&1", &report), 2) << report << page;
    }
}

// A graph sized to the display is drawn at the report's display size (for
// a report without a window, the size Modify gives it) once both sides are
// set, and at its own size before.
TEST_F(HtmlObjects, AGraphSizedToTheDisplayTakesTheReportsSize) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=80)\n"
        "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "graph(band=summary x=\"2\" y=\"2\" height=\"70\" width=\"120\" name=chart category=\"name\""
        " values=\"sum(id for graph)\" sizetodisplay=1)\n"
        "htmlgen(htmlVersion=\"4.0\")\ndata(1, \"Ann\", 2, \"Bob\")\n");
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlGen->runtime->callback = reinterpret_cast<void*>(&NameGraphImage);
    r.instance->htmlGen->runtime->renderGraph = 1;
    const struct {
        int16_t width, height;
        LONG drawnWidth, drawnHeight;
    } cases[] = {{300, 200, 300, 200}, {300, 0, 120, 70}, {0, 0, 120, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        r.instance->clientWidth = c.width;
        r.instance->clientHeight = c.height;
        gGraphCall = GraphCall{};
        shTextBuffer out{};
        {
            LXHTMLAbsPositionRenderer renderer(nullptr);
            TextRenderPass(&renderer, r.instance).Run(&out, 0);
        }
        const std::string page = text16::ToUtf8(shTextBufferView(&out));
        shTextBufferFree(&out);
        EXPECT_EQ(gGraphCall.calls, 1);
        EXPECT_EQ(gGraphCall.width, c.drawnWidth);
        EXPECT_EQ(gGraphCall.height, c.drawnHeight);
        EXPECT_TRUE(Has(page, "width:" + std::to_string(c.drawnWidth) + "px")) << page;
    }
}

// The fonts a page keeps for its objects (every object of every row makes
// its font) give the style fields the fonts made again give: for objects
// whose fonts differ in one value each, a font that changes with the row,
// after Modify changes values in place, a face with characters the rule
// leaves out or longer than the rule takes, on either browser and at either
// resolution.
TEST_F(HtmlObjects, KeptFontsAreTheFontsMadeAgain) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
        "table(column=(type=long name=id dbname=\"t.id\"))\n"
        "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id font.face=\"Arial\""
        " font.height=\"-10\" font.weight=\"400\")\n"
        "text(band=detail text=\"a\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=plain font.face=\"Arial\""
        " font.height=\"-10\" font.weight=\"400\")\n"
        "text(band=detail text=\"b\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=face font.face=\"Arial Black\""
        " font.height=\"-10\" font.weight=\"400\")\n"
        "text(band=detail text=\"c\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=high font.face=\"Arial\""
        " font.height=\"-11\" font.weight=\"400\")\n"
        "text(band=detail text=\"d\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=units font.face=\"Arial\""
        " font.height=\"10\" font.weight=\"400\")\n"
        "text(band=detail text=\"e\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=bold font.face=\"Arial\""
        " font.height=\"-10\" font.weight=\"700\")\n"
        "text(band=detail text=\"f\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=italic font.face=\"Arial\""
        " font.height=\"-10\" font.weight=\"400\" font.italic=\"1\")\n"
        "text(band=detail text=\"g\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=under font.face=\"Arial\""
        " font.height=\"-10\" font.weight=\"400\" font.underline=\"1\")\n"
        "text(band=detail text=\"h\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=strike font.face=\"Arial\""
        " font.height=\"-10\" font.weight=\"400\" font.strikethrough=\"1\")\n"
        "text(band=detail text=\"i\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=by_row font.face=\"Arial\""
        " font.height=\"-10~tif(id > 1, -14, -10)\" font.weight=\"400~tif(id = 2, 700, 400)\")\n"
        "text(band=detail text=\"j\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=marks"
        " font.face=\"A<b>~\"c;d\" font.height=\"-10\" font.weight=\"400\")\n"
        "text(band=detail text=\"k\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=long_face"
        " font.face=\"Abcdefghijklmnopqrstuvwxyz01234567\" font.height=\"-10\" font.weight=\"400\")\n"
        "text(band=detail text=\"l\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=long_face2"
        " font.face=\"Abcdefghijklmnopqrstuvwxyz0123456\" font.height=\"-10\" font.weight=\"400\")\n"
        "text(band=detail text=\"m\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=no_font)\n"
        "text(band=detail text=\"n\" x=\"1\" y=\"1\" height=\"10\" width=\"20\" name=charset_by_row"
        " font.face=\"Arial\" font.height=\"-10\" font.weight=\"400\" font.charset=\"0~tif(id > 2, 1, 0)\")\n"
        "data(1, 2, 3)\n");
    ASSERT_NE(r.instance, nullptr);
    auto fields = [](const CellStyle& s) {
        return std::to_string(s.fontHeight) + " " + std::to_string(s.averageCharWidth) + " " +
               std::to_string(s.fontWeight) + " " + std::to_string(s.italic) + std::to_string(s.underline) +
               std::to_string(s.strikeOut) + " " + text16::ToUtf8(s.font);
    };
    // Each object is presented under both browsers and both resolutions in
    // turn, with the kept fonts right after the plain text (whose font the
    // others' differ from in one value) and again (finding its own).
    struct Way {
        std::unique_ptr<LXHTMLGenArgs> settings;
        WebObjectPage page;
    };
    std::vector<Way> ways;
    for (const bool netscape : {false, true}) {
        for (const int32_t ownResolution : {0, 120}) {
            Way w;
            w.settings = std::make_unique<LXHTMLGenArgs>(r.instance);
            w.settings->browser = Browser(netscape, netscape ? 4 : 6);
            w.page.instance = r.instance;
            w.page.settings = w.settings.get();
            w.page.ownResolutionY = ownResolution;
            ways.push_back(std::move(w));
        }
    }
    WebFontMemo memo;
    std::set<std::string> seen;
    auto present = [&](const WebObjectPage& page, GobDefinition* g, int32_t row) {
        CellStyle style;
        style.Reset();
        std::fill_n(style.font, 63, u'x');
        std::u16string text;
        PresentWebObject(page, g, &style, &text, row, 0xFFFFFF);
        return fields(style);
    };
    GobDefinition* plain = r.instance->detailBand->firstGob->next;
    ASSERT_EQ(text16::ToUtf8(plain->name), "plain");
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t row = 0; row < 3; ++row) {
            r.instance->tableData->currentRow = row;
            for (GobDefinition* g = r.instance->detailBand->firstGob; g != nullptr; g = g->next) {
                for (size_t w = 0; w < ways.size(); ++w) {
                    SCOPED_TRACE(text16::ToUtf8(g->name) + " row " + std::to_string(row) + " way " +
                                 std::to_string(w));
                    WebObjectPage kept = ways[w].page;
                    kept.fonts = &memo;
                    const std::string made = present(ways[w].page, g, row);
                    EXPECT_EQ(present(kept, plain, row), present(ways[w].page, plain, row));
                    EXPECT_EQ(present(kept, g, row), made);
                    EXPECT_EQ(present(kept, g, row), made);
                    if (w == 0 && pass < 2) seen.insert(made);
                }
            }
        }
        // Values changed in place between two pages' worth of rows.
        ASSERT_EQ(ModifyInstance(r.instance, u"plain.font.weight='600' plain.font.face='Tahoma'"), nullptr);
    }
    // The units, the zoom, the resolution, print preview and its zoom
    // change, one after another, between two presentations of one font.
    LXInstance* in = r.instance;
    const std::function<void()> changes[] = {
        [in] { in->units = 0; },
        [in] { in->zoom = 150; },
        [in] { in->screenPixelsPerInchY = 120; },
        [in] { in->previewZoom = 50; },
        [in] { in->SetFlag2(lxFlag2PrintPreview, true); },
        [in] { in->previewZoom = 200; },
    };
    for (size_t c = 0; c < std::size(changes); ++c) {
        for (size_t w = 0; w < ways.size(); ++w) {
            SCOPED_TRACE("change " + std::to_string(c) + " way " + std::to_string(w));
            WebObjectPage kept = ways[w].page;
            kept.fonts = &memo;
            present(kept, plain, 0);
            if (w == 0) changes[c]();
            EXPECT_EQ(present(kept, plain, 0), present(ways[w].page, plain, 0));
        }
    }
    // Every font above is one of its own but the column's and the first
    // row's of by_row (the plain text's first) and the long faces' (cut to
    // the same rule).
    EXPECT_EQ(seen.size(), 14u);
}

}  // namespace

namespace {

// A drop-down report column on a page: its child report (found in the
// report folder, with rows of its own) gives the options, data value as
// value and display value as text; the item shows its display value.
TEST_F(HtmlObjects, DropDownReportOptionsComeFromTheChildReport) {
    const std::u16string dir = shTempDirCreate(u"lvddlxweb");
    ASSERT_FALSE(dir.empty());
    SetReportFolders({dir});
    {
        std::ofstream out(text16::ToUtf8(dir) + "/sizes.lxs", std::ios::binary);
        out << "release 10;\ndetail(height=20)\n"
               "table(column=(type=long name=id dbname=\"s.id\") column=(type=char(20) name=label dbname=\"s.label\"))\n"
               "column(band=detail id=2 x=\"2\" y=\"2\" width=\"90\" height=\"16\" name=label)\n"
               "data(1, \"One\", 2, \"Two & more\", 3, \"Three\")\n";
    }
    const char source[] =
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=30)\n"
        "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
        " column=(type=long name=size dbname=\"t.size\" update=yes) update=\"t\")\n"
        "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id tabsequence=10)\n"
        "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"90\" name=size tabsequence=20"
        " ddlx.name=sizes ddlx.displaycolumn=label ddlx.datacolumn=id)\n"
        "data(1, 2, 2, 9)\n";
    {
        xml_test::Report r(source);
        ASSERT_NE(r.instance, nullptr);
        // A browser other than Internet Explorer lists the rows as options.
        const std::string form = Render(r.instance, true, Browser(true, 6), 1);
        EXPECT_TRUE(Has(form, "<SELECT NAME=\"size_0\"")) << form;
        EXPECT_TRUE(Has(form, "<OPTION VALUE=\"1\">One")) << form;
        EXPECT_TRUE(Has(form, "<OPTION VALUE=\"2\" SELECTED>Two &amp; more")) << form;
        EXPECT_TRUE(Has(form, "<OPTION VALUE=\"3\">Three")) << form;
        // A value the child does not hold is shown as it is, selected.
        EXPECT_TRUE(Has(form, "<OPTION VALUE=\"9\" SELECTED>9")) << form;
        const std::string page = Render(r.instance, false, Browser(true, 6), 1);
        // The static page writes each row's id and shown value.
        EXPECT_TRUE(Has(page, "1Two &amp; more29")) << page;
        EXPECT_FALSE(Has(page, "<SELECT")) << page;

        // Internet Explorer: the options in a script array written once per
        // page, the item's own row as the only option, and the child's page
        // in a hidden frame after the page.
        const std::string ie = Render(r.instance, true, Browser(false, 6), 1, true);
        EXPECT_TRUE(Has(ie, "htmllx.size_options = [ [\"One\",\"1\"], [\"Two & more\",\"2\"], [\"Three\",\"3\"] ];"))
            << ie;
        size_t arrays = 0;
        for (size_t at = ie.find("size_options = ["); at != std::string::npos; at = ie.find("size_options = [", at + 1))
            ++arrays;
        EXPECT_EQ(arrays, 1u) << ie;
        EXPECT_TRUE(Has(ie, "<OPTION VALUE=\"2\" SELECTED>Two &amp; more")) << ie;
        EXPECT_FALSE(Has(ie, "<OPTION VALUE=\"1\"")) << ie;
        EXPECT_TRUE(Has(ie, "<iframe src=\"javascript:false;\" id=\"htmllx_size_frame\"")) << ie;
        EXPECT_TRUE(Has(ie, "<div id=\"htmllx_size_ddlx\" style=\"position:absolute;display:none;width:")) << ie;
        EXPECT_TRUE(Has(ie, "var htmllx_size = new DDLX_LorvantineClass(\"htmllx_size\");")) << ie;
        EXPECT_LT(ie.find("<iframe"), ie.find("Three</")) << ie;
        EXPECT_TRUE(Has(ie, ";background-color:#FFFFFF;")) << ie;
        EXPECT_FALSE(Has(ie, "_DDLXObj")) << ie;

        // A page sharing its data: the client drop-down object over the
        // option array, tied to the master its child report names.
        const ColumnDefinition* size = nullptr;
        for (GobDefinition* g = r.instance->detailBand->firstGob; g != nullptr; g = g->next)
            if (g->kind == gobColumn && static_cast<ColumnDefinition*>(g)->column == 2)
                size = static_cast<ColumnDefinition*>(g);
        ASSERT_NE(size, nullptr);
        LXInstance* child = DropDownChildOf(r.instance, size);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(ModifyInstance(r.instance, u"lorvantine.htmlgen.sharedatarendering=yes"), nullptr);
        // Without a master name nothing more is written.
        std::string shared = Render(r.instance, true, Browser(false, 6), 1, true);
        EXPECT_FALSE(Has(shared, "_DDLXObj")) << shared;
        ASSERT_EQ(ModifyInstance(child, u"lorvantine.htmlgen.masterobjectname='master'"), nullptr);
        shared = Render(r.instance, true, Browser(false, 6), 1, true);
        const std::string object =
            "htmllx.size_DDLXObj = new HTLX_DDLXClass(htmllx,htmllx.size_options,1,2,\"size\",2);";
        EXPECT_TRUE(Has(shared, object)) << shared;
        EXPECT_FALSE(Has(shared, ".share(")) << shared;
        ASSERT_EQ(ModifyInstance(child, u"lorvantine.htmlgen.sharedatarenderingasslave=yes"), nullptr);
        shared = Render(r.instance, true, Browser(false, 6), 1, true);
        EXPECT_TRUE(Has(shared, object + "htmllx.size_DDLXObj.share(master);")) << shared;
    }
    SetReportFolders({});
    RemoveTempFolder(dir);
}

}  // namespace
