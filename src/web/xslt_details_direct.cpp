// The details of a page transformed without libxslt (see the header).
#include "web/xslt_details_direct.h"

#include <libxml/tree.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/xslt_data_read.h"
#include "web/xslt_generator.h"

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
std::string_view S(const xmlChar* text) {
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

constexpr std::string_view kFirstDetailParam = "lxfirstdetail";

// ---- expressions -------------------------------------------------------------------

// The expressions the program evaluates: a number, a variable, an
// attribute of the node or of its parent (each optionally plus a whole
// number), the detail's page row ((position of the detail - 1) times a
// factor), the node's text children and its first child.
struct Expr {
    enum Kind { Number, Var, Attr, ParentAttr, PageRow, Text, FirstChild, Self } kind = Number;
    std::string name;
    long long add = 0;
    bool plus = false;  // "+N" given: the value is a number
    long long factor = 1;
};

bool IsNameChar(char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

bool ReadName(std::string_view* s, std::string* name) {
    size_t n = 0;
    while (n < s->size() && IsNameChar((*s)[n], n == 0)) ++n;
    if (n == 0) return false;
    name->assign(s->substr(0, n));
    s->remove_prefix(n);
    return true;
}

bool ReadWhole(std::string_view s, long long* value) {
    if (s.empty() || s.size() > 15) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return std::from_chars(s.data(), s.data() + s.size(), *value).ec == std::errc();
}

bool ParseExpr(std::string_view s, Expr* e) {
    if (s == "text()") {
        e->kind = Expr::Text;
        return true;
    }
    if (s == "node()") {
        e->kind = Expr::FirstChild;
        return true;
    }
    if (s == ".") {
        e->kind = Expr::Self;
        return true;
    }
    const std::string_view pageRow = "position()+$lxfirstdetail - 1";
    if (s == pageRow) {
        e->kind = Expr::PageRow;
        return true;
    }
    if (s.size() > pageRow.size() + 3 && s.front() == '(' && s.substr(1, pageRow.size()) == pageRow &&
        s.substr(1 + pageRow.size(), 2) == ")*") {
        e->kind = Expr::PageRow;
        return ReadWhole(s.substr(pageRow.size() + 3), &e->factor);
    }
    if (ReadWhole(s, &e->add)) {
        e->kind = Expr::Number;
        return true;
    }
    if (s.substr(0, 1) == "$") {
        e->kind = Expr::Var;
        s.remove_prefix(1);
    } else if (s.substr(0, 1) == "@") {
        e->kind = Expr::Attr;
        s.remove_prefix(1);
    } else if (s.substr(0, 4) == "../@") {
        e->kind = Expr::ParentAttr;
        s.remove_prefix(4);
    } else {
        return false;
    }
    if (!ReadName(&s, &e->name) || s.find_first_of(":") != std::string_view::npos) return false;
    if (e->kind == Expr::Var && e->name == kFirstDetailParam) return false;
    if (s.empty()) return true;
    if (s.front() != '+') return false;
    e->plus = true;
    return ReadWhole(s.substr(1), &e->add);
}

// Text as the XHTML serialiser writes it: in text "<", ">", "&" and CR
// escaped; in an attribute also the quote, LF and tab.
void Escape(std::string_view s, bool attribute, std::string* out) {
    // The characters that may need a reference: a bit for text, one for
    // attributes.
    static constexpr auto kSpecial = [] {
        std::array<unsigned char, 256> t{};
        for (unsigned char c : {'<', '>', '&', '\r'}) t[c] = 3;
        for (unsigned char c : {'"', '\n', '\t'}) t[c] = 2;
        return t;
    }();
    const unsigned char mask = attribute ? 2 : 1;
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((kSpecial[static_cast<unsigned char>(s[i])] & mask) == 0) continue;
        const char* with = nullptr;
        switch (s[i]) {
            case '<': with = "&lt;"; break;
            case '>': with = "&gt;"; break;
            case '&': with = "&amp;"; break;
            case '\r': with = "&#13;"; break;
            case '"': with = attribute ? "&quot;" : nullptr; break;
            case '\n': with = attribute ? "&#10;" : nullptr; break;
            case '\t': with = attribute ? "&#9;" : nullptr; break;
            default: break;
        }
        if (with == nullptr) continue;
        out->append(s.substr(from, i - from));
        out->append(with);
        from = i + 1;
    }
    out->append(s.substr(from));
}

std::string Escaped(std::string_view s, bool attribute) {
    std::string out;
    Escape(s, attribute, &out);
    return out;
}

// Elements the XHTML writer closes as "<name />" when they are empty.
bool IsVoid(std::string_view n) {
    for (std::string_view v : {"area", "br", "base", "basefont", "col", "frame", "hr", "img", "input", "isindex",
                               "link", "meta", "param"})
        if (n == v) return true;
    return false;
}

// An attribute the XHTML writer writes with its name as its value when it
// is empty ("checked", not "").
bool IsBooleanAttr(std::string_view name) {
    static constexpr std::string_view kNames[] = {"checked", "compact", "declare", "defer", "disabled",
                                                  "ismap", "multiple", "nohref", "noresize", "noshade",
                                                  "nowrap", "readonly", "selected"};
    for (std::string_view n : kNames) {
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size() && same; ++i) same = (name[i] | 0x20) == n[i];
        if (same) return true;
    }
    return false;
}

// Elements the XHTML writer names by id too when they have a name.
bool NamesById(std::string_view n) {
    for (std::string_view v : {"a", "p", "div", "img", "map", "applet", "form", "frame", "iframe"})
        if (n == v) return true;
    return false;
}

// An attribute value template: literal pieces and expressions.
struct Avt {
    struct Part {
        std::string text;  // a literal piece escaped for an attribute
        bool isExpr = false;
        Expr expr;
    };
    std::vector<Part> parts;
};

bool ParseAvt(std::string_view s, Avt* avt) {
    std::string literal;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '}') {
            if (i + 1 < s.size() && s[i + 1] == '}') {
                literal += '}';
                ++i;
                continue;
            }
            return false;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '{') {
            literal += '{';
            ++i;
            continue;
        }
        const size_t end = s.find('}', i + 1);
        if (end == std::string_view::npos) return false;
        Avt::Part part;
        part.isExpr = true;
        const std::string_view inner = s.substr(i + 1, end - i - 1);
        // Only the forms that name a value.
        if (!ParseExpr(inner, &part.expr) || part.expr.kind == Expr::PageRow || part.expr.kind == Expr::Text ||
            part.expr.kind == Expr::FirstChild || part.expr.kind == Expr::Self)
            return false;
        if (!literal.empty()) avt->parts.push_back({Escaped(literal, true), false, {}});
        literal.clear();
        avt->parts.push_back(std::move(part));
        i = end;
    }
    if (!literal.empty()) avt->parts.push_back({Escaped(literal, true), false, {}});
    return true;
}

// ---- instructions ------------------------------------------------------------------

struct Template;

struct Instr {
    enum Kind {
        Element, Text, ValueOf, ApplyTemplates, CallTemplate, Attribute, IfVarEquals, IfTextEquals, Variable, CopyOf
    };
    Kind kind = Text;
    std::string name;  // element, attribute, variable or called template
    std::string text;  // literal text; the compared text
    std::string escaped;  // literal text escaped as text
    bool failsById = false;  // an element the XHTML writer would name by id too
    std::vector<std::pair<std::string, Avt>> attrs;
    // An element's texts as written: "<name", each attribute's
    // " name=\"", "</name>" and "></name>".
    std::string open, close, emptyClose;
    std::vector<std::string> attrHeads;
    std::vector<std::pair<std::string, Expr>> params;  // with-param
    Expr expr;                                        // value-of, variable, compared variable
    long long number = 0;                             // the compared number
    std::vector<Instr> body;
    // A literal element in a program without xsl:attribute: its start tag
    // up to the ">" as literal stretches (escaped, merged) and the
    // expressions between them.
    struct TagPiece {
        std::string text;
        bool isExpr = false;
        Expr expr;
    };
    bool plainTag = false;
    std::vector<TagPiece> tag;
    // apply-templates: the rule each element child took the last time, by
    // its place among them (the details' children come in one order).
    struct Took {
        std::string name;
        const Template* rule = nullptr;  // null: the built-in rule
    };
    mutable std::vector<Took> took;
};

struct Template {
    std::vector<std::string> params;
    std::vector<Instr> body;
    bool readable = true;
};

bool IsXslNode(const xmlNode* n) {
    return n->type == XML_ELEMENT_NODE && n->ns != nullptr && S(n->ns->href) == kXsltNamespace;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string AttrText(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetNoNsProp(n, X(name));
    std::string text(S(v));
    xmlFree(v);
    return text;
}

// Every attribute of n is one of names.
bool OnlyAttrs(const xmlNode* n, std::initializer_list<std::string_view> names) {
    for (const xmlAttr* a = n->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr) return false;
        bool known = false;
        for (std::string_view k : names) known = known || S(a->name) == k;
        if (!known) return false;
    }
    return true;
}

// Elements whose serialisation libxml2's XHTML writer treats apart (the
// document's parts, raw text content).
bool IsPlainResultElement(std::string_view name) {
    for (std::string_view apart : {"html", "head", "meta", "script", "style", "title", "body"})
        if (name == apart) return false;
    return name.find(':') == std::string_view::npos;
}

bool ReadBody(const xmlNode* first, std::vector<Instr>* body, std::vector<std::string>* scope, bool inAttribute);

bool ReadWithParams(const xmlNode* n, Instr* in, const std::vector<std::string>& scope) {
    for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE && IsBlank(S(c->content))) continue;
        if (!IsXslNode(c) || S(c->name) != "with-param" || !OnlyAttrs(c, {"name", "select"}) ||
            c->children != nullptr)
            return false;
        Expr e;
        if (AttrText(c, "name").empty() || !ParseExpr(AttrText(c, "select"), &e) || e.kind != Expr::Var) return false;
        bool known = false;
        for (const std::string& s : scope) known = known || s == e.name;
        if (!known) return false;
        in->params.emplace_back(AttrText(c, "name"), e);
    }
    return true;
}

bool VarKnown(const Expr& e, const std::vector<std::string>& scope) {
    if (e.kind != Expr::Var) return true;
    for (const std::string& s : scope)
        if (s == e.name) return true;
    return false;
}

bool ReadInstr(const xmlNode* n, std::vector<Instr>* body, std::vector<std::string>* scope, bool inAttribute) {
    if (n->type == XML_TEXT_NODE) {
        // Blank text in a sheet is not part of the output.
        if (IsBlank(S(n->content))) return true;
        Instr text;
        text.kind = Instr::Text;
        text.text = std::string(S(n->content));
        text.escaped = Escaped(text.text, false);
        body->push_back(std::move(text));
        return true;
    }
    if (n->type == XML_COMMENT_NODE) return true;
    if (n->type != XML_ELEMENT_NODE) return false;
    Instr in;
    if (!IsXslNode(n)) {
        if (inAttribute || n->ns != nullptr || n->nsDef != nullptr || !IsPlainResultElement(S(n->name))) return false;
        in.kind = Instr::Element;
        in.name = std::string(S(n->name));
        for (const xmlAttr* a = n->properties; a != nullptr; a = a->next) {
            if (a->ns != nullptr) return false;
            const std::string name(S(a->name));
            // The XHTML writer adds an id beside a name and pairs the two
            // language attributes.
            if (name == "name" || name == "lang" || name == "id" || name.find(':') != std::string::npos) {
                if (name != "id" && name != "name") return false;
            }
            Avt avt;
            if (!ParseAvt(AttrText(n, name.c_str()), &avt)) return false;
            for (const Avt::Part& p : avt.parts)
                if (p.isExpr && !VarKnown(p.expr, *scope)) return false;
            in.attrs.emplace_back(name, std::move(avt));
        }
        bool id = false, named = false;
        for (const auto& a : in.attrs) {
            id = id || a.first == "id";
            named = named || a.first == "name";
        }
        in.failsById = named && !id && NamesById(in.name);
        in.open = "<" + in.name;
        in.close = "</" + in.name + ">";
        in.emptyClose = IsVoid(in.name) ? std::string(" />") : ">" + in.close;
        for (const auto& a : in.attrs) in.attrHeads.push_back(" " + a.first + "=\"");
        std::vector<std::string> inner = *scope;
        if (!ReadBody(n->children, &in.body, &inner, false)) return false;
        body->push_back(std::move(in));
        return true;
    }
    const std::string_view what = S(n->name);
    if (what == "value-of") {
        if (!OnlyAttrs(n, {"select"}) || n->children != nullptr) return false;
        in.kind = Instr::ValueOf;
        if (!ParseExpr(AttrText(n, "select"), &in.expr) || in.expr.kind == Expr::PageRow ||
            !VarKnown(in.expr, *scope))
            return false;
    } else if (what == "apply-templates") {
        if (inAttribute || !OnlyAttrs(n, {}) || !ReadWithParams(n, &in, *scope)) return false;
        in.kind = Instr::ApplyTemplates;
    } else if (what == "call-template") {
        if (!OnlyAttrs(n, {"name"}) || !ReadWithParams(n, &in, *scope)) return false;
        in.kind = Instr::CallTemplate;
        in.name = AttrText(n, "name");
    } else if (what == "attribute") {
        if (inAttribute || !OnlyAttrs(n, {"name"})) return false;
        in.kind = Instr::Attribute;
        in.name = AttrText(n, "name");
        std::string_view rest = in.name;
        std::string checked;
        if (!ReadName(&rest, &checked) || !rest.empty() || in.name == "xmlns" || in.name == "name" ||
            in.name == "lang" || in.name == "id")
            return false;
        std::vector<std::string> inner = *scope;
        if (!ReadBody(n->children, &in.body, &inner, true)) return false;
    } else if (what == "if") {
        if (!OnlyAttrs(n, {"test"})) return false;
        const std::string test = AttrText(n, "test");
        const size_t eq = test.find('=');
        if (eq == std::string::npos) return false;
        const std::string_view left = std::string_view(test).substr(0, eq);
        const std::string_view right = std::string_view(test).substr(eq + 1);
        if (left == "text()" && right.size() >= 2 && right.front() == '\'' && right.back() == '\'' &&
            right.substr(1, right.size() - 2).find('\'') == std::string_view::npos) {
            in.kind = Instr::IfTextEquals;
            in.text = std::string(right.substr(1, right.size() - 2));
        } else {
            in.kind = Instr::IfVarEquals;
            if (!ParseExpr(left, &in.expr) || in.expr.kind != Expr::Var || in.expr.plus ||
                !VarKnown(in.expr, *scope) || !ReadWhole(right, &in.number))
                return false;
        }
        std::vector<std::string> inner = *scope;
        if (!ReadBody(n->children, &in.body, &inner, inAttribute)) return false;
    } else if (what == "copy-of") {
        // The node's children as they are.
        if (inAttribute || !OnlyAttrs(n, {"select"}) || n->children != nullptr || AttrText(n, "select") != "node()")
            return false;
        in.kind = Instr::CopyOf;
    } else if (what == "variable") {
        if (inAttribute || !OnlyAttrs(n, {"name", "select"}) || n->children != nullptr) return false;
        in.kind = Instr::Variable;
        in.name = AttrText(n, "name");
        if (!ParseExpr(AttrText(n, "select"), &in.expr) || !VarKnown(in.expr, *scope)) return false;
        for (const std::string& s : *scope)
            if (s == in.name) return false;  // no shadowing
        scope->push_back(in.name);
    } else {
        return false;
    }
    body->push_back(std::move(in));
    return true;
}

bool ReadBody(const xmlNode* first, std::vector<Instr>* body, std::vector<std::string>* scope, bool inAttribute) {
    for (const xmlNode* n = first; n != nullptr; n = n->next)
        if (!ReadInstr(n, body, scope, inAttribute)) return false;
    return true;
}

}  // namespace

class DirectDetails {
public:
    std::map<std::string, Template, std::less<>> byMatch;
    std::map<std::string, Template, std::less<>> byName;

    // The rule that matches an element of the name, or null.
    const Template* Match(std::string_view name) const {
        auto it = byMatch.find(name);
        return it != byMatch.end() ? &it->second : nullptr;
    }
};

namespace {

bool HasAttributeInstr(const std::vector<Instr>& body) {
    for (const Instr& in : body)
        if (in.kind == Instr::Attribute || HasAttributeInstr(in.body)) return true;
    return false;
}

// The start tags of body's literal elements as stretches (see Instr). An
// attribute whose value may come out empty and that the XHTML writer then
// writes by its name keeps the element on the general way.
void MakePlainTags(std::vector<Instr>* body) {
    for (Instr& in : *body) {
        MakePlainTags(&in.body);
        if (in.kind != Instr::Element) continue;
        bool plain = true;
        std::vector<Instr::TagPiece> tag(1);
        tag.back().text = in.open;
        for (size_t k = 0; k < in.attrs.size() && plain; ++k) {
            const auto& [name, avt] = in.attrs[k];
            tag.back().text += in.attrHeads[k];
            bool literal = true;
            std::string value;
            for (const Avt::Part& p : avt.parts) {
                if (!p.isExpr) {
                    tag.back().text += p.text;
                    value += p.text;
                    continue;
                }
                literal = false;
                Instr::TagPiece expr;
                expr.isExpr = true;
                expr.expr = p.expr;
                tag.push_back(std::move(expr));
                tag.emplace_back();
            }
            if (!literal && IsBooleanAttr(name)) plain = false;
            if (literal && value.empty() && IsBooleanAttr(name)) tag.back().text += name;
            tag.back().text += '"';
        }
        if (!plain) continue;
        if (tag.back().text.empty()) tag.pop_back();
        in.tag = std::move(tag);
        in.plainTag = true;
    }
}

}  // namespace

void DirectDetailsFree::operator()(DirectDetails* d) const { delete d; }

DirectDetailsPtr ReadDirectDetails(xmlDoc* sheet) {
    const xmlNode* root = xmlDocGetRootElement(sheet);
    if (root == nullptr || !IsXslNode(root) || S(root->name) != "stylesheet" || AttrText(root, "version") != "1.0" ||
        !OnlyAttrs(root, {"version"}))
        return nullptr;
    for (const xmlNs* ns = root->nsDef; ns != nullptr; ns = ns->next)
        if (S(ns->href) != kXsltNamespace) return nullptr;
    DirectDetailsPtr program(new DirectDetails);
    bool firstDetailParam = false;
    for (const xmlNode* t = root->children; t != nullptr; t = t->next) {
        if (t->type == XML_TEXT_NODE && IsBlank(S(t->content))) continue;
        if (t->type == XML_COMMENT_NODE) continue;
        if (!IsXslNode(t)) return nullptr;
        if (S(t->name) == "param") {
            // The first detail's number: the program takes the detail's own.
            if (firstDetailParam || AttrText(t, "name") != kFirstDetailParam || AttrText(t, "select") != "0")
                return nullptr;
            firstDetailParam = true;
            continue;
        }
        if (S(t->name) != "template" || !OnlyAttrs(t, {"match", "name"})) return nullptr;
        const bool matched = xmlHasNsProp(t, X("match"), nullptr) != nullptr;
        const bool named = xmlHasNsProp(t, X("name"), nullptr) != nullptr;
        if (matched == named) return nullptr;
        std::string key = AttrText(t, matched ? "match" : "name");
        std::string_view rest = key;
        std::string checked;
        if (!ReadName(&rest, &checked) || !rest.empty()) return nullptr;
        auto& table = matched ? program->byMatch : program->byName;
        auto twice = table.find(key);
        if (twice != table.end()) {
            // Which of two rules for one name applies is libxslt's choice:
            // a detail that needs it goes through libxslt.
            twice->second.readable = false;
            twice->second.params.clear();
            twice->second.body.clear();
            continue;
        }
        Template& templ = table[key];
        // Parameters first, without defaults; then the body.
        const xmlNode* c = t->children;
        std::vector<std::string> scope;
        for (; c != nullptr; c = c->next) {
            if (c->type == XML_TEXT_NODE && IsBlank(S(c->content))) continue;
            if (!IsXslNode(c) || S(c->name) != "param") break;
            if (!OnlyAttrs(c, {"name"}) || c->children != nullptr) {
                templ.readable = false;
                break;
            }
            templ.params.push_back(AttrText(c, "name"));
            scope.push_back(templ.params.back());
        }
        if (templ.readable) templ.readable = ReadBody(c, &templ.body, &scope, false);
        if (!templ.readable) templ.body.clear();
    }
    if (!firstDetailParam) return nullptr;
    // Without xsl:attribute no start tag is changed once written.
    bool attributes = false;
    for (auto* table : {&program->byMatch, &program->byName})
        for (const auto& [key, templ] : *table) attributes = attributes || HasAttributeInstr(templ.body);
    if (!attributes) {
        for (auto* table : {&program->byMatch, &program->byName})
            for (auto& [key, templ] : *table) MakePlainTags(&templ.body);
    }
    return program;
}


namespace {

// A variable's value: a number or a string.
struct Value {
    bool isNumber = false;
    double number = 0;
    std::string text;
};

// A number as XPath writes it; only whole numbers are written here.
bool NumberText(double v, std::string* out) {
    if (!(v > -1e15 && v < 1e15)) return false;  // NaN too
    const long long whole = static_cast<long long>(v);
    if (double(whole) != v) return false;
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, whole);
    out->append(buffer, r.ptr);
    return true;
}

// The number XPath reads from a text: blanks, an optional minus, digits;
// only whole numbers are read here.
bool TextNumber(std::string_view s, double* v) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return false;
    const size_t b = s.find_last_not_of(" \t\r\n");
    s = s.substr(a, b - a + 1);
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    long long n = 0;
    if (!ReadWhole(s, &n)) return false;
    *v = negative ? -double(n) : double(n);
    return true;
}

// A whole number as NumberText writes it: an optional minus, digits
// without a leading zero (or "0"), fewer than 16.
bool IsWrittenNumber(std::string_view s) {
    const size_t from = !s.empty() && s[0] == '-' ? 1 : 0;
    const size_t digits = s.size() - from;
    if (digits == 0 || digits > 15 || (s[from] == '0' && (digits > 1 || from == 1))) return false;
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}



// The string value of a data node: its text, or the text of every text
// below it (comments aside).
void StringValue(const PageDataNode* n, std::string* out) {
    if (n->kind == PageDataNode::Text) {
        out->append(n->text);
        return;
    }
    if (n->kind != PageDataNode::Element) return;
    for (const PageDataNode* c = n->firstChild; c != nullptr; c = c->next) StringValue(c, out);
}

// Variables in scope and parameters being passed: one stack of slots kept
// from one detail to the next (the values keep their room); a frame is a
// stretch of it.
struct Slot {
    std::string_view name;
    Value value;
};

struct Slots {
    std::vector<Slot> slots;
    size_t size = 0;

    Value& Push(std::string_view name) {
        if (size == slots.size()) slots.emplace_back();
        Slot& s = slots[size++];
        s.name = name;
        s.value.isNumber = false;
        s.value.number = 0;
        s.value.text.clear();
        return s.value;
    }
};

// An element of the result whose start tag is being written: its
// attributes stand at the end of the output until its first child (their
// names, and where each value stands, kept to replace one).
struct Open {
    std::string_view name;
    struct Attr {
        std::string_view name;
        size_t at = 0, size = 0;  // the escaped value in the output
    };
    std::vector<Attr> attrs;
    size_t count = 0;
    bool started = false;
};

// What the program keeps from one detail to the next.
struct RunnerRoom {
    std::vector<Open> open;
    Slots vars, passed;
    std::string value, attribute;
    bool numberKept = false;
    double keptNumber = 0;
    std::string numberText;
};

class Runner {
public:
    Runner(const DirectDetails& program, long long index, std::string* out, RunnerRoom* room)
        : program_(program), index_(index), out_(out), room_(*room) {
        room_.vars.size = room_.passed.size = 0;
    }

    bool Detail(const PageDataNode* detail) { return ApplyTo(detail, 0, 0, true); }

private:
    Open& Top() { return room_.open[depth_ - 1]; }

    // The value of a variable of the frame from base on.
    const Value* Var(std::string_view name, size_t base) const {
        const Value* found = nullptr;
        for (size_t i = base; i < room_.vars.size; ++i)
            if (room_.vars.slots[i].name == name) found = &room_.vars.slots[i].value;
        return found;
    }

    bool Eval(const Expr& e, const PageDataNode* node, size_t frame, bool atDetail, Value* v) {
        switch (e.kind) {
            case Expr::Number:
                v->isNumber = true;
                v->number = double(e.add);
                return true;
            case Expr::PageRow:
                if (!atDetail) return false;
                v->isNumber = true;
                v->number = double(index_) * double(e.factor);
                return true;
            case Expr::Var: {
                const Value* found = Var(e.name, frame);
                if (found == nullptr) return false;
                if (!e.plus) {
                    v->isNumber = found->isNumber;
                    v->number = found->number;
                    v->text = found->text;
                    return true;
                }
                double n = found->number;
                if (!found->isNumber && !TextNumber(found->text, &n)) return false;
                v->isNumber = true;
                v->number = n + double(e.add);
                return true;
            }
            case Expr::Attr:
            case Expr::ParentAttr: {
                const PageDataNode* at = e.kind == Expr::Attr ? node : node->parent;
                std::string_view text;
                if (at == nullptr || !at->Attribute(e.name, &text)) return false;
                if (!e.plus) {
                    v->isNumber = false;
                    v->text.assign(text);
                    return true;
                }
                double n = 0;
                if (!TextNumber(text, &n)) return false;
                v->isNumber = true;
                v->number = n + double(e.add);
                return true;
            }
            case Expr::Text:
                v->isNumber = false;
                v->text.clear();
                for (const PageDataNode* c = node->firstChild; c != nullptr; c = c->next) {
                    if (c->kind != PageDataNode::Text) continue;
                    v->text.assign(c->text);
                    break;
                }
                return true;
            case Expr::FirstChild:
                v->isNumber = false;
                v->text.clear();
                // A comment's value is not read here.
                if (node->firstChild != nullptr && node->firstChild->kind == PageDataNode::Comment) return false;
                if (node->firstChild != nullptr) StringValue(node->firstChild, &v->text);
                return true;
            case Expr::Self:
                v->isNumber = false;
                v->text.clear();
                StringValue(node, &v->text);
                return true;
        }
        return false;
    }

    // NumberText, with the text of the last number written kept (a
    // detail's page row is written by each of its cells).
    bool WriteNumber(double v, std::string* to) {
        if (!room_.numberKept || v != room_.keptNumber) {
            room_.numberText.clear();
            room_.numberKept = NumberText(v, &room_.numberText);
            if (!room_.numberKept) return false;
            room_.keptNumber = v;
        }
        to->append(room_.numberText);
        return true;
    }

    static void Put(std::string_view text, bool escape, std::string* to) {
        if (escape)
            Escape(text, true, to);
        else
            to->append(text);
    }

    // The value of e appended to *to escaped (attribute) or as it is.
    bool AppendEval(const Expr& e, const PageDataNode* node, size_t frame, bool atDetail, bool escape,
                    std::string* to) {
        if (e.kind == Expr::Attr && !e.plus) {
            // Read in place.
            std::string_view text;
            if (!node->Attribute(e.name, &text)) return false;
            Put(text, escape, to);
            return true;
        }
        if ((e.kind == Expr::Attr || e.kind == Expr::ParentAttr) && e.plus && e.add == 0) {
            // A whole number written as XPath writes it stays as it is.
            const PageDataNode* at = e.kind == Expr::Attr ? node : node->parent;
            std::string_view text;
            if (at == nullptr || !at->Attribute(e.name, &text)) return false;
            if (IsWrittenNumber(text)) {
                to->append(text);
                return true;
            }
        }
        if (e.kind == Expr::Var && !e.plus) {
            const Value* found = Var(e.name, frame);
            if (found == nullptr) return false;
            if (found->isNumber) return WriteNumber(found->number, to);
            Put(found->text, escape, to);
            return true;
        }
        Value v;
        if (!Eval(e, node, frame, atDetail, &v)) return false;
        if (v.isNumber) return NumberText(v.number, to);
        Put(v.text, escape, to);
        return true;
    }

    // The element being filled gets its first child.
    void Start() {
        if (depth_ == 0 || Top().started) return;
        out_->push_back('>');
        Top().started = true;
    }

    void Text(std::string_view raw, std::string_view escaped) {
        if (raw.empty()) return;
        if (attribute_ != nullptr) {
            attribute_->append(raw);
            return;
        }
        Start();
        out_->append(escaped);
    }

    void DataText(std::string_view text) {
        if (text.empty()) return;
        if (attribute_ != nullptr) {
            attribute_->append(text);
            return;
        }
        Start();
        Escape(text, false, out_);
    }

    bool Run(const std::vector<Instr>& body, const PageDataNode* node, size_t frame, bool atDetail) {
        for (const Instr& in : body) {
            switch (in.kind) {
                case Instr::Text:
                    Text(in.text, in.escaped);
                    break;
                case Instr::ValueOf: {
                    if (attribute_ != nullptr) {
                        if (!AppendEval(in.expr, node, frame, atDetail, false, attribute_)) return false;
                        break;
                    }
                    if (in.expr.kind == Expr::Text) {
                        // The first text child, escaped where it stands.
                        for (const PageDataNode* c = node->firstChild; c != nullptr; c = c->next) {
                            if (c->kind != PageDataNode::Text) continue;
                            DataText(c->text);
                            break;
                        }
                        break;
                    }
                    std::string& text = room_.value;
                    text.clear();
                    if (!AppendEval(in.expr, node, frame, atDetail, false, &text)) return false;
                    DataText(text);
                    break;
                }
                case Instr::Element: {
                    if (attribute_ != nullptr || in.failsById) return false;
                    Start();
                    if (depth_ == room_.open.size()) room_.open.emplace_back();
                    Open& o = room_.open[depth_++];
                    o.name = in.name;
                    o.count = 0;
                    o.started = false;
                    if (in.plainTag) {
                        // Nothing changes the start tag once written.
                        for (const Instr::TagPiece& piece : in.tag) {
                            if (!piece.isExpr)
                                out_->append(piece.text);
                            else if (!AppendEval(piece.expr, node, frame, atDetail, true, out_))
                                return false;
                        }
                        if (!Run(in.body, node, frame, atDetail)) return false;
                        out_->append(Top().started ? in.close : in.emptyClose);
                        --depth_;
                        break;
                    }
                    out_->append(in.open);
                    for (size_t k = 0; k < in.attrs.size(); ++k) {
                        const auto& [name, avt] = in.attrs[k];
                        out_->append(in.attrHeads[k]);
                        const size_t at = out_->size();
                        for (const Avt::Part& p : avt.parts) {
                            if (!p.isExpr) {
                                out_->append(p.text);
                            } else if (!AppendEval(p.expr, node, frame, atDetail, true, out_)) {
                                return false;
                            }
                        }
                        if (out_->size() == at && IsBooleanAttr(name)) out_->append(name);
                        AddAttr(o, name, at, out_->size() - at);
                        out_->push_back('"');
                    }
                    if (!Run(in.body, node, frame, atDetail)) return false;
                    out_->append(Top().started ? in.close : in.emptyClose);
                    --depth_;
                    break;
                }
                case Instr::Attribute: {
                    // Only on an element that has no children yet.
                    if (attribute_ != nullptr || depth_ == 0 || Top().started) return false;
                    std::string& value = room_.attribute;
                    value.clear();
                    attribute_ = &value;
                    const bool ran = Run(in.body, node, frame, atDetail);
                    attribute_ = nullptr;
                    if (!ran) return false;
                    SetAttr(Top(), in.name, value);
                    break;
                }
                case Instr::IfVarEquals: {
                    Value v;
                    if (!Eval(in.expr, node, frame, atDetail, &v)) return false;
                    double n = v.number;
                    // A blank text is NaN (never equal); other texts are
                    // read as whole numbers only.
                    const bool number = v.isNumber || TextNumber(v.text, &n);
                    if (!number && !IsBlank(v.text)) return false;
                    if (number && n == double(in.number) && !Run(in.body, node, frame, atDetail)) return false;
                    break;
                }
                case Instr::IfTextEquals: {
                    bool equal = false;
                    for (const PageDataNode* c = node->firstChild; c != nullptr; c = c->next)
                        if (c->kind == PageDataNode::Text && c->text == in.text) equal = true;
                    if (equal && !Run(in.body, node, frame, atDetail)) return false;
                    break;
                }
                case Instr::Variable: {
                    Value v;
                    if (!Eval(in.expr, node, frame, atDetail, &v)) return false;
                    Value& slot = room_.vars.Push(in.name);
                    slot = std::move(v);
                    break;
                }
                case Instr::ApplyTemplates: {
                    const size_t passed = room_.passed.size;
                    if (!Pass(in, node, frame, atDetail)) return false;
                    size_t place = 0;
                    for (const PageDataNode* c = node->firstChild; c != nullptr; c = c->next) {
                        if (c->kind == PageDataNode::Text) {
                            DataText(c->text);
                        } else if (c->kind == PageDataNode::Element) {
                            // The rule the child in this place took last.
                            if (place == in.took.size()) in.took.emplace_back();
                            Instr::Took& took = in.took[place++];
                            if (took.name != c->name) {
                                took.name.assign(c->name);
                                took.rule = program_.Match(c->name);
                            }
                            if (!ApplyRule(took.rule, c, passed, room_.passed.size, false)) return false;
                        }
                    }
                    room_.passed.size = passed;
                    break;
                }
                case Instr::CopyOf: {
                    if (attribute_ != nullptr) return false;
                    for (const PageDataNode* c = node->firstChild; c != nullptr; c = c->next)
                        if (!Copy(c)) return false;
                    break;
                }
                case Instr::CallTemplate: {
                    auto it = program_.byName.find(in.name);
                    if (it == program_.byName.end() || !it->second.readable) return false;
                    const size_t passed = room_.passed.size;
                    if (!Pass(in, node, frame, atDetail)) return false;
                    if (!Call(it->second, node, passed, room_.passed.size, atDetail)) return false;
                    room_.passed.size = passed;
                    break;
                }
            }
        }
        return true;
    }

    // A data node copied into the result as the XHTML writer writes it;
    // false for an element it writes otherwise (the document's parts, raw
    // text, a language or a name it pairs with another attribute).
    bool Copy(const PageDataNode* n) {
        if (n->kind == PageDataNode::Text) {
            DataText(n->text);
            return true;
        }
        Start();
        if (n->kind == PageDataNode::Comment) {
            out_->append("<!--");
            out_->append(n->text);
            out_->append("-->");
            return true;
        }
        std::string_view ignored;
        if (!IsPlainResultElement(n->name) || n->Attribute("lang", &ignored) ||
            (NamesById(n->name) && n->Attribute("name", &ignored) && !n->Attribute("id", &ignored)))
            return false;
        out_->push_back('<');
        out_->append(n->name);
        for (uint32_t i = 0; i < n->attrCount; ++i) {
            const PageDataAttr& a = n->attrs[i];
            out_->push_back(' ');
            out_->append(a.name);
            out_->append("=\"");
            if (a.value.empty() && IsBooleanAttr(a.name))
                out_->append(a.name);
            else
                Escape(a.value, true, out_);
            out_->push_back('"');
        }
        if (n->firstChild == nullptr) {
            if (IsVoid(n->name)) {
                out_->append(" />");
            } else {
                out_->append("></");
                out_->append(n->name);
                out_->push_back('>');
            }
            return true;
        }
        out_->push_back('>');
        // The children go inside this element, not the one being filled.
        const size_t depth = depth_;
        depth_ = 0;
        bool ok = true;
        for (const PageDataNode* c = n->firstChild; c != nullptr && ok; c = c->next) ok = Copy(c);
        depth_ = depth;
        if (!ok) return false;
        out_->append("</");
        out_->append(n->name);
        out_->push_back('>');
        return true;
    }

    static void AddAttr(Open& o, std::string_view name, size_t at, size_t size) {
        if (o.count == o.attrs.size()) o.attrs.emplace_back();
        Open::Attr& a = o.attrs[o.count++];
        a.name = name;
        a.at = at;
        a.size = size;
    }

    // An attribute set on the open element (its start tag ends the output):
    // the value replaced where it has one, else added.
    void SetAttr(Open& o, std::string_view name, std::string_view raw) {
        std::string& escaped = room_.value;
        escaped.clear();
        Escape(raw, true, &escaped);
        if (escaped.empty() && IsBooleanAttr(name)) escaped = name;
        for (size_t i = 0; i < o.count; ++i) {
            Open::Attr& a = o.attrs[i];
            if (a.name != name) continue;
            out_->replace(a.at, a.size, escaped);
            const size_t moved = escaped.size() - a.size;  // wraps for a shorter value, as it should
            for (size_t k = i + 1; k < o.count; ++k) o.attrs[k].at += moved;
            a.size = escaped.size();
            return;
        }
        out_->push_back(' ');
        out_->append(name);
        out_->append("=\"");
        AddAttr(o, name, out_->size(), escaped.size());
        out_->append(escaped);
        out_->push_back('"');
    }

    // The with-params of in, evaluated in the caller's frame, pushed as
    // the passed parameters.
    bool Pass(const Instr& in, const PageDataNode* node, size_t frame, bool atDetail) {
        for (const auto& [name, e] : in.params) {
            Value v;
            if (!Eval(e, node, frame, atDetail, &v)) return false;
            room_.passed.Push(name) = std::move(v);
        }
        return true;
    }

    // A template with the parameters passed in [from, to) of the passed
    // stack; its variables live above the caller's.
    bool Call(const Template& t, const PageDataNode* node, size_t from, size_t to, bool atDetail) {
        const size_t frame = room_.vars.size;
        for (const std::string& p : t.params) {
            const Value* given = nullptr;  // a parameter not passed is the empty string
            for (size_t i = from; i < to; ++i)
                if (room_.passed.slots[i].name == p) given = &room_.passed.slots[i].value;
            Value& slot = room_.vars.Push(p);
            if (given != nullptr) {
                slot.isNumber = given->isNumber;
                slot.number = given->number;
                slot.text = given->text;
            }
        }
        const bool ok = Run(t.body, node, frame, atDetail);
        room_.vars.size = frame;
        return ok;
    }

    // The template rule for an element (built in: its children, without
    // parameters).
    bool ApplyTo(const PageDataNode* element, size_t from, size_t to, bool atDetail) {
        return ApplyRule(program_.Match(element->name), element, from, to, atDetail);
    }

    // The element through its rule (null: the built-in one).
    bool ApplyRule(const Template* rule, const PageDataNode* element, size_t from, size_t to, bool atDetail) {
        if (rule != nullptr) {
            if (!rule->readable) return false;
            return Call(*rule, element, from, to, atDetail);
        }
        for (const PageDataNode* c = element->firstChild; c != nullptr; c = c->next) {
            if (c->kind == PageDataNode::Text) {
                DataText(c->text);
            } else if (c->kind == PageDataNode::Element) {
                if (!ApplyTo(c, 0, 0, false)) return false;
            }
        }
        return true;
    }

    const DirectDetails& program_;
    long long index_;
    std::string* out_;
    RunnerRoom& room_;
    size_t depth_ = 0;
    std::string* attribute_ = nullptr;
};

}  // namespace

bool ApplyDirectDetail(const DirectDetails& program, const PageDataNode* detail, long long index, std::string* out) {
    const size_t before = out->size();
    static thread_local RunnerRoom room;
    Runner runner(program, index, out, &room);
    if (runner.Detail(detail)) return true;
    out->resize(before);
    return false;
}
