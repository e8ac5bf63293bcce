#include "host/web_page_text.h"

namespace {

// Every character that means something in markup or an attribute value.
std::string Escape(const std::string& text) {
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
// the page's signature to that form, and its bar's buttons are pressed as
// the report's own buttons outside the rows are (the typed text is
// accepted first; a delete takes the row last focused). The XHTML form's
// controls come with its transformation, after the report's script looked
// for their form: the control is given it now.
const char kControlScript[] = R"JS(
(function () {
  var bar = document.getElementById('lv-actions');
  var name = bar.getAttribute('data-control');
  var lx = window[name];
  var form = document.forms[name + '_submitForm'];
  if (lx && !lx.dataForm) lx.dataForm = document.forms[name + '_dataForm'] || null;
  if (form) {
    var signature = document.createElement('input');
    signature.type = 'hidden';
    signature.name = name + '_signature';
    signature.value = bar.getAttribute('data-signature');
    form.appendChild(signature);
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

std::string XhtmlReportMarkup(const std::string& stylesheetUrl, const std::string& dataUrl,
                              const std::string& serverUrl, const std::string* serverResult) {
    std::string s;
    if (serverResult != nullptr) {
        // A template's content is parsed but neither shown nor run.
        s += "<template id=\"lv-xhtml-server\">" + *serverResult + "</template>\n";
    }
    s += "<div id=\"lv-xhtml\" data-xsl=\"" + Escape(stylesheetUrl) + "\" data-xml=\"" + Escape(dataUrl) +
         "\" data-server=\"" + Escape(serverUrl) + "\"></div>\n<script>" + kXhtmlLoader + "</script>\n";
    return s;
}

std::string WebPageText(const WebPageParts& p) {
    const std::string name = Escape(p.name);
    std::string s;
    s += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + name + "</title>\n";
    s += "</head>\n<body>\n";
    s += "<h1>" + name + "</h1>\n";
    s += "<p id=\"lv-status\" data-result=\"" + (p.result == INT32_MIN ? std::string() : std::to_string(p.result)) +
         "\" data-rows=\"" + std::to_string(p.rowCount) + "\" data-first=\"" + std::to_string(p.firstRow) + "\">";
    if (p.result != INT32_MIN) s += "Result " + std::to_string(p.result) + ". ";
    if (!p.error.empty()) s += "<span class=\"lv-error\">" + Escape(p.error) + "</span> ";
    s += "Rows " + std::to_string(p.shownRows == 0 ? 0 : p.firstRow + 1) + "-" +
         std::to_string(p.shownRows == 0 ? 0 : p.firstRow + p.shownRows) + " of " + std::to_string(p.rowCount) +
         ".</p>\n";
    s += "<div id=\"lv-report\">\n" + p.report + "\n</div>\n";
    s += "<p id=\"lv-actions\" data-control=\"" + Escape(p.control) + "\" data-signature=\"" + Escape(p.signature) +
         "\">";
    static const char* const kActions[][2] = {
        {"PageFirst", "First"}, {"PagePrior", "Prior"},         {"PageNext", "Next"}, {"PageLast", "Last"},
        {"AppendRow", "Append row"}, {"DeleteRow", "Delete row"}, {"Update", "Save"}, {"Retrieve", "Retrieve"}};
    for (const auto& b : kActions)
        s += std::string("<button type=\"button\" data-action=\"") + b[0] + "\">" + b[1] + "</button> ";
    s += "</p>\n<script>" + std::string(kControlScript) + "</script>\n</body>\n</html>\n";
    return s;
}
