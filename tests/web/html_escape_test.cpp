// The escapes of generated pages: markup, URL arguments, script strings and
// the links that may be written from data.
#include <gtest/gtest.h>

#include <string>

#include "platform/shr/text16.h"
#include "web/html_escape.h"

namespace {

// Runs fixed UTF-16 inputs through the three escapers and the link check, and compares the escaped
// text as UTF-8 with literal expectations. The tests share no state: this helper gives
// EscapeHtmlText a fresh string on each call, and the other escapers get their output string from
// the test itself.
std::string Html(std::u16string_view in, bool keep, bool nbsp) {
    std::u16string out;
    EscapeHtmlText(&out, in, keep, nbsp);
    return text16::ToUtf8(out);
}

TEST(HtmlEscape, MarkupText) {
    struct Case {
        std::u16string_view in;
        // With keep off, a CR LF or LF CR pair makes one <BR>, while "1\n2\r3" makes two; with
        // keep on, CR LF shrinks to LF and a lone CR stays. The nbsp switch turns each space into
        // &nbsp;.
        bool keep, nbsp;
        const char* out;
    } cases[] = {
        {u"a \"b\" <c> & d", false, false, "a &quot;b&quot; &lt;c&gt; &amp; d"},
        // Text that looks escaped is text: the page shows it as written.
        {u"&amp; and &nbsp; and &lt; are text", false, false, "&amp;amp; and &amp;nbsp; and &amp;lt; are text"},
        {u"&amp;", false, true, "&amp;amp;"},
        {u"x < y", false, true, "x&nbsp;&lt;&nbsp;y"},
        {u"1\r\n2", false, false, "1<BR>2"},
        {u"1\n\r2", false, false, "1<BR>2"},
        {u"1\n2\r3", false, false, "1<BR>2<BR>3"},
        {u"1\r\n2", true, false, "1\n2"},
        {u"1\r2", true, false, "1\r2"},
        {u"\u00e4'", false, false, "\u00e4'"},
        {u"", false, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Html(c.in, c.keep, c.nbsp), c.out) << text16::ToUtf8(c.in);
}

TEST(HtmlEscape, UrlArguments) {
    std::u16string out;
    UrlEncodeText(&out, u" \"#%&/:;<=>?@[\\]^`{|}~");
    EXPECT_EQ(text16::ToUtf8(out), "%20%22%23%25%26%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E");
    // Emptied so that the second comparison sees only the second call's output.
    out.clear();
    // These marks and the non-ASCII ü must come through without percent-encoding.
    UrlEncodeText(&out, u"!$'()*+,-._a1\u00fc");
    EXPECT_EQ(text16::ToUtf8(out), "!$'()*+,-._a1\u00fc");
}

TEST(HtmlEscape, ScriptStrings) {
    struct Case {
        std::u16string_view in;
        const char* out;
    } cases[] = {
        {u"a\nb\rc", "a\\nb\\rc"},
        {u"say \"hi\" it's", "say \\\"hi\\\" it\\'s"},
        {u"back\\slash", "back\\\\slash"},
        {u"</script><script>alert(1)</script>", "\\x3C/script\\x3E\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E"},
        {u"a\u2028b\u2029c", "a\\u2028b\\u2029c"},
        {u"\u00e9 plain", "\u00e9 plain"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        EscapeScriptString(&out, c.in);
        EXPECT_EQ(text16::ToUtf8(out), c.out);
        // An HTML parser ends a script element at "</script" even inside a string literal, so no
        // "</" may remain.
        EXPECT_EQ(out.find(u"</"), std::u16string::npos);
    }
}

TEST(HtmlEscape, LinksFromData) {
    struct Case {
        std::u16string_view url;
        // A colon counts only as the end of a scheme: "page.html?x=a:b" passes, while "
        // java\tscript:" is refused because browsers drop the leading space and the tab.
        bool safe;
    } cases[] = {
        {u"http://example.org/a", true},
        {u"HTTPS://example.org/", true},
        {u"page.html?x=a:b", true},
        {u"/abs/path", true},
        {u"//host/x", true},
        {u"#top", true},
        {u"", true},
        {u"javascript:alert(1)", false},
        {u"JavaScript:alert(1)", false},
        {u" java\tscript:alert(1)", false},
        {u"vbscript:x", false},
        {u"data:text/html,<script>", false},
        {u"file:///etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeLinkUrl(c.url), c.safe) << text16::ToUtf8(c.url);
}

}  // namespace
