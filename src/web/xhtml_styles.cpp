// The XHTML writer's style document: one rule per look (or per template
// control) with a selector per class that shares it, the declarations of a
// cell style, position rules of placed controls, the vertical lines of
// grid-like reports, and the page template's own declarations, which
// override, suppress or extend the generated ones.
#include <libxml/tree.h>

#include <cstdio>

#include "core/instance.h"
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

bool IsSet(uint32_t color) { return color != 0xFFFFFFFFu; }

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
    std::u16string name(shortName);
    AppendFormat(&name, "%lX", id);
    for (char16_t& c : name)
        if (c == u'_') c = u'-';
    return name;
}

void StoreClassName(CellStyle* style, std::u16string_view name) {
    const size_t n = std::min<size_t>(name.size(), 63);
    name.copy(style->className, n);
    style->className[n] = 0;
}

}  // namespace

std::u16string LXXHTML10::StyleKey(const CellStyle& s) const {
    // The HTML look without its border colour (the XHTML rules never write
    // one), after the grid mark. The cursor stays part of the look: a rule
    // shared by two cursors would give both the first one's.
    std::u16string look = LXHTML32WithStyleSheet::StyleKey(s);
    look.resize(look.size() - 8);
    return (gridStyle_ ? u"G" : u"N") + look;
}

int32_t LXXHTML10::CreateStyleDocument() {
    if (omitItemScript_) return xhOk;
    if (!sharedStyles_) {
        currentStyle_ = nullptr;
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
    if (sharedStyles_ && DomName(first) == u"rule") {
        xmlNode* declarations = first->last;
        xmlNode* last = declarations != nullptr ? declarations->last : nullptr;
        if (DomName(last) == u"width" && DomText(last) == u"1px") return xhOk;
    }
    xmlNode* rule = styles_->CreateElement(u"rule");
    if (rule == nullptr) return xhFail;
    if (first != nullptr)
        DomInsertBefore(first, rule);
    else
        DomAppend(root, rule);
    currentStyle_ = rule;
    AddStyleNode(u"declarations", nullptr);
    AddStyleNode(u"background-color", u"transparent");
    AddStyleNode(u"border-style", u"groove");
    AddStyleNode(u"border-width", u"1px");
    AddStyleNode(u"width", u"1px");
    currentStyle_ = root;
    return xhOk;
}

xmlNode* LXXHTML10::NewStyleElement(const char* name) {
    return styles_ != nullptr ? styles_->CreateElement(AsciiText(name)) : nullptr;
}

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
            for (auto it = pending_->begin(); it != pending_->end(); ++it) {
                if (it->first != name) continue;
                const bool suppress = it->second.empty();
                if (!suppress) written = it->second;
                pending_->erase(it);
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
    if (currentStyle_->parent != nullptr && currentStyle_->parent->type == XML_ELEMENT_NODE)
        currentStyle_ = currentStyle_->parent;
    return xhOk;
}

int32_t LXXHTML10::Declare(const char* name, std::u16string_view value) {
    return AddStyleNode(AsciiText(name).c_str(), std::u16string(value).c_str());
}

int32_t LXXHTML10::DeclareColor(const char* name, uint32_t color) {
    char16_t text[64];
    FormatColor(color, text);
    return Declare(name, text);
}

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

void LXXHTML10::AddSelectorBefore(xmlNode* rule, std::u16string_view text) {
    xmlNode* selector = NewStyleElement("selector");
    if (selector == nullptr || rule == nullptr) return;
    styles_->AppendText(selector, text);
    xmlNode* before = rule->children;
    while (before != nullptr && DomName(before) == u"selector") before = before->next;
    if (before != nullptr)
        DomInsertBefore(before, selector);
    else
        DomAppend(rule, selector);
}

bool LXXHTML10::TemplatePlaces() { return parser_ != nullptr && parser_->PlacesControl(); }

int32_t LXXHTML10::WriteStyleAttributes(xmlNode* element, CellStyle* style, const char16_t* className,
                                        bool withTabIndex, const char16_t* id) {
    if (element == nullptr || style == nullptr) return xhInvalidArg;
    const bool placed = TemplatePlaces();
    if (style->width != -1) style->widthSet = 1;
    bool present = false;
    int32_t status = xhOk;
    if (!omitItemScript_ && !placed) status = WriteStyleRule(element, style, className, &present);
    const std::u16string name = className != nullptr ? std::u16string(className) : std::u16string(style->className);
    if (!name.empty() && !placed) DomSetAttr(element, u"class", name);
    if (withTabIndex && style->tabIndex != -1) {
        const long index = style->tabIndex == 32765 || style->tabIndex == 32766 ? -style->tabIndex : style->tabIndex;
        char text[24];
        std::snprintf(text, sizeof text, "%ld", index);
        DomSetAttr(element, u"tabindex", AsciiText(text));
    }
    // The shared class of a look cannot place its elements apart: an
    // element with no class of its own is placed by its id.
    const bool byOwnId = className == nullptr && id != nullptr && *id != 0 && !placed;
    if (!omitItemScript_ && byOwnId) {
        int32_t s = WritePositionRule(*style, id, true);
        if (s < 0) status = s;
    } else if (!omitItemScript_ && !name.empty() && (!sharedStyles_ || !present)) {
        int32_t s = WritePositionRule(*style, name, placed);
        if (s < 0) status = s;
    }
    if (placed) DomSetAttr(element, u"id", name);
    if (withTabIndex && style->displayOnly) DomSetAttr(element, u"readonly", u"readonly");
    if (status < 0) ReportError(138);
    return status;
}

int32_t LXXHTML10::WriteStyleRule(xmlNode* element, CellStyle* style, const char16_t* className,
                                  bool* selectorPresent) {
    *selectorPresent = false;
    if (styles_ == nullptr || styles_->Root() == nullptr || keys_ == nullptr) return xhFail;
    xmlNode* root = styles_->Root();
    std::u16string key;
    bool known = false;
    pending_.reset();
    if (parser_ != nullptr && !parser_->CurrentName().empty()) {
        key = parser_->CurrentName();
        known = keys_->count(key) != 0;
        if (!known) {
            parser_->ParseTemplateStyle();
            XhtmlDeclarations* d = parser_->StyleDeclarations();
            if (d != nullptr && !d->empty()) pending_ = std::make_unique<XhtmlDeclarations>(*d);
        }
    }
    if (!known && pending_ == nullptr) {
        key = StyleKey(*style);
        known = keys_->count(key) != 0;
    }

    if (known) {
        XhtmlStyleKey& entry = (*keys_)[key];
        std::u16string name;
        if (className != nullptr) {
            name = className;
        } else {
            style->styleId = entry.id;
            name = StyleClassName(shortName_, entry.id);
            StoreClassName(style, name);
        }
        const std::u16string selector = u"." + name;
        if (entry.rule == nullptr) entry.rule = FindRuleByKey(key);
        if (!entry.selectors.insert(selector).second) {
            *selectorPresent = true;
            return xhOk;
        }
        AddSelectorBefore(entry.rule, selector);
        return xhOk;
    }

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
    XhtmlStyleKey& entry = (*keys_)[key];
    entry.id = style->styleId;
    entry.rule = rule;
    entry.selectors.insert(u"." + name);
    currentStyle_ = rule;
    AddStyleNode(u"selector", nullptr);
    AddStyleNode(nullptr, (u"." + name).c_str());
    AddStyleNode(u"declarations", nullptr);
    int32_t status = WriteDeclarations(element, *style);
    pending_.reset();
    currentStyle_ = root;
    return status;
}

int32_t LXXHTML10::WriteDeclarations(xmlNode* element, const CellStyle& s) {
    const bool nested = sharedStyles_;
    // 1. Background.
    const uint32_t reportBack = instance_ != nullptr ? ResolveColorCode(instance_->backgroundColor) : 0xFFFFFFu;
    if (s.transparent || s.backColor == 0 ||
        (IsSet(s.backColor) && ResolveColorCode(s.backColor) == reportBack && !s.keepBackground)) {
        Declare("background-color", u"transparent");
    } else if (IsSet(s.backColor)) {
        DeclareColor("background-color", s.backColor);
        const bool white = s.backColor == 0xFFFFFFu;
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
        if (isNetscape_ && blank != std::u16string_view::npos) {
            Declare("font-size", font.substr(0, blank));
            Declare("font-family", font.substr(blank + 1));
        } else {
            Declare("font", font);
        }
        Declare("font-style", s.italic ? u"italic" : u"normal");
        Declare("font-weight", s.fontWeight > 500 ? u"bold" : u"normal");
        if (s.underline) Declare("text-decoration", u"underline");
        if (s.strikeOut) Declare("text-decoration", u"line-through");
        if (!s.underline && !s.strikeOut) Declare("text-decoration", u"none");
        Declare("text-align", s.alignment == 1 ? u"right" : s.alignment == 2 ? u"center" : u"left");
        if (s.wordBreak == 1) Declare("word-break", u"break-all");
        if (s.wordBreak == 2) Declare("word-break", u"keep-all");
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
        if (s.borderStyle >= 0 && s.borderStyle <= 8 && !gridOutset) Declare("border-style", kBorder[s.borderStyle]);
        if (s.borderStyle != 0 && s.borderStyle != -1) {
            if (s.borderWidth >= 0) {
                std::u16string width;
                AppendFormat(&width, "%ldpx", static_cast<unsigned long>(s.borderWidth));
                Declare("border-width", width);
            } else if (s.borderWidthKind >= 0 && s.borderWidthKind <= 2) {
                static const char16_t* const kWidth[] = {u"medium", u"thin", u"thick"};
                Declare("border-width", kWidth[s.borderWidthKind]);
            }
        }
        if (s.borderWidth < 1 && (s.borderStyle == 2 || (gridStyle_ && !font.empty() && s.borderStyle != 0)))
            Declare("border-width", u"0.01in");
    }
    // 6. Bands of grid-like reports.
    if (s.borderStyle == 9) {
        Declare("border-style", u"groove");
        Declare("border-width", u"1px");
    }
    // 7. Cursor.
    WriteCursorDeclaration(s.cursor);
    // 8. What the template declares besides.
    if (pending_ != nullptr) {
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

int32_t LXXHTML10::WritePositionRule(const CellStyle& s, std::u16string_view name, bool byId) {
    if (styles_ == nullptr || styles_->Root() == nullptr) return xhFail;
    xmlNode* root = styles_->Root();
    xmlNode* rule = NewStyleElement("rule");
    if (rule == nullptr) return xhFail;
    DomAppend(root, rule);
    currentStyle_ = rule;
    const int32_t units = instance_ != nullptr ? instance_->units : 1;
    AddStyleNode(u"selector", nullptr);
    AddStyleNode(nullptr, (byId ? u"#" + std::u16string(name) : u"." + std::u16string(name)).c_str());
    AddStyleNode(u"declarations", nullptr);
    Declare("position", s.absolute ? u"absolute" : u"relative");
    if (s.x != -1) Declare("left", FormatLength(s.x, units));
    if (s.y != -1) Declare("top", FormatLength(s.y, units));
    if (s.width != -1) {
        std::u16string width;
        if (s.widthPercent)
            AppendFormat(&width, "%ld%%", static_cast<unsigned long>(s.width));
        else
            width = FormatLength(s.width, units);
        Declare("width", width);
    }
    if (s.height != -1) Declare("height", FormatLength(s.height, units));
    currentStyle_ = root;
    return xhOk;
}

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
        if (parser_ != nullptr) parser_->SetCurrentControl(name, false, 0);
    }
    const bool placed = !sharedStyles_ && TemplatePlaces();
    if (!omitItemScript_ && !placed && styles_ != nullptr && styles_->Root() != nullptr)
        AddSelectorBefore(styles_->Root()->children, u"." + name);
    if (!omitItemScript_ && style != nullptr) {
        style->width = style->height = -1;
        style->y = 0;
        const bool pixels = instance_ == nullptr || instance_->units == 1;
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
        xmlNode* first = root->children;
        xmlNode* declarations = first != nullptr ? first->last : nullptr;
        if (DomName(declarations) != u"declarations") return xhFail;
        currentStyle_ = declarations;
    }
    const bool pixels = instance_ == nullptr || instance_->units == 1;
    Declare("height", FormatLength(height - (pixels ? 1 : 30), instance_ != nullptr ? instance_->units : 1));
    currentStyle_ = root;
    return xhOk;
}
