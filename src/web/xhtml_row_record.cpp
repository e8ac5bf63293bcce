#include "web/xhtml_row_record.h"

#include <libxml/tree.h>

#include "web/xhtml_dom.h"

void XhtmlRecordedRow::Clear() {
    bytes_.clear();
    pairs_.clear();
    cells_.clear();
}

uint32_t XhtmlRecordedRow::Keep(std::string_view text) {
    const uint32_t at = uint32_t(bytes_.size());
    bytes_.append(text);
    return at;
}

void XhtmlRecordedRow::BeginCell(const char* tag) {
    Cell cell;
    cell.tag = tag;
    cell.firstAttribute = uint32_t(pairs_.size());
    cells_.push_back(cell);
}

void XhtmlRecordedRow::SetAttribute(std::string_view name, std::string_view value) {
    if (cells_.empty()) return;
    Cell& cell = cells_.back();
    for (uint32_t i = cell.firstAttribute; i < cell.firstAttribute + cell.attributes; ++i) {
        if (Bytes(pairs_[i].name, pairs_[i].nameSize) == name) {
            pairs_[i].value = Keep(value);
            pairs_[i].valueSize = uint32_t(value.size());
            return;
        }
    }
    Pair pair;
    pair.name = Keep(name);
    pair.nameSize = uint32_t(name.size());
    pair.value = Keep(value);
    pair.valueSize = uint32_t(value.size());
    pairs_.push_back(pair);
    ++cell.attributes;
}

void XhtmlRecordedRow::SetText(std::string_view utf8) {
    if (cells_.empty()) return;
    Cell& cell = cells_.back();
    cell.hasText = true;
    cell.text = Keep(utf8);
    cell.textSize = uint32_t(utf8.size());
}

bool XhtmlRecordedRow::Attribute(const Cell& cell, std::string_view name, std::string_view* value) const {
    for (uint32_t i = cell.firstAttribute; i < cell.firstAttribute + cell.attributes; ++i) {
        if (Bytes(pairs_[i].name, pairs_[i].nameSize) == name) {
            *value = Bytes(pairs_[i].value, pairs_[i].valueSize);
            return true;
        }
    }
    return false;
}

xmlNode* XhtmlRecordedRow::Make(const Cell& cell, xmlNode* band) const {
    if (band == nullptr || cell.tag == nullptr) return nullptr;
    xmlNode* e = xmlNewDocNode(band->doc, nullptr, reinterpret_cast<const xmlChar*>(cell.tag), nullptr);
    if (e == nullptr) return nullptr;
    std::string name, value;
    for (uint32_t i = cell.firstAttribute; i < cell.firstAttribute + cell.attributes; ++i) {
        name.assign(Bytes(pairs_[i].name, pairs_[i].nameSize));
        value.assign(Bytes(pairs_[i].value, pairs_[i].valueSize));
        if (xmlSetProp(e, reinterpret_cast<const xmlChar*>(name.c_str()),
                       reinterpret_cast<const xmlChar*>(value.c_str())) == nullptr) {
            xmlFreeNode(e);
            return nullptr;
        }
    }
    if (cell.hasText) {
        const std::string_view text = Text(cell);
        xmlNode* t = xmlNewDocTextLen(band->doc, reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
        if (t == nullptr) {
            xmlFreeNode(e);
            return nullptr;
        }
        DomAppend(e, t);
    }
    return e;
}

bool XhtmlRecordedRow::Unfold(xmlNode* band) {
    XhtmlRecordedRow* row = Of(band);
    if (row == nullptr) return true;
    Release(band);
    for (const Cell& cell : row->cells_) {
        xmlNode* e = row->Make(cell, band);
        if (e == nullptr) return false;
        DomAppend(band, e);
    }
    return true;
}

XhtmlRecordedRow* XhtmlRecordedRow::Of(const xmlNode* band) {
    return band != nullptr && band->type == XML_ELEMENT_NODE ? static_cast<XhtmlRecordedRow*>(band->_private)
                                                             : nullptr;
}

void XhtmlRecordedRow::Attach(xmlNode* band) {
    band->_private = this;
    held_ = true;
}

void XhtmlRecordedRow::Release(xmlNode* band) {
    XhtmlRecordedRow* row = Of(band);
    if (row == nullptr) return;
    band->_private = nullptr;
    row->held_ = false;
}
