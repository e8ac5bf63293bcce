/*
 * Reads and edits libxml2 trees for callers that hold their text in UTF-16, and turns a tag's
 * attribute text into attributes on an element. Tree edits unlink a node first and then set its
 * pointers by hand. Attribute text goes through one reader, ForEachAttributePair:
 * ParseAttributePairs keeps the pairs as UTF-8 for SetAttributePairs to apply, ParseAttributeText
 * sets them at once, and AttributeTextMaySet only looks at the names. The last functions convert
 * between plain text and escaped markup.
 */
#include "web/xhtml_dom.h"

#include <libxml/tree.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/shr/text16.h"
#include "web/html_escape.h"
#include "xml/xml_document.h"

namespace {

// The pointer is into the string itself, so it holds only while that string lives unchanged.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// An attribute's name in lower case: ASCII names (all of them but a few)
// letter by letter, as the full mapping has them.
std::u16string LowerName(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out) {
        // The whole name is mapped afresh here; the letters already lowered in out are dropped.
        if (c >= 0x80) return text16::ToLower(name);
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    }
    return out;
}

}  // namespace

// Grows out by one byte per character, which is exact for ASCII, and writes straight into that
// room. The first character that needs more than a plain copy hands the rest to XmlUtf8.
void AppendXmlUtf8(std::string* out, std::u16string_view text) {
    const size_t at = out->size();
    const size_t n = text.size();
    const char16_t* from = text.data();
    out->resize(at + n);
    char* to = out->data() + at;
    size_t i = 0;
    // Four characters at a time while each is printable ASCII: below 0x80
    // with 0x60 added reaching 0x80 (no carry leaves a character).
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, from + i, sizeof w);
        // For 'A', 0x41 + 0x60 = 0xA1 has the 0x80 bit; for a tab, 0x09 + 0x60 = 0x69 has not. So
        // a tab or line break ends this loop for good, and the loop below takes the rest singly.
        if ((w & 0xFF80FF80FF80FF80ull) != 0 ||
            ((w + 0x0060006000600060ull) & 0x0080008000800080ull) != 0x0080008000800080ull)
            break;
        // The characters lie 16 bits apart in w, and the shifts close the gaps: "abcd" is
        // 0x0064006300620061 and becomes 0x64636261, stored as the bytes 61 62 63 64.
        if constexpr (std::endian::native == std::endian::little) {
            // The low bytes of the four, in their order.
            const uint32_t bytes = uint32_t((w & 0xFF) | ((w >> 8) & 0xFF00) | ((w >> 16) & 0xFF0000) |
                                            ((w >> 24) & 0xFF000000));
            std::memcpy(to + i, &bytes, sizeof bytes);
        } else {
            for (size_t k = 0; k < 4; ++k) to[i + k] = char(from[i + k]);
        }
    }
    for (; i < n; ++i) {
        const char16_t c = from[i];
        if (c >= 0x80 || (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)) {
            // Cut off the room not yet written before appending. All before i is ASCII, so no
            // surrogate pair is split here.
            out->resize(at + i);
            out->append(XmlUtf8(text.substr(i)));
            return;
        }
        to[i] = char(c);
    }
}

std::u16string AsciiText(const char* text) {
    std::u16string out;
    // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would widen
    // it to 0xFFE9.
    for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

std::u16string DomAttr(const xmlNode* element, std::u16string_view name) {
    std::u16string value;
    if (element != nullptr && element->type == XML_ELEMENT_NODE) LXXML::GetAttribute(element, name, &value);
    return value;
}

// Tests for a non-empty value, so an attribute whose value reads as empty counts as not there.
bool DomHasAttr(const xmlNode* element, std::u16string_view name) { return !DomAttr(element, name).empty(); }

void DomSetAttr(xmlNode* element, std::u16string_view name, std::u16string_view value) {
    if (element != nullptr) LXXML::SetAttribute(element, name, value);
}

// The name is passed on as given, neither lower-cased nor validated, unlike names read from
// attribute text. The buffer can be reused by the next call because xmlSetProp copies the value.
void DomSetAttr(xmlNode* element, const char* name, std::u16string_view value) {
    if (element == nullptr) return;
    thread_local std::string utf8;
    utf8.clear();
    AppendXmlUtf8(&utf8, value);
    xmlSetProp(element, reinterpret_cast<const xmlChar*>(name), X(utf8));
}

void DomRemoveAttr(xmlNode* element, std::u16string_view name) {
    if (element != nullptr) LXXML::RemoveAttribute(element, name);
}

std::u16string DomName(const xmlNode* node) {
    return DomIsElement(node) ? XmlWide(node->name) : std::u16string();
}

bool DomIsElement(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

void DomAppend(xmlNode* parent, xmlNode* child) {
    if (parent == nullptr || child == nullptr) return;
    // Unlinking also clears the child's sibling pointers, so its next is null as the last child's
    // must be. It comes before parent->last is read, since the child may itself be that last node.
    xmlUnlinkNode(child);
    // Text children are added as they are: xmlAddChild would merge a text
    // node into a neighbouring one and free it.
    child->parent = parent;
    child->doc = parent->doc;
    if (parent->children == nullptr) {
        parent->children = parent->last = child;
    } else {
        child->prev = parent->last;
        parent->last->next = child;
        parent->last = child;
    }
}

void DomInsertBefore(xmlNode* reference, xmlNode* node) {
    if (reference == nullptr || node == nullptr || reference->parent == nullptr) return;
    // Must come before reference->prev is read: if node already stands just before reference, it
    // would otherwise be linked to itself.
    xmlUnlinkNode(node);
    node->parent = reference->parent;
    node->doc = reference->doc;
    node->next = reference;
    node->prev = reference->prev;
    if (reference->prev != nullptr)
        reference->prev->next = node;
    else
        reference->parent->children = node;
    reference->prev = node;
}

// Frees the node with its whole subtree, so pointers to anything in it are dead afterwards.
// xmlFreeNode does not unlink, hence the call before it.
void DomRemove(xmlNode* node) {
    if (node == nullptr) return;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Moves node out of its present place into a new element, which is returned without a parent. The
// caller has to insert it, and must note the old position beforehand.
xmlNode* DomWrap(xmlNode* node, const char* name) {
    if (node == nullptr || node->doc == nullptr || name == nullptr) return nullptr;
    xmlNode* element = xmlNewDocNode(node->doc, nullptr, X(name), nullptr);
    if (element != nullptr) DomAppend(element, node);
    return element;
}

// The copy belongs to doc but has no parent; the caller links it in or frees it.
xmlNode* DomCopy(xmlNode* node, xmlDoc* doc, bool deep) {
    if (node == nullptr || doc == nullptr) return nullptr;
    // 2: attributes without children; 1: the whole subtree.
    return xmlDocCopyNode(node, doc, deep ? 1 : 2);
}

// Gives only the first text or CDATA child, without joining later ones or going into elements: "a"
// for <p>a<b>b</b>c</p>.
std::u16string DomText(const xmlNode* node) {
    if (node == nullptr) return {};
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) return XmlWide(c->content);
    }
    return {};
}

std::u16string DomValue(const xmlNode* node) {
    if (node == nullptr || node->type == XML_ELEMENT_NODE) return {};
    return XmlWide(node->content);
}

namespace {

// Where the first c at or after i stands (the text's size for none),
// looked for four characters at a time.
size_t FindUnit(std::u16string_view text, size_t i, char16_t c) {
    const size_t n = text.size();
    const uint64_t ones = 0x0001000100010001ull;
    const uint64_t pattern = ones * c;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        const uint64_t x = w ^ pattern;  // a character equal to c is zero here
        // Subtracting 1 borrows into the top bit of a zero character, and ~x rules out those that
        // had that bit set already. The result only tells that a match is among the four; the loop
        // below finds which.
        if (((x - ones) & ~x & 0x8000800080008000ull) != 0) break;
    }
    while (i < n && text[i] != c) ++i;
    return i;
}

// The pairs of an attribute text as they stand: f(name, value, valueIsName)
// for each, the name as written (empty for a "=" with no name before it).
template <class F>
void ForEachAttributePair(std::u16string_view text, F&& f) {
    // For the text: A=1 b c = "x y", f gets (A, 1), then (b, empty, true), then (c, x y).
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && IsBlank(text[i])) ++i;
        if (i >= n) break;
        const size_t nameStart = i;
        while (i < n && text[i] != u'=' && !IsBlank(text[i])) ++i;
        const std::u16string_view name = text.substr(nameStart, i - nameStart);
        // Looks past blanks for a "=" without moving i, so that a name without one leaves i at its
        // end and the next word starts a new pair.
        size_t look = i;
        while (look < n && IsBlank(text[look])) ++look;
        std::u16string_view value;
        bool valueIsName = false;
        if (look >= n || text[look] != u'=') {
            valueIsName = true;
        } else {
            i = look + 1;
            while (i < n && IsBlank(text[i])) ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const char16_t quote = text[i++];
                const size_t start = i;
                // Without a closing quote this is the end of the text, and the value takes all
                // that is left.
                i = FindUnit(text, i, quote);
                value = text.substr(start, i - start);
                if (i < n) ++i;
            } else {
                // An unquoted value ends only at a blank, so a "=" or quote inside it is kept:
                // a=b=c gives a the value b=c.
                const size_t start = i;
                while (i < n && !IsBlank(text[i])) ++i;
                value = text.substr(start, i - start);
            }
        }
        // The value after such a "=" has been read by now and is dropped with it: "=x b" yields
        // only b.
        if (name.empty()) {
            // "=" with no name before it: nothing to set; go on after it.
            if (i == nameStart) ++i;
            continue;
        }
        f(name, value, valueIsName);
    }
}

}  // namespace

// Names that are not valid XML names are left out. A name without "=" gets its lower-case form as
// value, so CHECKED gives checked="checked". Repeated names stay in the list in order.
void ParseAttributePairs(std::u16string_view text, XhtmlAttributePairs* pairs) {
    pairs->clear();
    ForEachAttributePair(text, [&](std::u16string_view written, std::u16string_view value, bool valueIsName) {
        const std::u16string name = LowerName(written);
        std::string utf8Name = XmlUtf8(name);
        if (xmlValidateName(X(utf8Name), 0) != 0) return;
        pairs->emplace_back(std::move(utf8Name), XmlUtf8(valueIsName ? std::u16string_view(name) : value));
    });
}

// May answer true too often, but false means that none of the names was met. Only the text's
// letters are lowered, so names must be given in lower-case ASCII.
bool AttributeTextMaySet(std::u16string_view text, std::initializer_list<std::string_view> names) {
    bool may = false;
    ForEachAttributePair(text, [&](std::u16string_view written, std::u16string_view, bool) {
        if (may) return;
        for (std::string_view name : names) {
            if (written.size() != name.size()) continue;
            bool same = true;
            for (size_t k = 0; k < written.size() && same; ++k) {
                const char16_t c = written[k];
                if (c >= 0x80) {
                    may = true;  // the full case mapping could make any name of it
                    return;
                }
                same = (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) == char16_t(name[k]);
            }
            if (same) may = true;
        }
        // The loop above passes over names of another length, but the full mapping can change the
        // length too, so a non-ASCII letter in any name still counts.
        for (char16_t c : written)
            if (c >= 0x80) may = true;
    });
    return may;
}

// Pairs are applied in order, so the last of a repeated name wins. On failure those already set
// remain.
int32_t SetAttributePairs(xmlNode* element, const XhtmlAttributePairs& pairs) {
    if (element == nullptr) return xhInvalidArg;
    for (const auto& [name, value] : pairs)
        if (xmlSetProp(element, X(name), X(value)) == nullptr) return xhFail;
    return xhOk;
}

// An invalid name is skipped and is no failure. Once a set fails, later pairs are ignored but
// earlier ones stay on the element.
int32_t ParseAttributeText(xmlNode* element, std::u16string_view text) {
    if (element == nullptr) return xhInvalidArg;
    // As the pairs would be set, each as it is read (ParseAttributePairs),
    // in room kept from one text to the next.
    bool failed = false;
    thread_local std::string utf8Name, utf8Value;
    ForEachAttributePair(text, [&](std::u16string_view written, std::u16string_view value, bool valueIsName) {
        if (failed) return;
        // An ASCII name lower-cased letter by letter, as LowerName does.
        utf8Name.resize(written.size());
        bool ascii = true;
        for (size_t i = 0; i < written.size() && ascii; ++i) {
            const char16_t c = written[i];
            ascii = c >= 0x20 && c < 0x80;
            utf8Name[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
        }
        // Replaces the partly filled buffer whole; control characters come this way as well as
        // non-ASCII ones.
        if (!ascii) utf8Name = XmlUtf8(LowerName(written));
        if (xmlValidateName(X(utf8Name), 0) != 0) return;
        if (valueIsName) {
            utf8Value = utf8Name;
        } else {
            utf8Value.clear();
            AppendXmlUtf8(&utf8Value, value);
        }
        if (xmlSetProp(element, X(utf8Name), X(utf8Value)) == nullptr) failed = true;
    });
    return failed ? xhFail : xhOk;
}

// Carriage returns are dropped first, so a CR LF pair becomes one LF and a lone CR vanishes.
void EscapeXhtmlText(std::u16string* out, std::u16string_view text, bool keepLineFeeds) {
    std::u16string noCr;
    noCr.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r') noCr.push_back(c);
    EscapeHtmlText(out, noCr, keepLineFeeds, false);
}

// Line breaks are written as character references because an XML parser turns literal ones in an
// attribute value into spaces.
std::u16string XhtmlQuoted(std::u16string_view value) {
    std::u16string out = u"\"";
    for (char16_t c : value) {
        switch (c) {
        case u'&': out.append(u"&amp;"); break;
        case u'"': out.append(u"&quot;"); break;
        case u'<': out.append(u"&lt;"); break;
        case u'>': out.append(u"&gt;"); break;
        case u'\r': out.append(u"&#13;"); break;
        case u'\n': out.append(u"&#10;"); break;
        default: out.push_back(c);
        }
    }
    out.push_back(u'"');
    return out;
}

// One pass that never rereads its own output, so "&amp;lt;" becomes "&lt;" and not "<". Other
// references, numeric ones included, stay as written.
std::u16string DomTextFromMarkup(std::u16string_view text) {
    static const struct {
        std::u16string_view entity;
        char16_t c;
    } kEntities[] = {{u"&amp;", u'&'}, {u"&nbsp;", 0xA0}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}};
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == u'&') {
            for (const auto& e : kEntities) {
                if (text.substr(i, e.entity.size()) == e.entity) {
                    out.push_back(e.c);
                    // One less than the entity's length, as the loop's own ++i adds the last step.
                    i += e.entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i]);
    }
    return out;
}
