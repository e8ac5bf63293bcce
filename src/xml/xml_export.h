// XML export of a report's rows: the settings of one export run
// (XmlExportContext), the band template made from a report's bands, groups
// and columns when it has no template of its own, the template parsers
// (plain, and nested by the report's groups) and the data renderer with its
// render pass. Rows are written into the output document one at a time and
// spooled out of it, so the memory an export takes does not grow with the
// rows; the saved text is the whole document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/retrieve_columns.h"
#include "xml/xml_items.h"

struct LXInstance;
class LXXML;
class CLX_ExportDataXMLTemplateList;
class CLX_ExportDataXMLTemplate;

// The report's XML export settings, and the template in use (the first
// whose name equals the useTemplate name); null when there are none.
CLX_ExportDataXMLTemplateList* FindXmlExportSettings(LXInstance* instance);
CLX_ExportDataXMLTemplate* FindXmlExportTemplate(LXInstance* instance);
// The report object named by the text (blanks around it trimmed, any
// case), or null.
GobDefinition* FindControlByName(LXInstance* instance, std::u16string_view name);
// The control whose value a text stands for: the control it names, or,
// for a compute whose expression names a control, that control.
GobDefinition* FindValueControl(LXInstance* instance, std::u16string_view text);
// Whether the value may be null by the retrieve's description: the
// described column of the control's table column (a column or table blob
// object), else the one the text names.
bool DescribedAcceptsNull(const std::vector<RetrieveColumn>& columns, GobDefinition* control, std::u16string_view text);
// The text after the first "~t" when there is one.
bool SplitExpressionText(std::u16string_view text, std::u16string* expression);

struct XmlExportContext {
    explicit XmlExportContext(LXInstance* instance);
    ~XmlExportContext();

    LXInstance* instance;
    std::unique_ptr<LXXML> document;
    std::u16string version = u"1.0";
    std::u16string encoding;
    std::u16string templateText;
    std::u16string schemaLocation;
    std::u16string rootName = u"table";
    std::u16string namespaceUri;
    std::u16string namespacePrefix;
    std::u16string dtdText;
    std::u16string bandRootName;
    int metadataType = 0;  // 0 none, 1 XML Schema, 2 DTD
    int saveMetadata = 0;  // 0 inside the document, 1 a file of its own
    int headGroups = 1;
    int includeWhitespace = 0;
    // A nested report's export: written whole, into a document that is
    // copied into its parent's, so nothing is spooled.
    bool nested = false;
    // A nested report's values follow the enclosing report's export (its
    // own metadata type is 0).
    bool schemaValues = false;
    // Values are written in the XML Schema forms (date-times with "T",
    // nulls of columns that accept them as xsi:nil), so that the document
    // agrees with the schema written for it, unless the report describes
    // its export with a DTD.
    bool IsoValues() const { return nested ? schemaValues : metadataType != 2; }
    // The reasons a template did not parse.
    std::u16string errorText;

    // The retrieve's described columns, asked of the database once (none
    // when values are not written in the XML Schema forms, and none for a
    // nested report).
    const std::vector<RetrieveColumn>& DescribedColumns();
    // Whether the value a template text stands for may be null (values in
    // the XML Schema forms only).
    bool TextAcceptsNull(std::u16string_view text);

private:
    bool described_ = false;
    std::vector<RetrieveColumn> describedColumns_;
};

// True when every value the template in use writes is a control's or
// its own text (no "~t" expression, no text that compiles to one), so that
// each row reads only itself. The band template when none is in use.
bool XmlTemplateReadsRowAtHand(XmlExportContext& context);

// The band template: R stands for the band root name.
std::u16string RenderBandRows(XmlExportContext& context, std::u16string_view bandRootName);

class LXXMLLXTemplateParser {
public:
    explicit LXXMLLXTemplateParser(XmlExportContext& context);
    virtual ~LXXMLLXTemplateParser();
    // Builds the output document in the context and writes the rows into
    // it: 0, or a negative status (xmlFail for a template encoding that
    // cannot be written or a node the document refused).
    virtual int32_t Parse(LXXML& templateDocument);
    // Writes one more row where Parse wrote the rows (for rows handed over
    // as they are fetched, after Parse wrote the first): false when the
    // document refused it.
    bool WriteRow(int32_t row);

protected:
    virtual bool EncodingWritable(std::u16string_view encoding) const;
    virtual void WalkContent(xmlNode* templateParent, xmlNode* outputParent);
    bool CreateOutputDocument(xmlNode* templateRoot);
    // The item of a template node; marked elements become group levels
    // when groups is set.
    std::unique_ptr<LXXMLItem> BuildItem(xmlNode* node, bool groups);
    void BuildAttributeItems(LXXMLElementItem& item, xmlNode* element);
    // Copies an element's attributes to its output copy, values that name a
    // control or hold "~t" written for the first row; with markers, true
    // when it carries the band marker (*detail for "detail"), which is not
    // copied.
    bool CopyAttributes(xmlNode* templateElement, xmlNode* output, bool markers, bool* detail);
    // Writes a non-element template node into the output parent; the item
    // made for it is handed back when asked for.
    bool WriteLeaf(xmlNode* node, xmlNode* outputParent, std::unique_ptr<LXXMLItem>* item);
    void WriteRows(xmlNode* outputParent);
    void SpoolAfter(xmlNode* parent, xmlNode* before);
    // Spools a completed node out of the document (not for a nested
    // report's export, which is copied whole).
    bool SpoolNode(xmlNode* node);
    bool UsesPrefix() const;

    XmlExportContext& context_;
    LXInstance* instance_;
    LXXMLElementItem root_;
    XmlWriteRun run_;
    std::u16string version_, encoding_, standalone_, typeName_, publicId_, systemId_;
    xmlNode* outputRoot_ = nullptr;
    xmlNode* rowsParent_ = nullptr;  // where the rows went (null: the template has none)
    bool failed_ = false;
    int levels_ = 0;
};

class LXXMLLXGroupTemplateParser final : public LXXMLLXTemplateParser {
public:
    explicit LXXMLLXGroupTemplateParser(XmlExportContext& context) : LXXMLLXTemplateParser(context) {}

protected:
    bool EncodingWritable(std::u16string_view encoding) const override;
    void WalkContent(xmlNode* templateParent, xmlNode* outputParent) override;

private:
    // Copies the template down to its first marked element, recording the
    // path's items; that element and its siblings become the repeating items.
    void WalkGroupContent(xmlNode* templateParent, xmlNode* outputParent, LXXMLElementItem& groupParent);
    void GenerateGroups();
    // Writes a copy of the group path for the row; *container gets the copy
    // of the element flagged as the group's content.
    bool WriteGroupPath(LXXMLItem& item, xmlNode* parent, int32_t row, xmlNode** container);
    // Ends the copy of the path whose group's rows are in: what follows the
    // path in each of its elements, with the group's last row.
    void CloseGroupPath(int32_t lastRow);

    struct OpenElement {
        LXXMLElementItem* item;
        xmlNode* node;
    };
    LXXMLElementItem groupRoot_{u""};
    std::vector<OpenElement> openPath_;  // the open copy's elements that close with content, innermost first
    xmlNode* rowTarget_ = nullptr;       // the walk's copy of the marked element's parent
    bool marked_ = false;                // the first marked element was met
};

// The data renderer: Render writes the document, SaveToFile and SaveToText
// put it out (nothing, and 0, when no document was made).
class LXXMLRenderer {
public:
    explicit LXXMLRenderer(std::unique_ptr<XmlExportContext> context);
    ~LXXMLRenderer();
    int32_t Render();
    int32_t RenderTemplate();
    // The document made as the rows are fetched (a report without groups):
    // BeginRows once the first row is in (the document up to and with it,
    // as Render makes it), WriteRow for each later row, EndRows once all
    // came. Statuses as Render's.
    int32_t BeginRows();
    int32_t WriteRow(int32_t row);
    int32_t EndRows();
    int32_t SaveToFile(std::u16string_view path, std::u16string_view encoding);
    int32_t SaveToText(std::u16string* out);
    XmlExportContext& Context() { return *context_; }

private:
    void ApplyInternalSubset();
    // The template parsed and the document built from it (rows and all).
    int32_t ParseTemplate();
    // What is written once the rows are in: the metadata inside the document.
    int32_t FinishDocument();
    std::unique_ptr<XmlExportContext> context_;
    std::unique_ptr<LXXML> template_;
    std::unique_ptr<LXXMLLXTemplateParser> parser_;
};

// Runs a renderer with the report's evaluation row at the first row and
// restores it afterwards.
int32_t RunXmlRenderPass(LXXMLRenderer& renderer, LXInstance* instance);
