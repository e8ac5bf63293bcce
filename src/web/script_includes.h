// The script files a generated page has already included in one run, so
// that each script URL is written once, and the HTML dialect a run writes.
#pragma once

#include <cstdint>
#include <set>
#include <string>

// Once-only script includes of one generation run.
class ScriptIncludes {
public:
    // Composes the URL of a script file on the resource base. 0 when it is
    // new (url set, now recorded), 1 when the run already included it,
    // kNoScriptName when there is no usable name (nothing recorded).
    int32_t Add(const char16_t* resourceBase, const char16_t* name, std::u16string* url);

private:
    std::set<std::u16string> included_;
};

enum class HtmlDialect { Html32, Html32WithStyleSheet, Html40 };

// HTML 4.0 when asked, else HTML 3.2 with or without a style sheet.
HtmlDialect ChooseHtmlDialect(int32_t html40, int32_t useStyleSheet);
