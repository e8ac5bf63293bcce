// The generator's walk over the page tree: classification of each element,
// the band-row step that opens templates and data elements, the pending
// apply-templates at a template's first cell, and the copies of elements
// that carry no data.
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "web/xhtml_dom.h"
#include "web/xhtml_row_record.h"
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

// An element's attribute (no namespace) as DomAttr reads it, into *value
// (its room kept where the value is ASCII). *found: the attribute whose one
// text child was read in place, else null.
void ReadAttr(const xmlNode* element, const char* name, std::u16string* value, xmlAttr** found) {
    *found = nullptr;
    for (xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr || !xmlStrEqual(a->name, reinterpret_cast<const xmlChar*>(name))) continue;
        const xmlNode* t = a->children;
        if (t == nullptr || t->next != nullptr || (t->type != XML_TEXT_NODE && t->type != XML_CDATA_SECTION_NODE))
            break;
        *found = a;
        const xmlChar* c = t->content;
        if (c == nullptr) {
            value->clear();
            return;
        }
        while (*c != 0 && *c < 0x80) ++c;
        if (*c == 0) {
            // Widened in place (assign from bytes would make a string first).
            const size_t n = size_t(c - t->content);
            value->resize(n);
            for (size_t i = 0; i < n; ++i) (*value)[i] = char16_t(t->content[i]);
        } else
            *value = XmlWide(t->content);
        return;
    }
    *value = DomAttr(element, AsciiText(name));
}

// The attribute read in place removed, as DomRemoveAttr removes it (the
// first of the name without a namespace).
void RemoveAttr(xmlNode* element, xmlAttr* found, const char16_t* name) {
    if (found == nullptr) {
        DomRemoveAttr(element, name);
        return;
    }
    xmlUnlinkNode(reinterpret_cast<xmlNode*>(found));
    xmlFreeProp(found);
}

}  // namespace

int32_t LXXSLTGenerator::Generate(xmlNode* node) {
    ++walkDepth_;
    const int32_t result = GenerateNode(node);
    // A walk ended: the data row still open takes its place in the data.
    if (--walkDepth_ == 0) AttachOpenRow();
    return result;
}

int32_t LXXSLTGenerator::GenerateNode(xmlNode* node) {
    if (node == nullptr) return xsFail;
    int32_t result = xsOk;
    if (!open_.empty() && node == open_.front().element) {
        result = FinishWalk();
    } else if (node->type == XML_DOCUMENT_NODE) {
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
    if (XsltIsNamed(element, "div") || XsltIsNamed(element, "span") || XsltIsNamed(element, "textarea")) {
        if (XsltHasValue(element, "valueishtml")) {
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
    if (XsltIsNamed(element, "input")) {
        const std::u16string type = DomAttr(element, u"type");
        if (type == u"text" || type == u"password") return Kind::EditField;
        return Kind::Static;
    }
    if (XsltIsNamed(element, "select")) return Kind::List;
    return Kind::Static;
}

int32_t LXXSLTGenerator::WalkElement(xmlNode* element) {
    if (XhtmlRecordedRow* row = XhtmlRecordedRow::Of(element)) return WalkRecordedRow(element, row);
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
    // Cells kept for the open row stay ahead of what this cell adds to it.
    if (kind != Kind::Container && !keptCells_.empty() && !MakeKeptCells()) return xsFail;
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

int32_t LXXSLTGenerator::WalkRecordedRow(xmlNode* element, XhtmlRecordedRow* row) {
    // The band classifies as a container (its first child is an element
    // that is neither an input nor a link) unless it is marked as markup.
    const auto& cells = row->Cells();
    std::string_view type;
    const bool container = element->children == nullptr && !cells.empty() &&
                           (XsltIsNamed(element, "div") || XsltIsNamed(element, "span") ||
                            XsltIsNamed(element, "textarea")) &&
                           !XsltHasValue(element, "valueishtml") &&
                           !(row->Attribute(cells.front(), "type", &type) && !type.empty());
    if (!container) {
        if (!XhtmlRecordedRow::Unfold(element)) return xsFail;
        return WalkElement(element);
    }
    int32_t r = xsOk;
    if (templateJustOpened_) {
        r = WritePendingApplyTemplates();
        if (r < 0) return r;
    }
    bool dropped = false;
    std::u16string idSuffix;
    r = BandRowStep(element, &dropped, &idSuffix);
    if (r < 0) return r;
    const int taken = dropped && !templateJustOpened_ ? TakeRecordedCells(*row) : 0;
    if (taken < 0) return xsFail;
    if (taken > 0) {
        XhtmlRecordedRow::Release(element);
        return CloseCopy(nullptr, idSuffix);
    }
    if (!XhtmlRecordedRow::Unfold(element)) return xsFail;
    return CopyAndDescend(element, false, dropped, idSuffix);
}

int LXXSLTGenerator::TakeRecordedCells(const XhtmlRecordedRow& row) {
    if (dataPos_ == nullptr) return 0;
    // Each cell as WriteTextCell takes a later row's text cell: its data
    // element named by its key, holding its text; no template. A cell that
    // is anything else sends the whole row through its elements.
    const size_t keptBefore = keptBytes_.size();
    const size_t cellsBefore = keptCells_.size();
    std::string_view value;
    for (const XhtmlRecordedRow::Cell& cell : row.Cells()) {
        const std::string_view tag(cell.tag != nullptr ? cell.tag : "");
        // Without a text it is a static element, or a text cell by its
        // events: left to the walk of its element.
        bool ok = (tag == "div" || tag == "span") && cell.hasText;
        ok = ok && !(row.Attribute(cell, "valueishtml", &value) && !value.empty());
        std::string_view key;
        if (ok && row.Attribute(cell, "id", &value) && !value.empty())
            key = value;
        else if (ok && row.Attribute(cell, "class", &value))
            key = value;
        KeptCell kept{};
        kept.name = uint32_t(keptBytes_.size());
        ok = ok && LaterRowCellName(key, &keptBytes_, size_t(&cell - row.Cells().data()));
        if (!ok) {
            keptBytes_.resize(keptBefore);
            keptCells_.resize(cellsBefore);
            return 0;
        }
        kept.nameSize = uint32_t(keptBytes_.size() - kept.name);
        kept.hasText = true;
        kept.text = uint32_t(keptBytes_.size());
        keptBytes_.append(row.Text(cell));
        kept.textSize = cell.textSize;
        keptCells_.push_back(kept);
    }
    // Outside a row made apart from the data, the elements now.
    if (dataPos_ != openRow_ || openRow_ == nullptr) return MakeKeptCells() ? 1 : -1;
    return 1;
}

bool LXXSLTGenerator::MakeKeptCells() {
    const bool gob = settings_.pagingMethod == xsPagingXmlClient && settings_.rowsPerDetail > 1;
    xmlNode* parent = dataPos_;
    bool ok = parent != nullptr && data_->Doc() != nullptr;
    std::string name;
    for (const KeptCell& kept : keptCells_) {
        if (!ok) break;
        name.assign(keptBytes_, kept.name, kept.nameSize);
        xmlNode* d = xmlNewDocNode(data_->Doc(), nullptr, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
        if (d == nullptr) {
            ok = false;
            break;
        }
        if (gob) xmlSetProp(d, reinterpret_cast<const xmlChar*>("gob"), reinterpret_cast<const xmlChar*>("text"));
        DomAppend(parent, d);
        if (kept.hasText) {
            xmlNode* t = xmlNewDocTextLen(data_->Doc(), reinterpret_cast<const xmlChar*>(keptBytes_.data() + kept.text),
                                          int(kept.textSize));
            if (t == nullptr) {
                ok = false;
                break;
            }
            DomAppend(d, t);
        }
    }
    keptCells_.clear();
    keptBytes_.clear();
    return ok;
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
    // A later detail row drops its template untouched: the next row takes it.
    xmlNode* templ = spareTemplate_ != nullptr ? spareTemplate_ : NewXsl("template");
    spareTemplate_ = nullptr;
    if (templ == nullptr) return xsFail;
    bool keep = true;
    if (!rootTemplateMade_) {
        DomSetAttr(templ, u"match", settings_.dataRoot);
        rootTemplateMade_ = true;
        rootApplyPending_ = true;
    } else {
        if (insideBandRow_ && dataPos_ != nullptr && dataPos_ == openRow_) {
            insideBandRow_ = false;
            dataPos_ = dataRoot_;
            SpoolOpenRow();
        } else if (insideBandRow_ && dataPos_ != nullptr && dataPos_->parent != nullptr) {
            xmlNode* finished = dataPos_;
            dataPos_ = dataPos_->parent;
            insideBandRow_ = false;
            // A finished detail row of a page posted back is not looked at
            // again: its text goes to the data document's spool (written in
            // its place when the data is saved) and its nodes are let go.
            if (spoolRows_ && dataPos_ == dataRoot_ && DomName(finished) == u"detail" && !data_->Spool(finished))
                spoolRows_ = false;
        }
        const bool detailBand = XsltValueIs(element, "__qvband", "detail");
        xmlAttr* rowAttr = nullptr;
        ReadAttr(element, "row", &currentRow_, &rowAttr);
        if (!currentRow_.empty()) {
            // The rows seen are the detail rows: the bands before them carry
            // the page's first row too, and a page whose only row is the
            // report's last is padded after that row, not before it (its
            // row would stand in the second place, named by it, where the
            // page's script does not look).
            const bool detailRow = detailBand;
            const int32_t n = int32_t(XsltLeadingNumber(currentRow_));
            if (!detailRow && n == settings_.rowCount - 1 && n == lastRowSeen_ && !settings_.summaryHasObjects) {
                int32_t r = PadLastPage();
                if (r < 0) {
                    xmlFreeNode(templ);
                    return r;
                }
            }
            if (detailRow) {
                if (firstRowSeen_ == -1) firstRowSeen_ = n;
                lastRowSeen_ = n;
            }
            RemoveAttr(element, rowAttr, u"row");
        }
        // Read into room kept from one band to the next.
        std::u16string& className = bandClass_;
        std::u16string& id = bandId_;
        std::u16string& classPrefix = bandClassPrefix_;
        std::u16string& idPrefix = bandIdPrefix_;
        xmlAttr* found = nullptr;
        ReadAttr(element, "class", &className, &found);
        ReadAttr(element, "id", &id, &found);
        bool firstBand = false;
        const bool classNumeric = !className.empty() && SplitClassName(className, &classPrefix, &firstBand) == 1;
        const bool idNumeric = !id.empty() && SplitIdName(id, &idPrefix, idSuffix) == 1;
        std::u16string dataName;
        if (classNumeric && (id.empty() || idNumeric)) {
            if (detailBand) {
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
                    if (templateSuffixNumber_ < 0) templateSuffixNumber_ = detailSuffixNumber_;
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
            xmlNode* d = dataName == u"detail" ? NewDetailRow(currentRow_) : NewData(dataName);
            int32_t r = d != nullptr ? xsOk : xsFail;
            if (r >= 0 && dataName != u"detail" && !currentRow_.empty()) DomSetAttr(d, u"row", currentRow_);
            if (r >= 0 && spoolRows_ && rowsAsText_ && dataName == u"detail" && dataPos_ == dataRoot_) {
                // A detail row of a page posted back is made outside the
                // data and goes to the spool as text once finished.
                openRow_ = d;
                openRowAnchor_ = dataRoot_->last;
            } else if (r >= 0) {
                r = Append(dataPos_, d);
            }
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
        if (templ->properties == nullptr && templ->children == nullptr && templ->parent == nullptr)
            spareTemplate_ = templ;
        else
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
    int32_t r = OpenCopy(element, resolve, dropped, &copy);
    if (r < 0) return r;
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        r = Generate(c);
        if (r < 0) return r;
    }
    return CloseCopy(copy, idSuffix);
}

int32_t LXXSLTGenerator::OpenCopy(xmlNode* element, bool resolve, bool dropped, xmlNode** copyOut) {
    xmlNode* copy = nullptr;
    *copyOut = nullptr;
    if (!dropped) {
        copy = CopyToStyle(element, false);
        if (copy == nullptr) return xsFail;
        if (resolve) ResolveRowOffsets(copy);
        EscapeAttributeBraces(copy);
        int32_t r = Append(output_, copy);
        if (r < 0) return r;
        if (element->children != nullptr) output_ = copy;
    }
    *copyOut = copy;
    return xsOk;
}

int32_t LXXSLTGenerator::CloseCopy(xmlNode* copy, const std::u16string& idSuffix) {
    if (copy != nullptr && output_ == copy) output_ = copy->parent;
    if (settings_.pagingMethod == xsPagingCallback && idSuffix == u"summary" &&
        lastRowSeen_ < settings_.rowCount - settings_.rowsPerDetail && insideBandRow_ && dataPos_ != nullptr &&
        dataPos_ != dataRoot_) {
        // The summary shows on the last page only.
        AttachOpenRow();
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

// ---- the walk of a page still being written -------------------------------------

int32_t LXXSLTGenerator::OpenForWalk(xmlNode* element, bool* opened) {
    *opened = false;
    // Only what the walk copies shallow and descends into can be opened
    // before its children are all there; a marked markup cell would lose
    // its mark to the look.
    if (element->type != XML_ELEMENT_NODE || element->children == nullptr || DomHasAttr(element, u"valueishtml"))
        return xsOk;
    xmlNode* input = nullptr;
    const Kind kind = Classify(element, &input);
    OpenElement frame;
    frame.element = element;
    int32_t r = xsOk;
    if (kind == Kind::Static) {
        if (!templateJustOpened_) return xsOk;
    } else if (kind == Kind::Container) {
        if (templateJustOpened_) {
            r = WritePendingApplyTemplates();
            if (r < 0) return r;
        }
        r = BandRowStep(element, &frame.dropped, &frame.idSuffix);
        if (r < 0) return r;
    } else {
        return xsOk;
    }
    r = OpenCopy(element, frame.resolve, frame.dropped, &frame.copy);
    if (r < 0) return r;
    frame.next = element->children;
    frame.justOpened = templateJustOpened_;
    frame.output = output_;
    frame.outputLast = output_ != nullptr ? output_->last : nullptr;
    open_.push_back(std::move(frame));
    *opened = true;
    return xsOk;
}

int32_t LXXSLTGenerator::WalkChildren(OpenElement& frame, xmlNode* stop, bool release) {
    xmlNode* c = frame.next;
    while (c != nullptr && c != stop) {
        xmlNode* next = c->next;
        int32_t r = Generate(c);
        if (r < 0) return r;
        if (release) {
            XhtmlRecordedRow::Release(c);
            DomRemove(c);
            frame.released = true;
        } else if (frame.firstWalked == nullptr) {
            frame.firstWalked = c;
        }
        c = next;
    }
    frame.next = c;
    return xsOk;
}

int32_t LXXSLTGenerator::WalkBefore(xmlNode* stop, bool release) {
    if (stop == nullptr) return xsOk;
    // The walk goes on after this part: a data row still open stays open.
    ++walkDepth_;
    const int32_t r = WalkPartBefore(stop, release);
    --walkDepth_;
    return r;
}

int32_t LXXSLTGenerator::WalkPartBefore(xmlNode* stop, bool release) {
    // The room of the last part's chain (taken, so that a walk inside this
    // one would make its own).
    std::vector<xmlNode*> chain;
    chain.swap(chain_);
    chain.clear();
    for (xmlNode* p = stop->parent; p != nullptr && p->type == XML_ELEMENT_NODE; p = p->parent) chain.push_back(p);
    struct GiveBack {
        std::vector<xmlNode*>& room;
        std::vector<xmlNode*>& chain;
        ~GiveBack() { room.swap(chain); }
    } giveBack{chain_, chain};
    if (chain.empty()) return xsOk;
    std::reverse(chain.begin(), chain.end());
    int32_t r = xsOk;
    for (size_t d = 0; d < chain.size() && r >= 0; ++d) {
        if (d == open_.size()) {
            bool opened = false;
            r = OpenForWalk(chain[d], &opened);
            if (r < 0 || !opened) break;
            if (d > 0 && open_[d - 1].firstWalked == nullptr && !open_[d - 1].released)
                open_[d - 1].firstWalked = chain[d];
        }
        if (open_[d].element != chain[d]) {
            // The page was written elsewhere than where the walk stands.
            r = xsFail;
            break;
        }
        if (d + 1 < open_.size()) continue;
        r = WalkChildren(open_[d], d + 1 < chain.size() ? chain[d + 1] : stop, release && d > 0);
    }
    if (r < 0) ReportFailure(136);
    return r;
}

int32_t LXXSLTGenerator::WalkLeadingChildren(OpenElement& frame) {
    xmlNode* first = frame.firstWalked;
    if (frame.released || first == nullptr || first == frame.element->children) return xsOk;
    // As the first children of the element: with the state its children
    // began with, their copies ahead of what the others wrote. Only plain
    // copies can be placed so.
    for (xmlNode* c = frame.element->children; c != first; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        xmlNode* input = nullptr;
        if (DomHasAttr(c, u"valueishtml")) return xsFail;
        const Kind kind = Classify(c, &input);
        if ((kind != Kind::Static && kind != Kind::StaticResolved) || !frame.justOpened) return xsFail;
    }
    xmlNode* output = frame.output;
    if (output == nullptr) return xsFail;
    xmlNode* const savedOutput = output_;
    const bool savedJustOpened = templateJustOpened_;
    output_ = output;
    templateJustOpened_ = frame.justOpened;
    xmlNode* const lastBefore = output->last;
    // The first node written once the element's children began.
    xmlNode* const anchor = frame.outputLast != nullptr ? frame.outputLast->next : output->children;
    int32_t r = xsOk;
    for (xmlNode* c = frame.element->children; c != first && r >= 0; c = c->next) r = Generate(c);
    output_ = savedOutput;
    templateJustOpened_ = savedJustOpened;
    if (r < 0) return r;
    // What was written now goes ahead of what the later children wrote.
    if (anchor == nullptr || lastBefore == nullptr) return xsOk;
    xmlNode* moved = lastBefore->next;
    while (moved != nullptr) {
        xmlNode* next = moved->next;
        xmlUnlinkNode(moved);
        xmlAddPrevSibling(anchor, moved);
        moved = next;
    }
    return xsOk;
}

void LXXSLTGenerator::AttachOpenRow() {
    xmlNode* row = openRow_;
    if (row == nullptr) return;
    if (!keptCells_.empty()) {
        xmlNode* const saved = dataPos_;
        dataPos_ = row;
        MakeKeptCells();
        dataPos_ = saved;
    }
    openRow_ = nullptr;
    // Where it would have stood had it been appended when it began.
    if (openRowAnchor_ != nullptr) {
        xmlAddNextSibling(openRowAnchor_, row);
    } else if (dataRoot_->children != nullptr) {
        xmlAddPrevSibling(dataRoot_->children, row);
    } else {
        xmlAddChild(dataRoot_, row);
    }
}

void LXXSLTGenerator::SpoolOpenRow() {
    xmlNode* row = openRow_;
    if (row == nullptr) return;
    if (dataRoot_->last != openRowAnchor_) {
        // Something came after it meanwhile: spooled from its place.
        AttachOpenRow();
        if (!data_->Spool(row)) spoolRows_ = false;
        return;
    }
    if (!keptCells_.empty()) {
        // The kept cells as the text their elements would dump to; a row
        // as NewDetailRow makes it written here too, and kept for the next.
        const bool gob = settings_.pagingMethod == xsPagingXmlClient && settings_.rowsPerDetail > 1;
        std::string_view rowValue;
        const bool ownTag = IsPlainDetailRow(row, &rowValue);
        keptText_.clear();
        if (ownTag) {
            keptText_.append("<detail row=\"");
            keptText_.append(rowValue);
            keptText_.append("\">");
        }
        const size_t children = keptText_.size();
        bool plain = true;
        for (const KeptCell& kept : keptCells_) {
            const std::string_view name(keptBytes_.data() + kept.name, kept.nameSize);
            const std::string_view text(keptBytes_.data() + kept.text, kept.textSize);
            plain = plain && LXXML::AppendPlainElement(&keptText_, name, gob ? "gob" : "", "text",
                                                      kept.hasText ? &text : nullptr);
        }
        bool spooled = false;
        if (plain && ownTag) {
            keptText_.append("</detail>");
            spooled = data_->SpoolText(keptText_, dataRoot_);
            if (spooled && spareRow_ == nullptr)
                spareRow_ = row;
            else if (spooled)
                xmlFreeNode(row);
        } else if (plain) {
            spooled = data_->SpoolDetached(row, std::string_view(keptText_).substr(children), dataRoot_);
        }
        if (spooled) {
            openRow_ = nullptr;
            keptCells_.clear();
            keptBytes_.clear();
            return;
        }
        xmlNode* const saved = dataPos_;
        dataPos_ = row;
        const bool made = MakeKeptCells();
        dataPos_ = saved;
        if (!made) spoolRows_ = false;
    }
    openRow_ = nullptr;
    if (!data_->SpoolDetached(row, dataRoot_)) spoolRows_ = false;
}

int32_t LXXSLTGenerator::FinishWalk() {
    int32_t r = xsOk;
    while (!open_.empty() && r >= 0) {
        OpenElement& frame = open_.back();
        r = WalkLeadingChildren(frame);
        if (r >= 0) r = WalkChildren(frame, nullptr, false);
        if (r >= 0 && frame.copy != nullptr) {
            // Attributes set after the element was opened (the page's size)
            // are in the copy as a walk of the finished page has them.
            xmlFreePropList(frame.copy->properties);
            frame.copy->properties = xmlCopyPropList(frame.copy, frame.element->properties);
            if (frame.resolve) ResolveRowOffsets(frame.copy);
            EscapeAttributeBraces(frame.copy);
        }
        if (r >= 0) r = CloseCopy(frame.copy, frame.idSuffix);
        xmlNode* element = frame.element;
        open_.pop_back();
        if (!open_.empty()) open_.back().next = element->next;
    }
    open_.clear();
    return r;
}
