#include "expression/report_state.h"

#include <string_view>

#include "definition/report_syntax.h"
#include "host/describe_entry.h"
#include "host/instance.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

bool ReportStateSource::TreeExpanded(LXInstance*, int32_t, int32_t, bool* expanded) {
    *expanded = false;
    return false;
}

bool ReportStateSource::CrosstabColumnInGroup(LXInstance*, int, int) { return false; }

bool ReportStateSource::CrosstabColumnMatches(LXInstance*, int, int, const char16_t*) { return false; }

bool ReportStateSource::DropDownDisplayText(LXInstance*, int32_t, const GobDefinition*, std::u16string*) {
    return false;
}

bool ReportStateSource::EditText(LXInstance*, std::u16string*) { return false; }

bool ReportStateSource::Describe(LXInstance* instance, const char16_t* request, std::u16string* answer) {
    answer->clear();
    if (instance == nullptr || request == nullptr) return false;
    char16_t* text = DescribeInstance(instance, request);
    if (text == nullptr) return false;
    *answer = text;
    shPoolFree(instance->pool, text);
    return true;
}

namespace {

ReportStateSource defaultSource;
ReportStateSource* installed = &defaultSource;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

ReportStateSource* SetReportStateSource(ReportStateSource* source) {
    ReportStateSource* previous = installed;
    installed = source != nullptr ? source : &defaultSource;
    return previous;
}

ReportStateSource& GetReportStateSource() { return *installed; }

bool DescribeWithReportRoot(LXInstance* instance, const char16_t* request, std::u16string* answer) {
    answer->clear();
    if (instance == nullptr || request == nullptr) return false;
    std::u16string_view text(request);
    size_t i = 0;
    bool first = true;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (start == i) break;
        std::u16string attribute(text.substr(start, i - start));
        if (text16::EqualNoCase(std::u16string_view(attribute).substr(0, 11), u"datawindow."))
            attribute.erase(0, 11);
        int result = 1;
        std::u16string one = DescribeReportAttribute(instance, attribute.c_str(), &result);
        if (!first) *answer += u'\n';
        first = false;
        if (result != 0) {
            *answer += u'!';
            break;
        }
        *answer += one;
    }
    return true;
}
