// Browser recognition from the user agent and the HTML and XHTML switches of
// each browser.
#include "web/web_browser.h"

#include <algorithm>

namespace {

// Longest part of the user agent ever copied or read as a number.
constexpr size_t kMaxPart = 15;

// The characters of text from pos up to (not including) any of stops, at
// most kMaxPart of them.
std::u16string_view Part(std::u16string_view text, size_t pos, std::u16string_view stops) {
    // Starting past the end gives an empty view, since substr would throw there. When none of the
    // stops occurs, find_first_of returns npos and min keeps the whole cut.
    if (pos >= text.size()) return {};
    text = text.substr(pos, kMaxPart);
    return text.substr(0, std::min(text.size(), text.find_first_of(stops)));
}

// A decimal integer read from the start (a fraction dropped); 0 when none.
int32_t LeadingNumber(std::u16string_view text) {
    int32_t n = 0;
    for (char16_t c : text) {
        // The bound on n ends the loop before int32_t can overflow: the largest value reached is
        // 100000 * 10 + 9 = 1000009.
        if (c < u'0' || c > u'9' || n > 100000) break;
        n = n * 10 + (c - u'0');
    }
    return n;
}

void ApplyMSIE(BrowserInfo* b, std::u16string_view text) {
    b->isMSIE = 1;
    // Position 5 skips "MSIE ", so "MSIE 6.0; Windows" yields the part "6.0", and the reading
    // stops at the dot with 6.
    b->version = LeadingNumber(Part(text, 5, u";"));
}

void ApplyNetscape(BrowserInfo* b, std::u16string_view userAgent, std::u16string_view versionText) {
    b->isNetscape = 1;
    int32_t v = LeadingNumber(versionText);
    // Below 5 the Mozilla number itself is the version: "Mozilla/4.7" gives 4. From 5 up it is
    // replaced by 6, unless a "Netscape/7.1" later in the text supplies 7.
    if (v < 5) {
        b->version = v;
        return;
    }
    b->version = 6;
    size_t at = userAgent.find(u"Netscape");
    if (at == std::u16string_view::npos) return;
    size_t slash = userAgent.find(u'/', at);
    if (slash != std::u16string_view::npos) b->version = LeadingNumber(Part(userAgent, slash + 1, u" "));
}

void ApplyOpera(BrowserInfo* b, std::u16string_view text) {
    b->isOpera = 1;
    size_t at = text.find(u"Opera");
    // Adding 6 skips "Opera" and the one character after it, so "Opera 7.54" and "Opera/7.54" both
    // give 7.
    if (at != std::u16string_view::npos) b->version = LeadingNumber(Part(text, at + 6, u"; "));
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

BrowserInfo SniffBrowser(std::u16string_view ua) {
    BrowserInfo b;
    // A text that does not begin with "Mozilla" stays unrecognised, with all flags and the version
    // 0, even if it names a known browser later on.
    if (ua.substr(0, 7) != u"Mozilla") return b;
    std::u16string_view versionText = Part(ua, 8, u" ");
    size_t paren = ua.find(u'(');
    if (paren == std::u16string_view::npos) return b;
    std::u16string_view inside = ua.substr(paren + 1);
    // Without "compatible;" right after the parenthesis the browser counts as Netscape, whatever
    // its real name: "Mozilla/5.0 (Windows" gives version 6.
    if (inside.substr(0, 11) != u"compatible;") {
        ApplyNetscape(&b, ua, versionText);
        return b;
    }
    // 13 is the parenthesis, the 11 characters of "compatible;" and one space. The size test keeps
    // substr from throwing on a text that ends there.
    std::u16string_view after = paren + 13 < ua.size() ? ua.substr(paren + 13) : std::u16string_view();
    // Opera has to be tested before MSIE, because "(compatible; MSIE 6.0; Windows) Opera 7.54"
    // names both and would otherwise be taken for MSIE 6.
    if (after.find(u"Opera") != std::u16string_view::npos)
        ApplyOpera(&b, after);
    else if (after.substr(0, 4) == u"MSIE")
        ApplyMSIE(&b, after);
    return b;
}

void ApplyHtmlBrowser(const BrowserInfo& b, int32_t netscapeLayers, std::u16string_view htmlVersion,
                      HtmlBrowserSwitches* s) {
    auto set = [s](int32_t js40, int32_t html40, int32_t css, int32_t js) {
        s->javaScript40 = js40;
        s->html40 = html40;
        s->useStyleSheet = css;
        s->generateJavaScript = js;
    };
    const int32_t v = b.version;
    // A version outside the listed ranges, such as MSIE 10 or Netscape 0, matches no row and
    // leaves the caller's switches as they were.
    if (b.isMSIE != 0) {
        if (v <= 2)
            set(0, 0, 0, 0);
        else if (v == 3)
            set(0, 0, 1, 1);
        else if (v <= 9)
            set(1, 1, 1, 1);
    } else if (b.isNetscape != 0) {
        if (v >= 1 && v <= 3)
            set(0, 0, 0, 1);
        else if (v == 4)
            set(1, netscapeLayers, 1, 1);
        else if (v >= 5 && v <= 9)
            set(1, 1, 1, 1);
    } else if (b.isOpera != 0) {
        set(0, 0, 0, 1);
    } else if (EqualsIgnoringCase(htmlVersion, u"4.0")) {
        set(1, 1, 1, 1);
    }
}

XhtmlTransforms XhtmlBrowserTransforms(const BrowserInfo& b) {
    XhtmlTransforms t;
    const int32_t v = b.version;
    // Opera and unrecognised browsers get the same transforms as MSIE 6 to 9.
    if (b.isMSIE == 0 && b.isNetscape == 0) {
        t.clientXslt = t.transformMsxml40 = 1;
    } else if (b.isMSIE != 0) {
        if (v == 4 || v == 5) {
            t.oldXslDialect = t.transformMsxml25 = 1;
        } else if (v >= 6 && v <= 9) {
            t.clientXslt = t.transformMsxml40 = 1;
        }
    } else if (v >= 6 && v <= 9) {
        t.clientXslt = t.transformMozilla = 1;
    }
    return t;
}
