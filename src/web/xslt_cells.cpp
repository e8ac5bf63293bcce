// The generator's cells. Each kind the walk recognises has its operation
// here; the naming rules they share are LXXSLTGenerator::NameCell and
// RowSuffixText, the template helpers AddPageRowParam, FindTemplate and
// AddTabIndexCase. Row values reach the style sheet only as XPath string
// literals or literal attribute values (braces doubled), never as markup.
#include <libxml/tree.h>

#include <string>

#include "web/xhtml_dom.h"
#include "web/xslt_generator.h"
#include "xml/xml_document.h"

namespace {

bool HasAttribute(xmlNode* element, const char* name) {
    return xmlHasProp(element, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}


// A value as an XPath 1.0 string literal: quoted with ' or ", or, when it
// holds both, joined with concat() around its quotes.
std::u16string XPathLiteral(std::u16string_view value) {
    if (value.find(u'\'') == std::u16string_view::npos) return u"'" + std::u16string(value) + u"'";
    if (value.find(u'"') == std::u16string_view::npos) return u"\"" + std::u16string(value) + u"\"";
    std::u16string out = u"concat(";
    size_t start = 0;
    while (start < value.size()) {
        const size_t quote = value.find(u'\'', start);
        if (quote != start) {
            const size_t end = quote == std::u16string_view::npos ? value.size() : quote;
            out += u"'" + std::u16string(value.substr(start, end - start)) + u"',";
            start = end;
            continue;
        }
        out += u"\"'\",";
        ++start;
    }
    out.back() = u')';
    return out;
}

// An attribute of a literal result element that must come out as it
// stands: XSLT reads every brace of it as a value template.
void SetLiteralAttribute(xmlNode* element, std::u16string_view name, std::u16string_view value) {
    std::u16string literal;
    for (char16_t c : value) {
        literal.push_back(c);
        if (c == u'{' || c == u'}') literal.push_back(c);
    }
    DomSetAttr(element, name, literal);
}

// The first element child with a non-empty "tabindex".
xmlNode* FirstWithTabIndex(xmlNode* parent) {
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (DomIsElement(c) && DomHasAttr(c, u"tabindex")) return c;
    }
    return nullptr;
}

// The first child element of parent named localName (any namespace), and
// among the children the one whose "name" is the given name.
xmlNode* ChildNamed(xmlNode* parent, std::u16string_view localName) {
    if (parent == nullptr) return nullptr;
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (DomName(c) == localName) return c;
    }
    return nullptr;
}

xmlNode* ChildWithName(xmlNode* parent, std::u16string_view name) {
    if (parent == nullptr) return nullptr;
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (DomIsElement(c) && DomAttr(c, u"name") == name) return c;
    }
    return nullptr;
}

xmlNode* LastElement(xmlNode* parent) {
    if (parent == nullptr) return nullptr;
    for (xmlNode* c = parent->last; c != nullptr; c = c->prev) {
        if (DomIsElement(c)) return c;
    }
    return nullptr;
}

// A node made for a template and not yet in the tree is freed when the
// cell ends before attaching it.
struct Detached {
    xmlNode* node = nullptr;
    ~Detached() {
        if (node != nullptr && node->parent == nullptr) xmlFreeNode(node);
    }
};

}  // namespace

int32_t LXXSLTGenerator::WriteStaticCell(xmlNode* cell) { return DeepCopyIntoBand(cell, false); }

// A value shown as text (or as markup): the cell's first child becomes the
// data element's content; the template shows the current element's text
// (or copies its nodes) in a copy of the cell.
int32_t LXXSLTGenerator::WriteTextCell(xmlNode* cell, bool markup) {
    const bool nameMode = !XsltIsNamed(cell, "div") && !XsltIsNamed(cell, "span");
    std::u16string keyAttribute = u"name";
    if (!nameMode) keyAttribute = XsltHasValue(cell, "id") ? u"id" : u"class";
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


namespace {

// An "xsl:attribute" of the given name appended to element.
xmlNode* AddAttributeInstruction(LXXSLTGenerator& gen, xmlNode* element, std::u16string_view name) {
    xmlNode* a = gen.NewXsl("attribute");
    if (a == nullptr || element == nullptr) {
        if (a != nullptr) xmlFreeNode(a);
        return nullptr;
    }
    DomSetAttr(a, u"name", name);
    DomAppend(element, a);
    return a;
}

xmlNode* AddValueOf(LXXSLTGenerator& gen, xmlNode* parent, std::u16string_view select) {
    xmlNode* v = gen.NewXsl("value-of");
    if (v == nullptr || parent == nullptr) {
        if (v != nullptr) xmlFreeNode(v);
        return nullptr;
    }
    DomSetAttr(v, u"select", select);
    DomAppend(parent, v);
    return v;
}

// "value" of an input taken from the row: the attribute instruction with
// the current element's text.
int32_t AddValueAttribute(LXXSLTGenerator& gen, xmlNode* input) {
    xmlNode* a = AddAttributeInstruction(gen, input, u"value");
    return a != nullptr && AddValueOf(gen, a, u"text()") != nullptr ? xsOk : xsFail;
}

// An "xsl:if" on test that sets the attribute (checked, selected) to its
// own name.
int32_t AddStateTest(LXXSLTGenerator& gen, xmlNode* parent, std::u16string_view test, std::u16string_view state) {
    xmlNode* c = gen.NewXsl("if");
    if (c == nullptr || parent == nullptr) {
        if (c != nullptr) xmlFreeNode(c);
        return xsFail;
    }
    DomSetAttr(c, u"test", test);
    DomAppend(parent, c);
    xmlNode* a = AddAttributeInstruction(gen, c, state);
    if (a == nullptr) return xsFail;
    gen.Stylesheet()->AppendText(a, state);
    return xsOk;
}

// The first row's "tabindex" instruction with its first case.
int32_t AddTabIndexAttribute(LXXSLTGenerator& gen, xmlNode* element, std::u16string_view tabIndex) {
    xmlNode* a = AddAttributeInstruction(gen, element, u"tabindex");
    if (a == nullptr) return xsFail;
    return gen.AddTabIndexCase(a, tabIndex, false);
}

// A later row's tab index: one more case in the instruction of the first
// row's template for key (the element copy is the template's last
// element; inner: the element inside it that carries the instruction).
int32_t AddLaterRowTabIndex(LXXSLTGenerator& gen, std::u16string_view key, xmlNode* tabbed, std::u16string_view inner) {
    if (tabbed == nullptr) return xsOk;
    xmlNode* templ = nullptr;
    int32_t r = gen.FindTemplate(key, &templ);
    if (r < 0) return r;
    xmlNode* holder = LastElement(templ);
    if (!inner.empty()) holder = ChildNamed(holder, inner);
    xmlNode* target = ChildWithName(holder, u"tabindex");
    if (target == nullptr) return xsOk;  // no first-row instruction: no case
    return gen.AddTabIndexCase(target, DomAttr(tabbed, u"tabindex"), false);
}

// The data element of a cell with its text, at the band row.
xmlNode* AddDataElement(LXXSLTGenerator& gen, std::u16string_view name) {
    xmlNode* data = gen.NewData(name);
    if (data == nullptr || gen.DataPosition() == nullptr) {
        if (data != nullptr) xmlFreeNode(data);
        return nullptr;
    }
    DomAppend(gen.DataPosition(), data);
    return data;
}

}  // namespace

// A value with a link: the anchor's text goes into the data; the template
// shows it as the anchor's text and, when the href carries it after an
// "=", inside the href too.
int32_t LXXSLTGenerator::WriteLinkCell(xmlNode* cell) {
    Detached templ{NewXsl("template")};
    xmlNode* copy = CopyToStyle(cell, false);
    if (templ.node == nullptr || copy == nullptr) {
        if (copy != nullptr) xmlFreeNode(copy);
        return xsFail;
    }
    EscapeAttributeBraces(copy);
    DomAppend(templ.node, copy);
    for (xmlNode* c = cell->children; c != nullptr; c = c->next) {
        xmlNode* part = CopyToStyle(c, false);
        if (part == nullptr) return xsFail;
        DomAppend(copy, part);
        if (!DomIsElement(c)) continue;
        const std::u16string href = DomAttr(part, u"href");
        const std::u16string name = DomAttr(part, u"name");
        std::u16string value;
        size_t split = std::u16string::npos;
        if (!name.empty()) {
            xmlNode* data = AddDataElement(*this, name);
            if (data == nullptr) return xsFail;
            DomSetAttr(templ.node, u"match", name);
            if (c->children != nullptr) {
                xmlNode* text = xmlDocCopyNode(c->children, Data()->Doc(), 2);
                if (text == nullptr) return xsFail;
                DomAppend(data, text);
                value = DomValue(c->children);
                if (!value.empty()) {
                    const size_t at = href.find(u"=" + value);
                    if (at != std::u16string::npos && at > 0) split = at;
                }
            }
        }
        EscapeAttributeBraces(part);
        if (split != std::u16string::npos) {
            DomRemoveAttr(part, u"href");
            xmlNode* a = AddAttributeInstruction(*this, part, u"href");
            if (a == nullptr) return xsFail;
            Stylesheet()->AppendText(a, std::u16string_view(href).substr(0, split + 1));
            if (AddValueOf(*this, a, u"text()") == nullptr) return xsFail;
            const size_t rest = split + 1 + value.size();
            if (rest < href.size()) Stylesheet()->AppendText(a, std::u16string_view(href).substr(rest));
        } else if (HasAttribute(part, "href")) {
            // The row's address as it stands: no brace of it is a template.
            SetLiteralAttribute(part, u"href", href);
        }
        if (AddValueOf(*this, part, u"text()") == nullptr) return xsFail;
    }
    NameUnmatched(templ.node);
    return Append(styleRoot_, templ.node);
}

// A check box: the data holds the row's value, the template sets the
// input's value from it and checks the box when the value equals the one
// the first row was checked with (or differs from the one it was left
// unchecked with).
int32_t LXXSLTGenerator::WriteCheckBoxCell(xmlNode* cell, xmlNode*) {
    const std::u16string keyAttribute = DomHasAttr(cell, u"id") ? u"id" : u"class";
    const XsltCellName name = NameCell(DomAttr(cell, keyAttribute), false);
    const bool templateCase = !name.rowSuffixed || name.writeTemplate;
    int32_t r = xsOk;
    if (!templateCase) {
        r = AddLaterRowTabIndex(*this, name.prefix, FirstWithTabIndex(cell), u"input");
        if (r < 0) return r;
    }
    Detached templ;
    xmlNode* copy = nullptr;
    if (templateCase) {
        templ.node = NewXsl("template");
        copy = CopyToStyle(cell, false);
        if (templ.node == nullptr || copy == nullptr) {
            if (copy != nullptr) xmlFreeNode(copy);
            return xsFail;
        }
        if (name.rowSuffixed) {
            r = AddPageRowParam(templ.node);
            if (r < 0) {
                xmlFreeNode(copy);
                return r;
            }
            DomSetAttr(copy, keyAttribute, name.prefix + name.rowSuffixText);
        }
        EscapeAttributeBraces(copy);
        DomAppend(templ.node, copy);
    }
    for (xmlNode* c = cell->children; c != nullptr; c = c->next) {
        if (!DomIsElement(c)) {
            if (templateCase) {
                r = Append(copy, CopyToStyle(c, false));
                if (r < 0) return r;
            }
            continue;
        }
        if (!HasAttribute(c, "value")) continue;
        const std::u16string value = DomAttr(c, u"value");
        const std::u16string dataName = name.rowSuffixed ? name.prefix : DomAttr(c, u"name");
        if (HasAttribute(c, "name")) {
            xmlNode* data = AddDataElement(*this, dataName);
            if (data == nullptr) return xsFail;
            Data()->AppendText(data, value);
        }
        if (!templateCase) return xsOk;
        if (!dataName.empty()) DomSetAttr(templ.node, u"match", dataName);
        xmlNode* input = CopyToStyle(c, false);
        if (input == nullptr) return xsFail;
        DomRemoveAttr(input, u"value");
        const bool checked = DomAttr(c, u"checked") == u"checked";
        if (checked) DomRemoveAttr(input, u"checked");
        std::u16string tabIndex;
        if (name.rowSuffixed) {
            DomSetAttr(input, u"name", name.prefix + name.rowSuffixText);
            tabIndex = DomAttr(input, u"tabindex");
            DomRemoveAttr(input, u"tabindex");
        }
        EscapeAttributeBraces(input);
        DomAppend(copy, input);
        r = AddValueAttribute(*this, input);
        if (r >= 0 && !tabIndex.empty()) r = AddTabIndexAttribute(*this, input, tabIndex);
        if (r >= 0) r = AddStateTest(*this, input, (checked ? u"text()=" : u"text()!=") + XPathLiteral(value), u"checked");
        if (r < 0) return r;
    }
    if (!templateCase) return xsOk;
    NameUnmatched(templ.node);
    return Append(styleRoot_, templ.node);
}

// A group of radio buttons: the data holds the checked button's value
// (empty when none is); each button of the template is checked when the
// row's value is its own. Tab indexes differ by row: one named template
// holds them, each button calls it.
int32_t LXXSLTGenerator::WriteRadioButtonCell(xmlNode* cell, xmlNode*) {
    const std::u16string keyAttribute = DomHasAttr(cell, u"id") ? u"id" : u"class";
    const XsltCellName name = NameCell(DomAttr(cell, keyAttribute), false);
    // Without a key there is no name for the row's value.
    if (name.key.empty()) return WriteStaticCell(cell);
    const bool templateCase = !name.rowSuffixed || name.writeTemplate;
    const std::u16string tabTemplateName = name.prefix + u"_tabindex";
    int32_t r = xsOk;
    if (!templateCase) {
        if (xmlNode* tabbed = FirstWithTabIndex(cell)) {
            xmlNode* named = nullptr;
            r = FindTemplate(tabTemplateName, &named);
            if (r >= 0 && named != nullptr) r = AddTabIndexCase(named, DomAttr(tabbed, u"tabindex"), true);
            if (r < 0) return r;
        }
    }
    Detached templ;
    xmlNode* copy = nullptr;
    if (templateCase) {
        templ.node = NewXsl("template");
        copy = CopyToStyle(cell, false);
        if (templ.node == nullptr || copy == nullptr) {
            if (copy != nullptr) xmlFreeNode(copy);
            return xsFail;
        }
        if (name.rowSuffixed) {
            r = AddPageRowParam(templ.node);
            if (r < 0) {
                xmlFreeNode(copy);
                return r;
            }
            DomSetAttr(copy, keyAttribute, name.prefix + name.rowSuffixText);
        }
        EscapeAttributeBraces(copy);
        DomAppend(templ.node, copy);
    }
    xmlNode* lastRadio = nullptr;
    for (xmlNode* c = cell->children; c != nullptr; c = c->next) {
        if (DomName(c) == u"input") lastRadio = c;
    }
    bool dataWritten = false;
    bool tabTemplateWritten = false;
    for (xmlNode* c = cell->children; c != nullptr; c = c->next) {
        if (!DomIsElement(c) || DomName(c) != u"input") {
            // Text and layout between the buttons (labels, line breaks).
            if (templateCase) {
                xmlNode* part = CopyToStyle(c, true);
                EscapeAttributeBraces(part, true);
                r = Append(copy, part);
                if (r < 0) return r;
            }
            continue;
        }
        const std::u16string value = DomAttr(c, u"value");
        const bool checked = HasAttribute(c, "checked");
        if (!dataWritten && (checked || c == lastRadio)) {
            xmlNode* data = AddDataElement(*this, name.dataName);
            if (data == nullptr) return xsFail;
            if (checked) Data()->AppendText(data, value);
            dataWritten = true;
            if (!templateCase) return xsOk;
            DomSetAttr(templ.node, u"match", name.dataName);
        }
        if (!templateCase) continue;
        xmlNode* radio = CopyToStyle(c, false);
        if (radio == nullptr) return xsFail;
        DomRemoveAttr(radio, u"checked");
        std::u16string tabIndex;
        if (name.rowSuffixed) {
            std::u16string radioPrefix;
            if (SplitIdName(DomAttr(radio, u"name"), &radioPrefix, nullptr) == 1)
                DomSetAttr(radio, u"name", radioPrefix + name.rowSuffixText);
            tabIndex = DomAttr(radio, u"tabindex");
            DomRemoveAttr(radio, u"tabindex");
        }
        EscapeAttributeBraces(radio);
        if (HasAttribute(radio, "value")) SetLiteralAttribute(radio, u"value", value);
        DomAppend(copy, radio);
        if (!tabIndex.empty()) {
            if (!tabTemplateWritten) {
                xmlNode* named = NewXsl("template");
                xmlNode* param = NewXsl("param");
                if (named == nullptr || param == nullptr) {
                    if (named != nullptr) xmlFreeNode(named);
                    if (param != nullptr) xmlFreeNode(param);
                    return xsFail;
                }
                DomSetAttr(named, u"name", tabTemplateName);
                DomSetAttr(param, u"name", u"tabrow");
                DomAppend(named, param);
                r = Append(styleRoot_, named);
                if (r >= 0) r = AddTabIndexCase(named, tabIndex, true);
                if (r < 0) return r;
                tabTemplateWritten = true;
            }
            xmlNode* a = AddAttributeInstruction(*this, radio, u"tabindex");
            xmlNode* call = NewXsl("call-template");
            if (a == nullptr || call == nullptr) {
                if (call != nullptr) xmlFreeNode(call);
                return xsFail;
            }
            DomSetAttr(call, u"name", tabTemplateName);
            DomAppend(a, call);
            r = AppendWithParam(call, u"tabrow", u"$pagerow");
            if (r < 0) return r;
        }
        r = AddStateTest(*this, radio, u"text()=" + XPathLiteral(value), u"checked");
        if (r < 0) return r;
    }
    if (!templateCase) return xsOk;
    NameUnmatched(templ.node);
    return Append(styleRoot_, templ.node);
}

// An edit field: the value comes from the row, the rest from the first
// row's input.
int32_t LXXSLTGenerator::WriteEditFieldCell(xmlNode* input) {
    const std::u16string key = DomAttr(input, u"name");
    // Without a name there is no place for the row's value.
    if (key.empty()) return WriteStaticCell(input);
    const XsltCellName name = NameCell(key, false);
    const bool templateCase = !name.rowSuffixed || name.writeTemplate;
    int32_t r = xsOk;
    if (!templateCase && DomHasAttr(input, u"tabindex")) {
        r = AddLaterRowTabIndex(*this, name.prefix, input, u"");
        if (r < 0) return r;
    }
    xmlNode* data = NewData(name.dataName);
    if (data == nullptr) return xsFail;
    if (HasAttribute(input, "readonly") && settings_.pagingMethod == xsPagingXmlClient && settings_.rowsPerDetail > 1)
        DomSetAttr(data, u"gob", u"text");
    r = Append(dataPos_, data);
    if (r < 0) return r;
    Data()->AppendText(data, DomAttr(input, u"value"));
    if (!templateCase) return xsOk;

    Detached templ{NewXsl("template")};
    xmlNode* copy = CopyToStyle(input, false);
    if (templ.node == nullptr || copy == nullptr) {
        if (copy != nullptr) xmlFreeNode(copy);
        return xsFail;
    }
    DomSetAttr(templ.node, u"match", name.dataName);
    DomRemoveAttr(copy, u"value");
    std::u16string tabIndex;
    if (name.rowSuffixed) {
        r = AddPageRowParam(templ.node);
        if (r < 0) {
            xmlFreeNode(copy);
            return r;
        }
        const std::u16string relabel = name.prefix + name.rowSuffixText;
        DomSetAttr(copy, u"name", relabel);
        // Both: an input whose id is its name keeps an id of its own row.
        if (DomAttr(copy, u"class") == key) DomSetAttr(copy, u"class", relabel);
        if (DomAttr(copy, u"id") == key) DomSetAttr(copy, u"id", relabel);
        tabIndex = DomAttr(copy, u"tabindex");
        DomRemoveAttr(copy, u"tabindex");
    }
    EscapeAttributeBraces(copy);
    DomAppend(templ.node, copy);
    r = AddValueAttribute(*this, copy);
    if (r >= 0 && !tabIndex.empty()) r = AddTabIndexAttribute(*this, copy, tabIndex);
    if (r < 0) return r;
    for (xmlNode* c = input->children; c != nullptr; c = c->next) {
        xmlNode* part = CopyToStyle(c, true);
        EscapeAttributeBraces(part, true);
        r = Append(copy, part);
        if (r < 0) return r;
    }
    return Append(styleRoot_, templ.node);
}

int32_t LXXSLTGenerator::AppendOptionWithSelectedTest(xmlNode* option, xmlNode** holder, std::u16string_view test) {
    if (holder == nullptr) return xsFail;
    int32_t r = Append(*holder, option);
    if (r < 0) return r;
    *holder = option;
    return AddStateTest(*this, option, test.empty() ? std::u16string_view(u"not(node())") : test, u"selected");
}

int32_t LXXSLTGenerator::AppendWithParam(xmlNode* call, std::u16string_view name, std::u16string_view select) {
    xmlNode* p = NewXsl("with-param");
    if (p == nullptr) return xsFail;
    DomSetAttr(p, u"name", name);
    DomSetAttr(p, u"select", select);
    return Append(call, p);
}

int32_t LXXSLTGenerator::AppendNotInListOption(xmlNode* optionTemplate) {
    xmlNode* c = NewXsl("if");
    if (c == nullptr) return xsFail;
    DomSetAttr(c, u"test", u"$notinoption='true'");
    int32_t r = Append(optionTemplate, c);
    if (r < 0) return r;
    xmlNode* option = Stylesheet()->CreateElement(u"option");
    r = Append(c, option);
    if (r < 0) return r;
    DomSetAttr(option, u"value", u"{$elect}");
    DomSetAttr(option, u"selected", u"selected");
    return AddValueOf(*this, option, u"$elect") != nullptr ? xsOk : xsFail;
}

// A drop-down list: the data holds the row's value (marked when the code
// table lacks it); the template rebuilds the options and selects the one
// of the value. In a detail band row the options live in one named
// template that every row's list calls.
int32_t LXXSLTGenerator::WriteDropDownListCell(xmlNode* select) {
    const std::u16string key = DomAttr(select, u"name");
    // Without a name there is no place for the row's value.
    if (key.empty()) return WriteStaticCell(select);
    const XsltCellName name = NameCell(key, false);
    const bool firstBand = name.rowSuffixed && name.writeTemplate;
    const bool templateCase = !name.rowSuffixed || name.writeTemplate;
    const std::u16string optionTemplateName = name.prefix + u"_option";
    xmlNode* data = NewData(name.dataName);
    if (data == nullptr) return xsFail;
    Detached optionTemplate, listTemplate;
    if (firstBand) {
        optionTemplate.node = NewXsl("template");
        if (optionTemplate.node == nullptr) {
            xmlFreeNode(data);
            return xsFail;
        }
        xmlNode* elect = NewXsl("param");
        xmlNode* notInList = NewXsl("param");
        int32_t r = Append(optionTemplate.node, elect);
        int32_t r2 = Append(optionTemplate.node, notInList);
        if (r < 0 || r2 < 0) {
            xmlFreeNode(data);
            return xsFail;
        }
        DomSetAttr(optionTemplate.node, u"name", optionTemplateName);
        DomSetAttr(elect, u"name", u"elect");
        DomSetAttr(notInList, u"name", u"notinoption");
    }
    if (templateCase) {
        listTemplate.node = NewXsl("template");
        if (listTemplate.node == nullptr) {
            xmlFreeNode(data);
            return xsFail;
        }
    }
    int32_t r = Append(dataPos_, data);
    if (r < 0) return r;
    if (!templateCase && DomHasAttr(select, u"tabindex")) {
        r = AddLaterRowTabIndex(*this, name.prefix, select, u"");
        if (r < 0) return r;
    }
    xmlNode* copy = nullptr;
    if (templateCase) {
        DomSetAttr(listTemplate.node, u"match", name.dataName);
        if (name.rowSuffixed) {
            r = AddPageRowParam(listTemplate.node);
            if (r < 0) return r;
        }
        copy = CopyToStyle(select, false);
        r = Append(listTemplate.node, copy);  // frees the copy when the template is missing
        if (r < 0) return r;
        std::u16string tabIndex;
        if (name.rowSuffixed) {
            const std::u16string relabel = name.prefix + name.rowSuffixText;
            DomSetAttr(copy, u"name", relabel);
            if (DomAttr(copy, u"class") == key) {
                DomSetAttr(copy, u"class", relabel);
            } else if (DomAttr(copy, u"id") == key) {
                DomSetAttr(copy, u"id", relabel);
            }
            tabIndex = DomAttr(copy, u"tabindex");
            DomRemoveAttr(copy, u"tabindex");
        }
        EscapeAttributeBraces(copy);
        if (!tabIndex.empty()) {
            r = AddTabIndexAttribute(*this, copy, tabIndex);
            if (r < 0) return r;
        }
    }
    bool emptyValueMet = false, selectedMet = false, notInListMet = false, callPlaced = false;
    for (xmlNode* c = select->children; c != nullptr; c = c->next) {
        if (!DomIsElement(c)) {
            if (templateCase) {
                r = Append(copy, CopyToStyle(c, false));
                if (r < 0) return r;
            }
            continue;
        }
        if (DomName(c) != u"option" || !HasAttribute(c, "value")) continue;
        const std::u16string value = DomAttr(c, u"value");
        if (value.empty()) emptyValueMet = true;
        const bool notInList = DomAttr(c, u"notinoption") == u"true";
        if (DomAttr(c, u"selected") == u"selected" && !selectedMet) {
            selectedMet = true;
            if (!value.empty()) Data()->AppendText(data, value);
            if (notInList) DomSetAttr(data, u"notinoption", u"true");
            if (!templateCase) return xsOk;
        }
        if (!templateCase) continue;
        if (notInList) notInListMet = true;
        if (firstBand && !callPlaced) {
            // The call stands where the first option stood.
            xmlNode* call = NewXsl("call-template");
            r = Append(copy, call);
            if (r < 0) return r;
            DomSetAttr(call, u"name", optionTemplateName);
            r = AppendWithParam(call, u"elect", u"text()");
            if (r >= 0) r = AppendWithParam(call, u"notinoption", u"@notinoption");
            if (r < 0) return r;
            callPlaced = true;
        }
        // Options of values outside the code table are the row's own: the
        // option template shows them from the parameters instead.
        if (firstBand && notInListMet) continue;
        xmlNode* option = CopyToStyle(c, false);
        if (option == nullptr) return xsFail;
        DomRemoveAttr(option, u"selected");
        DomRemoveAttr(option, u"notinoption");
        EscapeAttributeBraces(option);
        SetLiteralAttribute(option, u"value", value);
        xmlNode* holder = firstBand ? optionTemplate.node : copy;
        // An empty value has no text at all: it is no text's match.
        r = AppendOptionWithSelectedTest(option, &holder,
                                         value.empty() ? std::u16string(firstBand ? u"string($elect)=''" : u"not(node())")
                                                       : (firstBand ? u"$elect=" : u"text()=") + XPathLiteral(value));
        if (r < 0) return r;
        if (c->children != nullptr) {
            r = Append(holder, CopyToStyle(c->children, false));
            if (r < 0) return r;
        }
    }
    if (!templateCase) return xsOk;  // a later row without a selected option
    if (firstBand) {
        r = AppendNotInListOption(optionTemplate.node);
        if (r < 0) return r;
    }
    if (!emptyValueMet) {
        // A blank choice only for a row whose value is empty, and only once
        // (a value outside the code table is its own option already).
        xmlNode* onlyEmpty = NewXsl("if");
        if (onlyEmpty == nullptr) return xsFail;
        DomSetAttr(onlyEmpty, u"test", firstBand ? u"string($elect)='' and not($notinoption='true')"
                                                 : u"not(node()) and not(@notinoption='true')");
        r = Append(firstBand ? optionTemplate.node : copy, onlyEmpty);
        if (r < 0) return r;
        xmlNode* option = Stylesheet()->CreateElement(u"option");
        if (option == nullptr) return xsFail;
        DomSetAttr(option, u"value", u"");
        xmlNode* holder = onlyEmpty;
        r = AppendOptionWithSelectedTest(option, &holder, u"");
        if (r < 0) return r;
    }
    if (optionTemplate.node != nullptr) {
        r = Append(styleRoot_, optionTemplate.node);
        if (r < 0) return r;
    }
    return Append(styleRoot_, listTemplate.node);
}
