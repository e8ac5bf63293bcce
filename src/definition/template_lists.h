// The template lists of template-driven output: XML export (with its
// options), PDF export properties, XHTML export and XML import. A report
// instance keeps two chains of lists (export: XML, PDF, XHTML; import: XML
// import). Reference counts are taken and dropped on a list and every list
// after it, so one reference on a chain's first list keeps the chain alive.
// A list that is deleted unlinks itself from its neighbours.
//
// Every text is a reference-counted string object (shComString): getters
// hand it out without a new reference, setters release what they replace
// and take a reference on the new one.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/com/string_object.h"

struct AttrExpr;

// ---- templates ----

enum XMLTemplateText : uint8_t {
    xtName,
    xtComment,
    xtXml,
    xtEncoding,
    xtPublicId,
    xtSystemId,
    xtInternalSubset,
    xtOptions,
    xtCount
};
enum XHTMLTemplateText : uint8_t { xhName, xhComment, xhXhtml, xhCount };

// What the XML and XHTML templates share: the chain links and the texts.
template <typename Derived, int N>
class LinkedTemplate {
public:
    LinkedTemplate() = default;
    LinkedTemplate(const LinkedTemplate&) = delete;
    LinkedTemplate& operator=(const LinkedTemplate&) = delete;

    // The first template from this one on whose name equals name; null when
    // none (a template without a name never matches).
    Derived* FindTemplate(const shComString* name) {
        for (Derived* t = Self(); t != nullptr; t = t->next_) {
            if (t->texts_[0] != nullptr && name != nullptr && t->texts_[0]->Compare(name) == 0) return t;
        }
        return nullptr;
    }
    Derived* GetNextTemplate() const { return next_; }
    Derived* GetPreviousTemplate() const { return previous_; }
    void InsertTemplateAfter(Derived* t) {
        t->next_ = next_;
        t->previous_ = Self();
        if (next_ != nullptr) next_->previous_ = t;
        next_ = t;
    }
    void InsertTemplateBefore(Derived* t) {
        t->previous_ = previous_;
        t->next_ = Self();
        if (previous_ != nullptr) previous_->next_ = t;
        previous_ = t;
    }
    // Links the neighbours to each other, releases the texts and frees this.
    void DeleteTemplate() {
        if (previous_ != nullptr) previous_->next_ = next_;
        if (next_ != nullptr) next_->previous_ = previous_;
        delete Self();
    }
    shComString* GetText(int which) const { return which >= 0 && which < N ? texts_[which] : nullptr; }
    void SetText(int which, shComString* text) {
        if (which < 0 || which >= N) return;
        if (text != nullptr) text->AddRef();
        if (texts_[which] != nullptr) texts_[which]->Release();
        texts_[which] = text;
    }
    void SetNextTemplate(Derived* t) { next_ = t; }
    void SetPreviousTemplate(Derived* t) { previous_ = t; }

protected:
    ~LinkedTemplate() {
        for (shComString*& text : texts_) {
            if (text != nullptr) text->Release();
            text = nullptr;
        }
    }

private:
    Derived* Self() { return static_cast<Derived*>(this); }
    shComString* texts_[N] = {};
    Derived* next_ = nullptr;
    Derived* previous_ = nullptr;
};

class CLX_ExportDataXMLTemplate;

// The read-only import view of an XML export template.
class ILX_ImportDataXMLTemplate {
public:
    ILX_ImportDataXMLTemplate* FindTemplate(const shComString* name) const;
    ILX_ImportDataXMLTemplate* GetNextTemplate() const;
    ILX_ImportDataXMLTemplate* GetPreviousTemplate() const;
    shComString* GetText(XMLTemplateText which) const;
    CLX_ExportDataXMLTemplate* Owner() const { return owner_; }

private:
    friend class CLX_ExportDataXMLTemplate;
    explicit ILX_ImportDataXMLTemplate(CLX_ExportDataXMLTemplate* owner) : owner_(owner) {}
    CLX_ExportDataXMLTemplate* owner_;
};

class CLX_ExportDataXMLTemplate final : public LinkedTemplate<CLX_ExportDataXMLTemplate, xtCount> {
public:
    CLX_ExportDataXMLTemplate() : view_(this) {}
    // The import view (null for a null template).
    static ILX_ImportDataXMLTemplate* GetImportTemplate(CLX_ExportDataXMLTemplate* t) {
        return t != nullptr ? &t->view_ : nullptr;
    }

private:
    friend class LinkedTemplate<CLX_ExportDataXMLTemplate, xtCount>;
    ~CLX_ExportDataXMLTemplate() = default;
    ILX_ImportDataXMLTemplate view_;
};

class CLX_ExportDataXHTMLTemplate final : public LinkedTemplate<CLX_ExportDataXHTMLTemplate, xhCount> {
private:
    friend class LinkedTemplate<CLX_ExportDataXHTMLTemplate, xhCount>;
    ~CLX_ExportDataXHTMLTemplate() = default;
};

// The number of templates from t on (0 for null).
template <typename T>
int32_t CountTemplates(const T* t) {
    int32_t n = 0;
    for (; t != nullptr; t = t->GetNextTemplate()) ++n;
    return n;
}

// ---- lists ----

enum : int32_t { tlKindXML = 0, tlKindPDF = 1, tlKindXHTML = 2 };

class CLX_DataTemplateList {
public:
    explicit CLX_DataTemplateList(int32_t kind) : kind_(kind) {}
    CLX_DataTemplateList(const CLX_DataTemplateList&) = delete;
    CLX_DataTemplateList& operator=(const CLX_DataTemplateList&) = delete;

    // The first list from this one on, following next, of the kind; null
    // when none.
    CLX_DataTemplateList* FindList(int32_t kind);
    void* GetFirstTemplate() const { return firstTemplate_; }
    CLX_DataTemplateList* SetFirstTemplate(void* t) {
        firstTemplate_ = t;
        return this;
    }
    shComString* GetUseTemplateName() const { return useName_; }
    shComString* GetUseTemplateExpression() const { return useExpression_; }
    void SetUseTemplateName(shComString* text) { Replace(useName_, text); }
    void SetUseTemplateExpression(shComString* text) { Replace(useExpression_, text); }
    CLX_DataTemplateList* GetNextList() const { return next_; }
    CLX_DataTemplateList* GetPreviousList() const { return previous_; }
    // The options part: the XML export list's or the PDF list's; null for
    // the others.
    virtual void* GetProperties() { return nullptr; }
    // On this list and every list after it; the count of this list.
    uint32_t AddRef();
    // On every list after this one, then on this one; a list whose count
    // reaches 0 unlinks itself and is deleted (0 is answered).
    uint32_t Release();
    uint32_t RefCount() const { return refs_.load(); }
    // Whether a useTemplate value may be stored: 1 or 0.
    virtual int IsUsableTemplateValue(const AttrExpr* value) const;

    int32_t Kind() const { return kind_; }
    // Appends list after the last list of this chain.
    void AppendList(CLX_DataTemplateList* list);

    // The useTemplate value: the record (not owned) and its text split at
    // the first TAB into the name and the expression.
    void SetEntry(AttrExpr* value);
    AttrExpr* Entry() const { return useTemplate_; }

protected:
    virtual ~CLX_DataTemplateList();
    // True when a template of this list has the name.
    virtual bool HasTemplateNamed(const shComString*) const { return false; }
    static void Replace(shComString*& slot, shComString* text);

private:
    void* firstTemplate_ = nullptr;
    int32_t kind_;
    AttrExpr* useTemplate_ = nullptr;
    shComString* useName_ = nullptr;
    shComString* useExpression_ = nullptr;
    CLX_DataTemplateList* next_ = nullptr;
    CLX_DataTemplateList* previous_ = nullptr;
    std::atomic<uint32_t> refs_{1};
};

// The options of the XML export list.
class ILX_ExportDataXMLTemplateListProp {
public:
    virtual int32_t GetHeadGroupsNumber() const = 0;
    virtual shComString* GetHeadGroupsText() const = 0;
    virtual void SetHeadGroupsNumber(int32_t n) = 0;
    virtual void SetHeadGroupsText(shComString* text) = 0;
    virtual int32_t GetIncludeWhitespaceNumber() const = 0;
    virtual shComString* GetIncludeWhitespaceText() const = 0;
    virtual void SetIncludeWhitespaceNumber(int32_t n) = 0;
    virtual void SetIncludeWhitespaceText(shComString* text) = 0;
    virtual int32_t GetMetaDataType() const = 0;
    virtual void SetMetaDataType(int32_t n) = 0;
    virtual int32_t GetSaveMetaData() const = 0;
    virtual void SetSaveMetaData(int32_t n) = 0;

protected:
    ~ILX_ExportDataXMLTemplateListProp() = default;
};

class CLX_ExportDataXMLTemplateList final : public CLX_DataTemplateList, public ILX_ExportDataXMLTemplateListProp {
public:
    CLX_ExportDataXMLTemplateList() : CLX_DataTemplateList(tlKindXML) {}
    void* GetProperties() override { return static_cast<ILX_ExportDataXMLTemplateListProp*>(this); }
    int IsUsableTemplateValue(const AttrExpr* value) const override;
    CLX_ExportDataXMLTemplate* FirstTemplate() const {
        return static_cast<CLX_ExportDataXMLTemplate*>(GetFirstTemplate());
    }

    int32_t GetHeadGroupsNumber() const override { return headGroupsNumber_; }
    shComString* GetHeadGroupsText() const override { return headGroupsText_; }
    void SetHeadGroupsNumber(int32_t n) override { headGroupsNumber_ = n; }
    void SetHeadGroupsText(shComString* text) override { Replace(headGroupsText_, text); }
    int32_t GetIncludeWhitespaceNumber() const override { return includeWhitespaceNumber_; }
    shComString* GetIncludeWhitespaceText() const override { return includeWhitespaceText_; }
    void SetIncludeWhitespaceNumber(int32_t n) override { includeWhitespaceNumber_ = n; }
    void SetIncludeWhitespaceText(shComString* text) override { Replace(includeWhitespaceText_, text); }
    int32_t GetMetaDataType() const override { return metaDataType_; }
    void SetMetaDataType(int32_t n) override { metaDataType_ = n; }
    int32_t GetSaveMetaData() const override { return saveMetaData_; }
    void SetSaveMetaData(int32_t n) override { saveMetaData_ = n; }

    // The value records with their number (1 and 0 without a value) and
    // the text after the first TAB.
    void SetHeadGroups(AttrExpr* value);
    void SetIncludeWhitespace(AttrExpr* value);
    AttrExpr* HeadGroups() const { return headGroups_; }
    AttrExpr* IncludeWhitespace() const { return includeWhitespace_; }

protected:
    ~CLX_ExportDataXMLTemplateList() override;
    bool HasTemplateNamed(const shComString* name) const override;

private:
    AttrExpr* headGroups_ = nullptr;
    AttrExpr* includeWhitespace_ = nullptr;
    int32_t headGroupsNumber_ = 1;
    int32_t includeWhitespaceNumber_ = 0;
    int32_t metaDataType_ = 0;  // 0 none, 1 XML Schema, 2 DTD
    int32_t saveMetaData_ = 0;  // 0 internal, 1 external
    shComString* headGroupsText_ = nullptr;
    shComString* includeWhitespaceText_ = nullptr;
};

// The options of PDF output.
class ILX_ExportDataPDFProperties {
public:
    virtual int32_t GetMethod() const = 0;
    virtual void SetMethod(int32_t n) = 0;
    virtual int32_t GetCustomPostScriptNumber() const = 0;
    virtual shComString* GetCustomPostScriptText() const = 0;
    virtual void SetCustomPostScriptNumber(int32_t n) = 0;
    virtual void SetCustomPostScriptText(shComString* text) = 0;
    virtual int32_t GetXslFopPrintNumber() const = 0;
    virtual shComString* GetXslFopPrintText() const = 0;
    virtual void SetXslFopPrintNumber(int32_t n) = 0;
    virtual void SetXslFopPrintText(shComString* text) = 0;

protected:
    ~ILX_ExportDataPDFProperties() = default;
};

class CLX_ExportDataPDF final : public CLX_DataTemplateList, public ILX_ExportDataPDFProperties {
public:
    CLX_ExportDataPDF() : CLX_DataTemplateList(tlKindPDF) {}
    void* GetProperties() override { return static_cast<ILX_ExportDataPDFProperties*>(this); }

    int32_t GetMethod() const override { return method_; }
    void SetMethod(int32_t n) override { method_ = n; }
    int32_t GetCustomPostScriptNumber() const override { return customPostScriptNumber_; }
    shComString* GetCustomPostScriptText() const override { return customPostScriptText_; }
    void SetCustomPostScriptNumber(int32_t n) override { customPostScriptNumber_ = n; }
    void SetCustomPostScriptText(shComString* text) override { Replace(customPostScriptText_, text); }
    int32_t GetXslFopPrintNumber() const override { return xslFopPrintNumber_; }
    shComString* GetXslFopPrintText() const override { return xslFopPrintText_; }
    void SetXslFopPrintNumber(int32_t n) override { xslFopPrintNumber_ = n; }
    void SetXslFopPrintText(shComString* text) override { Replace(xslFopPrintText_, text); }

    void SetCustomPostScript(AttrExpr* value);
    void SetXslFopPrint(AttrExpr* value);
    AttrExpr* CustomPostScript() const { return customPostScript_; }
    AttrExpr* XslFopPrint() const { return xslFopPrint_; }

protected:
    ~CLX_ExportDataPDF() override;

private:
    AttrExpr* customPostScript_ = nullptr;
    AttrExpr* xslFopPrint_ = nullptr;
    int32_t method_ = 0;  // 0 distill, 1 XSL-FO (not range checked)
    int32_t customPostScriptNumber_ = 0;
    int32_t xslFopPrintNumber_ = 0;
    shComString* customPostScriptText_ = nullptr;
    shComString* xslFopPrintText_ = nullptr;
};

class CLX_ExportDataXHTMLTemplateList final : public CLX_DataTemplateList {
public:
    CLX_ExportDataXHTMLTemplateList() : CLX_DataTemplateList(tlKindXHTML) {}
    int IsUsableTemplateValue(const AttrExpr* value) const override;
    CLX_ExportDataXHTMLTemplate* FirstTemplate() const {
        return static_cast<CLX_ExportDataXHTMLTemplate*>(GetFirstTemplate());
    }

protected:
    ~CLX_ExportDataXHTMLTemplateList() override;
    bool HasTemplateNamed(const shComString* name) const override;
};

// Its templates are the import views of the XML export list's templates,
// which it does not own.
class CLX_ImportDataXMLTemplateList final : public CLX_DataTemplateList {
public:
    CLX_ImportDataXMLTemplateList() : CLX_DataTemplateList(tlKindXML) {}
    int IsUsableTemplateValue(const AttrExpr* value) const override;
    ILX_ImportDataXMLTemplate* FirstTemplate() const {
        return static_cast<ILX_ImportDataXMLTemplate*>(GetFirstTemplate());
    }

protected:
    bool HasTemplateNamed(const shComString* name) const override;
};

// The number at the start of a value text part (leading blanks and a sign
// allowed; 0 when it does not start with a number).
int32_t LeadingNumber(std::u16string_view text);
