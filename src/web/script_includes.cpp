// Once-only script includes and the choice of HTML dialect.
#include "web/script_includes.h"

#include "web/web_names.h"

int32_t ScriptIncludes::Add(const char16_t* resourceBase, const char16_t* name, std::u16string* url) {
    std::u16string composed;
    int32_t r = ComposeResourceURL(resourceBase, name, &composed);
    if (r != 0) return r;
    // The set compares composed URLs, so different base and name pairs that compose alike count as
    // one; a repeat leaves *url untouched.
    if (!included_.insert(composed).second) return 1;
    *url = std::move(composed);
    return 0;
}

HtmlDialect ChooseHtmlDialect(int32_t html40, int32_t useStyleSheet) {
    // html40 outranks useStyleSheet: with both set the result is Html40.
    if (html40 != 0) return HtmlDialect::Html40;
    return useStyleSheet != 0 ? HtmlDialect::Html32WithStyleSheet : HtmlDialect::Html32;
}
