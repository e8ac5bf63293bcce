// The page the web host answers with: the report's own page, which edits
// through its own controls and posts its own form, a status line and a bar
// of actions pressed as the report's own buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WebPageParts {
    std::string name;       // the page's name
    std::string report;     // the report's page (HTML, or the XHTML form's text and loader)
    std::string signature;  // what the page posts to prove it is the server's: id, step and signature
    std::string originals;  // what the page showed of its rows (signed with it)
    int32_t firstRow = 0;
    int32_t shownRows = 0;  // rows on the page from firstRow on
    int32_t rowCount = 0;
    int result = INT32_MIN;  // the last post's result; INT32_MIN: none
    std::string outcome;     // what became of the last post, in one word ("done", "failed", "refused", ...)
    std::string message;     // the result in words
    std::string error;       // the database's own words for a failure
    std::string control;     // the report's page control (its form's fields begin with it)
    bool editable = true;    // the bar offers to add, delete and save rows
};

// The whole page as UTF-8.
std::string WebPageText(const WebPageParts& parts);

// An action as its button reads ("Save" for Update, "Delete row" for
// DeleteRow); the action itself when no button posts it.
std::string WebActionWords(std::string_view action);

// A page that only says something, with a link that opens the report's
// page again.
std::string WebNoticePage(const std::string& name, const std::string& message, const std::string& link);

// One retrieval argument the argument form asks for.
struct WebArgumentField {
    std::string name;
    std::string type;     // in words ("datetime", "list of number", ...)
    std::string value;    // as given so far
    std::string problem;  // what is wrong with it; empty when nothing
};

// The form that asks for a report's retrieval arguments: it opens the
// page's address (action) again with one field per argument and the form
// of the page (html or xhtml).
std::string WebArgumentsPage(const std::string& name, const std::string& action, const std::string& form,
                             const std::vector<WebArgumentField>& fields);

// Text as markup text or an attribute value: every character that means
// something there written as a reference.
std::string MarkupText(const std::string& text);

// The XHTML form's report: a division that the page's loader fills by
// transforming the data with the style sheet in the browser
// (XSLTProcessor); where the browser cannot, it shows the server's
// transformation, from serverUrl or, when serverResult is given, from that
// text carried in the page, and says so.
std::string XhtmlReportMarkup(const std::string& stylesheetUrl, const std::string& dataUrl,
                              const std::string& serverUrl, const std::string* serverResult);
// The element that carries the server's transformation in the page, before
// and after the transformation's text (XhtmlReportMarkup with a
// serverResult writes them).
extern const char kXhtmlServerResultBegin[];
extern const char kXhtmlServerResultEnd[];
