// The folders in which reports named by object name (a nested report's
// dataobject) are looked for, as the host configured them, and the check
// that such a name is a plain object name and no path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True for a name of 1 to 255 characters without a path separator ("/",
// "\\"), a drive or scheme colon, a control character or a leading ".":
// such a name cannot leave the folder or library it is looked up in.
bool IsPlainObjectName(std::u16string_view name);

// Replaces the configured folders (process-wide; empty: none). Reports are
// looked for there as NAME.lxs.
void SetReportFolders(const std::vector<std::u16string>& folders);
std::vector<std::u16string> ReportFolders();
