// The client definitions of a report's columns and objects that a generated
// page (HTML or XHTML) carries in its control script: one client column per
// table column with its parse, test, validation and message functions, one
// client object per column control and computed field with its formats,
// the computed fields' expressions as client functions, and which objects
// each column's change reaches.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class LXHTMLTemplateArgs;
struct AttrExpr;
struct BandDefinition;
struct GobDefinition;
struct LXInstance;
struct LXWebGenArgs;

// What the page writing a client model lends it: the sections of its
// client script library.
class WebClientScriptPage {
public:
    // Expands a library section into the text with the template arguments
    // as they are.
    virtual void ExpandInto(std::u16string* out, const char16_t* section) = 0;
    // A library section once per page (or the module's script file referred
    // to instead).
    virtual void IncludeScriptSection(std::u16string* out, const char16_t* name) = 0;
    virtual bool HasSection(const char16_t* section) const = 0;
    // 0 detail, 1 header, background or foreground, 2 footer, 3 summary, 4 groups.
    virtual int32_t GetBandKind(const BandDefinition* band) const = 0;

protected:
    ~WebClientScriptPage() = default;
};

class WebClientModel {
public:
    // The arguments are the page's own, reset before each expansion.
    WebClientModel(WebClientScriptPage* page, LXHTMLTemplateArgs* args) : page_(page), args_(args) {}

    void Bind(LXInstance* instance, const LXWebGenArgs* settings) {
        instance_ = instance;
        settings_ = settings;
    }
    // A new page: no object is defined on it yet.
    void BeginPage() { defined_.clear(); }

    // Includes each section in order, with fresh arguments.
    void IncludeScriptSections(std::u16string* out, const std::vector<const char16_t*>& names);
    // Writes a client function computing the expression and returns its
    // name (control_object_attribute), or "null" when there is no expression
    // or it cannot run on the client (a comment then says so). kind: kScript*.
    std::u16string WriteExpressionFunction(std::u16string* out, const char16_t* objectName,
                                           const char16_t* attributeName, AttrExpr* expression, int kind);
    // The client column of table column 1..n with the definitions of the
    // objects that depend on it; nothing for a column without name or id,
    // or when the library has no column section.
    void WriteColumnCreation(std::u16string* out, int column);
    // The client definition of a column object or computed field (once per
    // page) and its dependence on a column (each call).
    void DefineColumn(std::u16string* out, int dependentColumn, GobDefinition* column);
    void DefineCompute(std::u16string* out, int dependentColumn, GobDefinition* compute);

    // True once the object has its client definition on this page (a
    // computed field is then computed in the page).
    bool IsDefined(const GobDefinition* object) const { return defined_.count(object) != 0; }
    const std::set<const GobDefinition*>* Defined() const { return &defined_; }

private:
    WebClientScriptPage* page_;
    LXHTMLTemplateArgs* args_;
    LXInstance* instance_ = nullptr;
    const LXWebGenArgs* settings_ = nullptr;
    std::set<const GobDefinition*> defined_;
};

// Whether the column's edit style marks its value as required.
bool WebColumnRequired(uint32_t editStyle);
