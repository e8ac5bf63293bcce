// The generator's walk over the page tree: classification of each element,
// the band-row step that opens templates and data elements, the pending
// apply-templates at a template's first cell, and the copies of elements
// that carry no data.
#include <libxml/tree.h>

#include <cstdlib>
#include <string>

#include "web/xhtml_dom.h"
#include "web/xslt_generator.h"
#include "xml/xml_document.h"

namespace {

bool IsTextNode(const xmlNode* node) { return node != nullptr && node->type == XML_TEXT_NODE; }

// Only blanks: what XSLT drops from a style sheet's top level.
bool IsBlank(const xmlNode* node) {
    if (node->content == nullptr) return true;
    for (const xmlChar* c = node->content; *c != 0; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
    }
    return true;
}

std::u16string Decimal(long value) { return AsciiText(std::to_string(value).c_str()); }

}  // namespace

int32_t LXXSLTGenerator::Generate(xmlNode* node) {
    if (node == nullptr) return xsFail;
    int32_t result = xsOk;
    if (node->type == XML_DOCUMENT_NODE) {
        for (xmlNode* c = node->children; c != nullptr && result >= 0; c = c->next) result = Generate(c);
    } else if (node->type == XML_ELEMENT_NODE) {
        result = WalkElement(node);
    } else if (node->type == XML_DTD_NODE) {
        // The page's document type has no place in a style sheet.
    } else if (node->type == XML_TEXT_NODE && output_ == styleRoot_ && !IsBlank(node)) {
        // Text met after a band row's first cell, when the templates are
        // the output position: XSLT allows no text at the top level, so it
        // goes where a static element would.
        result = DeepCopyIntoBand(node, false);
    } else {
        result = Append(output_, CopyToStyle(node, false));
    }
    if (result < 0) ReportFailure(136);
    return result;
}

LXXSLTGenerator::Kind LXXSLTGenerator::Classify(xmlNode* element, xmlNode** input) {
    *input = nullptr;
    const std::u16string tag = DomName(element);
    if (tag == u"div" || tag == u"span" || tag == u"textarea") {
        if (DomHasAttr(element, u"valueishtml")) {
            DomRemoveAttr(element, u"valueishtml");
            return Kind::Markup;
        }
        xmlNode* child = element->children;
        if (child == nullptr) {
            return DomAttr(element, u"onclick").find(u"{../@row") != std::u16string::npos ? Kind::Text
                                                                                         : Kind::StaticResolved;
        }
        if (IsTextNode(child)) child = child->next;
        if (child == nullptr) return Kind::Text;
        if (child->type != XML_ELEMENT_NODE) return Kind::Static;
        const std::u16string type = DomAttr(child, u"type");
        *input = child;
        if (type == u"checkbox") return Kind::CheckBox;
        if (type == u"radio") return Kind::Radio;
        if (!type.empty()) return Kind::Container;
        return DomName(child) == u"a" ? Kind::Link : Kind::Container;
    }
    if (tag == u"input") {
        const std::u16string type = DomAttr(element, u"type");
        if (type == u"text" || type == u"password") return Kind::EditField;
        return Kind::Static;
    }
    if (tag == u"select") return Kind::List;
    return Kind::Static;
}

int32_t LXXSLTGenerator::WalkElement(xmlNode* element) {
    xmlNode* input = nullptr;
    const Kind kind = Classify(element, &input);
    if (kind == Kind::Static || kind == Kind::StaticResolved) {
        const bool resolve = kind == Kind::StaticResolved;
        if (templateJustOpened_) return CopyAndDescend(element, resolve, false, {});
        return DeepCopyIntoBand(element, resolve);
    }
    if (templateJustOpened_) {
        int32_t r = WritePendingApplyTemplates();
        if (r < 0) return r;
    }
    switch (kind) {
    case Kind::Text: return WriteTextCell(element, false);
    case Kind::Markup: return WriteTextCell(element, true);
    case Kind::CheckBox: return WriteCheckBoxCell(element, input);
    case Kind::Radio: return WriteRadioButtonCell(element, input);
    case Kind::Link: return WriteLinkCell(element);
    case Kind::EditField: return WriteEditFieldCell(element);
    case Kind::List: return WriteDropDownListCell(element);
    default: break;
    }
    bool dropped = false;
    std::u16string idSuffix;
    int32_t r = BandRowStep(element, &dropped, &idSuffix);
    if (r < 0) return r;
    return CopyAndDescend(element, false, dropped, idSuffix);
}

int32_t LXXSLTGenerator::WritePendingApplyTemplates() {
    xmlNode* apply = NewXsl("apply-templates");
    int32_t r = Append(output_, apply);
    if (r < 0) return r;
    if (rootApplyPending_) {
        const bool client = settings_.pagingMethod == xsPagingXmlClient;
        DomSetAttr(apply, u"select", client ? u"band_header" : u"*[not(self::detail)]");
        xmlNode* details = NewXsl("apply-templates");
        r = Append(output_, details);
        if (r < 0) return r;
        if (client) {
            const int32_t first = settings_.firstRow;
            const int64_t last = settings_.pageSize > 0
                                     ? int64_t(first) + int64_t(settings_.pageSize) * settings_.rowsPerDetail - 1
                                     : int64_t(settings_.rowCount) - 1;
            DomSetAttr(details, u"select",
                       u"*[not(self::band_header or self::band_footer)][@row >= " + Decimal(first) +
                           u" and @row <= " + Decimal(long(last)) + u"]");
        } else {
            DomSetAttr(details, u"select", u"detail");
        }
        xmlNode* sort = NewXsl("sort");
        r = Append(details, sort);
        if (r < 0) return r;
        DomSetAttr(sort, u"select", u"@row");
        DomSetAttr(sort, u"data-type", u"number");
        if (client) {
            xmlNode* footer = NewXsl("apply-templates");
            r = Append(output_, footer);
            if (r < 0) return r;
            DomSetAttr(footer, u"select", u"band_footer");
        }
        rootApplyPending_ = false;
    } else if (detailTemplateOpen_) {
        xmlNode* param = NewXsl("with-param");
        r = Append(apply, param);
        if (r < 0) return r;
        DomSetAttr(param, u"name", u"pagerow");
        DomSetAttr(param, u"select", u"$pagerow");
        detailTemplateOpen_ = false;
    }
    output_ = styleRoot_;
    templateJustOpened_ = false;
    return xsOk;
}

int32_t LXXSLTGenerator::BandRowStep(xmlNode* element, bool* dropped, std::u16string* idSuffix) {
    xmlNode* templ = NewXsl("template");
    if (templ == nullptr) return xsFail;
    bool keep = true;
    if (!rootTemplateMade_) {
        DomSetAttr(templ, u"match", settings_.dataRoot);
        rootTemplateMade_ = true;
        rootApplyPending_ = true;
    } else {
        if (insideBandRow_ && dataPos_ != nullptr && dataPos_->parent != nullptr) {
            dataPos_ = dataPos_->parent;
            insideBandRow_ = false;
        }
        currentRow_ = DomAttr(element, u"row");
        if (!currentRow_.empty()) {
            const int32_t n = int32_t(XsltLeadingNumber(currentRow_));
            if (n == settings_.rowCount - 1 && n == lastRowSeen_ && !settings_.summaryHasObjects) {
                int32_t r = PadLastPage();
                if (r < 0) {
                    xmlFreeNode(templ);
                    return r;
                }
            }
            if (firstRowSeen_ == -1) firstRowSeen_ = n;
            lastRowSeen_ = n;
            DomRemoveAttr(element, u"row");
        }
        const std::u16string className = DomAttr(element, u"class");
        const std::u16string id = DomAttr(element, u"id");
        std::u16string classPrefix, idPrefix;
        bool firstBand = false;
        const bool classNumeric = !className.empty() && SplitClassName(className, &classPrefix, &firstBand) == 1;
        const bool idNumeric = !id.empty() && SplitIdName(id, &idPrefix, idSuffix) == 1;
        std::u16string dataName;
        if (classNumeric && (id.empty() || idNumeric)) {
            if (DomAttr(element, u"__qvband") == u"detail") {
                insideDetail_ = true;
                detailSuffixText_ = classSuffixText_;
                detailSuffixNumber_ = classSuffixNumber_;
                dataName = u"detail";
                if (firstBand) {
                    DomSetAttr(templ, u"match", u"detail");
                    int32_t r = AddPageRowVariable(templ);
                    if (r < 0) {
                        xmlFreeNode(templ);
                        return r;
                    }
                    DomRemoveAttr(element, u"__qvband");
                    DomSetAttr(element, u"class", classPrefix + u"_{$pagerow}");
                    if (!id.empty()) DomSetAttr(element, u"id", idPrefix + u"_{@row}");
                    detailTemplateOpen_ = true;
                } else {
                    keep = false;
                }
            } else {
                dataName = u"band_" + classSuffixText_;
                DomSetAttr(templ, u"match", dataName);
                insideDetail_ = false;
            }
        } else if (!idSuffix->empty()) {
            dataName = u"band_" + *idSuffix;
            DomSetAttr(templ, u"match", dataName);
            insideDetail_ = false;
        }
        if (!dataName.empty()) {
            xmlNode* d = NewData(dataName);
            int32_t r = d != nullptr ? xsOk : xsFail;
            if (r >= 0 && !currentRow_.empty()) DomSetAttr(d, u"row", currentRow_);
            if (r >= 0) r = Append(dataPos_, d);
            if (r < 0) {
                xmlFreeNode(templ);
                return r;
            }
            dataPos_ = d;
            insideBandRow_ = true;
        }
    }
    *dropped = !keep;
    if (!keep) {
        xmlFreeNode(templ);
        return xsOk;
    }
    NameUnmatched(templ);
    int32_t r = Append(styleRoot_, templ);
    if (r < 0) return r;
    output_ = templ;
    templateJustOpened_ = true;
    return xsOk;
}

xmlNode* LXXSLTGenerator::CopyToStyle(xmlNode* node, bool deep) {
    if (style_->Doc() == nullptr) return nullptr;
    return DomCopy(node, style_->Doc(), deep);
}

int32_t LXXSLTGenerator::CopyAndDescend(xmlNode* element, bool resolve, bool dropped, const std::u16string& idSuffix) {
    xmlNode* copy = nullptr;
    if (!dropped) {
        copy = CopyToStyle(element, false);
        if (copy == nullptr) return xsFail;
        if (resolve) ResolveRowOffsets(copy);
        EscapeAttributeBraces(copy);
        int32_t r = Append(output_, copy);
        if (r < 0) return r;
        if (element->children != nullptr) output_ = copy;
    }
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        int32_t r = Generate(c);
        if (r < 0) return r;
    }
    if (copy != nullptr && output_ == copy) output_ = copy->parent;
    if (settings_.pagingMethod == xsPagingCallback && idSuffix == u"summary" &&
        lastRowSeen_ < settings_.rowCount - settings_.rowsPerDetail && insideBandRow_ && dataPos_ != nullptr &&
        dataPos_ != dataRoot_) {
        // The summary shows on the last page only.
        DomRemove(dataPos_);
        dataPos_ = dataRoot_->last != nullptr ? dataRoot_->last : dataRoot_;
    }
    return xsOk;
}

int32_t LXXSLTGenerator::DeepCopyIntoBand(xmlNode* element, bool resolve) {
    if (styleRoot_ == nullptr) return xsFail;
    const bool isElement = element->type == XML_ELEMENT_NODE;
    xmlNode* target = nullptr;
    std::u16string renamed;  // attribute to rename for the detail template
    std::u16string renamedValue;
    if (isElement && !settings_.controlName.empty() && DomAttr(element, u"id") == settings_.controlName + u"_calFrame") {
        for (xmlNode* t = styleRoot_->children; t != nullptr && target == nullptr; t = t->next) {
            if (DomIsElement(t)) target = t;
        }
    } else {
        const std::u16string id = isElement ? DomAttr(element, u"id") : std::u16string();
        const std::u16string key = !id.empty() ? id : isElement ? DomAttr(element, u"class") : std::u16string();
        for (xmlNode* t = styleRoot_->last; t != nullptr && target == nullptr; t = t->prev) {
            if (!DomIsElement(t)) continue;
            const std::u16string match = DomAttr(t, u"match");
            if (match == u"detail") {
                std::u16string prefix;
                bool firstBand = false;
                if (SplitClassName(key, &prefix, &firstBand) != 1 || !firstBand) return xsOk;
                renamed = !id.empty() ? u"id" : u"class";
                renamedValue = prefix + u"_{$pagerow}";
                target = t;
            } else if (match.rfind(u"band", 0) == 0) {
                const size_t cut = key.rfind(u'_');
                const bool digitsAround = cut != std::u16string::npos && cut > 0 && cut + 1 < key.size() &&
                                          key[cut - 1] >= u'0' && key[cut - 1] <= u'9' && key[cut + 1] >= u'0' &&
                                          key[cut + 1] <= u'9';
                if (digitsAround) {
                    std::u16string prefix, suffix;
                    const bool numeric = SplitIdName(key, &prefix, &suffix) == 1;
                    const long number = XsltLeadingNumber(suffix);
                    if (!numeric || number >= settings_.rowsPerDetail) continue;
                }
                target = t;
            }
        }
    }
    if (target == nullptr || target->last == nullptr) return xsOk;
    xmlNode* copy = CopyToStyle(element, true);
    if (copy == nullptr) return xsFail;
    if (!renamed.empty()) DomSetAttr(copy, renamed, renamedValue);
    if (resolve) ResolveRowOffsets(copy);
    EscapeAttributeBraces(copy, true);
    return Append(target->last, copy);
}
