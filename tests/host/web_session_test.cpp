// The web host's report: every page handed out keeps rows of its own and
// its own form posts back to it; the host signs what the server wrote into
// the page together with the page and its step. A post with the page's own
// server text and the client's changes is applied to that page only; one
// whose server text or signature was changed is refused and changes
// nothing, a page posted again from an older step changes nothing, and the
// rows and columns a post names must be ones the page has and offers. A
// page that ended after its idle time answers a new page with the posted
// changes kept. The XHTML form: the same through its own controls, its
// side files and the server's transformation of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "lorvantine.h"
#include "platform/shr/clock.h"
#include "platform/shr/settings.h"

namespace {

// id (shown read-only), name and qty (edited), code (not on the page).
const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\" update=yes)"
    " column=(type=long name=qty dbname=\"t.qty\" update=yes)"
    " column=(type=char(5) name=code dbname=\"t.code\" update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id edit.displayonly=yes "
    "tabsequence=10)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name tabsequence=20)\n"
    "column(band=detail id=3 x=\"110\" y=\"1\" height=\"10\" width=\"30\" name=qty tabsequence=30)\n"
    "htmlgen(pageSize=\"2\")\ndata(1, \"a\", 10, \"x\", 2, \"b\", 20, \"y\", 3, \"c\", 30, \"z\")\n";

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

// An attribute's value as written (the signature and the originals need
// no unescaping).
std::string Attribute(const std::string& page, const std::string& name) {
    const size_t at = page.find(name + "=\"");
    if (at == std::string::npos) return "<none>";
    const size_t start = at + name.size() + 2;
    return page.substr(start, page.find('"', start) - start);
}

struct Answer {
    int status = 0;
    int result = 0;
    std::string body;
    std::string type;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Web {
    explicit Web(const char* source = kReport) {
        char message[256] = {};
        int line = 0, column = 0;
        EXPECT_EQ(lvWebOpen(source, std::strlen(source), nullptr, "my page", nullptr, nullptr, 0, &report, message,
                            sizeof message, &line, &column),
                  0)
            << message;
    }
    ~Web() { lvWebClose(report); }

    static Answer Take(lvWebAnswer& a) {
        Answer out{a.status, a.result, std::string(a.body != nullptr ? a.body : "", a.length),
                   a.type != nullptr ? a.type : ""};
        lvWebAnswerFree(&a);
        return out;
    }
    Answer Call(bool post, const Fields& query, const Fields& fields, const std::string& client) {
        std::vector<const char*> qn, qv, fn, fv;
        for (const auto& [n, v] : query) qn.push_back(n.c_str()), qv.push_back(v.c_str());
        for (const auto& [n, v] : fields) fn.push_back(n.c_str()), fv.push_back(v.c_str());
        const lvWebRequest r{qn.data(), qv.data(), qn.size(), fn.data(), fv.data(), fn.size(), client.c_str()};
        lvWebAnswer a{};
        if (post)
            lvWebPost(report, &r, &a);
        else
            lvWebGet(report, &r, &a);
        return Take(a);
    }
    Answer Get(const Fields& query = {}, const std::string& client = "10.0.0.1") {
        return Call(false, query, {}, client);
    }
    Answer File(const std::string& path) {
        lvWebAnswer a{};
        lvWebFile(report, path.c_str(), &a);
        return Take(a);
    }
    // Posts a page's own form: its action, its context with the client's
    // part after it, and its signature.
    Answer Post(const std::string& page, const std::string& action, const std::string& clientPart = "",
                const Fields& query = {}, const std::string& control = "htmllx") {
        return Call(true, query,
                    {{control + "_action", action},
                     {control + "_context", ScriptContext(page, control) + clientPart},
                     {control + "_signature", Attribute(page, "data-signature")},
                     {control + "_originals", Attribute(page, "data-originals")}},
                    "10.0.0.1");
    }
    lvWebReport* report = nullptr;
};

TEST(WebSession, SignedServerTextAndForgedPosts) {
    Web web;
    ASSERT_NE(web.report, nullptr);
    EXPECT_STREQ(lvWebName(web.report), "my_page");
    Answer page = web.Get();
    ASSERT_EQ(page.status, 200) << page.body;
    // The report's own form posts back to the page, and the page's script
    // fills it: the page control's context with the client's changes after
    // it, and the signature the host adds.
    EXPECT_NE(page.body.find("NAME=\"htmllx_submitForm\" METHOD=\"POST\" ACTION=\"/my_page\">"), std::string::npos)
        << page.body;
    EXPECT_EQ(Attribute(page.body, "data-control"), "htmllx");
    const std::string context = ScriptContext(page.body);
    const std::string signature = Attribute(page.body, "data-signature");
    EXPECT_NE(page.body.find("Rows 1-2 of 3."), std::string::npos) << page.body;

    // Refused, each changing nothing: a server section the server did not
    // write (another stamp and a row deleted) under the genuine signature;
    // no signature; a signature of other text; the page's signature naming
    // another page; originals of the rows other than the page's; fields of
    // no page control.
    const size_t open = context.find(")(");
    ASSERT_NE(open, std::string::npos) << context;
    const std::string forged = context.substr(0, open + 2) + "99 (DeleteRow ((1 0 '1'))))";
    const std::string otherPage = std::string(32, 'a') + signature.substr(signature.find('.'));
    const std::string originals = Attribute(page.body, "data-originals");
    ASSERT_TRUE(std::regex_match(originals, std::regex("[0-9a-f]{32}:[0-9a-f]{32}( [0-9a-f]{32}:[0-9a-f]{32})*")))
        << originals;
    const std::vector<Fields> refused = {
        {{"htmllx_action", "PageNext"},
         {"htmllx_context", forged},
         {"htmllx_signature", signature},
         {"htmllx_originals", originals}},
        {{"htmllx_action", "PageNext"}, {"htmllx_context", context}, {"htmllx_originals", originals}},
        {{"htmllx_action", "PageNext"},
         {"htmllx_context", context},
         {"htmllx_signature", signature.substr(0, signature.rfind('.') + 1) + std::string(64, '0')},
         {"htmllx_originals", originals}},
        {{"htmllx_action", "PageNext"},
         {"htmllx_context", context},
         {"htmllx_signature", otherPage},
         {"htmllx_originals", originals}},
        {{"htmllx_action", "PageNext"},
         {"htmllx_context", context},
         {"htmllx_signature", signature},
         {"htmllx_originals", originals.substr(0, 33) + std::string(32, '0') + originals.substr(65)}},
        {{"other_action", "PageNext"}},
    };
    for (const Fields& fields : refused) {
        const Answer a = web.Call(true, {}, fields, "10.0.0.1");
        EXPECT_EQ(a.status, 400) << fields[0].second;
        EXPECT_EQ(a.result, -5);
        EXPECT_NE(a.body.find("Nothing was changed."), std::string::npos) << a.body;
    }

    // The page's own text with the client's change after it.
    Answer next = web.Post(page.body, "PageNext", "((ModifyRow 0 ((1 0 '1')) ((2 0 'O~'Brien'))))");
    EXPECT_EQ(next.result, 0) << next.body;
    EXPECT_NE(next.body.find("Rows 3-3 of 3."), std::string::npos) << next.body;
    EXPECT_NE(next.body.find("data-result=\"0\""), std::string::npos);
    EXPECT_NE(next.body.find("Result 0: Done."), std::string::npos) << next.body;
    const Answer first = web.Post(next.body, "PageFirst");
    EXPECT_EQ(first.result, 0);
    EXPECT_NE(first.body.find("NAME=\"name_0\"  SIZE=8 VALUE=\"O'Brien\""), std::string::npos) << first.body;
}

// Two pages of one report: what one page changes stays on that page.
TEST(WebSession, EachPageKeepsItsOwnRows) {
    Web web;
    const Answer a = web.Get(), b = web.Get({}, "10.0.0.2");
    EXPECT_EQ(lvWebPageCount(web.report), 2u);
    EXPECT_NE(Attribute(a.body, "data-signature").substr(0, 32), Attribute(b.body, "data-signature").substr(0, 32));
    const Answer changed = web.Post(a.body, "PageFirst", "((ModifyRow 0 ((1 0 '1')) ((2 0 'from A'))))");
    EXPECT_NE(changed.body.find("VALUE=\"from A\""), std::string::npos) << changed.body;
    // A's pending change is A's: B's page shows its own rows, and B's post
    // does not carry it.
    const Answer other = web.Post(b.body, "PageFirst", "((ModifyRow 1 ((1 0 '2')) ((2 0 'from B'))))");
    EXPECT_EQ(other.result, 0) << other.body;
    EXPECT_EQ(other.body.find("from A"), std::string::npos) << other.body;
    EXPECT_NE(other.body.find("NAME=\"name_0\"  SIZE=8 VALUE=\"a\""), std::string::npos) << other.body;
    EXPECT_NE(other.body.find("VALUE=\"from B\""), std::string::npos);
    const Answer again = web.Post(changed.body, "PageFirst");
    EXPECT_NE(again.body.find("VALUE=\"from A\""), std::string::npos);
    EXPECT_EQ(again.body.find("from B"), std::string::npos);
}

TEST(WebSession, APagePostedAgainIsRefused) {
    Web web;
    const Answer page = web.Get();
    // An insert posted from the page, then the same page posted again as
    // the browser's history would: the second one must not add a row.
    const std::string inserted = "((InsertRow 3 ((2 0 'new'))))";
    const Answer once = web.Post(page.body, "PageFirst", inserted);
    EXPECT_EQ(once.result, 0) << once.body;
    EXPECT_NE(once.body.find("of 4."), std::string::npos);
    const Answer twice = web.Post(page.body, "PageFirst", inserted);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.result, -5);
    EXPECT_NE(twice.body.find("data-outcome=\"stale\""), std::string::npos);
    EXPECT_NE(twice.body.find("was posted before"), std::string::npos) << twice.body;
    EXPECT_NE(twice.body.find("of 4."), std::string::npos) << twice.body;
    // The page's newest step still posts.
    EXPECT_EQ(web.Post(twice.body, "PageLast").result, 0);
}

// A post naming rows or columns its page does not have or offer is a
// conflict: refused with the reason, and nothing of it is applied (the
// change before the refused one included).
TEST(WebSession, PostedRowsAndColumnsMustBeThePages) {
    struct Case {
        const char* clientPart;
        const char* why;
    };
    const Case cases[] = {
        {"((ModifyRow 0 ((1 0 '999')) ((2 0 'lost'))))", "No row has the key id = 999 any more"},
        {"((ModifyRow 0 ((1 0 '1')) ((1 0 '7'))))", "does not offer the column id"},
        {"((ModifyRow 0 ((1 0 '1')) ((4 0 'k'))))", "does not offer the column code"},
        {"((ModifyRow 0 ((1 0 '1')) ((3 0 'ten'))))", "is not a whole number from -2147483648 to 2147483647, as the column qty takes"},
        {"((ModifyRow 0 ((1 1)) ((2 0 'new?'))))", "names a new row the page does not have"},
        {"((ModifyRow 0 ((1 0 '1')) ((2 0 'kept?')))(ModifyRow 1 ((1 0 '5')) ((2 0 'gone'))))", "key id = 5"},
    };
    for (const Case& c : cases) {
        Web web;
        const Answer page = web.Get();
        const Answer refused = web.Post(page.body, "PageFirst", c.clientPart);
        EXPECT_EQ(refused.status, 400) << c.clientPart;
        EXPECT_EQ(refused.result, -5);
        EXPECT_NE(refused.body.find(c.why), std::string::npos) << c.clientPart << "\n" << refused.body;
        EXPECT_NE(refused.body.find("Nothing was changed."), std::string::npos);
        // The rows as they were.
        EXPECT_NE(refused.body.find("NAME=\"name_0\"  SIZE=8 VALUE=\"a\""), std::string::npos) << refused.body;
        EXPECT_NE(refused.body.find("NAME=\"name_1\"  SIZE=8 VALUE=\"b\""), std::string::npos);
        EXPECT_EQ(web.Post(refused.body, "PageFirst").result, 0);
    }
}

// The Delete row action names its row by its place: a saved row is deleted
// only when the page showed it, counted as the post's own inserts and
// deletes leave the rows; any other delete is refused before anything of
// the post is applied.
TEST(WebSession, DeleteRowByPlaceTakesOnlyARowThePageShowed) {
    struct Case {
        bool nextPage;           // posted from the second page (row c alone)
        const char* clientPart;
        const char* refusal;     // empty: the delete is done
        const char* rowsAfter;   // the status line's count
    };
    const Case cases[] = {
        {false, "((row 2))", "This page did not show row 3: it cannot delete it.", "of 3."},
        {false, "((row 1))", "", "of 2."},
        // After the page's row a is deleted by key, place 1 holds row c.
        {false, "((DeleteRow ((1 0 '1')))(row 1))", "This page did not show row 3", "of 3."},
        // After a row is inserted at place 0, place 2 holds row b.
        {false, "((InsertRow 0 ((2 0 'n')))(row 2))", "", "of 3."},
        // The row the post adds is the page's own.
        {false, "((InsertRow 3 ((2 0 'n')))(row 3))", "", "of 3."},
        {true, "((row 0))", "This page did not show row 1: it cannot delete it.", "of 3."},
    };
    for (const Case& c : cases) {
        Web web;
        Answer page = web.Get();
        if (c.nextPage) page = web.Post(page.body, "PageNext");
        const Answer done = web.Post(page.body, "DeleteRow", c.clientPart);
        EXPECT_NE(done.body.find(c.rowsAfter), std::string::npos) << c.clientPart << "\n" << done.body;
        if (c.refusal[0] == 0) {
            EXPECT_EQ(done.status, 200) << c.clientPart << "\n" << done.body;
            EXPECT_GT(done.result, 0) << c.clientPart;
            continue;
        }
        EXPECT_EQ(done.status, 400) << c.clientPart;
        EXPECT_EQ(done.result, -5) << c.clientPart;
        EXPECT_NE(done.body.find(c.refusal), std::string::npos) << c.clientPart << "\n" << done.body;
        EXPECT_NE(done.body.find("Nothing was changed."), std::string::npos) << done.body;
        // Every row is still there, the page's own included.
        const Answer first = web.Post(done.body, "PageFirst");
        EXPECT_NE(first.body.find("VALUE=\"a\""), std::string::npos) << c.clientPart << "\n" << first.body;
        EXPECT_NE(web.Post(first.body, "PageLast").body.find("VALUE=\"c\""), std::string::npos) << c.clientPart;
    }
}

// Pages end by their own idle time, whatever other pages do; a post from
// an ended page answers a new page with its changes kept.
TEST(WebSession, AnEndedPageKeepsWhatWasTyped) {
    shManualClock clock;
    shClock* previous = shSetClock(&clock);
    {
        Web web;
        const Answer a = web.Get(), b = web.Get();
        // Many pages of another client, and B in use: A idles alone.
        for (int i = 0; i < 70; ++i) web.Get({}, "10.9.9.9");
        clock.Advance(1000 * 1000);
        const Answer bNext = web.Post(b.body, "PageNext");
        EXPECT_EQ(bNext.result, 0);
        clock.Advance(900 * 1000);
        EXPECT_EQ(web.Post(bNext.body, "PageFirst").result, 0);

        const Answer ended = web.Post(a.body, "Update", "((ModifyRow 1 ((1 0 '2')) ((2 0 'typed'))))");
        EXPECT_EQ(ended.status, 200) << ended.body;
        EXPECT_NE(ended.body.find("data-outcome=\"expired\""), std::string::npos);
        EXPECT_NE(ended.body.find("This page had ended after 30 minutes without use"), std::string::npos)
            << ended.body;
        // The action named as its button reads.
        EXPECT_NE(ended.body.find("press &quot;Save&quot; again"), std::string::npos) << ended.body;
        EXPECT_NE(ended.body.find("NAME=\"name_1\"  SIZE=8 VALUE=\"typed\""), std::string::npos) << ended.body;
        // The new page carries the change as its own.
        const Answer kept = web.Post(ended.body, "PageFirst");
        EXPECT_EQ(kept.result, 0);
        EXPECT_NE(kept.body.find("VALUE=\"typed\""), std::string::npos);

        // Changes that no longer fit the rows are not kept, and it says why.
        clock.Advance(1801 * 1000);
        const Answer gone = web.Post(kept.body, "PageNext", "((ModifyRow 0 ((1 0 '8')) ((2 0 'x'))))");
        EXPECT_NE(gone.body.find("data-outcome=\"expired-refused\""), std::string::npos) << gone.body;
        EXPECT_NE(gone.body.find("could not be kept: No row has the key id = 8"), std::string::npos) << gone.body;
        EXPECT_NE(gone.body.find("NAME=\"name_1\"  SIZE=8 VALUE=\"b\""), std::string::npos) << gone.body;

        // A row the ended page never showed was not changed by anyone: the
        // page says it did not show it.
        clock.Advance(1801 * 1000);
        const Answer unshown = web.Post(gone.body, "DeleteRow", "((ModifyRow 2 ((1 0 '3')) ((2 0 'y'))))");
        EXPECT_NE(unshown.body.find("data-outcome=\"expired-refused\""), std::string::npos) << unshown.body;
        EXPECT_NE(unshown.body.find("This page did not show the row with the key id = 3"), std::string::npos)
            << unshown.body;
        EXPECT_EQ(unshown.body.find("changed by someone else"), std::string::npos) << unshown.body;
    }
    shSetClock(previous);
}

// One client's page loads end only that client's pages that idled longest;
// past the total no page is made.
TEST(WebSession, PageLimitsPerClientAndInAll) {
    const std::string dir = std::filesystem::temp_directory_path() / "lv-web-limits";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/lorvantine.ini") << "[web]\nPagesPerClient=3\nPages=5\n";
    const char* old = std::getenv("LORVANTINE_INI");
    const std::string oldIni = old != nullptr ? old : "";
    setenv("LORVANTINE_INI", (dir + "/lorvantine.ini").c_str(), 1);
    shSettingsReload();
    {
        Web web;
        const Answer other = web.Get({}, "10.0.0.2");
        std::vector<Answer> mine;
        for (int i = 0; i < 4; ++i) mine.push_back(web.Get({}, "10.0.0.1"));
        EXPECT_EQ(lvWebPageCount(web.report), 4u);
        EXPECT_NE(web.Post(mine[0].body, "PageNext").body.find("data-outcome=\"expired\""), std::string::npos);
        EXPECT_EQ(web.Post(other.body, "PageNext").result, 0);
        EXPECT_EQ(web.Get({}, "10.0.0.3").status, 200);
        const Answer full = web.Get({}, "10.0.0.4");
        EXPECT_EQ(full.status, 503);
        EXPECT_NE(full.body.find("Too many pages"), std::string::npos) << full.body;
    }
    if (old != nullptr)
        setenv("LORVANTINE_INI", oldIni.c_str(), 1);
    else
        unsetenv("LORVANTINE_INI");
    shSettingsReload();
    std::filesystem::remove_all(dir);
}

TEST(WebSession, XhtmlFormEditsThroughItsOwnControlsAndLoadsItsSideFiles) {
    Web web;
    ASSERT_NE(web.report, nullptr);
    Answer page = web.Get({{"form", "xhtml"}});
    ASSERT_EQ(page.status, 200) << page.body;
    // The report's own form posts back to the XHTML form.
    EXPECT_NE(page.body.find("<form name=\"webLX_submitForm\" method=\"post\" action=\"/my_page?form=xhtml\">"),
              std::string::npos)
        << page.body;
    EXPECT_EQ(Attribute(page.body, "data-control"), "webLX");
    const std::string id = Attribute(page.body, "data-signature").substr(0, 32);
    const std::string xsl = Attribute(page.body, "data-xsl"), xml = Attribute(page.body, "data-xml");
    const std::string prefix = "/my_page/p/" + id + "/files/";
    ASSERT_EQ(xsl.rfind(prefix, 0), 0u) << page.body;
    const std::string below = "p/" + id + "/";
    Answer file = web.File(xsl.substr(9));
    EXPECT_NE(file.body.find("xsl:stylesheet"), std::string::npos);
    EXPECT_EQ(file.type, "application/xml; charset=utf-8");
    EXPECT_NE(web.File(xml.substr(9)).body.find("<detail"), std::string::npos);
    // The server's transformation shows the page's rows in edit controls.
    const Answer made = web.File(below + "transformed");
    EXPECT_EQ(made.type, "text/html; charset=utf-8");
    EXPECT_NE(made.body.find("<input type=\"text\" name=\"webLX_name_0\""), std::string::npos) << made.body;
    EXPECT_NE(made.body.find("value=\"b\""), std::string::npos) << made.body;
    // Each row's controls have ids of their own.
    EXPECT_NE(made.body.find("id=\"webLX_name_1\""), std::string::npos) << made.body;
    const size_t firstId = made.body.find("id=\"webLX_name_0\"");
    EXPECT_NE(firstId, std::string::npos);
    EXPECT_EQ(made.body.find("id=\"webLX_name_0\"", firstId + 1), std::string::npos) << made.body;
    // Only the files of the page's last form, by their plain names, and
    // only of a page that exists.
    for (const std::string& path : {below + "files/../" + xsl.substr(prefix.size()), below + "files/none.xsl",
                                    below + "other", "p/" + std::string(32, '0') + "/transformed",
                                    std::string("files/") + xsl.substr(prefix.size())})
        EXPECT_EQ(web.File(path).status, 404) << path;
    EXPECT_EQ(web.Get({{"form", "pdf"}}).status, 400);

    // The rows script (a side file) carries the context the host signed;
    // the client's change posted with it is applied.
    const std::string rows = Attribute(page.body.substr(page.body.find("id=\"webLX_rowscript\"")), "src");
    ASSERT_EQ(rows.rfind(prefix, 0), 0u) << page.body;
    const std::string script = web.File(rows.substr(9)).body;
    const std::string context = ScriptContext(script, "webLX");
    EXPECT_NE(context.find(")(xsl "), std::string::npos) << context;
    const std::string signature = Attribute(page.body, "data-signature");
    const Answer changed = web.Call(true, {{"form", "xhtml"}},
                                    {{"webLX_action", "PageFirst"},
                                     {"webLX_context", context + "((ModifyRow 1 ((1 0 '2')) ((2 0 'O~'Brien'))))"},
                                     {"webLX_signature", signature},
                                     {"webLX_originals", Attribute(page.body, "data-originals")}},
                                    "10.0.0.1");
    EXPECT_EQ(changed.result, 0) << changed.body;
    EXPECT_NE(changed.body.find("data-result=\"0\""), std::string::npos) << changed.body;
    EXPECT_NE(web.File(below + "transformed").body.find("value=\"O'Brien\""), std::string::npos);
    // A page of the HTML form beside it has its own address and control.
    EXPECT_NE(web.Get().body.find("ACTION=\"/my_page\">"), std::string::npos);
}

}  // namespace
