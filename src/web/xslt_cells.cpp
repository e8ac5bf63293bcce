// The generator's cells. Each kind the walk recognises has its operation
// here; the naming rules they share are LXXSLTGenerator::NameCell and
// RowSuffixText, the template helpers AddPageRowParam, FindTemplate and
// AddTabIndexCase. A kind without its own template yet is written as the
// page shows it (WriteStaticCell): the page stays whole, its value is not
// in the data.
#include <libxml/tree.h>

#include <string>

#include "web/xhtml_dom.h"
#include "web/xslt_generator.h"
#include "xml/xml_document.h"

int32_t LXXSLTGenerator::WriteStaticCell(xmlNode* cell) { return DeepCopyIntoBand(cell, false); }

// A value shown as text (or as markup): the cell's first child becomes the
// data element's content; the template shows the current element's text
// (or copies its nodes) in a copy of the cell.
int32_t LXXSLTGenerator::WriteTextCell(xmlNode* cell, bool markup) {
    const std::u16string tag = DomName(cell);
    const bool nameMode = tag != u"div" && tag != u"span";
    std::u16string keyAttribute = u"name";
    if (!nameMode) keyAttribute = DomHasAttr(cell, u"id") ? u"id" : u"class";
    const XsltCellName name = NameCell(DomAttr(cell, keyAttribute), true);

    xmlNode* data = nullptr;
    if (!name.key.empty()) {
        data = NewData(name.dataName);
        if (data == nullptr) return xsFail;
        if (!nameMode && settings_.pagingMethod == xsPagingXmlClient && settings_.rowsPerDetail > 1)
            DomSetAttr(data, u"gob", u"text");
        int32_t r = Append(dataPos_, data);
        if (r < 0) return r;
        if (cell->children != nullptr) {
            xmlNode* value = xmlDocCopyNode(cell->children, Data()->Doc(), markup ? 1 : 2);
            r = Append(data, value);
            if (r < 0) return r;
        }
    }
    if (name.rowSuffixed && !name.writeTemplate) return xsOk;

    xmlNode* templ = NewXsl("template");
    if (templ == nullptr) return xsFail;
    if (!name.key.empty()) DomSetAttr(templ, u"match", name.dataName);
    NameUnmatched(templ);
    int32_t r = Append(styleRoot_, templ);
    if (r < 0) return r;
    xmlNode* copy = CopyToStyle(cell, false);
    if (copy == nullptr) return xsFail;
    if (name.rowSuffixed) {
        r = AddPageRowParam(templ);
        if (r < 0) {
            xmlFreeNode(copy);
            return r;
        }
        DomSetAttr(copy, keyAttribute, name.prefix + name.rowSuffixText);
    }
    EscapeAttributeBraces(copy);
    r = Append(templ, copy);
    if (r < 0) return r;
    xmlNode* value = NewXsl(markup ? "copy-of" : "value-of");
    r = Append(copy, value);
    if (r < 0) return r;
    DomSetAttr(value, u"select", markup ? u"node()" : u"text()");
    if (!markup && cell->children != nullptr) {
        for (xmlNode* c = cell->children->next; c != nullptr; c = c->next) {
            xmlNode* rest = CopyToStyle(c, true);
            EscapeAttributeBraces(rest, true);
            r = Append(copy, rest);
            if (r < 0) return r;
        }
    }
    return xsOk;
}

// Links, check boxes, radio buttons, edit fields and lists: written as the
// page shows them until their templates are built.
int32_t LXXSLTGenerator::WriteLinkCell(xmlNode* cell) { return WriteStaticCell(cell); }

int32_t LXXSLTGenerator::WriteCheckBoxCell(xmlNode* cell, xmlNode*) { return WriteStaticCell(cell); }

int32_t LXXSLTGenerator::WriteRadioButtonCell(xmlNode* cell, xmlNode*) { return WriteStaticCell(cell); }

int32_t LXXSLTGenerator::WriteEditFieldCell(xmlNode* cell) { return WriteStaticCell(cell); }

int32_t LXXSLTGenerator::WriteDropDownListCell(xmlNode* cell) { return WriteStaticCell(cell); }
