// Web generation settings: browsers recognised from user agents and their
// switches, script URLs on the resource base, side-file names per paging
// mode, and publish names kept inside the publish folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/shr/settings.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "web/web_browser.h"
#include "web/web_names.h"
#include "publish_folder.h"

namespace {

// Turns the sniffed result into one string, so a table row checks family and version together. The
// flags are tested in the order MSIE, Netscape, Opera, so an agent expected as "Opera 7" must come
// back with the first two unset, even when its text also names MSIE 6.0.
std::string Describe(const BrowserInfo& b) {
    std::string s = b.isMSIE ? "MSIE" : b.isNetscape ? "Netscape" : b.isOpera ? "Opera" : "unknown";
    return s + " " + std::to_string(b.version);
}

TEST(WebBrowser, UserAgentTable) {
    struct Case {
        const char16_t* agent;
        const char* browser;
        // One character per switch: 0 or 1 is the value written, x means the switch kept its
        // preset, and L means it received the level passed in. "1L11" therefore reads as html40
        // taking the caller's level while the other three are switched on.
        const char* html;   // javaScript40 html40 useStyleSheet generateJavaScript
        // One digit per transform flag, in the order listed. "01010" is a client-side transform
        // through MSXML 4.0, which is also what an unrecognised agent is expected to get.
        const char* xhtml;  // oldXsl clientXslt msxml25 msxml40 mozilla
    };
    // Only the major version is kept, so "MSIE 5.5" gives 5. A Gecko agent that carries no
    // Netscape token, such as Firefox 120, is expected as Netscape 6 whatever its own version is.
    const Case cases[] = {
        {u"Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)", "MSIE 5", "1111", "10100"},
        {u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", "MSIE 6", "1111", "01010"},
        {u"Mozilla/2.0 (compatible; MSIE 3.02; Windows 95)", "MSIE 3", "0011", "00000"},
        {u"Mozilla/1.22 (compatible; MSIE 2.0; Windows 95)", "MSIE 2", "0000", "00000"},
        {u"Mozilla/4.0 (compatible; MSIE 10.0; Windows NT 6.1)", "MSIE 10", "xxxx", "00000"},
        {u"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.7.2) Gecko/20040804 Netscape/7.2", "Netscape 7",
         "1111", "01001"},
        {u"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0", "Netscape 6", "1111", "01001"},
        {u"Mozilla/4.76 [en] (X11; U; Linux 2.4.2 i686)", "Netscape 4", "1L11", "00000"},
        {u"Mozilla/3.01 (X11; I; Linux)", "Netscape 3", "0001", "00000"},
        {u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en) Opera 7.54", "Opera 7", "0001", "01010"},
        {u"Opera/9.80 (Windows NT 6.1; U; en) Presto/2.10.229 Version/11.61", "unknown 0", "xxxx", "01010"},
        {u"Mozilla/4.0", "unknown 0", "xxxx", "01010"},
        {u"Mozilla/4.0 (compatible; Konqueror/3.0)", "unknown 0", "xxxx", "01010"},
        {u"", "unknown 0", "xxxx", "01010"},
        // A long version is read only so far.
        {u"Mozilla/4.0 (compatible; MSIE 99999999999999999999999; X)", "MSIE 999999", "xxxx", "00000"},
    };
    for (const Case& c : cases) {
        BrowserInfo b = SniffBrowser(c.agent);
        const std::string agent = text16::ToUtf8(c.agent);
        EXPECT_EQ(Describe(b), c.browser) << agent;
        HtmlBrowserSwitches s;
        s.javaScript40 = s.html40 = s.useStyleSheet = s.generateJavaScript = 7;  // "unchanged" shows as x
        // The level 5 differs from 0, 1 and the preset 7, so a switch that copies it can be told
        // from one that is set or left alone. The empty HTML version keeps that argument from
        // affecting unknown browsers.
        ApplyHtmlBrowser(b, 5, u"", &s);
        auto flag = [](int32_t v) { return v == 7 ? 'x' : v == 5 ? 'L' : char('0' + v); };
        std::string html{flag(s.javaScript40), flag(s.html40), flag(s.useStyleSheet), flag(s.generateJavaScript)};
        EXPECT_EQ(html, c.html) << agent;
        XhtmlTransforms t = XhtmlBrowserTransforms(b);
        // The casts are needed because '0' plus a flag is an int, which a braced list of
        // characters does not accept without narrowing.
        std::string xhtml{char('0' + t.oldXslDialect), char('0' + t.clientXslt), char('0' + t.transformMsxml25),
                          char('0' + t.transformMsxml40), char('0' + t.transformMozilla)};
        EXPECT_EQ(xhtml, c.xhtml) << agent;
    }
}

TEST(WebBrowser, HtmlVersionCountsOnlyWithoutABrowser) {
    HtmlBrowserSwitches s;
    ApplyHtmlBrowser(SniffBrowser(u""), 0, u"4.0", &s);
    // With no browser recognised, version "4.0" turns on all four switches, so their sum is 4. The
    // agent table passes an empty version, and there unknown browsers leave the switches
    // unchanged.
    EXPECT_EQ(s.html40 + s.javaScript40 + s.useStyleSheet + s.generateJavaScript, 4);
    HtmlBrowserSwitches t;
    ApplyHtmlBrowser(SniffBrowser(u"Mozilla/3.01 (X11; I; Linux)"), 0, u"4.0", &t);
    // Netscape 3 is recognised, so its own rules decide and html40 stays 0 although the same "4.0"
    // is passed.
    EXPECT_EQ(t.html40, 0);
}

TEST(WebNames, ScriptUrlsJoinTheResourceBaseOnly) {
    struct Case {
        const char16_t* base;
        const char16_t* name;
        int32_t rc;
        const char* url;
    };
    // Base and name meet in exactly one slash, whichever side supplies it. A null base leaves the
    // name as it is.
    const Case cases[] = {
        {u"http://host/js", u"/common.js", 0, "http://host/js/common.js"},
        {u"http://host/js/", u"/common.js", 0, "http://host/js/common.js"},
        {u"http://host/js/", u"common.js", 0, "http://host/js/common.js"},
        {u"http://host/js", u"common.js", 0, "http://host/js/common.js"},
        {nullptr, u"common.js", 0, "common.js"},
        {u"http://host/js", nullptr, kNoScriptName, ""},
        {u"http://host/js", u"", kNoScriptName, ""},
        // Names that point at a place of their own are not written.
        {u"http://host/js", u"http://elsewhere/evil.js", kNoScriptName, ""},
        {u"http://host/js", u"//elsewhere/evil.js", kNoScriptName, ""},
        {u"http://host/js", u"javascript:alert(1)", kNoScriptName, ""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so an earlier URL cannot be mistaken for the result of a
        // refused name.
        std::u16string url;
        EXPECT_EQ(ComposeResourceURL(c.base, c.name, &url), c.rc) << (c.name ? text16::ToUtf8(c.name) : "null");
        EXPECT_EQ(text16::ToUtf8(url), c.url);
    }
    char16_t buffer[64];
    // base 14 + name 10 + 10 = 34 needed.
    EXPECT_EQ(ResolveResourceURL(u"http://host/js", u"/common.js", buffer, 33), kUrlBufferTooSmall);
    EXPECT_EQ(ResolveResourceURL(u"http://host/js", u"/common.js", buffer, 34), 0);
    EXPECT_EQ(text16::ToUtf8(buffer), "http://host/js/common.js");
    // Without a base there is no extra allowance: four characters and the terminator need 5, so a
    // capacity of 4 fails and 5 succeeds.
    EXPECT_EQ(ResolveResourceURL(nullptr, u"a.js", buffer, 4), kUrlBufferTooSmall);
    EXPECT_EQ(ResolveResourceURL(nullptr, u"a.js", buffer, 5), 0);
}

TEST(WebNames, SideFileNamesPerPagingMode) {
    struct Case {
        WebSideFile file;
        const char* perPage;
        const char* session;
        const char* plain;
    };
    // With number 12 and style stamp 900, each name shows which value it used. "212.css" is the
    // second sheet's "2" followed by 12, and "2900.css" the same "2" followed by 900. The XML data
    // and rows script carry the number in all three modes, while the control script takes only the
    // stamp, and only in session mode.
    const Case cases[] = {
        {WebSideFile::StyleSheet, "12.css", "900.css", ".css"},
        {WebSideFile::SecondStyleSheet, "212.css", "2900.css", "2.css"},
        {WebSideFile::XmlData, "12.xml", "12.xml", "12.xml"},
        {WebSideFile::Xslt, "12.xsl", "900.xsl", ".xsl"},
        {WebSideFile::ControlScript, "_control.js", "_control900.js", "_control.js"},
        {WebSideFile::RowsScript, "_rows12.js", "_rows12.js", "_rows12.js"},
    };
    for (const Case& c : cases) {
        WebFileNaming n;
        n.number = 12;
        n.styleStamp = 900;
        n.perPageStyles = 1;
        EXPECT_EQ(text16::ToUtf8(WebSideFileName(c.file, n)), c.perPage);
        // The same naming object goes through the three modes, so the per-page flag has to be
        // cleared before the session flag is set, or the second check would not show session
        // naming by itself.
        n.perPageStyles = 0;
        n.sessionSpecific = 1;
        EXPECT_EQ(text16::ToUtf8(WebSideFileName(c.file, n)), c.session);
        n.sessionSpecific = 0;
        EXPECT_EQ(text16::ToUtf8(WebSideFileName(c.file, n)), c.plain);
    }
    WebFileNaming old;
    old.oldXslDialect = 1;
    old.number = 3;
    // The older XSL dialect puts a "2" in front. The number 3 appears only once per-page styles
    // are on, giving "23.xsl", which is "2" and 3 rather than twenty-three.
    EXPECT_EQ(text16::ToUtf8(WebSideFileName(WebSideFile::Xslt, old)), "2.xsl");
    old.perPageStyles = 1;
    EXPECT_EQ(text16::ToUtf8(WebSideFileName(WebSideFile::Xslt, old)), "23.xsl");
}

using PublishTest = PublishFolderTest;

TEST_F(PublishTest, NamesStayInsideThePublishFolder) {
    const std::u16string pub = text16::FromUtf8(dir + "/pub/site");
    WebOutputNames out;
    EXPECT_EQ(BuildOutputNames(u"http://host/web", pub.c_str(), u"report", u"12.css", &out), WebNameResult::Done);
    EXPECT_EQ(text16::ToUtf8(out.url), "http://host/web/report12.css");
    EXPECT_EQ(out.path, dir + "/pub/site/report12.css");

    // A publish path naming a file: its folder, its base name as prefix.
    const std::u16string page = text16::FromUtf8(dir + "/pub/site/page.htm");
    // The base ends in a slash here and has none in the first call; both must give a single slash
    // in the URL. The requested name "report" gives way to "page".
    EXPECT_EQ(BuildOutputNames(u"http://host/web/", page.c_str(), u"report", u".css", &out), WebNameResult::Done);
    EXPECT_EQ(text16::ToUtf8(out.url), "http://host/web/page.css");
    EXPECT_EQ(out.path, dir + "/pub/site/page.css");

    // No base: a file URL of the folder.
    EXPECT_EQ(BuildOutputNames(nullptr, pub.c_str(), u"r", u".css", &out), WebNameResult::Done);
    EXPECT_EQ(text16::ToUtf8(out.url), "file://" + dir + "/pub/site/r.css");

    // Each text is tried as the name and then as the suffix, since either could bring in a
    // separator or "..". An empty text is refused in both places.
    for (const char16_t* bad : {u"../x", u"a/b", u"a\\b", u"..", u"x..y", u""}) {
        EXPECT_EQ(BuildOutputNames(u"http://host", pub.c_str(), bad, u".css", &out), WebNameResult::Refused)
            << text16::ToUtf8(bad);
        // The output object still held the path of the last successful call, so this also checks
        // that a refusal clears it.
        EXPECT_TRUE(out.path.empty());
        EXPECT_EQ(BuildOutputNames(u"http://host", pub.c_str(), u"r", bad, &out), WebNameResult::Refused);
    }
    // Folders outside the publish folders, or through "..", give no local path.
    for (const std::string& folder : {dir + "/outside", dir + "/pub/../outside", dir + "/missing"}) {
        // The second folder begins with the publish folder's own text, so comparing prefixes
        // without resolving ".." would accept it.
        const std::u16string f = text16::FromUtf8(folder);
        WebNameResult r = BuildOutputNames(u"http://host", f.c_str(), u"r", u".css", &out);
        // Any result other than Done passes, because the three folders may fail for different
        // reasons; what is fixed is that no path comes back.
        EXPECT_NE(r, WebNameResult::Done) << folder;
        EXPECT_TRUE(out.path.empty()) << folder;
    }
}

}  // namespace
