/*
 * Builds the opening and closing markup of a page and settles its language and title.
 * WebDocumentStart leaves the body open, so the caller appends its content and then
 * WebDocumentEnd.
 */
#include "web/page_head.h"

#include "platform/shr/settings.h"
#include "web/html_escape.h"

std::u16string WebPageLanguage() {
    const std::u16string set = shProfileString(u"web", u"Language", u"");
    // A language tag: letters, digits and hyphens, starting with a letter.
    bool tag = !set.empty() && set.size() <= 35 &&
               ((set[0] >= u'a' && set[0] <= u'z') || (set[0] >= u'A' && set[0] <= u'Z'));
    // One other character turns the flag off for good, so pt_BR falls back to en. This check lets
    // WebDocumentStart put the result into the attribute unescaped.
    for (char16_t c : set)
        tag = tag && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-');
    return tag ? set : u"en";
}

std::u16string WebDocumentStart(std::u16string_view title, std::u16string_view charset) {
    std::u16string out = u"<!DOCTYPE html>\r\n<html lang=\"";
    out += WebPageLanguage();
    out += u"\">\r\n<head>\r\n<meta charset=\"";
    out += charset;
    out += u"\">\r\n<title>";
    EscapeHtmlText(&out, title, false, false);
    out += u"</title>\r\n</head>\r\n<body>\r\n";
    return out;
}

std::u16string_view WebDocumentEnd() { return u"\r\n</body>\r\n</html>\r\n"; }

std::u16string WebReportTitle(const char16_t* documentName, std::u16string_view name) {
    std::u16string title = documentName != nullptr ? documentName : u"";
    // A name of blanks alone counts as missing; any other is returned with its leading blanks
    // kept.
    const size_t a = title.find_first_not_of(u" \t");
    if (a == std::u16string::npos) return std::u16string(name);
    return title;
}
