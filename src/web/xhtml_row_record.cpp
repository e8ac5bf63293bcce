/*
 * Collects the cells of a band row in three flat stores and later turns them into libxml2 nodes.
 * The names, values and texts of the whole row share one byte string, attribute pairs refer to it
 * by offset and size, and each cell owns a run of pairs. Writing works on the cell begun last, so
 * BeginCell has to come before its attributes and text. Attach ties the filled row to a band node,
 * where Of finds it again, and Unfold drops that tie and appends real elements.
 */
#include "web/xhtml_row_record.h"

#include <libxml/tree.h>

#include <cstring>

#include "web/xhtml_dom.h"

void XhtmlRecordedRow::Clear() {
    bytes_.clear();
    pairs_.clear();
    cells_.clear();
}

// Returns an offset, not a pointer, because the byte string may move as it grows.
uint32_t XhtmlRecordedRow::Keep(std::string_view text) {
    const uint32_t at = uint32_t(bytes_.size());
    bytes_.append(text);
    return at;
}

void XhtmlRecordedRow::BeginCell(const char* tag) {
    Cell cell;
    cell.tag = tag;
    // Attributes of a cell are contiguous: if the first cell set two, the second begins at pair 2.
    // An earlier cell therefore cannot gain attributes later.
    cell.firstAttribute = uint32_t(pairs_.size());
    cells_.push_back(cell);
}

void XhtmlRecordedRow::SetAttribute(std::string_view name, std::string_view value) {
    if (cells_.empty()) return;
    // Kept in the order set: the element made from them sets them in turn.
    Pair pair;
    pair.name = Keep(name);
    pair.nameSize = uint32_t(name.size());
    pair.value = Keep(value);
    pair.valueSize = uint32_t(value.size());
    pair.text = false;
    pairs_.push_back(pair);
    ++cells_.back().attributes;
}

void XhtmlRecordedRow::SetAttribute(std::string_view name, std::u16string_view value) {
    if (cells_.empty()) return;
    Pair pair;
    pair.name = Keep(name);
    pair.nameSize = uint32_t(name.size());
    pair.value = uint32_t(bytes_.size());
    AppendXmlUtf8(&bytes_, value);
    // The UTF-8 length is known only after the conversion, so it is taken from the growth of the
    // byte string.
    pair.valueSize = uint32_t(bytes_.size() - pair.value);
    pair.text = false;
    pairs_.push_back(pair);
    ++cells_.back().attributes;
}

void XhtmlRecordedRow::SetAttributeText(std::u16string_view text) {
    if (cells_.empty()) return;
    Pair pair;
    pair.name = pair.nameSize = 0;
    pair.value = Keep(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)));
    pair.valueSize = uint32_t(text.size() * sizeof(char16_t));
    pair.text = true;
    pairs_.push_back(pair);
    ++cells_.back().attributes;
}

void XhtmlRecordedRow::SetText(std::string_view utf8) {
    if (cells_.empty()) return;
    Cell& cell = cells_.back();
    // Set for an empty text too, so Make still adds a text node. A second call replaces the
    // offset, and the earlier bytes stay unused until Clear.
    cell.hasText = true;
    cell.text = Keep(utf8);
    cell.textSize = uint32_t(utf8.size());
}

void XhtmlRecordedRow::SetText(std::u16string_view text) {
    if (cells_.empty()) return;
    Cell& cell = cells_.back();
    cell.hasText = true;
    cell.text = uint32_t(bytes_.size());
    AppendXmlUtf8(&bytes_, text);
    cell.textSize = uint32_t(bytes_.size() - cell.text);
}

// Attribute texts are skipped unparsed, so what they set is not found here. The view handed out
// points into the row's bytes and lasts only until more is recorded or the row is cleared.
bool XhtmlRecordedRow::Attribute(const Cell& cell, std::string_view name, std::string_view* value) const {
    bool found = false;
    for (uint32_t i = cell.firstAttribute; i < cell.firstAttribute + cell.attributes; ++i) {
        if (!pairs_[i].text && Bytes(pairs_[i].name, pairs_[i].nameSize) == name) {
            *value = Bytes(pairs_[i].value, pairs_[i].valueSize);
            found = true;  // the last one set holds
        }
    }
    return found;
}

xmlNode* XhtmlRecordedRow::Make(const Cell& cell, xmlNode* band) const {
    if (band == nullptr || cell.tag == nullptr) return nullptr;
    xmlNode* e = xmlNewDocNode(band->doc, nullptr, reinterpret_cast<const xmlChar*>(cell.tag), nullptr);
    if (e == nullptr) return nullptr;
    std::string name, value;
    for (uint32_t i = cell.firstAttribute; i < cell.firstAttribute + cell.attributes; ++i) {
        bool set = true;
        if (pairs_[i].text) {
            std::u16string text(pairs_[i].valueSize / sizeof(char16_t), u'\0');
            // The kept bytes have no alignment for char16_t, so they are copied out; a size of 12
            // bytes gives 6 units.
            std::memcpy(text.data(), bytes_.data() + pairs_[i].value, pairs_[i].valueSize);
            XhtmlAttributePairs parsed;
            ParseAttributePairs(text, &parsed);
            set = SetAttributePairs(e, parsed) >= 0;
        } else {
            // The stored bytes have no terminator, which xmlSetProp needs, hence the copies.
            name.assign(Bytes(pairs_[i].name, pairs_[i].nameSize));
            value.assign(Bytes(pairs_[i].value, pairs_[i].valueSize));
            set = xmlSetProp(e, reinterpret_cast<const xmlChar*>(name.c_str()),
                             reinterpret_cast<const xmlChar*>(value.c_str())) != nullptr;
        }
        if (!set) {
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
    // The record itself survives the release, so its cells can still be read below. If an element
    // fails, the band has already lost its record and a second call returns true without adding
    // the rest.
    Release(band);
    for (const Cell& cell : row->cells_) {
        xmlNode* e = row->Make(cell, band);
        if (e == nullptr) return false;
        DomAppend(band, e);
    }
    return true;
}

XhtmlRecordedRow* XhtmlRecordedRow::Of(const xmlNode* band) {
    // Any non-null _private on an element is taken for a record, so nothing else may use that
    // field on these nodes.
    return band != nullptr && band->type == XML_ELEMENT_NODE ? static_cast<XhtmlRecordedRow*>(band->_private)
                                                             : nullptr;
}

void XhtmlRecordedRow::Attach(xmlNode* band) {
    // The node gets a bare pointer: the record must outlive the tie, and freeing the node does not
    // reset held_.
    band->_private = this;
    held_ = true;
}

void XhtmlRecordedRow::Release(xmlNode* band) {
    XhtmlRecordedRow* row = Of(band);
    if (row == nullptr) return;
    band->_private = nullptr;
    row->held_ = false;
}
