/*
 * Keeps an XML document as a libxml2 tree, with wide text at its interface and UTF-8 inside, and
 * builds, loads, edits and saves it. Finished subtrees can be spooled to save memory: their
 * serialised text goes to a temporary file, and a processing instruction in the tree marks the
 * place, its data an index into a table of file ranges. A save dumps the top-level nodes one after
 * another and puts the spooled bytes back where their markers stand, all through one byte sink.
 * The XML declaration and internal subset text live beside the tree and are written by hand. Error
 * traps nest around libxml2 calls.
 */
#include "xml/xml_document.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "xml/xml_guard.h"

namespace {

// The pointer is good only while the string lives and is unchanged. A temporary lasts to the end
// of the full expression, which is enough for a libxml2 call that copies its argument.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Tells whether XML 1.0 may hold the character. XmlUtf8 joins surrogate pairs before it asks, so a
// surrogate that gets here has no partner and is refused.
bool XmlCharAllowed(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Writes one code point in one to four bytes. U+20AC takes the three-byte branch: 0xE0 | 0x2, 0x80
// | 0x02 and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The pseudo-attribute name="value" of an XML declaration text.
std::u16string DeclarationValue(std::u16string_view declaration, std::u16string_view name) {
    size_t at = 0;
    // A hit counts only when an equals sign and a quote follow, with blanks allowed between, so
    // the same letters elsewhere in the declaration are passed over.
    while ((at = declaration.find(name, at)) != std::u16string_view::npos) {
        size_t i = at + name.size();
        // Moved past the name before the checks, so that each continue below resumes further on
        // and the loop ends.
        at = i;
        while (i < declaration.size() && declaration[i] == u' ') ++i;
        if (i >= declaration.size() || declaration[i] != u'=') continue;
        ++i;
        while (i < declaration.size() && declaration[i] == u' ') ++i;
        if (i >= declaration.size() || (declaration[i] != u'"' && declaration[i] != u'\'')) continue;
        char16_t quote = declaration[i];
        size_t end = declaration.find(quote, i + 1);
        // A value whose quote is not closed counts as absent.
        if (end == std::u16string_view::npos) return {};
        return std::u16string(declaration.substr(i + 1, end - i - 1));
    }
    return {};
}

// An empty name stands for UTF-8 throughout the save path.
std::string EncodingName(std::u16string_view encoding) {
    return encoding.empty() ? std::string("UTF-8") : text16::ToUtf8(encoding);
}

// The UTF-16 forms match by prefix and in either case, so UTF-16LE and utf-16be both pass; UCS-2
// must match whole.
bool IsUtf16(const std::string& name) {
    std::u16string upper = text16::ToUpper(text16::FromUtf8(name));
    return upper.rfind(u"UTF-16", 0) == 0 || upper.rfind(u"UTF16", 0) == 0 || upper == u"UCS-2";
}

// Carries a byte sink through libxml2's write callback. A failure is also remembered here, so that
// SaveTrapped sees it after the output buffer is closed.
struct SinkWriter {
    LXXML::ByteSink sink;
    void* context;
    bool failed = false;
};

// Returning -1 tells libxml2 that the write failed. An empty write succeeds without reaching the
// sink.
int SinkWrite(void* context, const char* bytes, int size) {
    auto* writer = static_cast<SinkWriter*>(context);
    if (size > 0 && !writer->sink(writer->context, bytes, size_t(size))) {
        writer->failed = true;
        return -1;
    }
    return size;
}

// The sink's target belongs to the caller of Save, who closes it, so there is nothing to do here.
int SinkClose(void*) { return 0; }

// The UTF-8 text of one node as libxml2 serialises it.
std::string DumpNode(xmlDoc* doc, xmlNode* node, int level, bool indent) {
    xmlBufferPtr buffer = xmlBufferCreate();
    if (buffer == nullptr) return {};
    // Grown by doubling: the default grows by each piece written, copying
    // the text again for every one.
    xmlBufferSetAllocationScheme(buffer, XML_BUFFER_ALLOC_DOUBLEIT);
    xmlNodeDump(buffer, doc, node, level, indent ? 1 : 0);
    // Copied out before the buffer is freed, since the content pointer belongs to the buffer.
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

// An identifier holding a double quote is put in single quotes instead, the other delimiter XML
// allows.
std::string Quoted(const xmlChar* text) {
    std::string s = reinterpret_cast<const char*>(text);
    return s.find('"') == std::string::npos ? "\"" + s + "\"" : "'" + s + "'";
}

// Counts the element ancestors: 0 for the root, 1 for its children. The document node is no
// element and ends the walk.
int Depth(const xmlNode* node) {
    int depth = 0;
    for (const xmlNode* p = node->parent; p != nullptr && p->type == XML_ELEMENT_NODE; p = p->parent) ++depth;
    return depth;
}

// UTF-8 of libxml2 into wide text (ASCII, the usual case, byte for byte).
void AssignWide(const unsigned char* utf8, std::u16string* out) {
    if (utf8 == nullptr) {
        out->clear();
        return;
    }
    const unsigned char* c = utf8;
    while (*c != 0 && *c < 0x80) ++c;
    // The scan reached the terminator, so all bytes are ASCII and each widens to one UTF-16 unit
    // without decoding.
    if (*c == 0) {
        out->assign(utf8, c);
        return;
    }
    *out = text16::FromUtf8(reinterpret_cast<const char*>(utf8));
}

}  // namespace

// Converts wide text for use in the tree. What XML 1.0 cannot hold, lone surrogates and most
// control characters among it, becomes U+FFFD, so that such input does not make the saved document
// unreadable.
std::string XmlUtf8(std::u16string_view text) {
    std::string out;
    // Printable ASCII (and tab, line feed, carriage return), the usual
    // text, byte for byte; the rest from the first other character on.
    out.resize(text.size());
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x80 || (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)) break;
        out[i] = char(c);
    }
    if (i == text.size()) return out;
    // Keeps the part already converted and drops the unused rest; the loop below appends from
    // character i on.
    out.resize(i);
    // Three bytes per remaining unit are enough: a single unit takes at most three, and a
    // surrogate pair takes four for its two units.
    out.reserve(i + (text.size() - i) * 3);
    for (; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins the two halves: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
            // extra step of i then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (!XmlCharAllowed(c)) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Null gives an empty string.
std::u16string XmlWide(const unsigned char* utf8) {
    std::u16string out;
    AssignWide(utf8, &out);
    return out;
}

LXXML::LXXML() {
    doc_ = xmlNewDoc(BAD_CAST "1.0");
    char nonce[40];
    // The object's address makes the target differ from that of every other live object, so one
    // document does not take another's markers for its own.
    std::snprintf(nonce, sizeof nonce, "lv-spool-%p", static_cast<void*>(this));
    markerTarget_ = nonce;
}

// Frees the tree with all nodes linked into it; nodes created but not linked stay with whoever
// made them. Closing the spool also removes it, as it comes from tmpfile.
LXXML::~LXXML() {
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    if (spool_ != nullptr) std::fclose(spool_);
}

xmlNode* LXXML::Root() const { return doc_ != nullptr ? xmlDocGetRootElement(doc_) : nullptr; }

// Starts a new document with one root element and, when typeName is given, a document type. The
// root name is checked first, so that a bad one leaves the current document as it was.
int32_t LXXML::CreateDocument(std::u16string_view, std::u16string_view root, std::u16string_view typeName,
                              std::u16string_view publicId, std::u16string_view systemId, xmlNode** rootOut) {
    if (rootOut != nullptr) *rootOut = nullptr;
    std::string name = XmlUtf8(root);
    if (xmlValidateName(X(name), 0) != 0) return xmlFail;
    // Node pointers taken from the earlier document die here. A failure further down leaves the
    // new document without a root.
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    doc_ = xmlNewDoc(BAD_CAST "1.0");
    if (doc_ == nullptr) return xmlFail;
    // With an encoding set on the document, libxml2 writes attribute characters beyond ASCII as
    // they are and not as character references.
    doc_->encoding = xmlStrdup(BAD_CAST "UTF-8");
    internalSubset_.clear();
    hasDeclaration_ = false;
    if (!typeName.empty()) {
        std::string pub = XmlUtf8(publicId), sys = XmlUtf8(systemId);
        // The type name's temporary lives until the call returns. Empty identifiers go in as null,
        // because SaveTrapped decides between PUBLIC, SYSTEM and neither by testing for null.
        xmlCreateIntSubset(doc_, X(XmlUtf8(typeName)), pub.empty() ? nullptr : X(pub), sys.empty() ? nullptr : X(sys));
    }
    xmlNode* element = xmlNewDocNode(doc_, nullptr, X(name), nullptr);
    if (element == nullptr) return xmlFail;
    xmlDocSetRootElement(doc_, element);
    if (rootOut != nullptr) *rootOut = element;
    return xmlOk;
}

// The new element belongs to this document but hangs nowhere: the caller links it or frees it. The
// name is used as given; IsValidXmlName tells beforehand whether it is one.
xmlNode* LXXML::CreateElement(std::u16string_view name) {
    std::string n = XmlUtf8(name);
    return xmlNewDocNode(doc_, nullptr, X(n), nullptr);
}

xmlNode* LXXML::CreateTextNode(std::u16string_view text) {
    std::string t = XmlUtf8(text);
    // The text is stored literally; characters such as < and & are escaped only when the tree is
    // written.
    return xmlNewDocTextLen(doc_, X(t), int(t.size()));
}

xmlNode* LXXML::CreateCDATASection(std::u16string_view text) {
    // libxml2 splits a "]]>" across two sections when it writes one.
    std::string t = XmlUtf8(text);
    return xmlNewCDataBlock(doc_, X(t), int(t.size()));
}

xmlNode* LXXML::CreateComment(std::u16string_view text) {
    std::string t = XmlUtf8(text);
    // A comment may not contain two hyphens in a row. The search resumes at the same place, so
    // longer runs are split too: "a---b" becomes "a- --b" and then "a- - -b".
    for (size_t at = 0; (at = t.find("--", at)) != std::string::npos;) t.replace(at, 2, "- -");
    // A hyphen at the end would meet the closing "-->" and form a double hyphen, so a blank is put
    // between.
    if (!t.empty() && t.back() == '-') t += ' ';
    xmlNode* node = xmlNewDocComment(doc_, X(t));
    return node;
}

xmlNode* LXXML::CreateProcessingInstruction(std::u16string_view target, std::u16string_view data) {
    std::string t = XmlUtf8(target), d = XmlUtf8(data);
    // The data would otherwise end the instruction early at its first "?>".
    for (size_t at = 0; (at = d.find("?>", at)) != std::string::npos;) d.replace(at, 2, "? >");
    if (xmlValidateName(X(t), 0) != 0) return nullptr;
    return xmlNewDocPI(doc_, X(t), d.empty() ? nullptr : X(d));
}

xmlNode* LXXML::CreateAttribute(std::u16string_view name, std::u16string_view value) {
    std::string n = XmlUtf8(name), v = XmlUtf8(value);
    // A value given to the attribute factory would be read for entity
    // references: the text node is made apart and hung under it.
    xmlAttrPtr attribute = xmlNewDocProp(doc_, X(n), nullptr);
    if (attribute == nullptr) return nullptr;
    xmlNode* text = xmlNewDocTextLen(doc_, X(v), int(v.size()));
    if (text == nullptr) {
        xmlFreeProp(attribute);
        return nullptr;
    }
    // The links xmlAddChild would set are made by hand: the text is both first and last child, and
    // points back to the attribute. Freeing the attribute then frees the text with it.
    attribute->children = attribute->last = text;
    text->parent = reinterpret_cast<xmlNode*>(attribute);
    return reinterpret_cast<xmlNode*>(attribute);
}

// Only recorded here and written by SaveTrapped. The encoding is what GetXmlDeclaration reports; a
// saved declaration names the encoding asked of the save.
void LXXML::SetXmlDeclaration(std::u16string_view version, std::u16string_view encoding,
                              std::u16string_view standalone) {
    hasDeclaration_ = true;
    version_ = version.empty() ? u"1.0" : std::u16string(version);
    encoding_ = encoding;
    standalone_ = standalone;
}

// Without a declaration the three outputs are left untouched.
bool LXXML::GetXmlDeclaration(std::u16string* version, std::u16string* encoding, std::u16string* standalone) const {
    if (!hasDeclaration_) return false;
    *version = version_;
    *encoding = encoding_;
    *standalone = standalone_;
    return true;
}

xmlNode* LXXML::DocumentType() const {
    return doc_ != nullptr && doc_->intSubset != nullptr ? reinterpret_cast<xmlNode*>(doc_->intSubset) : nullptr;
}

void LXXML::RemoveDocumentType() {
    xmlNode* node = DocumentType();
    if (node == nullptr) return;
    // Unlinked before it is freed, or the document's child list would still point at it. The
    // internal subset text goes too, as it is written only inside a document type.
    xmlUnlinkNode(node);
    xmlFreeDtd(reinterpret_cast<xmlDtdPtr>(node));
    doc_->intSubset = nullptr;
    internalSubset_.clear();
}

// The text is kept apart from the tree and SaveTrapped writes it just before the closing ">" of
// the DOCTYPE. Nothing adds the square brackets, so the caller's text carries them. Without a
// document type there is no place for it, hence false.
bool LXXML::SetInternalSubset(std::u16string_view text) {
    if (DocumentType() == nullptr) return false;
    internalSubset_ = XmlUtf8(text);
    return true;
}

void LXXML::AppendText(xmlNode* parent, std::u16string_view text) {
    if (parent == nullptr) return;
    xmlNode* node = CreateTextNode(text);
    // When the parent's last child is already text, xmlAddChild joins the two and frees the new
    // node, so node must not be used after this. It is freed here only when the adding failed.
    if (node != nullptr && xmlAddChild(parent, node) == nullptr) xmlFreeNode(node);
}

// Looks at direct children alone: text inside child elements and CDATA sections is passed over.
// When false, text is left unchanged.
bool LXXML::GetFirstText(const xmlNode* node, std::u16string* text) {
    if (node == nullptr) return false;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            *text = XmlWide(child->content);
            return true;
        }
    }
    return false;
}

// An attribute of that name already there gets the new value and is not doubled.
void LXXML::SetAttribute(xmlNode* element, std::u16string_view name, std::u16string_view value) {
    if (element == nullptr) return;
    std::string n = XmlUtf8(name), v = XmlUtf8(value);
    xmlSetProp(element, X(n), X(v));
}

bool LXXML::GetAttribute(const xmlNode* element, std::u16string_view name, std::u16string* value) {
    if (element == nullptr) return false;
    std::string n = XmlUtf8(name);
    if (element->type == XML_ELEMENT_NODE) {
        // The attribute's one text child read in place; anything else (and
        // a default of the document type) as libxml2 gives it.
        const xmlAttr* a = element->properties;
        for (; a != nullptr; a = a->next) {
            // Attributes in a namespace are skipped, as xmlGetNoNsProp below does.
            if (a->ns != nullptr || !xmlStrEqual(a->name, X(n))) continue;
            const xmlNode* t = a->children;
            // An attribute with no child (an empty value) or with several (text beside an entity
            // reference) leaves the loop with a still set. That skips the test for defaults, and
            // xmlGetNoNsProp puts the value together.
            if (t == nullptr || t->next != nullptr || (t->type != XML_TEXT_NODE && t->type != XML_CDATA_SECTION_NODE))
                break;
            if (t->content == nullptr) return false;
            AssignWide(t->content, value);
            return true;
        }
        if (a == nullptr) {
            // Not there: only a default of the document type could give it.
            const xmlDoc* doc = element->doc;
            // With no attribute declarations in either subset there can be no default, so the
            // answer is known without the library's lookup.
            if (doc == nullptr || doc->intSubset == nullptr ||
                (doc->intSubset->attributes == nullptr &&
                 (doc->extSubset == nullptr || doc->extSubset->attributes == nullptr)))
                return false;
        }
    }
    // Returns an allocated copy, which is why it is freed with xmlFree after conversion.
    xmlChar* v = xmlGetNoNsProp(element, X(n));
    if (v == nullptr) return false;
    *value = XmlWide(v);
    xmlFree(v);
    return true;
}

void LXXML::RemoveAttribute(xmlNode* element, std::u16string_view name) {
    if (element == nullptr) return;
    std::string n = XmlUtf8(name);
    xmlUnsetProp(element, X(n));
}

int32_t LXXML::LoadText(std::u16string_view text) {
    errorText_.clear();
    // A byte order mark goes first, because the declaration is recognised only at the very start
    // of the text.
    if (!text.empty() && text[0] == 0xFEFF) text.remove_prefix(1);
    hasDeclaration_ = false;
    version_.clear();
    encoding_.clear();
    standalone_.clear();
    // The blank after "<?xml" tells the declaration from an instruction whose target merely begins
    // that way, such as "<?xml-stylesheet".
    if (text.substr(0, 5) == u"<?xml" && text.size() > 5 && (text[5] == u' ' || text[5] == u'\t' || text[5] == u'\r' ||
                                                            text[5] == u'\n')) {
        size_t end = text.find(u"?>");
        std::u16string_view declaration = text.substr(0, end);
        hasDeclaration_ = true;
        version_ = DeclarationValue(declaration, u"version");
        encoding_ = DeclarationValue(declaration, u"encoding");
        standalone_ = DeclarationValue(declaration, u"standalone");
    }
    return Parse(text16::ToUtf8(text), true);
}

int32_t LXXML::LoadBytes(const char* bytes, size_t size) {
    errorText_.clear();
    hasDeclaration_ = false;
    version_.clear();
    encoding_.clear();
    standalone_.clear();
    // The parser takes the length as an int, so a larger size cannot be passed on.
    if (size > size_t(INT32_MAX)) {
        errorText_ = u"the document is too large";
        return xmlFail;
    }
    // The bytes are still encoded here, so libxml2 finds the encoding itself, from the byte order
    // mark or the declaration.
    int32_t rc = Parse(std::string(bytes, size), false);
    if (rc == xmlOk && doc_ != nullptr) {
        // The start is enough: three bytes of UTF-8 byte order mark and five of "<?xml" are all
        // that is looked at.
        std::string_view head(bytes, size < 64 ? size : 64);
        if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
        hasDeclaration_ = head.starts_with("<?xml");
        if (doc_->version != nullptr) version_ = XmlWide(doc_->version);
        if (doc_->encoding != nullptr) encoding_ = XmlWide(doc_->encoding);
        // libxml2 holds 1 for a declared yes; in the other cases the text stays empty.
        if (doc_->standalone == 1) standalone_ = u"yes";
    }
    return rc;
}

// Parses into a new tree and swaps it in only on success, so a failed load leaves the current tree
// and the node pointers into it as they were.
int32_t LXXML::Parse(const std::string& bytes, bool ignoreEncoding) {
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (parser == nullptr) return xmlFail;
    // Declared outside the parse call because it is needed twice: the parser is set up with its
    // address, and XmlGuardedResult reads it afterwards.
    XmlParseGuard guard;
    XmlGuardParser(parser, &guard);
    // The text is already characters: a declared encoding is not applied.
    int options = XmlGuardedOptions();
    if (ignoreEncoding) options |= XML_PARSE_IGNORE_ENC;
    xmlDocPtr loaded = xmlCtxtReadMemory(parser, bytes.data(), int(bytes.size()), nullptr,
                                         ignoreEncoding ? "UTF-8" : nullptr, options);
    // Asked before the parser is freed, since it is passed the parser to judge the result.
    const bool ok = XmlGuardedResult(parser, loaded != nullptr, guard, &errorText_);
    xmlFreeParserCtxt(parser);
    if (!ok) {
        // The parser may hand back a tree although the result is refused; it is freed here, as
        // nobody else knows of it.
        if (loaded != nullptr) xmlFreeDoc(loaded);
        return xmlFail;
    }
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    doc_ = loaded;
    // This text belonged to the document type of the tree just replaced.
    internalSubset_.clear();
    return xmlOk;
}

// The return value says whether the question could be answered, flag holds the answer. An empty
// name fails with flag 0.
int32_t LXXML::IsEncodingSupported(std::u16string_view encoding, int* flag) {
    if (flag != nullptr) *flag = 0;
    if (encoding.empty()) return xmlFail;
    // Under a double-byte ANSI code page only the Unicode forms are written.
    if (text16::ToAnsi(u"\u4E00").size() == 2) {
        // Compared exactly, case included: "utf-8" gives 0 here.
        if (flag != nullptr) *flag = encoding == u"UTF-8" || encoding == u"UTF-16LE" || encoding == u"UTF-16BE";
        return xmlOk;
    }
    std::string name = text16::ToUtf8(encoding);
    // Finding a converter is the test. It is closed again at once, since a handler found by name
    // may hold conversion resources.
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
    if (flag != nullptr) *flag = handler != nullptr;
    if (handler != nullptr) xmlCharEncCloseFunc(handler);
    return xmlOk;
}

// True only for an instruction with this object's target and an index inside markers_, so a caller
// may use the index without a further check.
bool LXXML::IsMarker(const xmlNode* node, size_t* index) const {
    if (node == nullptr || node->type != XML_PI_NODE || node->name == nullptr) return false;
    if (std::strcmp(reinterpret_cast<const char*>(node->name), markerTarget_.c_str()) != 0) return false;
    *index = node->content != nullptr ? std::strtoul(reinterpret_cast<const char*>(node->content), nullptr, 10) : 0;
    return *index < markers_.size();
}

namespace {

// The characters xmlNodeDump may escape: a bit for content, one for
// attribute values (and a third for bytes beyond ASCII).
constexpr unsigned char kEscText = 1, kEscAttr = 2, kEscHigh = 4;
// Looked up by byte value: '&' has the text and attribute bits (3), a double quote only the
// attribute bit (2). CR is escaped in both places because a parser turns a literal one into LF;
// literal LF and TAB in an attribute value would be read back as blanks.
constexpr auto kEscapes = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned char c : {'<', '>', '&', '\r'}) t[c] = kEscText | kEscAttr;
    for (unsigned char c : {'"', '\n', '\t'}) t[c] = kEscAttr;
    for (int c = 0x80; c < 0x100; ++c) t[c] = kEscHigh;
    return t;
}();

// The length of text's first stretch without a character of the kinds.
size_t PlainRun(std::string_view text, unsigned char kinds) {
    size_t i = 0;
    while (i < text.size() && (kEscapes[static_cast<unsigned char>(text[i])] & kinds) == 0) ++i;
    return i;
}

// Text as xmlNodeDump escapes it in content: < > & and CR.
void AppendEscapedText(std::string* out, std::string_view text) {
    // Most text has nothing to escape.
    const size_t plain = PlainRun(text, kEscText);
    if (plain == text.size()) {
        out->append(text);
        return;
    }
    const char* run = text.data();  // the characters written as they are
    const char* const end = run + text.size();
    // Starts at the first character to escape and copies whole stretches between escapes: "a<b&c"
    // goes out as "a", "&lt;", "b", "&amp;", "c". The end is tested inside the loop so that the
    // last stretch is written too.
    for (const char* c = run + plain;; ++c) {
        if (c == end) {
            out->append(run, size_t(c - run));
            return;
        }
        const char* with = nullptr;
        switch (*c) {
        case '<': with = "&lt;"; break;
        case '>': with = "&gt;"; break;
        case '&': with = "&amp;"; break;
        case '\r': with = "&#13;"; break;
        // This continues the for loop, not the switch: the character stays part of the current
        // stretch.
        default: continue;
        }
        out->append(run, size_t(c - run));
        out->append(with);
        run = c + 1;
    }
}

// An attribute value as xmlNodeDump escapes it: also the quote, LF and
// TAB. False for a value beyond ASCII, which libxml2 writes as character
// references or not depending on the document's encoding.
bool AppendEscapedAttribute(std::string* out, std::string_view text) {
    const size_t plain = PlainRun(text, kEscAttr | kEscHigh);
    if (plain == text.size()) {
        out->append(text);
        return true;
    }
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* c = run + plain;; ++c) {
        if (c == end) {
            out->append(run, size_t(c - run));
            return true;
        }
        const char* with = nullptr;
        switch (*c) {
        case '<': with = "&lt;"; break;
        case '>': with = "&gt;"; break;
        case '&': with = "&amp;"; break;
        case '"': with = "&quot;"; break;
        case '\n': with = "&#10;"; break;
        case '\r': with = "&#13;"; break;
        case '\t': with = "&#9;"; break;
        default:
            // What was appended before this point stays in out, so after false the text is
            // unfinished and must be dropped by the caller.
            if (static_cast<unsigned char>(*c) >= 0x80) return false;
            continue;
        }
        out->append(run, size_t(c - run));
        out->append(with);
        run = c + 1;
    }
}

// The text xmlNodeDump writes (unformatted) for a plain subtree: elements
// and attributes without namespaces, attribute values of text alone, and
// text. False for anything else (the caller then dumps it with libxml2).
// The start of an element's tag: its name and attributes, as DumpPlain.
bool DumpPlainTagStart(const xmlNode* node, std::string* out) {
    // Leaves the tag open, without its ">", so that the caller can end it as an empty element or
    // go on with content. Namespaces are refused because neither prefixes nor their declarations
    // are written here.
    if (node->type != XML_ELEMENT_NODE || node->ns != nullptr || node->nsDef != nullptr || node->name == nullptr)
        return false;
    out->push_back('<');
    out->append(reinterpret_cast<const char*>(node->name));
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        if (a->type != XML_ATTRIBUTE_NODE || a->ns != nullptr || a->name == nullptr) return false;
        out->push_back(' ');
        out->append(reinterpret_cast<const char*>(a->name));
        out->append("=\"");
        // A value may be split over several text nodes, which are written one after another; an
        // entity reference among them ends the attempt.
        for (const xmlNode* v = a->children; v != nullptr; v = v->next) {
            if (v->type != XML_TEXT_NODE) return false;
            if (v->content != nullptr && !AppendEscapedAttribute(out, reinterpret_cast<const char*>(v->content)))
                return false;
        }
        out->push_back('"');
    }
    return true;
}

bool DumpPlain(const xmlNode* node, std::string* out) {
    if (node->type == XML_TEXT_NODE) {
        // Compares pointers, not letters: libxml2 gives ordinary text nodes this shared name and
        // unescaped ones another.
        if (node->name != xmlStringText) return false;  // text written unescaped
        if (node->content != nullptr) AppendEscapedText(out, reinterpret_cast<const char*>(node->content));
        return true;
    }
    if (!DumpPlainTagStart(node, out)) return false;
    const char* name = reinterpret_cast<const char*>(node->name);
    if (node->children == nullptr) {
        // This libxml2 setting asks for "<a></a>" in place of "<a/>"; such output is left to the
        // library.
        if (xmlSaveNoEmptyTags != 0) return false;
        out->append("/>");
        return true;
    }
    out->push_back('>');
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        // Comments, CDATA sections and instructions fail here, as they are no elements. Markers
        // are instructions too, so a subtree holding spooled rows takes the longer way through
        // Spool, which expands them.
        if (!DumpPlain(c, out)) return false;
    }
    out->append("</");
    out->append(name);
    out->push_back('>');
    return true;
}

}  // namespace

bool LXXML::AppendToSpool(void* context, const char* bytes, size_t size) {
    auto* self = static_cast<LXXML*>(context);
    if (std::fwrite(bytes, 1, size, self->spool_) != size) {
        shFileNoteError(errno);  // the rows cannot be kept: why
        return false;
    }
    // Counted by hand: it is the offset at which the next range will begin.
    self->spoolSize_ += long(size);
    return true;
}

// Moves a linked node's text to the spool and leaves a marker in its place. On success the node is
// freed and its pointer is dead; on false it is still in the tree.
bool LXXML::Spool(xmlNode* node) {
    if (node == nullptr || node->parent == nullptr) return false;
    if (!OpenSpool()) return false;
    long start = spoolSize_;
    // One buffer for every row spooled: it keeps the room the rows needed.
    struct BufferFree {
        void operator()(xmlBufferPtr b) const { xmlBufferFree(b); }
    };
    static thread_local std::unique_ptr<xmlBuffer, BufferFree> buffer;
    if (buffer == nullptr) {
        buffer.reset(xmlBufferCreate());
        if (buffer == nullptr) return false;
        xmlBufferSetAllocationScheme(buffer.get(), XML_BUFFER_ALLOC_DOUBLEIT);
    }
    // The buffer outlives the call, so the text of the previous row is cleared first.
    xmlBufferEmpty(buffer.get());
    if (xmlNodeDump(buffer.get(), doc_, node, Depth(node), 0) < 0) return false;
    const char* text = reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
    // The dump may contain markers of rows spooled earlier inside this node. They are expanded on
    // the way, so a range holds finished text and a save need not search it again.
    if (!WriteExpanded(text, size_t(xmlBufferLength(buffer.get())), AppendToSpool, this, true)) return false;
    Range range{start, size_t(spoolSize_ - start)};
    size_t index = 0;
    // A node right after a marker joins it, so a long run of rows spooled in order costs one small
    // node in the tree.
    if (IsMarker(node->prev, &index)) {
        AddToMarker(index, range);
        xmlUnlinkNode(node);
        xmlFreeNode(node);
        return true;
    }
    // The index the new entry will get, so it is taken before the push_back below.
    std::string data = std::to_string(markers_.size());
    xmlNode* marker = xmlNewDocPI(doc_, X(markerTarget_), X(data));
    if (marker == nullptr) return false;
    markers_.push_back({range});
    // Replacing only unlinks the old node; it has to be freed separately.
    xmlReplaceNode(node, marker);
    xmlFreeNode(node);
    return true;
}

// A range that begins where the last one ends extends it: offset 0, size 100 followed by offset
// 100, size 50 becomes offset 0, size 150. If other text was spooled between them, a range of its
// own is added, and order is kept.
void LXXML::AddToMarker(size_t index, const Range& range) {
    std::vector<Range>& ranges = markers_[index];
    if (!ranges.empty() && ranges.back().offset + long(ranges.back().size) == range.offset) {
        ranges.back().size += range.size;
    } else {
        ranges.push_back(range);
    }
}

// Spools a node not yet in the tree as though it had been added last under parent. On success the
// node is freed. On false it still exists, either detached as before or hung under parent as an
// ordinary child; its parent pointer tells which.
bool LXXML::SpoolDetached(xmlNode* node, xmlNode* parent) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->parent != nullptr || node->doc != doc_ ||
        parent == nullptr || parent->doc != doc_)
        return false;
    // Kept between calls, so that its room is reused for the next row.
    static thread_local std::string text;
    text.clear();
    if (!DumpPlain(node, &text) || (spool_ == nullptr && !OpenSpool())) {
        // libxml2's own dump, from the place the node would have had.
        if (xmlAddChild(parent, node) == nullptr) return false;
        return Spool(node);
    }
    const long start = spoolSize_;
    if (!AppendToSpool(this, text.data(), text.size())) {
        // The row could not be written to the spool, so it stays in the document as a normal child
        // and its content is not lost.
        xmlAddChild(parent, node);
        return false;
    }
    const Range range{start, text.size()};
    size_t index = 0;
    if (IsMarker(parent->last, &index)) {
        AddToMarker(index, range);
    } else {
        std::string data = std::to_string(markers_.size());
        xmlNode* marker = xmlNewDocPI(doc_, X(markerTarget_), X(data));
        if (marker == nullptr) {
            xmlAddChild(parent, node);
            return false;
        }
        markers_.push_back({range});
        xmlAddChild(parent, marker);
    }
    xmlFreeNode(node);
    return true;
}

// Appends one element with at most one attribute. A null text gives "<a/>", an empty one
// "<a></a>". The names are copied as they stand and must be valid; only value and text are
// escaped.
bool LXXML::AppendPlainElement(std::string* out, std::string_view name, std::string_view attribute,
                               std::string_view value, const std::string_view* text) {
    if (attribute.empty() && text != nullptr && PlainRun(*text, kEscText) == text->size()) {
        // Nothing to escape: "<name>text</name>" in one piece.
        const size_t at = out->size();
        // The five extra characters are the brackets and the slash: name "row" with text "12"
        // takes 2 * 3 + 2 + 5 = 13, the length of "<row>12</row>". The pointer steps below fill
        // exactly this room.
        out->resize(at + 2 * name.size() + text->size() + 5);
        char* p = out->data() + at;
        *p++ = '<';
        p = std::copy(name.begin(), name.end(), p);
        *p++ = '>';
        p = std::copy(text->begin(), text->end(), p);
        *p++ = '<';
        *p++ = '/';
        p = std::copy(name.begin(), name.end(), p);
        *p = '>';
        return true;
    }
    out->push_back('<');
    out->append(name);
    if (!attribute.empty()) {
        out->push_back(' ');
        out->append(attribute);
        out->append("=\"");
        // On false out already holds the start of the tag; the caller has to cut it back to its
        // earlier length.
        if (!AppendEscapedAttribute(out, value)) return false;
        out->push_back('"');
    }
    if (text == nullptr) {
        if (xmlSaveNoEmptyTags != 0) return false;
        out->append("/>");
        return true;
    }
    out->push_back('>');
    AppendEscapedText(out, *text);
    out->append("</");
    out->append(name);
    out->push_back('>');
    return true;
}

// Takes a childless element and the finished XML of its content, already escaped as
// AppendPlainElement does, so that no nodes are needed for the children. On success the node is
// freed; on false it is still the caller's, detached.
bool LXXML::SpoolDetached(xmlNode* node, std::string_view childrenText, xmlNode* parent) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->parent != nullptr || node->children != nullptr ||
        node->doc != doc_ || parent == nullptr || parent->doc != doc_ || childrenText.empty())
        return false;
    static thread_local std::string text;
    text.clear();
    if (!DumpPlainTagStart(node, &text)) return false;
    text.push_back('>');
    text.append(childrenText);
    text.append("</");
    text.append(reinterpret_cast<const char*>(node->name));
    text.push_back('>');
    if (!SpoolText(text, parent)) return false;
    xmlFreeNode(node);
    return true;
}

// Adds finished XML text as the last content of parent without making nodes for it. It returns
// false for empty text too.
bool LXXML::SpoolText(std::string_view text, xmlNode* parent) {
    if (parent == nullptr || parent->doc != doc_ || text.empty() || (spool_ == nullptr && !OpenSpool())) return false;
    const long start = spoolSize_;
    size_t index = 0;
    const bool merged = IsMarker(parent->last, &index);
    xmlNode* marker = nullptr;
    // A needed marker is made before anything is written, so that a failure to make it leaves the
    // spool untouched. It is linked only after the write has succeeded.
    if (!merged) {
        std::string data = std::to_string(markers_.size());
        marker = xmlNewDocPI(doc_, X(markerTarget_), X(data));
        if (marker == nullptr) return false;
    }
    if (!AppendToSpool(this, text.data(), text.size())) {
        if (marker != nullptr) xmlFreeNode(marker);
        return false;
    }
    const Range range{start, text.size()};
    if (merged) {
        AddToMarker(index, range);
    } else {
        markers_.push_back({range});
        xmlAddChild(parent, marker);
    }
    return true;
}

bool LXXML::OpenSpool() {
    if (spool_ != nullptr) return true;
    // Only appended to; read back by position (WriteSpooled).
    if ((spool_ = std::tmpfile()) == nullptr) return false;
    // Rows are small, so they gather in a 64 KB buffer; WriteSpooled has to flush it before
    // reading.
    std::setvbuf(spool_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool LXXML::WriteSpooled(size_t marker, ByteSink sink, void* context) {
    // pread goes to the file itself and would miss bytes still in the stream's buffer.
    if (std::fflush(spool_) != 0) {
        shFileNoteError(errno);
        return false;
    }
    std::vector<char> chunk(1 << 16);
    for (const Range& range : markers_[marker]) {
        off_t at = range.offset;
        size_t left = range.size;
        while (left > 0) {
            // Reads at a given offset without moving the file position, so later appends still go
            // to the end. A short read is continued by the loop; 0 bytes before the range is
            // complete counts as failure.
            ssize_t n = pread(fileno(spool_), chunk.data(), std::min(left, chunk.size()), at);
            if (n <= 0) return false;
            if (!sink(context, chunk.data(), size_t(n))) return false;
            left -= size_t(n);
            at += n;
        }
    }
    return true;
}

// Copies text to the sink and replaces each marker in it by the spooled bytes. With intoSpool the
// sink is the spool file itself.
bool LXXML::WriteExpanded(const char* text, size_t size, ByteSink sink, void* context, bool intoSpool) {
    std::string_view rest(text, size);
    // The blank at the end is part of the match, so a longer target beginning with the same
    // characters is not taken for a marker.
    std::string opening = "<?" + markerTarget_ + " ";
    while (!markers_.empty()) {
        size_t at = rest.find(opening);
        if (at == std::string_view::npos) break;
        size_t close = rest.find("?>", at);
        if (close == std::string_view::npos) break;
        size_t index = std::strtoul(std::string(rest.substr(at + opening.size(), close - at - opening.size())).c_str(),
                                    nullptr, 10);
        if (at > 0 && !sink(context, rest.data(), at)) return false;
        if (index < markers_.size() && !intoSpool) {
            // Streamed in chunks from the file, so a save does not need the spooled rows in memory
            // at once.
            if (!WriteSpooled(index, sink, context)) return false;
        } else if (index < markers_.size()) {
            // The spool is read while it is appended to: the ranges go
            // through a buffer of their own.
            std::string copied;
            if (!WriteSpooled(index, [](void* c, const char* b, size_t n) {
                    static_cast<std::string*>(c)->append(b, n);
                    return true;
                }, &copied)) {
                return false;
            }
            if (!copied.empty() && !sink(context, copied.data(), copied.size())) return false;
        }
        // Goes on after the closing "?>", so the marker itself is not written, even when its index
        // is out of range.
        rest.remove_prefix(close + 2);
    }
    return rest.empty() || sink(context, rest.data(), rest.size());
}

// The trap stands for the whole save, and what it caught can turn a result that looked good into a
// failure.
int32_t LXXML::Save(std::u16string_view encoding, bool includeWhitespace, ByteSink sink, void* context) {
    if (doc_ == nullptr) return xmlFail;
    XmlErrorTrap trap;
    const int32_t status = SaveTrapped(encoding, includeWhitespace, sink, context);
    return trap.Failed() ? xmlFail : status;
}

int32_t LXXML::SaveTrapped(std::u16string_view encoding, bool includeWhitespace, ByteSink sink, void* context) {
    std::string name = EncodingName(encoding);
    xmlCharEncodingHandlerPtr handler = nullptr;
    std::u16string upper = text16::ToUpper(text16::FromUtf8(name));
    // For UTF-8 the handler stays null and the bytes pass unconverted; any other name needs a
    // converter or the save fails.
    if (upper != u"UTF-8" && upper != u"UTF8") {
        handler = xmlFindCharEncodingHandler(name.c_str());
        if (handler == nullptr) return xmlFail;
    }
    SinkWriter writer{sink, context};
    // UTF-16 files begin with their byte order mark.
    if (IsUtf16(name)) {
        // Without BE in the name the order is little endian, so plain UTF-16 begins with FF FE.
        bool big = upper.find(u"BE") != std::u16string::npos;
        const char bom[2] = {big ? '\xFE' : '\xFF', big ? '\xFF' : '\xFE'};
        // Given straight to the sink, before the output buffer exists, so the mark is not
        // converted like the text that follows.
        if (!sink(context, bom, 2)) {
            if (handler != nullptr) xmlCharEncCloseFunc(handler);
            return xmlFail;
        }
        if (upper == u"UTF-16") {
            // libxml2's plain UTF-16 writer adds a mark of its own.
            xmlCharEncCloseFunc(handler);
            handler = xmlFindCharEncodingHandler("UTF-16LE");
        }
    }
    // From here the output buffer owns the handler, and closing the buffer releases it.
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(SinkWrite, SinkClose, &writer, handler);
    if (out == nullptr) return xmlFail;
    // Feeds WriteExpanded's output to the encoder, so spooled bytes, which are UTF-8, are
    // converted along with the rest.
    auto write = [](void* c, const char* bytes, size_t size) {
        return xmlOutputBufferWrite(static_cast<xmlOutputBufferPtr>(c), int(size), bytes) >= 0;
    };
    bool ok = true;
    // Written for any encoding but UTF-8 even when the document has no declaration, because a
    // reader told nothing assumes UTF-8. It names the encoding asked for, not the one recorded.
    if (hasDeclaration_ || handler != nullptr) {
        std::string declaration = "<?xml version=\"" + XmlUtf8(version_.empty() ? u"1.0" : version_) +
                                  "\" encoding=\"" + name + "\"";
        if (!standalone_.empty()) declaration += " standalone=\"" + XmlUtf8(standalone_) + "\"";
        declaration += "?>\n";
        ok = write(out, declaration.data(), declaration.size());
    }
    // Walks everything at the top level, so comments and instructions beside the root keep their
    // place; each item ends with a line feed.
    for (xmlNode* node = doc_->children; ok && node != nullptr; node = node->next) {
        std::string text;
        if (node->type == XML_DTD_NODE) {
            auto* dtd = reinterpret_cast<xmlDtdPtr>(node);
            text = "<!DOCTYPE " + std::string(reinterpret_cast<const char*>(dtd->name));
            if (dtd->ExternalID != nullptr) {
                // PUBLIC requires a system identifier after it, so a missing one is written as an
                // empty literal.
                text += " PUBLIC " + Quoted(dtd->ExternalID) + " " + Quoted(dtd->SystemID ? dtd->SystemID : BAD_CAST "");
            } else if (dtd->SystemID != nullptr) {
                text += " SYSTEM " + Quoted(dtd->SystemID);
            }
            if (!internalSubset_.empty()) text += " " + internalSubset_;
            text += ">";
        } else {
            text = DumpNode(doc_, node, 0, includeWhitespace);
        }
        text += "\n";
        ok = WriteExpanded(text.data(), text.size(), write, out, false);
    }
    // Closing flushes what is left, so a late write error shows only here. It runs even after a
    // failure, as it also frees the buffer.
    int closed = xmlOutputBufferClose(out);
    return ok && closed >= 0 && !writer.failed ? xmlOk : xmlFail;
}

int32_t LXXML::SaveToText(bool includeWhitespace, std::u16string_view, std::u16string* out) {
    // The text is kept as characters: it is written in UTF-8 and read back.
    std::string bytes;
    int32_t status = Save(u"UTF-8", includeWhitespace, [](void* c, const char* b, size_t n) {
        static_cast<std::string*>(c)->append(b, n);
        return true;
    }, &bytes);
    if (status < 0) return status;
    *out = text16::FromUtf8(bytes);
    return xmlOk;
}

int32_t LXXML::SaveToFile(std::u16string_view path, std::u16string_view encoding, bool includeWhitespace) {
    shFile* file = shFileOpenWrite(path);
    if (file == nullptr) return xmlFail;
    int32_t status = Save(encoding, includeWhitespace, [](void* c, const char* b, size_t n) {
        return shFileWrite(static_cast<shFile*>(c), b, n) == n;
    }, file);
    if (status != xmlOk) {
        // On failure the file is discarded, not closed, so that a half-written document is not
        // kept.
        shFileDiscard(file);
        return status;
    }
    return shFileClose(file) ? xmlOk : xmlFail;
}

// Saves the handler in force and installs its own. Traps nest like a stack, so they must end in
// the reverse order of their start.
XmlErrorTrap::XmlErrorTrap() : savedContext_(xmlStructuredErrorContext), savedHandler_(xmlStructuredError) {
    xmlSetStructuredErrorFunc(this, Collect);
}

XmlErrorTrap::~XmlErrorTrap() {
    xmlSetStructuredErrorFunc(savedContext_, savedHandler_);
    // An enclosing trap hears of what this one caught.
    if (savedHandler_ == Collect && !errors_.empty()) {
        auto* outer = static_cast<XmlErrorTrap*>(savedContext_);
        if (!outer->errors_.empty()) outer->errors_ += u"\n";
        outer->errors_ += errors_;
    }
}

void XmlErrorTrap::Collect(void* context, xmlErrorPtr error) {
    auto* trap = static_cast<XmlErrorTrap*>(context);
    // Warnings are ignored; only errors and fatal errors are collected.
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    std::string message = error->message != nullptr ? error->message : "error";
    // libxml2 ends its messages with a line feed. It is cut off because the messages are joined
    // with line feeds here.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (!trap->errors_.empty()) trap->errors_ += u"\n";
    trap->errors_ += text16::FromUtf8(message);
}

// Swaps the extension after the last dot: "report.xml" gives "report.xsd" for kind 1 and
// "report.dtd" for kind 2, and for other kinds the bare "report". The limit of 260 applies before
// the extension is added.
std::u16string MakeSchemaFileName(std::u16string_view name, int kind) {
    size_t dot = name.rfind(u'.');
    std::u16string base(dot == std::u16string_view::npos ? name : name.substr(0, dot));
    if (base.size() > 260) base.resize(260);
    if (kind == 1) base += u".xsd";
    if (kind == 2) base += u".dtd";
    return base;
}

bool IsValidXmlName(std::u16string_view name) {
    if (name.empty()) return false;
    std::string n = XmlUtf8(name);
    // libxml2 returns 0 for a valid name; the second argument 0 means that blanks around it are
    // not accepted.
    return xmlValidateName(X(n), 0) == 0;
}

bool IsBandAttribute(std::u16string_view name, std::u16string_view value) {
    return name == u"__qvband" && (value == u"detail" || value == u"group");
}

// "x" and "row" give "x:row"; without a prefix the colon is left out too.
std::u16string QualifiedName(std::u16string_view prefix, std::u16string_view local) {
    if (prefix.empty()) return std::u16string(local);
    return std::u16string(prefix) + u":" + std::u16string(local);
}

// A save under this name begins with FF FE and always carries a declaration, since it goes through
// a converter.
const char16_t* GetDefaultXmlEncoding() { return u"UTF-16LE"; }
