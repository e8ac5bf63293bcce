// The XHTML writer's style document: one rule per look (or per template
// control) with a selector per class that shares it, the declarations of a
// cell style, position rules of placed controls, the vertical lines of
// grid-like reports, and the page template's own declarations, which
// override, suppress or extend the generated ones.
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/instance.h"
#include "platform/shr/text16.h"
#include "web/css_writer.h"
#include "web/html32_writer.h"
#include "web/html_stylesheet_writer.h"
#include "web/text_renderer.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"

namespace {

void AppendFormat(std::u16string* out, const char* format, unsigned long value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    out->append(AsciiText(text));
}

// All bits set means no colour was given. Zero counts as set here, though WriteDeclarations treats
// a zero background as transparent.
bool IsSet(uint32_t color) { return color != 0xFFFFFFFFu; }

// Text made only of blanks gives an empty string: the first loop runs to the end and the second
// then has nothing left to take.
std::u16string Trimmed(std::u16string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t' || text[a] == u'\r' || text[a] == u'\n')) ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t' || text[b - 1] == u'\r' || text[b - 1] == u'\n'))
        --b;
    return std::u16string(text.substr(a, b - a));
}

// The class a look is named by: the short name and the style id in
// hexadecimal, "_" written "-".
std::u16string StyleClassName(std::u16string_view shortName, uint32_t id) {
    std::u16string name;
    name.reserve(shortName.size() + 8);
    for (char16_t c : shortName) name.push_back(c == u'_' ? u'-' : c);
    // The id in upper-case hexadecimal ("%lX").
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    // Leading zero digits are skipped, but the shift stops at 0 so that id 0 still writes one
    // digit. For id 0x2F the shift falls from 28 to 4 and the digits are "2F".
    int shift = 28;
    while (shift > 0 && (id >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) name.push_back(kDigits[(id >> shift) & 0xF]);
    return name;
}

// Keeps at most 63 characters and ends them with a zero, so a longer name is cut in the style's
// own field.
void StoreClassName(CellStyle* style, std::u16string_view name) {
    const size_t n = std::min<size_t>(name.size(), 63);
    name.copy(style->className, n);
    style->className[n] = 0;
}

}  // namespace

// WriteStyleRule takes over a key computed earlier when two looks are equal. A field that changes
// the style key therefore has to be read here and compared in IsLook, or two different styles
// would end up in one rule.
LXXHTML10::Look LXXHTML10::LookOf(const CellStyle& s) {
    Look look;
    for (size_t i = 0; i < look.font.size() && s.font[i] != 0; ++i) look.font[i] = s.font[i];
    look.flags[0] = s.italic;
    look.flags[1] = s.underline;
    look.flags[2] = s.strikeOut;
    look.flags[3] = s.transparent;
    look.codes[0] = s.alignment;
    look.codes[1] = s.borderStyle;
    look.codes[2] = s.borderWidthKind;
    look.codes[3] = s.overflow;
    look.codes[4] = s.wordBreak;
    look.fontWeight = s.fontWeight;
    look.borderWidth = s.borderWidth;
    look.cursor = s.cursor;
    look.cornerX = s.cornerX;
    look.cornerY = s.cornerY;
    look.textColor = s.textColor;
    look.backColor = s.backColor;
    look.borderColor = s.borderColor;
    return look;
}

bool LXXHTML10::IsLook(const Look& look, const CellStyle& s) {
    // What LookOf reads, the numbers first.
    if (look.flags[0] != s.italic || look.flags[1] != s.underline || look.flags[2] != s.strikeOut ||
        look.flags[3] != s.transparent || look.codes[0] != s.alignment || look.codes[1] != s.borderStyle ||
        look.codes[2] != s.borderWidthKind || look.codes[3] != s.overflow || look.codes[4] != s.wordBreak ||
        look.fontWeight != s.fontWeight || look.borderWidth != s.borderWidth || look.cursor != s.cursor ||
        look.cornerX != s.cornerX || look.cornerY != s.cornerY ||
        look.textColor != s.textColor || look.backColor != s.backColor || look.borderColor != s.borderColor)
        return false;
    // The comparison ends at the terminator both fonts share; what stands after it in the arrays
    // does not count.
    for (size_t i = 0; i < look.font.size(); ++i) {
        if (look.font[i] != s.font[i]) return false;
        if (s.font[i] == 0) break;
    }
    return true;
}

std::u16string LXXHTML10::StyleKey(const CellStyle& s) const {
    // The HTML look without its border colour (the XHTML rules never write
    // one), after the grid mark. The cursor stays part of the look: a rule
    // shared by two cursors would give both the first one's.
    std::u16string look = LXHTML32WithStyleSheet::StyleKey(s);
    // Relies on the base key ending in exactly eight characters of border colour. If the base
    // class changes the layout of its key, this cut has to change with it.
    look.resize(look.size() - 8);
    // The mark keeps grid and plain looks in separate rules, because WriteDeclarations gives the
    // same style other declarations when gridStyle_ is set.
    return (gridStyle_ ? u"G" : u"N") + look;
}

// Prepares styles_ and leaves currentStyle_ at the root, ready for the first rule. A run with its
// own styles replaces its document here; a run with shared styles needs styles_ to be set before
// the call and fails otherwise. With the item script omitted it succeeds without making a
// document.
int32_t LXXHTML10::CreateStyleDocument() {
    if (omitItemScript_) return xhOk;
    if (!sharedStyles_) {
        currentStyle_ = nullptr;
        // The position runs point at placeholder elements of the old document, so they have to go
        // before that document does.
        ForgetPositionRules();
        if (keys_ != nullptr)
            for (auto& [key, entry] : *keys_) entry.selectors.MarkElements();
        ownStyles_.reset();
        styles_ = nullptr;
        if (engine_ == nullptr) {
            ReportError(134);
            return xhFail;
        }
        ownStyles_ = std::make_unique<LXXML>();
        xmlNode* root = nullptr;
        if (ownStyles_->CreateDocument(u"", u"Stylesheet", u"", u"", u"", &root) < 0 || root == nullptr) {
            ownStyles_.reset();
            ReportError(134);
            return xhFail;
        }
        ownStyles_->RemoveDocumentType();
        styles_ = ownStyles_.get();
    }
    if (styles_ == nullptr || styles_->Root() == nullptr) return xhFail;
    xmlNode* root = styles_->Root();
    currentStyle_ = root;
    if (!gridStyle_) return xhOk;
    // A nested run whose outer page already holds the vertical-rule rule
    // keeps it.
    xmlNode* first = root->children;
    // The rule is recognised by its last declaration, so the width of 1px has to stay the last one
    // written below.
    if (sharedStyles_ && DomName(first) == u"rule") {
        xmlNode* declarations = first->last;
        xmlNode* last = declarations != nullptr ? declarations->last : nullptr;
        if (DomName(last) == u"width" && DomText(last) == u"1px") return xhOk;
    }
    xmlNode* rule = styles_->CreateElement(u"rule");
    if (rule == nullptr) return xhFail;
    // It has to be the root's first child: VerticalRule and VerticalRuleSelectors find it by that
    // place and not by a key.
    if (first != nullptr)
        DomInsertBefore(first, rule);
    else
        DomAppend(root, rule);
    currentStyle_ = rule;
    // The rule starts without selectors. VerticalRule puts them in front of the declarations as
    // the lines are drawn.
    AddStyleNode(u"declarations", nullptr);
    AddStyleNode(u"background-color", u"transparent");
    AddStyleNode(u"border-style", u"groove");
    AddStyleNode(u"border-width", u"1px");
    AddStyleNode(u"width", u"1px");
    currentStyle_ = root;
    return xhOk;
}

// The element comes back unattached, and the caller has to place it in the tree. Null means that
// there is no style document or that the element could not be made.
xmlNode* LXXHTML10::NewStyleElement(const char* name) {
    return styles_ != nullptr ? styles_->CreateElement(AsciiText(name)) : nullptr;
}

// Works as a cursor on the style document. A name alone opens a child element and moves into it; a
// name with a value appends a declaration and stays; a value alone appends text and moves back to
// the parent. From a rule, "selector", then ".a", then "declarations" leaves the cursor inside the
// declarations, ready for name and value pairs.
int32_t LXXHTML10::AddStyleNode(const char16_t* name, const char16_t* value) {
    if (styles_ == nullptr || currentStyle_ == nullptr) return xhFail;
    if (name != nullptr && value == nullptr) {
        xmlNode* e = styles_->CreateElement(name);
        if (e == nullptr) return xhFail;
        DomAppend(currentStyle_, e);
        currentStyle_ = e;
        return xhOk;
    }
    if (name != nullptr) {
        std::u16string written(value);
        if (pending_ != nullptr) {
            // The template has the last word on a generated declaration: its value replaces the
            // generated one, and an empty value drops the declaration, which still counts as
            // success. The entry is used up by the match, so what remains at the end of
            // WriteDeclarations is what the template adds.
            for (auto it = pending_->begin(); it != pending_->end(); ++it) {
                if (it->first != name) continue;
                const bool suppress = it->second.empty();
                if (!suppress) written = it->second;
                pending_->erase(it);
                // Callers such as WritePositionRule test only the pointer, so an emptied list must
                // not stay behind as a non-null one.
                if (pending_->empty()) pending_.reset();
                if (suppress) return xhOk;
                break;
            }
        }
        // A declaration name must be an element name; a template's name with
        // blanks around it is read without them, anything else is left out.
        std::u16string element(name);
        if (!IsValidXmlName(element)) element = Trimmed(element);
        if (!IsValidXmlName(element)) return xhOk;
        xmlNode* e = styles_->CreateElement(element);
        if (e == nullptr) return xhFail;
        styles_->AppendText(e, written);
        DomAppend(currentStyle_, e);
        return xhOk;
    }
    if (value == nullptr) return xhInvalidArg;
    xmlNode* t = styles_->CreateTextNode(value);
    if (t == nullptr) return xhFail;
    DomAppend(currentStyle_, t);
    // The parent of the root is the document node, not an element, so the cursor stops at the
    // root.
    if (currentStyle_->parent != nullptr && currentStyle_->parent->type == XML_ELEMENT_NODE)
        currentStyle_ = currentStyle_->parent;
    return xhOk;
}

// The value passed on is a non-null pointer even for an empty view, so AddStyleNode takes the call
// as a declaration and does not open an element.
int32_t LXXHTML10::Declare(const char* name, std::u16string_view value) {
    return AddStyleNode(AsciiText(name).c_str(), std::u16string(value).c_str());
}

int32_t LXXHTML10::DeclareColor(const char* name, uint32_t color) {
    char16_t text[64];
    FormatColor(color, text);
    return Declare(name, text);
}

// The table answers first; the walk through the document is for a key whose entry is absent or not
// yet tied to a rule. An empty key finds nothing in the walk, since position rules stand under the
// same root without a key attribute.
xmlNode* LXXHTML10::FindRuleByKey(std::u16string_view key) const {
    if (keys_ != nullptr) {
        auto found = keys_->find(std::u16string(key));
        if (found != keys_->end() && found->second.rule != nullptr) return found->second.rule;
    }
    xmlNode* root = styles_ != nullptr ? styles_->Root() : nullptr;
    for (xmlNode* r = root != nullptr ? root->children : nullptr; r != nullptr; r = r->next) {
        if (DomIsElement(r) && DomAttr(r, u"key") == key && !key.empty()) return r;
    }
    return nullptr;
}

namespace {

bool IsSelector(const xmlNode* n) {
    return DomIsElement(n) && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>("selector"));
}

}  // namespace

// A rule node leads back to its table entry through _private. The entry is used only if it names
// this same node as its rule; its text selectors then become elements first, so the order in which
// selectors were added is kept.
void LXXHTML10::AddSelectorBefore(xmlNode* rule, std::u16string_view text) {
    if (rule == nullptr || styles_ == nullptr) return;
    // The rule's selectors kept as text stand before this one.
    if (auto* entry = static_cast<XhtmlStyleKey*>(rule->_private); entry != nullptr && entry->rule == rule)
        FlushSelectors(entry);
    xmlNode* selector = NewStyleElement("selector");
    if (selector == nullptr) return;
    styles_->AppendText(selector, text);
    // Selectors stand ahead of the declarations in a rule, so the first child of another kind is
    // the place to insert. A rule that holds nothing but selectors gets the new one at its end.
    xmlNode* before = rule->children;
    while (IsSelector(before)) before = before->next;
    if (before != nullptr)
        DomInsertBefore(before, selector);
    else
        DomAppend(rule, selector);
}

// Turns the selectors kept as text into elements of their rule. Without a rule or a document there
// is nowhere to put them, and they are only marked, so that they are not offered again.
void LXXHTML10::FlushSelectors(XhtmlStyleKey* entry) {
    XhtmlSelectors& selectors = entry->selectors;
    xmlNode* rule = entry->rule;
    if (!selectors.HasPending() || rule == nullptr || styles_ == nullptr) {
        selectors.MarkElements();
        return;
    }
    // Looked up once for the whole loop: each new selector goes in front of this same node, which
    // leaves them in the order they were added.
    xmlNode* before = rule->children;
    while (IsSelector(before)) before = before->next;
    for (size_t i = selectors.FirstPending(); i < selectors.Count(); ++i) {
        const std::string_view text = selectors.At(i);
        xmlNode* selector = NewStyleElement("selector");
        if (selector == nullptr) break;
        // The length has to be passed, because the view is followed by a comma and the next
        // selector and not by a terminator.
        xmlNode* value = xmlNewDocTextLen(styles_->Doc(), reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
        if (value != nullptr) DomAppend(selector, value);
        if (before != nullptr)
            DomInsertBefore(before, selector);
        else
            DomAppend(rule, selector);
    }
    selectors.MarkElements();
}

void LXXHTML10::FlushSelectors() {
    if (keys_ == nullptr) return;
    for (auto& [key, entry] : *keys_)
        if (entry.selectors.HasPending()) FlushSelectors(&entry);
}

bool LXXHTML10::TemplatePlaces() { return parser_ != nullptr && parser_->PlacesControl(); }

// Writes the attributes of one element and the rules behind them. WriteStyleRule handles the look,
// shared through a class, and WritePositionRule the place, by id or by class. An element the
// template places gets an id, no class and no look rule, and its position rule is then written for
// that id.
int32_t LXXHTML10::WriteStyleAttributes(xmlNode* element, CellStyle* style, const char16_t* className,
                                        bool withTabIndex, const char16_t* id) {
    if (element == nullptr || style == nullptr) return xhInvalidArg;
    // WriteStyleRule may be skipped below, and RowOwnLook must not then take the rule of the
    // element before for this one.
    ruleEntry_ = nullptr;
    const bool placed = TemplatePlaces();
    // Tells WriteDeclarations that the width comes from the position rule, so that it does not
    // declare 100% for a coloured background.
    if (style->width != -1) style->widthSet = 1;
    bool present = false;
    int32_t status = xhOk;
    if (!omitItemScript_ && !placed) status = WriteStyleRule(element, style, className, &present);
    // Read only after WriteStyleRule, which stores the class name in the style when the caller
    // gave none.
    const std::u16string_view name = className != nullptr ? std::u16string_view(className)
                                                          : std::u16string_view(style->className);
    if (!name.empty() && !placed) SetAttr(element, "class", name);
    if (withTabIndex && style->tabIndex != -1) {
        // These two values are written negated, so 32766 becomes "-32766"; in HTML a negative
        // tabindex takes the element out of the tabbing order. An index of -1 writes no attribute.
        const long index = style->tabIndex == 32765 || style->tabIndex == 32766 ? -style->tabIndex : style->tabIndex;
        char text[24];
        std::snprintf(text, sizeof text, "%ld", index);
        SetAttr(element, "tabindex", AsciiText(text));
    }
    // The shared class of a look cannot place its elements apart: an
    // element with no class of its own is placed by its id.
    const bool byOwnId = className == nullptr && id != nullptr && *id != 0 && !placed;
    if (!omitItemScript_ && byOwnId) {
        RowLook look;
        RowOwnLook(id, &look);
        look.hidden = style->hiddenInRow != 0;
        // A null look says that the class already gives everything, which lets cells at the same
        // place in different rows share one kept text.
        int32_t s = WritePositionRule(*style, id, true, look.own != nullptr || look.hidden ? &look : nullptr);
        if (s < 0) status = s;
    } else if (!omitItemScript_ && !name.empty() && (!sharedStyles_ || !present)) {
        // With shared styles this is reached only if WriteStyleRule did not find the class in its
        // rule already, so a class met again adds no second position rule to the outer document.
        int32_t s = WritePositionRule(*style, name, placed);
        if (s < 0) status = s;
    }
    if (placed) SetAttr(element, "id", name);
    if (withTabIndex && style->displayOnly) SetAttr(element, "readonly", u"readonly");
    // A failed rule does not stop the attributes from being written. The failure is reported once,
    // here, and also returned.
    if (status < 0) ReportError(138);
    return status;
}

// Finds out whether a cell of a later row looks different from the same cell in row 0. The cell is
// known by its id without the row number: "box_3" and "box_0" both give "box". An id without
// trailing digits, or without "_" and a name before them, is left alone, as is a call outside the
// detail rows.
void LXXHTML10::RowOwnLook(std::u16string_view id, RowLook* look) {
    if (detailRow_ < 0 || ruleEntry_ == nullptr) return;
    // The cell's name without the row's number.
    size_t cut = id.size();
    while (cut > 0 && id[cut - 1] >= u'0' && id[cut - 1] <= u'9') --cut;
    if (cut == id.size() || cut == 0 || id[cut - 1] != u'_') return;
    const std::u16string_view key = id.substr(0, cut - 1);
    if (detailRow_ == 0) {
        // Row 0 is the row the others are compared with. The first rule recorded for a name stays,
        // so row 0 has to be written before the rows that rely on it.
        if (templateLooks_.find(key) == templateLooks_.end()) templateLooks_.emplace(key, ruleEntry_);
        return;
    }
    auto found = templateLooks_.find(key);
    // Entries are compared by address: the same entry means the same rule, and then there is
    // nothing to override.
    if (found == templateLooks_.end() || found->second == ruleEntry_) return;
    look->own = ruleEntry_;
    look->over = found->second;
}

// The declarations of a rule ("name:value;" each) into out; those of over
// (the look the row's template gives) that the rule lacks are put back to
// their initial values.
void LXXHTML10::AppendRowLook(std::string* out, const RowLook& look) {
    const XhtmlStyleKey* own = look.own;
    const XhtmlStyleKey* over = look.over;
    // Stands before the test for declarations, so a hidden cell that has no other look of its own
    // still gets this one declaration.
    if (look.hidden) out->append("display:none;");
    auto declarations = [](const XhtmlStyleKey* e) -> const xmlNode* {
        if (e == nullptr || e->rule == nullptr) return nullptr;
        for (const xmlNode* c = e->rule->children; c != nullptr; c = c->next)
            if (DomIsElement(c) && xmlStrEqual(c->name, reinterpret_cast<const xmlChar*>("declarations"))) return c;
        return nullptr;
    };
    const xmlNode* mine = declarations(own);
    if (mine == nullptr) return;
    for (const xmlNode* d = mine->children; d != nullptr; d = d->next) {
        if (!DomIsElement(d)) continue;
        out->append(reinterpret_cast<const char*>(d->name));
        out->push_back(':');
        // libxml2 hands back an allocated copy, which has to be released with xmlFree.
        xmlChar* value = xmlNodeGetContent(d);
        if (value != nullptr) out->append(reinterpret_cast<const char*>(value));
        xmlFree(value);
        out->push_back(';');
    }
    const xmlNode* theirs = declarations(over);
    for (const xmlNode* d = theirs != nullptr ? theirs->children : nullptr; d != nullptr; d = d->next) {
        if (!DomIsElement(d)) continue;
        // If row 0 declares border-width and this row's rule does not, "border-width:initial;" is
        // added; without it the border of row 0 would show through. Properties that both rules
        // declare need nothing, as the row's own value is already written.
        bool stated = false;
        for (const xmlNode* m = mine->children; m != nullptr && !stated; m = m->next)
            stated = DomIsElement(m) && xmlStrEqual(m->name, d->name);
        if (stated) continue;
        out->append(reinterpret_cast<const char*>(d->name));
        out->append(":initial;");
    }
}

// Puts the element's class into the rule for its look, making the rule at the first meeting. A
// control for which the template has declarations is keyed by its name, others by their look.
// selectorPresent becomes true only when the rule already held the selector, which
// WriteStyleAttributes uses to decide about the position rule.
int32_t LXXHTML10::WriteStyleRule(xmlNode* element, CellStyle* style, const char16_t* className,
                                  bool* selectorPresent) {
    *selectorPresent = false;
    ruleEntry_ = nullptr;
    if (styles_ == nullptr || styles_->Root() == nullptr || keys_ == nullptr) return xhFail;
    xmlNode* root = styles_->Root();
    std::u16string_view templateKey;  // the template control's name
    std::u16string_view lookKey;      // the key of a known entry
    XhtmlStyleKey* known = nullptr;
    KnownLook* met = nullptr;  // the look met before, when looked for
    // Declarations left over from an earlier control must not change this one.
    pending_.reset();
    if (parser_ != nullptr && !parser_->CurrentName().empty()) {
        templateKey = parser_->CurrentName();
        // A control met before keeps its rule, and its template style is not parsed again. One for
        // which the template declares nothing gets no entry under its name and goes on to the
        // rules shared by look.
        auto found = keys_->find(parser_->CurrentName());
        if (found != keys_->end()) {
            known = &found->second;
        } else {
            parser_->ParseTemplateStyle();
            XhtmlDeclarations* d = parser_->StyleDeclarations();
            // A copy, because AddStyleNode removes entries as it uses them and the parser's own
            // list should stay whole.
            if (d != nullptr && !d->empty()) pending_ = std::make_unique<XhtmlDeclarations>(*d);
        }
    }
    if (known == nullptr && pending_ == nullptr) {
        // The look met last first: the cells of a row often share one.
        if (lastLook_ < knownLookCount_ && IsLook(knownLooks_[lastLook_].look, *style)) met = &knownLooks_[lastLook_];
        for (size_t i = 0; i < knownLookCount_ && met == nullptr; ++i)
            if (IsLook(knownLooks_[i].look, *style)) met = &knownLooks_[i];
        if (met == nullptr) {
            const Look look = LookOf(*style);
            // The slots are refilled in turn, so once the array is full the look stored longest
            // ago gives way. That costs only a new key computation when the look comes back.
            met = &knownLooks_[nextKnownLook_];
            nextKnownLook_ = (nextKnownLook_ + 1) % knownLooks_.size();
            if (knownLookCount_ < knownLooks_.size()) ++knownLookCount_;
            met->look = look;
            met->key = StyleKey(*style);
            // (IsLook of the new look holds: LookOf made it.)
            met->entry = nullptr;
            // The slot may have served another look, whose entry and class must not be taken for
            // this one's.
            met->classInRule = false;
        }
        // The first cell of a look finds no entry, since its rule is made further down. The lookup
        // is therefore tried again for the next cell, and the pointer is kept once it succeeds.
        if (met->entry == nullptr) {
            auto found = keys_->find(met->key);
            if (found != keys_->end()) met->entry = &found->second;
        }
        lastLook_ = size_t(met - knownLooks_.data());
        known = met->entry;
        lookKey = met->key;
        // Holds only for the look's own class. A class name given by the caller may be new to the
        // rule and has to go through Add below.
        if (known != nullptr && className == nullptr && met->classInRule) {
            // The look's own class, whose selector its rule holds already.
            style->styleId = known->id;
            StoreClassName(style, met->className);
            *selectorPresent = true;
            ruleEntry_ = known;
            return xhOk;
        }
    }
    // The entry was found under the control's name, so that name is also the key of its rule.
    if (known != nullptr && lookKey.empty()) lookKey = templateKey;

    if (known != nullptr) {
        XhtmlStyleKey& entry = *known;
        ruleEntry_ = known;
        std::u16string_view name;
        std::u16string made;
        if (className != nullptr) {
            name = className;
        } else {
            style->styleId = entry.id;
            // The class is made from the id of the style that first had this look, not from this
            // style's own. With the short name "lx" and entry id 0x1A, a later style of the same
            // look also becomes "lx1A".
            made = StyleClassName(shortName_, entry.id);
            StoreClassName(style, made);
            name = made;
        }
        if (entry.rule == nullptr) {
            // The entry can exist without a node. If the document holds a rule with this key, it
            // is tied to the entry in both directions, as AddSelectorBefore and StyleRules expect.
            entry.rule = FindRuleByKey(lookKey);
            if (entry.rule != nullptr) entry.rule->_private = &entry;
        }
        // The selector joins the rule's others as text (StyleDocument makes
        // them elements).
        selector_.assign(1, '.');
        AppendXmlUtf8(&selector_, name);
        const bool added = entry.selectors.Add(selector_);
        // With no rule to print it in, the selector must not wait as pending.
        if (entry.rule == nullptr) entry.selectors.MarkElements();
        if (met != nullptr && className == nullptr) {
            // A selector stays in its rule: the look's next cells find it.
            met->className = name;
            met->classInRule = true;
        }
        *selectorPresent = !added;
        return xhOk;
    }

    // With template declarations the rule belongs to this control alone and takes its name as key.
    // Otherwise the key is the look's, and any style of that look can join the rule later.
    const std::u16string key(pending_ == nullptr ? lookKey : templateKey);
    std::u16string name;
    if (className != nullptr) {
        name = className;
    } else {
        name = StyleClassName(shortName_, style->styleId);
        StoreClassName(style, name);
    }
    xmlNode* rule = NewStyleElement("rule");
    if (rule == nullptr) {
        pending_.reset();
        return xhFail;
    }
    DomSetAttr(rule, u"key", key);
    DomAppend(root, rule);
    // The address of this entry is kept in the node's _private, in ruleEntry_ and later in
    // knownLooks_ and templateLooks_, so the table must not move its values when it grows.
    XhtmlStyleKey& entry = (*keys_)[key];
    entry.id = style->styleId;
    entry.rule = rule;
    ruleEntry_ = &entry;
    rule->_private = &entry;
    selector_.assign(1, '.');
    AppendXmlUtf8(&selector_, name);
    entry.selectors.Add(selector_);
    // This first selector is written as an element just below. Left pending, it would be printed a
    // second time.
    entry.selectors.MarkElements();
    currentStyle_ = rule;
    AddStyleNode(u"selector", nullptr);
    AddStyleNode(nullptr, (u"." + name).c_str());
    AddStyleNode(u"declarations", nullptr);
    int32_t status = WriteDeclarations(element, *style);
    pending_.reset();
    currentStyle_ = root;
    return status;
}

// Writes the declarations in a fixed order, which matters because the later of two declarations of
// one property wins in CSS. Each passes through AddStyleNode, where the template can replace or
// drop it. currentStyle_ must already stand in the rule's declarations element.
int32_t LXXHTML10::WriteDeclarations(xmlNode* element, const CellStyle& s) {
    const bool nested = sharedStyles_;
    // 1. Background.
    const uint32_t reportBack = instance_ != nullptr ? ResolveColorCode(instance_->backgroundColor) : 0xFFFFFFu;
    // A colour equal to the report's background is written as transparent: 0xFFFFFF on a white
    // report declares no colour unless keepBackground is set. Both sides are resolved first, so a
    // colour code and its plain value compare as equal.
    if (s.transparent || s.backColor == 0 ||
        (IsSet(s.backColor) && ResolveColorCode(s.backColor) == reportBack && !s.keepBackground)) {
        Declare("background-color", u"transparent");
    } else if (IsSet(s.backColor)) {
        DeclareColor("background-color", s.backColor);
        const bool white = s.backColor == 0xFFFFFFu;
        // A coloured cell without a width of its own fills its container, so that the colour does
        // not stop at the text. White cells of a nested grid report get neither the width nor the
        // height.
        if (!s.widthSet && !(nested && gridStyle_ && white)) Declare("width", u"100%");
        if (gridStyle_ && !(nested && white)) Declare("height", u"100%");
    }
    // 2. Overflow.
    static const char16_t* const kOverflow[] = {u"scroll", u"hidden", u"auto"};
    if (s.overflow >= 1 && s.overflow <= 3) Declare("overflow", kOverflow[s.overflow - 1]);
    // 3. Font and text.
    const std::u16string_view font(s.font);
    if (!font.empty()) {
        if (IsSet(s.textColor)) DeclareColor("color", s.textColor);
        const size_t blank = font.find(u' ');
        // Splits the font at the first blank only, so "10pt Courier New" gives the size "10pt" and
        // the family "Courier New".
        if (isNetscape_ && blank != std::u16string_view::npos) {
            Declare("font-size", font.substr(0, blank));
            Declare("font-family", font.substr(blank + 1));
        } else {
            Declare("font", font);
        }
        // Has to follow the font declaration, because the CSS shorthand resets style and weight to
        // normal.
        Declare("font-style", s.italic ? u"italic" : u"normal");
        // The limit is exclusive: a weight of 500 stays normal, and 700 becomes bold.
        Declare("font-weight", s.fontWeight > 500 ? u"bold" : u"normal");
        if (s.underline) Declare("text-decoration", u"underline");
        if (s.strikeOut) Declare("text-decoration", u"line-through");
        if (!s.underline && !s.strikeOut) Declare("text-decoration", u"none");
        Declare("text-align", s.alignment == 1 ? u"right" : s.alignment == 2 ? u"center" : u"left");
        if (s.wordBreak == 1) Declare("word-break", u"break-all");
        if (s.wordBreak == 2) Declare("word-break", u"keep-all");
        // Written after the font, whose shorthand would otherwise set the size and the line height
        // again.
        if (font == u"DUMMY") {
            Declare("FONT-SIZE", u"0");
            Declare("LINE-HEIGHT", u"0");
        }
    } else if (s.colorOnly) {
        // 4. Colour only.
        DeclareColor("color", s.textColor);
    }
    // 5. Borders.
    if (!font.empty() || DomName(element) == u"img") {
        static const char16_t* const kBorder[] = {u"none",  u"groove", u"solid",  u"double", u"none none solid",
                                                  u"inset", u"outset", u"outset", u"inset"};
        const bool gridOutset = gridStyle_ && (s.borderStyle == 6 || s.borderStyle == 7);
        // The style is an index into kBorder, and values outside 0 to 8 declare nothing here.
        // Entry 4 names top, sides and bottom in CSS order, so only the bottom edge is drawn.
        if (s.borderStyle >= 0 && s.borderStyle <= 8 && !gridOutset) Declare("border-style", kBorder[s.borderStyle]);
        if (s.borderStyle != 0 && s.borderStyle != -1) {
            // A width in pixels goes before the named kind, which counts only while borderWidth is
            // negative.
            if (s.borderWidth >= 0) {
                std::u16string width;
                AppendFormat(&width, "%ldpx", static_cast<unsigned long>(s.borderWidth));
                Declare("border-width", width);
            } else if (s.borderWidthKind >= 0 && s.borderWidthKind <= 2) {
                static const char16_t* const kWidth[] = {u"medium", u"thin", u"thick"};
                Declare("border-width", kWidth[s.borderWidthKind]);
            }
        }
        // Stands last among the widths so that it wins: a solid border of width 0 first gets "0px"
        // and then "0.01in". In grid reports the same holds for other border styles of cells with
        // a font.
        if (s.borderWidth < 1 && (s.borderStyle == 2 || (gridStyle_ && !font.empty() && s.borderStyle != 0)))
            Declare("border-width", u"0.01in");
    }
    // Round corners: a round rectangle's, or an ellipse's whole box.
    if (s.cornerX == -1 || s.cornerY == -1) {
        Declare("border-radius", u"50%");
    } else if (s.cornerX > 0 || s.cornerY > 0) {
        // CSS takes the horizontal radius before the slash and the vertical one after it: corners
        // of 8 and 4 give "8px / 4px".
        std::u16string radius;
        AppendFormat(&radius, "%ldpx / ", static_cast<unsigned long>(s.cornerX));
        AppendFormat(&radius, "%ldpx", static_cast<unsigned long>(s.cornerY));
        Declare("border-radius", radius);
    }
    // 6. Bands of grid-like reports.
    if (s.borderStyle == 9) {
        // Style 9 lies beyond the kBorder table, so step 5 declared no border style for it. This
        // step does not depend on a font.
        Declare("border-style", u"groove");
        Declare("border-width", u"1px");
    }
    // 7. Cursor.
    WriteCursorDeclaration(s.cursor);
    // 8. What the template declares besides.
    if (pending_ != nullptr) {
        // Moved out before the loop, because AddStyleNode searches pending_ and erases from it,
        // which would disturb a loop over that same list.
        XhtmlDeclarations rest = std::move(*pending_);
        pending_.reset();
        for (const auto& [name, value] : rest) AddStyleNode(name.c_str(), value.c_str());
    }
    return xhOk;
}

int32_t LXXHTML10::WriteCursorDeclaration(int32_t cursor) {
    const char* name = CssCursorName(cursor);
    return name != nullptr ? Declare("cursor", AsciiText(name)) : xhOk;
}

// Writes where an element stands, for "#name" or ".name". A value of -1 for a coordinate or a size
// means not given and leaves its declaration out. Rules are normally kept as text, which is cheap
// for many rows; with template declarations or shared styles they become elements at once.
int32_t LXXHTML10::WritePositionRule(const CellStyle& s, std::u16string_view name, bool byId, const RowLook* look) {
    if (styles_ == nullptr || styles_->Root() == nullptr) return xhFail;
    xmlNode* root = styles_->Root();
    const int32_t units = instance_ != nullptr ? instance_->units : 1;
    if (pending_ != nullptr || sharedStyles_) {
        std::u16string width;
        if (s.width != -1) {
            if (s.widthPercent)
                AppendFormat(&width, "%ld%%", static_cast<unsigned long>(s.width));
            else
                width = FormatLength(s.width, units);
        }
        const std::u16string selector = (byId ? u"#" : u".") + std::u16string(name);
        // Template declarations may change the rule, and a nested run writes
        // into its outer page's document: the rule is made as a document
        // rule, after the ones kept as text.
        FlushPositionRules();
        xmlNode* rule = NewStyleElement("rule");
        if (rule == nullptr) return xhFail;
        DomAppend(root, rule);
        currentStyle_ = rule;
        AddStyleNode(u"selector", nullptr);
        AddStyleNode(nullptr, selector.c_str());
        AddStyleNode(u"declarations", nullptr);
        // The same properties in the same order as the text built further down. A new property has
        // to be added in both places and to Place, or the two forms of the rule would differ.
        Declare("position", s.absolute ? u"absolute" : u"relative");
        if (s.x != -1) Declare("left", FormatLength(s.x, units));
        if (s.y != -1) Declare("top", FormatLength(s.y, units));
        if (s.width != -1) Declare("width", width);
        if (s.height != -1) Declare("height", FormatLength(s.height, units));
        if (s.layer > 0) Declare("z-index", AsciiText(std::to_string(s.layer).c_str()));
        if (s.borderInside) Declare("box-sizing", u"border-box");
        if (look != nullptr) {
            // The row's own look over the one its class gives.
            std::string own;
            // The look comes as text and is taken apart again, so that each declaration becomes an
            // element here. "color:#FF0000;" is cut at its first colon and first semicolon into
            // the name and the value.
            AppendRowLook(&own, *look);
            for (std::string_view rest = own; !rest.empty();) {
                const size_t colon = rest.find(':'), semicolon = rest.find(';');
                if (colon == std::string_view::npos || semicolon == std::string_view::npos) break;
                const std::string property(rest.substr(0, colon));
                Declare(property.c_str(), text16::FromUtf8(rest.substr(colon + 1, semicolon - colon - 1)));
                rest.remove_prefix(semicolon + 1);
            }
        }
        currentStyle_ = root;
        return xhOk;
    }
    // The rule as the CSS writer prints it, kept as text.
    if (positionRuns_.empty() || root->last != positionRuns_.back().placeholder) {
        // The placeholder marks where a run of text rules stands among the document's rules. Once
        // another rule has been appended after it, a new run begins; adding to the old one would
        // move the rule forward and change which declaration wins.
        xmlNode* placeholder = NewStyleElement("positions");
        if (placeholder == nullptr) return xhFail;
        DomAppend(root, placeholder);
        positionRuns_.push_back({placeholder, positionLines_.size(), positionLines_.size(), 0});
    }
    std::string& css = positionDeclarations_;
    css.clear();
    css += byId ? '#' : '.';
    AppendXmlUtf8(&css, name);
    // The selector has to be stored now, because css is the same buffer that the declarations are
    // built in below.
    const std::string_view selector = KeepPositionText(css);
    // The declarations of a place met lately (each row's cells stand where
    // the row before had them) are the ones kept for it.
    const Place place{s.x,
                      s.y,
                      s.width,
                      s.height,
                      units,
                      s.widthPercent != 0,
                      s.absolute != 0,
                      look != nullptr ? look->own : nullptr,
                      look != nullptr ? look->over : nullptr,
                      look != nullptr && look->hidden,
                      s.layer,
                      s.borderInside != 0};
    // Place holds everything that shapes the text, so equal places can use the same declarations.
    // Something that changes the text without being part of Place would give an element the
    // position of another.
    KnownPlace* known = nullptr;
    for (KnownPlace& k : knownPlaces_)
        if (k.valid && k.place == place) known = &k;
    if (known == nullptr) {
        // The slot used longest ago gives way. Only the shortcut is lost: the text stays in
        // positionPlaces_, and lines that refer to it by index remain valid.
        known = &knownPlaces_[0];
        for (KnownPlace& k : knownPlaces_)
            if (k.lastUse < known->lastUse) known = &k;
        std::string& text = positionDeclarations_;
        text.clear();
        text += s.absolute ? "{position:absolute;" : "{position:relative;";
        auto declare = [&](const char* property, int32_t value) {
            text += property;
            AppendLength(&text, value, units);
            text += ';';
        };
        if (s.x != -1) declare("left:", s.x);
        if (s.y != -1) declare("top:", s.y);
        if (s.width != -1) {
            if (s.widthPercent) {
                char digits[24];
                const auto made = std::to_chars(digits, digits + sizeof digits, static_cast<long>(s.width));
                text += "width:";
                text.append(digits, size_t(made.ptr - digits));
                text += "%;";
            } else {
                declare("width:", s.width);
            }
        }
        if (s.height != -1) declare("height:", s.height);
        if (s.layer > 0) text += "z-index:" + std::to_string(s.layer) + ';';
        if (s.borderInside) text += "box-sizing:border-box;";
        if (look != nullptr) AppendRowLook(&text, *look);
        // FlushPositionRules removes exactly these three characters again, so the two have to
        // change together.
        text += "}\r\n";
        known->place = place;
        known->valid = true;
        // Taken before the push, so it is the index the new text is about to get.
        known->index = uint32_t(positionPlaces_.size());
        positionPlaces_.push_back(KeepPositionText(text));
    }
    known->lastUse = ++placeUses_;
    positionLines_.push_back({selector.data(), uint32_t(selector.size()), known->index});
    PositionRun& run = positionRuns_.back();
    run.endLine = positionLines_.size();
    // Keeps the exact number of bytes in the run, which lets StyleRules give the total size
    // without visiting the lines.
    run.bytes += selector.size() + positionPlaces_[known->index].size();
    return xhOk;
}

// Stores text whose address has to last, because the position lines and places refer to it without
// a copy. The views stay valid until ForgetPositionRules.
std::string_view LXXHTML10::KeepPositionText(std::string_view text) {
    // Chunks of a megabyte: the text is never copied as it grows.
    constexpr size_t kChunk = size_t(1) << 20;
    // A chunk is never filled beyond its reserved capacity, so its buffer is not reallocated under
    // the views. Text that does not fit starts a new chunk, and text longer than a megabyte gets a
    // chunk of its own size.
    if (positionText_.empty() || positionText_.back().size() + text.size() > positionText_.back().capacity()) {
        positionText_.emplace_back();
        positionText_.back().reserve(std::max(kChunk, text.size()));
    }
    std::string& chunk = positionText_.back();
    const size_t at = chunk.size();
    chunk.append(text);
    return std::string_view(chunk.data() + at, text.size());
}

// Turns the rules kept as text into elements, for callers that need the document itself. It can be
// called in the middle of other work, since the cursor and the pending template declarations are
// set aside and put back.
void LXXHTML10::FlushPositionRules() {
    if (positionRuns_.empty()) return;
    xmlNode* const keep = currentStyle_;
    // The rules' own declarations, not the template's of the rule being
    // written.
    std::unique_ptr<XhtmlDeclarations> pending = std::move(pending_);
    for (const PositionRun& run : positionRuns_) {
        for (size_t i = run.firstLine; i < run.endLine; ++i) {
            const PositionLine& line = positionLines_[i];
            xmlNode* rule = NewStyleElement("rule");
            if (rule == nullptr) break;
            // Each rule goes directly in front of the placeholder, so a run keeps its own order
            // and its place among the other rules.
            DomInsertBefore(run.placeholder, rule);
            currentStyle_ = rule;
            AddStyleNode(u"selector", nullptr);
            AddStyleNode(nullptr, text16::FromUtf8(std::string_view(line.selector, line.selectorBytes)).c_str());
            AddStyleNode(u"declarations", nullptr);
            // "{name:value;...}" CR LF.
            std::string_view body = positionPlaces_[line.place].substr(1);
            // Together with the brace skipped above, this leaves only the pairs: "{left:5px;}" and
            // its line end become "left:5px;".
            body.remove_suffix(3);
            while (!body.empty()) {
                const size_t colon = body.find(':');
                const size_t semicolon = body.find(';');
                if (colon == std::string_view::npos || semicolon == std::string_view::npos) break;
                const std::string property(body.substr(0, colon));
                Declare(property.c_str(), text16::FromUtf8(body.substr(colon + 1, semicolon - colon - 1)));
                body.remove_prefix(semicolon + 1);
            }
        }
        DomRemove(run.placeholder);
    }
    currentStyle_ = keep;
    pending_ = std::move(pending);
    // Only after the loop, which still reads the kept text. The runs must not survive it, since
    // their placeholders are gone and their rules now stand in the document.
    ForgetPositionRules();
}

// Runs, lines, places and text refer to each other by index or address, so they are dropped
// together. Shrinking asks for the memory back as well, which clearing alone would not do.
void LXXHTML10::ForgetPositionRules() {
    positionRuns_.clear();
    positionLines_.clear();
    positionLines_.shrink_to_fit();
    positionPlaces_.clear();
    positionPlaces_.shrink_to_fit();
    positionText_.clear();
    positionText_.shrink_to_fit();
    positionDeclarations_.clear();
    positionDeclarations_.shrink_to_fit();
    // The places' declarations went with the text.
    for (KnownPlace& k : knownPlaces_) k = KnownPlace();
}

// The way to get the document complete: until then part of its rules and selectors exist only as
// text. The result is null when no document was made.
LXXML* LXXHTML10::StyleDocument() {
    FlushSelectors();
    FlushPositionRules();
    return styles_;
}

std::string LXXHTML10::StyleRulesText() const {
    const RulesText rules = StyleRules();
    std::string out;
    out.reserve(rules.Size());
    rules.Emit([&](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

// Describes the style sheet without changing the document. The rules are printed now, but the
// position lines are only referred to by index, so the result can be used only while this writer
// lives and its position rules are neither flushed nor forgotten.
LXXHTML10::RulesText LXXHTML10::StyleRules() const {
    RulesText rules;
    rules.writer_ = this;
    const xmlNode* root = styles_ != nullptr ? styles_->Root() : nullptr;
    if (root == nullptr) return rules;
    // The document's rules printed (in order, one range for the rules that
    // stand together) and the runs of position lines where they stand.
    std::string& printed = rules.documentRules_;
    // One index is enough, because placeholders are appended to the root in the same order as
    // their runs.
    size_t run = 0;
    for (const xmlNode* c = root->children; c != nullptr; c = c->next) {
        if (run < positionRuns_.size() && c == positionRuns_[run].placeholder) {
            const PositionRun& r = positionRuns_[run++];
            rules.ranges_.push_back({true, r.firstLine, r.endLine});
            rules.size_ += r.bytes;
        } else if (DomIsElement(c) && xmlStrEqual(c->name, reinterpret_cast<const xmlChar*>("rule"))) {
            const size_t start = printed.size();
            // Selectors still waiting as text are printed with the rule, but only if the entry
            // names this node as its rule.
            const auto* entry = static_cast<const XhtmlStyleKey*>(c->_private);
            AppendCssRule(&printed, c,
                          entry != nullptr && entry->rule == c ? entry->selectors.Pending() : std::string_view());
            if (!rules.ranges_.empty() && !rules.ranges_.back().position)
                rules.ranges_.back().end = printed.size();
            else
                rules.ranges_.push_back({false, start, printed.size()});
            rules.size_ += printed.size() - start;
        }
    }
    return rules;
}

// Hands the style sheet to the sink in order, piece by piece. A piece is valid only during the
// call, as the block is used again. When the sink returns false, the rest is not sent and the
// result is false.
bool LXXHTML10::RulesText::Emit(const std::function<bool(std::string_view)>& sink) const {
    // The position lines (a selector and a place each) are handed out in
    // blocks of many.
    constexpr size_t kBlock = size_t(1) << 16;
    std::string block;
    for (const Range& r : ranges_) {
        if (!r.position) {
            if (r.end > r.first && !sink(std::string_view(documentRules_).substr(r.first, r.end - r.first)))
                return false;
            continue;
        }
        block.reserve(kBlock);
        for (size_t i = r.first; i < r.end; ++i) {
            const PositionLine& line = writer_->positionLines_[i];
            const std::string_view place = writer_->positionPlaces_[line.place];
            // Sends the block before it would pass 64 KB. A line larger than that still goes out,
            // because an empty block accepts a line of any length.
            if (block.size() + line.selectorBytes + place.size() > kBlock && !block.empty()) {
                if (!sink(block)) return false;
                block.clear();
            }
            block.append(line.selector, line.selectorBytes);
            block.append(place);
        }
        if (!block.empty() && !sink(block)) return false;
        block.clear();
    }
    return true;
}

// Adds one vertical line of a grid report: its name, a selector in the rule the lines share, a
// position rule and the div. With short name "lx", nesting 2 and index 3, a run with shared styles
// names it "lx_2_vr3_0"; otherwise the parser's prefix, or the short name without one, is followed
// by "_vr3_0".
int32_t LXXHTML10::VerticalRule(uint32_t index, CellStyle* style, uint32_t nesting) {
    char digits[48];
    std::u16string name;
    if (sharedStyles_) {
        std::snprintf(digits, sizeof digits, "_%u_vr%u_0", nesting, index);
        name = shortName_ + AsciiText(digits);
    } else {
        std::snprintf(digits, sizeof digits, "_vr%u_0", index);
        const char16_t* prefix = parser_ != nullptr ? parser_->GetNamePrefix() : nullptr;
        name = (prefix != nullptr ? std::u16string(prefix) : shortName_) + AsciiText(digits);
        // Has to come before TemplatePlaces, which asks the parser about its current control.
        if (parser_ != nullptr) parser_->SetCurrentControl(name, false, 0);
    }
    const bool placed = !sharedStyles_ && TemplatePlaces();
    // The selector below goes into the root's first child, which has to be a rule. A placeholder
    // standing there is therefore turned into its rules first.
    if (!positionRuns_.empty() && styles_ != nullptr && styles_->Root()->children == positionRuns_.front().placeholder)
        FlushPositionRules();
    if (!omitItemScript_ && !placed && styles_ != nullptr && styles_->Root() != nullptr)
        AddSelectorBefore(styles_->Root()->children, u"." + name);
    if (!omitItemScript_ && style != nullptr) {
        // Width and height are cleared so that the position rule does not declare them; the shared
        // rule sets the width and VerticalRuleSelectors the height. The caller's style is changed
        // by this.
        style->width = style->height = -1;
        style->y = 0;
        const bool pixels = instance_ == nullptr || instance_->units == 1;
        // Moves the line a little to the left without letting it pass the edge: by 1 in pixels, by
        // 20 in other units. An x of 100 becomes 80 there, while 15 stays as it is.
        if (pixels && style->x > 0)
            style->x -= 1;
        else if (!pixels && style->x >= 20)
            style->x -= 20;
        WritePositionRule(*style, name, placed);
    }
    xmlNode* div = Create("div");
    if (div == nullptr) return xhFail;
    DomSetAttr(div, placed ? u"id" : u"class", name);
    return Attach(div);
}

// Sets the height of the vertical lines once it is known. A run with its own styles adds it to the
// rule made by CreateStyleDocument; a run with shared styles appends a rule of its own, leaving
// the outer page's height alone. Without a style document there is nothing to do, and that counts
// as success.
int32_t LXXHTML10::VerticalRuleSelectors(int32_t height, uint32_t count, uint32_t nesting) {
    if (styles_ == nullptr || styles_->Root() == nullptr) return xhOk;
    xmlNode* root = styles_->Root();
    if (sharedStyles_) {
        xmlNode* rule = NewStyleElement("rule");
        if (rule == nullptr) return xhFail;
        DomAppend(root, rule);
        currentStyle_ = rule;
        char digits[48];
        for (uint32_t i = 1; i <= count; ++i) {
            std::snprintf(digits, sizeof digits, "_%u_vr%u", nesting, i);
            AddStyleNode(u"selector", nullptr);
            AddStyleNode(nullptr, (u"." + shortName_ + AsciiText(digits)).c_str());
        }
        AddStyleNode(u"declarations", nullptr);
    } else {
        // As in VerticalRule, the first child has to be a real rule before it is read.
        if (!positionRuns_.empty() && root->children == positionRuns_.front().placeholder) FlushPositionRules();
        xmlNode* first = root->children;
        xmlNode* declarations = first != nullptr ? first->last : nullptr;
        // A rule ends with its declarations. If the first child does not, there is no rule for the
        // lines, and the call fails instead of writing the height elsewhere.
        if (DomName(declarations) != u"declarations") return xhFail;
        currentStyle_ = declarations;
    }
    const bool pixels = instance_ == nullptr || instance_->units == 1;
    // The lines end slightly above the full height: 400 pixels give 399, and in other units 30 are
    // taken off.
    Declare("height", FormatLength(height - (pixels ? 1 : 30), instance_ != nullptr ? instance_->units : 1));
    // Later rules expect the cursor at the root, not inside these declarations.
    currentStyle_ = root;
    return xhOk;
}
