// The page the web host answers with: the report's own page, which edits
// through its own controls and posts its own form, a status line and a bar
// of actions pressed as the report's own buttons.
#pragma once

#include <cstdint>
#include <string>

struct WebPageParts {
    std::string name;       // the page's name
    std::string report;     // the report's page (HTML, or the XHTML form's text and loader)
    std::string signature;  // the signature of the server's context text
    int32_t firstRow = 0;
    int32_t shownRows = 0;  // rows on the page from firstRow on
    int32_t rowCount = 0;
    int result = INT32_MIN;  // the last post's result; INT32_MIN: none
    std::string error;       // the last database error
    std::string control;     // the report's page control (its form's fields begin with it)
};

// The whole page as UTF-8.
std::string WebPageText(const WebPageParts& parts);

// The XHTML form's report: a division that the page's loader fills by
// transforming the data with the style sheet in the browser
// (XSLTProcessor); where the browser cannot, it shows the server's
// transformation, from serverUrl or, when serverResult is given, from that
// text carried in the page, and says so.
std::string XhtmlReportMarkup(const std::string& stylesheetUrl, const std::string& dataUrl,
                              const std::string& serverUrl, const std::string* serverResult);
