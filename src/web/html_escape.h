// The escapes of generated HTML pages: text and attribute values, URL
// arguments, JavaScript string literals, and the check that keeps script
// URLs out of links written from report data.
#pragma once

#include <string>
#include <string_view>

// Markup escape of a text: quote, less-than, greater-than and every
// ampersand (a text holding "&amp;" shows it as written); line breaks as
// "<BR>" unless kept; blanks as "&nbsp;" when asked.
void EscapeHtmlText(std::u16string* out, std::u16string_view text, bool keepLineBreaks, bool blanksNonBreaking);
// The same for a quoted attribute value: its line breaks stay line breaks
// of the value ("&#13;", "&#10;"), never markup.
void EscapeHtmlAttribute(std::u16string* out, std::u16string_view text);
// Percent-encodes the 22 characters that carry meaning in a URL.
void UrlEncodeText(std::u16string* out, std::u16string_view text);
// Appends the query of a button's action link, each part URL-encoded:
// CONTROL_action=ACTION&CONTROL_context=CONTEXT.
void AppendActionQuery(std::u16string* href, std::u16string_view control, std::u16string_view action,
                       std::u16string_view context);
// Escapes a text for a JavaScript string literal between single or double
// quotes inside an inline script element: besides the quote characters,
// backslash and line ends, "<" and ">" (so "</script>" cannot end the
// element) and the two line separators JavaScript reads as line ends.
void EscapeScriptString(std::u16string* out, std::u16string_view text);
// True for a URL that may be written into a link: relative, or with the
// http or https scheme. Schemes are read as browsers read them (blanks and
// control characters inside dropped, any case).
bool IsSafeLinkUrl(std::u16string_view url);
