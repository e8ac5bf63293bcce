// Applying a page's XSLT style sheet to its data on the server: libxslt
// with no network and no file beside its input, the result serialised as
// XHTML. A page of many rows is transformed a run of details at a time
// where its style sheet allows it (see ApplyXsltFilesTo), with the same
// text as one transformation of the whole data; the details themselves go
// without libxslt where their templates allow it (xslt_details_direct.h).
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "web/xslt_data_read.h"
#include "web/xslt_details_direct.h"
#include "web/xslt_page.h"

namespace {

constexpr int kReadOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;
// The parameter that tells a run of details how many came before it, and
// the instruction that stands where the details go in the rest of the page.
constexpr const char* kFirstDetailParam = "lxfirstdetail";
constexpr const char* kDetailsMark = "lxdetails";

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

bool IsXsl(const xmlNode* node, const char* localName = nullptr) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
           xmlStrEqual(node->ns->href, X(kXsltNamespace)) &&
           (localName == nullptr || xmlStrEqual(node->name, X(localName)));
}

std::string Attr(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetNoNsProp(node, X(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool HasAttr(const xmlNode* node, const char* name) { return xmlHasNsProp(node, X(name), nullptr) != nullptr; }

// The whole document and every run of details go through one
// transformation and one serialisation.
xmlDocPtr Transform(xsltStylesheetPtr sheet, xmlDocPtr data, const char** params) {
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    xsltTransformContextPtr context = xsltNewTransformContext(sheet, data);
    xmlDocPtr result = nullptr;
    if (prefs != nullptr && context != nullptr) {
        // The sheet reads and writes nothing beside its input.
        for (xsltSecurityOption o : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                     XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(prefs, o, xsltSecurityForbid);
        xsltSetCtxtSecurityPrefs(prefs, context);
        result = xsltApplyStylesheetUser(sheet, data, params, nullptr, nullptr, context);
        if (result != nullptr && context->state != XSLT_STATE_OK) {
            xmlFreeDoc(result);
            result = nullptr;
        }
    }
    if (context != nullptr) xsltFreeTransformContext(context);
    if (prefs != nullptr) xsltFreeSecurityPrefs(prefs);
    return result;
}

// The result as a document, or its top-level nodes one after the other
// (as they stand inside the page).
bool Serialise(xmlDocPtr result, bool asDocument, std::string* out) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = buffer != nullptr ? xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_XHTML | XML_SAVE_NO_DECL)
                                            : nullptr;
    bool ok = false;
    if (save != nullptr) {
        if (asDocument) {
            ok = xmlSaveDoc(save, result) >= 0;
        } else {
            // Attribute values are written as a document in UTF-8 has them
            // (not as character references).
            if (result->encoding == nullptr) result->encoding = xmlStrdup(X("UTF-8"));
            ok = true;
            for (xmlNode* c = result->children; c != nullptr && ok; c = c->next) ok = xmlSaveTree(save, c) >= 0;
        }
        xmlSaveClose(save);
        if (ok) out->assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    }
    if (buffer != nullptr) xmlBufferFree(buffer);
    return ok;
}

struct SheetFree {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
using Sheet = std::unique_ptr<xsltStylesheet, SheetFree>;
struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Sheet Compile(xmlDocPtr doc) {
    if (doc == nullptr) return nullptr;
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(doc);  // owns doc from here
    if (sheet == nullptr) xmlFreeDoc(doc);
    return Sheet(sheet);
}

// ---- whether a sheet may be applied a run of details at a time ------------------

// A style sheet as a page makes it: its root template (matching the data's
// root) applies every element but the details, then the details (sorted by
// their row, or in their order); nothing looks at other rows than its own
// or at the whole document, and the one position() is the detail's page
// row.
struct PiecePlan {
    xmlNode* rootTemplate = nullptr;
    xmlNode* applyDetails = nullptr;
    std::vector<xmlNode*> pageRows;  // "pagerow" variables of the detail template
    std::string rootName;
    bool sorted = false;
};

// An XPath expression whose value could depend on more than the node it is
// evaluated at and the ones below and above it. Erring on the side of yes
// only costs the runs.
bool LooksBeyondRow(const std::string& e) {
    for (const char* word : {"last(", "count(", "preceding", "following", "ancestor", "key(", "document(",
                             "generate-id", "sum(", "id(", "position(", "current(", "system-property"}) {
        if (e.find(word) != std::string::npos) return true;
    }
    // An absolute path: "/" that does not follow a step right before it.
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i] != '/') continue;
        if (i == 0) return true;
        const char c = e[i - 1];
        const bool step = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == ')' ||
                          c == ']' || c == '*' || c == '@';
        if (!step) return true;
    }
    return false;
}

// The expressions of an attribute value template ("{...}" parts).
bool TemplateLooksBeyondRow(const std::string& value) {
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '{') continue;
        if (i + 1 < value.size() && value[i + 1] == '{') {
            ++i;
            continue;
        }
        const size_t end = value.find('}', i + 1);
        if (end == std::string::npos) return true;
        if (LooksBeyondRow(value.substr(i + 1, end - i - 1))) return true;
        i = end;
    }
    return false;
}

bool IsPageRowSelect(const std::string& select) {
    if (select == "position()-1") return true;
    const std::string head = "(position()-1)*";
    if (select.rfind(head, 0) != 0 || select.size() == head.size()) return false;
    for (size_t i = head.size(); i < select.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(select[i]))) return false;
    return true;
}

// Walks every element of the sheet: the plain checks of each, the parts the
// plan needs. False when the sheet is not one to apply in runs.
bool CheckNode(xmlNode* node, xmlNode* templ, PiecePlan* plan) {
    for (xmlNode* n = node; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const bool xsl = IsXsl(n);
        if (xsl) {
            if (xmlStrEqual(n->name, X("number"))) return false;
        }
        const bool pageRow = xsl && xmlStrEqual(n->name, X("variable")) && Attr(n, "name") == "pagerow" &&
                             templ != nullptr && Attr(templ, "match") == "detail" && IsPageRowSelect(Attr(n, "select"));
        if (pageRow) plan->pageRows.push_back(n);
        for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
            xmlChar* raw = xmlNodeListGetString(n->doc, a->children, 1);
            const std::string value = raw != nullptr ? reinterpret_cast<const char*>(raw) : "";
            xmlFree(raw);
            if (pageRow && xmlStrEqual(a->name, X("select"))) continue;
            if (xsl ? LooksBeyondRow(value) : TemplateLooksBeyondRow(value)) return false;
        }
        if (n->children != nullptr && !CheckNode(n->children, templ, plan)) return false;
    }
    return true;
}

// Every xsl:apply-templates of the details below node.
void FindApplyDetails(xmlNode* node, std::vector<xmlNode*>* found) {
    for (xmlNode* n = node->children; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (IsXsl(n, "apply-templates") && Attr(n, "select") == "detail") found->push_back(n);
        FindApplyDetails(n, found);
    }
}

bool PlanPieces(xmlDocPtr sheetDoc, PiecePlan* plan) {
    xmlNode* root = xmlDocGetRootElement(sheetDoc);
    if (!IsXsl(root, "stylesheet") && !IsXsl(root, "transform")) return false;
    for (xmlNode* t = root->children; t != nullptr; t = t->next) {
        if (t->type != XML_ELEMENT_NODE) continue;
        if (!IsXsl(t, "template")) {
            // Nothing at the top that could see the whole data.
            if (!IsXsl(t, "output") && !IsXsl(t, "strip-space") && !IsXsl(t, "preserve-space")) return false;
            continue;
        }
        const std::string match = Attr(t, "match");
        if (match.find('/') != std::string::npos || match.find("position") != std::string::npos ||
            match.find("last") != std::string::npos)
            return false;
        if (!CheckNode(t->children, t, plan)) return false;
        std::vector<xmlNode*> found;
        FindApplyDetails(t, &found);
        if (found.empty()) continue;
        if (plan->rootTemplate != nullptr || found.size() > 1) return false;
        plan->rootTemplate = t;
        plan->applyDetails = found[0];
    }
    if (plan->rootTemplate == nullptr) return false;
    plan->rootName = Attr(plan->rootTemplate, "match");
    if (plan->rootName.empty() || xmlValidateNCName(X(plan->rootName.c_str()), 0) != 0) return false;
    // Inside the root template: literal elements, the details' application
    // with at most its sort by row, and one application of the rest.
    int others = 0;
    std::vector<xmlNode*> stack{plan->rootTemplate};
    while (!stack.empty()) {
        xmlNode* parent = stack.back();
        stack.pop_back();
        for (xmlNode* n = parent->children; n != nullptr; n = n->next) {
            if (n->type != XML_ELEMENT_NODE || n == plan->applyDetails) continue;
            if (IsXsl(n)) {
                if (!IsXsl(n, "apply-templates") || Attr(n, "select") != "*[not(self::detail)]" ||
                    n->children != nullptr)
                    return false;
                ++others;
                continue;
            }
            stack.push_back(n);
        }
    }
    if (others > 1) return false;
    for (xmlNode* n = plan->applyDetails->children; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (!IsXsl(n, "sort") || plan->sorted || Attr(n, "select") != "@row" || Attr(n, "data-type") != "number" ||
            (HasAttr(n, "order") && Attr(n, "order") != "ascending") || HasAttr(n, "lang") ||
            HasAttr(n, "case-order"))
            return false;
        plan->sorted = true;
    }
    return true;
}

// The sheet for a run of details: its root template applies the details
// only, and the page row counts the details before the run.
xmlDocPtr DetailsSheet(const std::string& path) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, kReadOptions);
    PiecePlan plan;
    if (doc == nullptr || !PlanPieces(doc, &plan)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    xmlUnlinkNode(plan.applyDetails);
    while (plan.rootTemplate->children != nullptr) {
        xmlNode* c = plan.rootTemplate->children;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    xmlAddChild(plan.rootTemplate, plan.applyDetails);
    for (xmlNode* v : plan.pageRows) {
        std::string select = Attr(v, "select");
        select.replace(select.find("position()-1"), 12, std::string("position()+$") + kFirstDetailParam + " - 1");
        xmlSetProp(v, X("select"), X(select.c_str()));
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* param = xmlNewDocNode(doc, root->ns, X("param"), nullptr);
    xmlSetProp(param, X("name"), X(kFirstDetailParam));
    xmlSetProp(param, X("select"), X("0"));
    if (root->children != nullptr)
        xmlAddPrevSibling(root->children, param);
    else
        xmlAddChild(root, param);
    return doc;
}

// The sheet for the rest of the page: an instruction stands where the
// details go.
xmlDocPtr RestSheet(const std::string& path) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, kReadOptions);
    PiecePlan plan;
    if (doc == nullptr || !PlanPieces(doc, &plan)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    xmlNode* mark = xmlNewDocNode(doc, plan.applyDetails->ns, X("processing-instruction"), nullptr);
    xmlSetProp(mark, X("name"), X(kDetailsMark));
    xmlReplaceNode(plan.applyDetails, mark);
    xmlFreeNode(plan.applyDetails);
    return doc;
}

// ---- the data read as it goes ---------------------------------------------------

bool IsDetail(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE && node->ns == nullptr && xmlStrEqual(node->name, X("detail"));
}

// Reads the data's root and hands each element below it to each (subtree
// expanded, valid until the next one). False when the file does not parse
// or each says stop.
template <typename Each>
bool ReadData(const std::string& path, xmlNode** rootCopy, xmlDocPtr target, Each each) {
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, kReadOptions);
    if (reader == nullptr) return false;
    int status = xmlTextReaderRead(reader);
    bool ok = true;
    while (status == 1 && ok) {
        const int depth = xmlTextReaderDepth(reader);
        if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT && depth <= 1) {
            xmlNode* node = depth == 0 ? xmlTextReaderCurrentNode(reader) : xmlTextReaderExpand(reader);
            if (node == nullptr) {
                ok = false;
            } else if (depth == 0) {
                *rootCopy = xmlDocCopyNode(node, target, 2);
                ok = *rootCopy != nullptr;
                if (ok) xmlDocSetRootElement(target, *rootCopy);
                status = xmlTextReaderRead(reader);
                continue;
            } else {
                ok = each(node);
            }
            if (ok) status = xmlTextReaderNext(reader);
            continue;
        }
        status = xmlTextReaderRead(reader);
    }
    xmlFreeTextReader(reader);
    return ok && status == 0;
}

// The row of a detail as the number sort reads it: digits with an optional
// sign, nothing else (false for anything else).
bool RowOf(std::string_view text, long long* row) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() - i > 15) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    *row = std::strtoll(std::string(text).c_str(), nullptr, 10);
    return true;
}

std::string_view S(const xmlChar* text) {
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

bool ApplyWhole(const std::string& sheetPath, const std::string& dataPath,
                const std::function<bool(std::string_view)>& sink) {
    Sheet sheet = Compile(xmlReadFile(sheetPath.c_str(), nullptr, kReadOptions));
    if (sheet == nullptr) return false;
    Doc data(xmlReadFile(dataPath.c_str(), nullptr, kReadOptions));
    if (data == nullptr) return false;
    Doc result(Transform(sheet.get(), data.get(), nullptr));
    data.reset();
    std::string text;
    if (result == nullptr || !Serialise(result.get(), true, &text)) return false;
    result.reset();
    return sink(text);
}

// The text of the runs of details, kept until the page around them is
// known (it needs the elements after the details too): in memory, and past
// a few MiB in a temporary file. Handed on in order, a stretch at a time.
class HeldPieces {
public:
    HeldPieces() = default;
    HeldPieces(const HeldPieces&) = delete;
    HeldPieces& operator=(const HeldPieces&) = delete;
    ~HeldPieces() {
        if (file_ != nullptr) std::fclose(file_);
    }

    // A piece after the others: kept in memory while they all fit there,
    // else written to the file as it stands (without a copy in memory).
    bool Add(std::string_view piece) {
        if (piece.empty()) return true;
        sizes_.push_back(piece.size());
        if (file_ == nullptr && held_.size() + piece.size() < kInMemory) {
            held_.append(piece);
            return true;
        }
        if (file_ == nullptr) {
            if ((file_ = std::tmpfile()) == nullptr) return false;
            // Written in large pieces: no buffer of its own.
            std::setvbuf(file_, nullptr, _IONBF, 0);
            if (!Write(held_)) return false;
            held_.clear();
            held_.shrink_to_fit();
        }
        return Write(piece);
    }

    // Each piece in turn, as it came.
    bool HandOn(const std::function<bool(std::string_view)>& sink) {
        if (file_ != nullptr && std::fseek(file_, 0, SEEK_SET) != 0) return false;
        size_t at = 0;  // in memory
        std::string piece;
        for (size_t size : sizes_) {
            if (file_ == nullptr) {
                if (!sink(std::string_view(held_).substr(at, size))) return false;
                at += size;
                continue;
            }
            piece.resize(size);
            if (std::fread(piece.data(), 1, size, file_) != size || !sink(piece)) return false;
        }
        return true;
    }

private:
    // Fresh memory costs more than a file's pages: past a few stretches
    // the text goes to the file.
    static constexpr size_t kInMemory = size_t(256) << 10;

    bool Write(std::string_view text) {
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return false;
        inFile_ += text.size();
        return true;
    }

    std::string held_;
    std::FILE* file_ = nullptr;
    size_t inFile_ = 0;
    std::vector<size_t> sizes_;
};

// The runs of details and the rest of the data as they are read: the
// details transformed as they come (without libxslt while the program can
// do them, else a run at a time through libxslt) and held, the other
// elements gathered for the page around them.
class Runs {
public:
    Runs(const PiecePlan& plan, xsltStylesheetPtr detailsSheet, const DirectDetails* direct, size_t perPiece)
        : plan_(plan), detailsSheet_(detailsSheet), direct_(direct), perPiece_(perPiece) {}

    // The copy of the data's root (its attributes) that the rest goes in.
    bool Begin(xmlNode* rootCopy) {
        rest_.reset(xmlNewDoc(X("1.0")));
        if (rest_ == nullptr || rootCopy == nullptr) return false;
        restRoot_ = xmlDocCopyNode(rootCopy, rest_.get(), 2);
        if (restRoot_ == nullptr) return false;
        xmlDocSetRootElement(rest_.get(), restRoot_);
        return true;
    }
    // An element other than a detail (made for the rest's document).
    bool Other(xmlNode* node) {
        if (node == nullptr) return false;
        if (xmlAddChild(restRoot_, node) != nullptr) return true;
        xmlFreeNode(node);
        return false;
    }
    xmlDoc* RestDoc() const { return rest_.get(); }
    // Whether a detail may come now, with its row's text; false (with
    // stopped_ set) when the data is not one to go in runs.
    bool MayCome(bool hasRow, std::string_view rowText) {
        if (first_ && (restRoot_ == nullptr || restRoot_->ns != nullptr ||
                       !xmlStrEqual(restRoot_->name, X(plan_.rootName.c_str())))) {
            stopped_ = true;
            return false;
        }
        long long row = 0;
        if (plan_.sorted && (!hasRow || !RowOf(rowText, &row) || (!first_ && row <= lastRow_))) {
            stopped_ = true;
            return false;
        }
        lastRow_ = row;
        first_ = false;
        return true;
    }
    // A detail the program writes: false when it cannot (the detail and
    // the ones after it then go through libxslt).
    bool Direct(const PageDataNode* detail, bool* ok) {
        if (direct_ == nullptr) return false;
        if (ApplyDirectDetail(*direct_, detail, static_cast<long long>(before_), &directText_)) {
            ++before_;
            // Handed to the held text in stretches of some tens of KiB (the
            // same room each time).
            *ok = (++inDirect_ < perPiece_ && directText_.size() < kDirectStretch) || FlushDirect();
            return true;
        }
        direct_ = nullptr;
        *ok = FlushDirect();
        return false;
    }
    // A detail for libxslt, made for the run's document by make.
    template <typename Make>
    bool Detail(Make make) {
        if (run_ == nullptr) {
            run_.reset(xmlNewDoc(X("1.0")));
            runRoot_ = run_ != nullptr ? xmlDocCopyNode(restRoot_, run_.get(), 2) : nullptr;
            if (runRoot_ == nullptr) return false;
            xmlDocSetRootElement(run_.get(), runRoot_);
        }
        xmlNode* node = make(run_.get());
        if (node == nullptr || xmlAddChild(runRoot_, node) == nullptr) return false;
        return ++inRun_ < perPiece_ || Flush();
    }
    bool Stopped() const { return stopped_; }

    // The page around the held details into sink: *applies false (nothing
    // written) when the rest is not one to go around them.
    bool Finish(xsltStylesheetPtr restSheet, const std::function<bool(std::string_view)>& sink, bool* applies) {
        if (!FlushDirect() || !Flush()) return false;
        if (restRoot_ == nullptr || restRoot_->ns != nullptr ||
            !xmlStrEqual(restRoot_->name, X(plan_.rootName.c_str())))
            return true;
        Doc restResult(Transform(restSheet, rest_.get(), nullptr));
        std::string around;
        if (restResult == nullptr || !Serialise(restResult.get(), true, &around)) return true;
        restResult.reset();
        rest_.reset();
        const std::string mark = std::string("<?") + kDetailsMark + "?>";
        const size_t at = around.find(mark);
        if (at == std::string::npos || around.find(mark, at + 1) != std::string::npos) return true;
        *applies = true;
        if (!sink(std::string_view(around).substr(0, at)) || !held_.HandOn(sink)) return false;
        return sink(std::string_view(around).substr(at + mark.size()));
    }

private:
    static constexpr size_t kDirectStretch = size_t(64) << 10;

    bool Flush() {
        if (inRun_ == 0) return true;
        const std::string firstDetail = std::to_string(before_);
        const char* params[] = {kFirstDetailParam, firstDetail.c_str(), nullptr};
        Doc result(Transform(detailsSheet_, run_.get(), params));
        run_.reset();
        before_ += inRun_;
        inRun_ = 0;
        return result != nullptr && Serialise(result.get(), false, &text_) && held_.Add(text_);
    }
    bool FlushDirect() {
        if (inDirect_ == 0) return true;
        inDirect_ = 0;
        const bool ok = held_.Add(directText_);
        directText_.clear();
        return ok;
    }

    const PiecePlan& plan_;
    xsltStylesheetPtr detailsSheet_;
    const DirectDetails* direct_;
    size_t perPiece_;
    Doc rest_;
    xmlNode* restRoot_ = nullptr;
    long long lastRow_ = 0;
    bool first_ = true, stopped_ = false;
    HeldPieces held_;
    size_t before_ = 0;  // details transformed
    Doc run_;
    xmlNode* runRoot_ = nullptr;
    size_t inRun_ = 0, inDirect_ = 0;
    std::string text_, directText_;
};

// The data read by the page data reader. *regular false when the file is
// not of the form it reads (nothing has been written then).
bool RunsFromReader(PageDataReader& reader, Runs& runs, bool* regular) {
    *regular = false;
    Doc rootDoc(xmlNewDoc(X("1.0")));
    if (rootDoc == nullptr) return false;
    // The root goes into its document, so that the document frees it.
    xmlNode* root = PageDataToXml(reader.Root(), rootDoc.get());
    if (root != nullptr) xmlDocSetRootElement(rootDoc.get(), root);
    if (!runs.Begin(root)) return false;
    rootDoc.reset();
    while (true) {
        const PageDataNode* element = nullptr;
        const PageDataReader::Step step = reader.Next(&element);
        if (step == PageDataReader::End) break;
        if (step != PageDataReader::Element) return false;
        if (element->name != "detail") {
            if (!runs.Other(PageDataToXml(*element, runs.RestDoc()))) return false;
            continue;
        }
        std::string_view row;
        const bool hasRow = element->Attribute("row", &row);
        if (!runs.MayCome(hasRow, row)) {
            *regular = true;
            return true;
        }
        bool ok = true;
        if (runs.Direct(element, &ok)) {
            if (!ok) {
                *regular = true;
                return false;
            }
            continue;
        }
        if (!ok || !runs.Detail([&](xmlDoc* doc) { return PageDataToXml(*element, doc); })) {
            *regular = true;
            return false;
        }
    }
    *regular = true;
    return true;
}

// The runs of details into sink; the rest of the page around them. The
// data is read once: the details are transformed as they come and held
// while the rest of the data (without its details, which must come in row
// order when they are sorted) is gathered for the page around them. The
// data is read by the page data reader where it is of its form, else by
// libxml2's reader (the details then all through libxslt).
// *applies false (nothing written) when the data is not one to go in runs.
bool ApplyInRuns(const std::string& sheetPath, const PiecePlan& plan, const std::string& dataPath,
                 const std::function<bool(std::string_view)>& sink, size_t perPiece, bool* applies) {
    *applies = false;
    Sheet restSheet = Compile(RestSheet(sheetPath));
    xmlDocPtr detailsDoc = DetailsSheet(sheetPath);
    // The details go without libxslt while the program can do them.
    DirectDetailsPtr direct = detailsDoc != nullptr ? ReadDirectDetails(detailsDoc) : nullptr;
    Sheet detailsSheet = Compile(detailsDoc);
    if (restSheet == nullptr || detailsSheet == nullptr) return true;

    {
        PageDataReader reader;
        if (reader.Open(dataPath) == PageDataReader::Element) {
            Runs runs(plan, detailsSheet.get(), direct.get(), perPiece);
            bool regular = false;
            const bool read = RunsFromReader(reader, runs, &regular);
            if (regular) {
                if (runs.Stopped()) return true;
                if (!read) return false;
                return runs.Finish(restSheet.get(), sink, applies);
            }
        }
    }
    Runs runs(plan, detailsSheet.get(), nullptr, perPiece);
    bool begun = false;
    xmlNode* rootCopy = nullptr;
    Doc rootDoc(xmlNewDoc(X("1.0")));
    if (rootDoc == nullptr) return false;
    const bool read = ReadData(dataPath, &rootCopy, rootDoc.get(), [&](xmlNode* node) {
        if (!begun && !(begun = runs.Begin(rootCopy))) return false;
        if (!IsDetail(node)) return runs.Other(xmlDocCopyNode(node, runs.RestDoc(), 1));
        xmlChar* row = xmlGetNoNsProp(node, X("row"));
        const bool comes = runs.MayCome(row != nullptr, S(row));
        xmlFree(row);
        if (!comes) return false;
        return runs.Detail([&](xmlDoc* doc) { return xmlDocCopyNode(node, doc, 1); });
    });
    if (runs.Stopped()) return true;
    if (!read) return false;
    if (!begun && !runs.Begin(rootCopy)) return true;
    return runs.Finish(restSheet.get(), sink, applies);
}

}  // namespace

bool ApplyXsltFilesTo(const std::string& stylesheetPath, const std::string& dataPath,
                      const std::function<bool(std::string_view)>& sink, size_t detailsPerPiece) {
    if (detailsPerPiece > 0) {
        Doc sheetDoc(xmlReadFile(stylesheetPath.c_str(), nullptr, kReadOptions));
        if (sheetDoc == nullptr) return false;
        PiecePlan plan;
        if (PlanPieces(sheetDoc.get(), &plan)) {
            bool applies = false;
            const bool ok = ApplyInRuns(stylesheetPath, plan, dataPath, sink, detailsPerPiece, &applies);
            // Nothing was written unless it applies.
            if (applies) return ok;
        }
    }
    return ApplyWhole(stylesheetPath, dataPath, sink);
}

bool ApplyXsltFiles(const std::string& stylesheetPath, const std::string& dataPath, std::string* out) {
    out->clear();
    const bool ok = ApplyXsltFilesTo(stylesheetPath, dataPath, [out](std::string_view piece) {
        out->append(piece);
        return true;
    });
    if (!ok) out->clear();
    return ok;
}
