// The web host's report: the page's own form posts back to the page, its
// script carries the context, and the host adds a signature of it; a post
// with the page's own server text and the client's changes is
// applied, one whose server text was changed or carries no signature is
// refused and changes nothing, a form without the page's fields is
// refused, and a page is taken once: posted again, it changes nothing. The
// XHTML form: the same through its own controls, its side files and the
// server's transformation of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lorvantine.h"

namespace {

const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\" update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id tabsequence=10)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name tabsequence=20)\n"
    "htmlgen(pageSize=\"2\")\ndata(1, \"a\", 2, \"b\", 3, \"c\")\n";

// What the page's script hands its page control (named control) as the
// server's context, the script string's escapes undone.
std::string ScriptContext(const std::string& page, const std::string& control = "htmllx") {
    const std::string start = "\n" + control + ".context = \"";
    size_t at = page.find(start);
    if (at == std::string::npos) return "<none>";
    std::string out;
    for (at += start.size(); at < page.size() && page[at] != '"'; ++at) {
        if (page[at] != '\\') {
            out += page[at];
            continue;
        }
        const char c = page[++at];
        if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == 'x') out += char(std::stoi(page.substr(at + 1, 2), nullptr, 16)), at += 2;
        else out += c;
    }
    return out;
}

// An attribute's value as written (the signature's hex needs no unescaping).
std::string Attribute(const std::string& page, const std::string& name) {
    const size_t at = page.find(name + "=\"");
    if (at == std::string::npos) return "<none>";
    const size_t start = at + name.size() + 2;
    return page.substr(start, page.find('"', start) - start);
}

struct Web {
    Web() {
        char message[256] = {};
        int line = 0, column = 0;
        EXPECT_EQ(lvWebOpen(kReport, sizeof kReport - 1, nullptr, "my page", &report, message, sizeof message, &line,
                            &column),
                  0)
            << message;
    }
    ~Web() { lvWebClose(report); }
    std::string Page(int result = INT32_MIN) {
        char* text = lvWebPage(report, result);
        std::string page = text != nullptr ? text : "";
        lvWebFree(text);
        return page;
    }
    int Post(const std::vector<std::pair<std::string, std::string>>& fields) {
        std::vector<const char*> names, values;
        for (const auto& [n, v] : fields) {
            names.push_back(n.c_str());
            values.push_back(v.c_str());
        }
        return lvWebPost(report, names.data(), values.data(), names.size());
    }
    lvWebReport* report = nullptr;
};

TEST(WebSession, SignedServerTextAndForgedPosts) {
    Web web;
    ASSERT_NE(web.report, nullptr);
    EXPECT_STREQ(lvWebName(web.report), "my_page");
    std::string page = web.Page();
    // The report's own form posts back to the page, and the page's script
    // fills it: the page control's context with the client's changes after
    // it, and the signature the host adds.
    EXPECT_NE(page.find("NAME=\"htmllx_submitForm\" METHOD=\"POST\" ACTION=\"/my_page\">"), std::string::npos)
        << page;
    EXPECT_EQ(Attribute(page, "data-control"), "htmllx");
    const std::string context = ScriptContext(page);
    const std::string signature = Attribute(page, "data-signature");
    ASSERT_EQ(signature.size(), 64u) << page;
    EXPECT_NE(page.find("Rows 1-2 of 3."), std::string::npos) << page;

    // A server section the server did not write: another stamp and a row
    // deleted, under the genuine signature.
    const size_t open = context.find(")(");
    ASSERT_NE(open, std::string::npos) << context;
    const std::string forged = context.substr(0, open + 2) + "99 (DeleteRow ((1 0 '1'))))";
    EXPECT_EQ(web.Post({{"htmllx_action", "PageNext"}, {"htmllx_context", forged}, {"htmllx_signature", signature}}),
              -5);
    EXPECT_EQ(web.Post({{"htmllx_action", "PageNext"}, {"htmllx_context", context}}), -5);
    EXPECT_EQ(web.Post({{"htmllx_action", "PageNext"},
                        {"htmllx_context", context},
                        {"htmllx_signature", std::string(64, '0')}}),
              -5);
    EXPECT_EQ(web.Post({{"other_action", "PageNext"}}), -5);
    page = web.Page();
    EXPECT_NE(page.find("Rows 1-2 of 3."), std::string::npos) << page;

    // The page's own text with the client's change after it.
    const std::string changed = context + "((ModifyRow 0 ((1 0 '1')) ((2 0 'O~'Brien'))))";
    EXPECT_EQ(web.Post({{"htmllx_action", "PageNext"}, {"htmllx_context", changed}, {"htmllx_signature", signature}}),
              0);
    page = web.Page(0);
    EXPECT_NE(page.find("Rows 3-3 of 3."), std::string::npos) << page;
    EXPECT_NE(page.find("data-result=\"0\""), std::string::npos);
    EXPECT_EQ(web.Post({{"htmllx_action", "PageFirst"},
                        {"htmllx_context", ScriptContext(page)},
                        {"htmllx_signature", Attribute(page, "data-signature")}}),
              0);
    page = web.Page();
    EXPECT_NE(page.find("NAME=\"name_0\"  SIZE=8 VALUE=\"O'Brien\""), std::string::npos) << page;
}

TEST(WebSession, APagePostedAgainIsRefused) {
    Web web;
    ASSERT_NE(web.report, nullptr);
    const std::string page = web.Page();
    const std::string context = ScriptContext(page);
    const std::string signature = Attribute(page, "data-signature");
    // An insert posted from the page, then the same page posted again as
    // the browser's history would: the second one must not add a row.
    const std::string inserted = context + "((InsertRow 3 ((1 0 '9')(2 0 'new'))))";
    EXPECT_EQ(web.Post({{"htmllx_action", "PageFirst"}, {"htmllx_context", inserted}, {"htmllx_signature", signature}}),
              0);
    EXPECT_NE(web.Page().find("of 4."), std::string::npos);
    EXPECT_EQ(web.Post({{"htmllx_action", "PageFirst"}, {"htmllx_context", inserted}, {"htmllx_signature", signature}}),
              -5);
    const std::string after = web.Page();
    EXPECT_NE(after.find("of 4."), std::string::npos) << after;
    // A page handed out earlier and never posted still counts (another tab).
    const std::string second = web.Page();
    EXPECT_EQ(web.Post({{"htmllx_action", "PageLast"},
                        {"htmllx_context", ScriptContext(after)},
                        {"htmllx_signature", Attribute(after, "data-signature")}}),
              0);
    EXPECT_EQ(web.Post({{"htmllx_action", "PageFirst"},
                        {"htmllx_context", ScriptContext(second)},
                        {"htmllx_signature", Attribute(second, "data-signature")}}),
              0);
}

TEST(WebSession, XhtmlFormEditsThroughItsOwnControlsAndLoadsItsSideFiles) {
    Web web;
    ASSERT_NE(web.report, nullptr);
    auto xhtml = [&](int result) {
        char* text = lvWebPageForm(web.report, result, 1);
        const std::string page = text != nullptr ? text : "";
        lvWebFree(text);
        return page;
    };
    std::string page = xhtml(INT32_MIN);
    ASSERT_FALSE(page.empty());
    // The report's own form posts back to the XHTML form.
    EXPECT_NE(page.find("<form name=\"webLX_submitForm\" method=\"POST\" action=\"/my_page?form=xhtml\">"),
              std::string::npos)
        << page;
    EXPECT_EQ(Attribute(page, "data-control"), "webLX");
    const std::string xsl = Attribute(page, "data-xsl"), xml = Attribute(page, "data-xml");
    ASSERT_EQ(xsl.rfind("/my_page/files/", 0), 0u) << page;
    auto resource = [&](const std::string& path, std::string* type) {
        size_t length = 0;
        const char* kind = nullptr;
        char* bytes = lvWebResource(web.report, path.c_str(), &length, &kind);
        if (bytes == nullptr) return std::string("<none>");
        std::string body(bytes, length);
        lvWebFree(bytes);
        if (type != nullptr) *type = kind != nullptr ? kind : "";
        return body;
    };
    std::string type;
    EXPECT_NE(resource(xsl.substr(9), &type).find("xsl:stylesheet"), std::string::npos);
    EXPECT_EQ(type, "application/xml; charset=utf-8");
    EXPECT_NE(resource(xml.substr(9), nullptr).find("<detail"), std::string::npos);
    // The server's transformation shows the page's rows in edit controls.
    const std::string made = resource("transformed", &type);
    EXPECT_EQ(type, "text/html; charset=utf-8");
    EXPECT_NE(made.find("<input type=\"text\" name=\"webLX_name_0\""), std::string::npos) << made;
    EXPECT_NE(made.find("value=\"b\""), std::string::npos) << made;
    // Each row's controls have ids of their own.
    EXPECT_NE(made.find("id=\"webLX_name_1\""), std::string::npos) << made;
    const size_t firstId = made.find("id=\"webLX_name_0\"");
    EXPECT_NE(firstId, std::string::npos);
    EXPECT_EQ(made.find("id=\"webLX_name_0\"", firstId + 1), std::string::npos) << made;
    // Only the files of the last page, by their plain names.
    EXPECT_EQ(resource("files/../" + xsl.substr(15), nullptr), "<none>");
    EXPECT_EQ(resource("files/none.xsl", nullptr), "<none>");
    EXPECT_EQ(resource("other", nullptr), "<none>");
    EXPECT_EQ(lvWebPageForm(web.report, INT32_MIN, 2), nullptr);

    // The rows script (a side file) carries the context the host signed;
    // the client's change posted with it is applied.
    const std::string rows = Attribute(page.substr(page.find("id=\"webLX_rowscript\"")), "src");
    ASSERT_EQ(rows.rfind("/my_page/files/", 0), 0u) << page;
    const std::string context = ScriptContext(resource(rows.substr(9), nullptr), "webLX");
    EXPECT_NE(context.find(")(xsl "), std::string::npos) << context;
    const std::string signature = Attribute(page, "data-signature");
    EXPECT_EQ(web.Post({{"webLX_action", "PageNext"}, {"webLX_context", context}}), -5);
    const std::string changed = context + "((ModifyRow 1 ((1 0 '2')) ((2 0 'O~'Brien'))))";
    EXPECT_EQ(web.Post({{"webLX_action", "PageFirst"}, {"webLX_context", changed}, {"webLX_signature", signature}}),
              0);
    page = xhtml(0);
    EXPECT_NE(page.find("data-result=\"0\""), std::string::npos) << page;
    EXPECT_NE(resource("transformed", nullptr).find("value=\"O'Brien\""), std::string::npos);
    // The HTML form beside it keeps its own address and control.
    EXPECT_NE(web.Page().find("ACTION=\"/my_page\">"), std::string::npos);
}
}  // namespace
