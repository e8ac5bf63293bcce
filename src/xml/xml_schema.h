// The metadata writers of XML export: an XML Schema (2001) built as elements
// of the export's document, or the text of a DTD, both derived from the
// shape of the export template alone (its element tree, attributes, the band
// marker and the controls its texts name). The schema template parser and
// the XML Schema and DTD renderers that run them over a template.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

typedef struct _xmlNode xmlNode;
class LXXML;
struct GobDefinition;
struct LXInstance;
struct XmlExportContext;

class LXXMLSchema {
public:
    explicit LXXMLSchema(XmlExportContext& context);
    // A nested report's writer: it writes into the enclosing writer's
    // document and shares its record of declared names, so that a name the
    // enclosing report declared is not declared again.
    LXXMLSchema(XmlExportContext& context, LXXMLSchema& enclosing);
    virtual ~LXXMLSchema();
    LXXMLSchema(const LXXMLSchema&) = delete;
    LXXMLSchema& operator=(const LXXMLSchema&) = delete;

    // inside: 0 metadata inside the data document, 1 a document of its own.
    virtual int32_t BeginSchema(int inside, xmlNode** schema) = 0;
    virtual int32_t GenerateFromTemplate(LXXML& templateDocument, xmlNode* schema, int inside, std::u16string* text) = 0;
    virtual int32_t EndSchema(int inside) = 0;
    virtual int32_t MarkSchemaLocation(xmlNode* root, std::u16string_view location) = 0;

    // One simple element (text content only) of the template.
    struct SimpleElement {
        GobDefinition* control;
        std::u16string name;
        std::u16string text;
        std::vector<std::u16string> attributes;  // without the band marker
    };
    const std::vector<SimpleElement>& SimpleElements() const { return simple_; }

    // How the element children of a template element occur in the document
    // the template makes: an element, or a sequence of them; once, optional
    // or repeated. Worked out from the template as the export's parser
    // reads it (plain, or nested by the report's groups).
    struct Particle {
        const xmlNode* element = nullptr;  // else a sequence
        std::vector<Particle> sequence;
        bool optional = false;
        bool repeats = false;
    };
    static bool HasBandMarker(const xmlNode* element);
    static int CountNonBandAttributes(const xmlNode* element);

protected:
    void CollectSimpleElement(xmlNode* element);
    // The walk of an element's children: element count, whether a text
    // child exists.
    struct ChildWalk {
        int elements = 0;
        bool text = false;
    };
    static ChildWalk WalkChildren(const xmlNode* element);
    std::vector<Particle> ContentOf(const xmlNode* element);
    // The report object a text child of an element without element
    // children names, when it is a nested report; else null.
    GobDefinition* NestedReportOf(const xmlNode* element) const;
    // True the first time a name (of an element or a type) is declared in
    // the schema or DTD this writer writes into.
    bool FirstDeclaration(const std::u16string& key) { return declared_->insert(key).second; }

    XmlExportContext& context_;
    LXInstance* instance_;
    LXXML* document_;
    std::vector<SimpleElement> simple_;

private:
    void ReadTemplate(const xmlNode* root);
    void WalkPlain(const xmlNode* element);
    void WalkGroups(const xmlNode* element, bool root, bool* marked);
    void MarkGroupItems(const xmlNode* element);

    const xmlNode* readRoot_ = nullptr;
    std::map<const xmlNode*, std::vector<Particle>> content_;
    std::set<std::u16string> ownDeclared_;
    std::set<std::u16string>* declared_ = &ownDeclared_;
};

// A nested report's export made ready for its writer: the child instance
// activated at the enclosing report's first row, its export context and
// its template (xml_schema.cpp).
struct NestedSchemaRun;

class LXXMLSchema2001 final : public LXXMLSchema {
public:
    explicit LXXMLSchema2001(XmlExportContext& context) : LXXMLSchema(context) {}
    LXXMLSchema2001(XmlExportContext& context, LXXMLSchema& enclosing) : LXXMLSchema(context, enclosing) {}

    int32_t BeginSchema(int inside, xmlNode** schema) override;
    int32_t GenerateFromTemplate(LXXML& templateDocument, xmlNode* schema, int inside, std::u16string* text) override;
    int32_t EndSchema(int inside) override;
    int32_t MarkSchemaLocation(xmlNode* root, std::u16string_view location) override;
    void SetNamespace(std::u16string prefix, std::u16string uri) {
        prefix_ = std::move(prefix);
        uri_ = std::move(uri);
    }

    // The XML Schema type of a simple element ("xs:string" when no rule
    // gives one).
    std::u16string TypeOf(const SimpleElement& element) const;

private:
    void DeclareContent(xmlNode* element, xmlNode* parent);
    // A nested report's element: a complex element holding the child's
    // root, whose declarations join the schema. False when there is no
    // child to declare.
    bool DeclareNestedReport(xmlNode* element, xmlNode* parent);
    void DeclareAttributes(xmlNode* element, xmlNode* complexType);
    // occurrence: 0 once, 1 optional, 2 optional and repeated, 3 repeated.
    void DeclareChildElement(xmlNode* child, xmlNode* parent, std::u16string_view name, int occurrence);
    void DeclareParticles(const std::vector<Particle>& particles, xmlNode* sequence);
    void DeclareSimpleContentType(xmlNode* schema, std::u16string_view typeName, std::u16string_view base,
                                  const SimpleElement& element);
    void DeclareAttributeOnlyType(xmlNode* element, xmlNode* declaration);
    xmlNode* Append(xmlNode* parent, const char16_t* name);

    std::u16string prefix_, uri_;
};

class LXXMLDTD final : public LXXMLSchema {
public:
    explicit LXXMLDTD(XmlExportContext& context) : LXXMLSchema(context) {}
    LXXMLDTD(XmlExportContext& context, LXXMLSchema& enclosing) : LXXMLSchema(context, enclosing) {}

    int32_t BeginSchema(int, xmlNode**) override;
    int32_t GenerateFromTemplate(LXXML& templateDocument, xmlNode* ignored, int inside, std::u16string* text) override;
    int32_t EndSchema(int) override;
    int32_t MarkSchemaLocation(xmlNode*, std::u16string_view) override;

private:
    struct Element {
        std::u16string name;
        std::u16string content;  // the content model, parentheses included
        std::vector<std::u16string> attributes;  // CDATA #REQUIRED
        std::u16string nestedText;  // a nested report's declarations, written as they stand
    };
    void DeclareContent(xmlNode* element);
    bool DeclareNestedReport(xmlNode* element);
    static void WriteAttributes(std::u16string* out, const std::u16string& name,
                                const std::vector<std::u16string>& attributes);
    // "(a, b*, (c, d)*)" of the particles.
    static std::u16string ContentModel(const std::vector<Particle>& particles);

    std::vector<Element> elements_;  // the head first
};

// Makes the writer the context's metadata type asks for (null for none),
// with the context's namespace for an XML Schema.
std::unique_ptr<LXXMLSchema> MakeSchemaWriter(XmlExportContext& context);
// Runs a writer over the template into the output document: begin,
// generate, end; a DTD's text becomes the context's DTD text. inside as for
// BeginSchema. xmlOk or xmlFail.
int32_t WriteXmlMetadata(XmlExportContext& context, LXXML& templateDocument, int inside);

// The schema and DTD renderers: the context's metadata type (1 or 2) says
// which document is made; the band template is used when the context has
// no template text.
class LXXMLSchemaRenderer {
public:
    explicit LXXMLSchemaRenderer(std::unique_ptr<XmlExportContext> context);
    ~LXXMLSchemaRenderer();
    int32_t Render();
    // The XML Schema document, or the DTD behind an XML declaration of the
    // given encoding ("UTF-16LE" when none).
    int32_t SaveToFile(std::u16string_view path, std::u16string_view encoding);
    int32_t SaveToText(std::u16string* out);
    XmlExportContext& Context() { return *context_; }

private:
    std::u16string DtdFileText(std::u16string_view encoding) const;
    std::unique_ptr<XmlExportContext> context_;
};

// Describe's texts: the XML Schema (1), the DTD (2) or the XSL-FO (3) of
// the report; false when it cannot be made.
bool GenerateExportText(LXInstance* instance, int kind, std::u16string* out);
// Runs a schema renderer with the report's evaluation row at the first row.
int32_t RunXmlSchemaPass(LXXMLSchemaRenderer& renderer, LXInstance* instance);
// The XML Schema (kind 1) or DTD (kind 2) of the report's XML export as
// text. False when it cannot be made.
bool GenerateXMLSchemaText(LXInstance* instance, int kind, std::u16string* out);
// The band root name a file gives: its name without folder, cut at the first
// ".", blanks made "_"; empty when that is no valid element name.
std::u16string RootNameOfFile(const std::u16string& fileName);
// The XML Schema (kind 1) or DTD (kind 2) of the report's XML export written
// to a file in the encoding of the template in use (a DTD: UTF-16LE without
// one), its band root named after the file as the XML export names it. 1
// written, -1 not.
int32_t SaveXmlSchemaFile(LXInstance* instance, int kind, const std::u16string& path);
