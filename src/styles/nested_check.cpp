#include "styles/nested_check.h"

#include <string>
#include <vector>

#include "core/diagnostic_warning.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/report_folders.h"
#include "objects/report_gob.h"
#include "platform/shr/text16.h"
#include "styles/nested_child.h"

namespace {

// Deeper chains than a retrieve makes are not looked into.
constexpr size_t kMaxDepth = 32;

// The children of one report; chain holds the names from the top report
// down to it (a name met again is its own ancestor, which the retrieve
// refuses with its own message), checked the names already looked for.
void CheckChildrenOf(LXInstance* top, LXInstance* report, std::vector<std::u16string>& chain,
                     std::vector<std::u16string>& checked, std::vector<std::u16string>& unmade) {
    if (chain.size() > kMaxDepth) return;
    for (ReportGobDefinition* object : ReportObjectsOf(report)) {
        if (object->dataobject == nullptr || (object->flags & gobFlagLabelCopy) != 0) continue;
        const std::u16string name = text16::ToLower(object->dataobject);
        if (!IsPlainObjectName(name)) continue;
        bool seen = false;
        for (const std::u16string& known : chain) seen = seen || known == name;
        for (const std::u16string& known : checked) seen = seen || known == name;
        if (seen) continue;
        checked.push_back(name);
        // Every child of a report from a saved-report file is stored with
        // the top report.
        std::u16string why;
        LXInstance* child = ChildReportFromFile(top, object->dataobject);
        if (child == nullptr) child = LoadNestedReport(report, object->dataobject, &why);
        if (child == nullptr) {
            unmade.push_back(NestedReportNotMadeText(object, why));
            continue;
        }
        chain.push_back(name);
        CheckChildrenOf(top, child, chain, checked, unmade);
        chain.pop_back();
        Services().destroyInstance(child);
    }
}

}  // namespace

std::vector<std::u16string> UnmadeNestedReports(LXInstance* report) {
    std::vector<std::u16string> unmade;
    if (report == nullptr || IsNestedChildReport(report) || report->Flag3(lxFlag3NestedInstance)) return unmade;
    std::vector<std::u16string> chain;
    if (report->reportName != nullptr) chain.push_back(text16::ToLower(report->reportName));
    std::vector<std::u16string> checked;
    CheckChildrenOf(report, report, chain, checked, unmade);
    return unmade;
}

void WarnOfUnmadeNestedReports(LXInstance* report) {
    for (const std::u16string& text : UnmadeNestedReports(report)) SendDiagnosticWarning(text);
}
