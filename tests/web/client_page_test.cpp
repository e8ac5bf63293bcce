// The page classes of the client library in headless Chromium, over pages
// the engine writes: typed values accepted or rejected through the page's
// events, the posted context of modified, new and null rows, and the same
// context applied by the web host's parser to the report that wrote the
// page (one test drives both ends).
#include <gtest/gtest.h>

#include <string>

#include "command_support.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/nested_items.h"
#include "data/table_data.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/client_library.h"
#include "web/html_gen_args.h"
#include "web/html_table_renderer.h"
#include "web/html_writer.h"
#include "web/text_render_pass.h"
#include "web/web_actions.h"
#include "web/web_context.h"
#include "xml/xml_test_support.h"

namespace {

const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(60) name=name dbname=\"t.name\" update=yes validation=\"len(name) >= 2\""
    " validationmsg=\"'too short: ' + name\")"
    " column=(type=number name=price dbname=\"t.price\" update=yes) update=\"t\")\n"
    "text(band=header text=\"Name\" x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=name_t)\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id tabsequence=10)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name tabsequence=20)\n"
    "column(band=detail id=3 x=\"110\" y=\"1\" height=\"10\" width=\"40\" name=price tabsequence=30)\n"
    "htmlgen(generateJavaScript=\"yes\")\n"
    "data(1, \"Ann\", 2.5, 2, \"Bob\", 4)\n";

// The engine's page of the report with the built-in library, and a script
// of the test's own after it.
std::string Page(LXInstance* instance, const std::string& testScript) {
    LXHTMLGenArgs* settings = new LXHTMLGenArgs(instance);
    settings->clientScriptable = 1;
    settings->clientEvents = 1;
    LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
    renderer.SetScriptLibrary(std::u16string(ClientScriptLibrary()));
    shTextBuffer out{};
    TextRenderPass(&renderer, instance).Run(&out, 0);
    std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    return "<HTML><BODY>" + page + "<SCRIPT>\n" + testScript + "\n</SCRIPT></BODY></HTML>";
}

// The value of a JSON string that starts at text[at] (the opening quote).
std::string JsonString(const std::string& text, size_t at) {
    std::u16string out;
    for (size_t i = at + 1; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\') {
            size_t n = 1;
            while (i + n < text.size() && (text[i + n] & 0xC0) == 0x80) ++n;
            out += text16::FromUtf8(text.substr(i, n));
            i += n - 1;
            continue;
        }
        const char c = text[++i];
        if (c == 'n') out += u'\n';
        else if (c == 'r') out += u'\r';
        else if (c == 't') out += u'\t';
        else if (c == 'u') {
            out += char16_t(std::stoi(text.substr(i + 1, 4), nullptr, 16));
            i += 4;
        } else out += char16_t(c);
    }
    return text16::ToUtf8(out);
}

struct Loaded {
    std::string raw, value;
    bool clean = false;  // no script errors
    std::string dialogs;
};

// Loads the page in Chromium and evaluates lvTest() after the load.
Loaded LoadPage(const std::string& page) {
    xml_test::TempFile file("page.html");
    xml_test::WriteFile(file.path, page);
    Loaded l;
    l.raw = CommandOutput("node tests/web/page_check.js '" + file.path + "' 'lvTest()' 2>&1");
    const size_t v = l.raw.find("\"value\":\"");
    if (v != std::string::npos) l.value = JsonString(l.raw, v + 8);
    l.clean = l.raw.find("\"errors\":[]") != std::string::npos;
    const size_t d = l.raw.find("\"dialogs\":[");
    if (d != std::string::npos) l.dialogs = l.raw.substr(d + 11, l.raw.find(']', d) - d - 11);
    return l;
}

std::string Item(LXInstance* in, int32_t row, int column) {
    int isNull = 0;
    NestedIsItemNull(in, row, column, 0, 0, &isNull);
    if (isNull) return "<null>";
    std::u16string text;
    NestedGetItemString(in, row, column, 0, 0, &text);
    return text16::ToUtf8(text);
}

class ClientPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveCommand("node")) GTEST_SKIP() << "node is not installed";
        InstallHtmlWriters();
    }
};

// Typing through the page's own events (focus, change, blur), a null set
// by a scripting method and an edited new row: the context the page posts
// holds exactly these changes, and the host's parser applies them to the
// report that wrote the page.
TEST_F(ClientPage, PostedContextOfModifiedNewAndNullRowsAppliesToTheReport) {
    xml_test::Report r(kReport);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    in->htmlLx = 1;
    ASSERT_EQ(InsertRowEntry(in, 0), 3);
    const std::string page = Page(in, R"JS(
function type(element, text) {
    element.focus();
    element.value = text;
    element.dispatchEvent(new Event("change"));
    element.blur();
}
function lvTest() {
    var lx = htmllx;
    type(lx.findControl("name", 0, true), "Zed'~\"x");
    lx.SetItem(2, "price", null);
    lx.SetItem(3, "name", "New");
    return [lx.GetItemStatus(1, 0), lx.GetItemStatus(1, 2), lx.GetItemStatus(1, 3), lx.GetItemStatus(3, 0),
            lx.ModifiedCount(), lx.GetNextModified(2)].join(",") + "|" + lx.GetFullContext();
}
)JS");
    const Loaded l = LoadPage(page);
    ASSERT_TRUE(l.clean) << l.raw << page;
    EXPECT_EQ(l.dialogs, "");
    const size_t bar = l.value.find('|');
    ASSERT_NE(bar, std::string::npos) << l.raw;
    // Row 1 modified in column 2 only; the new row moved to new-modified.
    EXPECT_EQ(l.value.substr(0, bar), "1,1,0,3,3,2");
    const std::string context = l.value.substr(bar + 1);
    // A quote, a double quote and a tilde are escaped with a tilde.
    EXPECT_NE(context.find("(ModifyRow 0 ((1 0 '1')) ((2 0 'Zed~'~~~\"x')))"), std::string::npos) << context;
    // A null value is its column followed by 1.
    EXPECT_NE(context.find("(ModifyRow 1 ((1 0 '2')) ((3 1)))"), std::string::npos) << context;
    // The new row is sent as a ModifyRow with its modified column only.
    EXPECT_NE(context.find("(ModifyRow 2 "), std::string::npos) << context;
    EXPECT_NE(context.find(" ((2 0 'New')))"), std::string::npos) << context;
    // A report without a sort posts none.
    EXPECT_EQ(context.find("sortString"), std::string::npos) << context;

    WebContext parsed;
    ASSERT_EQ(ParseWebContext(text16::FromUtf8(context), &parsed), 0) << context;
    ASSERT_EQ(parsed.clientActions.size(), 3u);
    EXPECT_EQ(parsed.clientActions[0].kind, webFillLocated);
    EXPECT_EQ(parsed.clientActions[0].values.size(), 1u);

    WebContextResult result;
    ASSERT_EQ(ApplyWebContext(in, text16::FromUtf8(context), &result, nullptr), 0) << context;
    EXPECT_EQ(Item(in, 1, 2), "Zed'~\"x");
    EXPECT_EQ(Item(in, 1, 3), "2.5");
    EXPECT_EQ(Item(in, 2, 3), "<null>");
    EXPECT_EQ(Item(in, 3, 2), "New");
    EXPECT_EQ(Item(in, 2, 2), "Bob");
}

// The editing cycle through the page's events: a value the column's rule
// refuses shows the rule's message and keeps the stored value; ItemChanged
// answering 1 runs ItemError with the typed text; ItemError answering 2
// accepts; an erased empty-is-null value stores null and marks the column;
// header objects pass row 0 to Clicked on a hosted control.
TEST_F(ClientPage, EventsDecideOverTypedValues) {
    std::string source = kReport;
    const std::string price = "name=price tabsequence=30";
    source.replace(source.find(price), price.size(), price + " edit.nilisnull=yes");
    xml_test::Report r(source);
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlLx = 1;
    const std::string page = Page(r.instance, R"JS(
var log = [];
var changedAnswer = 0, errorAnswer = 0;
function htmllx_ItemChanged(row, name, text) { log.push("changed " + row + " " + name + " " + text); return changedAnswer; }
function htmllx_ItemError(row, name, text) { log.push("error " + row + " " + name + " " + text); return errorAnswer; }
function htmllx_Clicked(row, name) { log.push("clicked " + row + " " + name); return 0; }
function type(element, text) {
    element.focus();
    element.value = text;
    element.dispatchEvent(new Event("change"));
    element.blur();
    return htmllx.forcingBackFocusTo == element ? "back" : "moved";
}
function lvTest() {
    var lx = htmllx, name0 = lx.findControl("name", 0, true), out = [];
    // The rule refuses one character: message, value kept, focus forced back.
    out.push(type(name0, "Q"));
    out.push(lx.GetItem(1, "name"));
    lx.forcingBackFocusTo = null;
    lx.currentControl = null;
    // ItemChanged refuses: ItemError decides (1: silently).
    changedAnswer = 1;
    errorAnswer = 1;
    out.push(type(lx.findControl("name", 1, true), "Zoe"));
    out.push(lx.GetItem(2, "name"));
    lx.forcingBackFocusTo = null;
    lx.currentControl = null;
    // ItemError answering 2 accepts the value.
    errorAnswer = 2;
    out.push(type(lx.findControl("name", 1, true), "Zed"));
    out.push(lx.GetItem(2, "name"));
    changedAnswer = 0;
    // An erased empty-is-null value stores null.
    out.push(type(lx.findControl("price", 0, true), ""));
    out.push(String(lx.GetItem(1, "price")) + " " + lx.GetItemStatus(1, "price"));
    lx.bLxDotNet = true;
    lx.itemClicked(0, -1, "name_t", 1);
    lx.itemClicked(1, 2, "name", 0);
    return out.join("|") + "#" + log.join("|");
}
)JS");
    const Loaded l = LoadPage(page);
    ASSERT_TRUE(l.clean) << l.raw;
    EXPECT_EQ(l.dialogs, "\"too short: Q\"") << l.raw;
    EXPECT_EQ(l.value,
              "back|Ann|back|Bob|moved|Zed|moved|null 1#"
              "error 1 name Q|changed 2 name Zoe|error 2 name Zoe|changed 2 name Zed|error 2 name Zed|"
              "changed 1 price |clicked 0 name_t|clicked 2 name")
        << l.raw;
}

}  // namespace
