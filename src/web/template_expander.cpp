// Expansion of the client script template: sections, conditions and
// variables.
#include "web/template_expander.h"

#include "web/client_library.h"
#include "web/template_args.h"

namespace {

using View = std::u16string_view;

// Condition names are capitals and digits only; a lower-case letter ends the name. Section names
// also allow lower case and the underscore.
bool NameChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
bool SectionNameChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Position after the end of the line holding pos (after its line feed).
size_t AfterLine(View text, size_t pos) {
    // A last line without a line feed gives the end of the text, where the callers' searches stop.
    size_t lf = text.find(u'\n', pos);
    return lf == View::npos ? text.size() : lf + 1;
}

// The "#es" that ends a section body starting at pos. "$$" and "$#" are
// escapes, so "$#es" is text of the body.
size_t SectionEnd(View text, size_t pos) {
    for (size_t i = pos; i < text.size(); ++i) {
        // Together with the loop's own step this skips two characters. In "$$#es" the pair "$$" is
        // skipped and "#es" ends the section.
        if (text[i] == u'$')
            ++i;
        else if (text.substr(i, 3) == u"#es")
            return i;
    }
    return View::npos;
}

bool Condition(SH_TEMPLATE_ARGS* args, View name) {
    if (args == nullptr) return false;
    // IsConditionTrue takes a zero-terminated string, which a view into the template is not.
    std::u16string n(name);
    return args->IsConditionTrue(n.c_str()) != 0;
}

// The section starting at pos ("#s "): its name and body.
bool ReadSection(View text, size_t pos, View* name, View* body, size_t* next) {
    size_t p = pos + 3;
    size_t start = p;
    while (p < text.size() && SectionNameChar(text[p])) ++p;
    *name = text.substr(start, p - start);
    size_t end = SectionEnd(text, p);
    // Without an end, body and next stay unset, so the callers must stop here and not read on.
    if (end == View::npos) return false;
    // A body that starts on the next line leaves the rest of this one.
    size_t rest = p;
    while (rest < text.size() && (text[rest] == u' ' || text[rest] == u'\t' || text[rest] == u'\r')) ++rest;
    // For "#s foo" followed by a line "abc#es" the body is "abc"; for "#s foo abc#es" it is "abc"
    // too, with just the one blank after the name dropped.
    if (rest < text.size() && text[rest] == u'\n' && rest < end)
        p = rest + 1;
    else if (p < text.size() && text[p] == u' ')
        ++p;
    *body = text.substr(p, end - p);
    *next = AfterLine(text, end);
    return true;
}

}  // namespace

// Gives the first section of that name. found tells an empty section from a missing one, as both
// return an empty view.
std::u16string_view FindTemplateSection(View text, View section, bool* found) {
    *found = false;
    size_t pos = 0;
    while ((pos = text.find(u"#s ", pos)) != View::npos) {
        // "#s " opens a section only at the start of a line; elsewhere it is ordinary text.
        if (pos != 0 && text[pos - 1] != u'\n') {
            pos += 3;
            continue;
        }
        View name, body;
        size_t next = 0;
        if (!ReadSection(text, pos, &name, &body, &next)) return {};
        if (name == section) {
            *found = true;
            return body;
        }
        // Goes on after the whole section, so a "#s " line inside a body is not taken for a
        // section.
        pos = next;
    }
    return {};
}

// Appends to out. The state is two flags and not a stack, so blocks do not nest: an inner "#ifdef"
// replaces the outer one's result, and the first "#endif" ends both. Left-out text is still
// scanned, because the directive that ends it has to be found.
void ExpandTemplateBody(View body, SH_TEMPLATE_ARGS* args, std::u16string* out) {
    bool blockFalse = false;  // inside a false "#ifdef" block
    bool inlineFalse = false; // inside a false "#if" part
    size_t i = 0;
    while (i < body.size()) {
        if (body[i] != u'#' && body[i] != u'$') {
            // Plain text up to the next directive or variable.
            size_t next = i + 1;
            while (next < body.size() && body[next] != u'#' && body[next] != u'$') ++next;
            if (!blockFalse && !inlineFalse) out->append(body.substr(i, next - i));
            i = next;
            continue;
        }
        View rest = body.substr(i);
        if (rest.starts_with(u"#ifdef ")) {
            size_t p = i + 7, start = p;
            while (p < body.size() && NameChar(body[p])) ++p;
            blockFalse = !Condition(args, body.substr(start, p - start));
            // The rest of the directive's line, with its line feed, is not written.
            i = AfterLine(body, p);
            continue;
        }
        if (rest.starts_with(u"#endif")) {
            blockFalse = false;
            i = AfterLine(body, i);
            continue;
        }
        if (rest.starts_with(u"#if ")) {
            size_t p = i + 4, start = p;
            while (p < body.size() && NameChar(body[p])) ++p;
            // Inside a false block the condition is not even asked, and the part stays left out.
            inlineFalse = blockFalse || !Condition(args, body.substr(start, p - start));
            // The blank that ends the name belongs to the directive.
            if (p < body.size() && body[p] == u' ') ++p;
            i = p;
            continue;
        }
        if (rest.starts_with(u"#eif")) {
            inlineFalse = false;
            i += 4;
            continue;
        }
        const bool keep = !blockFalse && !inlineFalse;
        if (body[i] == u'$' && i + 1 < body.size()) {
            char16_t c = body[i + 1];
            // Variables are asked for only in text that is written, so the row reads counted by
            // LXHTMLTemplateArgs leave out skipped parts.
            if (keep) {
                if (c == u'$' || c == u'#') {
                    *out += c;
                } else if (args != nullptr) {
                    if (const char16_t* value = args->GetVariable(c)) *out += value;
                }
            }
            // The character after "$" is consumed in skipped text too, so "$#endif" does not end a
            // block.
            i += 2;
            continue;
        }
        // A "#" that starts no directive, or a "$" at the very end, is copied as plain text.
        if (keep) *out += body[i];
        ++i;
    }
}

// Expands the sections in text order, one after the other, and drops what lies between them. A
// section without an end stops the work, and the result is still 0.
int32_t SH_TEMPLATE_EXPANDER::ExpandTemplate(View text, std::u16string* out, SH_TEMPLATE_ARGS* args) {
    size_t pos = 0;
    while ((pos = text.find(u"#s ", pos)) != View::npos) {
        if (pos != 0 && text[pos - 1] != u'\n') {
            pos += 3;
            continue;
        }
        View name, body;
        size_t next = 0;
        if (!ReadSection(text, pos, &name, &body, &next)) break;
        ExpandTemplateBody(body, args, out);
        pos = next;
    }
    return 0;
}

TemplateSectionIndex::TemplateSectionIndex(View text) : text_(text.data()), size_(text.size()) {
    size_t pos = 0;
    while ((pos = text.find(u"#s ", pos)) != View::npos) {
        if (pos != 0 && text[pos - 1] != u'\n') {
            pos += 3;
            continue;
        }
        View name, body;
        size_t next = 0;
        if (!ReadSection(text, pos, &name, &body, &next)) break;
        // emplace keeps the first of two sections with one name, as FindTemplateSection does. The
        // bodies are views, so the text must outlive the index.
        sections_.emplace(name, body);
        pos = next;
    }
}

// Null means missing; an empty section gives a pointer to an empty view.
const View* TemplateSectionIndex::Find(View section) const {
    auto it = sections_.find(section);
    return it != sections_.end() ? &it->second : nullptr;
}

const TemplateSectionIndex* SharedTemplateIndex(View text) {
    // Built on the first call and kept until the program ends, so every expander can share it for
    // the built-in library. Another text gets null and needs its own index.
    static const TemplateSectionIndex builtIn(ClientScriptLibrary());
    return builtIn.Indexes(text) ? &builtIn : nullptr;
}

SH_TEMPLATE_EXPANDER::SH_TEMPLATE_EXPANDER() = default;
SH_TEMPLATE_EXPANDER::~SH_TEMPLATE_EXPANDER() = default;

const TemplateSectionIndex& SH_TEMPLATE_EXPANDER::IndexOf(View text) {
    // Repeated calls with one text reuse the last index and do not scan the template again.
    if (index_ != nullptr && index_->Indexes(text)) return *index_;
    index_ = SharedTemplateIndex(text);
    if (index_ == nullptr) {
        // Replaces the index of the former text, so a reference or section pointer taken from that
        // one is no longer valid.
        own_ = std::make_unique<TemplateSectionIndex>(text);
        index_ = own_.get();
    }
    return *index_;
}

int32_t SH_TEMPLATE_EXPANDER::ExpandSection(View text, View section, std::u16string* out, SH_TEMPLATE_ARGS* args) {
    const View* body = IndexOf(text).Find(section);
    // Returns before out is touched; an empty section that exists gives 0 instead.
    if (body == nullptr) return kTemplateSectionMissing;
    ExpandTemplateBody(*body, args, out);
    return 0;
}

// Builds the index when needed, so an ExpandSection on the same text right after it finds the
// index ready.
bool SH_TEMPLATE_EXPANDER::HasSection(View text, View section) { return IndexOf(text).Find(section) != nullptr; }
