/*
 * Turns the rows of a report instance into an XML document shaped by a template. XmlExportContext
 * gathers the settings, the template text and the output document, and the renderer and parsers
 * share and fill it as they go. The renderer loads the chosen template, or one built from the
 * report's groups and columns, and picks the plain or the group parser. The parser copies the
 * static part straight to the output, turns the repeating part into items and writes those for the
 * rows, spooling finished nodes. Metadata inside the document follows the rows, and the internal
 * subset is set just before saving.
 */
#include "xml/xml_export.h"

#include <libxml/tree.h>

#include <algorithm>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "definition/export_settings.h"
#include "definition/group.h"
#include "definition/report_walk.h"
#include "definition/template_lists.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "objects/blob_objects.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/report_gob.h"
#include "platform/shr/text16.h"
#include "xml/xml_document.h"
#include "xml/xml_schema.h"

namespace {

// Bound to the prefix xsi on the output; without it the xsi:nil attributes written for null values
// would use an undeclared prefix.
constexpr const char16_t* kInstanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";

// Strips spaces and nothing else: tabs and line breaks stay. Text made up of spaces gives an empty
// string.
std::u16string Trimmed(std::u16string_view text) {
    size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    size_t last = text.find_last_not_of(u' ');
    return std::u16string(text.substr(first, last - first + 1));
}

std::u16string NodeName(const xmlNode* node) { return XmlWide(node->name); }
std::u16string NodeText(const xmlNode* node) { return XmlWide(node->content); }

// A missing template and a missing text both read as an empty string. *present tells a text that
// exists but is empty from one that is not there, which matters for the internal subset.
std::u16string TemplateText(CLX_ExportDataXMLTemplate* t, XMLTemplateText which, bool* present = nullptr) {
    shComString* text = t != nullptr ? t->GetText(which) : nullptr;
    if (present != nullptr) *present = text != nullptr;
    return text != nullptr ? std::u16string(text->Text()) : std::u16string();
}

struct NameQuery {
    std::u16string lower;
};

// The compare is exact. FindControlByName has lowered the query, so an object matches where its
// stored name is in lower case.
int MatchName(LXInstance*, GobDefinition* object, void* value) {
    auto* query = static_cast<NameQuery*>(value);
    return object->name != nullptr && query->lower == object->name ? 1 : 0;
}

// Joins the attribute's content into one string. libxml2 allocates that string for the caller, so
// it is released with xmlFree after the conversion.
bool AttributeValue(xmlAttrPtr attribute, std::u16string* value) {
    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
    *value = XmlWide(text);
    if (text != nullptr) xmlFree(text);
    return true;
}

}  // namespace

CLX_ExportDataXMLTemplateList* FindXmlExportSettings(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    return static_cast<CLX_ExportDataXMLTemplateList*>(ExportSettingsList(instance, exXML));
}

// Null when there is no settings list, no template in it, or no template name chosen. Callers then
// work from the generated template and empty template texts.
CLX_ExportDataXMLTemplate* FindXmlExportTemplate(LXInstance* instance) {
    CLX_ExportDataXMLTemplateList* list = FindXmlExportSettings(instance);
    if (list == nullptr || list->FirstTemplate() == nullptr) return nullptr;
    shComString* name = list->GetUseTemplateName();
    // An empty name counts as no choice, the same as a null one.
    if (name == nullptr || name->Text()[0] == 0) return nullptr;
    return list->FirstTemplate()->FindTemplate(name);
}

// Trims and lowers the name before the search, so " Emp_ID " finds emp_id. A blank name is turned
// away first and can never match an object.
GobDefinition* FindControlByName(LXInstance* instance, std::u16string_view name) {
    std::u16string trimmed = Trimmed(name);
    if (instance == nullptr || trimmed.empty()) return nullptr;
    NameQuery query{text16::ToLower(trimmed)};
    return FindDefinitionObject(instance, &query, MatchName, 0);
}

// Looks through a compute whose expression is just the name of another object, and returns that
// object. It goes one step only: a compute naming a second compute gives the second one, not what
// that one names.
GobDefinition* FindValueControl(LXInstance* instance, std::u16string_view text) {
    GobDefinition* control = FindControlByName(instance, text);
    if (control != nullptr && (control->kind & 0xFF) == gobCompute) {
        AttrExpr* e = static_cast<ComputeDefinition*>(control)->expression;
        GobDefinition* named = e != nullptr && e->text != nullptr ? FindControlByName(instance, e->text) : nullptr;
        if (named != nullptr) control = named;
    }
    return control;
}

// Looks for the retrieve column by the control's own column first, then by the text as a name. A
// column found by neither way counts as not accepting nulls.
bool DescribedAcceptsNull(const std::vector<RetrieveColumn>& columns, GobDefinition* control, std::u16string_view text) {
    const RetrieveColumn* described = nullptr;
    if (control != nullptr && (control->kind & 0xFF) == gobColumn)
        described = FindDescribedColumn(columns, static_cast<ColumnDefinition*>(control)->column);
    if (control != nullptr && (control->kind & 0xFF) == gobTableBlob)
        described = FindDescribedColumn(columns, static_cast<TableBlobDefinition*>(control)->column);
    if (described == nullptr) described = FindDescribedColumnByName(columns, text);
    return described != nullptr && described->nullability == retrieveColumnNullable;
}

// Cuts at the first "~t" and keeps what follows, so "x~tqty * 2" gives "qty * 2". Without the mark
// *expression is left untouched. Text ending in the mark gives an empty expression and still
// returns true.
bool SplitExpressionText(std::u16string_view text, std::u16string* expression) {
    size_t at = text.find(u"~t");
    if (at == std::u16string_view::npos) return false;
    *expression = std::u16string(text.substr(at + 2));
    return true;
}

// Without a settings list the members keep the values they start with; without a chosen template
// templateText stays empty, which later makes the renderer generate one.
XmlExportContext::XmlExportContext(LXInstance* in) : instance(in) {
    CLX_ExportDataXMLTemplateList* settings = FindXmlExportSettings(in);
    if (settings != nullptr) {
        metadataType = settings->GetMetaDataType();
        saveMetadata = settings->GetSaveMetaData();
        headGroups = settings->GetHeadGroupsNumber();
        includeWhitespace = settings->GetIncludeWhitespaceNumber();
    }
    if (CLX_ExportDataXMLTemplate* t = FindXmlExportTemplate(in)) {
        templateText = TemplateText(t, xtXml);
        bandRootName = TemplateText(t, xtName);
        if (metadataType == 1) {
            // The options are a small XML document of their own. If it does not parse, the names
            // stay as they are and rootName falls back to "table" below. The values are copied out
            // because the nodes die with this local.
            LXXML options;
            if (options.LoadText(TemplateText(t, xtOptions)) == xmlOk && options.Root() != nullptr) {
                for (xmlNode* schema = options.Root()->children; schema != nullptr; schema = schema->next) {
                    if (schema->type != XML_ELEMENT_NODE || NodeName(schema) != u"schema") continue;
                    for (xmlNode* e = schema->children; e != nullptr; e = e->next) {
                        if (e->type != XML_ELEMENT_NODE) continue;
                        // text is new for each element, so a value cannot carry over from the
                        // element before. When an element is repeated, the last one wins.
                        std::u16string name = NodeName(e), text;
                        LXXML::GetFirstText(e, &text);
                        if (name == u"rootname") rootName = text;
                        if (name == u"prefix") namespacePrefix = text;
                        if (name == u"uri") namespaceUri = text;
                    }
                }
            }
        }
    }
    if (rootName.empty()) rootName = u"table";
}

XmlExportContext::~XmlExportContext() = default;

const std::vector<RetrieveColumn>& XmlExportContext::DescribedColumns() {
    if (!described_) {
        // Set before the describe call, so a describe that fails or finds nothing is not repeated
        // for the next text asked about.
        described_ = true;
        // A nested report's rows are described by no one: its child is
        // retrieved per row of the enclosing report.
        if (IsoValues() && !nested) DescribeRetrieveColumns(instance, &describedColumns_);
    }
    return describedColumns_;
}

// Decides whether a template text stands for a column that may be written as nil. The answer is
// false without ISO values and when no columns were described, which includes nested reports.
bool XmlExportContext::TextAcceptsNull(std::u16string_view text) {
    if (!IsoValues()) return false;
    const std::vector<RetrieveColumn>& columns = DescribedColumns();
    return !columns.empty() && DescribedAcceptsNull(columns, FindValueControl(instance, text), text);
}

// Builds the template used when none is chosen. With root "data", columns id and name and no
// groups, the root holds one data_row marked "detail", which holds the leaves id and name. With
// groups, data_row is unmarked and holds data_group1, data_group2 and so on, one inside the other.
std::u16string RenderBandRows(XmlExportContext& context, std::u16string_view bandRoot) {
    LXInstance* instance = context.instance;
    std::u16string r(bandRoot);
    std::u16string out = u"<?xml version=\"" + context.version + u"\" encoding=\"UTF-16LE\" standalone=\"no\"?>";
    out += u"<" + r + u">";
    // A leaf's text is its own name. The parser later looks that text up as a control name, which
    // is how the column's value takes its place.
    auto leaf = [&out](const std::u16string& name) { out += u"<" + name + u">" + name + u"</" + name + u">"; };
    TableData* table = instance->tableData;
    // Columns already written as group values. They are left out of the detail element so that a
    // value does not appear on both levels.
    std::vector<std::u16string> remembered;
    auto columns = [&]() {
        // Slot 0 is passed over: with slotCount 3 this visits columns 1 and 2. A null table gives
        // no leaves.
        for (int c = 1; table != nullptr && c < table->slotCount; ++c) {
            const ColumnDesc& column = table->columns[c];
            if (column.type == itemBlob || (column.flags & (0x20 | colFlagDeleted)) != 0) continue;
            // Computed columns and those without a name are left out, as are blobs and deleted
            // columns above.
            if (column.compute != nullptr || column.computeText != nullptr || column.name == nullptr) continue;
            std::u16string name = column.name;
            bool taken = false;
            for (const auto& n : remembered) taken = taken || text16::EqualNoCase(n, name);
            if (!taken) leaf(name);
        }
    };
    if (instance->presentationStyle == lxStyleNested) {
        // One element per nested report object, named after its dataobject;
        // its text names the object, whose child writes its own XML there.
        for (ReportGobDefinition* object : ReportObjectsOf(instance)) {
            if (object->dataobject == nullptr || object->name == nullptr) continue;
            std::u16string element = object->dataobject;
            out += u"<" + element + u">" + std::u16string(object->name) + u"</" + element + u">";
        }
    } else if (instance->groups != nullptr) {
        out += u"<" + r + u"_row>";
        // End tags are gathered in reverse, each new one put in front, so with two groups
        // data_group2 closes before data_group1.
        std::u16string closing;
        int counter = 1;
        // A group's own columns are written before its element opens, beside it and not inside.
        // Grouping by dept and then city puts dept in data_row and city in data_group1, and the
        // remaining columns go in data_group2.
        for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next, ++counter) {
            for (int i = 0; i < g->byCount; ++i) {
                AttrExpr* by = g->by != nullptr ? g->by[i] : nullptr;
                if (by == nullptr || by->text == nullptr) continue;
                GobDefinition* object = FindControlByName(instance, by->text);
                // A grouping text that does not name an object of this kind, such as a longer
                // expression, gives no leaf; the group's element is still written.
                if (object == nullptr || (object->kind & 0xFF) != 1) continue;
                std::u16string name = Trimmed(by->text);
                leaf(name);
                remembered.push_back(name);
            }
            std::u16string element = r + u"_group" + text16::FromUtf8(std::to_string(counter));
            // The innermost group is marked "detail" and the ones around it "group". The plain
            // parser repeats from the "detail" mark, the group parser from the first mark of
            // either kind.
            out += u"<" + element + u" __qvband=\"" + (g->next != nullptr ? u"group" : u"detail") + u"\">";
            closing = u"</" + element + u">" + closing;
            if (g->next == nullptr) columns();
        }
        out += closing + u"</" + r + u"_row>";
    } else {
        out += u"<" + r + u"_row __qvband=\"detail\">";
        columns();
        out += u"</" + r + u"_row>";
    }
    out += u"</" + r + u">";
    return out;
}

namespace {

// Walks the node and its later siblings, going down into elements, and stops with false at the
// first value that must be computed. Literals and control names pass.
bool NodesReadRowAtHand(LXInstance* instance, xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        std::u16string expression;
        switch (node->type) {
        case XML_ELEMENT_NODE:
            for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
                std::u16string value;
                AttributeValue(a, &value);
                // Tested in the same order as CopyAttributes and BuildAttributeItems, so a value
                // counts as an expression here exactly when they would make an expression item of
                // it.
                if (IsBandAttribute(XmlWide(a->name), value) || FindControlByName(instance, value) != nullptr) continue;
                if (SplitExpressionText(value, &expression)) return false;
            }
            if (!NodesReadRowAtHand(instance, node->children)) return false;
            break;
        case XML_TEXT_NODE: {
            const std::u16string text = NodeText(node);
            if (FindControlByName(instance, text) != nullptr) break;
            // Text that names no control is compiled to find out whether it is an expression. One
            // that yields no tree is taken as plain text. The answer is read before the holder is
            // freed.
            AttrExpr* holder = CompileReportExpression(instance, text.c_str(), opHolderAny);
            const bool computed = holder != nullptr && holder->tree != nullptr;
            if (holder != nullptr) FreeExprTree(instance, holder);
            if (computed) return false;
            break;
        }
        // A CDATA section is computed only where it carries the "~t" mark, matching the choice in
        // BuildItem.
        case XML_CDATA_SECTION_NODE:
            if (SplitExpressionText(NodeText(node), &expression)) return false;
            break;
        default: break;
        }
    }
    return true;
}

}  // namespace

// Leaves its mark on the context: when no template was chosen, the generated one is stored there,
// and a later render uses it as it stands. A template that does not parse gives false.
bool XmlTemplateReadsRowAtHand(XmlExportContext& context) {
    if (context.templateText.empty()) {
        if (context.bandRootName.empty()) context.bandRootName = u"data";
        context.templateText = RenderBandRows(context, context.bandRootName);
    }
    LXXML tmpl;
    if (tmpl.LoadText(context.templateText) < 0) return false;
    return NodesReadRowAtHand(context.instance, tmpl.Doc()->children);
}

LXXMLLXTemplateParser::LXXMLLXTemplateParser(XmlExportContext& context)
    : context_(context), instance_(context.instance), root_(context.bandRootName) {
    TableData* table = instance_->tableData;
    run_.instance = instance_;
    // There is no output yet; CreateOutputDocument sets this, and no item may be written before it
    // has.
    run_.document = nullptr;
    // The count is 0 without a primary buffer and for the nested presentation style, so the row
    // loops do not run and the static part of the template is the whole output.
    run_.rowCount = table != nullptr && table->primaryBuffer != nullptr && instance_->presentationStyle != lxStyleNested
                        ? table->primaryBuffer->rowCount
                        : 0;
    // A nested report keeps its nodes in the tree; SpoolNode then does nothing and reports
    // success.
    run_.stream = !context.nested;
    run_.isoValues = context.IsoValues();
}

LXXMLLXTemplateParser::~LXXMLLXTemplateParser() = default;

// Names take the prefix only when there is also a URI for it to stand for. A URI without a prefix
// is declared as the default namespace instead.
bool LXXMLLXTemplateParser::UsesPrefix() const {
    return context_.metadataType == 1 && !context_.namespaceUri.empty() && !context_.namespacePrefix.empty();
}

bool LXXMLLXTemplateParser::EncodingWritable(std::u16string_view encoding) const {
    int flag = 0;
    if (LXXML::IsEncodingSupported(encoding, &flag) == xmlOk && flag != 0) return true;
    // These three names are let through even when the support test says no.
    return encoding == u"GB2312" || encoding == u"BIG5" || encoding == u"EUC-KR";
}

// Stricter than the plain parser: a template declaring BIG5 is refused here when the library
// cannot write it.
bool LXXMLLXGroupTemplateParser::EncodingWritable(std::u16string_view encoding) const {
    int flag = 0;
    return LXXML::IsEncodingSupported(encoding, &flag) == xmlOk && flag != 0;
}

// Goes through the template's top-level nodes in order. The document type node gives the type
// name, comments and processing instructions are copied ahead of the root, and the root element
// starts the walk that writes everything else. An exception on the way is reported as xmlFail.
int32_t LXXMLLXTemplateParser::Parse(LXXML& tmpl) {
    try {
        if (tmpl.GetXmlDeclaration(&version_, &encoding_, &standalone_)) {
            // The encoding set on the chosen template replaces the declared one, even when the
            // setting is empty. The generated template has no such setting and keeps its declared
            // UTF-16LE.
            if (CLX_ExportDataXMLTemplate* t = FindXmlExportTemplate(instance_)) encoding_ = TemplateText(t, xtEncoding);
            if (!encoding_.empty() && encoding_ != u"UTF-16LE" && !EncodingWritable(encoding_)) return xmlFail;
        }
        CLX_ExportDataXMLTemplate* used = FindXmlExportTemplate(instance_);
        publicId_ = TemplateText(used, xtPublicId);
        systemId_ = TemplateText(used, xtSystemId);
        xmlNode* templateRoot = tmpl.Root();
        for (xmlNode* node = tmpl.Doc()->children; node != nullptr && !failed_; node = node->next) {
            switch (node->type) {
            case XML_DTD_NODE: typeName_ = NodeName(node); break;
            case XML_PI_NODE: case XML_COMMENT_NODE: {
                // A comment or instruction may come before the root element, so the output is
                // created early, from the root the template is known to have.
                if (context_.document == nullptr && !CreateOutputDocument(templateRoot)) return xmlFail;
                xmlNode* copy = node->type == XML_PI_NODE
                                    ? context_.document->CreateProcessingInstruction(NodeName(node), NodeText(node))
                                    : context_.document->CreateComment(NodeText(node));
                // Climbs to the outermost element, because outputRoot_ may be a level below it.
                // Inserting directly before that element keeps several such nodes in their order.
                xmlNode* top = context_.document->Root();
                while (top != nullptr && top->parent != nullptr && top->parent->type != XML_DOCUMENT_NODE) top = top->parent;
                if (copy != nullptr && top != nullptr) xmlAddPrevSibling(top, copy);
                break;
            }
            case XML_ELEMENT_NODE: {
                if (context_.document == nullptr && !CreateOutputDocument(node)) return xmlFail;
                // Filled because CopyAttributes needs it, but not used: with markers off, a band
                // attribute on the root is copied like an ordinary one.
                bool detail = false;
                CopyAttributes(node, outputRoot_, false, &detail);
                WalkContent(node, outputRoot_);
                break;
            }
            default: break;
            }
        }
    } catch (...) {
        return xmlFail;
    }
    return failed_ ? xmlFail : xmlOk;
}

// Chooses the outer shape by the kind of metadata and whether it is saved inside the document
// (saveMetadata 0) or apart. On success outputRoot_ is the element that receives the template's
// content, which need not be the document's root.
bool LXXMLLXTemplateParser::CreateOutputDocument(xmlNode* templateRoot) {
    context_.encoding = encoding_;
    context_.document = std::make_unique<LXXML>();
    LXXML& doc = *context_.document;
    run_.document = &doc;
    // The root name comes from the template's root element, then from the band root name, then is
    // "data".
    std::u16string t = templateRoot != nullptr ? NodeName(templateRoot) : context_.bandRootName;
    if (t.empty()) t = u"data";
    std::u16string typeName = typeName_.empty() ? t : typeName_;
    xmlNode* root = nullptr;
    int32_t status = xmlOk;
    if (context_.metadataType == 1 && context_.saveMetadata == 0) {
        // Two levels here: the document's root is rootName ("table" by default) and the template's
        // root becomes its child. The namespaces are declared on the child, and the child becomes
        // outputRoot_.
        status = doc.CreateDocument({}, context_.rootName, context_.rootName, publicId_, systemId_, &root);
        if (status == xmlOk) {
            xmlNode* data = doc.CreateElement(UsesPrefix() ? QualifiedName(context_.namespacePrefix, t) : t);
            xmlAddChild(root, data);
            LXXML::SetAttribute(data, u"xmlns:xsi", kInstanceNamespace);
            if (!context_.namespaceUri.empty()) {
                // With the prefix p this declares xmlns:p, without one plain xmlns.
                LXXML::SetAttribute(data, context_.namespacePrefix.empty() ? u"xmlns" : u"xmlns:" + context_.namespacePrefix,
                                    context_.namespaceUri);
            }
            root = data;
        }
    } else if (context_.metadataType == 2 && context_.saveMetadata == 0) {
        // Replaces whatever the template declared, and must happen before the declaration is set
        // further down.
        standalone_ = u"yes";
        status = doc.CreateDocument({}, t, typeName, publicId_, systemId_, &root);
    } else if (context_.metadataType == 1) {
        std::u16string name = UsesPrefix() ? QualifiedName(context_.namespacePrefix, t) : t;
        // The type name follows the prefixed root name, since a valid document's type name must
        // equal the name of its root element.
        status = doc.CreateDocument(context_.namespacePrefix, name, UsesPrefix() ? name : typeName, publicId_, systemId_,
                                    &root);
        if (status == xmlOk && root != nullptr) {
            LXXMLSchema2001 marker(context_);
            marker.SetNamespace(context_.namespacePrefix, context_.namespaceUri);
            marker.MarkSchemaLocation(root, context_.schemaLocation);
        }
    } else if (context_.metadataType == 2) {
        // The template's own system identifier wins over the location of the saved schema.
        std::u16string system = !systemId_.empty() ? systemId_ : context_.schemaLocation;
        status = doc.CreateDocument({}, t, typeName, publicId_, system, &root);
    } else {
        status = doc.CreateDocument({}, t, typeName, publicId_, systemId_, &root);
        // Nulls are written as xsi:nil.
        if (status == xmlOk && root != nullptr && !context_.nested)
            LXXML::SetAttribute(root, u"xmlns:xsi", kInstanceNamespace);
    }
    if (status != xmlOk || root == nullptr) {
        failed_ = true;
        return false;
    }
    if (!version_.empty() || !encoding_.empty() || !standalone_.empty()) {
        doc.SetXmlDeclaration(version_, encoding_, standalone_);
    }
    bool subsetPresent = false;
    TemplateText(FindXmlExportTemplate(instance_), xtInternalSubset, &subsetPresent);
    // The document was created with a type name in each case above, so it has a document type
    // node. That node goes unless something needs it: DTD metadata, a type name or identifier from
    // the template, or an internal subset, which cannot be set later without the node.
    if (context_.metadataType != 2 && typeName_.empty() && publicId_.empty() && systemId_.empty() && !subsetPresent) {
        doc.RemoveDocumentType();
    }
    outputRoot_ = root;
    return true;
}

// Writes the template element's attributes to output and returns whether one was a band marker;
// markers themselves are not written. Failures go to failed_, not to the result.
bool LXXMLLXTemplateParser::CopyAttributes(xmlNode* templateElement, xmlNode* output, bool markers, bool* detail) {
    bool marked = false;
    *detail = false;
    for (xmlAttrPtr a = templateElement->properties; a != nullptr; a = a->next) {
        std::u16string name = XmlWide(a->name), value, expression;
        AttributeValue(a, &value);
        // Attributes outside the repeating part take their values from the first row.
        int32_t row = 0;
        if (markers && IsBandAttribute(name, value)) {
            marked = true;
            *detail = *detail || value == u"detail";
        } else if (GobDefinition* control = FindControlByName(instance_, value)) {
            LXXMLLXControlItem item(control, context_.IsoValues(), name);
            if (!WriteXmlItem(run_, item, output, row)) failed_ = true;
        } else if (SplitExpressionText(value, &expression)) {
            LXXMLLXExprItem item(instance_, xmlItemExprAttribute, expression, context_.IsoValues(), name);
            if (!WriteXmlItem(run_, item, output, row)) failed_ = true;
        } else {
            LXXML::SetAttribute(output, name, value);
        }
    }
    return marked;
}

// True means the node was one that makes an item, not that writing it worked: a failure is in
// failed_. Elements are refused. When made is given it receives the item, which lets the group
// walk write it again later.
bool LXXMLLXTemplateParser::WriteLeaf(xmlNode* node, xmlNode* outputParent, std::unique_ptr<LXXMLItem>* made) {
    std::unique_ptr<LXXMLItem> item = node->type != XML_ELEMENT_NODE ? BuildItem(node, false) : nullptr;
    if (item == nullptr) return false;
    int32_t row = 0;
    if (!WriteXmlItem(run_, *item, outputParent, row)) failed_ = true;
    // A null value of a column that accepts nulls: the parent is nil.
    const int type = item->GetType();
    // The text must be the sole child of its template element, because an element marked xsi:nil
    // may have no content. A text with a comment beside it is left without the mark.
    if ((type == xmlItemControl || type == xmlItemExprText) && item->WroteEmptyText() &&
        outputParent->type == XML_ELEMENT_NODE && node->prev == nullptr && node->next == nullptr &&
        context_.TextAcceptsNull(NodeText(node))) {
        LXXML::SetAttribute(outputParent, u"xsi:nil", u"true");
    }
    if (made != nullptr) *made = std::move(item);
    return true;
}

// Copies static content once, going down into elements. At the first child marked "detail", that
// child and its later siblings become the items repeated for the rows, so the loop ends there
// instead of also copying the siblings.
void LXXMLLXTemplateParser::WalkContent(xmlNode* templateParent, xmlNode* outputParent) {
    for (xmlNode* child = templateParent->children; child != nullptr && !failed_; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            WriteLeaf(child, outputParent, nullptr);
            continue;
        }
        xmlNode* copy = context_.document->CreateElement(NodeName(child));
        xmlAddChild(outputParent, copy);
        bool detail = false;
        CopyAttributes(child, copy, true, &detail);
        if (detail) {
            // Built with groups off: band markers further down are dropped and make no levels.
            for (xmlNode* n = child; n != nullptr; n = n->next) {
                if (auto item = BuildItem(n, false)) root_.children.push_back(std::move(item));
            }
            // This copy served to read the markers; the items make a new element per row. It is
            // unlinked first because xmlFreeNode does not take a node out of its parent.
            xmlUnlinkNode(copy);
            xmlFreeNode(copy);
            WriteRows(outputParent);
            return;
        }
        WalkContent(child, copy);
    }
}

// Makes the same choice for each attribute as CopyAttributes, but keeps it as an item to be
// evaluated for a row later, instead of writing it now.
void LXXMLLXTemplateParser::BuildAttributeItems(LXXMLElementItem& item, xmlNode* element) {
    bool iso = context_.IsoValues();
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) {
        std::u16string name = XmlWide(a->name), value, expression;
        AttributeValue(a, &value);
        if (IsBandAttribute(name, value)) continue;
        if (GobDefinition* control = FindControlByName(instance_, value)) {
            item.attributes.push_back(std::make_unique<LXXMLLXControlItem>(control, iso, name));
        } else if (SplitExpressionText(value, &expression)) {
            item.attributes.push_back(
                std::make_unique<LXXMLLXExprItem>(instance_, xmlItemExprAttribute, expression, iso, name));
        } else {
            item.attributes.push_back(std::make_unique<LXXMLLiteralItem>(xmlItemAttribute, name, value));
        }
    }
}

// Builds the item tree for a template node, children first and then attributes. With groups on, an
// element with a band marker comes back wrapped in a group item that carries its level. Null means
// the node type has no counterpart.
std::unique_ptr<LXXMLItem> LXXMLLXTemplateParser::BuildItem(xmlNode* node, bool groups) {
    bool iso = context_.IsoValues();
    switch (node->type) {
    case XML_ELEMENT_NODE: {
        bool marked = false;
        for (xmlAttrPtr a = node->properties; a != nullptr && groups; a = a->next) {
            std::u16string value;
            AttributeValue(a, &value);
            marked = marked || IsBandAttribute(XmlWide(a->name), value);
        }
        // Numbered before the children are built, so an outer group has a lower level than the
        // ones inside it: 1 outside, 2 within. Unmarked elements use up no number.
        int level = marked ? ++levels_ : 0;
        std::u16string name = NodeName(node);
        auto item = std::make_unique<LXXMLElementItem>(UsesPrefix() ? QualifiedName(context_.namespacePrefix, name) : name);
        for (xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (auto made = BuildItem(child, groups)) item->children.push_back(std::move(made));
            // Looks at the element's direct text children, not at deeper ones.
            if (child->type == XML_TEXT_NODE && context_.TextAcceptsNull(NodeText(child))) item->nillable = true;
        }
        BuildAttributeItems(*item, node);
        if (!marked) return item;
        // The group item owns its tree, in which the marked element hangs below an element without
        // a name.
        auto tree = std::make_unique<LXXMLElementItem>(u"");
        tree->children.push_back(std::move(item));
        return std::make_unique<LXXMLGroupDetailItem>(std::move(tree), level);
    }
    case XML_TEXT_NODE: {
        std::u16string text = NodeText(node);
        if (GobDefinition* control = FindControlByName(instance_, text)) {
            return std::make_unique<LXXMLLXControlItem>(control, iso);
        }
        // Text naming no control goes to an expression item even if it reads like plain words.
        return std::make_unique<LXXMLLXExprItem>(instance_, xmlItemExprText, text, iso);
    }
    case XML_CDATA_SECTION_NODE: {
        std::u16string text = NodeText(node), expression;
        if (SplitExpressionText(text, &expression)) {
            return std::make_unique<LXXMLLXExprItem>(instance_, xmlItemExprCData, expression, iso);
        }
        return std::make_unique<LXXMLLiteralItem>(xmlItemCData, u"", text);
    }
    case XML_PI_NODE: return std::make_unique<LXXMLLiteralItem>(xmlItemPI, NodeName(node), NodeText(node));
    case XML_COMMENT_NODE: return std::make_unique<LXXMLLiteralItem>(xmlItemComment, u"", NodeText(node));
    default: return nullptr;
    }
}

bool LXXMLLXTemplateParser::SpoolNode(xmlNode* node) {
    return !run_.stream || context_.document->Spool(node);
}

// Spools what was added to parent after the node before; null means parent was empty, so it starts
// at the first child. Keeping rows out of the tree this way holds memory flat.
void LXXMLLXTemplateParser::SpoolAfter(xmlNode* parent, xmlNode* before) {
    xmlNode* node = before != nullptr ? before->next : parent->children;
    while (node != nullptr) {
        // Read first, because spooling takes node out of the tree.
        xmlNode* next = node->next;
        // A marker already stands for spooled text and is stepped over.
        if (!context_.document->IsSpoolMarker(node) && !SpoolNode(node)) failed_ = true;
        node = next;
    }
}

// Appends one row after Parse, at the place where WriteRows put the earlier ones. A template
// without a repeating part has no such place; the call then succeeds and writes nothing.
bool LXXMLLXTemplateParser::WriteRow(int32_t row) {
    if (failed_) return false;
    if (rowsParent_ == nullptr) return true;
    xmlNode* before = rowsParent_->last;
    if (!WriteXmlItems(run_, root_.children, rowsParent_, row)) failed_ = true;
    SpoolAfter(rowsParent_, before);
    return !failed_;
}

void LXXMLLXTemplateParser::WriteRows(xmlNode* outputParent) {
    rowsParent_ = outputParent;
    for (int32_t row = 0; row < run_.rowCount && !failed_; ++row) {
        // Taken anew per row, since spooling the previous row may have changed the last child.
        xmlNode* before = outputParent->last;
        // The items can move the row they are given, so they get a copy and the loop still goes
        // forward by one.
        int32_t r = row;
        if (!WriteXmlItems(run_, root_.children, outputParent, r)) failed_ = true;
        SpoolAfter(outputParent, before);
    }
}

// Runs in three steps: copy and record the path down to the first marker, write the groups, then
// write what follows the path in the root. Without a marker the first step has already written
// everything.
void LXXMLLXGroupTemplateParser::WalkContent(xmlNode* templateParent, xmlNode* outputParent) {
    WalkGroupContent(templateParent, outputParent, groupRoot_);
    if (!marked_ || failed_) return;
    GenerateGroups();
    // What follows the path in the root: once, after every group.
    int32_t last = std::max(run_.rowCount - 1, 0);
    // Content after the path is evaluated at the last row, or at row 0 when there are no rows.
    if (!WriteXmlItems(run_, groupRoot_.after, outputRoot_, last)) failed_ = true;
}

// Does two jobs at once: writes the first copy of the path from the root to the first marked
// element, and records the same path as items below groupParent. WriteGroupPath replays that
// record for the groups after the first.
void LXXMLLXGroupTemplateParser::WalkGroupContent(xmlNode* templateParent, xmlNode* outputParent,
                                                  LXXMLElementItem& groupParent) {
    for (xmlNode* child = templateParent->children; child != nullptr && !failed_; child = child->next) {
        if (marked_) {
            // After the path to the group level: written at the end of each
            // copy of this element, once its group's rows are in.
            if (auto item = BuildItem(child, false)) groupParent.after.push_back(std::move(item));
            continue;
        }
        if (child->type != XML_ELEMENT_NODE) {
            std::unique_ptr<LXXMLItem> item;
            // The item just written is kept as the record, so the node is not built a second time.
            if (WriteLeaf(child, outputParent, &item) && item != nullptr) groupParent.children.push_back(std::move(item));
            if (child->type == XML_TEXT_NODE && context_.TextAcceptsNull(NodeText(child))) groupParent.nillable = true;
            continue;
        }
        std::u16string name = NodeName(child);
        xmlNode* copy = context_.document->CreateElement(UsesPrefix() ? QualifiedName(context_.namespacePrefix, name) : name);
        xmlAddChild(outputParent, copy);
        bool detail = false;
        // Either kind of marker ends the path here.
        if (CopyAttributes(child, copy, true, &detail)) {
            // The first marked element: it and its siblings after it repeat
            // in the element's copy.
            for (xmlNode* n = child; n != nullptr; n = n->next) {
                if (auto item = BuildItem(n, true)) root_.children.push_back(std::move(item));
            }
            xmlUnlinkNode(copy);
            xmlFreeNode(copy);
            // Marks the element whose later copies take the rows; rowTarget_ is its first copy.
            groupParent.groupContent = true;
            rowTarget_ = outputParent;
            marked_ = true;
            return;
        }
        auto item = std::make_unique<LXXMLElementItem>(UsesPrefix() ? QualifiedName(context_.namespacePrefix, name) : name);
        BuildAttributeItems(*item, child);
        // Stays valid after the move below: the vector takes over the pointer, and the element
        // itself does not move.
        LXXMLElementItem& recorded = *item;
        groupParent.children.push_back(std::move(item));
        WalkGroupContent(child, copy, recorded);
        // Reached after the walk below has returned, so inner elements are added before the ones
        // around them, the order CloseGroupPath relies on.
        if (marked_ && !recorded.after.empty()) openPath_.push_back({&recorded, copy});
    }
}

// Writes one more copy of the recorded path below parent, with values from row. *container
// receives the copy that is to take the group's rows and is left alone when the path has none.
bool LXXMLLXGroupTemplateParser::WriteGroupPath(LXXMLItem& item, xmlNode* parent, int32_t row, xmlNode** container) {
    if (item.GetType() != xmlItemElement) return WriteXmlItem(run_, item, parent, row);
    auto& element = static_cast<LXXMLElementItem&>(item);
    xmlNode* node = element.Write(run_, parent, row);
    if (node == nullptr || xmlAddChild(parent, node) == nullptr) return false;
    if (element.groupContent) *container = node;
    for (auto& child : element.children) {
        if (!WriteGroupPath(*child, node, row, container)) return false;
    }
    for (auto& attribute : element.attributes) {
        if (!WriteXmlItem(run_, *attribute, node, row)) return false;
    }
    ApplyXmlNilRule(element, node);
    // Added after the children, so here too the innermost element comes first.
    if (!element.after.empty()) openPath_.push_back({&element, node});
    return true;
}

// Writes the content that follows the group in each open element, evaluated at the group's last
// row. The list is cleared so that the next copy of the path starts with none open.
void LXXMLLXGroupTemplateParser::CloseGroupPath(int32_t lastRow) {
    // Innermost first: each element's closing content follows what it holds.
    for (const OpenElement& open : openPath_) {
        int32_t row = lastRow;
        if (!WriteXmlItems(run_, open.item->after, open.node, row)) failed_ = true;
    }
    openPath_.clear();
}

// The first group's rows go into the copy made by the walk. When a later row starts a new
// outermost path, the old copy is closed and spooled, a new one is written, and the rows go into
// that.
void LXXMLLXGroupTemplateParser::GenerateGroups() {
    xmlNode* target = rowTarget_;
    // The copy of the path written last begins after this node of the
    // output root (the walk's own copy is never spooled).
    bool pathCopied = false;
    xmlNode* pathBefore = nullptr;
    for (int32_t row = 0; row < run_.rowCount && !failed_;) {
        // Row 0 is not tested, since its path already stands. A result of 0 calls for a new copy
        // of the whole path; with another result the target stays the same.
        if (row > 0 && XmlRowGroupBreak(instance_, row) == 0) {
            // Must come before spooling: once the copy is out of the tree, nothing can be added to
            // its elements.
            CloseGroupPath(row - 1);
            if (pathCopied) SpoolAfter(outputRoot_, pathBefore);
            xmlNode* container = nullptr;
            pathBefore = outputRoot_->last;
            pathCopied = true;
            for (auto& item : groupRoot_.children) {
                if (!WriteGroupPath(*item, outputRoot_, row, &container)) failed_ = true;
            }
            // Without a container the rows go straight into the root, as when the marked element
            // is a direct child of the root.
            target = container != nullptr ? container : (!groupRoot_.children.empty() ? outputRoot_ : rowTarget_);
        }
        // Group items may take several rows in one call. If they move row from 0 to 5, the loop
        // goes on at 5; if they leave it at 0, it is stepped to 1, without which the loop would
        // never end.
        int32_t start = row;
        xmlNode* before = target->last;
        if (!WriteXmlItems(run_, root_.children, target, row)) failed_ = true;
        if (row == start) ++row;
        SpoolAfter(target, before);
    }
    // The last group has no following break to close it, so its closing content and spooling are
    // done here.
    CloseGroupPath(std::max(run_.rowCount - 1, 0));
    if (pathCopied) SpoolAfter(outputRoot_, pathBefore);
}

LXXMLRenderer::LXXMLRenderer(std::unique_ptr<XmlExportContext> context) : context_(std::move(context)) {}

LXXMLRenderer::~LXXMLRenderer() = default;

int32_t LXXMLRenderer::Render() {
    XmlExportContext& context = *context_;
    if (!context.templateText.empty()) return RenderTemplate();
    if (context.bandRootName.empty()) context.bandRootName = u"data";
    context.templateText = RenderBandRows(context, context.bandRootName);
    return RenderTemplate();
}

// The template must live until FinishDocument has used it for the metadata. Parser and template
// are then dropped, on failure too, while the output document stays in the context for saving.
int32_t LXXMLRenderer::RenderTemplate() {
    int32_t status = ParseTemplate();
    if (status >= 0) status = FinishDocument();
    parser_.reset();
    template_.reset();
    return status;
}

// An empty template text gives 0 and no parser, so nothing is written.
int32_t LXXMLRenderer::ParseTemplate() {
    XmlExportContext& context = *context_;
    if (context.templateText.empty()) return 0;
    template_ = std::make_unique<LXXML>();
    int32_t status = template_->LoadText(context.templateText);
    if (status < 0) {
        // Copied now because the message belongs to the template document released on the next
        // line.
        context.errorText = template_->GetErrorText();
        template_.reset();
        return status;
    }
    // Groups in the report are not enough: without the headGroups setting the plain parser is
    // used.
    if (context.instance->groups != nullptr && context.headGroups != 0) {
        parser_ = std::make_unique<LXXMLLXGroupTemplateParser>(context);
    } else {
        parser_ = std::make_unique<LXXMLLXTemplateParser>(context);
    }
    return parser_->Parse(*template_);
}

// Does nothing when no template was loaded, no output was made, there is no metadata, or the
// metadata is saved apart from the document.
int32_t LXXMLRenderer::FinishDocument() {
    XmlExportContext& context = *context_;
    // Metadata inside the document is written once the rows are in it.
    if (template_ != nullptr && context.metadataType != 0 && context.saveMetadata == 0 && context.document != nullptr)
        return WriteXmlMetadata(context, *template_, 0);
    return xmlOk;
}

// Starts writing row by row: BeginRows, then WriteRow as often as needed, then EndRows. Rows
// already in the buffer are written here, and the parser is kept so that WriteRow can add more.
int32_t LXXMLRenderer::BeginRows() {
    XmlExportContext& context = *context_;
    if (context.templateText.empty()) {
        if (context.bandRootName.empty()) context.bandRootName = u"data";
        context.templateText = RenderBandRows(context, context.bandRootName);
    }
    return ParseTemplate();
}

// Before BeginRows and after EndRows there is no parser, and the call succeeds without writing.
int32_t LXXMLRenderer::WriteRow(int32_t row) {
    if (parser_ == nullptr) return xmlOk;
    return parser_->WriteRow(row) ? xmlOk : xmlFail;
}

int32_t LXXMLRenderer::EndRows() {
    // Has to run before the resets, as it still reads the template.
    const int32_t status = FinishDocument();
    parser_.reset();
    template_.reset();
    return status;
}

// The template's subset wins whenever it is present, even if empty, which gives a bare pair of
// brackets. Otherwise the generated DTD text is used, and with neither the document is left alone.
void LXXMLRenderer::ApplyInternalSubset() {
    bool present = false;
    std::u16string subset = TemplateText(FindXmlExportTemplate(context_->instance), xtInternalSubset, &present);
    if (!present) subset = context_->dtdText;
    if (!present && subset.empty()) return;
    context_->document->SetInternalSubset(u"[" + subset + u"]");
}

// Without an output document this returns 0 and makes no file. The encoding is the caller's,
// whereas SaveToText uses the one taken from the template.
int32_t LXXMLRenderer::SaveToFile(std::u16string_view path, std::u16string_view encoding) {
    if (context_->document == nullptr) return 0;
    ApplyInternalSubset();
    return context_->document->SaveToFile(path, encoding, context_->includeWhitespace != 0);
}

int32_t LXXMLRenderer::SaveToText(std::u16string* out) {
    if (context_->document == nullptr) return 0;
    ApplyInternalSubset();
    return context_->document->SaveToText(context_->includeWhitespace != 0, context_->encoding, out);
}

// Renders with the table's current row at 0 and puts the old row back afterwards, whatever status
// the render gives. A null instance or table just skips that step.
int32_t RunXmlRenderPass(LXXMLRenderer& renderer, LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    int32_t saved = table != nullptr ? table->currentRow : 0;
    if (table != nullptr) table->currentRow = 0;
    int32_t status = renderer.Render();
    if (table != nullptr) table->currentRow = saved;
    return status;
}
