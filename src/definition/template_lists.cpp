/*
 * Keeps the template lists of export and import as doubly linked chains and turns attribute values
 * into the fields that callers read. A value's text is cut at its first TAB: the part before it
 * becomes a name or a number, the part after it an expression text, both texts being held as
 * counted strings. Import templates are views inside export templates, so their walks go through
 * the owner. References are taken and dropped along the chain, and a list whose count reaches zero
 * frees its texts and, for XML and XHTML export, its templates.
 */
#include "definition/template_lists.h"

#include <string>

#include "expression/attr_expr.h"
#include "platform/shr/text16.h"

namespace {

// The value's text cut at its first TAB: the part before, and the part
// after (absent without a TAB).
struct SplitValue {
    // True even for an empty text, which is how the setters tell an empty value from no value.
    bool hasText = false;
    std::u16string before;
    bool hasAfter = false;
    std::u16string after;
};

SplitValue Split(const AttrExpr* value) {
    SplitValue s;
    if (value == nullptr || value->text == nullptr) return s;
    s.hasText = true;
    std::u16string_view text = value->text;
    size_t tab = text.find(u'\t');
    // Without a TAB, tab is npos and substr takes the whole text. "2", TAB, "key" gives before "2"
    // and after "key"; later TABs stay in after.
    s.before = std::u16string(text.substr(0, tab));
    if (tab != std::u16string_view::npos) {
        s.hasAfter = true;
        s.after = std::u16string(text.substr(tab + 1));
    }
    return s;
}

// A new string object of text handed to a setter, which takes its own
// reference; null for an absent text.
template <typename Setter>
void SetNewText(bool present, const std::u16string& text, Setter set) {
    // The setter takes its own reference, so the one from Create is dropped below. An absent part
    // passes null, which clears the text of an earlier value.
    shComString* object = present ? shComString::Create(text) : nullptr;
    set(object);
    if (object != nullptr) object->Release();
}

// The usable-value rule of the lists that have named templates.
int UsableByName(const AttrExpr* value, bool (*has)(const void*, const shComString*), const void* list) {
    // No value, an empty one or one with a TAB is accepted without a lookup, even when no template
    // has the name before the TAB. Only a plain name has to match.
    if (value == nullptr || value->text == nullptr || value->text[0] == 0) return 1;
    if (std::u16string_view(value->text).find(u'\t') != std::u16string_view::npos) return 1;
    shComString* name = shComString::Create(value->text);
    if (name == nullptr) return 0;
    int usable = has(list, name) ? 1 : 0;
    name->Release();
    return usable;
}

}  // namespace

int32_t LeadingNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    bool any = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        any = true;
        // Digits are skipped once value reaches 0x80000000, so it cannot overflow however long the
        // text is. For 99999999999 the eleventh digit is dropped and the clamp below gives
        // 2147483647.
        if (value < 0x80000000LL) value = value * 10 + (text[i] - u'0');
        ++i;
    }
    if (!any) return 0;
    // The limit depends on the sign: -2147483648 fits, but its magnitude is one above the largest
    // positive number.
    if (value > 0x7FFFFFFFLL) value = negative ? 0x80000000LL : 0x7FFFFFFFLL;
    return int32_t(negative ? -value : value);
}

// ---- templates ----

ILX_ImportDataXMLTemplate* ILX_ImportDataXMLTemplate::FindTemplate(const shComString* name) const {
    // The search starts at this view's own template, not at the head of the chain, so earlier
    // templates are not found.
    return CLX_ExportDataXMLTemplate::GetImportTemplate(owner_->FindTemplate(name));
}

ILX_ImportDataXMLTemplate* ILX_ImportDataXMLTemplate::GetNextTemplate() const {
    return CLX_ExportDataXMLTemplate::GetImportTemplate(owner_->GetNextTemplate());
}

ILX_ImportDataXMLTemplate* ILX_ImportDataXMLTemplate::GetPreviousTemplate() const {
    return CLX_ExportDataXMLTemplate::GetImportTemplate(owner_->GetPreviousTemplate());
}

shComString* ILX_ImportDataXMLTemplate::GetText(XMLTemplateText which) const {
    return owner_->GetText(which);
}

// ---- the base list ----

CLX_DataTemplateList::~CLX_DataTemplateList() {
    if (useName_ != nullptr) useName_->Release();
    if (useExpression_ != nullptr) useExpression_->Release();
    // Unlinked from both neighbours so that no list keeps a link to it.
    if (previous_ != nullptr && previous_->next_ == this) previous_->next_ = next_;
    if (next_ != nullptr && next_->previous_ == this) next_->previous_ = previous_;
}

void CLX_DataTemplateList::Replace(shComString*& slot, shComString* text) {
    // The new text is counted before the old one is dropped; otherwise setting the same object
    // again could free it while it is being stored.
    if (text != nullptr) text->AddRef();
    if (slot != nullptr) slot->Release();
    slot = text;
}

CLX_DataTemplateList* CLX_DataTemplateList::FindList(int32_t kind) {
    for (CLX_DataTemplateList* list = this; list != nullptr; list = list->next_) {
        if (list->kind_ == kind) return list;
    }
    return nullptr;
}

// Later lists are counted too but earlier ones are not, so a reference must be released on the
// list it was taken on, or the counts along the chain drift apart.
uint32_t CLX_DataTemplateList::AddRef() {
    uint32_t count = ++refs_;
    if (next_ != nullptr) next_->AddRef();
    return count;
}

uint32_t CLX_DataTemplateList::Release() {
    // The lists after this one go first, while next_ can still be read. One that reaches 0 unlinks
    // itself in its destructor and so updates next_ here. With three lists holding one reference
    // each, the last is deleted first.
    if (next_ != nullptr) next_->Release();
    uint32_t count = --refs_;
    if (count == 0) {
        delete this;
        return 0;
    }
    return count;
}

// The PDF list does not override this and so accepts every value.
int CLX_DataTemplateList::IsUsableTemplateValue(const AttrExpr*) const {
    return 1;
}

// The list must not be null or already in this chain, since linking it again would close a ring
// that the walks never leave. No count changes: the list brings its own references, and a Release
// on the head then drops one of them.
void CLX_DataTemplateList::AppendList(CLX_DataTemplateList* list) {
    CLX_DataTemplateList* last = this;
    while (last->next_ != nullptr) last = last->next_;
    list->previous_ = last;
    last->next_ = list;
}

void CLX_DataTemplateList::SetEntry(AttrExpr* value) {
    useTemplate_ = value;
    SplitValue s = Split(value);
    SetNewText(s.hasAfter, s.after, [this](shComString* t) { SetUseTemplateExpression(t); });
    SetNewText(s.hasText, s.before, [this](shComString* t) { SetUseTemplateName(t); });
}

// ---- XML export ----

CLX_ExportDataXMLTemplateList::~CLX_ExportDataXMLTemplateList() {
    // The walk only goes forward, so the first template must be the head of its chain. The import
    // views live inside these templates and are gone with them.
    for (CLX_ExportDataXMLTemplate* t = FirstTemplate(); t != nullptr;) {
        CLX_ExportDataXMLTemplate* next = t->GetNextTemplate();
        t->DeleteTemplate();
        t = next;
    }
    SetFirstTemplate(nullptr);
    if (headGroupsText_ != nullptr) headGroupsText_->Release();
    if (includeWhitespaceText_ != nullptr) includeWhitespaceText_->Release();
}

bool CLX_ExportDataXMLTemplateList::HasTemplateNamed(const shComString* name) const {
    return FirstTemplate() != nullptr && FirstTemplate()->FindTemplate(name) != nullptr;
}

int CLX_ExportDataXMLTemplateList::IsUsableTemplateValue(const AttrExpr* value) const {
    // The list passes through a void pointer and must be cast back to exactly the class it came
    // from, because this class has two bases at different addresses.
    return UsableByName(
        value, [](const void* l, const shComString* n) { return static_cast<const CLX_ExportDataXMLTemplateList*>(l)->HasTemplateNamed(n); },
        this);
}

void CLX_ExportDataXMLTemplateList::SetHeadGroups(AttrExpr* value) {
    headGroups_ = value;
    SplitValue s = Split(value);
    // No value means 1, but a text without a leading number means 0. "3", TAB, "x" gives number 3
    // and text "x".
    headGroupsNumber_ = s.hasText ? LeadingNumber(s.before) : 1;
    SetNewText(s.hasAfter, s.after, [this](shComString* t) { SetHeadGroupsText(t); });
}

void CLX_ExportDataXMLTemplateList::SetIncludeWhitespace(AttrExpr* value) {
    includeWhitespace_ = value;
    SplitValue s = Split(value);
    includeWhitespaceNumber_ = s.hasText ? LeadingNumber(s.before) : 0;
    SetNewText(s.hasAfter, s.after, [this](shComString* t) { SetIncludeWhitespaceText(t); });
}

// ---- PDF ----

CLX_ExportDataPDF::~CLX_ExportDataPDF() {
    if (customPostScriptText_ != nullptr) customPostScriptText_->Release();
    if (xslFopPrintText_ != nullptr) xslFopPrintText_->Release();
}

void CLX_ExportDataPDF::SetCustomPostScript(AttrExpr* value) {
    // Record, number and text are replaced together here, while the separate number and text
    // setters leave the record as it was.
    customPostScript_ = value;
    SplitValue s = Split(value);
    customPostScriptNumber_ = s.hasText ? LeadingNumber(s.before) : 0;
    SetNewText(s.hasAfter, s.after, [this](shComString* t) { SetCustomPostScriptText(t); });
}

void CLX_ExportDataPDF::SetXslFopPrint(AttrExpr* value) {
    xslFopPrint_ = value;
    SplitValue s = Split(value);
    xslFopPrintNumber_ = s.hasText ? LeadingNumber(s.before) : 0;
    SetNewText(s.hasAfter, s.after, [this](shComString* t) { SetXslFopPrintText(t); });
}

// ---- XHTML export ----

CLX_ExportDataXHTMLTemplateList::~CLX_ExportDataXHTMLTemplateList() {
    for (CLX_ExportDataXHTMLTemplate* t = FirstTemplate(); t != nullptr;) {
        CLX_ExportDataXHTMLTemplate* next = t->GetNextTemplate();
        t->DeleteTemplate();
        t = next;
    }
    SetFirstTemplate(nullptr);
}

bool CLX_ExportDataXHTMLTemplateList::HasTemplateNamed(const shComString* name) const {
    return FirstTemplate() != nullptr && FirstTemplate()->FindTemplate(name) != nullptr;
}

int CLX_ExportDataXHTMLTemplateList::IsUsableTemplateValue(const AttrExpr* value) const {
    return UsableByName(
        value, [](const void* l, const shComString* n) { return static_cast<const CLX_ExportDataXHTMLTemplateList*>(l)->HasTemplateNamed(n); },
        this);
}

// ---- XML import ----

bool CLX_ImportDataXMLTemplateList::HasTemplateNamed(const shComString* name) const {
    // The first template is an import view and the search runs in the export template owning it,
    // so that template must still exist.
    return FirstTemplate() != nullptr && FirstTemplate()->FindTemplate(name) != nullptr;
}

int CLX_ImportDataXMLTemplateList::IsUsableTemplateValue(const AttrExpr* value) const {
    return UsableByName(
        value, [](const void* l, const shComString* n) { return static_cast<const CLX_ImportDataXMLTemplateList*>(l)->HasTemplateNamed(n); },
        this);
}
