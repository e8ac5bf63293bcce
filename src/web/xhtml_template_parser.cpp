/*
 * Loads an XHTML page template into its own document and merges its elements into the ones the
 * page writer generates. LoadText parses the text, refuses it on parse errors and reads the name
 * prefix from the root. After that the caller names a control with SetCurrentControl, and the
 * searches, the style reading and the merge all work on that name. MergeGenerated walks the
 * generated nodes, gets a stripped copy of the matching template element from
 * PrepareTemplateElement and hands both to MergeElement. PrepareTemplateElement also leaves the
 * original element in templateElement_, because MergeElement needs its neighbours and parent,
 * which the copy lacks.
 */
#include "web/xhtml_template_parser.h"

#include <libxml/tree.h>

#include "core/diagnostic_warning.h"
#include "core/msgtext.h"
#include "definition/template_lists.h"
#include "web/xhtml_dom.h"
#include "xml/xml_document.h"

namespace {

// Node kinds that hold no elements to match. The search and the merge pass over them with success,
// while a kind that is neither listed here, an element nor a document makes them fail.
bool IsPassive(int type) {
    return type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE || type == XML_ENTITY_REF_NODE ||
           type == XML_ENTITY_NODE || type == XML_PI_NODE || type == XML_COMMENT_NODE ||
           type == XML_DOCUMENT_TYPE_NODE || type == XML_DTD_NODE;
}

// The value of the text next to a node: its next sibling's, or its previous
// sibling's when it has no next one.
std::u16string FollowingText(const xmlNode* node) {
    if (node == nullptr) return {};
    const xmlNode* sibling = node->next != nullptr ? node->next : node->prev;
    return DomValue(sibling);
}

}  // namespace

LXXHTMLTemplateParser::LXXHTMLTemplateParser(LXXML* document) : document_(document) {}

LXXHTMLTemplateParser::~LXXHTMLTemplateParser() = default;

// A pending error text wins over the message number, which is then ignored. The text is cleared
// only when the warning service answers true, so otherwise it stays for a later report. The
// literal compared here counts as no error.
void LXXHTMLTemplateParser::ReportError(unsigned messageId) {
    if (!errorText_.empty() && errorText_ != u"NO EXCEPTION OCCURRED.") {
        if (SendDiagnosticWarning(errorText_)) errorText_.clear();
        return;
    }
    SendDiagnosticWarning(MessageString(uint16_t(messageId)));
}

int32_t LXXHTMLTemplateParser::Load(CLX_ExportDataXHTMLTemplate* pageTemplate) {
    if (pageTemplate == nullptr) return xhInvalidArg;
    shComString* text = pageTemplate->GetText(xhXhtml);
    // A template without text is parsed as an empty string, so it takes the same error path as any
    // other text that cannot be loaded.
    return LoadText(text != nullptr ? std::u16string_view(text->Text()) : std::u16string_view());
}

int32_t LXXHTMLTemplateParser::LoadText(std::u16string_view xhtml) {
    // Everything from the previous template goes first, so a failed load leaves no old template
    // behind. templateElement_ points into the old document and would dangle if it were kept.
    templateDocument_.reset();
    templateElement_ = nullptr;
    hasPrefix_ = false;
    namePrefix_.clear();
    // The run's document is only tested for presence here; the template is parsed into an object
    // of its own.
    if (document_ == nullptr) {
        ReportError(134);
        return xhFail;
    }
    templateDocument_ = std::make_unique<LXXML>();
    // Templates come from outside: the document parses them without
    // network, external entities or entity declarations.
    int32_t status = templateDocument_->LoadText(xhtml);
    if (status < 0) {
        errorText_ = templateDocument_->GetErrorText();
        ReportError(142);
        templateDocument_.reset();
        return status;
    }
    // A successful status is not enough: a document without any node has nothing to search.
    if (templateDocument_->Doc() == nullptr || templateDocument_->Doc()->children == nullptr) {
        ReportError(142);
        templateDocument_.reset();
        return xhUnexpected;
    }
    // The parser can answer success and still have recorded errors. Such a template is refused as
    // a whole rather than used in part.
    CollectParseErrors();
    if (!errorText_.empty()) {
        ReportError(142);
        templateDocument_.reset();
        return xhFail;
    }
    return FindNamePrefix();
}

void LXXHTMLTemplateParser::CollectParseErrors() {
    if (templateDocument_ == nullptr) return;
    const std::u16string reasons = templateDocument_->GetErrorText();
    if (reasons.empty()) return;
    // Reasons are added on a new line, so text that is already waiting is not lost.
    if (!errorText_.empty()) errorText_ += u"\r\n";
    errorText_ += reasons;
}

int32_t LXXHTMLTemplateParser::FindNamePrefix() {
    hasPrefix_ = false;
    namePrefix_.clear();
    xmlNode* root = templateDocument_ != nullptr ? templateDocument_->Root() : nullptr;
    const std::u16string name = DomAttr(root, u"name");
    // A root named "orders_dataForm" gives the prefix "orders". A name that starts with
    // "_dataForm" has nothing before it and counts as having no prefix, and so does a root without
    // a name; both still answer xhOk.
    const size_t at = name.find(u"_dataForm");
    if (at != std::u16string::npos && at > 0) {
        namePrefix_ = name.substr(0, at);
        hasPrefix_ = true;
    }
    return xhOk;
}

void LXXHTMLTemplateParser::SetCurrentControl(std::u16string_view name, bool inDetail, int32_t rowOffset) {
    currentName_.assign(name);
    inDetail_ = inDetail;
    rowOffset_ = rowOffset;
}

// The status tells only whether the search could run; a match shows in *found alone. The caller
// must set *found to null first, because the loop over the children stops as soon as it is not
// null.
int32_t LXXHTMLTemplateParser::FindElement(xmlNode* node, xmlNode** found, int32_t kind) {
    if (node == nullptr) return xhOk;
    if (node->type == XML_ELEMENT_NODE) {
        const std::u16string& name = currentName_;
        bool match = false;
        // With kMatchAny one element is tried by name, then src, then id or class, and a failed
        // test falls through to the next. Document order still comes first: an early element that
        // matches by class beats a later one that matches by name.
        if ((kind == kMatchAny || kind == kMatchName) && DomHasAttr(node, u"name") && DomAttr(node, u"name") == name) {
            match = true;
        } else if ((kind == kMatchAny || kind == kMatchSrc) && DomHasAttr(node, u"src") &&
                   DomAttr(node, u"src") == name) {
            match = true;
        } else if (kind == kMatchAny || kind == kMatchIdOrClass) {
            // An element with an id is known by its id only.
            const std::u16string id = DomAttr(node, u"id");
            const std::u16string cls = id.empty() ? DomAttr(node, u"class") : std::u16string();
            match = id.empty() ? (!cls.empty() && cls == name) : id == name;
        }
        if (match) {
            *found = node;
            return xhOk;
        }
    } else if (node->type != XML_DOCUMENT_NODE) {
        return IsPassive(node->type) ? xhOk : xhFail;
    }
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        int32_t status = FindElement(child, found, kind);
        // A failure below ends the whole search, just as a match does.
        if (status < 0 || *found != nullptr) return status;
    }
    return xhOk;
}

bool LXXHTMLTemplateParser::PlacesControl() {
    if (currentName_.empty() || templateDocument_ == nullptr) return false;
    xmlNode* e = nullptr;
    // The status can be ignored: when the search fails, e stays null and the answer is false. The
    // cast works because libxml2 nodes and documents begin with the same fields, and FindElement
    // reads no others from a document.
    FindElement(reinterpret_cast<xmlNode*>(templateDocument_->Doc()), &e, kMatchAny);
    if (e == nullptr) return false;
    return DomHasAttr(e, u"id") || (DomHasAttr(e, u"name") && DomHasAttr(e, u"class"));
}

int32_t LXXHTMLTemplateParser::ParseTemplateStyle() {
    if (currentName_.empty()) return xhOk;
    // The old declarations are dropped before the row test, so later detail rows get null and not
    // the style of the first row.
    styleDeclarations_.reset();
    // Only the first rendered row of the detail band takes the template's
    // style.
    if (inDetail_ && rowOffset_ > 0) return xhOk;
    if (templateDocument_ == nullptr) return xhOk;
    xmlNode* e = nullptr;
    int32_t status = FindElement(reinterpret_cast<xmlNode*>(templateDocument_->Doc()), &e, kMatchAny);
    if (status < 0 || e == nullptr) return status;
    const std::u16string style = DomAttr(e, u"style");
    if (style.empty()) return xhOk;
    styleDeclarations_ = std::make_unique<XhtmlDeclarations>();
    size_t start = 0;
    // For "color:red;top:4px" the first pass cuts at 9 and stores "color" and "red"; the second
    // starts at 10, ends at 17 and stores "top" and "4px"; then start is 18 and the loop ends.
    // Only the first colon splits, so a value may hold more of them. Spaces are not trimmed.
    while (start <= style.size()) {
        size_t end = style.find(u';', start);
        if (end == std::u16string::npos) end = style.size();
        const std::u16string_view declaration = std::u16string_view(style).substr(start, end - start);
        const size_t colon = declaration.find(u':');
        // A declaration without ":" names nothing: it is passed over.
        if (colon != std::u16string_view::npos)
            styleDeclarations_->emplace_back(std::u16string(declaration.substr(0, colon)),
                                             std::u16string(declaration.substr(colon + 1)));
        start = end + 1;
    }
    return xhOk;
}

// On success *copy is null or a node that the caller must free with xmlFreeNode. Null with a good
// status means no element matched or nothing was left to merge.
int32_t LXXHTMLTemplateParser::PrepareTemplateElement(xmlNode** copy, int32_t kind) {
    *copy = nullptr;
    if (templateDocument_ == nullptr) return xhFail;
    xmlNode* e = nullptr;
    int32_t status = FindElement(reinterpret_cast<xmlNode*>(templateDocument_->Doc()), &e, kind);
    if (status < 0 || e == nullptr) return status;
    // Kept for MergeElement, which reads the text beside the element and its group from the
    // template itself.
    templateElement_ = e;
    xmlNode* c = DomCopy(e, templateDocument_->Doc(), false);
    if (c == nullptr) return xhFail;
    // Read from the original, since the next step strips these attributes from the copy. With an
    // id or a name the class is mere styling and is merged; without either it may be the key that
    // matched, so it is removed.
    const bool identified = DomHasAttr(e, u"id") || DomHasAttr(e, u"name");
    for (const char16_t* name : {u"name", u"src", u"id", u"style"}) DomRemoveAttr(c, name);
    if (!identified) DomRemoveAttr(c, u"class");
    if (c->properties == nullptr) {
        xmlFreeNode(c);
        return xhOk;
    }
    *copy = c;
    return xhOk;
}

// Finds the generated element to merge by walking down from node. Merging can replace and free an
// element, so a caller should not go on using a node pointer after kXhtmlMerged.
int32_t LXXHTMLTemplateParser::MergeGenerated(xmlNode* node) {
    if (currentName_.empty() || node == nullptr) return xhOk;
    if (node->type == XML_ELEMENT_NODE) {
        // The attribute that the generated element carries decides how its template partner is
        // looked up, name before src before class or id. An element with none of them is not
        // matched, only its children are walked.
        int32_t kind = kMatchAny;
        if (DomHasAttr(node, u"name"))
            kind = kMatchName;
        else if (DomHasAttr(node, u"src"))
            kind = kMatchSrc;
        else if (DomHasAttr(node, u"class") || DomHasAttr(node, u"id"))
            kind = kMatchIdOrClass;
        // AnchorBegin writes a link's name with "_a" at the end, so the search needs the same
        // ending. The longer name stays current until the next SetCurrentControl.
        if (DomName(node) == u"a") currentName_ += u"_a";
        if (kind > kMatchAny) {
            xmlNode* copy = nullptr;
            PrepareTemplateElement(&copy, kind);
            if (copy != nullptr) {
                int32_t status = MergeElement(node, copy);
                xmlFreeNode(copy);
                // A plain attribute merge answers xhOk and the walk goes on into the children. A
                // change of kind ends it here.
                if (status == kXhtmlMerged) return status;
            }
        }
    } else if (node->type != XML_DOCUMENT_NODE) {
        return IsPassive(node->type) ? xhOk : xhFail;
    }
    for (xmlNode* child = node->children; child != nullptr;) {
        // Taken before the call, because the merge may free the child.
        xmlNode* next = child->next;
        int32_t status = MergeGenerated(child);
        // The remaining siblings are not visited after a merge: it may have removed them, and next
        // could then point at freed memory.
        if (status == kXhtmlMerged) return xhOk;
        if (status < 0) return status;
        child = next;
    }
    return xhOk;
}

int32_t LXXHTMLTemplateParser::MergeElement(xmlNode* g, xmlNode* t) {
    if (g == nullptr || t == nullptr) return xhInvalidArg;
    // 1. The kind change.
    const std::u16string tType = DomAttr(t, u"type");
    const std::u16string gType = DomAttr(g, u"type");
    // 0 keeps the kind of input, 1 is any other change of type, 2 turns a check box into a radio
    // button, 3 a radio button into a check box, and 4 a select into a text input.
    int mode = 0;
    if (tType.empty()) {
        mode = 0;
    } else if (!gType.empty()) {
        if (gType == u"checkbox" && tType == u"radio")
            mode = 2;
        else if (gType == u"radio" && tType == u"checkbox")
            mode = 3;
        else
            mode = gType != tType ? 1 : 0;
    } else {
        mode = DomName(g) == u"select" && tType == u"text" ? 4 : 1;
    }
    std::u16string gValue, tValue, gFollowing, tFollowing;
    bool gChecked = false;
    // These must be read before the attributes are copied, which can overwrite the value and the
    // checked state of g.
    if (mode == 2 || mode == 3) {
        gValue = DomAttr(g, u"value");
        tValue = DomAttr(t, u"value");
        gChecked = DomHasAttr(g, u"checked");
        if (mode == 3) {
            tFollowing = FollowingText(templateElement_);
            gFollowing = FollowingText(g);
        }
    }
    xmlNode* replacement = nullptr;
    if (mode == 4) {
        // The new input starts as the template's copy, made for the document of g.
        // PrepareTemplateElement removed its name, so the generated one is put in.
        replacement = DomCopy(t, g->doc, false);
        if (replacement == nullptr) return xhFail;
        DomSetAttr(replacement, u"name", DomAttr(g, u"name"));
    }
    // 2. The attributes.
    xmlNode* from = mode == 4 ? g : t;
    xmlNode* to = mode == 4 ? replacement : g;
    // Normally the template's attributes go onto g; for mode 4 the select's go onto the new input.
    // An empty value removes the attribute from the target. "value" is data of the control, so it
    // is copied in mode 2 only.
    for (xmlAttr* a = from->properties; a != nullptr; a = a->next) {
        const std::u16string name = XmlWide(a->name);
        const std::u16string value = DomAttr(from, name);
        if (value.empty())
            DomRemoveAttr(to, name);
        else if (name != u"value" || mode == 2)
            DomSetAttr(to, name, value);
    }
    // 3. The checked state.
    if (mode == 2 && !gValue.empty() && !tValue.empty()) {
        if (gValue == tValue)
            DomSetAttr(g, u"checked", u"checked");
        else
            DomRemoveAttr(g, u"checked");
    } else if (mode == 3 && !gFollowing.empty() && !tFollowing.empty() && gFollowing != tFollowing) {
        // Different texts beside the two inputs mean they stand for opposite answers, so the state
        // is turned round: a checked radio button beside "Yes" merged with a check box beside "No"
        // comes out unchecked.
        if (gChecked)
            DomRemoveAttr(g, u"checked");
        else
            DomSetAttr(g, u"checked", u"checked");
    }
    if (mode == 0) return xhOk;
    // 4. A group of inputs in a container named after the control.
    xmlNode* parent = g->parent;
    if (DomIsElement(parent) && DomHasAttr(parent, u"class") && DomAttr(parent, u"class") == DomAttr(g, u"name")) {
        auto take = [&](xmlNode* n) {
            // When a group of radio buttons becomes one check box, g takes the value of the
            // checked button before that button is removed.
            if (mode == 3 && DomIsElement(n) && DomHasAttr(n, u"checked") && DomHasAttr(n, u"value"))
                DomSetAttr(g, u"value", DomAttr(n, u"value"));
            DomRemove(n);
        };
        if (g->prev != nullptr) take(g->prev);
        while (g->next != nullptr) take(g->next);
        xmlNode* tParent = templateElement_ != nullptr ? templateElement_->parent : nullptr;
        if (DomIsElement(tParent) && DomHasAttr(tParent, u"class") &&
            DomAttr(tParent, u"class") == DomAttr(templateElement_, u"name")) {
            const std::u16string gName = DomAttr(g, u"name");
            const std::u16string value = DomAttr(g, u"value");
            // The nodes that follow the template element in its group, such as texts and further
            // inputs, are copied without children behind g.
            for (xmlNode* n = templateElement_->next; n != nullptr; n = n->next) {
                xmlNode* c = DomCopy(n, g->doc, false);
                if (c == nullptr) continue;
                if (mode == 2 && DomIsElement(c)) {
                    // Browsers group radio buttons by name, so the copies must carry the name of
                    // the generated control.
                    if (DomHasAttr(c, u"name")) DomSetAttr(c, u"name", gName);
                    if (DomHasAttr(c, u"value") && DomAttr(c, u"value") == value) DomSetAttr(c, u"checked", u"checked");
                }
                DomAppend(parent, c);
            }
        }
        if (replacement != nullptr) xmlFreeNode(replacement);
        return kXhtmlMerged;
    }
    // 5. A select made a text input: the selected option's value.
    if (mode == 4) {
        std::u16string selected;
        // Tells a selected option with an empty value from no selected option at all; only the
        // first writes a value.
        bool any = false;
        while (g->children != nullptr) {
            xmlNode* option = g->children;
            if (DomIsElement(option) && DomHasAttr(option, u"selected")) {
                selected = DomAttr(option, u"value");
                any = true;
            }
            DomRemove(option);
        }
        if (any) DomSetAttr(replacement, u"value", selected);
        if (parent != nullptr) {
            // xmlReplaceNode unlinks g but does not free it, so it is freed here. From then on the
            // new input stands in its place.
            xmlReplaceNode(g, replacement);
            xmlFreeNode(g);
        } else {
            xmlFreeNode(replacement);
        }
    }
    return kXhtmlMerged;
}
