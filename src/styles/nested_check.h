// Naming the nested reports a report cannot show: before any row comes,
// the reports its report objects name are looked for as their rows will
// look for them, and each one that cannot be made is warned of.
#pragma once

#include <string>
#include <vector>

struct LXInstance;

// For a report that is no nested child: every nested report it names, and
// those they name in turn, looked for as a retrieve looks for them (in the
// saved-report file the report came from, its libraries, the report
// folders); for each one that cannot be found or does not compile, the
// words that name it, its report object and why (none for a nested child).
std::vector<std::u16string> UnmadeNestedReports(LXInstance* report);
// The same, each warned of through the diagnostic service.
void WarnOfUnmadeNestedReports(LXInstance* report);
