// LXXML: the engine's one adapter over an XML document (libxml2), used by
// the XML export writers and template parsers, and the small free helpers
// they share (schema file names, element-name test, band marker, qualified
// names, encodings, text that XML can carry).
//
// Every document read from outside is parsed without network access,
// without loading external DTDs or entities and without substituting
// entities; a document that declares an entity is refused before any
// expansion. Rows written in bulk can be spooled out of the tree (Spool) so
// that saving a large export keeps memory flat: the saved text is the same
// as if the nodes had stayed in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

// COM-style statuses of the adapter.
constexpr int32_t xmlOk = 0;
constexpr int32_t xmlFail = int32_t(0x80004005);  // E_FAIL

// Node types the writers meet (the XML node type codes).
enum : int { xmlNodeElement = 1, xmlNodeAttribute = 2, xmlNodeText = 3, xmlNodeCData = 4, xmlNodePI = 7,
             xmlNodeComment = 8, xmlNodeDocType = 10, xmlNodeDeclaration = 13 };

// UTF-8 for libxml2 of a wide text; characters XML 1.0 cannot carry
// (controls other than TAB, LF and CR, lone surrogates, U+FFFE and U+FFFF)
// become U+FFFD.
std::string XmlUtf8(std::u16string_view text);
std::u16string XmlWide(const unsigned char* utf8);

class LXXML {
public:
    LXXML();
    ~LXXML();
    LXXML(const LXXML&) = delete;
    LXXML& operator=(const LXXML&) = delete;

    // Replaces the content by a document whose root element is root and
    // whose document type node carries the name and identifiers (none when
    // typeName is empty). The root is handed out in *rootOut.
    int32_t CreateDocument(std::u16string_view prefix, std::u16string_view root, std::u16string_view typeName,
                           std::u16string_view publicId, std::u16string_view systemId, xmlNode** rootOut);
    // New nodes, not yet in the tree (null on failure).
    xmlNode* CreateElement(std::u16string_view name);
    xmlNode* CreateTextNode(std::u16string_view text);
    xmlNode* CreateCDATASection(std::u16string_view text);
    xmlNode* CreateComment(std::u16string_view text);
    xmlNode* CreateProcessingInstruction(std::u16string_view target, std::u16string_view data);
    // An attribute node holding the value as it stands (nothing in it is
    // read as an entity or character reference), not yet on an element.
    xmlNode* CreateAttribute(std::u16string_view name, std::u16string_view value);
    // The XML declaration: libxml2 keeps it as fields of the document, so
    // the adapter keeps it and writes it first when saving.
    void SetXmlDeclaration(std::u16string_view version, std::u16string_view encoding,
                           std::u16string_view standalone);
    bool HasXmlDeclaration() const { return hasDeclaration_; }
    // The declaration of a loaded document; false when it had none.
    bool GetXmlDeclaration(std::u16string* version, std::u16string* encoding, std::u16string* standalone) const;
    // The document type node, or null.
    xmlNode* DocumentType() const;
    void RemoveDocumentType();
    // Sets the internal subset of the document type node to text (given with
    // its brackets); false when the document has no document type node or
    // the subset does not parse.
    bool SetInternalSubset(std::u16string_view text);

    void AppendText(xmlNode* parent, std::u16string_view text);
    // The value of the first text child; false when there is none.
    static bool GetFirstText(const xmlNode* node, std::u16string* text);
    static void SetAttribute(xmlNode* element, std::u16string_view name, std::u16string_view value);
    static bool GetAttribute(const xmlNode* element, std::u16string_view name, std::u16string* value);
    static void RemoveAttribute(xmlNode* element, std::u16string_view name);

    // Parses text as a whole document (hardened, see above). xmlFail when it
    // does not parse; the reasons are then in GetErrorText.
    int32_t LoadText(std::u16string_view text);
    // Parses bytes as a whole document in the encoding they declare or
    // begin with (hardened the same way).
    int32_t LoadBytes(const char* bytes, size_t size);
    std::u16string GetErrorText() const { return errorText_; }

    // The serialised document in an encoding (empty: UTF-8), indented when
    // includeWhitespace. SaveToText gives the text itself.
    int32_t SaveToText(bool includeWhitespace, std::u16string_view encoding, std::u16string* out);
    // The file is replaced only once the whole document is written.
    int32_t SaveToFile(std::u16string_view path, std::u16string_view encoding, bool includeWhitespace);
    // Writes the document through a byte sink; xmlFail when the encoding is
    // unknown, the sink fails or libxml2 reports an error.
    using ByteSink = bool (*)(void* context, const char* bytes, size_t size);
    int32_t Save(std::u16string_view encoding, bool includeWhitespace, ByteSink sink, void* context);

    // 1 in *flag when the document can be written in the encoding.
    static int32_t IsEncodingSupported(std::u16string_view encoding, int* flag);

    // Serialises node out of the tree into the spool and puts a marker in
    // its place (merged with the marker just before it); saving writes the
    // spooled text at the marker. False when the spool cannot be written.
    bool Spool(xmlNode* node);
    // The same for an element made for the document but never put in it:
    // its text goes to the spool as if it had been appended to parent and
    // spooled (written directly where it is plain, else by libxml2), and
    // the node is freed. False when the spool cannot be written (the node
    // then stands as parent's last child) or for another kind of node
    // (left as it is).
    bool SpoolDetached(xmlNode* node, xmlNode* parent);
    // The same for an element without children whose children are given as
    // the text they dump to (written by AppendPlainElement). False, with
    // nothing done, when the element's own tag is not plain or the spool
    // cannot be written: the caller then makes the children.
    bool SpoolDetached(xmlNode* node, std::string_view childrenText, xmlNode* parent);
    // Appends the text xmlNodeDump writes for an element of that name with
    // at most one attribute (an empty name: none) and, unless text is null,
    // one text child. False when libxml2 would write it otherwise (a value
    // beyond ASCII); out may then hold part of it.
    static bool AppendPlainElement(std::string* out, std::string_view name, std::string_view attribute,
                                   std::string_view value, const std::string_view* text);
    // Text that nodes dump to (as xmlNodeDump writes them), spooled as if
    // they had been appended to parent and spooled. False, with nothing
    // done, when the spool cannot be written.
    bool SpoolText(std::string_view text, xmlNode* parent);
    // True for the marker that stands for spooled nodes.
    bool IsSpoolMarker(const xmlNode* node) const {
        size_t index = 0;
        return IsMarker(node, &index);
    }

    xmlDoc* Doc() const { return doc_; }
    xmlNode* Root() const;

private:
    int32_t Parse(const std::string& bytes, bool ignoreEncoding);
    int32_t SaveTrapped(std::u16string_view encoding, bool includeWhitespace, ByteSink sink, void* context);
    struct Range {
        long offset;
        size_t size;
    };
    bool OpenSpool();
    bool WriteSpooled(size_t marker, ByteSink sink, void* context);
    // Writes UTF-8 text with its markers expanded.
    // intoSpool: the sink appends to the spool itself.
    bool WriteExpanded(const char* text, size_t size, ByteSink sink, void* context, bool intoSpool);
    bool IsMarker(const xmlNode* node, size_t* index) const;
    // Adds a stretch of the spool to a marker's text, joined to its last
    // stretch when the two meet.
    void AddToMarker(size_t index, const Range& range);
    static bool AppendToSpool(void* context, const char* bytes, size_t size);

    xmlDoc* doc_ = nullptr;
    bool hasDeclaration_ = false;
    std::u16string version_, encoding_, standalone_;
    std::u16string errorText_;
    std::string internalSubset_;  // written as it stands, brackets included
    FILE* spool_ = nullptr;
    long spoolSize_ = 0;
    std::string markerTarget_;
    std::vector<std::vector<Range>> markers_;
};

// Catches what libxml2 reports while it lives (instead of letting it go to
// standard error): a writer's error fails the export it happened in.
class XmlErrorTrap {
public:
    XmlErrorTrap();
    ~XmlErrorTrap();
    XmlErrorTrap(const XmlErrorTrap&) = delete;
    XmlErrorTrap& operator=(const XmlErrorTrap&) = delete;
    bool Failed() const { return !errors_.empty(); }
    // The errors reported, one a line.
    const std::u16string& Errors() const { return errors_; }

private:
    static void Collect(void* context, struct _xmlError* error);
    void* savedContext_;
    void (*savedHandler_)(void*, struct _xmlError*);
    std::u16string errors_;
};

// The schema file name of a file: the name up to its last "." (at most 260
// characters) and ".xsd" (kind 1) or ".dtd" (kind 2).
std::u16string MakeSchemaFileName(std::u16string_view name, int kind);
// True when the name can be a document's root element name.
bool IsValidXmlName(std::u16string_view name);
// The band marker: "__qvband" with "detail" or "group".
bool IsBandAttribute(std::u16string_view name, std::u16string_view value);
// prefix ":" local, or local alone without a prefix.
std::u16string QualifiedName(std::u16string_view prefix, std::u16string_view local);
// "UTF-16LE", the encoding of band-export declarations.
const char16_t* GetDefaultXmlEncoding();
