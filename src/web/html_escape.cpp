// Escapes of generated HTML pages.
#include "web/html_escape.h"

#include <cstdio>

namespace {

enum class LineBreaks { Br, Kept, References };

// Appends to out without clearing it. The three line-break modes differ only in the two line-end
// cases; the other characters are treated alike.
void EscapeMarkup(std::u16string* out, std::u16string_view text, LineBreaks breaks, bool blanksNonBreaking) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'\n':
            out->append(breaks == LineBreaks::Kept ? u"\n" : breaks == LineBreaks::Br ? u"<BR>" : u"&#10;");
            break;
        case u'\r': {
            // Each character gets its own reference here, with no pairing, so a CR LF in an
            // attribute value comes back as both characters.
            if (breaks == LineBreaks::References) {
                out->append(u"&#13;");
                break;
            }
            // A CR next to an LF on either side writes nothing, because the LF writes the break.
            // So "a\r\nb" and "a\n\rb" each give one <BR>, while a lone CR gives its own.
            const bool nextLf = i + 1 < n && text[i + 1] == u'\n';
            const bool prevLf = i > 0 && text[i - 1] == u'\n';
            if (!nextLf && !prevLf) out->append(breaks == LineBreaks::Kept ? u"\r" : u"<BR>");
            break;
        }
        case u'"':
            out->append(u"&quot;");
            break;
        case u'<':
            out->append(u"&lt;");
            break;
        case u'>':
            out->append(u"&gt;");
            break;
        case u'&':
            // Every ampersand: a value holding "&amp;" shows those five
            // characters.
            out->append(u"&amp;");
            break;
        case u' ':
            if (blanksNonBreaking)
                out->append(u"&nbsp;");
            else
                out->push_back(c);
            break;
        default:
            out->push_back(c);
        }
    }
}

}  // namespace

void EscapeHtmlText(std::u16string* out, std::u16string_view text, bool keepLineBreaks, bool blanksNonBreaking) {
    EscapeMarkup(out, text, keepLineBreaks ? LineBreaks::Kept : LineBreaks::Br, blanksNonBreaking);
}

void EscapeHtmlAttribute(std::u16string* out, std::u16string_view text) {
    EscapeMarkup(out, text, LineBreaks::References, false);
}

void UrlEncodeText(std::u16string* out, std::u16string_view text) {
    static constexpr std::u16string_view kEncoded = u" \"#%&/:;<=>?@[\\]^`{|}~";
    for (char16_t c : text) {
        if (kEncoded.find(c) == std::u16string_view::npos) {
            out->push_back(c);
            continue;
        }
        char hex[8];
        // Every listed character lies between 0x20 and 0x7E, so the result is always a percent
        // sign and two digits: a blank becomes %20. The buffer holds that with room to spare.
        std::snprintf(hex, sizeof hex, "%%%2X", static_cast<unsigned>(c));
        for (const char* p = hex; *p != 0; ++p) out->push_back(static_cast<char16_t>(*p));
    }
}

void AppendActionQuery(std::u16string* href, std::u16string_view control, std::u16string_view action,
                       std::u16string_view context) {
    // The "=" and "&" between the parts are appended raw to act as delimiters, while the same
    // characters inside a part become %3D and %26. No "?" is written, so href must already be
    // ready for its first argument.
    UrlEncodeText(href, std::u16string(control) + u"_action");
    *href += u"=";
    UrlEncodeText(href, action);
    *href += u"&";
    UrlEncodeText(href, std::u16string(control) + u"_context");
    *href += u"=";
    UrlEncodeText(href, context);
}

void EscapeScriptString(std::u16string* out, std::u16string_view text) {
    for (char16_t c : text) {
        switch (c) {
        case u'\n': out->append(u"\\n"); break;
        case u'\r': out->append(u"\\r"); break;
        case u'"': out->append(u"\\\""); break;
        case u'\'': out->append(u"\\'"); break;
        case u'\\': out->append(u"\\\\"); break;
        case u'<': out->append(u"\\x3C"); break;
        case u'>': out->append(u"\\x3E"); break;
        case 0x2028: out->append(u"\\u2028"); break;
        case 0x2029: out->append(u"\\u2029"); break;
        default: out->push_back(c);
        }
    }
}

bool IsSafeLinkUrl(std::u16string_view url) {
    // The scheme is what stands before the first colon that comes before any
    // path, query or fragment delimiter; without one the URL is relative.
    std::u16string scheme;
    for (char16_t c : url) {
        // A delimiter met before any colon settles that the URL is relative, so "a/b:c" passes
        // although it holds a colon.
        if (c == u'/' || c == u'\\' || c == u'?' || c == u'#') return true;
        if (c == u':') {
            // " HTTPS:" is collected as "https" and passes; "mailto:" fails, and so does a URL
            // that starts with a colon, since its scheme is empty.
            return scheme == u"http" || scheme == u"https";
        }
        if (c <= 0x20 || c == 0x7F) continue;
        scheme.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    }
    return true;
}
