// The client script template expander: finds named sections ("#s NAME ...
// #es") of a template text and expands them, keeping "#if NAME ... #eif" and
// "#ifdef NAME ... #endif" parts whose condition holds and replacing "$x"
// variables ("$$" and "$#" give "$" and "#") through the callbacks. Values
// are inserted as given: escaping for the page is the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <string_view>

class SH_TEMPLATE_ARGS;

constexpr int32_t kTemplateSectionMissing = -1;

class SH_TEMPLATE_EXPANDER_IFC {
public:
    virtual ~SH_TEMPLATE_EXPANDER_IFC() = default;
    // Expands a whole template text (every section body in order) into out.
    virtual int32_t ExpandTemplate(std::u16string_view text, std::u16string* out, SH_TEMPLATE_ARGS* args) = 0;
    // Expands the named section into out; kTemplateSectionMissing when the
    // text has no such section.
    virtual int32_t ExpandSection(std::u16string_view text, std::u16string_view section, std::u16string* out,
                                  SH_TEMPLATE_ARGS* args) = 0;
};

// Sections are found through an index of the text's sections, made at the
// first lookup in a text and kept while lookups are in the same text (same
// place and length); the text must not change in place meanwhile.
class SH_TEMPLATE_EXPANDER : public SH_TEMPLATE_EXPANDER_IFC {
public:
    int32_t ExpandTemplate(std::u16string_view text, std::u16string* out, SH_TEMPLATE_ARGS* args) override;
    int32_t ExpandSection(std::u16string_view text, std::u16string_view section, std::u16string* out,
                          SH_TEMPLATE_ARGS* args) override;

private:
    const char16_t* indexed_ = nullptr;
    size_t indexedSize_ = 0;
    std::unordered_map<std::u16string_view, std::u16string_view> sections_;
};

// The body of the named section (empty view with found false when absent).
std::u16string_view FindTemplateSection(std::u16string_view text, std::u16string_view section, bool* found);
// Expands one section body.
void ExpandTemplateBody(std::u16string_view body, SH_TEMPLATE_ARGS* args, std::u16string* out);
