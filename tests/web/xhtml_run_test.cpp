// XHTML run decisions: style regeneration and per-page styles by paging
// mode, the file numbering kept between runs, removal of only the previous
// run's own files, and the client object names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "web/script_includes.h"
#include "web/web_names.h"
#include "web/xhtml_run.h"
#include "publish_folder.h"

namespace {

// The stamp source given to DecideXhtmlPage. The counter is shared by the tests here and moves on
// with each stamp taken, so its value depends on which tests ran before; a test that checks exact
// numbers sets it first.
uint32_t g_next = 500;
uint32_t NextStamp() { return g_next++; }

// Ten rows a page, other fields as XhtmlPageInput starts them. Paged(50, 40) is exactly the last
// page (40 + 10 = 50), while Paged(50, 45) would run to 55, past the rows there are.
XhtmlPageInput Paged(int32_t rows, int32_t first) {
    XhtmlPageInput in;
    in.pageSize = 10;
    in.rows = rows;
    in.firstRowOnPage = first;
    return in;
}

// Each case gets a fresh state, so the order of the table does not matter. Several inputs are
// copies of another with one field changed, and comparing their two lines shows what that field
// decides.
TEST(XhtmlRun, StyleDecisionsTable) {
    struct Case {
        const char* name;
        XhtmlPageInput in;
        int32_t regenerateRequest, callbackRefresh;
        int32_t regen, perPage, callbackStyle;
    };
    XhtmlPageInput unpaged = Paged(50, 0);
    unpaged.pageSize = 0;
    XhtmlPageInput middle = Paged(50, 10);
    XhtmlPageInput last = Paged(50, 40);
    XhtmlPageInput lastXml = last;
    lastXml.xmlWeb = 1;
    XhtmlPageInput lastXmlSummary = lastXml;
    lastXmlSummary.summaryHasHeight = 1;
    XhtmlPageInput callback = Paged(50, 10);
    callback.xmlWeb = 1;
    callback.pagingMethod = 1;
    XhtmlPageInput callbackWindow = callback;
    callbackWindow.hasControlWindow = 1;  // no client paging with a control window
    // The table makes both requests for this input and it has groups, yet nothing is regenerated:
    // paging method 2 with xmlWeb overrides them all.
    XhtmlPageInput client = Paged(5, 3);
    client.xmlWeb = 1;
    client.pagingMethod = 2;
    client.hasGroups = 1;
    XhtmlPageInput groups = Paged(50, 10);
    groups.hasGroups = 1;
    XhtmlPageInput nested = Paged(50, 10);
    nested.hasNestedReports = 1;
    XhtmlPageInput nestedXml = nested;
    nestedXml.xmlWeb = 1;
    XhtmlPageInput past = Paged(50, 45);
    past.xmlWeb = 1;
    const Case cases[] = {
        {"no page size", unpaged, 0, 0, 1, 1, 0},
        {"middle page", middle, 0, 0, 0, 0, 0},
        {"middle page, regenerate asked", middle, 1, 0, 1, 1, 0},
        {"last page", last, 0, 0, 1, 0, 0},
        {"last page, xml", lastXml, 0, 0, 0, 0, 0},
        {"last page, xml, summary", lastXmlSummary, 0, 0, 1, 1, 0},
        {"callback refresh", callback, 0, 1, 1, 0, 1},
        {"callback under a control window", callbackWindow, 0, 1, 0, 0, 0},
        {"client paging ignores groups", client, 1, 1, 0, 0, 0},
        {"groups", groups, 0, 0, 1, 1, 0},
        {"nested reports", nested, 0, 0, 1, 0, 0},
        {"nested reports, xml", nestedXml, 0, 0, 1, 0, 0},
        {"past the last page, xml", past, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        XhtmlRunState state;
        state.regenerateRequest = c.regenerateRequest;
        state.callbackRefreshRequest = c.callbackRefresh;
        XhtmlPageDecision d = DecideXhtmlPage(c.in, &state, NextStamp);
        EXPECT_EQ(d.regenerateStyles, c.regen) << c.name;
        EXPECT_EQ(d.perPageStyles, c.perPage) << c.name;
        EXPECT_EQ(d.callbackStyleRefresh, c.callbackStyle) << c.name;
        // A decision uses the request up whatever it decides, even in the client paging case,
        // where the request was 1 and no styles were regenerated.
        EXPECT_EQ(state.regenerateRequest, 0) << c.name;
    }
}

// One state goes through all the runs in order, so each block relies on what the blocks before it
// left there.
TEST(XhtmlRun, NumberingAcrossRuns) {
    XhtmlRunState state;
    XhtmlPageInput empty = Paged(0, 0);
    XhtmlPageDecision d = DecideXhtmlPage(empty, &state, NextStamp);
    EXPECT_EQ(d.number, 0);  // no rows: no stamp yet
    EXPECT_EQ(state.styleStamp, 0);
    EXPECT_EQ(d.firstGeneration, 1);

    // The empty run took no stamp, so the first run with rows gets 700, and styleStamp keeps that
    // value to the end of the test.
    g_next = 700;
    XhtmlPageInput in = Paged(50, 0);
    d = DecideXhtmlPage(in, &state, NextStamp);
    EXPECT_EQ(d.number, 700);
    EXPECT_EQ(d.firstGeneration, 1);
    EXPECT_EQ(d.clearPrevious, 0);

    XhtmlPageInput reuse = in;
    reuse.reuseStamp = 1;
    d = DecideXhtmlPage(reuse, &state, NextStamp);
    EXPECT_EQ(d.number, 700);
    EXPECT_EQ(d.firstGeneration, 1);  // counter still 0
    EXPECT_EQ(d.clearPrevious, 0);

    // The number is styleStamp plus pageCounter: 701, 702 and 703, each run naming the one before
    // it (700, 701, 702) as the files to clear.
    for (int32_t run = 1; run <= 3; ++run) {
        d = DecideXhtmlPage(in, &state, NextStamp);
        EXPECT_EQ(d.clearPrevious, 1);
        EXPECT_EQ(d.previousNumber, 700 + run - 1);
        EXPECT_EQ(d.number, 700 + run);
        EXPECT_EQ(d.firstGeneration, 0);
        EXPECT_EQ(state.pageCounter, run);
    }
    // The counter stands at 3, but a run that reuses the stamp gets the bare 700, not 703. Unlike
    // the same call above, made with the counter at 0, it is no longer a first generation.
    d = DecideXhtmlPage(reuse, &state, NextStamp);
    EXPECT_EQ(d.number, 700);
    EXPECT_EQ(d.firstGeneration, 0);
    EXPECT_EQ(state.styleStamp, 700);
}

TEST(XhtmlRun, OmittedScripts) {
    XhtmlRunState state;
    XhtmlPageInput in = Paged(50, 10);
    in.xmlWeb = 1;
    in.pagingMethod = 1;
    XhtmlPageDecision d = DecideXhtmlPage(in, &state, NextStamp);  // first run
    EXPECT_EQ(d.omitItemScript + d.omitControlScript, 0);
    d = DecideXhtmlPage(in, &state, NextStamp);  // a later callback page
    EXPECT_EQ(d.omitItemScript, 1);
    EXPECT_EQ(d.omitControlScript, 1);

    // Under this paging method the first row becomes 0 although the input says 10. Setting
    // reuseStamp on the same input then swaps which of the two scripts is left out.
    in.pagingMethod = 2;
    d = DecideXhtmlPage(in, &state, NextStamp);
    EXPECT_EQ(d.firstRowOnPage, 0);
    EXPECT_EQ(d.omitItemScript, 1);
    EXPECT_EQ(d.omitControlScript, 0);
    in.reuseStamp = 1;
    d = DecideXhtmlPage(in, &state, NextStamp);
    EXPECT_EQ(d.omitItemScript, 0);
    EXPECT_EQ(d.omitControlScript, 1);
}

// Names are relative to dir, and their folders must exist already, since opening a stream creates
// none. Exists uses lstat so that a symbolic link counts as itself, whether or not its target is
// there.
class XhtmlFilesTest : public PublishFolderTest {
protected:
    void Touch(const std::string& name) { std::ofstream(dir + "/" + name) << "x"; }
    bool Exists(const std::string& name) {
        struct stat st {};
        return ::lstat((dir + "/" + name).c_str(), &st) == 0;
    }
};

TEST_F(XhtmlFilesTest, RemovesOnlyThePreviousRunsOwnFiles) {
    // Run 41 of rep owns the first five. Each of the others differs in one thing: the number, the
    // prefix, having no number, or the folder.
    for (const char* f : {"pub/rep41.xml", "pub/rep_rows41.js", "pub/rep41.css", "pub/rep241.css", "pub/rep41.xsl",
                          "pub/rep42.xml", "pub/other41.xml", "pub/rep.css", "outside/rep_rows41.js"})
        Touch(f);
    ASSERT_EQ(::symlink((dir + "/outside/rep_rows41.js").c_str(), (dir + "/pub/sym_rows41.js").c_str()), 0);
    const std::u16string pub = text16::FromUtf8(dir + "/pub");
    const std::u16string outside = text16::FromUtf8(dir + "/outside");
    XhtmlPublishPaths paths{pub.c_str(), pub.c_str(), pub.c_str(), pub.c_str()};

    XhtmlPageDecision d;
    d.clearPrevious = 1;
    d.previousNumber = 41;
    EXPECT_EQ(RemovePreviousRunFiles(u"rep", d, 1, 0, paths), 2);  // styles kept: not regenerated
    EXPECT_FALSE(Exists("pub/rep41.xml"));
    EXPECT_FALSE(Exists("pub/rep_rows41.js"));
    EXPECT_TRUE(Exists("pub/rep41.css"));

    d.regenerateStyles = 1;
    // The xml and row files went in the call before, so these 3 are the style files: rep41.css,
    // rep241.css and rep41.xsl.
    EXPECT_EQ(RemovePreviousRunFiles(u"rep", d, 1, 0, paths), 3);
    for (const char* kept : {"pub/rep42.xml", "pub/other41.xml", "pub/rep.css", "outside/rep_rows41.js"})
        EXPECT_TRUE(Exists(kept)) << kept;

    // A symbolic link is not followed, a prefix that leaves the folder is
    // refused, and a folder outside the publish folders is left alone.
    EXPECT_EQ(RemovePreviousRunFiles(u"sym", d, 0, 0, paths), 0);
    // Joined to pub, this prefix leads to outside/rep_rows41.js, which exists, so the 0 is a
    // refusal and not a missing file. The same file makes the check of the outside folder below
    // count.
    EXPECT_EQ(RemovePreviousRunFiles(u"../outside/rep", d, 0, 0, paths), 0);
    XhtmlPublishPaths away{outside.c_str(), outside.c_str(), outside.c_str(), outside.c_str()};
    EXPECT_EQ(RemovePreviousRunFiles(u"rep", d, 0, 0, away), 0);
    EXPECT_TRUE(Exists("outside/rep_rows41.js"));
    EXPECT_TRUE(Exists("pub/sym_rows41.js"));

    d.clearPrevious = 0;
    // Made again because an earlier call removed it. With previousNumber still 41, clearPrevious
    // at 0 is what keeps it.
    Touch("pub/rep_rows41.js");
    EXPECT_EQ(RemovePreviousRunFiles(u"rep", d, 0, 0, paths), 0);
    EXPECT_TRUE(Exists("pub/rep_rows41.js"));
}

// A given name is used as it is. Otherwise, with the second argument 1, the name is the word after
// the blank in the title; webLX takes over when that word is empty or is not a plain name, as with
// (untitled), or when there is no blank.
TEST(XhtmlRun, ObjectAndShortNames) {
    EXPECT_EQ(text16::ToUtf8(XhtmlObjectName(u"lx_orders", 1, u"Orders")), "lx_orders");
    EXPECT_EQ(text16::ToUtf8(XhtmlObjectName(u"", 1, u"Report Orders")), "Orders");
    EXPECT_EQ(text16::ToUtf8(XhtmlObjectName(u"", 0, u"Report Orders")), "webLX");
    EXPECT_EQ(text16::ToUtf8(XhtmlObjectName(u"", 1, u"Preview - (untitled)")), "webLX");
    EXPECT_EQ(text16::ToUtf8(XhtmlObjectName(u"", 1, u"Trailing ")), "webLX");
    EXPECT_EQ(text16::ToUtf8(XhtmlObjectName(u"", 1, u"NoBlank")), "webLX");
    // Only the full objWebLorvantineControl beginning is shortened to lx, and what follows it
    // stays, so a final 5 gives lx5. Other names come back unchanged.
    EXPECT_EQ(text16::ToUtf8(XhtmlShortName(u"objWebLorvantineControl5")), "lx5");
    EXPECT_EQ(text16::ToUtf8(XhtmlShortName(u"objWebLorvantineControl")), "lx");
    EXPECT_EQ(text16::ToUtf8(XhtmlShortName(u"objWebLorvantine")), "objWebLorvantine");
    EXPECT_EQ(text16::ToUtf8(XhtmlShortName(u"htmllx")), "htmllx");
}

}  // namespace

namespace {

TEST(ScriptIncludes, EachUrlOncePerRun) {
    ScriptIncludes run;
    std::u16string url;
    EXPECT_EQ(run.Add(u"http://host/js", u"/common.js", &url), 0);
    EXPECT_EQ(text16::ToUtf8(url), "http://host/js/common.js");
    // Emptied so that the check after the next call can show that a repeated URL writes nothing
    // here.
    url.clear();
    // The same URL reached through another spelling of the base is written once.
    EXPECT_EQ(run.Add(u"http://host/js/", u"common.js", &url), 1);
    EXPECT_TRUE(url.empty());
    EXPECT_EQ(run.Add(u"http://host/js", u"date.js", &url), 0);
    EXPECT_EQ(run.Add(u"http://host/js", u"", &url), kNoScriptName);
    EXPECT_EQ(run.Add(u"http://host/js", nullptr, &url), kNoScriptName);
    EXPECT_EQ(run.Add(u"http://host/js", u"//evil/x.js", &url), kNoScriptName);
    // The URLs already seen belong to the object, so one object has to serve exactly one run.
    ScriptIncludes next;  // a new run includes it again
    EXPECT_EQ(next.Add(u"http://host/js", u"common.js", &url), 0);
}

// The second argument counts only when the first is 0.
TEST(ScriptIncludes, HtmlDialect) {
    EXPECT_EQ(ChooseHtmlDialect(1, 0), HtmlDialect::Html40);
    EXPECT_EQ(ChooseHtmlDialect(1, 1), HtmlDialect::Html40);
    EXPECT_EQ(ChooseHtmlDialect(0, 1), HtmlDialect::Html32WithStyleSheet);
    EXPECT_EQ(ChooseHtmlDialect(0, 0), HtmlDialect::Html32);
}

}  // namespace
