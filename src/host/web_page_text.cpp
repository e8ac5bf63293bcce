/*
 * Builds the web host's HTML answers by joining strings: the report page, a notice page and the
 * argument form. All three begin with Head, which leaves the body open, and close it themselves.
 * Plain text from callers goes through Escape on its way in, while markup made elsewhere (the
 * report, the server's transformation) goes in as it is. For an XHTML report the caller passes the
 * markup of XhtmlReportMarkup to WebPageText as the report. The two embedded scripts finish the
 * page in the browser through element ids and data attributes written here, so both sides must
 * change together.
 */
#include "host/web_page_text.h"

#include <algorithm>
#include <cctype>

#include "platform/shr/text16.h"
#include "web/page_head.h"

namespace {

// Every character that means something in markup or an attribute value.
std::string Escape(const std::string& text) {
    // Looks at each input character once, so the "&" of a reference just written is not escaped
    // again. Escaping a text twice does change it: "a<b" becomes "a&lt;b", then "a&amp;lt;b".
    // UTF-8 passes unchanged, since the five characters are ASCII and never occur inside a
    // multi-byte sequence.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The report edits through its own controls: the report's script keeps
// the rows, writes the context and posts the report's form; the host adds
// the page's signature and the originals of its rows to that form, and
// its bar's buttons are pressed as the report's own buttons outside the
// rows are (the typed text is accepted first; a delete takes the row last
// focused). The XHTML form's controls come with its transformation, after
// the report's script looked for their form: the control is given it now.
const char kControlScript[] = R"JS(
(function () {
  var bar = document.getElementById('lv-actions');
  var name = bar.getAttribute('data-control');
  var lx = window[name];
  var form = document.forms[name + '_submitForm'];
  if (lx && !lx.dataForm) lx.dataForm = document.forms[name + '_dataForm'] || null;
  if (form) {
    ['signature', 'originals'].forEach(function (what) {
      var field = document.createElement('input');
      field.type = 'hidden';
      field.name = name + '_' + what;
      field.value = bar.getAttribute('data-' + what);
      form.appendChild(field);
    });
  }
  bar.addEventListener('click', function (e) {
    var b = e.target.closest('button[data-action]');
    if (!b || !lx) return;
    e.preventDefault();
    lx.uneventfulButtonPress(b.getAttribute('data-action'), -1, '', 1);
  });
})();
)JS";

// Fills the XHTML form's division (see XhtmlReportMarkup).
const char kXhtmlLoader[] = R"JS(
(function () {
  var box = document.getElementById('lv-xhtml');
  function get(url) {
    var r = new XMLHttpRequest();
    r.open('GET', url, false);
    r.send();
    if (r.status !== 200) throw new Error(url + ': ' + r.status);
    return r;
  }
  var done = false;
  if (window.XSLTProcessor && window.DOMParser) {
    try {
      var p = new XSLTProcessor();
      p.importStylesheet(get(box.getAttribute('data-xsl')).responseXML);
      var made = p.transformToFragment(get(box.getAttribute('data-xml')).responseXML, document);
      if (made) {
        box.appendChild(made);
        done = true;
      }
    } catch (e) {
      // The files cannot be loaded here (a page opened from a file): the
      // server's transformation stands in.
    }
  }
  if (done) {
    box.setAttribute('data-transform', 'browser');
    return;
  }
  var carried = document.getElementById('lv-xhtml-server');
  if (carried)
    box.appendChild(document.importNode(carried.content, true));
  else
    box.innerHTML = get(box.getAttribute('data-server')).responseText;
  box.setAttribute('data-transform', 'server');
  var note = document.createElement('p');
  note.className = 'lv-note';
  note.textContent = 'The report was transformed on the server: this browser did not apply its style sheet.';
  box.parentNode.insertBefore(note, box);
})();
)JS";

}  // namespace

// The id must stay the one kXhtmlLoader looks up. The header's extern declaration gives these
// const arrays external linkage; without it they would be local to this file.
const char kXhtmlServerResultBegin[] = "<template id=\"lv-xhtml-server\">";
const char kXhtmlServerResultEnd[] = "</template>\n";

// The order of the parts matters: the loader runs as soon as the parser reaches it and finds the
// template and the division by id, so both must stand before the script.
std::string XhtmlReportMarkup(const std::string& stylesheetUrl, const std::string& dataUrl,
                              const std::string& serverUrl, const std::string* serverResult) {
    std::string s;
    // Null and empty differ: an empty text still writes the template, and the loader then takes
    // that instead of asking serverUrl.
    if (serverResult != nullptr) {
        // A template's content is parsed but neither shown nor run.
        s += kXhtmlServerResultBegin + *serverResult + kXhtmlServerResultEnd;
    }
    // The script is character data where the page is read as XHTML.
    s += "<div id=\"lv-xhtml\" data-xsl=\"" + Escape(stylesheetUrl) + "\" data-xml=\"" + Escape(dataUrl) +
         "\" data-server=\"" + Escape(serverUrl) + "\"></div>\n<script>//<![CDATA[" + kXhtmlLoader +
         "//]]></script>\n";
    return s;
}

namespace {

// The bar's buttons: action, text, and "edit" for those of an editable
// report only.
const char* const kBarActions[][3] = {
    {"PageFirst", "First", ""},        {"PagePrior", "Prior", ""},           {"PageNext", "Next", ""},
    {"PageLast", "Last", ""},          {"AppendRow", "Append row", "edit"},  {"DeleteRow", "Delete row", "edit"},
    {"Update", "Save", "edit"},        {"Retrieve", "Retrieve", ""}};
// The other actions a report's own buttons post.
const char* const kOtherActions[][2] = {{"InsertRow", "Insert row"},   {"Sort", "Sort"},
                                        {"QueryModeOn", "Query"},      {"QueryClear", "Clear query"},
                                        {"QuerySortOn", "Query sort"}};

bool SameWord(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Head(const std::string& title) {
    // The title goes in unescaped, twice, so callers pass it already escaped.
    return "<!DOCTYPE html>\n<html lang=\"" + text16::ToUtf8(WebPageLanguage()) + "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
           "</title>\n<style>.lv-error{white-space:pre-wrap}</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n";
}

}  // namespace

std::string MarkupText(const std::string& text) { return Escape(text); }

std::string WebPageText(const WebPageParts& p) {
    const std::string name = Escape(p.name);
    std::string s = Head(name);
    // INT32_MIN, no result, becomes an empty data-result. data-first stays 0-based, unlike the row
    // numbers in the visible text.
    s += "<p id=\"lv-status\" data-result=\"" + (p.result == INT32_MIN ? std::string() : std::to_string(p.result)) +
         "\" data-outcome=\"" + Escape(p.outcome) + "\" data-rows=\"" + std::to_string(p.rowCount) +
         "\" data-first=\"" + std::to_string(p.firstRow) + "\">";
    // Result 3 with the message "Done." reads "Result 3: Done.", result 3 alone "Result 3.", and a
    // message without a result stands by itself.
    if (p.result != INT32_MIN || !p.message.empty()) {
        s += "<span class=\"lv-result\">";
        if (p.result != INT32_MIN) s += "Result " + std::to_string(p.result) + (p.message.empty() ? "." : ": ");
        s += Escape(p.message) + "</span> ";
    }
    if (!p.error.empty()) s += "<span class=\"lv-error\">" + Escape(p.error) + "</span> ";
    // Turns the 0-based first row into a 1-based range: firstRow 20, shownRows 10 and rowCount 45
    // give "Rows 21-30 of 45." With rows in the report but none on this page it reads "Rows 0-0 of
    // 45."
    if (p.rowCount == 0)
        s += "No rows.</p>\n";
    else
        s += "Rows " + std::to_string(p.shownRows == 0 ? 0 : p.firstRow + 1) + "-" +
             std::to_string(p.shownRows == 0 ? 0 : p.firstRow + p.shownRows) + " of " + std::to_string(p.rowCount) +
             ".</p>\n";
    s += "<div id=\"lv-report\">\n" + p.report + "\n</div>\n";
    // The control script copies signature and originals from here into hidden fields of the
    // report's form, named with the control as prefix; the host reads the post by those names.
    s += "<p id=\"lv-actions\" data-control=\"" + Escape(p.control) + "\" data-signature=\"" + Escape(p.signature) +
         "\" data-originals=\"" + Escape(p.originals) + "\">";
    for (const auto& b : kBarActions) {
        // A non-empty third text marks an editing button, left out when the report is not
        // editable.
        if (!p.editable && b[2][0] != 0) continue;
        s += std::string("<button type=\"button\" data-action=\"") + b[0] + "\">" + b[1] + "</button> ";
    }
    // The script comes last because it looks up the bar and the report's form the moment it runs.
    s += "</p>\n<script>" + std::string(kControlScript) + "</script>\n</body>\n</html>\n";
    return s;
}

// Letter case is ignored, so "update" also gives "Save". The text returned is not escaped.
std::string WebActionWords(std::string_view action) {
    for (const auto& b : kBarActions)
        if (SameWord(action, b[0])) return b[1];
    for (const auto& b : kOtherActions)
        if (SameWord(action, b[0])) return b[1];
    return std::string(action);
}

std::string WebNoticePage(const std::string& name, const std::string& message, const std::string& link) {
    return Head(Escape(name)) + "<p id=\"lv-notice\">" + Escape(message) + "</p>\n<p><a href=\"" + Escape(link) +
           "\">Open the report again</a></p>\n</body>\n</html>\n";
}

std::string WebArgumentsPage(const std::string& name, const std::string& action, const std::string& form,
                             const std::vector<WebArgumentField>& fields) {
    // A GET form replaces the query of its action address with its own fields, so everything the
    // next request needs must be a field here.
    std::string s = Head(Escape(name));
    s += "<form id=\"lv-arguments\" method=\"GET\" action=\"" + Escape(action) + "\">\n";
    s += "<p>The report retrieves its rows with these arguments.</p>\n";
    // Left out for html, which is what an address without a form field means.
    if (form != "html") s += "<input type=\"hidden\" name=\"form\" value=\"" + Escape(form) + "\">\n";
    for (const WebArgumentField& f : fields) {
        s += "<p><label>" + Escape(f.name) + " (" + Escape(f.type) + ") <input type=\"text\" name=\"" +
             Escape(f.name) + "\" value=\"" + Escape(f.value) + "\"></label>";
        // The refused value stays in its input above, so the user can correct it.
        if (!f.problem.empty()) s += " <span class=\"lv-error\">" + Escape(f.problem) + "</span>";
        s += "</p>\n";
    }
    // The button has no name and so sends no field; the host would refuse one as an undeclared
    // argument.
    s += "<p><button type=\"submit\">Show the report</button></p>\n</form>\n</body>\n</html>\n";
    return s;
}
