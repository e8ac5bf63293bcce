/*
 * Derives an XML Schema (metadata type 1) or a DTD (type 2) from the element tree of an export
 * template, or of the rows the bands render when there is no template. ReadTemplate first works
 * out, per element, how often its children occur once the report's rows are in. The writers then
 * walk the same tree, declare elements with children from that model, and collect text-only
 * elements in simple_ to declare them last. A nested report's element opens the child report's own
 * template and runs a second writer, which starts from the names the enclosing one has declared.
 * LXXMLSchemaRenderer holds the document, so Render must come before SaveToFile or SaveToText.
 */
#include "xml/xml_schema.h"

#include <libxml/tree.h>

#include <algorithm>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_store.h"
#include "data/table_data.h"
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
#include "platform/shr/files.h"
#include "styles/nested_child.h"
#include "platform/shr/text16.h"
#include "xml/xml_document.h"
#include "xml/xml_export.h"
#include "xml/xslfo_renderer.h"

namespace {

constexpr const char16_t* kSchemaNamespace = u"http://www.w3.org/2001/XMLSchema";
constexpr const char16_t* kInstanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";

std::u16string NameOf(const xmlNode* node) { return XmlWide(node->name); }

std::u16string AttributeValue(xmlAttrPtr attribute) {
    // xmlNodeGetContent hands over an allocated copy, so the text is converted first and then
    // released with xmlFree.
    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
    std::u16string value = XmlWide(text);
    if (text != nullptr) xmlFree(text);
    return value;
}

// Name and value together decide whether an attribute is a band marker. Markers steer the
// repetition and are left out of the attribute counts and of the declared attribute lists.
bool IsMarker(xmlAttrPtr attribute) { return IsBandAttribute(XmlWide(attribute->name), AttributeValue(attribute)); }

// The XML Schema type of a report column data type (none for timestamps and
// unknown codes).
const char16_t* ColumnTypeName(int type) {
    switch (type) {
    case itemString: return u"xs:string";
    case itemNumber: return u"xs:double";
    case itemDateTime: return u"xs:dateTime";
    case itemDate: return u"xs:date";
    case itemTime: return u"xs:time";
    case itemBlob: return u"xs:hexBinary";
    case itemOle: return u"xs:string";
    case itemBoolean: return u"xs:boolean";
    case itemDecimal: return u"xs:decimal";
    case itemReal: return u"xs:float";
    case itemLong: return u"xs:int";
    case itemULong: return u"xs:unsignedInt";
    // Null means no type from this source. TypeOf then tries its next source and ends at
    // xs:string.
    default: return nullptr;
    }
}

// The XML Schema type of an expression's result holder.
const char16_t* HolderTypeName(int holder) {
    switch (holder) {
    case opHolderBoolean: case opHolderString: case opHolderBitmap: return u"xs:string";
    case opHolderNumber: case opHolderLong: return u"xs:double";
    case opHolderDate: return u"xs:date";
    case opHolderTime: return u"xs:time";
    case opHolderDateTime: return u"xs:dateTime";
    case opHolderDecimal: return u"xs:decimal";
    default: return nullptr;
    }
}

const char16_t* TableColumnType(LXInstance* instance, int column) {
    TableData* table = instance->tableData;
    // Columns count from 1 and slot 0 is not a column, so the last valid number is slotCount - 1:
    // with slotCount 4, columns 1 to 3 pass.
    if (table == nullptr || column < 1 || column >= table->slotCount) return nullptr;
    return ColumnTypeName(table->columns[column].type);
}

// The type of an expression text compiled for any result (a date root
// gives xs:date).
const char16_t* CompiledTypeName(LXInstance* instance, const std::u16string& text) {
    if (text.empty()) return nullptr;
    // The text is compiled just to learn its result type; nothing is evaluated. Text that does not
    // compile gives null, and TypeOf then falls back to xs:string.
    AttrExpr* holder = CompileReportExpression(instance, text.c_str(), opHolderAny);
    if (holder == nullptr) return nullptr;
    const char16_t* type = nullptr;
    // The root of the tree is looked at before the holder's opcode, because for this root the type
    // is fixed as a date whatever the holder says.
    if (holder->tree != nullptr && holder->tree->opcode == 26) {
        type = u"xs:date";
    } else {
        type = HolderTypeName(holder->opcode);
    }
    // The type names are string literals, so the returned pointer outlives the holder freed here.
    FreeExprTree(instance, holder);
    return type;
}

const char16_t* ControlTypeName(LXInstance* instance, GobDefinition* control) {
    if (control == nullptr) return nullptr;
    // The object's kind is in the low byte; the higher bits are masked off before the comparison.
    switch (control->kind & 0xFF) {
    case gobColumn: return TableColumnType(instance, static_cast<ColumnDefinition*>(control)->column);
    case gobTableBlob: return TableColumnType(instance, static_cast<TableBlobDefinition*>(control)->column);
    case gobInkPicture: return TableColumnType(instance, static_cast<InkPicDefinition*>(control)->column);
    case gobCompute: {
        AttrExpr* e = static_cast<ComputeDefinition*>(control)->expression;
        return e != nullptr ? HolderTypeName(e->opcode) : nullptr;
    }
    default: return nullptr;
    }
}

}  // namespace

// The document pointer is borrowed from the context when the writer is made, so the context must
// already hold its document by then and keep it as long as the writer is in use.
LXXMLSchema::LXXMLSchema(XmlExportContext& context)
    : context_(context), instance_(context.instance), document_(context.document.get()) {}

// A writer for a nested report: columns and controls come from the child's context, while nodes go
// into the enclosing writer's document. Taking over the declared names keeps the child from
// declaring a name the enclosing report already has.
LXXMLSchema::LXXMLSchema(XmlExportContext& context, LXXMLSchema& enclosing)
    : context_(context), instance_(context.instance), document_(enclosing.document_),
      declared_(enclosing.declared_) {}

// Looks up the content of each text node as a control name until one names a report object. An
// element child met on the way ends the search with null; the writers ask only about elements
// without element children.
GobDefinition* LXXMLSchema::NestedReportOf(const xmlNode* element) const {
    for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) return nullptr;
        if (c->type != XML_TEXT_NODE) continue;
        GobDefinition* control = FindControlByName(instance_, XmlWide(c->content));
        if (control != nullptr && (control->kind & 0xFF) == gobReport) return control;
    }
    return nullptr;
}

// What a nested report's writer needs while it runs. The activator comes first so that it is
// destroyed last: the context, which refers to the child instance, is gone before the activator
// ends. The writer refers to the context, so the run must outlive the writer.
struct NestedSchemaRun {
    LXNestedReport activator{true};
    std::unique_ptr<XmlExportContext> context;
    LXXML tmpl;
    std::u16string rootName;
};

namespace {

// The nested report's child at the enclosing report's first row, with an
// export context of the metadata type and its template (its own, or its
// band template named after its dataobject, as its rows are written).
bool OpenNestedSchemaRun(LXInstance* parent, GobDefinition* control, int metadataType, NestedSchemaRun* run) {
    auto* object = static_cast<ReportGobDefinition*>(control);
    // The child is retrieved for row 0, so a parent without rows has no child to describe. The
    // caller then treats the element as a plain text element.
    if (parent->tableData == nullptr || GetRowCount(parent->tableData, bufferPrimary) == 0) return false;
    if (RetrieveNestedChild(parent, object, 0, false) == 0) return false;
    LXInstance* child = run->activator.Activate(parent, int(object->objectIndex) - 1, 0, object->band, object);
    if (child == nullptr) return false;
    run->context = std::make_unique<XmlExportContext>(child);
    XmlExportContext& c = *run->context;
    c.metadataType = metadataType;
    // Marks the child's DTD as part of a larger one: LXXMLDTD then leaves out the xmlns:xsi
    // declaration, which belongs on the enclosing document's root.
    c.nested = true;
    if (c.bandRootName.empty() && object->dataobject != nullptr) c.bandRootName = object->dataobject;
    // The root name is the context's own, else the dataobject's name, else "data". It matters when
    // the bands have to be rendered as the template.
    if (c.bandRootName.empty()) c.bandRootName = u"data";
    const std::u16string text = c.templateText.empty() ? RenderBandRows(c, c.bandRootName) : c.templateText;
    if (run->tmpl.LoadText(text) < 0 || run->tmpl.Root() == nullptr) return false;
    // Taken from the parsed tree, since a template may name its root differently from
    // bandRootName. The enclosing declaration refers to the child by this name.
    run->rootName = XmlWide(run->tmpl.Root()->name);
    return true;
}

}  // namespace

LXXMLSchema::~LXXMLSchema() = default;

// True for a marker of whatever band, as the group walk needs; the plain walk asks IsDetailMarked,
// which accepts just the value "detail".
bool LXXMLSchema::HasBandMarker(const xmlNode* element) {
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
        if (IsMarker(a)) return true;
    return false;
}

// Decides in DeclareChildElement whether a text-only element can be declared by reference (no
// attributes) or needs a type that carries its attributes.
int LXXMLSchema::CountNonBandAttributes(const xmlNode* element) {
    int n = 0;
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
        if (!IsMarker(a)) ++n;
    return n;
}

// Looks at direct children and at node types, not at content: a text node of blanks that is in the
// tree also makes the element count as mixed. Comments and processing instructions count as
// neither.
LXXMLSchema::ChildWalk LXXMLSchema::WalkChildren(const xmlNode* element) {
    ChildWalk walk;
    for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            ++walk.elements;
        } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            walk.text = true;
        }
    }
    return walk;
}

namespace {

using Particle = LXXMLSchema::Particle;

Particle Once(const xmlNode* element) {
    Particle p;
    p.element = element;
    return p;
}

bool IsDetailMarked(const xmlNode* element) {
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
        if (XmlWide(a->name) == u"__qvband" && AttributeValue(a) == u"detail") return true;
    return false;
}

// The rows' particle: the repeating element and its siblings after it, the
// whole repeated, none at all when there are no rows.
Particle Rows(const xmlNode* first, bool firstRepeats) {
    // The first node must be an element. With a marked "row" followed by "foot", the plain walk
    // (firstRepeats false) gives (row, foot)* and the group walk (row*, foot)*.
    Particle rows;
    rows.optional = rows.repeats = true;
    for (const xmlNode* c = first; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        Particle p = Once(c);
        if (c == first) p.optional = p.repeats = firstRepeats;
        rows.sequence.push_back(p);
    }
    // A marked element without element siblings after it carries the repetition itself, giving
    // row* and not a sequence of one inside another.
    if (rows.sequence.size() == 1) {
        Particle alone = Once(first);
        alone.optional = alone.repeats = true;
        return alone;
    }
    return rows;
}

}  // namespace

void LXXMLSchema::ReadTemplate(const xmlNode* root) {
    // The models are kept per root and keyed by node address, so asking for many elements of one
    // template walks it once. The tree must stay unchanged and alive while the writer uses the
    // models.
    if (readRoot_ == root) return;
    readRoot_ = root;
    content_.clear();
    if (root == nullptr) return;
    // The group walk needs both groups in the report and head groups in the template's context; a
    // grouped report whose context has no head groups is read by the plain walk.
    if (instance_->groups != nullptr && context_.headGroups != 0) {
        bool marked = false;
        WalkGroups(root, true, &marked);
    } else {
        WalkPlain(root);
    }
}

// The plain parser: an element marked "detail" and the siblings after it
// repeat per row, what stands inside them once; the walk of their parent
// ends there.
void LXXMLSchema::WalkPlain(const xmlNode* element) {
    std::vector<Particle> model;
    for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (IsDetailMarked(c)) {
            // Children "head", "row" marked detail, and "foot" become (head, (row, foot)*). The
            // marked element and its later siblings get no entry of their own in content_, so
            // ContentOf lists their children once each.
            model.push_back(Rows(c, false));
            break;
        }
        model.push_back(Once(c));
        WalkPlain(c);
    }
    content_[element] = std::move(model);
}

// The group parser: the path from the root down to the first marked element
// is written once per group of the report's first level (the root's
// elements before the path with it), the marked element as often as its
// level repeats, followed by its siblings; inside the repeating elements
// every marked element repeats. What follows the path in an element closes
// each of its copies.
void LXXMLSchema::WalkGroups(const xmlNode* element, bool root, bool* marked) {
    // Elements met ahead of the path wait in "before" until it is known whether the path runs
    // through this parent. The marked flag is shared by the whole recursion: once it is set, the
    // levels above know that the path went through the child they just walked.
    std::vector<Particle> before, model;
    // The elements before the path (or the rows) and the path itself: in the
    // root they repeat together, once per group of the report's first level.
    auto take = [&](Particle path) {
        // For a root holding "title" and then "body" with the marked element in it, the model is
        // (title, body)+. Without "title" it is body+. Below the root the waiting elements are put
        // in front of the path and do not repeat with it.
        if (root && !before.empty()) {
            Particle group;
            group.repeats = true;
            group.sequence = std::move(before);
            group.sequence.push_back(std::move(path));
            model.push_back(std::move(group));
        } else {
            if (root) path.repeats = true;
            model.insert(model.end(), before.begin(), before.end());
            model.push_back(std::move(path));
        }
        before.clear();
    };
    for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (*marked) {
            model.push_back(Once(c));  // after the path: once per copy
            continue;
        }
        if (HasBandMarker(c)) {
            // Runs over the marked element and its later siblings, the same ones Rows gathers
            // below, so that the marked elements inside them get their own repetition.
            for (const xmlNode* n = c; n != nullptr; n = n->next)
                if (n->type == XML_ELEMENT_NODE) MarkGroupItems(n);
            *marked = true;
            take(Rows(c, true));
            break;  // its siblings are in the rows
        }
        // The child is walked before it is placed: the flag tells only afterwards whether it lies
        // on the path (take) or ahead of it (before).
        WalkGroups(c, false, marked);
        if (*marked) {
            take(Once(c));
        } else {
            before.push_back(Once(c));
        }
    }
    // Still filled only when no path was found in this element, since take empties it; the
    // children then occur once each, in order.
    model.insert(model.end(), before.begin(), before.end());
    content_[element] = std::move(model);
}

// Inside the repeating elements of a group template: every marked element
// is a group level of its own and repeats.
void LXXMLSchema::MarkGroupItems(const xmlNode* element) {
    std::vector<Particle> model;
    for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        Particle p = Once(c);
        // A marked element may be missing or repeat within one copy of its parent, written as * in
        // a DTD. The outermost marked element gets its repetition from Rows instead.
        if (HasBandMarker(c)) p.optional = p.repeats = true;
        model.push_back(p);
        MarkGroupItems(c);
    }
    content_[element] = std::move(model);
}

// Climbs to the topmost element to find the tree the models belong to, reads it when it is a new
// one, and returns a copy of the element's model. Elements the walks did not enter, such as those
// inside a plain detail row, get their element children once each.
std::vector<LXXMLSchema::Particle> LXXMLSchema::ContentOf(const xmlNode* element) {
    const xmlNode* root = element;
    while (root->parent != nullptr && root->parent->type == XML_ELEMENT_NODE) root = root->parent;
    ReadTemplate(root);
    auto found = content_.find(element);
    if (found != content_.end()) return found->second;
    std::vector<Particle> model;
    for (const xmlNode* c = element->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE) model.push_back(Once(c));
    return model;
}

void LXXMLSchema::CollectSimpleElement(xmlNode* element) {
    const std::u16string name = NameOf(element);
    // The first element of a name supplies the text and the attribute list; later ones of the same
    // name are not recorded, even if their attributes differ.
    for (const SimpleElement& s : simple_)
        if (s.name == name) return;
    GobDefinition* control = nullptr;
    std::u16string text;
    bool textSeen = false;
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        // An element with element children is no simple element, so nothing is recorded for it.
        if (c->type == XML_ELEMENT_NODE) return;
        if (c->type != XML_TEXT_NODE) continue;
        const std::u16string value = XmlWide(c->content);
        if (!textSeen) text = value;
        textSeen = true;
        control = FindValueControl(instance_, value);
    }
    SimpleElement record{control, name, text, {}};
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
        if (!IsMarker(a)) record.attributes.push_back(XmlWide(a->name));
    simple_.push_back(std::move(record));
}

// --- XML Schema ---

xmlNode* LXXMLSchema2001::Append(xmlNode* parent, const char16_t* name) {
    // Creates the node already attached, so the tree owns it. A failure is thrown, which lets
    // callers nest Append calls without checks; GenerateFromTemplate turns it into xmlFail.
    xmlNode* node = document_->CreateElement(name);
    if (node == nullptr || xmlAddChild(parent, node) == nullptr) throw std::bad_alloc();
    return node;
}

int32_t LXXMLSchema2001::BeginSchema(int inside, xmlNode** schema) {
    *schema = nullptr;
    if (document_ == nullptr || document_->Root() == nullptr) return xmlFail;
    try {
        xmlNode* root = document_->Root();
        xmlNode* s = nullptr;
        // With inside 0 the schema is embedded in the data document as the first child of its
        // root, ahead of the rows. Otherwise the document's root is itself the schema element, as
        // Render creates it.
        if (inside == 0) {
            s = document_->CreateElement(u"xs:schema");
            if (s == nullptr) return xmlFail;
            if (root->children != nullptr) {
                xmlAddPrevSibling(root->children, s);
            } else {
                xmlAddChild(root, s);
            }
        } else {
            s = root;
        }
        LXXML::SetAttribute(s, u"xmlns:xs", kSchemaNamespace);
        if (!uri_.empty()) {
            LXXML::SetAttribute(s, u"targetNamespace", uri_);
            // An embedded schema binds the URI to the prefix when there is one. A schema of its
            // own makes it the default namespace, which the unprefixed names in "ref" and "type"
            // need to reach the declarations in the target namespace.
            const bool qualified = inside == 0 && !prefix_.empty();
            LXXML::SetAttribute(s, qualified ? u"xmlns:" + prefix_ : std::u16string(u"xmlns"), uri_);
            LXXML::SetAttribute(s, u"elementFormDefault", u"qualified");
            LXXML::SetAttribute(s, u"attributeFormDefault", u"unqualified");
        }
        *schema = s;
        return xmlOk;
    } catch (...) {
        return xmlFail;
    }
}

int32_t LXXMLSchema2001::EndSchema(int) { return int32_t(0x80004001); }  // E_NOTIMPL

int32_t LXXMLSchema2001::MarkSchemaLocation(xmlNode* root, std::u16string_view location) {
    if (root == nullptr) return xmlFail;
    LXXML::SetAttribute(root, u"xmlns:xsi", kInstanceNamespace);
    if (!uri_.empty()) {
        LXXML::SetAttribute(root, prefix_.empty() ? std::u16string(u"xmlns") : u"xmlns:" + prefix_, uri_);
        // xsi:schemaLocation holds pairs of namespace and location parted by a blank: "urn:a" and
        // "rows.xsd" give "urn:a rows.xsd". Without a namespace there is no pair to form, hence
        // the other attribute below.
        LXXML::SetAttribute(root, u"xsi:schemaLocation", uri_ + u" " + std::u16string(location));
    } else {
        LXXML::SetAttribute(root, u"xsi:noNamespaceSchemaLocation", location);
    }
    return xmlOk;
}

std::u16string LXXMLSchema2001::TypeOf(const SimpleElement& element) const {
    // The type follows the report column, whose type decides how the value
    // is written; the database's description says only whether it may be
    // null (an SQLite column holds values of any kind whatever it declares).
    if (const char16_t* t = ControlTypeName(instance_, element.control)) return t;
    // No type from a control: the element's text may be the name of a report column. Slot 0 is
    // skipped because columns count from 1.
    TableData* table = instance_->tableData;
    for (int c = 1; table != nullptr && c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        if (column.name != nullptr && element.text == column.name) {
            if (const char16_t* t = ColumnTypeName(column.type)) return t;
            // The name matched but its type has no schema name; no further column is tried and the
            // text goes on to the expression compiler.
            break;
        }
    }
    if (const char16_t* t = CompiledTypeName(instance_, element.text)) return t;
    return u"xs:string";
}

int32_t LXXMLSchema2001::GenerateFromTemplate(LXXML& tmpl, xmlNode* schema, int, std::u16string*) {
    if (tmpl.Root() == nullptr || schema == nullptr) return xmlFail;
    try {
        const std::vector<RetrieveColumn>& described = context_.DescribedColumns();
        // Must run before the loop, because the walk fills simple_. Simple elements therefore
        // follow the declarations of elements with children.
        DeclareContent(tmpl.Root(), schema);
        for (const SimpleElement& s : simple_) {
            const std::u16string type = TypeOf(s);
            // An element with attributes gets just a named type here, such as "price_type" for
            // "price"; the element itself is declared where it stands by DeclareChildElement.
            // Without attributes it becomes a top-level element that others refer to. The key
            // "type price" cannot collide with an element's name, since XML names contain no
            // blank.
            if (!s.attributes.empty()) {
                if (FirstDeclaration(u"type " + s.name)) DeclareSimpleContentType(schema, s.name + u"_type", type, s);
            } else if (FirstDeclaration(s.name)) {
                xmlNode* e = Append(schema, u"xs:element");
                LXXML::SetAttribute(e, u"name", s.name);
                LXXML::SetAttribute(e, u"type", type);
                if (DescribedAcceptsNull(described, s.control, s.text)) LXXML::SetAttribute(e, u"nillable", u"true");
            }
        }
        return xmlOk;
    } catch (...) {
        return xmlFail;
    }
}

void LXXMLSchema2001::DeclareContent(xmlNode* element, xmlNode* parent) {
    const ChildWalk walk = WalkChildren(element);
    // Without element children the element is either the place of a nested report or a text
    // element, whose declaration waits until the whole template has been walked.
    if (walk.elements == 0) {
        if (!DeclareNestedReport(element, parent)) CollectSimpleElement(element);
        return;
    }
    // Every element is declared at the top level, once.
    if (!FirstDeclaration(NameOf(element))) return;
    // Reached by the first element of a name; a later one returns above without its children being
    // walked. The children are declared in the same parent, beside this element and not inside it,
    // because the sequence refers to them by name.
    xmlNode* declaration = Append(parent, u"xs:element");
    LXXML::SetAttribute(declaration, u"name", NameOf(element));
    xmlNode* complexType = Append(declaration, u"xs:complexType");
    if (walk.text) LXXML::SetAttribute(complexType, u"mixed", u"true");
    DeclareParticles(ContentOf(element), Append(complexType, u"xs:sequence"));
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE) DeclareContent(c, parent);
    // Attributes come last: XML Schema requires them after the content model within a complex
    // type.
    DeclareAttributes(element, complexType);
}

void LXXMLSchema2001::DeclareParticles(const std::vector<Particle>& particles, xmlNode* sequence) {
    for (const Particle& p : particles) {
        // Folds the two flags into one code for DeclareChildElement: 0 exactly once, 1 at most
        // once, 2 any number including none, 3 one or more.
        const int occurrence = p.repeats ? (p.optional ? 2 : 3) : (p.optional ? 1 : 0);
        if (p.element != nullptr) {
            xmlNode* child = const_cast<xmlNode*>(p.element);
            DeclareChildElement(child, sequence, NameOf(child), occurrence);
            continue;
        }
        // A particle without an element is a group of particles. Left unset, minOccurs counts as
        // 1, so a group that repeats without being optional occurs one or more times.
        xmlNode* inner = Append(sequence, u"xs:sequence");
        if (p.optional) LXXML::SetAttribute(inner, u"minOccurs", u"0");
        if (p.repeats) LXXML::SetAttribute(inner, u"maxOccurs", u"unbounded");
        DeclareParticles(p.sequence, inner);
    }
}

bool LXXMLSchema2001::DeclareNestedReport(xmlNode* element, xmlNode* parent) {
    GobDefinition* control = NestedReportOf(element);
    if (control == nullptr) return false;
    NestedSchemaRun run;
    // False sends the caller on to CollectSimpleElement, so a report that cannot be opened is
    // declared like ordinary text.
    if (!OpenNestedSchemaRun(instance_, control, 1, &run)) return false;
    // The element holds the child's root (or nothing for a row without a
    // child). Below the document element it is declared where it stands
    // (a composite report names it like the child's root).
    if (element->parent != nullptr && element->parent->type == XML_DOCUMENT_NODE &&
        FirstDeclaration(NameOf(element))) {
        xmlNode* declaration = Append(parent, u"xs:element");
        LXXML::SetAttribute(declaration, u"name", NameOf(element));
        xmlNode* complexType = Append(declaration, u"xs:complexType");
        xmlNode* root = Append(Append(complexType, u"xs:sequence"), u"xs:element");
        // Refers to the top-level declaration of the child's root by name; minOccurs 0 allows a
        // row without a child.
        LXXML::SetAttribute(root, u"ref", run.rootName);
        LXXML::SetAttribute(root, u"minOccurs", u"0");
        DeclareAttributes(element, complexType);
    }
    // The child's declarations go into the same schema element and take the same target namespace,
    // so that references between the two reports resolve.
    LXXMLSchema2001 writer(*run.context, *this);
    writer.SetNamespace(prefix_, uri_);
    writer.GenerateFromTemplate(run.tmpl, parent, 1, nullptr);
    return true;
}

void LXXMLSchema2001::DeclareAttributes(xmlNode* element, xmlNode* complexType) {
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) {
        if (IsMarker(a)) continue;
        // Without a "use" attribute, XML Schema takes the attribute as optional. Its value is
        // typed as a string whatever the report writes there.
        xmlNode* attribute = Append(complexType, u"xs:attribute");
        LXXML::SetAttribute(attribute, u"name", XmlWide(a->name));
        LXXML::SetAttribute(attribute, u"type", u"xs:string");
    }
}

void LXXMLSchema2001::DeclareChildElement(xmlNode* child, xmlNode* parent, std::u16string_view name, int occurrence) {
    // The element stays outside the tree until the end, where the parent takes it. It takes one of
    // four forms: a nested report's place, an attribute-only type, a reference to a top-level
    // declaration, or a local element with a named type.
    xmlNode* d = document_->CreateElement(u"xs:element");
    if (d == nullptr) throw std::bad_alloc();
    const ChildWalk walk = WalkChildren(child);
    const int attributes = CountNonBandAttributes(child);
    NestedSchemaRun run;
    GobDefinition* nested = walk.elements == 0 ? NestedReportOf(child) : nullptr;
    if (nested != nullptr && OpenNestedSchemaRun(instance_, nested, 1, &run)) {
        // A nested report's element, holding the child's root.
        LXXML::SetAttribute(d, u"name", name);
        xmlNode* complexType = document_->CreateElement(u"xs:complexType");
        if (complexType == nullptr || xmlAddChild(d, complexType) == nullptr) {
            xmlFreeNode(d);
            throw std::bad_alloc();
        }
        xmlNode* root = Append(Append(complexType, u"xs:sequence"), u"xs:element");
        LXXML::SetAttribute(root, u"ref", run.rootName);
        LXXML::SetAttribute(root, u"minOccurs", u"0");
        DeclareAttributes(child, complexType);
    } else if (child->children == nullptr && attributes > 0) {
        LXXML::SetAttribute(d, u"name", name);
        DeclareAttributeOnlyType(child, d);
    } else if (walk.elements > 0 || attributes == 0) {
        // Elements with children, and text elements without attributes, have a top-level
        // declaration of this name to refer to.
        LXXML::SetAttribute(d, u"ref", name);
    } else {
        LXXML::SetAttribute(d, u"name", name);
        // Names the type GenerateFromTemplate writes for simple elements with attributes. As no
        // top-level element is made for those, nillable has to be set here, looked up by the
        // element's first text node.
        LXXML::SetAttribute(d, u"type", std::u16string(name) + u"_type");
        std::u16string text;
        for (const xmlNode* c = child->children; c != nullptr; c = c->next) {
            if (c->type != XML_TEXT_NODE) continue;
            text = XmlWide(c->content);
            break;
        }
        if (DescribedAcceptsNull(context_.DescribedColumns(), FindValueControl(instance_, text), text))
            LXXML::SetAttribute(d, u"nillable", u"true");
    }
    // Code 0 writes neither limit, since XML Schema's default is exactly one occurrence.
    if (occurrence == 1 || occurrence == 2) LXXML::SetAttribute(d, u"minOccurs", u"0");
    if (occurrence == 3) LXXML::SetAttribute(d, u"minOccurs", u"1");
    if (occurrence == 2 || occurrence == 3) LXXML::SetAttribute(d, u"maxOccurs", u"unbounded");
    if (xmlAddChild(parent, d) == nullptr) {
        // The parent did not take the node, so nothing else owns it and it is freed here before
        // the failure is thrown.
        xmlFreeNode(d);
        throw std::bad_alloc();
    }
}

void LXXMLSchema2001::DeclareSimpleContentType(xmlNode* schema, std::u16string_view typeName, std::u16string_view base,
                                               const SimpleElement& element) {
    // Text together with attributes needs a complex type with simple content: the extension's base
    // carries the type of the text, and the attributes are added to it.
    xmlNode* type = Append(schema, u"xs:complexType");
    LXXML::SetAttribute(type, u"name", typeName);
    xmlNode* content = Append(type, u"xs:simpleContent");
    xmlNode* extension = Append(content, u"xs:extension");
    LXXML::SetAttribute(extension, u"base", base);
    for (const std::u16string& name : element.attributes) {
        xmlNode* attribute = Append(extension, u"xs:attribute");
        LXXML::SetAttribute(attribute, u"name", name);
        LXXML::SetAttribute(attribute, u"type", u"xs:string");
    }
}

void LXXMLSchema2001::DeclareAttributeOnlyType(xmlNode* element, xmlNode* declaration) {
    // A complex type that holds attributes and no content model permits neither text nor child
    // elements.
    DeclareAttributes(element, Append(declaration, u"xs:complexType"));
}

// --- DTD ---

int32_t LXXMLDTD::BeginSchema(int, xmlNode**) { return int32_t(0x80004001); }
int32_t LXXMLDTD::EndSchema(int) { return int32_t(0x80004001); }
int32_t LXXMLDTD::MarkSchemaLocation(xmlNode*, std::u16string_view) { return int32_t(0x80004001); }

bool LXXMLDTD::DeclareNestedReport(xmlNode* element) {
    GobDefinition* control = NestedReportOf(element);
    if (control == nullptr) return false;
    NestedSchemaRun run;
    if (!OpenNestedSchemaRun(instance_, control, 2, &run)) return false;
    // The record's name stays empty, which tells GenerateFromTemplate to copy nestedText out as it
    // stands.
    Element record;
    const std::u16string name = NameOf(element);
    if (FirstDeclaration(name)) {
        // The element holds the child's root; a composite report names it
        // like the child's root, and one name has one declaration.
        record.nestedText = u"<!ELEMENT " + name +
                            (run.rootName == name ? std::u16string(u" ANY>") : u" (" + run.rootName + u"?)>") + u"\r\n";
        std::vector<std::u16string> attributes;
        for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
            if (!IsMarker(a)) attributes.push_back(XmlWide(a->name));
        WriteAttributes(&record.nestedText, name, attributes);
    }
    // The child's declarations are generated at once, while the run is open, and kept as finished
    // text behind the element's own declaration.
    LXXMLDTD writer(*run.context, *this);
    std::u16string text;
    writer.GenerateFromTemplate(run.tmpl, nullptr, 1, &text);
    record.nestedText += text;
    // Added at the end, whereas DeclareContent inserts at the front, so nested reports' texts
    // follow the declarations of the elements around them.
    elements_.push_back(std::move(record));
    return true;
}

void LXXMLDTD::DeclareContent(xmlNode* element) {
    const ChildWalk walk = WalkChildren(element);
    if (walk.elements == 0) {
        if (!DeclareNestedReport(element)) CollectSimpleElement(element);
        return;
    }
    Element record;
    record.name = NameOf(element);
    if (walk.text) {
        // Mixed content names each element once.
        std::vector<std::u16string> names;
        for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
            // A DTD does not allow a name twice in mixed content: children a, b, a give (#PCDATA |
            // a | b)*. This form says nothing about order or number, so the particles are not used
            // for it.
            if (c->type == XML_ELEMENT_NODE && std::find(names.begin(), names.end(), NameOf(c)) == names.end())
                names.push_back(NameOf(c));
        }
        record.content = u"(#PCDATA";
        for (const std::u16string& name : names) record.content += u" | " + name;
        record.content += u")*";
    } else {
        record.content = ContentModel(ContentOf(element));
    }
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE) DeclareContent(c);
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
        if (!IsMarker(a)) record.attributes.push_back(XmlWide(a->name));
    // Inserted after the children have been walked, so a parent precedes its descendants and the
    // root ends up first. Siblings come out reversed: a root with a and b, both having children,
    // gives root, b, a.
    elements_.insert(elements_.begin(), std::move(record));
}

// Writes one bracketed list and calls itself for inner groups, for example (title, (row, foot)*).
// The list must not be empty, as "()" is no valid model; DeclareContent calls it just for elements
// that have element children.
std::u16string LXXMLDTD::ContentModel(const std::vector<Particle>& particles) {
    std::u16string out = u"(";
    for (size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        if (i > 0) out += u", ";
        out += p.element != nullptr ? NameOf(p.element) : ContentModel(p.sequence);
        out += p.repeats ? (p.optional ? u"*" : u"+") : (p.optional ? u"?" : u"");
    }
    return out + u")";
}

void LXXMLDTD::WriteAttributes(std::u16string* out, const std::u16string& name,
                               const std::vector<std::u16string>& attributes) {
    // An attribute list without attributes is left out altogether.
    if (attributes.empty()) return;
    *out += u"<!ATTLIST " + name + u"\r\n";
    for (size_t i = 0; i < attributes.size(); ++i) {
        *out += u"\t" + attributes[i] + u" CDATA #REQUIRED";
        // The last attribute's line also closes the declaration.
        if (i + 1 == attributes.size()) *out += u">";
        *out += u"\r\n";
    }
}

int32_t LXXMLDTD::GenerateFromTemplate(LXXML& tmpl, xmlNode*, int, std::u16string* text) {
    if (tmpl.Root() == nullptr) return xmlFail;
    try {
        // The document element declares the namespace of xsi:nil, which a
        // simple element may carry for a null (in lists of their own, beside
        // the template's attributes).
        const std::u16string rootName = NameOf(tmpl.Root());
        // XML merges several attribute lists for one element, so these can stand beside the one
        // from WriteAttributes. In a nested run no root gets the namespace, since the enclosing
        // document's root declares it.
        auto declareInstance = [&](std::u16string* out, const std::u16string& name, bool simple) {
            if (name == rootName && !context_.nested) {
                *out += u"<!ATTLIST " + name + u" xmlns:xsi CDATA #FIXED \"" + std::u16string(kInstanceNamespace) +
                        u"\">\r\n";
            }
            if (simple) *out += u"<!ATTLIST " + name + u" xsi:nil (true|false) #IMPLIED>\r\n";
        };
        // Fills elements_ and simple_, which the two loops below write out.
        DeclareContent(tmpl.Root());
        std::u16string out;
        for (const Element& e : elements_) {
            if (e.name.empty()) {
                out += e.nestedText;
                continue;
            }
            // Among records of one name the one nearest the front is written, which is the one
            // whose walk ended last.
            if (!FirstDeclaration(e.name)) continue;
            out += u"<!ELEMENT " + e.name + u" " + e.content + u">\r\n";
            WriteAttributes(&out, e.name, e.attributes);
            declareInstance(&out, e.name, false);
        }
        for (const SimpleElement& s : simple_) {
            // Elements with children have taken their names by now, so a name used both ways keeps
            // its element content and is not declared a second time as text.
            if (!FirstDeclaration(s.name)) continue;
            out += u"<!ELEMENT " + s.name + u" (#PCDATA)>\r\n";
            WriteAttributes(&out, s.name, s.attributes);
            declareInstance(&out, s.name, true);
        }
        if (text != nullptr) *text = std::move(out);
        return xmlOk;
    } catch (...) {
        return xmlFail;
    }
}

// --- running the writers ---

std::unique_ptr<LXXMLSchema> MakeSchemaWriter(XmlExportContext& context) {
    if (context.metadataType == 1) {
        auto writer = std::make_unique<LXXMLSchema2001>(context);
        writer->SetNamespace(context.namespacePrefix, context.namespaceUri);
        return writer;
    }
    if (context.metadataType == 2) return std::make_unique<LXXMLDTD>(context);
    // Another metadata type has no writer, and WriteXmlMetadata then reports success without
    // writing anything.
    return nullptr;
}

int32_t WriteXmlMetadata(XmlExportContext& context, LXXML& tmpl, int inside) {
    try {
        std::unique_ptr<LXXMLSchema> writer = MakeSchemaWriter(context);
        if (writer == nullptr) return xmlOk;
        xmlNode* schema = nullptr;
        // Only the XML Schema has an element to open. For a DTD the schema node stays null, which
        // its writer does not use.
        if (context.metadataType == 1) {
            int32_t status = writer->BeginSchema(inside, &schema);
            if (status < 0) return status;
        }
        std::u16string text;
        int32_t status = writer->GenerateFromTemplate(tmpl, schema, inside, &text);
        if (status < 0) return status;
        // The result is deliberately not tested: both writers return 0x80004001, negative as a
        // status, which would otherwise fail the whole pass.
        writer->EndSchema(inside);
        // A DTD is plain text and not nodes, so it is handed on in the context, where DtdFileText
        // picks it up.
        if (context.metadataType == 2) context.dtdText = std::move(text);
        return xmlOk;
    } catch (...) {
        return xmlFail;
    }
}

LXXMLSchemaRenderer::LXXMLSchemaRenderer(std::unique_ptr<XmlExportContext> context) : context_(std::move(context)) {}
LXXMLSchemaRenderer::~LXXMLSchemaRenderer() = default;

int32_t LXXMLSchemaRenderer::Render() {
    XmlExportContext& context = *context_;
    if (context.metadataType != 1 && context.metadataType != 2) return xmlFail;
    if (context.templateText.empty()) {
        if (context.bandRootName.empty()) context.bandRootName = u"data";
        // The rendered bands take the template's place in the context, so from here on both cases
        // are parsed alike.
        context.templateText = RenderBandRows(context, context.bandRootName);
    }
    LXXML tmpl;
    int32_t status = tmpl.LoadText(context.templateText);
    if (status < 0) return status;
    if (tmpl.Root() == nullptr) return xmlFail;
    // The schema document: the encoding of the template in use (none without
    // one), declared, without a document type node.
    CLX_ExportDataXMLTemplate* used = FindXmlExportTemplate(context.instance);
    shComString* encoding = used != nullptr ? used->GetText(xtEncoding) : nullptr;
    context.encoding = encoding != nullptr ? std::u16string(encoding->Text()) : std::u16string();
    // The document must exist before WriteXmlMetadata, as the writer takes its pointer when it is
    // made. A DTD gets one too, though its text lives in dtdText; the save methods read a missing
    // document as "not rendered".
    context.document = std::make_unique<LXXML>();
    xmlNode* root = nullptr;
    status = context.metadataType == 1
                 ? context.document->CreateDocument(u"xs", u"xs:schema", {}, {}, {}, &root)
                 : context.document->CreateDocument({}, XmlWide(tmpl.Root()->name), {}, {}, {}, &root);
    if (status < 0) return status;
    context.document->SetXmlDeclaration(u"1.0", context.encoding, {});
    // Passing 1 makes the document's root serve as the schema element.
    return WriteXmlMetadata(context, tmpl, 1);
}

std::u16string LXXMLSchemaRenderer::DtdFileText(std::u16string_view encoding) const {
    // Without an encoding the text is declared as UTF-16LE, the same fallback SaveToFile uses, so
    // the declaration and the bytes written agree.
    std::u16string e = encoding.empty() ? std::u16string(u"UTF-16LE") : std::u16string(encoding);
    return u"<?xml version=\"" + context_->version + u"\" encoding=\"" + e + u"\"?>" + context_->dtdText;
}

int32_t LXXMLSchemaRenderer::SaveToFile(std::u16string_view path, std::u16string_view encoding) {
    // Nothing has been rendered: no file is opened and 0 is returned, which callers testing for a
    // negative status take as success.
    if (context_->document == nullptr) return 0;
    if (context_->metadataType == 1) return context_->document->SaveToFile(path, encoding, true);
    const std::u16string e = encoding.empty() ? std::u16string(u"UTF-16LE") : std::u16string(encoding);
    int code = -1;
    // Names are compared without regard to case. An encoding outside these four leaves the code at
    // -1 and fails before the file is opened.
    if (text16::EqualNoCase(e, u"UTF-16LE") || text16::EqualNoCase(e, u"UTF-16")) code = shEncUtf16LE;
    if (text16::EqualNoCase(e, u"UTF-16BE")) code = shEncUtf16BE;
    if (text16::EqualNoCase(e, u"UTF-8")) code = shEncUtf8;
    if (text16::EqualNoCase(e, u"windows-1252")) code = shEncAnsi;
    if (code < 0) return xmlFail;
    const std::u16string text = DtdFileText(e);
    shFile* file = shFileOpenWrite(path);
    if (file == nullptr) return xmlFail;
    // The count is compared in bytes of the UTF-16 text whatever the encoding: 100 code units must
    // report 200, also for UTF-8. Another count means a failed write, and the file is discarded.
    if (shFileWriteEncoded(file, text, code) != text.size() * 2) {
        shFileDiscard(file);
        return xmlFail;
    }
    // A failing close counts as a failed save too.
    return shFileClose(file) ? xmlOk : xmlFail;
}

int32_t LXXMLSchemaRenderer::SaveToText(std::u16string* out) {
    if (context_->document == nullptr) return 0;
    // The DTD text below is added to whatever out already holds, and names UTF-16LE regardless of
    // the context's encoding, because the string handed over is UTF-16.
    if (context_->metadataType == 1) return context_->document->SaveToText(true, context_->encoding, out);
    *out += DtdFileText(u"UTF-16LE");
    return xmlOk;
}

int32_t RunXmlSchemaPass(LXXMLSchemaRenderer& renderer, LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    const int32_t saved = table != nullptr ? table->currentRow : 0;
    // Rendering runs with the first row as the current one, and the caller's row is put back
    // whether Render succeeded or not. A return added between the two would leave the report on
    // row 0.
    if (table != nullptr) table->currentRow = 0;
    const int32_t status = renderer.Render();
    if (table != nullptr) table->currentRow = saved;
    return status;
}

bool GenerateXMLSchemaText(LXInstance* instance, int kind, std::u16string* out) {
    if (instance == nullptr || (kind != 1 && kind != 2)) return false;
    auto context = std::make_unique<XmlExportContext>(instance);
    context->metadataType = kind;
    LXXMLSchemaRenderer renderer(std::move(context));
    if (RunXmlSchemaPass(renderer, instance) < 0) return false;
    return renderer.SaveToText(out) >= 0;
}

// "out/Sales 2020.v1.xml" gives "Sales_2020": folder off, cut at the first ".", blanks replaced.
// "2020 sales.xml" gives "", since an XML name cannot begin with a digit; Render then falls back
// to "data".
std::u16string RootNameOfFile(const std::u16string& fileName) {
    const size_t slash = fileName.find_last_of(u"/\\");
    std::u16string name = fileName.substr(slash == std::u16string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find(u'.'));
    std::replace(name.begin(), name.end(), u' ', u'_');
    return IsValidXmlName(name) ? name : std::u16string();
}

int32_t SaveXmlSchemaFile(LXInstance* instance, int kind, const std::u16string& path) {
    if (instance == nullptr || (kind != 1 && kind != 2)) return -1;
    auto context = std::make_unique<XmlExportContext>(instance);
    context->metadataType = kind;
    // The file's name serves as root name only when the context brings none of its own.
    if (context->bandRootName.empty()) context->bandRootName = RootNameOfFile(path);
    LXXMLSchemaRenderer renderer(std::move(context));
    if (RunXmlSchemaPass(renderer, instance) < 0) return -1;
    return renderer.SaveToFile(path, renderer.Context().encoding) < 0 ? -1 : 1;
}

bool GenerateExportText(LXInstance* instance, int kind, std::u16string* out) {
    // Kind 3 is XSL-FO text. Other kinds go to the schema generator, which refuses all but 1 and
    // 2.
    if (kind == 3) return GenerateXSLFOText(instance, out);
    return GenerateXMLSchemaText(instance, kind, out);
}
