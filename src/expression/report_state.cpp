/*
 * Holds the default answers to what the expression functions ask about tree, crosstab, drop-down
 * and edit state, together with the pointer to the source in use. The defaults answer false,
 * except that edit text comes from the instance's pending item text and Describe runs the request
 * against the instance. SetReportStateSource swaps the source for every later GetReportStateSource
 * call.
 */
#include "expression/report_state.h"

#include "definition/describe_entry.h"
#include "core/instance.h"
#include "platform/shr/pool.h"

bool ReportStateSource::TreeExpanded(LXInstance*, int32_t, int32_t, bool* expanded) {
    *expanded = false;
    return false;
}

bool ReportStateSource::CrosstabColumnInGroup(LXInstance*, int, int) { return false; }

bool ReportStateSource::CrosstabColumnMatches(LXInstance*, int, int, int, const char16_t*) { return false; }

bool ReportStateSource::DropDownDisplayText(LXInstance*, int32_t, const GobDefinition*, std::u16string*) {
    return false;
}

bool ReportStateSource::EditText(LXInstance* instance, std::u16string* text) {
    // The text being validated; the in-place editor's own text comes with the editor.
    if (instance == nullptr || instance->pendingItemText == nullptr) return false;
    *text = instance->pendingItemText;
    return true;
}

bool ReportStateSource::Describe(LXInstance* instance, const char16_t* request, std::u16string* answer) {
    answer->clear();
    if (instance == nullptr || request == nullptr) return false;
    char16_t* text = DescribeInstance(instance, request);
    if (text == nullptr) return false;
    *answer = text;
    // The answer is a block of the report's pool, so it goes back there once copied.
    shPoolFree(instance->pool, text);
    return true;
}

namespace {

ReportStateSource defaultSource;
ReportStateSource* installed = &defaultSource;

}  // namespace

ReportStateSource* SetReportStateSource(ReportStateSource* source) {
    ReportStateSource* previous = installed;
    // Never null, so the getter dereferences it unchecked.
    installed = source != nullptr ? source : &defaultSource;
    return previous;
}

ReportStateSource& GetReportStateSource() { return *installed; }
