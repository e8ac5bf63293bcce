// LXXHTMLTemplateParser: a report's XHTML page template, loaded into a
// document, that tells the XHTML writer, control by control, which template
// element stands for the control being generated (by name, src, id or
// class), the name prefix of the template's data form, the template's own
// style declarations for the control, and merges the template element into
// the generated one: its extra attributes, and in a few cases its kind of
// input (check box and radio button swapped, a select made a text input).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _xmlNode xmlNode;

class CLX_ExportDataXHTMLTemplate;
class LXXML;

// What MergeElement and MergeGenerated answer when the template element
// took over the generated one: a success status of its own.
constexpr int32_t kXhtmlMerged = 0x41C64;

// How a template element is matched to the current control.
enum XhtmlMatchKind : int32_t { kMatchAny = 0, kMatchName = 1, kMatchSrc = 2, kMatchIdOrClass = 3 };

// The style declarations of a template element, in their order.
using XhtmlDeclarations = std::vector<std::pair<std::u16string, std::u16string>>;

class LXXHTMLTemplateParser {
public:
    // document: the run's XML document object; templates are loaded into
    // documents of their own.
    explicit LXXHTMLTemplateParser(LXXML* document);
    ~LXXHTMLTemplateParser();
    LXXHTMLTemplateParser(const LXXHTMLTemplateParser&) = delete;
    LXXHTMLTemplateParser& operator=(const LXXHTMLTemplateParser&) = delete;

    // Loads the template's XHTML text; a failure is reported to the host's
    // diagnostic service and answered with a failing status.
    int32_t Load(CLX_ExportDataXHTMLTemplate* pageTemplate);
    int32_t LoadText(std::u16string_view xhtml);
    // The text before "_dataForm" in the name of the template's root element
    // (its data form); null when there is none.
    const char16_t* GetNamePrefix() const { return hasPrefix_ ? namePrefix_.c_str() : nullptr; }
    void SetCurrentControl(std::u16string_view name, bool inDetail, int32_t rowOffset);
    const std::u16string& CurrentName() const { return currentName_; }
    // Reads the style declarations of the current control's template element
    // (only at the first rendered row of the detail band).
    int32_t ParseTemplateStyle();
    // The declarations read by ParseTemplateStyle, or null; the caller may
    // take them over.
    XhtmlDeclarations* StyleDeclarations() { return styleDeclarations_.get(); }
    // True when the template places the current control itself: its element
    // has an id, or a name and a class.
    bool PlacesControl();
    // A childless copy of the current control's template element without
    // its identifying attributes, or null when nothing else remains.
    int32_t PrepareTemplateElement(xmlNode** copy, int32_t matchKind);
    int32_t MergeElement(xmlNode* generated, xmlNode* templateCopy);
    // Merges the template into the node the writer just wrote (or a part of
    // it); kXhtmlMerged when an element was merged.
    int32_t MergeGenerated(xmlNode* node);
    int32_t FindNamePrefix();
    // Depth-first search from node for the first element that matches the
    // current name; *found set only on a match. xhFail for a node kind that
    // cannot be searched.
    int32_t FindElement(xmlNode* node, xmlNode** found, int32_t matchKind);
    void ReportError(unsigned messageId);
    // Adds the reasons of the last load's parse errors to the error text.
    void CollectParseErrors();

    LXXML* TemplateDocument() { return templateDocument_.get(); }
    const std::u16string& ErrorText() const { return errorText_; }

private:
    std::u16string currentName_;
    std::unique_ptr<XhtmlDeclarations> styleDeclarations_;
    LXXML* document_;
    std::unique_ptr<LXXML> templateDocument_;
    xmlNode* templateElement_ = nullptr;
    std::u16string namePrefix_;
    bool hasPrefix_ = false;
    std::u16string errorText_;
    std::u16string loadErrors_;
    bool inDetail_ = true;
    int32_t rowOffset_ = 0;
};
