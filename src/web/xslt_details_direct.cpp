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

// An attribute value template: literal pieces and expressions.
struct Avt {
    struct Part {
        std::string text;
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
        if (!literal.empty()) avt->parts.push_back({std::move(literal), false, {}});
        literal.clear();
        avt->parts.push_back(std::move(part));
        i = end;
    }
    if (!literal.empty()) avt->parts.push_back({std::move(literal), false, {}});
    return true;
}

// ---- instructions ------------------------------------------------------------------

struct Instr {
    enum Kind { Element, Text, ValueOf, ApplyTemplates, CallTemplate, Attribute, IfVarEquals, IfTextEquals, Variable };
    Kind kind = Text;
    std::string name;  // element, attribute, variable or called template
    std::string text;  // literal text; the compared text
    std::vector<std::pair<std::string, Avt>> attrs;
    std::vector<std::pair<std::string, Expr>> params;  // with-param
    Expr expr;                                        // value-of, variable, compared variable
    long long number = 0;                             // the compared number
    std::vector<Instr> body;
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
};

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
    return program;
}

namespace {

// A variable's value: a number or a string.
struct Value {
    bool isNumber = false;
    double number = 0;
    std::string text;
};

using Frame = std::vector<std::pair<std::string_view, Value>>;

// A number as XPath writes it; only whole numbers are written here.
bool NumberText(double v, std::string* out) {
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) >= 1e15) return false;
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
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

// Elements the XHTML writer closes as "<name />" when they are empty.
bool IsVoid(std::string_view n) {
    for (std::string_view v : {"area", "br", "base", "basefont", "col", "frame", "hr", "img", "input", "isindex",
                               "link", "meta", "param"})
        if (n == v) return true;
    return false;
}

// The text of an attribute of a data node without a namespace; false when
// it has none.
bool AttrValue(const xmlNode* n, std::string_view name, std::string* out) {
    if (n == nullptr || n->type != XML_ELEMENT_NODE) return false;
    for (const xmlAttr* a = n->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr || S(a->name) != name) continue;
        const xmlNode* c = a->children;
        if (c != nullptr && c->type == XML_TEXT_NODE && c->next == nullptr) {
            out->assign(S(c->content));
            return true;
        }
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
        out->assign(S(v));
        xmlFree(v);
        return true;
    }
    return false;
}

// The string value of a data node: its text, or the text of every text
// below it. False for nodes the program does not read.
bool StringValue(const xmlNode* n, std::string* out) {
    if (n->type == XML_TEXT_NODE) {
        out->append(S(n->content));
        return true;
    }
    if (n->type != XML_ELEMENT_NODE) return false;
    for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
        if (c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE) continue;
        if (!StringValue(c, out)) return false;
    }
    return true;
}

// An element of the result being written: its attributes (the first
// count of attrs; the others are room kept from earlier elements) until its
// start tag is written.
struct Open {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string>> attrs;
    size_t count = 0;
    bool started = false;
};

// The open elements, kept from one detail to the next with their room.
struct OpenStack {
    std::vector<Open> open;
    size_t depth = 0;
};

class Runner {
public:
    Runner(const DirectDetails& program, long long index, std::string* out, OpenStack* stack)
        : program_(program), index_(index), out_(out), stack_(*stack) {
        stack_.depth = 0;
    }

    bool Detail(const xmlNode* detail) { return ApplyTo(detail, {}, true); }

private:
    Open& Top() { return stack_.open[stack_.depth - 1]; }

    // Room for one more attribute of o.
    static std::pair<std::string_view, std::string>& AddAttr(Open& o, std::string_view name) {
        if (o.count == o.attrs.size()) o.attrs.emplace_back();
        auto& slot = o.attrs[o.count++];
        slot.first = name;
        slot.second.clear();
        return slot;
    }

    bool Eval(const Expr& e, const xmlNode* node, const Frame& frame, bool atDetail, Value* v) {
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
                const Value* found = nullptr;
                for (const auto& [name, value] : frame)
                    if (name == e.name) found = &value;
                if (found == nullptr) return false;
                if (!e.plus) {
                    *v = *found;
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
                const xmlNode* at = e.kind == Expr::Attr ? node : node->parent;
                std::string text;
                if (!AttrValue(at, e.name, &text)) return false;
                if (!e.plus) {
                    v->isNumber = false;
                    v->text = std::move(text);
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
                for (const xmlNode* c = node->children; c != nullptr; c = c->next)
                    if (c->type == XML_TEXT_NODE) return StringValue(c, &v->text);
                return true;
            case Expr::FirstChild:
                v->isNumber = false;
                v->text.clear();
                return node->children == nullptr || StringValue(node->children, &v->text);
            case Expr::Self:
                v->isNumber = false;
                v->text.clear();
                return StringValue(node, &v->text);
        }
        return false;
    }

    bool AppendValue(const Value& v, std::string* to) {
        if (v.isNumber) return NumberText(v.number, to);
        to->append(v.text);
        return true;
    }

    // The element being filled is written up to its children.
    void Start() {
        if (stack_.depth == 0 || Top().started) return;
        Open& o = Top();
        WriteStartTag(o);
        out_->push_back('>');
        o.started = true;
    }

    void WriteStartTag(const Open& o) {
        out_->push_back('<');
        out_->append(o.name);
        for (size_t i = 0; i < o.count; ++i) {
            const auto& [name, value] = o.attrs[i];
            out_->push_back(' ');
            out_->append(name);
            out_->append("=\"");
            Escape(value, true, out_);
            out_->push_back('"');
        }
    }

    void Text(std::string_view text) {
        if (text.empty()) return;
        if (attribute_ != nullptr) {
            attribute_->append(text);
            return;
        }
        Start();
        Escape(text, false, out_);
    }

    bool Run(const std::vector<Instr>& body, const xmlNode* node, Frame& frame, bool atDetail) {
        for (const Instr& in : body) {
            switch (in.kind) {
                case Instr::Text:
                    Text(in.text);
                    break;
                case Instr::ValueOf: {
                    Value v;
                    std::string text;
                    if (!Eval(in.expr, node, frame, atDetail, &v) || !AppendValue(v, &text)) return false;
                    Text(text);
                    break;
                }
                case Instr::Element: {
                    if (attribute_ != nullptr) return false;
                    Start();
                    if (stack_.depth == stack_.open.size()) stack_.open.emplace_back();
                    Open& o = stack_.open[stack_.depth++];
                    o.name = in.name;
                    o.count = 0;
                    o.started = false;
                    for (const auto& [name, avt] : in.attrs) {
                        std::string& value = AddAttr(o, name).second;
                        for (const Avt::Part& p : avt.parts) {
                            if (!p.isExpr) {
                                value += p.text;
                                continue;
                            }
                            Value v;
                            if (!Eval(p.expr, node, frame, atDetail, &v) || !AppendValue(v, &value)) return false;
                        }
                    }
                    // The XHTML writer names such an element by id too.
                    if (in.attrs.size() > 0 && !HasAttr(o, "id") && HasAttr(o, "name") && NamesById(in.name))
                        return false;
                    if (!Run(in.body, node, frame, atDetail)) return false;
                    Open& done = Top();
                    if (!done.started) {
                        WriteStartTag(done);
                        if (IsVoid(done.name)) {
                            out_->append(" />");
                        } else {
                            out_->append("></");
                            out_->append(done.name);
                            out_->push_back('>');
                        }
                    } else {
                        out_->append("</");
                        out_->append(done.name);
                        out_->push_back('>');
                    }
                    --stack_.depth;
                    break;
                }
                case Instr::Attribute: {
                    // Only on an element that has no children yet.
                    if (attribute_ != nullptr || stack_.depth == 0 || Top().started) return false;
                    std::string value;
                    attribute_ = &value;
                    const bool ran = Run(in.body, node, frame, atDetail);
                    attribute_ = nullptr;
                    if (!ran) return false;
                    Open& o = Top();
                    bool set = false;
                    for (size_t i = 0; i < o.count; ++i) {
                        if (o.attrs[i].first != in.name) continue;
                        o.attrs[i].second = value;
                        set = true;
                    }
                    if (!set) AddAttr(o, in.name).second = std::move(value);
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
                    for (const xmlNode* c = node->children; c != nullptr; c = c->next)
                        if (c->type == XML_TEXT_NODE && S(c->content) == in.text) equal = true;
                    if (equal && !Run(in.body, node, frame, atDetail)) return false;
                    break;
                }
                case Instr::Variable: {
                    Value v;
                    if (!Eval(in.expr, node, frame, atDetail, &v)) return false;
                    frame.emplace_back(in.name, std::move(v));
                    break;
                }
                case Instr::ApplyTemplates: {
                    Frame passed;
                    if (!Pass(in, node, frame, atDetail, &passed)) return false;
                    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
                        if (c->type == XML_TEXT_NODE) {
                            Text(S(c->content));
                        } else if (c->type == XML_ELEMENT_NODE) {
                            if (!ApplyTo(c, passed, false)) return false;
                        } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
                            return false;
                        }
                    }
                    break;
                }
                case Instr::CallTemplate: {
                    auto it = program_.byName.find(in.name);
                    if (it == program_.byName.end() || !it->second.readable) return false;
                    Frame passed;
                    if (!Pass(in, node, frame, atDetail, &passed)) return false;
                    if (!Call(it->second, node, passed, atDetail)) return false;
                    break;
                }
            }
        }
        return true;
    }

    static bool HasAttr(const Open& o, std::string_view name) {
        for (size_t i = 0; i < o.count; ++i)
            if (o.attrs[i].first == name) return true;
        return false;
    }

    static bool NamesById(std::string_view n) {
        for (std::string_view v : {"a", "p", "div", "img", "map", "applet", "form", "frame", "iframe"})
            if (n == v) return true;
        return false;
    }

    bool Pass(const Instr& in, const xmlNode* node, const Frame& frame, bool atDetail, Frame* passed) {
        for (const auto& [name, e] : in.params) {
            Value v;
            if (!Eval(e, node, frame, atDetail, &v)) return false;
            passed->emplace_back(name, std::move(v));
        }
        return true;
    }

    bool Call(const Template& t, const xmlNode* node, const Frame& passed, bool atDetail) {
        Frame frame;
        for (const std::string& p : t.params) {
            Value v;  // a parameter not passed is the empty string
            for (const auto& [name, value] : passed)
                if (name == p) v = value;
            frame.emplace_back(p, std::move(v));
        }
        return Run(t.body, node, frame, atDetail);
    }

    // The template rule for an element (built in: its children, without
    // parameters).
    bool ApplyTo(const xmlNode* element, const Frame& passed, bool atDetail) {
        if (element->ns != nullptr) return false;
        auto it = program_.byMatch.find(S(element->name));
        if (it != program_.byMatch.end()) {
            if (!it->second.readable) return false;
            return Call(it->second, element, passed, atDetail);
        }
        for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
            if (c->type == XML_TEXT_NODE) {
                Text(S(c->content));
            } else if (c->type == XML_ELEMENT_NODE) {
                if (!ApplyTo(c, {}, false)) return false;
            } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
                return false;
            }
        }
        return true;
    }

    const DirectDetails& program_;
    long long index_;
    std::string* out_;
    OpenStack& stack_;
    std::string* attribute_ = nullptr;
};

}  // namespace

bool ApplyDirectDetail(const DirectDetails& program, const xmlNode* detail, long long index, std::string* out) {
    const size_t before = out->size();
    static thread_local OpenStack stack;
    Runner runner(program, index, out, &stack);
    if (runner.Detail(detail)) return true;
    out->resize(before);
    return false;
}
