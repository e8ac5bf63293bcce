// The client script template expander: finds named sections ("#s NAME ...
// #es") of a template text and expands them, keeping "#if NAME ... #eif" and
// "#ifdef NAME ... #endif" parts whose condition holds and replacing "$x"
// variables ("$$" and "$#" give "$" and "#") through the callbacks. Values
// are inserted as given: escaping for the page is the caller's.
#pragma once

#include <cstdint>
#include <memory>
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

// The sections of a template text by name (the first of a name wins; the
// walk ends at a section without its end). Views into the text, which must
// outlive the index and not change.
class TemplateSectionIndex {
public:
    explicit TemplateSectionIndex(std::u16string_view text);
    // The body of the named section, or null.
    const std::u16string_view* Find(std::u16string_view section) const;
    bool Indexes(std::u16string_view text) const { return text.data() == text_ && text.size() == size_; }

private:
    const char16_t* text_;
    size_t size_;
    std::unordered_map<std::u16string_view, std::u16string_view> sections_;
};

// The index of the built-in client script library, made once for the
// process; null for any other text.
const TemplateSectionIndex* SharedTemplateIndex(std::u16string_view text);

// Sections are found through an index of the text's sections: the shared
// one of the built-in library, or one made at the first lookup in another
// text and kept while lookups are in the same text (same place and length);
// the text must not change in place meanwhile.
class SH_TEMPLATE_EXPANDER : public SH_TEMPLATE_EXPANDER_IFC {
public:
    SH_TEMPLATE_EXPANDER();
    ~SH_TEMPLATE_EXPANDER() override;
    SH_TEMPLATE_EXPANDER(const SH_TEMPLATE_EXPANDER&) = delete;
    SH_TEMPLATE_EXPANDER& operator=(const SH_TEMPLATE_EXPANDER&) = delete;

    int32_t ExpandTemplate(std::u16string_view text, std::u16string* out, SH_TEMPLATE_ARGS* args) override;
    int32_t ExpandSection(std::u16string_view text, std::u16string_view section, std::u16string* out,
                          SH_TEMPLATE_ARGS* args) override;
    // Whether the text has the section (through the same index).
    bool HasSection(std::u16string_view text, std::u16string_view section);

private:
    const TemplateSectionIndex& IndexOf(std::u16string_view text);

    const TemplateSectionIndex* index_ = nullptr;
    std::unique_ptr<TemplateSectionIndex> own_;
};

// The body of the named section (empty view with found false when absent).
std::u16string_view FindTemplateSection(std::u16string_view text, std::u16string_view section, bool* found);
// Expands one section body.
void ExpandTemplateBody(std::u16string_view body, SH_TEMPLATE_ARGS* args, std::u16string* out);
