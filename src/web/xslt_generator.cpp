// The generator's documents, saves, name rules and the small style sheet
// helpers the walk and the cells share.
#include "web/xslt_generator.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/diagnostic_warning.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "platform/shr/text16.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_gen_args.h"
#include "xml/xml_document.h"

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

std::u16string Decimal(long value) { return AsciiText(std::to_string(value).c_str()); }

// A leading number of 0 also means "no number", so the text "0" is tested by itself. "12ab" counts
// as numeric (12), while "00" and "ab" do not.
bool IsNumericSuffix(std::u16string_view suffix) { return suffix == u"0" || XsltLeadingNumber(suffix) != 0; }

// A pseudo-attribute value of the xml-stylesheet instruction: the
// characters that could end the value or the instruction as references.
std::u16string PseudoAttributeValue(std::u16string_view value) {
    // The ampersand is replaced like the other characters, so a URL with "a&b" is written as
    // "a&amp;b" and reads back unchanged.
    std::u16string out;
    for (char16_t c : value) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'"': out += u"&quot;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

bool XsltIsNamed(const xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, X(name));
}

// True when the attribute is there with a non-empty value. The usual shape, one text or CDATA
// child, is answered from the node without copying. Several children, an entity reference or no
// child at all go to DomHasAttr. Attributes in a namespace are passed over, even when the local
// name is the same.
bool XsltHasValue(const xmlNode* element, const char* name) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE) return false;
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr || !xmlStrEqual(a->name, X(name))) continue;
        const xmlNode* t = a->children;
        if (t != nullptr && t->next == nullptr && (t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE))
            return t->content != nullptr && t->content[0] != 0;
        return DomHasAttr(element, AsciiText(name));
    }
    // Not there: only a default of the document type could give it.
    const xmlDoc* doc = element->doc;
    if (doc == nullptr || doc->intSubset == nullptr ||
        (doc->intSubset->attributes == nullptr && (doc->extSubset == nullptr || doc->extSubset->attributes == nullptr)))
        return false;
    return DomHasAttr(element, AsciiText(name));
}

// Reads the number at the start of text, with 0 when there is none. What the short path does not
// take follows strtol: leading blanks and a sign are accepted, reading stops at the first other
// character ("7x" gives 7), and a value too large is clamped to the range of long.
long XsltLeadingNumber(std::u16string_view text) {
    // A few digits alone, the usual suffix, read here.
    if (!text.empty() && text.size() <= 9) {
        // Nine digits are at most 999999999, which fits a 32-bit long, so this loop needs no
        // overflow check.
        long value = 0;
        size_t i = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
        if (i == text.size()) return value;
    }
    std::string ascii;
    // A character beyond ASCII becomes "?" so that strtol stops there; cutting it down to a byte
    // could turn it into a digit.
    for (char16_t c : text) ascii.push_back(c < 0x80 ? char(c) : '?');
    return std::strtol(ascii.c_str(), nullptr, 10);
}

// XSLT requires a template to have a match or a name. An empty attribute counts as none here, and
// the counter is raised before use so that each template named this way gets a different name.
void LXXSLTGenerator::NameUnmatched(xmlNode* templ) {
    if (DomAttr(templ, u"match").empty() && DomAttr(templ, u"name").empty())
        DomSetAttr(templ, u"name", u"lx_unmatched_" + Decimal(++unmatched_));
}

// Compares without copying when the attribute has one text child, as XsltHasValue does. A missing
// attribute equals the empty value, so asking for "" is true for an element without it; a null or
// non-element node gives false even then.
bool XsltValueIs(const xmlNode* element, const char* name, const char* value) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE) return false;
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr || !xmlStrEqual(a->name, X(name))) continue;
        const xmlNode* t = a->children;
        if (t != nullptr && t->next == nullptr && (t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE))
            return t->content != nullptr && xmlStrEqual(t->content, X(value));
        return DomAttr(element, AsciiText(name)) == AsciiText(value);
    }
    const xmlDoc* doc = element->doc;
    if (doc == nullptr || doc->intSubset == nullptr ||
        (doc->intSubset->attributes == nullptr && (doc->extSubset == nullptr || doc->extSubset->attributes == nullptr)))
        return *value == 0;
    return DomAttr(element, AsciiText(name)) == AsciiText(value);
}

// Collects what the generator needs from the arguments and, if there is one, the instance. Without
// an instance, the label, row and summary settings keep the defaults of XsltGeneratorSettings.
XsltGeneratorSettings XsltSettingsOf(LXInstance* instance, const LXXHTMLGenArgs& args) {
    XsltGeneratorSettings s;
    s.oldDialect = args.transforms.oldXslDialect != 0;
    s.pagingMethod = args.xmlPagingMethod;
    s.pageSize = args.pageSize;
    // With client paging the row numbers start at 0 whatever page was asked for; otherwise they
    // start at the page's first row.
    s.firstRow = args.xmlPagingMethod == xsPagingXmlClient ? 0 : args.firstRowOnPage;
    // An empty object name leaves the default control name and data root in place. The root name
    // becomes an XML element name in the constructor.
    if (args.objectName != nullptr && args.objectName[0] != 0) {
        s.controlName = args.objectName;
        s.dataRoot = args.objectName;
    }
    s.stylesheetUrl = args.files[int(WebSideFile::Xslt)].url;
    if (instance != nullptr) {
        s.labelStyle = instance->presentationStyle == lxStyleLabel;
        if (s.labelStyle) {
            // One detail of a label page holds the whole sheet of labels: 3 columns by 2 rows make
            // 6 rows per detail. Each factor is raised to 1 so that an unset one does not make the
            // product 0.
            s.rowsPerDetail = std::max<int32_t>(1, instance->labelColumns) * std::max<int32_t>(1, instance->labelRows);
        } else {
            s.rowsPerDetail = std::max<int32_t>(1, instance->rowsPerDetail);
        }
        s.rowCount = instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
        s.summaryHasObjects = instance->summaryBand != nullptr && instance->summaryBand->firstGob != nullptr;
    }
    return s;
}

LXXSLTGenerator::LXXSLTGenerator(const XsltGeneratorSettings& settings)
    : settings_(settings), style_(std::make_unique<LXXML>()), data_(std::make_unique<LXXML>()) {
    // The settings may not come from XsltSettingsOf, so the lower limit is applied again. The
    // suffix checks accept numbers from detailSuffixNumber_ up to, but not including, that plus
    // rowsPerDetail; with 0 they would accept nothing.
    settings_.rowsPerDetail = std::max<int32_t>(1, settings_.rowsPerDetail);
    // The style sheet: "xsl:stylesheet" version 1.0 in the dialect's
    // namespace; the walk adds only templates.
    if (style_->CreateDocument(u"", u"stylesheet", u"", u"", u"", &styleRoot_) < 0 || styleRoot_ == nullptr) {
        // The failure is reported and the object lives on with a null root. output_ is then null
        // too, so an Append to it returns xsFail rather than touching a tree.
        ReportFailure(134);
        styleRoot_ = nullptr;
    } else {
        // The namespace is declared once on the root, which owns it. NewXsl gives the same pointer
        // to its elements, so they need no declaration of their own.
        xsl_ = xmlNewNs(styleRoot_, X(settings_.oldDialect ? kOldXslNamespace : kXsltNamespace), X("xsl"));
        xmlSetNs(styleRoot_, xsl_);
        xmlSetProp(styleRoot_, X("version"), X("1.0"));
    }
    output_ = styleRoot_;
    // The data: its root of the configured name after the instruction that
    // names the style sheet.
    if (data_->CreateDocument(u"", settings_.dataRoot, u"", u"", u"", &dataRoot_) < 0 || dataRoot_ == nullptr) {
        ReportFailure(134);
        dataRoot_ = nullptr;
    } else {
        std::u16string pi = u"type=\"text/xsl\" href=\"" + PseudoAttributeValue(settings_.stylesheetUrl) + u"\"";
        xmlNode* instruction = data_->CreateProcessingInstruction(u"xml-stylesheet", pi);
        if (instruction != nullptr) xmlAddPrevSibling(dataRoot_, instruction);
    }
    dataPos_ = dataRoot_;
    // Only pages posted back: the other paging methods go back to the rows
    // they wrote (the summary left off a callback page, the placeholder row
    // of client paging).
    spoolRows_ = dataRoot_ != nullptr && settings_.pagingMethod == xsPagingPostBack;
}

LXXSLTGenerator::~LXXSLTGenerator() {
    // These rows and templates are held outside the documents, which therefore do not free them.
    // The body runs before style_ and data_ are destroyed, as it must: xmlFreeNode looks at the
    // node's document for its dictionary. A pointer to a node already linked into a tree must be
    // cleared before this point, or the tree would keep freed memory.
    if (openRow_ != nullptr) xmlFreeNode(openRow_);
    if (spareTemplate_ != nullptr) xmlFreeNode(spareTemplate_);
    if (spareRow_ != nullptr) xmlFreeNode(spareRow_);
}

// ---- saves ---------------------------------------------------------------------

void LXXSLTGenerator::RowSuffixInnerIds(xmlNode* node) {
    // Works on the descendants, not on node's own attributes, and reads the first suffix of the
    // row from detailSuffixNumber_, which SaveStylesheet sets beforehand. With first suffix 0 and
    // two rows per detail, "name_0" becomes "name_{$pagerow}", "name_1" becomes
    // "name_{$pagerow+1}", and "name_2" stays.
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // Not the instructions' own attributes, nor what is made per row
        // already.
        const bool literal = c->ns == nullptr || !xmlStrEqual(c->ns->href, X("http://www.w3.org/1999/XSL/Transform"));
        for (const char16_t* name : {u"id", u"for"}) {
            if (!literal) break;
            const std::u16string value = DomAttr(c, name);
            const size_t cut = value.rfind(u'_');
            // A brace means that the value is already computed per row. An id without "_", with
            // nothing after its last "_", or with no number there is left alone.
            if (value.empty() || value.find(u'{') != std::u16string::npos || cut == std::u16string::npos ||
                cut + 1 >= value.size() || !IsNumericSuffix(std::u16string_view(value).substr(cut + 1)))
                continue;
            const long number = XsltLeadingNumber(std::u16string_view(value).substr(cut + 1));
            if (number < detailSuffixNumber_ || number >= detailSuffixNumber_ + settings_.rowsPerDetail) continue;
            DomSetAttr(c, name, value.substr(0, cut) + RowSuffixText(int32_t(number)));
        }
        // Instructions are descended into although their own attributes are kept, since literal
        // elements can stand inside them.
        RowSuffixInnerIds(c);
    }
}

int32_t LXXSLTGenerator::SaveStylesheet(std::u16string_view path) {
    if (style_->Doc() == nullptr) return xsFail;
    // The ids (and the labels' references to them) within the rows'
    // template name each row's own elements, as the cells' own ids do.
    if (!settings_.labelStyle && styleRoot_ != nullptr && templateSuffixNumber_ >= 0) {
        // RowSuffixInnerIds and RowSuffixText both count from detailSuffixNumber_, so it is set to
        // the template's number for this pass and put back afterwards. Saving again changes
        // nothing more: the ids rewritten the first time contain a brace and are skipped.
        const int32_t kept = detailSuffixNumber_;
        detailSuffixNumber_ = templateSuffixNumber_;
        for (xmlNode* t = styleRoot_->children; t != nullptr; t = t->next) {
            if (!DomIsElement(t)) continue;
            // The templates of a row: they know its page row.
            bool rowTemplate = false;
            // A row template is known by a direct child named pagerow, which AddPageRowVariable or
            // AddPageRowParam puts there. Only in such a template is $pagerow declared, so an id
            // rewritten elsewhere would refer to an unknown variable and fail.
            for (xmlNode* c = t->children; c != nullptr && !rowTemplate; c = c->next)
                rowTemplate = DomIsElement(c) && DomAttr(c, u"name") == u"pagerow";
            if (rowTemplate) RowSuffixInnerIds(t);
        }
        detailSuffixNumber_ = kept;
    }
    style_->SetXmlDeclaration(u"1.0", u"UTF-8", u"");
    return style_->SaveToFile(path, u"UTF-8", false);
}

int32_t LXXSLTGenerator::SaveData(std::u16string_view path) {
    if (data_->Doc() == nullptr) return xsFail;
    // The row in openRow_ is not yet owned by the document, so it is joined before writing;
    // otherwise the file could lack the last row.
    AttachOpenRow();
    data_->SetXmlDeclaration(u"1.0", u"UTF-8", u"");
    return data_->SaveToFile(path, u"UTF-8", false);
}

int32_t LXXSLTGenerator::SaveDataToText(std::u16string* out) {
    // Characters, without a declaration: the page's script parses them.
    if (out == nullptr || data_->Doc() == nullptr) return xsFail;
    AttachOpenRow();
    return data_->SaveToText(false, u"UTF-16", out);
}

void LXXSLTGenerator::ReportFailure(unsigned messageId) {
    SendDiagnosticWarning(MessageString(uint16_t(messageId)));
}

// ---- name rules ----------------------------------------------------------------

int LXXSLTGenerator::SplitClassName(std::u16string_view name, std::u16string* prefix, bool* firstBand) {
    // Cuts at the last "_": "a_b_12" gives prefix "a_b" and number 12. The suffix also stays in
    // classSuffixText_ and classSuffixNumber_, which NameCell reads after the call. Without a "_"
    // the prefix and those fields keep their former contents. *firstBand means something only when
    // 1 is returned, because a suffix that is no number reads as 0 and sets it as well.
    if (firstBand != nullptr) *firstBand = false;
    const size_t cut = name.rfind(u'_');
    if (cut == std::u16string_view::npos) return 0;
    if (prefix != nullptr) prefix->assign(name.substr(0, cut));
    classSuffixText_.assign(name.substr(cut + 1));
    const long number = XsltLeadingNumber(classSuffixText_);
    classSuffixNumber_ = int32_t(number);
    if (firstBand != nullptr) *firstBand = classSuffixNumber_ < settings_.rowsPerDetail;
    // IsNumericSuffix's answer.
    return classSuffixText_ == u"0" || number != 0 ? 1 : 0;
}

int LXXSLTGenerator::SplitIdName(std::u16string_view name, std::u16string* prefix, std::u16string* suffix) const {
    // The same cut as SplitClassName, but the class suffix fields are left alone, so an id can be
    // split without disturbing the cell being named. The outputs are filled even when the suffix
    // is not numeric and 0 is returned.
    const size_t cut = name.rfind(u'_');
    if (cut == std::u16string_view::npos) return 0;
    if (prefix != nullptr) prefix->assign(name.substr(0, cut));
    if (suffix != nullptr) suffix->assign(name.substr(cut + 1));
    return IsNumericSuffix(name.substr(cut + 1)) ? 1 : 0;
}

std::u16string LXXSLTGenerator::RowSuffixText(int32_t suffixNumber) const {
    // Gives the suffix as an attribute value template relative to the row's first suffix. With
    // detailSuffixNumber_ 0, suffix 2 gives "_{$pagerow+2}"; in the second detail of a page with
    // three rows per detail $pagerow is 3, so the result ends in "_5".
    const int32_t offset = suffixNumber - detailSuffixNumber_;
    if (offset < 1) return u"_{$pagerow}";
    return u"_{$pagerow+" + Decimal(offset) + u"}";
}

XsltCellName LXXSLTGenerator::NameCell(std::u16string_view key, bool textCell) {
    // The result starts as the unsplit name, with the key also serving as data name. Each early
    // return below hands that back, so the suffix fields are set only when the key is accepted as
    // belonging to a row.
    XsltCellName n;
    n.key.assign(key);
    n.dataName.assign(key);
    if (key.empty()) return n;
    // A text cell has a row suffix only within the detail and not on label pages. Other cells go
    // on to the split wherever they stand.
    if (textCell && (!insideDetail_ || settings_.labelStyle)) return n;
    bool firstBand = false;
    std::u16string prefix;
    if (SplitClassName(key, &prefix, &firstBand) == 0) return n;
    // A text cell's number must also belong to the detail being walked. With detailSuffixNumber_ 4
    // and two rows per detail, 4 and 5 are accepted, while a key ending in "_6" keeps its whole
    // name.
    if (textCell && (classSuffixNumber_ < detailSuffixNumber_ ||
                     classSuffixNumber_ >= detailSuffixNumber_ + settings_.rowsPerDetail)) {
        return n;
    }
    n.rowSuffixed = true;
    n.dataName = prefix;
    n.prefix = std::move(prefix);
    n.suffixNumber = classSuffixNumber_;
    // A number below rowsPerDetail belongs to the first detail, whose cells write the template;
    // cells of later details supply data alone.
    n.writeTemplate = firstBand;
    // Only the template's copy carries it.
    if (firstBand) n.rowSuffixText = RowSuffixText(classSuffixNumber_);
    return n;
}

// The short way for text cells of the rows after the first, working on the UTF-8 key without
// building an XsltCellName. True means the data name was appended to *dataName. False leaves
// *dataName as it was, and covers both cells that have no row suffix and cells of the row that
// writes the template. The class suffix fields may have changed in either case.
bool LXXSLTGenerator::LaterRowCellName(std::string_view key, std::string* dataName, size_t place) {
    if (key.empty() || !insideDetail_ || settings_.labelStyle) return false;
    size_t cut = std::string_view::npos;
    // The name this place's cell had in the last row, and "_" and digits
    // after it: what the scan below would find, the name known good.
    std::string* known = place < laterNames_.size() ? &laterNames_[place] : nullptr;
    // With "total" remembered, "total_7" is cut at 5 without checking the name again. The length
    // test demands at least one character after the "_". For "total_x_7" the "x" cancels the cut,
    // and the scan below finds the last "_" instead.
    if (known != nullptr && !known->empty() && key.size() > known->size() + 1 && key[known->size()] == '_' &&
        key.compare(0, known->size(), *known) == 0) {
        cut = known->size();
        for (size_t i = cut + 1; i < key.size() && cut != std::string_view::npos; ++i)
            if (key[i] < '0' || key[i] > '9') cut = std::string_view::npos;
    }
    if (cut != std::string_view::npos) return LaterRowCellNumber(key, cut, dataName, false, nullptr);
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '_') cut = i;
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Beyond ASCII: the rules on the wide key.
            const XsltCellName n = NameCell(XmlWide(reinterpret_cast<const xmlChar*>(std::string(key).c_str())), true);
            // These are the conditions LaterRowCellNumber applies to ASCII keys: a suffix of this
            // detail, not of the first one, and a valid element name.
            if (!n.rowSuffixed || n.writeTemplate || !IsValidXmlName(n.dataName)) return false;
            dataName->append(XmlUtf8(n.dataName));
            return true;
        }
    }
    if (cut == std::string_view::npos) return false;
    return LaterRowCellNumber(key, cut, dataName, true, known);
}

bool LXXSLTGenerator::LaterRowCellNumber(std::string_view key, size_t cut, std::string* dataName, bool checkName,
                                         std::string* known) {
    // SplitClassName's fields, from the suffix: a few digits read here,
    // anything else as XsltLeadingNumber reads it.
    const std::string_view suffix = key.substr(cut + 1);
    // Each byte can be widened by itself because only ASCII keys come this far. The buffer is
    // resized rather than replaced, so its storage is reused from cell to cell.
    classSuffixText_.resize(suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) classSuffixText_[i] = char16_t(suffix[i]);
    bool digits = !suffix.empty() && suffix.size() <= 9;
    int32_t number = 0;
    for (size_t i = 0; i < suffix.size() && digits; ++i) {
        digits = suffix[i] >= '0' && suffix[i] <= '9';
        number = number * 10 + (suffix[i] - '0');
    }
    // At most nine digits fit int32_t. When a character was not a digit, the number gathered so
    // far is dropped and the general reader decides.
    classSuffixNumber_ = digits ? number : int32_t(XsltLeadingNumber(classSuffixText_));
    const bool numeric = digits ? suffix == "0" || number != 0 : IsNumericSuffix(classSuffixText_);
    if (!numeric) return false;
    if (classSuffixNumber_ < detailSuffixNumber_ || classSuffixNumber_ >= detailSuffixNumber_ + settings_.rowsPerDetail)
        return false;
    if (classSuffixNumber_ < settings_.rowsPerDetail) return false;  // the row that writes the template
    // The data element's name must be an XML name (ASCII: a letter, "_"
    // or ":" first, then also digits, "." and "-"), unless known good;
    // one found good is kept in *known.
    const std::string_view prefix = key.substr(0, cut);
    if (checkName) {
        if (prefix.empty()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            const char c = prefix[i];
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '.' || c == '-'))) return false;
        }
        // Kept only after the whole prefix has passed, because the next row's cell at this place
        // skips the check on the strength of it.
        if (known != nullptr) known->assign(prefix);
    }
    dataName->append(prefix);
    return true;
}

// ---- style sheet helpers ---------------------------------------------------------

xmlNode* LXXSLTGenerator::NewXsl(const char* localName) {
    // The new element is detached and belongs to the caller until Append takes it. Null comes back
    // when there is no style sheet document, so callers test the result.
    if (style_->Doc() == nullptr) return nullptr;
    return xmlNewDocNode(style_->Doc(), xsl_, X(localName), nullptr);
}

xmlNode* LXXSLTGenerator::NewData(std::u16string_view name) {
    // An invalid element name gives null rather than a node that would make the saved data
    // ill-formed.
    if (data_->Doc() == nullptr || !IsValidXmlName(name)) return nullptr;
    return data_->CreateElement(name);
}

xmlNode* LXXSLTGenerator::NewDetailRow(std::u16string_view row) {
    // Prefers to reuse spareRow_, which spares building an element, an attribute and a text node
    // for each row. If the spare is missing or not plain, or the new number is not plain text, a
    // new element is built and the spare stays where it is.
    if (data_->Doc() == nullptr) return nullptr;
    std::string_view had;
    if (!row.empty() && spareRow_ != nullptr && IsPlainDetailRow(spareRow_, &had)) {
        // The last row spooled as text, with this row's number (written
        // over the last one where it fits in its room).
        const std::string value = XmlUtf8(row);
        if (IsPlainAttributeText(value)) {
            xmlNode* text = spareRow_->properties->children;
            // Writing in place is allowed only when the text has a buffer of its own. libxml2 may
            // keep a string in the document's dictionary, where others share it, or a short one
            // inside the node's properties field.
            const bool own = data_->Doc()->dict == nullptr &&
                             text->content != reinterpret_cast<xmlChar*>(&text->properties);
            // The old length is taken as the room available: "12" goes over "10" in place, while
            // "100" after "99" gets a new buffer. The extra byte copied is the terminator.
            if (own && value.size() <= had.size())
                std::memcpy(text->content, value.c_str(), value.size() + 1);
            else
                xmlNodeSetContent(text, X(value.c_str()));
            xmlNode* d = spareRow_;
            // The row now belongs to the caller; clearing the member keeps the destructor from
            // freeing it too.
            spareRow_ = nullptr;
            return d;
        }
    }
    xmlNode* d = xmlNewDocNode(data_->Doc(), nullptr, X("detail"), nullptr);
    if (d != nullptr && !row.empty()) xmlSetProp(d, X("row"), X(XmlUtf8(row).c_str()));
    return d;
}

bool LXXSLTGenerator::IsPlainDetailRow(const xmlNode* row, std::string_view* value) {
    // Accepts only a detached, empty "detail" element with the single attribute "row" holding one
    // text node. NewDetailRow replaces nothing but that text, so anything else left on the element
    // would turn up in the next row. The view returned points into the node and lasts only as long
    // as its content.
    if (row == nullptr || row->type != XML_ELEMENT_NODE || row->ns != nullptr || row->nsDef != nullptr ||
        row->children != nullptr || row->parent != nullptr || !xmlStrEqual(row->name, X("detail")))
        return false;
    const xmlAttr* a = row->properties;
    if (a == nullptr || a->next != nullptr || a->type != XML_ATTRIBUTE_NODE || a->ns != nullptr ||
        !xmlStrEqual(a->name, X("row")))
        return false;
    const xmlNode* t = a->children;
    if (t == nullptr || t->next != nullptr || t->type != XML_TEXT_NODE || t->content == nullptr) return false;
    *value = reinterpret_cast<const char*>(t->content);
    return IsPlainAttributeText(*value);
}

bool LXXSLTGenerator::IsPlainAttributeText(std::string_view text) {
    // Accepts just the characters that stand in a quoted attribute exactly as they are. Control
    // characters, those beyond ASCII and the markup characters are refused, since a serialiser may
    // have to write them as references.
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '&' || c == '<' || c == '>') return false;
    }
    return true;
}

int32_t LXXSLTGenerator::Append(xmlNode* parent, xmlNode* child) {
    if (parent == nullptr || child == nullptr) {
        // Append takes over child in failure as well: a detached node is freed here, so callers
        // can return the result without cleaning up. A child that already has a parent is left to
        // its tree.
        if (child != nullptr && child->parent == nullptr) xmlFreeNode(child);
        return xsFail;
    }
    DomAppend(parent, child);
    return xsOk;
}

int32_t LXXSLTGenerator::AddPageRowVariable(xmlNode* templ) {
    // With three rows per detail the select is "(position()-1)*3", giving 0, 3 and 6 for the first
    // three details. An XSLT variable is visible only to what follows it, so this must be called
    // before the content that uses $pagerow is added.
    xmlNode* v = NewXsl("variable");
    if (v == nullptr) return xsFail;
    DomSetAttr(v, u"name", u"pagerow");
    DomSetAttr(v, u"select", settings_.rowsPerDetail < 2
                                 ? std::u16string(u"position()-1")
                                 : u"(position()-1)*" + Decimal(settings_.rowsPerDetail));
    return Append(templ, v);
}

int32_t LXXSLTGenerator::AddPageRowParam(xmlNode* templ) {
    // XSLT wants parameters ahead of all other content of a template, and Append adds at the end,
    // so call this while the template is still empty. No default is given: a caller that does not
    // pass pagerow leaves it an empty string.
    xmlNode* p = NewXsl("param");
    if (p == nullptr) return xsFail;
    DomSetAttr(p, u"name", u"pagerow");
    return Append(templ, p);
}

int32_t LXXSLTGenerator::FindTemplate(std::u16string_view name, xmlNode** found) const {
    // Finding nothing is not a failure: the result is xsOk with *found null, so callers must test
    // the pointer. xsFail means no output pointer or no style sheet.
    if (found == nullptr) return xsFail;
    *found = nullptr;
    if (styleRoot_ == nullptr) return xsFail;
    // Searches from the end, so of two templates with the same key the one added later is found.
    // The name is compared only when match is empty.
    for (xmlNode* t = styleRoot_->last; t != nullptr; t = t->prev) {
        if (t->type != XML_ELEMENT_NODE) continue;
        std::u16string key = DomAttr(t, u"match");
        if (key.empty()) key = DomAttr(t, u"name");
        if (key == name) {
            *found = t;
            return xsOk;
        }
    }
    return xsOk;
}

int32_t LXXSLTGenerator::AddTabIndexCase(xmlNode* target, std::u16string_view tabIndex, bool namedTemplate) {
    xmlNode* c = NewXsl("if");
    if (c == nullptr) return xsFail;
    // Makes an "if" that yields its tab index for one row: with detailSuffixText_ "4" the test is
    // "$pagerow=4", or "$tabrow=4" inside a named template, which must then have a tabrow
    // parameter.
    DomSetAttr(c, u"test", (namedTemplate ? u"$tabrow=" : u"$pagerow=") + detailSuffixText_);
    xmlNode* text = style_->CreateTextNode(tabIndex);
    if (text == nullptr) {
        // The element has not reached Append yet, so it is freed here.
        xmlFreeNode(c);
        return xsFail;
    }
    DomAppend(c, text);
    return Append(target, c);
}

int32_t LXXSLTGenerator::ResolveRowOffsets(xmlNode* copy) {
    if (copy == nullptr) return xsFail;
    // Turns "{@row+n}" in the attributes into plain numbers: with row 10, "x_{@row+2}" becomes
    // "x_12". The element's own row is remembered in currentRow_ for later elements without one,
    // so elements must be passed in document order. The attribute itself is removed, as it serves
    // only this calculation.
    const std::u16string own = DomAttr(copy, u"row");
    if (!own.empty()) {
        currentRow_ = own;
        DomRemoveAttr(copy, u"row");
    }
    // Without a row of its own the element stands in the band row walked.
    const long row = currentRow_.empty() ? 0 : XsltLeadingNumber(currentRow_);
    static constexpr std::u16string_view kMark = u"{@row+";
    for (xmlAttr* a = copy->properties; a != nullptr; a = a->next) {
        xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
        std::u16string value = XmlWide(raw);
        // xmlNodeGetContent returns a copy that the caller must free; the wide string is made
        // first.
        xmlFree(raw);
        const size_t at = value.find(kMark);
        if (at == std::u16string::npos) continue;
        const size_t close = value.find(u'}', at + kMark.size());
        if (close == std::u16string::npos) continue;
        const long n = XsltLeadingNumber(std::u16string_view(value).substr(at + kMark.size(), close - at - kMark.size()));
        value = value.substr(0, at) + Decimal(row + n) + value.substr(close + 1);
        // Setting an attribute without a namespace that already exists changes its value in place,
        // so the loop can go on from a.
        xmlSetProp(copy, a->name, X(XmlUtf8(value).c_str()));
    }
    return xsOk;
}

int32_t LXXSLTGenerator::EscapeAttributeBraces(xmlNode* copy, bool deep) {
    if (copy == nullptr) return xsFail;
    if (copy->type != XML_ELEMENT_NODE) return xsOk;
    for (xmlAttr* a = copy->properties; a != nullptr; a = a->next) {
        xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
        std::u16string value = XmlWide(raw);
        xmlFree(raw);
        // Only a value that begins with a brace is taken as literal text. One such as
        // "name_{$pagerow}" passes untouched and still works as a template. Calling this twice on
        // the same element would double the braces again, so it belongs once on each copy.
        if (value.empty() || value[0] != u'{') continue;
        // Every brace doubled: "{x}" becomes "{{x}}", which XSLT writes as
        // "{x}"; a value with braces inside stays literal as well.
        std::u16string escaped;
        for (char16_t c : value) {
            escaped.push_back(c);
            if (c == u'{' || c == u'}') escaped.push_back(c);
        }
        xmlSetProp(copy, a->name, X(XmlUtf8(escaped).c_str()));
    }
    if (deep) {
        for (xmlNode* c = copy->children; c != nullptr; c = c->next) EscapeAttributeBraces(c, true);
    }
    return xsOk;
}

// Fills a short last page with empty details that repeat the last row's number. With pageSize 10,
// one row per detail and rows 11 to 13 seen, 3 of 10 are present and 7 details with row 13 are
// added. When the last row is below the capacity, as with 7 rows in all, nothing is added. Client
// paging and a page size of 0 or less are left alone.
int32_t LXXSLTGenerator::PadLastPage() {
    if (settings_.pagingMethod == xsPagingXmlClient || settings_.pageSize <= 0) return xsOk;
    // Multiplied in 64 bits, since page size times rows per detail could overflow 32.
    const int64_t capacity = int64_t(settings_.pageSize) * settings_.rowsPerDetail;
    if (lastRowSeen_ < capacity) return xsOk;
    const int64_t seen = int64_t(lastRowSeen_) - firstRowSeen_ + 1;
    if (seen >= capacity) return xsOk;
    const std::u16string row = Decimal(lastRowSeen_);
    for (int64_t i = seen; i < capacity; ++i) {
        xmlNode* d = NewData(u"detail");
        if (d == nullptr) return xsFail;
        DomSetAttr(d, u"row", row);
        int32_t r = Append(dataPos_, d);
        if (r < 0) return r;
    }
    return xsOk;
}

int32_t LXXSLTGenerator::SeparatePlaceholderRow() {
    // Splits the last cells off the last detail into a new detail with row -1 placed right after
    // it. The cells moved are the run at the end whose names share the last character. With x1,
    // y1, x2, y2 the cells y2 and x2 leave, become x1 and y1 in the placeholder, and the walk
    // stops at the old y1.
    if (dataRoot_ == nullptr) return xsFail;
    AttachOpenRow();
    xmlNode* last = nullptr;
    // The last detail need not be the last child of the root, so other elements after it are
    // passed over. With no detail there is nothing to split, and the result is still xsOk.
    for (xmlNode* c = dataRoot_->last; c != nullptr && last == nullptr; c = c->prev) {
        if (DomName(c) == u"detail") last = c;
    }
    if (last == nullptr) return xsOk;
    xmlNode* placeholder = NewData(u"detail");
    if (placeholder == nullptr) return xsFail;
    DomSetAttr(placeholder, u"row", u"-1");
    xmlAddNextSibling(last, placeholder);
    xmlNode* moved = nullptr;  // the cell moved most recently (first in the placeholder)
    char16_t place = 0;
    xmlNode* cell = last->last;
    while (true) {
        while (cell != nullptr && (!DomIsElement(cell) || DomAttr(cell, u"gob") == u"text")) cell = cell->prev;
        if (cell == nullptr) break;
        const std::u16string name = DomName(cell);
        if (name.empty()) break;
        // The first cell taken fixes the ending character; a different one means that the cells of
        // an earlier row begin here.
        if (moved != nullptr && name.back() != place) break;
        if (moved == nullptr) place = name.back();
        // The cell is rebuilt under its new name with its text alone; its attributes are not
        // carried over.
        xmlNode* copy = NewData(name.substr(0, name.size() - 1) + u"1");
        if (copy == nullptr) return xsFail;
        const std::u16string text = DomText(cell);
        if (!text.empty()) data_->AppendText(copy, text);
        // Taken before the removal, since the cell's links cannot be followed afterwards.
        xmlNode* previous = cell->prev;
        DomRemove(cell);
        if (moved != nullptr) {
            // The walk runs backwards, so each copy goes in front of the one moved before it,
            // which keeps the cells in their original order.
            DomInsertBefore(moved, copy);
        } else {
            DomAppend(placeholder, copy);
        }
        moved = copy;
        cell = previous;
    }
    return xsOk;
}
