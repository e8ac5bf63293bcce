// Browser recognition for web generation: the browser and its major version
// from a user-agent text, and the page switches each browser gets in HTML
// and in XHTML output. The user agent comes from outside: it is read through
// bounded copies and never written anywhere.
#pragma once

#include <cstdint>
#include <string_view>

struct BrowserInfo {
    int32_t isMSIE = 0;
    int32_t isNetscape = 0;
    int32_t isOpera = 0;
    int32_t version = 0;  // major version, 0 when unknown
};

BrowserInfo SniffBrowser(std::u16string_view userAgent);

// The HTML switches a recognised browser decides.
struct HtmlBrowserSwitches {
    int32_t javaScript40 = 0;
    int32_t html40 = 0;
    int32_t useStyleSheet = 0;
    int32_t generateJavaScript = 1;
};

// Applies the browser's row of the HTML table; an unrecognised browser with
// htmlVersion "4.0" (any case) gets every switch on. netscapeLayers decides
// html40 for Netscape 4.
void ApplyHtmlBrowser(const BrowserInfo& browser, int32_t netscapeLayers, std::u16string_view htmlVersion,
                      HtmlBrowserSwitches* switches);

// The client transforms of an XHTML page.
struct XhtmlTransforms {
    int32_t oldXslDialect = 0;
    int32_t clientXslt = 0;
    int32_t transformMsxml25 = 0;
    int32_t transformMsxml40 = 0;
    int32_t transformMozilla = 0;
};

XhtmlTransforms XhtmlBrowserTransforms(const BrowserInfo& browser);
