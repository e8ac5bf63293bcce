// The page the web host answers with: the report's own HTML and a bar of
// actions. A page whose report carries its own controls (its page control
// named) edits through them: the report's script writes the posted context
// and posts its own form, and the bar's buttons call the control's
// methods. Otherwise the host adds the form that posts the action and the
// context back, and a row editor whose script writes the client section of
// the context from the edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WebPageRow {
    int32_t index = 0;  // 0-based row of the primary buffer
    std::string keys;   // the row's key values as a context value list
    std::vector<std::optional<std::string>> values;  // per column; none: null
};

struct WebPageParts {
    std::string name;       // the page's object name (field names begin with it)
    std::string report;     // the report's HTML
    std::string context;    // the server's context text
    std::string signature;  // its signature
    std::vector<std::string> columns;
    std::vector<WebPageRow> rows;
    int32_t firstRow = 0;
    int32_t rowCount = 0;
    int result = INT32_MIN;  // the last post's result; INT32_MIN: none
    std::string error;       // the last database error
    std::string query;       // added to the form's action (keeps the page's form)
    std::string control;     // the report's page control; empty: the host's row editor edits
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
