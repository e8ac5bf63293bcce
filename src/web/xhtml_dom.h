// Node helpers of the XHTML page writer and its template parser over the
// engine's XML documents (libxml2 nodes): attributes as wide text, child
// walks, shallow and deep copies between documents, and the three texts
// every XHTML path shares: attribute text parsed into attributes, the
// escape of text written outside the page document, and the DOM form of a
// text that carries HTML entities.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

// COM-style statuses of the XHTML writer and parser.
constexpr int32_t xhOk = 0;
constexpr int32_t xhFail = int32_t(0x80004005u);         // E_FAIL
constexpr int32_t xhPointer = int32_t(0x80004003u);      // E_POINTER
constexpr int32_t xhInvalidArg = int32_t(0x80070057u);   // E_INVALIDARG
constexpr int32_t xhUnexpected = int32_t(0x8000FFFFu);   // E_UNEXPECTED

// A null text read as empty; a given text is neither null nor empty.
inline std::u16string_view TextOrEmpty(const char16_t* text) {
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}
inline bool IsGiven(const char16_t* text) { return text != nullptr && text[0] != 0; }
// The wide form of an ASCII text.
std::u16string AsciiText(const char* text);
// Appends the UTF-8 of a text as XmlUtf8 makes it (printable ASCII as it
// stands, without a temporary).
void AppendXmlUtf8(std::string* out, std::u16string_view text);

// The attribute's value; empty when the element has none.
std::u16string DomAttr(const xmlNode* element, std::u16string_view name);
// True when the attribute exists and is not empty.
bool DomHasAttr(const xmlNode* element, std::u16string_view name);
void DomSetAttr(xmlNode* element, std::u16string_view name, std::u16string_view value);
// The same for an attribute whose (ASCII) name the caller writes out.
void DomSetAttr(xmlNode* element, const char* name, std::u16string_view value);
void DomRemoveAttr(xmlNode* element, std::u16string_view name);
// The element's tag name (empty for other nodes).
std::u16string DomName(const xmlNode* node);
bool DomIsElement(const xmlNode* node);
// Appends child as the last child of parent (child is unlinked first).
void DomAppend(xmlNode* parent, xmlNode* child);
// Inserts node before reference (reference in the tree).
void DomInsertBefore(xmlNode* reference, xmlNode* node);
// Unlinks the node and frees it with its subtree.
void DomRemove(xmlNode* node);
// A new element of that (ASCII) name in the node's document holding the
// node, which is unlinked first; null (the node left as it was) when no
// element could be made.
xmlNode* DomWrap(xmlNode* node, const char* name);
// A copy of node made in doc: without children (attributes kept) or deep.
xmlNode* DomCopy(xmlNode* node, xmlDoc* doc, bool deep);
// The value of the first text or CDATA child of a node.
std::u16string DomText(const xmlNode* node);
// The text of a node's value (text, CDATA, comment), empty for elements.
std::u16string DomValue(const xmlNode* node);
// Sets an attribute on element for every name=value pair of an attribute
// text: names lower-cased; a name without "=" takes itself as value; values
// quoted with " or ' run to the matching quote, unquoted ones to the next
// blank. A name that is not an XML name is left out. The status of the
// last attribute set (xhOk for none).
int32_t ParseAttributeText(xmlNode* element, std::u16string_view text);
// The same in two steps: the pairs of a text (names and values in UTF-8),
// then set on an element (the same pairs may be set on many).
using XhtmlAttributePairs = std::vector<std::pair<std::string, std::string>>;
void ParseAttributePairs(std::u16string_view text, XhtmlAttributePairs* pairs);
int32_t SetAttributePairs(xmlNode* element, const XhtmlAttributePairs& pairs);
// Whether an attribute text may set an attribute of one of the (lower-case
// ASCII) names: true for one it names, and for any name beyond ASCII.
bool AttributeTextMaySet(std::u16string_view text, std::initializer_list<std::string_view> names);
// The markup escape of text written outside the page document: as the HTML
// escape (quote, <, >, every &) with every CR
// dropped and an LF written "<BR>" unless kept.
void EscapeXhtmlText(std::u16string* out, std::u16string_view text, bool keepLineFeeds);
// A value between double quotes for an attribute written as text: every
// character that could end or change the attribute escaped, "&" always.
std::u16string XhtmlQuoted(std::u16string_view value);
// A text prepared for HTML markup ("&amp;", "&nbsp;", "&lt;", "&gt;",
// "&quot;") as the characters it stands for, for the text nodes of the
// page document, which escape it themselves: written unchanged, the
// entities would show on the page.
std::u16string DomTextFromMarkup(std::u16string_view text);
