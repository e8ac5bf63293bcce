// The web template callbacks: which condition of the client script library
// holds for this page and the text of each variable.
#include "web/template_args.h"

#include <cstdio>
#include <string_view>

#include "web/web_gen_args.h"

// With these base answers, conditional parts of a template are left out and variables add no text.
int SH_TEMPLATE_ARGS::IsConditionTrue(const char16_t*) { return 0; }
const char16_t* SH_TEMPLATE_ARGS::GetVariable(char16_t) { return nullptr; }

namespace {

// Stands in for a null name in Init, so "$G" has text after it.
constexpr char16_t kNoName[] = u"no_name";

// The name begins with the keyword, ignoring case.
bool StartsWithKeyword(const char16_t* name, std::u16string_view keyword) {
    // Only the name is folded to upper case, so keywords must be written in capitals. The end of
    // the name stops the loop before anything past it is read. A longer name still matches:
    // "XMLWEB2" begins with "XMLWEB".
    for (size_t i = 0; i < keyword.size(); ++i) {
        char16_t c = name[i];
        if (c == 0) return false;
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c != keyword[i]) return false;
    }
    return true;
}

}  // namespace

LXHTMLTemplateArgs::LXHTMLTemplateArgs(const LXWebGenArgs* settings) : settings_(settings) {
    Init(-1, -1, nullptr, 0);
    scratch_[0] = 0;
}

// Leaves rowRead, rowReads and rowText as they are: they carry over from one expansion to the
// next, and a caller that wants them fresh resets them itself.
void LXHTMLTemplateArgs::Init(int32_t r, int32_t c, const char16_t* name, int32_t offset) {
    row = r;
    column = c;
    gobName = name != nullptr ? name : kNoName;
    rowOffset = offset;
    autoSelect = 0;
    action = text = body = displayFormat = editFormat = nullptr;
    for (int i = 0; i < 5; ++i) {
        // An unset number expands to "-1" and an unset flag to "false".
        numbers[i] = -1;
        flags[i] = 0;
    }
}

int LXHTMLTemplateArgs::IsConditionTrue(const char16_t* name) {
    if (name == nullptr) return 0;
    // Used when no settings were given, so the conditions follow the default values of
    // LXWebGenArgs.
    static const LXWebGenArgs defaults;
    const LXWebGenArgs& s = settings_ != nullptr ? *settings_ : defaults;
    const WebLibraryNeeds none;
    const WebLibraryNeeds& also = alsoNeeded_ != nullptr ? *alsoNeeded_ : none;
    const bool xml = s.xmlWeb != 0, events = s.clientEvents != 0;
    struct Condition {
        std::u16string_view keyword;
        int value;
    };
    // Built on each call, since the values depend on the current settings. The first keyword that
    // begins the name wins, so a keyword that is the beginning of another must stand after it.
    // XMLEVENTS and NOTXMLEVENTS both need client events; without them both are false.
    const Condition conditions[] = {
        {u"INPUTFORM", s.inputForm != 0 || also.inputForm},
        {u"CLIENTVALIDATION", s.clientValidation != 0 || also.clientValidation},
        {u"CLIENTEVENTS", s.clientEvents != 0 || also.clientEvents},
        {u"CLIENTSCRIPTABLE", s.clientScriptable != 0 || also.clientScriptable},
        {u"CLIENTFORMATTING", s.clientFormatting != 0 || also.clientFormatting},
        {u"CLIENTCOMPUTEDFIELDS", s.clientComputedFields != 0 || also.clientComputedFields},
        {u"AUTOSELECT", autoSelect},
        {u"JAVASCRIPT40", s.javaScript40},
        {u"NOTJAVASCRIPT40", s.javaScript40 == 0},
        {u"4GLWEB", s.fourGLWeb},
        {u"NOT4GLWEB", s.fourGLWeb == 0},
        {u"XMLWEB", s.xmlWeb},
        {u"NOTXMLWEB", !xml},
        {u"XMLEVENTS", xml && events},
        {u"NOTXMLEVENTS", !xml && events},
        {u"SHAREDATARENDERING", s.shareDataRendering},
        {u"QUERYMODERENDERING", s.queryModeRendering},
        {u"ROWFOCUSINDICATOR", s.rowFocusIndicator != 0 || also.rowFocusIndicator},
        {u"CLIENTCALLBACK", s.clientCallbackable != 0 ? s.clientCallbackable : int(xml)},
    };
    for (const Condition& c : conditions)
        if (StartsWithKeyword(name, c.keyword)) return c.value;
    // An unknown condition is false, the same answer as for a null name.
    return 0;
}

// Needs are only ever switched on, so several reports can be added in any order, and adding one
// twice changes nothing.
void WebLibraryNeeds::Add(const LXWebGenArgs& s) {
    inputForm = inputForm || s.inputForm != 0;
    clientValidation = clientValidation || s.clientValidation != 0;
    clientEvents = clientEvents || s.clientEvents != 0;
    clientScriptable = clientScriptable || s.clientScriptable != 0;
    clientFormatting = clientFormatting || s.clientFormatting != 0;
    clientComputedFields = clientComputedFields || s.clientComputedFields != 0;
    rowFocusIndicator = rowFocusIndicator || s.rowFocusIndicator != 0;
}

void WebLibraryNeeds::Add(const WebLibraryNeeds& o) {
    inputForm = inputForm || o.inputForm;
    clientValidation = clientValidation || o.clientValidation;
    clientEvents = clientEvents || o.clientEvents;
    clientScriptable = clientScriptable || o.clientScriptable;
    clientFormatting = clientFormatting || o.clientFormatting;
    clientComputedFields = clientComputedFields || o.clientComputedFields;
    rowFocusIndicator = rowFocusIndicator || o.rowFocusIndicator;
}

const char16_t* LXHTMLTemplateArgs::Number(int32_t value) {
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", int(value));
    // Runs up to and including n to copy the terminating zero. The longest value, -2147483648, has
    // 11 characters and fits both buffers. The next number overwrites this text.
    for (int i = 0; i <= n; ++i) scratch_[i] = char16_t(digits[i]);
    return scratch_;
}

const char16_t* LXHTMLTemplateArgs::GetVariable(char16_t c) {
    if (c >= u'0' && c <= u'4') return Number(numbers[c - u'0']);
    // The digits 5 to 9 map to flags 0 to 4, so "$7" reads flags[2].
    if (c >= u'5' && c <= u'9') return flags[c - u'5'] != 0 ? u"true" : u"false";
    switch (c) {
    case u'A': return action;
    case u'B': return body;
    case u'C': return Number(column);
    case u'D': return displayFormat;
    case u'E': return editFormat;
    case u'G': return gobName;
    case u'I': return Number(rowOffset);
    case u'M': return settings_ != nullptr ? settings_->masterObjectName : nullptr;
    case u'N': return settings_ != nullptr ? settings_->objectName : nullptr;
    case u'R':
        // Noted even when rowText takes the place of the number, so a caller can still tell that
        // the text depends on the row.
        rowRead = true;
        ++rowReads;
        return rowText != nullptr ? rowText : Number(row);
    case u'S': return text;
    default: return nullptr;
    }
}
